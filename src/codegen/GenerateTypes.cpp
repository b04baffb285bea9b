// Printing of type expressions, their metadata schemas and type-parameter lists.
#include "codegen/CodeGenerator.h"
#include "codegen/CodeGeneratorError.h"
#include "codegen/CodeGeneratorNodes.h"
#include "sdk/NameIdentifierHelper.h"

namespace korvane::codegen {

using namespace parser::ast;
using parser::annotation::EnclosedMarkAnnotation;

// A type printed here shows one pair of parentheses for its parenthesis marks, however many it
// carries; generate() adds one pair per mark around the nodes it prints, so a type reached through
// generate() shows both.
void CodeGenerator::generateType(Node node) {
  DepthGuard guard(*this);
  printType(node);
}

void CodeGenerator::printType(Node node) {
  const auto* mark = node->annotation<EnclosedMarkAnnotation>();
  const bool enclosed = mark != nullptr;
  const int32_t enclosedEnd = enclosed ? mark->location.endPosition.index() : 0;
  if (enclosed)
    printer_.print(u"(");
  bool closed = false;

  switch (node->kind()) {
  case Kind::TypeReferenceNode: {
    const auto* reference = cast<TypeReferenceNode>(node);
    if (reference->variable->loader)
      printer_.print(*reference->variable->loader).print(u'!');
    printer_.print(reference->variable->name);
    if (reference->typeArguments)
      generateBracketedTypeList(*reference->typeArguments);
    generateSchema(reference->maybeSchema, false);
    closed = generateTypeSchema(reference->maybeTypeSchema, enclosed, enclosedEnd);
    break;
  }
  case Kind::UnionTypeNode:
  case Kind::IntersectionTypeNode: {
    // With a schema, the members go in parentheses of their own and the schema follows them.
    const auto* members = cast<MemberListTypeNode>(node);
    if (members->maybeSchema != nullptr)
      printer_.print(u"(");
    printer_.printForeachWithSeparator(node->kind() == Kind::UnionTypeNode ? u" | " : u" & ", members->of,
                                       [this](Node member) { generate(member); });
    if (members->maybeSchema != nullptr) {
      printer_.print(u")").print(u" ");
      generate(members->maybeSchema);
    }
    closed = generateTypeSchema(members->maybeTypeSchema, enclosed, enclosedEnd);
    break;
  }
  case Kind::ObjectTypeNode: {
    const auto* object = cast<ObjectTypeNode>(node);
    if (object->properties.empty() && !object->close && !object->ordered) {
      printer_.print(u"Object");
    } else {
      const bool multiline = settings_.multilineTypes && !object->properties.empty() && !insideParameterList_;
      printer_.print(u"{");
      if (object->ordered)
        printer_.print(u"-");
      if (object->close)
        printer_.print(u"|");
      if (multiline) {
        printer_.println().indent();
      } else {
        printer_.print(u" ");
      }
      bool first = true;
      for (const TarnelTypeNode* property : object->properties) {
        if (!first) {
          printer_.print(u",");
          if (multiline) {
            printer_.println();
          } else {
            printer_.print(u" ");
          }
        }
        first = false;
        generate(property);
      }
      if (multiline) {
        printer_.println().dedent();
      } else {
        printer_.print(u" ");
      }
      if (object->close)
        printer_.print(u"|");
      if (object->ordered)
        printer_.print(u"-");
      printer_.print(u"}");
    }
    generateSchema(object->maybeSchema, true);
    closed = generateTypeSchema(object->maybeTypeSchema, enclosed, enclosedEnd);
    break;
  }
  case Kind::KeyValueTypeNode: {
    const auto* property = cast<KeyValueTypeNode>(node);
    if (property->key->kind() == Kind::KeyTypeNode) {
      generateType(property->key);
    } else {
      printer_.print(u"(");
      generateType(property->key);
      printer_.print(u")");
    }
    if (property->repeated)
      printer_.print(u"*");
    if (property->optional)
      printer_.print(u"?");
    printer_.printSpace(u":");
    generateType(property->value);
    break;
  }
  case Kind::KeyTypeNode: {
    const auto* key = cast<KeyTypeNode>(node);
    generateTypeName(key->name);
    if (!key->attrs.empty()) {
      printer_.print(u" @(");
      bool first = true;
      for (const TarnelTypeNode* attribute : key->attrs) {
        if (!first)
          printer_.printSpace(u",");
        first = false;
        generate(attribute);
      }
      printer_.print(u")");
    }
    break;
  }
  case Kind::NameValueTypeNode: {
    const auto* attribute = cast<NameValueTypeNode>(node);
    generateTypeName(attribute->name);
    if (attribute->optional)
      printer_.print(u"?");
    printer_.printSpace(u":");
    generate(attribute->value);
    break;
  }
  case Kind::FunctionTypeNode: {
    const auto* function = cast<FunctionTypeNode>(node);
    printer_.print(u"(");
    bool first = true;
    for (const FunctionParameterTypeNode* parameter : function->args) {
      if (!first)
        printer_.printSpace(u",");
      first = false;
      generate(parameter);
    }
    printer_.print(u") -> ");
    generate(function->returnType);
    generateSchema(function->maybeSchema, true);
    closed = generateTypeSchema(function->maybeTypeSchema, enclosed, enclosedEnd);
    break;
  }
  case Kind::FunctionParameterTypeNode: {
    const auto* parameter = cast<FunctionParameterTypeNode>(node);
    if (parameter->name != nullptr) {
      generate(parameter->name);
      if (parameter->optional)
        printer_.print(u"?");
      printer_.printSpace(u":");
    }
    generate(parameter->valueType);
    break;
  }
  case Kind::LiteralTypeNode: {
    const auto* literal = cast<LiteralTypeNode>(node);
    generate(literal->value);
    generateSchema(literal->maybeSchema, false);
    closed = generateTypeSchema(literal->maybeTypeSchema, enclosed, enclosedEnd);
    break;
  }
  case Kind::TypeSelectorNode: {
    const auto* selector = cast<TypeSelectorNode>(node);
    generate(selector->tarnelTypeNode);
    printer_.print(u".");
    generate(selector->selector);
    generateSchema(selector->maybeSchema, false);
    closed = generateTypeSchema(selector->maybeTypeSchema, enclosed, enclosedEnd);
    break;
  }
  case Kind::NativeTypeNode: {
    const auto* native = cast<NativeTypeNode>(node);
    printer_.println(native->typeId);
    generateSchema(native->asSchema, false);
    break;
  }
  case Kind::DynamicReturnTypeNode:
    printer_.print(u"?");
    break;
  case Kind::TypeParameterNode: {
    const auto* parameter = cast<TypeParameterNode>(node);
    printer_.print(parameter->name->name);
    if (parameter->base != nullptr) {
      printer_.print(u" <: ");
      generate(parameter->base);
    }
    break;
  }
  default:
    // A name type has no text of its own: the keys and attributes that hold one print it.
    throw UnsupportedNodeError(*node, u"A type node the source printer does not print on its own");
  }

  if (enclosed && !closed)
    printer_.print(u")");
}

// The name of a key or attribute type: "ns#name", "_" for any name, quoted when it is not an
// identifier.
void CodeGenerator::generateTypeName(const NameTypeNode* name) {
  if (name->ns != nullptr)
    printer_.print(name->ns->prefix->name).print(u"#");
  if (!name->localName) {
    printer_.print(u"_");
  } else if (sdk::NameIdentifierHelper::isValidIdentifier(*name->localName)) {
    printer_.print(*name->localName);
  } else {
    printer_.printQuoted(*name->localName);
  }
}

// The schema written right after a type: " {...}". References, literal types, selectors and native
// types leave out a schema without properties; object and function types print it anyway.
void CodeGenerator::generateSchema(const SchemaNode* schema, bool evenWhenEmpty) {
  if (schema == nullptr || (!evenWhenEmpty && schema->properties.empty()))
    return;
  printer_.print(u" ");
  generate(schema);
}

// The metadata attached with "<~". Returns whether the type's own closing parenthesis was written
// in front of it.
bool CodeGenerator::generateTypeSchema(Node schema, bool enclosed, int32_t enclosedEnd) {
  if (schema == nullptr)
    return false;
  const bool closed = closeParenthesisIfMetadataIsOutside(schema, enclosed, enclosedEnd);
  printer_.print(u" <~ ");
  generate(schema);
  return closed;
}

// Metadata written after the closing parenthesis gets the parenthesis in front of it; metadata
// written inside (or without a location, which reads as offset 0) stays inside.
bool CodeGenerator::closeParenthesisIfMetadataIsOutside(Node schema, bool enclosed, int32_t enclosedEnd) {
  if (!enclosed)
    return false;
  if (schema->location().startPosition.index() > enclosedEnd) {
    printer_.print(u")");
    return true;
  }
  return false;
}

void CodeGenerator::generateTypeDeclaration(Node type, bool trailingBlank) {
  if (type == nullptr)
    return;
  printer_.printSpace(u":");
  generate(type);
  if (trailingBlank)
    printer_.print(u" ");
}

} // namespace korvane::codegen
