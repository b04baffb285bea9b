// Written type expressions into type values: each kind of node, the special names, the built-in
// table copies, schemas, documentation and locations, and the three failures with their texts (which
// the check that converts nothing gives alike).
#include <string>
#include <vector>

#include "TestSupport.h"
#include "grammar/DocumentTestSupport.h"
#include "parser/ast/CommentNode.h"
#include "parser/ast/structure/KeyNodes.h"
#include "parser/ast/types/FunctionTypeNode.h"
#include "parser/ast/types/NativeTypeNode.h"
#include "parser/ast/types/TypeReferenceNode.h"
#include "parser/ast/types/TarnelTypeNode.h"
#include "parser/ast/types/UnionTypeNode.h"
#include "parser/ast/types/ObjectTypeNode.h"
#include "qxl/CompileDriver.h"
#include "ts/CombinationTypes.h"
#include "ts/FlowConstraints.h"
#include "ts/FunctionTypes.h"
#include "ts/Metadata.h"
#include "ts/PlainTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/SystemTarnelTypes.h"
#include "ts/TypeConversionError.h"
#include "ts/TypeTestSupport.h"

namespace korvane::ts {
namespace {

using test::u16;
using test::u8;
namespace ast = parser::ast;

// Answers namespace prefix "a" with "http://a" and nothing else; counts the names it is asked for.
class NamespaceOnlyResolver final : public TarnelTypeReferenceResolver {
 public:
  TarnelType* resolveType(const ast::NameIdentifier&, const TypeList*) override {
    ++typeRequests;
    return nullptr;
  }
  std::optional<utils::Text> resolveNamespace(const ast::NamespaceNode& prefix) override {
    if (prefix.prefix->name == u"a")
      return utils::Text(u"http://a");
    return std::nullopt;
  }
  int typeRequests = 0;
};

class TarnelTypeConversionTest : public test::TypeTest {
 protected:
  // The node of a written type expression; it lives as long as the test.
  ast::TarnelTypeNode* parse(std::string_view written) {
    harnesses.push_back(std::make_unique<test::GrammarHarness>(written));
    test::GrammarHarness& h = *harnesses.back();
    h.grammar().documentSyntaxVersion = utils::KorvaneVersion(2, 0);
    auto* node = ast::dyn_cast<ast::TarnelTypeNode>(test::parseWith(h, &grammar::Grammar::typeExpression));
    EXPECT_NE(node, nullptr) << written;
    return node;
  }
  TarnelType* convert(std::string_view written) {
    ast::TarnelTypeNode* node = parse(written);
    if (node == nullptr)
      throw std::logic_error("does not parse: " + std::string(written));
    TarnelType::checkApply(*node); // what converts passes the check
    return TarnelType::apply(*node, resolver);
  }
  // The failure text of converting the node, or "converted"; the check that converts nothing
  // (checkApply) fails with the same text.
  std::string failure(const ast::TarnelTypeNode& node) {
    const auto textOf = [](auto&& run) -> std::string {
      try {
        run();
        return "converted";
      } catch (const TypeConversionError& e) {
        return u8(e.text());
      }
    };
    const std::string converted = textOf([&] { TarnelType::apply(node, resolver); });
    EXPECT_EQ(textOf([&] { TarnelType::checkApply(node); }), converted);
    return converted;
  }

  NamespaceOnlyResolver resolver;
  std::vector<std::unique_ptr<test::GrammarHarness>> harnesses;
};

TEST_F(TarnelTypeConversionTest, EachKindOfTypeExpressionConvertsToItsValue) {
  struct Case {
    const char* written;
    TypeKind kind;
    const char* printed;
  };
  const std::vector<Case> cases = {
      {"Array", TypeKind::ArrayType, "Array<Any>"},
      {"Array<String, Number>", TypeKind::ArrayType, "Array<String>"},
      {"Type<String>", TypeKind::TypeType, "Type<String>"},
      {"Type", TypeKind::TypeType, "Type<Any>"},
      {"(String, b?: Number, Boolean) -> Boolean", TypeKind::FunctionType,
       "($: String, b?: Number, $$$: Boolean) -> Boolean"},
      {"String | String", TypeKind::UnionType, "String | String"},
      {"{a: String} & {b: Number}", TypeKind::IntersectionType, "{ a: String } & { b: Number }"},
      {"{| a?: String, b*: Number |}", TypeKind::ObjectType, "{|a?: String, b*: Number|}"},
      {"{a @(x?: String): Number}", TypeKind::ObjectType, "{ a @(x?: String): Number }"},
      // The known prefix a is resolved to its URI (printed under a prefix of the printer's own),
      // the unknown prefix b to no namespace.
      {"{a#n: String, b#n: String, _: Number}", TypeKind::ObjectType,
       "{ns0#n: String, n: String, _: Number} \nns ns0 http://a\n"},
      {"1.50", TypeKind::NumberType, "1.50"},
      {"true", TypeKind::BooleanType, "true"},
      {"false", TypeKind::BooleanType, "false"},
      {"inserted_Tarnel_Fake_Variable_______", TypeKind::AnyType, "Any"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    TarnelType* type = convert(c.written);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->kind(), c.kind);
    EXPECT_EQ(u8(type->toString(false, false)), c.printed);
  }
}

TEST_F(TarnelTypeConversionTest, ASelectionOnAnythingButANamedTypeIsAny) {
  for (const char* selectedFrom : {"{a: String}", "true", "Array<String>"}) {
    SCOPED_TRACE(selectedFrom);
    auto* selection = ast::cast<ast::TypeSelectorNode>(parse("Foo.a"));
    selection->tarnelTypeNode = parse(selectedFrom);
    EXPECT_EQ(TarnelType::apply(*selection, resolver)->kind(), TypeKind::AnyType);
  }
}

TEST_F(TarnelTypeConversionTest, FieldsTheTextDoesNotShowAreSetAsWritten) {
  // A string literal keeps its text as written, escapes undecoded.
  EXPECT_EQ(cast<StringType>(convert("\"a\\nb\""))->value, std::optional<utils::Text>(u"a\\nb"));

  // Boolean literals carry empty constraints.
  const auto* truth = cast<BooleanType>(convert("true"));
  EXPECT_EQ(truth->value, true);
  EXPECT_EQ(truth->constraints->posConstraints, nullptr);
  EXPECT_EQ(truth->constraints->negConstraints, nullptr);

  // A namespace prefix is resolved now: a known prefix gives its URI, an unknown one none.
  const auto* object = cast<ObjectType>(convert("{a#x: String, b#y: String}"));
  ASSERT_EQ(object->properties.size(), 2u);
  const auto name = [](const KeyValuePairType* p) {
    return cast<NameType>(cast<KeyType>(p->key)->name)->value;
  };
  EXPECT_EQ(name(object->properties[0])->ns, std::optional<utils::Text>(u"http://a"));
  EXPECT_FALSE(name(object->properties[1])->matchesAllNs);
  EXPECT_EQ(name(object->properties[1])->ns, std::nullopt);

  // A property marked optional has the field set, never the optional attribute.
  const auto* optional = cast<ObjectType>(convert("{a?: String}"));
  EXPECT_TRUE(optional->properties[0]->optional);
  EXPECT_FALSE(optional->properties[0]->isOptional());
  EXPECT_FALSE(optional->properties[0]->value->isOptional());

  // A named reference keeps its arguments, unresolved; a selection on it is a selector type.
  const auto* reference = cast<SimpleReferenceType>(convert("Foo<String>"));
  ASSERT_NE(reference->typeParams, nullptr);
  ASSERT_EQ(reference->typeParams->size(), 1u);
  EXPECT_EQ((*reference->typeParams)[0]->kind(), TypeKind::StringType);
  EXPECT_EQ(cast<SimpleReferenceType>(convert("Foo"))->typeParams, nullptr);
  const auto* selection = cast<TypeSelectorType>(convert("Foo.a#b"));
  EXPECT_EQ(selection->refName, u"b");
  EXPECT_EQ(selection->referencedType->kind(), TypeKind::SimpleReferenceType);
  ASSERT_NE(selection->refPrefix, nullptr);
  EXPECT_EQ(selection->refPrefix->prefix->name, u"a");

  // Function types have no type parameters.
  EXPECT_TRUE(cast<FunctionType>(convert("(a: String) -> String"))->typeParams.empty());
  EXPECT_EQ(resolver.typeRequests, 0) << "named types are resolved only on first use";
}

TEST_F(TarnelTypeConversionTest, BuiltInNamesGiveCopiesThatLeaveTheTableUnchanged) {
  TarnelType* entry = SystemTarnelTypes::simpleType(u"String");
  TarnelType* first = convert("String");
  TarnelType* second = convert("String");
  EXPECT_NE(first, entry);
  EXPECT_NE(first, second);
  EXPECT_TRUE(first->equals(entry));
  EXPECT_FALSE(first->location().isUnknownSingleton());
  EXPECT_TRUE(entry->location().isUnknownSingleton());
  EXPECT_EQ(entry->rawMetadata(), nullptr);

  // `type X = ???`: the built-in type of that name, copied; Nothing under any other name.
  ast::NativeTypeNode string(u"String", nullptr);
  TarnelType* native = TarnelType::apply(string, resolver);
  EXPECT_NE(native, entry);
  EXPECT_TRUE(native->equals(entry));
  ast::NativeTypeNode foo(u"Foo", nullptr);
  EXPECT_EQ(TarnelType::apply(foo, resolver)->kind(), TypeKind::NothingType);
}

TEST_F(TarnelTypeConversionTest, SchemasBecomeConstraintsAndMetadataBeforeTheDocumentation) {
  ast::TarnelTypeNode* node = parse(R"(String {a: "x\ty", b: 1, c: x, "\u12": 'q'} <~ {m: 2})");
  ast::CommentNode doc(u"the doc", ast::CommentType::DocComment);
  node->addComment(&doc);
  TarnelType* type = TarnelType::apply(*node, resolver);

  std::vector<std::string> constraints;
  for (const MetadataConstraint* c : type->metadataConstraints())
    constraints.push_back(u8(c->toString()));
  // A string value is decoded, a number kept as written, a value that is no literal skipped.
  EXPECT_EQ(constraints, (std::vector<std::string>{"MetadataConstraint(a,x\ty)", "MetadataConstraint(b,1)",
                                                   "MetadataConstraint(\\u12,q)"}));
  ASSERT_EQ(type->metadata().size(), 2u);
  EXPECT_EQ(type->metadata()[0]->name, u"m");
  EXPECT_EQ(type->metadata()[1]->name, u"Documentation");

  // An empty schema marks an empty constraint list; none leaves the holders absent.
  EXPECT_NE(convert("String {}")->rawMetadataConstraints(), nullptr);
  EXPECT_TRUE(convert("String {}")->metadataConstraints().empty());
  TarnelType* plain = convert("String");
  EXPECT_EQ(plain->rawMetadataConstraints(), nullptr);
  EXPECT_EQ(plain->rawMetadata(), nullptr);
}

TEST_F(TarnelTypeConversionTest, AFunctionParameterTakesItsOwnDocumentationAndLocation) {
  ast::TarnelTypeNode* node = parse("(a: String, b: Number) -> Boolean");
  auto* function = ast::cast<ast::FunctionTypeNode>(node);
  ast::CommentNode doc(u"first", ast::CommentType::DocComment);
  function->args[0]->addComment(&doc);
  const auto* type = cast<FunctionType>(TarnelType::apply(*node, resolver));
  const TarnelType* first = type->params[0]->wtype;
  ASSERT_EQ(first->metadata().size(), 1u);
  EXPECT_EQ(first->metadata()[0]->name, u"Documentation");
  EXPECT_TRUE(first->location() == function->args[0]->location());
  EXPECT_FALSE(first->location() == function->args[0]->valueType->location());
  EXPECT_TRUE(type->params[1]->wtype->metadata().empty());
}

// A converted value keeps its node for its location: converting makes no location object in the
// tree's arena, and the value's location, asked for later, is the node's own object.
TEST_F(TarnelTypeConversionTest, AValueTakesItsNodesLocationWithoutMakingItsObject) {
  ast::TarnelTypeNode* node = parse("{a: String} | Number");
  auto* members = ast::cast<ast::UnionTypeNode>(node);
  utils::Arena& tree = *node->arena();
  const size_t before = tree.bytesAllocated();
  const auto* type = cast<UnionType>(TarnelType::apply(*node, resolver));
  EXPECT_EQ(tree.bytesAllocated(), before) << "no location object made";
  const auto* object = cast<ObjectType>(type->of[0]);
  const ast::AstNode* property = ast::cast<ast::ObjectTypeNode>(members->of[0])->properties[0];
  const struct {
    const char* what;
    const TarnelType* value;
    const ast::AstNode* node;
  } cases[] = {
      {"union", type, node},
      {"object", object, members->of[0]},
      {"property", object->properties[0], property},
      {"number", type->of[1], members->of[1]},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.value->location().isUnknownSingleton());
    EXPECT_EQ(&c.value->location(), &c.node->location());
  }
}

TEST_F(TarnelTypeConversionTest, NodesItCannotConvertFailWithTheirTexts) {
  const std::string bug = " Please report this as a bug with the script.";
  ast::DynamicReturnTypeNode dynamic;
  EXPECT_EQ(failure(dynamic), "Type Node `" + u8(dynamic.toString()) + "` is not supported." + bug);

  ast::TarnelTypeNode* backTick = parse("`text`");
  const std::string literal = failure(*backTick);
  EXPECT_TRUE(literal.starts_with("Type Node `StringInterpolationNode(")) << literal;
  EXPECT_TRUE(literal.ends_with("` is not supported as Literal Type." + bug)) << literal;

  EXPECT_EQ(failure(*parse("Foo.`a`")), "String interpolation is not supported on Type Selectors.");

  // Members convert first: the failing member decides the text.
  auto* selection = ast::cast<ast::TypeSelectorNode>(parse("Foo.`b`"));
  selection->tarnelTypeNode = parse("{a: `x`}");
  EXPECT_EQ(failure(*selection).substr(0, 34), "Type Node `StringInterpolationNode");
}

TEST_F(TarnelTypeConversionTest, TheCompileDriverReturnsTheFailureTextUnchanged) {
  try {
    throw TypeConversionError(u"String interpolation is not supported on Type Selectors.");
  } catch (...) {
    EXPECT_EQ(qxl::currentExceptionMessage(), u"String interpolation is not supported on Type Selectors.");
  }
}

} // namespace
} // namespace korvane::ts
