// The structure resolvers on hand-built graphs: a node fed by literal nodes of its inputs' types
// (unlabelled unless a label is named); a key-value pair over the pair node of a parsed script.
#include "ts/resolvers/StructureResolvers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../TypeGraphTestSupport.h"
#include "../TypeTextSupport.h"
#include "ResolverTestSupport.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/ast/structure/ObjectNode.h"
#include "parser/phase/LibraryPipelineSupport.h"
#include "parser/phase/ParsingResult.h"
#include "ts/FlowConstraints.h"
#include "ts/Metadata.h"
#include "ts/PlainTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"

namespace korvane::ts::resolvers {
namespace {

namespace ast = parser::ast;
using test::u16;
using test::u8;

// `fedAndRun` builds a small graph around one resolver and runs it. The tests then read the
// target's type, as text through `nameText` and `attributesText`, or by address where it matters
// whether a type was copied.
class StructureResolversTest : public test::ResolverTest {
 protected:
  // One input: its type (null: an edge that never carries one) and its label (null: none).
  struct Input {
    // Type first, then label: the reverse of the inherited `Input`, which this one hides. An
    // unlabelled input can thus be written as `{type}`.
    TarnelType* type;
    const EdgeLabel* label = nullptr;
  };
  // A node of the resolver over `astNode`, fed by the inputs in order; the graph is run.
  TypeNode* fedAndRun(TarnelTypeResolver* resolver, const std::vector<Input>& inputs,
                      const ast::AstNode* astNode = nullptr) {
    TypeNode* target = node(resolver, astNode != nullptr ? astNode : tree("target", 0));
    std::vector<TypeNode*> nodes;
    for (const Input& input : inputs) {
      // A pass-on node without inputs has nothing to pass, so its edge stays empty through the
      // run. That is how an input that is not typed yet is made.
      nodes.push_back(input.type != nullptr ? literal(input.type) : node(passOn()));
      // Edges are added in the order of the inputs, so `incomingEdges()[1]` is the second input.
      // Tests index the edges by this.
      edge(nodes.back(), target, input.label);
    }
    nodes.push_back(target);
    run(arena.make<TypeGraph>(std::span<TypeNode* const>(nodes)));
    return target;
  }
  // A name type with a null value stands for any name and gives "any". With a namespace the URI
  // comes first in braces, so two equal local names of different namespaces differ in the text.
  static std::string nameText(const TarnelType* type) {
    const auto* name = dyn_cast<NameType>(type);
    if (name == nullptr)
      return "no name type";
    if (name->value == nullptr)
      return "any";
    return (name->value->ns ? "{" + u8(*name->value->ns) + "}" : "") + u8(name->value->name);
  }
  // "name: value" with "?" after the name of an optional attribute, in order, joined by ", ".
  static std::string attributesText(const KeyType* key) {
    // Keeps the order of `attrs`, so a comparison with this text also checks the order in which
    // attributes were gathered.
    std::string out;
    for (const NameValuePairType* attribute : key->attrs)
      out += (out.empty() ? "" : ", ") + nameText(attribute->name) + (attribute->optional ? "?" : "") + ": " +
             u8(attribute->value->toString());
    return out;
  }
  NamespaceType* ns(const char16_t* prefix, const char16_t* uri) {
    return NamespaceType::create(utils::Text(prefix), UriType::create(utils::Text(uri)));
  }
};

// ---- arrays ----

TEST_F(StructureResolversTest, AnArrayIsOfTheUnionOfItsElements) {
  struct Row {
    const char* what;
    TypeList elements;
    std::string type;
  };
  // Without elements the union is empty, which is `Nothing`. Two `Number` elements leave one
  // member, while a literal string, a number and null stay three, in the order of their edges.
  const std::vector<Row> rows = {
      {"no element", {}, "Array<Nothing>"},
      {"one element", {NumberType::create()}, "Array<Number>"},
      {"distinct elements, in order",
       {StringType::create(u"a"), NumberType::create(), NullType::create()},
       "Array<\"a\" | Number | Null>"},
      {"equal elements once", {NumberType::create(), NumberType::create()}, "Array<Number>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<Input> inputs;
    for (TarnelType* element : row.elements)
      inputs.push_back({element});
    EXPECT_EQ(typeText(fedAndRun(&ArrayTypeResolver::instance(), inputs)), row.type);
  }
  // Not ready while an element has no type: asked all the same, it answers none.
  TypeNode* waiting = fedAndRun(&ArrayTypeResolver::instance(), {{NumberType::create()}, {nullptr}});
  // Asks the resolver directly, past the check for readiness that kept the run from asking it. It
  // must cope with the empty edge.
  EXPECT_EQ(waiting->typeResolver()->resolveReturnType(*waiting, context), nullptr);
}

// ---- names and keys ----

TEST_F(StructureResolversTest, ANameIsItsWrittenTextInItsPrefixsNamespace) {
  // Its value is null, so it names any key. It serves as an input that is a name type already.
  NameType* given = NameType::create(nullptr);
  struct Row {
    const char* what;
    TypeList parts;
    std::string name;
  };
  // Just a string literal has a text to take. A plain `String` and the number literal `1` both
  // give "any", the second although its text is known. A namespace whose URI is null adds nothing,
  // and the bare name is left.
  const std::vector<Row> rows = {
      {"a written name", {StringType::create(u"a")}, "a"},
      {"a prefixed name", {StringType::create(u"a"), ns(u"x", u"http://x")}, "{http://x}a"},
      {"a computed name that is no literal", {StringType::create()}, "any"},
      {"a computed name of another kind", {NumberType::create(u"1")}, "any"},
      {"a namespace without URI", {StringType::create(u"a"), NamespaceType::create(u"x", nullptr)}, "a"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<Input> inputs;
    for (TarnelType* part : row.parts)
      inputs.push_back({part});
    EXPECT_EQ(nameText(fedAndRun(&NameTypeResolver::instance(), inputs)->incomingType()), row.name);
  }
  TypeList parts{given};
  // A name type among the parts comes back as the same object, not as an equal one.
  EXPECT_EQ(NameTypeResolver::nameOf(parts), given);
}

// A key's attributes, in edge order: an attribute as it is; an object's properties with a key
// type as required attributes; other properties and other types nothing.
TEST_F(StructureResolversTest, AKeyGathersItsAttributes) {
  test::TypeTexts t({"{a: String, b?: Number}"});
  auto* object = cast<ObjectType>(t.typeOf("{a: String, b?: Number}"));
  // This object's key is a plain string type, not a `KeyType`, so its property must not turn into
  // an attribute.
  ObjectType* withPlainKey = ObjectType::create(
      {KeyValuePairType::create(StringType::create(u"plain"), NumberType::create(), false, false)}, false,
      false);
  // Created as optional, to show that an attribute given directly keeps this mark while the
  // properties of an object lose theirs.
  NameValuePairType* id = NameValuePairType::create(
      NameType::create(store.make<ast::QName>(u"id", std::nullopt)), StringType::create(), true);
  // The name's two parts are the first and the last input. They are found by their label, not by
  // their place, and the unlabelled inputs between them are the candidates for attributes.
  TypeNode* n = fedAndRun(&KeyTypeResolver::instance(), {{StringType::create(u"k"), &EdgeLabels::NAME},
                                                         {id},
                                                         {object},
                                                         {withPlainKey},
                                                         {NumberType::create()},
                                                         {ns(u"x", u"http://x"), &EdgeLabels::NAME}});
  const auto* key = dyn_cast<KeyType>(n->incomingType());
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(nameText(key->name), "{http://x}k");
  // `id` stays optional as it arrived, `a` and `b` come from the object, and `b` is required here
  // although it is optional there. The plain key and the lone `Number` leave no trace.
  EXPECT_EQ(attributesText(key), "id?: String, a: String, b: Number");
  EXPECT_EQ(key->attrs[0], n->incomingEdges()[1]->incomingTypeOrNull())
      << "an attribute is taken as it arrives";
  // Making `b` required must happen on a new attribute: the object's own property still has its
  // mark after the run.
  EXPECT_TRUE(cast<KeyValuePairType>(object->properties[1])->optional) << "the object is not written";

  // A computed key without attributes.
  const auto* computed = dyn_cast<KeyType>(
      fedAndRun(&KeyTypeResolver::instance(), {{StringType::create(), &EdgeLabels::NAME}})->incomingType());
  ASSERT_NE(computed, nullptr);
  EXPECT_EQ(nameText(computed->name), "any");
  EXPECT_TRUE(computed->attrs.empty());
}

// ---- key-value pairs ----

TEST_F(StructureResolversTest, APairIsOfItsKeyAndAValueCopyAndCarriesItsDocumentation) {
  // The first element carries a documentation comment and no condition, the second a condition and
  // no comment, so each pair below shows one of the two effects alone.
  auto result = pipeline().compile("{\n  /** The id. */\n  id: 1,\n  (b: 2) if (true)\n}");
  ASSERT_TRUE(result.hasResult()) << ::testing::PrintToString(pipeline().messages());
  const auto* object =
      ast::cast<ast::ObjectNode>(ast::cast<ast::DocumentNode>(result.getResult().astNode)->root);
  ASSERT_EQ(object->elements.size(), 2u);
  const ast::AstNode* documented = object->elements[0];
  const ast::AstNode* conditional = object->elements[1];
  ASSERT_NE(documented->tarnelDoc(), nullptr);

  // Key and value are used again for the second pair below, which works because a run does not
  // write to the value it receives.
  KeyType* key = KeyType::create(NameType::create(store.make<ast::QName>(u"id", std::nullopt)), {});
  TarnelType* value = NumberType::create(u"1");
  TypeNode* n = fedAndRun(&KeyValuePairTypeResolver::instance(), {{key}, {value}}, documented);
  const auto* pair = dyn_cast<KeyValuePairType>(n->incomingType());
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(typeText(n), "id: 1");
  EXPECT_FALSE(pair->optional);
  EXPECT_FALSE(pair->repeated);
  ASSERT_EQ(pair->metadata().size(), 1u);
  EXPECT_EQ(u8(pair->metadata()[0]->toString()), "\"Documentation\": \"The id.\"");
  EXPECT_EQ(n->incomingEdges()[1]->incomingTypeOrNull()->parentKey(), nullptr)
      << "the value arriving is not written";
  // The copy inside the pair is the one that knows its key. Writing this to the arriving type
  // would tie one value to a single key, though other nodes may use it too.
  EXPECT_TRUE(pair->value->parentKey() != nullptr);

  // The third input is the type of the condition. It must not disturb the pair, which is still
  // made of the key and value before it.
  const auto* optional = dyn_cast<KeyValuePairType>(
      fedAndRun(&KeyValuePairTypeResolver::instance(),
                {{key}, {value}, {BooleanType::create(true, VariableConstraints::createEmpty())}},
                conditional)
          ->incomingType());
  ASSERT_NE(optional, nullptr);
  EXPECT_TRUE(optional->optional);
  // The same key and value were part of the documented pair before, yet no documentation has stuck
  // to them.
  EXPECT_TRUE(optional->metadata().empty());
}

// ---- match ----

TEST_F(StructureResolversTest, AMatchIsTheUnionOfItsCases) {
  // The unlabelled `Boolean` must stay out of the result, since just the edges labelled as case
  // expressions count. Of `String`, `Number`, `String` the first `String` gives way to the later
  // one, hence "Number | String".
  TypeNode* n = fedAndRun(&PatternMatcherTypeResolver::instance(),
                          {{StringType::create(), &EdgeLabels::CASE_EXPRESSION},
                           {BooleanType::create(std::nullopt, VariableConstraints::createEmpty())},
                           {NumberType::create(), &EdgeLabels::CASE_EXPRESSION},
                           {StringType::create(), &EdgeLabels::CASE_EXPRESSION}});
  // The union normal form: of equal members the later one stays.
  EXPECT_EQ(typeText(n), "Number | String");
  TypeNode* untyped =
      fedAndRun(&PatternMatcherTypeResolver::instance(), {{nullptr, &EdgeLabels::CASE_EXPRESSION}});
  // With its one case untyped the answer is null and not `Nothing`, which would claim that the
  // match yields no value.
  EXPECT_EQ(untyped->typeResolver()->resolveReturnType(*untyped, context), nullptr);
}

// ---- literals ----

TEST_F(StructureResolversTest, ALiteralNodeRunsWithoutItsInputsAndAnswersItsVeryType) {
  TarnelType* fixed = StringType::create(u"x");
  // The one input stays without a type for good. A resolver that waited for its inputs would leave
  // this node untyped.
  TypeNode* n = fedAndRun(arena.make<LiteralTypeResolver>(fixed), {{nullptr}});
  // Compared by address: the node holds the type given to the resolver, not a copy.
  EXPECT_EQ(n->originalIncomingType(), fixed);
  EXPECT_EQ(typeText(n), "\"x\"");
}

} // namespace
} // namespace korvane::ts::resolvers
