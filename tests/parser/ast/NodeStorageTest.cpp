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
#include "parser/ast/CommentNode.h"
#include "parser/ast/structure/LiteralNodes.h"
#include "parser/ast/structure/StringNodes.h"
#include "parser/ast/functions/MissingFunctionParameter.h"
#include "parser/ast/header/directives/ErrorDirectiveNode.h"
#include "parser/ast/structure/schema/MissingSchemaNode.h"
#include "parser/ast/header/HeaderNode.h"
#include "parser/ast/structure/ArrayNode.h"
#include "parser/ast/structure/ObjectNode.h"
#include "parser/ast/types/ObjectTypeNode.h"
#include "parser/ast/functions/FunctionCallNode.h"
#include "parser/ast/header/directives/InputOutputDirectives.h"
#include "parser/ast/header/directives/VersionDirective.h"

namespace korvane::parser::ast {
namespace {

using namespace korvane::parser;
using namespace korvane::parser::annotation;

// The classes that still keep texts or lists of their own.
std::vector<std::string> ownersOfStorage() {
  std::vector<std::string> out;
#define KORVANE_NODE(Class, Base, Families)                                                                  \
  if (!std::is_trivially_destructible_v<Class>)                                                              \
    out.push_back(#Class);
#include "parser/ast/NodeKinds.def"
#undef KORVANE_NODE
#define KORVANE_MARK(Class)                                                                                  \
  if (!std::is_trivially_destructible_v<Class>)                                                              \
    out.push_back(#Class);
#include "parser/annotation/MarkKinds.def"
#undef KORVANE_MARK
  return out;
}

TEST(NodeStorage, OnlyClassesKeepingTextsOrListsNeedADestructor) {
  // The header's texts and placeholder messages: texts of their own, and so a destructor record
  // each. Every other node and mark class owns nothing (names, key names, comments, strings, the
  // other literals, content types and version numbers keep their texts in their arena, lists of
  // nodes are arena lists, the variable marks keep their reasons in arena spans).
  const std::vector<std::string> expected{"ErrorDirectiveNode",
                                          "DirectiveOptionName",
                                          "DataFormatId",
                                          "NativeTypeNode",
                                          "MissingTokenErrorAstNode",
                                          "MissingExpressionErrorAstNode",
                                          "MissingFunctionDefinitionErrorAstNode",
                                          "MissingSelectorExpressionErrorAstNode",
                                          "MissingNameIdentifierError",
                                          "InvalidNameIdentifierError",
                                          "InvalidVariableNameIdentifierError",
                                          "InvalidFieldNameIdentifierError",
                                          "MissingKeySelector",
                                          "MissingFormatDefinition",
                                          "MissingDataFormatDefinition",
                                          "DeprecatedAnnotation",
                                          "LabelsAstNodeAnnotation"};
  EXPECT_EQ(ownersOfStorage(), expected);
}

// A literal or comment made by an arena copies its text there and adds nothing else (beyond the
// `headerUnits` a literal's text block starts with): the text it was made from may change or go,
// and the arena records no destructor for the node.
template <class Node, class... Rest>
void expectTextKeptInArena(const char* name, size_t headerUnits, Rest... rest) {
  SCOPED_TRACE(name);
  utils::Arena arena;
  utils::Text source(u"a text longer than any short-string buffer");
  const size_t before = arena.bytesAllocated();
  const Node* node = arena.make<Node>(source, rest...);
  EXPECT_EQ(arena.bytesAllocated() - before, sizeof(Node) + sizeof(char16_t) * (source.size() + headerUnits));
  source.assign(u"changed");
  EXPECT_EQ(node->literalValue(), utils::TextView(u"a text longer than any short-string buffer"));
}

TEST(NodeStorage, LiteralsAndCommentsKeepTheirTextInTheirArena) {
  expectTextKeptInArena<StringNode>("StringNode", 0);
  expectTextKeptInArena<NumberNode>("NumberNode", TextLiteralNode::kBlockHeader);
  expectTextKeptInArena<LocalDateNode>("LocalDateNode", TextLiteralNode::kBlockHeader);
  expectTextKeptInArena<UriNode>("UriNode", TextLiteralNode::kBlockHeader);
  expectTextKeptInArena<CommentNode>("CommentNode", 0, CommentType::BlockComment);
}

// A header's content type and version numbers are copied into the arena that makes their node (the
// text they were made from may change or go); the placeholders for a missing number or format keep
// their fixed text.
TEST(NodeStorage, HeaderTextsKeepTheirTextInTheirArena) {
  utils::Arena arena;
  utils::Text source(u"application/a-type-longer-than-any-short-string-buffer");
  size_t before = arena.bytesAllocated();
  const ContentType* mime = arena.make<ContentType>(utils::TextView(source));
  EXPECT_EQ(arena.bytesAllocated() - before, sizeof(ContentType) + sizeof(char16_t) * source.size());
  utils::Text number(u"12345678901234567890");
  before = arena.bytesAllocated();
  const VersionMajor* major = arena.make<VersionMajor>(utils::TextView(number));
  const VersionMinor* minor = arena.make<VersionMinor>(utils::TextView(number));
  EXPECT_EQ(arena.bytesAllocated() - before,
            sizeof(VersionMajor) + sizeof(VersionMinor) + 2 * sizeof(char16_t) * number.size());
  source.assign(u"changed");
  number.assign(u"0");
  EXPECT_EQ(mime->mime, utils::TextView(u"application/a-type-longer-than-any-short-string-buffer"));
  EXPECT_EQ(major->v, utils::TextView(u"12345678901234567890"));
  EXPECT_EQ(minor->v, utils::TextView(u"12345678901234567890"));
  EXPECT_EQ(arena.make<MissingVersionMajor>()->v, utils::TextView(u"-1"));
  EXPECT_EQ(arena.make<MissingFormatDefinition>(utils::Text(u"message"))->mime,
            utils::TextView(u"invalid/mime"));
}

// A key's name is copied into the arena that makes its node (the text it was made from may change
// or go); a copy of the node shares it, and "_" keeps no name at all.
TEST(NodeStorage, KeyNamesKeepTheirTextInTheirArena) {
  utils::Arena arena;
  utils::Text source(u"a key name longer than any short-string buffer");
  const size_t before = arena.bytesAllocated();
  auto* name = arena.make<NameTypeNode>(utils::TextView(source), nullptr);
  EXPECT_EQ(arena.bytesAllocated() - before, sizeof(NameTypeNode) + sizeof(char16_t) * source.size());
  source.assign(u"changed");
  ASSERT_TRUE(name->localName.has_value());
  EXPECT_EQ(*name->localName, utils::TextView(u"a key name longer than any short-string buffer"));
  const NameTypeNode* copy = name->cloneAst(arena);
  ASSERT_TRUE(copy->localName.has_value());
  EXPECT_EQ(copy->localName->data(), name->localName->data());
  EXPECT_FALSE(arena.make<NameTypeNode>(std::nullopt, nullptr)->localName.has_value());
}

// A node made from a list keeps exactly that many entries in its arena, copied: the list it was
// made from may change or go.
template <class Node> void expectListKeptInArena(const char* name, size_t count) {
  SCOPED_TRACE(name);
  utils::Arena arena;
  NodeList source;
  for (size_t i = 0; i < count; ++i)
    source.push_back(arena.make<NullNode>());
  const NodeList original = source;
  const size_t before = arena.bytesAllocated();
  const Node* node = arena.make<Node>(source);
  EXPECT_EQ(arena.bytesAllocated() - before, sizeof(Node) + sizeof(AstNode*) * count);
  source.clear();
  EXPECT_EQ(node->children(), original);
}

TEST(NodeStorage, ListsOfNodesKeepExactlyTheirEntriesInTheirArena) {
  expectListKeptInArena<ObjectNode>("ObjectNode", 3);
  expectListKeptInArena<ArrayNode>("ArrayNode", 5);
  expectListKeptInArena<ArrayNode>("empty ArrayNode", 0);
  expectListKeptInArena<FunctionCallParametersNode>("FunctionCallParametersNode", 2);
  expectListKeptInArena<StringInterpolationNode>("StringInterpolationNode", 1);
}

} // namespace
} // namespace korvane::parser::ast
