// TarnelType::apply: written type expressions into type values.
//
// One case per node kind. Member nodes are converted first, in field order, so the first failing
// node met in that order decides the failure. Every case ends with the same finishing steps on the
// node and its result: the schema written after the type (metadata constraints), the "<~" schema
// (metadata, through the annotator), the documentation comment, the node's location. Nothing is
// resolved here but namespace prefixes; named types become references that ask the resolver on
// first use, so a type that mentions itself converts in finite time.
#include "parser/ast/CommentNode.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/structure/KeyNodes.h"
#include "parser/ast/structure/LiteralNodes.h"
#include "parser/ast/structure/StringNodes.h"
#include "parser/ast/structure/schema/SchemaNode.h"
#include "parser/ast/types/FunctionTypeNode.h"
#include "parser/ast/types/LiteralTypeNode.h"
#include "parser/ast/types/NativeTypeNode.h"
#include "parser/ast/types/ObjectTypeNode.h"
#include "parser/ast/types/TarnelTypeNode.h"
#include "parser/ast/types/TypeReferenceNode.h"
#include "parser/ast/types/UnionTypeNode.h"
#include "parser/exception/Exceptions.h"
#include "parser/location/TarnelLocation.h"
#include "ts/CombinationTypes.h"
#include "ts/FlowConstraints.h"
#include "ts/FunctionTypes.h"
#include "ts/Metadata.h"
#include "ts/PlainTypes.h"
#include "ts/ReferenceTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/SystemTarnelTypes.h"
#include "ts/TarnelTypeMetadataAnnotator.h"
#include "ts/TypeConversionError.h"
#include "ts/TypeLimits.h"
#include "ts/TypeStore.h"
#include "utils/StringEscapeHelper.h"

namespace korvane::ts {

namespace ast = parser::ast;
using parser::location::TarnelLocation;

// The base is initialised before the member, so the UTF-8 copy for what() is made while the text
// is still whole; only then is it moved into text_.
TypeConversionError::TypeConversionError(utils::Text text)
    : std::runtime_error(utils::utf16ToUtf8(text)), text_(std::move(text)) {}

namespace {

// The tail must begin with the closing backtick, because the message opens one just before the
// node's text.
[[noreturn]] void unsupported(const ast::AstNode& node, const char16_t* tail) {
  throw TypeConversionError(u"Type Node `" + node.toString() + tail);
}

// The text of a schema value written as a literal: a string decoded by its own quote (a malformed
// unicode escape keeps the text as written), any other literal as written.
utils::Text constraintText(const ast::AstNode& value) {
  if (const auto* string = ast::dyn_cast<ast::StringNode>(&value)) {
    try {
      // A string node that records no quote is decoded as a double-quoted one.
      return utils::StringEscapeHelper::unescapeString(string->literalValue(),
                                                       string->quotedBy().value_or(u'"'), string->location());
    } catch (const parser::exception::InvalidEscapeException&) {
      return string->value;
    }
  }
  return utils::Text(value.literalValue());
}

// convert() is the way in for each nested type node: it runs convertKind() for the node's own
// kind, which calls convert() again for the members, and then finish() on the result. Members are
// therefore complete, with their schema, documentation and location, before the value around them
// is created.
class Conversion {
 public:
  explicit Conversion(TarnelTypeReferenceResolver& resolver) : resolver_(resolver) {}

  TarnelType* convert(const ast::TarnelTypeNode& node) {
    // The guard stays alive through convertKind() and finish(), so a nested convert() counts one
    // level deeper than its parent. It is released on a normal return and when an exception passes
    // through.
    TypeDepthGuard depth;
    TarnelType* result = convertKind(node);
    // finish() writes attributes into the result in place, so each case of convertKind() has to
    // answer a value that this thread may write.
    return finish(node, result);
  }

 private:
  TarnelType* convertKind(const ast::TarnelTypeNode& node) {
    if (const auto* n = ast::dyn_cast<ast::ObjectTypeNode>(&node))
      return object(*n);
    if (const auto* n = ast::dyn_cast<ast::NameTypeNode>(&node))
      return name(*n);
    if (const auto* n = ast::dyn_cast<ast::KeyValueTypeNode>(&node)) {
      // Key and value are converted in separate statements because C++ leaves the evaluation order
      // of call arguments open. If both nodes are unacceptable, the key's failure is the one
      // reported, as in ConversionCheck.
      TarnelType* key = convert(*n->key);
      TarnelType* value = convert(*n->value);
      return KeyValuePairType::create(key, value, n->optional, n->repeated);
    }
    if (const auto* n = ast::dyn_cast<ast::KeyTypeNode>(&node))
      return key(*n);
    if (const auto* n = ast::dyn_cast<ast::TypeParameterNode>(&node)) {
      // A parameter written without a base gets a null top type, not an AnyType.
      TarnelType* top = n->base != nullptr ? convert(*n->base) : nullptr;
      return TypeParameter::create(n->name->name, top, nullptr, std::nullopt, false);
    }
    if (const auto* n = ast::dyn_cast<ast::FunctionTypeNode>(&node))
      return function(*n);
    if (const auto* n = ast::dyn_cast<ast::UnionTypeNode>(&node))
      return UnionType::create(members(n->of));
    if (const auto* n = ast::dyn_cast<ast::IntersectionTypeNode>(&node))
      return IntersectionType::create(members(n->of));
    if (const auto* n = ast::dyn_cast<ast::NativeTypeNode>(&node)) {
      // The built-in is cloned because finish() will set documentation and location on the result;
      // those writes must land on a value of this conversion, not on the one the lookup answers. A
      // type id the lookup does not know becomes a NothingType.
      TarnelType* builtin = SystemTarnelTypes::simpleType(n->typeId);
      return builtin != nullptr ? builtin->cloneType() : NothingType::create()->cloneType();
    }
    if (const auto* n = ast::dyn_cast<ast::TypeSelectorNode>(&node))
      return selector(*n);
    if (const auto* n = ast::dyn_cast<ast::TypeReferenceNode>(&node))
      return reference(*n);
    // A function parameter has no type value of its own: it answers the value of its type node.
    // That value passes through finish() twice, first for the inner node and then for the
    // parameter node, so the location it keeps is the parameter's.
    if (const auto* n = ast::dyn_cast<ast::FunctionParameterTypeNode>(&node))
      return convert(*n->valueType);
    if (const auto* n = ast::dyn_cast<ast::LiteralTypeNode>(&node))
      return literal(*n);
    unsupported(node, u"` is not supported. Please report this as a bug with the script.");
  }

  TypeList members(ast::NodeSpan<ast::TarnelTypeNode> nodes) {
    TypeList out;
    // The nodes are converted from left to right and the result keeps their order, so the leftmost
    // unacceptable member decides the failure.
    out.reserve(nodes.size());
    for (const ast::TarnelTypeNode* member : nodes)
      out.push_back(convert(*member));
    return out;
  }

  TarnelType* object(const ast::ObjectTypeNode& node) {
    PropertyList properties;
    properties.reserve(node.properties.size());
    for (const ast::TarnelTypeNode* property : node.properties) {
      // The property is converted before its kind is tested, so a failure inside it comes ahead of
      // the internal error. A key-value node wrapped in a function parameter node also passes,
      // since the wrapper converts to the inner value.
      auto* pair = dyn_cast<KeyValuePairType>(convert(*property));
      if (pair == nullptr)
        throw TypeInternalError(u"An object type property did not convert into a property type.");
      properties.push_back(pair);
    }
    return ObjectType::create(std::move(properties), node.close, node.ordered);
  }

  TarnelType* name(const ast::NameTypeNode& node) {
    // Without a local name there is no QName to build, and a prefix on the node is not looked at.
    if (!node.localName)
      return NameType::create();
    std::optional<utils::Text> ns;
    if (node.ns != nullptr)
      ns = resolver_.resolveNamespace(*node.ns);
    // The type holds only a pointer to the QName, so the name is made in the arena of the current
    // store and lives as long as the store's values. Without a prefix, ns stays absent, which is
    // different from an empty text.
    const ast::QName* qname = TypeStoreScope::currentStore().withArena(
        [&](utils::Arena& arena) { return arena.make<ast::QName>(*node.localName, std::move(ns)); });
    return NameType::create(qname);
  }

  TarnelType* key(const ast::KeyTypeNode& node) {
    TarnelType* keyName = convert(*node.name);
    AttributeList attributes;
    attributes.reserve(node.attrs.size());
    for (const ast::TarnelTypeNode* attribute : node.attrs) {
      // The attribute node itself does not go through convert(); only its name and value do. It
      // therefore takes no nesting level of its own and gets no finish() step, and ConversionCheck
      // treats it the same way.
      const auto* pair = ast::dyn_cast<ast::NameValueTypeNode>(attribute);
      if (pair == nullptr)
        throw TypeInternalError(u"A key type attribute is not a name-value type node.");
      TarnelType* attributeName = convert(*pair->name);
      TarnelType* attributeValue = convert(*pair->value);
      attributes.push_back(NameValuePairType::create(attributeName, attributeValue, pair->optional));
    }
    return KeyType::create(keyName, std::move(attributes));
  }

  TarnelType* function(const ast::FunctionTypeNode& node) {
    FunctionTypeParameterList params;
    params.reserve(node.args.size());
    for (size_t i = 0; i < node.args.size(); ++i) {
      const ast::FunctionParameterTypeNode& arg = *node.args[i];
      TarnelType* type = convert(arg);
      // An unnamed parameter is named by its position, as a run of i + 1 dollar signs: the first
      // is "$", the third "$$$". Named parameters count too, so an unnamed one after a single
      // named one is "$$".
      utils::Text paramName = arg.name != nullptr ? arg.name->name : utils::Text(i + 1, u'$');
      params.push_back(FunctionTypeParameter::create(paramName, type, arg.optional, nullptr));
    }
    // The return type comes after the parameters, so a failing parameter is reported ahead of a
    // failing return type.
    TarnelType* returnType = convert(*node.returnType);
    return FunctionType::create({}, std::move(params), returnType, {}, std::nullopt, nullptr);
  }

  TarnelType* selector(const ast::TypeSelectorNode& node) {
    // The type selected from is converted before the selector's name is tested, so its failures
    // come first.
    TarnelType* selectedFrom = convert(*node.tarnelTypeNode);
    const ast::NameNode& nameNode = *node.selector;
    const ast::AstNode* keyName = nameNode.keyName;
    if (ast::isa<ast::StringInterpolationNode>(keyName))
      throw TypeConversionError(TypeConversionError::INTERPOLATED_SELECTOR);
    const auto* string = ast::dyn_cast<ast::StringNode>(keyName);
    if (string == nullptr)
      throw TypeInternalError(u"A type selector's name is not a string.");
    auto* referenced = dyn_cast<ReferenceType>(selectedFrom);
    // Only a named reference can be selected from lazily; any other type gives AnyType. The test
    // follows the name checks, so an interpolated name is refused whatever stands before it.
    if (referenced == nullptr)
      return AnyType::create();
    const ast::NamespaceNode* prefix = nameNode.ns;
    // The target and the selector type share the same referenced type, and the prefix is handed on
    // as its node without being resolved here.
    TypeRef* target = TypeSelectorReference::create(prefix, string->value, referenced, &nameNode, &resolver_);
    return TypeSelectorType::create(prefix, string->value, referenced, target);
  }

  TarnelType* reference(const ast::TypeReferenceNode& node) {
    const utils::Text& written = node.variable->name;
    // The order of the tests matters: "Array" and "Type" are taken before the built-in lookup, and
    // only a name that none of the tests claims becomes a lazy reference.
    const bool array = written == u"Array";
    if (array || written == u"Type") {
      TarnelType* of = nullptr;
      if (node.typeArguments) {
        // Each argument is converted although only the first is used, so an unacceptable second
        // argument of an Array still ends the conversion.
        TypeList arguments = members(*node.typeArguments);
        if (!arguments.empty())
          of = arguments.front();
      }
      // Reached both without an argument list and with an empty one: a bare Array is an array of
      // AnyType.
      if (of == nullptr)
        of = AnyType::create();
      return array ? static_cast<TarnelType*>(ArrayType::create(of)) : TypeType::create(of);
    }
    // Type arguments written after a built-in name are neither converted nor checked;
    // argumentsConverted in ConversionCheck mirrors this.
    if (TarnelType* builtin = SystemTarnelTypes::simpleType(written))
      return builtin->cloneType();
    if (written == ast::NameIdentifier::INSERTED_FAKE_VARIABLE_NAME)
      return AnyType::create();
    // Null means that no argument list was written; a written but empty list gives a present,
    // empty one. The list is made in the current store because the reference and its
    // DefaultTypeReference both point to it and outlive this call.
    const TypeList* arguments = nullptr;
    if (node.typeArguments)
      arguments = TypeStoreScope::currentStore().make<TypeList>(members(*node.typeArguments));
    return SimpleReferenceType::create(node.variable, arguments,
                                       DefaultTypeReference::create(node.variable, arguments, &resolver_));
  }

  TarnelType* literal(const ast::LiteralTypeNode& node) {
    const ast::AstNode* value = node.value;
    if (ast::isa<ast::NumberNode>(value))
      return NumberType::create(utils::Text(value->literalValue()));
    if (ast::isa<ast::StringNode>(value))
      return StringType::create(utils::Text(value->literalValue()));
    // Only the exact text "true" gives true; any other text of a boolean node gives false.
    if (ast::isa<ast::BooleanNode>(value))
      return BooleanType::create(value->literalValue() == u"true", VariableConstraints::createEmpty());
    // The message names the literal's value node, not the literal type node around it.
    unsupported(*value, u"` is not supported as Literal Type. Please report this as a bug with the script.");
  }

  TarnelType* finish(const ast::TarnelTypeNode& node, TarnelType* result) {
    if (const auto* withSchema = ast::dyn_cast<ast::TarnelTypeNodeWithSchema>(&node)) {
      if (const ast::SchemaNode* schema = withSchema->asSchema()) {
        // An empty schema still has to leave a present holder. On a reference, an absent holder
        // means that the constraints of the resolved type are answered, while a present empty one
        // stands for the reference's own.
        if (schema->properties.empty())
          result->markWithEmptyMetadataConstraint();
        for (const ast::SchemaPropertyNode* property : schema->properties) {
          const auto* propertyName = ast::dyn_cast<ast::StringNode>(property->name);
          // An entry whose name is not a plain string or whose value is not a literal is passed
          // over without an error, and the entries after it are still read.
          if (propertyName == nullptr || !property->value->is(ast::family::LiteralValue))
            continue;
          result->withMetadataConstraint(
              MetadataConstraint::create(propertyName->value, constraintText(*property->value)));
        }
      }
      if (const ast::SchemaNode* typeSchema = withSchema->asTypeSchema())
        TarnelTypeMetadataAnnotator(*typeSchema, result, &resolver_).annotate();
    }
    const ast::CommentNode* doc = node.tarnelDoc();
    std::optional<utils::Text> text;
    if (doc != nullptr)
      text = utils::Text(doc->literalValue());
    // Without a comment the text is absent and the unknown location is passed, so the null doc is
    // not dereferenced.
    result->withDocumentation(text, doc != nullptr ? doc->location() : TarnelLocation::unknown());
    // The value keeps the node rather than a location object, so the node must stay alive for as
    // long as the location may be asked for.
    result->withLocationOf(node);
    return result;
  }

  // References made here store the address of this resolver and ask it after the conversion has
  // ended, so it must outlive the Conversion object and remain valid while those references can
  // still be resolved.
  TarnelTypeReferenceResolver& resolver_;
};

// Every failure of Conversion::convert, in the same order, with nothing made: the same levels are
// entered (so the nesting and work limits fail alike) and the same nodes refused. Keep the two in
// step: a node kind the conversion accepts or refuses differently belongs in both.
class ConversionCheck {
 public:
  void check(const ast::TarnelTypeNode& node) {
    // One guard for each node, as in Conversion::convert(). Checking a nested node through
    // checkKind() directly would skip a level and make the nesting limit fail at a different
    // depth.
    TypeDepthGuard depth;
    checkKind(node);
  }

 private:
  void checkKind(const ast::TarnelTypeNode& node) {
    if (const auto* n = ast::dyn_cast<ast::ObjectTypeNode>(&node)) {
      for (const ast::TarnelTypeNode* property : n->properties) {
        check(*property);
        // Stands in for the cast in Conversion::object(), as there is no converted value to test
        // here.
        if (!convertsToProperty(*property))
          throw TypeInternalError(u"An object type property did not convert into a property type.");
      }
    } else if (ast::isa<ast::NameTypeNode>(&node) || ast::isa<ast::NativeTypeNode>(&node)) {
    } else if (const auto* n = ast::dyn_cast<ast::KeyValueTypeNode>(&node)) {
      check(*n->key);
      check(*n->value);
    } else if (const auto* n = ast::dyn_cast<ast::KeyTypeNode>(&node)) {
      check(*n->name);
      for (const ast::TarnelTypeNode* attribute : n->attrs) {
        const auto* pair = ast::dyn_cast<ast::NameValueTypeNode>(attribute);
        if (pair == nullptr)
          throw TypeInternalError(u"A key type attribute is not a name-value type node.");
        check(*pair->name);
        check(*pair->value);
      }
    } else if (const auto* n = ast::dyn_cast<ast::TypeParameterNode>(&node)) {
      if (n->base != nullptr)
        check(*n->base);
    } else if (const auto* n = ast::dyn_cast<ast::FunctionTypeNode>(&node)) {
      // The parameter node takes one level and its value type another, just as convert() enters
      // both.
      for (const ast::FunctionParameterTypeNode* arg : n->args)
        check(*arg);
      check(*n->returnType);
    } else if (ast::isa<ast::UnionTypeNode>(&node) || ast::isa<ast::IntersectionTypeNode>(&node)) {
      // Both node kinds share the member list base, which is what makes the static cast valid; a
      // kind added to this branch must derive from it too.
      for (const ast::TarnelTypeNode* member : static_cast<const ast::MemberListTypeNode&>(node).of)
        check(*member);
    } else if (const auto* n = ast::dyn_cast<ast::TypeSelectorNode>(&node)) {
      check(*n->tarnelTypeNode);
      const ast::AstNode* keyName = n->selector->keyName;
      if (ast::isa<ast::StringInterpolationNode>(keyName))
        throw TypeConversionError(TypeConversionError::INTERPOLATED_SELECTOR);
      if (!ast::isa<ast::StringNode>(keyName))
        throw TypeInternalError(u"A type selector's name is not a string.");
    } else if (const auto* n = ast::dyn_cast<ast::TypeReferenceNode>(&node)) {
      const utils::Text& written = n->variable->name;
      // True exactly where Conversion::reference() reaches its arguments. For Array it is true by
      // the first test; for a built-in name the lookup is not null, so it is false and the
      // arguments are skipped.
      const bool argumentsConverted = written == u"Array" || written == u"Type" ||
                                      (SystemTarnelTypes::simpleType(written) == nullptr &&
                                       written != ast::NameIdentifier::INSERTED_FAKE_VARIABLE_NAME);
      if (argumentsConverted && n->typeArguments)
        for (const ast::TarnelTypeNode* argument : *n->typeArguments)
          check(*argument);
    } else if (const auto* n = ast::dyn_cast<ast::FunctionParameterTypeNode>(&node)) {
      check(*n->valueType);
    } else if (const auto* n = ast::dyn_cast<ast::LiteralTypeNode>(&node)) {
      const ast::AstNode* value = n->value;
      if (!ast::isa<ast::NumberNode>(value) && !ast::isa<ast::StringNode>(value) &&
          !ast::isa<ast::BooleanNode>(value))
        unsupported(*value,
                    u"` is not supported as Literal Type. Please report this as a bug with the script.");
    } else {
      unsupported(node, u"` is not supported. Please report this as a bug with the script.");
    }
  }

  // Whether the node converts into a property type (what an object type's property must be).
  static bool convertsToProperty(const ast::TarnelTypeNode& node) {
    // Parameter nodes convert to the value of their inner type, so they are peeled off until
    // another kind of node is found. A parameter around a parameter around a key-value node thus
    // counts as a property.
    const ast::TarnelTypeNode* at = &node;
    while (const auto* parameter = ast::dyn_cast<ast::FunctionParameterTypeNode>(at))
      at = parameter->valueType;
    return ast::isa<ast::KeyValueTypeNode>(at);
  }
};

} // namespace

void TarnelType::checkApply(const ast::TarnelTypeNode& node) {
  // No resolver is needed, because the check neither resolves prefixes nor creates references.
  ConversionCheck().check(node);
}

TarnelType* TarnelType::apply(const ast::TarnelTypeNode& node, TarnelTypeReferenceResolver& resolver) {
  // The Conversion object is a temporary; what outlasts the call is the values in the current
  // store and the resolver address they hold.
  return Conversion(resolver).convert(node);
}

} // namespace korvane::ts
