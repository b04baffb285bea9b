// Nodes and marks live in an arena that releases a request by freeing its blocks: a class that
// is trivially destructible costs the arena no destructor record. This checks every node and mark
// class, so a class that starts owning storage of its own shows up here.
#include <string>
#include <type_traits>
#include <vector>

#include "codegen/PrinterTestSupport.h"
#include "parser/ErrorAstNode.h"
#include "parser/NameIdentifierErrors.h"
#include "parser/annotation/Marks.h"
#include "parser/ast/functions/MissingFunctionParameter.h"
#include "parser/ast/header/directives/ErrorDirectiveNode.h"
#include "parser/ast/structure/schema/MissingSchemaNode.h"

namespace korvane::parser::ast {
namespace {

using namespace korvane::parser;
using namespace korvane::parser::annotation;

// The classes that still keep texts or lists of their own.
std::vector<std::string> ownersOfStorage() {
  std::vector<std::string> out;
#define KORVANE_NODE(Class, Base, Families) \
  if (!std::is_trivially_destructible_v<Class>) out.push_back(#Class);
#include "parser/ast/NodeKinds.def"
#undef KORVANE_NODE
#define KORVANE_MARK(Class) \
  if (!std::is_trivially_destructible_v<Class>) out.push_back(#Class);
#include "parser/annotation/MarkKinds.def"
#undef KORVANE_MARK
  return out;
}

TEST(NodeStorage, OnlyClassesKeepingTextsOrListsNeedADestructor) {
  // Names, comments, literals, lists of nodes and placeholder messages: texts and lists of their
  // own, and so a destructor record each. Every other node and mark class owns nothing.
  const std::vector<std::string> expected{
      "CommentNode", "AnnotationArgumentsNode", "FunctionParameters", "FunctionParameter",
      "FunctionCallParametersNode", "OverloadedFunctionNode", "UsingVariableAssignments",
      "UpdateExpressionsNode", "PatternExpressionsNode", "ObjectNode", "ArrayNode", "AttributesNode",
      "NumberNode", "BooleanNode", "RegexNode", "UriNode", "DateTimeNode", "LocalDateNode",
      "LocalDateTimeNode", "LocalTimeNode", "TimeNode", "TimeZoneNode", "PeriodNode", "StringNode",
      "StringInterpolationNode", "SchemaNode", "HeaderNode", "VersionDirective", "VersionMajor",
      "VersionMinor", "ImportDirective", "ImportedElements", "NamespaceDirective", "ErrorDirectiveNode",
      "ModuleNode", "InputDirective", "OutputDirective", "DirectiveOptionName", "ContentType",
      "DataFormatId", "VarDirective", "FunctionDirectiveNode", "TypeDirective", "AnnotationDirectiveNode",
      "AnnotationParametersNode", "TypeReferenceNode", "NativeTypeNode", "FunctionTypeNode",
      "TypeParametersListNode", "TypeParametersApplicationListNode", "UnionTypeNode", "IntersectionTypeNode",
      "ObjectTypeNode", "KeyTypeNode", "NameTypeNode", "MissingTokenErrorAstNode",
      "MissingExpressionErrorAstNode", "MissingFunctionDefinitionErrorAstNode",
      "MissingSelectorExpressionErrorAstNode", "MissingNameIdentifierError", "InvalidNameIdentifierError",
      "InvalidVariableNameIdentifierError", "InvalidFieldNameIdentifierError", "MissingFunctionParameter",
      "MissingKeySelector", "MissingSchemaNode", "MissingUri", "MissingVersionMajor", "MissingVersionMinor",
      "MissingFormatDefinition", "MissingDataFormatDefinition", "DeprecatedAnnotation",
      "LabelsAstNodeAnnotation", "MaterializeVariableAnnotation", "StreamingCapableVariableAnnotation"};
  EXPECT_EQ(ownersOfStorage(), expected);
}

}  // namespace
}  // namespace korvane::parser::ast
