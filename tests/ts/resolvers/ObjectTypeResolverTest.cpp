/*
 * Checks how the type of an object literal is put together from the types of its elements. Most
 * tests are tables: element texts become types, the types are fed into one object node, the graph
 * is run, and the node's incoming type is compared as text. Flags such as repeated and optional
 * are visible in that text, but sharing between types is not, so later tests compare the property
 * objects, their values and their parent keys directly. The last test asks the resolver itself,
 * with no run, what it answers while an element has no type.
 */
#include "ts/resolvers/ObjectTypeResolver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../TypeGraphTestSupport.h"
#include "../TypeTextSupport.h"
#include "ts/PlainTypes.h"
#include "ts/StructureTypes.h"

namespace korvane::ts::resolvers {
namespace {

using test::u8;

// Object literals built as the graph builder joins them: a literal node per element, each joined
// to the object's node by an unlabelled edge, in element order. An element is written as in the
// literal: "(T)" is an enclosed element whose expression has type T, anything else a member
// "key: V", which arrives as the property of the object type `{key: V}`.
class ObjectLiteralTest : public test::TypeGraphTest {
 protected:
  // The size test comes first because front() and back() need a non-empty string, and because
  // typeTextOf subtracts two from the size. A member such as "k @(id: String): Number" has
  // parentheses inside, but does not start with one, so it stays a member.
  static bool enclosed(const std::string& element) {
    return element.size() >= 2 && element.front() == '(' && element.back() == ')';
  }
  // "(P)" becomes "P", while "a: Number" becomes "{a: Number}", since a bare property has no type
  // text of its own.
  static std::string typeTextOf(const std::string& element) {
    return enclosed(element) ? element.substr(1, element.size() - 2) : "{" + element + "}";
  }

  // The element types, from texts converted in `texts`.
  static TypeList elementTypes(test::TypeTexts& texts, const std::vector<std::string>& elements) {
    TypeList types;
    for (const std::string& element : elements) {
      // The lookup text comes from the same typeTextOf that typeOfObject used to fill `texts`, so
      // the two spellings cannot drift apart.
      TarnelType* type = texts.typeOf(typeTextOf(element));
      // The object around a member exists just to get the property parsed, so it is dropped here.
      // An element text must hold one property: of "a: Number, b: String" the second would be
      // lost.
      types.push_back(enclosed(element) ? type : cast<ObjectType>(type)->properties.front());
    }
    return types;
  }

  // The object node fed by the element types, run in a graph of its own.
  TypeNode* objectOf(const TypeList& elements) {
    // Made before the literals because each edge needs its target, yet appended to the graph's
    // nodes after them.
    TypeNode* object = node(&ObjectTypeResolver::instance());
    std::vector<TypeNode*> nodes;
    for (TarnelType* element : elements) {
      nodes.push_back(literal(element));
      edge(nodes.back(), object);
    }
    nodes.push_back(object);
    // The span is a view of the local vector, so the run takes place here, while `nodes` is still
    // alive.
    run(arena.make<TypeGraph>(std::span<TypeNode* const>(nodes)));
    return object;
  }

  // The object's type as text on one line for the elements; `declarations` are header directives the element
  // types may name.
  std::string typeOfObject(const std::vector<std::string>& elements, const std::string& declarations = "") {
    // TypeTexts takes all its texts and the declarations at once, so the texts are gathered before
    // any type is looked up.
    std::vector<std::string> texts;
    for (const std::string& element : elements)
      texts.push_back(typeTextOf(element));
    test::TypeTexts types(texts, declarations);
    const TypeNode* object = objectOf(elementTypes(types, elements));
    // "none" keeps a node without an answer apart from the empty closed object, which prints as
    // "{|  |}".
    return object->incomingType() == nullptr ? "none" : u8(object->incomingType()->toString(false, false));
  }
};

// A key that occurs again keeps its first position and collects the values of all its occurrences.
// With a: Number, b: String, a: Boolean the result is a*: Number | Boolean followed by b: String.
// The star marks a property that may occur more than once, whether from merging or from spreading
// an array.
TEST_F(ObjectLiteralTest, PropertiesOfMembersAndEnclosedElements) {
  struct Case {
    const char* what;
    std::vector<std::string> elements;
    std::string type;
  };
  // The expected strings follow the printer's spacing: a single property has blanks inside the
  // braces, as in "{| a: Number |}", two or more have none, and an empty object shows two blanks.
  // "{|" marks a closed object and "{" an open one.
  const std::vector<Case> cases = {
      {"no element: a closed object without properties", {}, "{|  |}"},
      {"members stand in order, closed", {"b: String", "a?: Number"}, "{|b: String, a?: Number|}"},
      {"a repeated key merges where it first stood",
       {"a: Number", "b: String", "a: Boolean"},
       "{|a*: Number | Boolean, b: String|}"},
      {"one required occurrence makes the merged key required",
       {"a?: Number", "a: String"},
       "{| a*: Number | String |}"},
      {"optional when every occurrence is", {"a?: Number", "a?: Number"}, "{| a*?: Number |}"},
      {"an attribute some occurrence lacks becomes optional",
       {"k @(id: String): Number", "k: Number"},
       "{| k @(id?: String)*: Number |}"},
      {"an attribute of every occurrence stays required, values unified",
       {"k @(id: String): Number", "k @(id: Number): Number"},
       "{| k @(id: String | Number)*: Number |}"},
      {"an optional attribute stays optional",
       {"k @(id?: String): Number", "k @(id: String): Number"},
       "{| k @(id?: String)*: Number |}"},
      {"attributes merge by name in the order they first appear",
       {"k @(x: String): Number", "k @(y: Number, x: String): Number"},
       "{| k @(x: String, y?: Number)*: Number |}"},
      {"keys without a name merge and leave the object open",
       {"_: String", "a: Number", "_: Number"},
       "{_*: String | Number, a: Number}"},
      {"an enclosed object gives its properties",
       {"a: String", "({b: Number, a: Boolean})"},
       "{|a*: String | Boolean, b: Number|}"},
      {"an enclosed array of a union of objects spreads every member's properties as repeated",
       {"(Array<{a: String} | {b: Number}>)"},
       "{|a*: String, b*: Number|}"},
      {"a spread property keeps its optional flag", {"(Array<{a?: String}>)"}, "{| a*?: String |}"},
      {"an enclosed union gives its members' properties in order",
       {"({a: String} | {b: Number})"},
       "{|a: String, b: Number|}"},
      {"enclosed Null and String give nothing", {"(Null)", "a: Number", "(String)"}, "{| a: Number |}"},
      {"a union member that is no object gives nothing", {"({a: String} | String)"}, "{| a: String |}"},
      {"Null and String items coerce to no object",
       {"(Array<String>)", "a: Number", "(Array<Null>)"},
       "{| a: Number |}"},
      {"Namespace items coerce to an object of prefix and uri",
       {"(Array<Namespace>)"},
       "{|prefix*: String, uri*: String|}"},
      {"an enclosed Namespace is not coerced", {"(Namespace)"}, "{|  |}"},
  };
  // Each row gets its own texts, types and graph, so merging in one row cannot show up in the
  // types of the next.
  for (const Case& c : cases)
    EXPECT_EQ(typeOfObject(c.elements), c.type) << c.what;
}

TEST_F(ObjectLiteralTest, ReferencesCountAsTheirTargets) {
  // Q reaches an object through a union member that is itself a reference. Loop contains itself
  // beside a real object, and A and B name nothing but each other, so following references has to
  // end without finding a target.
  const std::string declarations = "type P = {a: String}\n"
                                   "type Q = P | {b: Number}\n"
                                   "type Loop = {c: String} | Loop\n"
                                   "type A = B\ntype B = A";
  struct Case {
    const char* what;
    std::vector<std::string> elements;
    std::string type;
  };
  // In the Loop row both elements contribute c, once plainly and once through the array. The two
  // merge into one repeated key, and the union of String with String is still String.
  const std::vector<Case> cases = {
      {"a reference to an object", {"(P)"}, "{| a: String |}"},
      {"a reference to a union through a reference", {"(Q)"}, "{|a: String, b: Number|}"},
      {"array items through references", {"(Array<Q>)"}, "{|a*: String, b*: Number|}"},
      {"a union that holds itself gives its other members once",
       {"(Loop)", "(Array<Loop>)"},
       "{| c*: String |}"},
      {"an alias cycle gives nothing", {"(A)", "(Array<A>)", "d: Number"}, "{| d: Number |}"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(typeOfObject(c.elements, declarations), c.type) << c.what;
}

TEST_F(ObjectLiteralTest, KeysOfDifferentNamespacesStayApart) {
  const std::string declarations = "ns p http://acme.com/p\nns q http://acme.com/q";
  // Keys are compared by namespace and name together: the two p#a merge into a*, while q#a and the
  // plain a remain single. The printed text uses the prefixes ns0 and ns1 in place of p and q and
  // lists their namespaces after the object, hence the line breaks.
  EXPECT_EQ(typeOfObject({"p#a: String", "q#a: Number", "a: Boolean", "p#a: Number"}, declarations),
            "{|ns0#a*: String | Number, ns1#a: Number, a: Boolean|} \nns ns0 http://acme.com/p\nns ns1 "
            "http://acme.com/q\n");
}

TEST_F(ObjectLiteralTest, MergingAndSpreadingLeaveTheTypesTheyStartFromAsTheyWere) {
  // Two things are built here: a merge of two properties named a, and a spread of the item
  // property b out of an array. The property objects taken below are kept so that they can be
  // examined again after the run.
  test::TypeTexts t({"{a: Number}", "{a: Number}", "Array<{b: String}>"});
  auto* first = cast<ObjectType>(t.typeOf("{a: Number}"))->properties.front();
  auto* second = cast<ObjectType>(t.typeOf("{a: Number}"))->properties.front();
  auto* array = cast<ArrayType>(t.typeOf("Array<{b: String}>"));
  KeyValuePairType* item = cast<ObjectType>(array->of)->properties.front();
  // Two distinct property objects with equal values: the union of the values is the first value.
  TypeList elements = {first, KeyValuePairType::create(second->key, second->value, false, false), array};
  TypeNode* object = objectOf(elements);

  const auto& properties = cast<ObjectType>(object->originalIncomingType())->properties;
  // Stops the test on a wrong count, because both positions are indexed below.
  ASSERT_EQ(properties.size(), 2u);
  EXPECT_EQ(u8(properties[0]->toString()), "a*: Number");
  // The merged property needs a value object of its own even though the union equals the first
  // value. A value points back to its key through parentKey, so sharing it would leave either the
  // merged property or the original with a link to the other's key.
  EXPECT_NE(properties[0]->value, first->value);
  EXPECT_EQ(properties[0]->value->parentKey(), properties[0]->key);
  EXPECT_EQ(first->value->parentKey(), first->key);
  EXPECT_FALSE(first->repeated);

  // Spreading sets the repeated flag, which must land on a new property: the array's item type
  // still describes one b per object.
  EXPECT_NE(properties[1], item);
  EXPECT_TRUE(properties[1]->repeated);
  EXPECT_FALSE(item->repeated);
  EXPECT_EQ(item->value->parentKey(), item->key);
}

TEST_F(ObjectLiteralTest, PropertiesOfAnEnclosedObjectAreTheVeryObjects) {
  test::TypeTexts t({"{a: Number, b: String}"});
  auto* enclosed = cast<ObjectType>(t.typeOf("{a: Number, b: String}"));
  // The lists hold pointers, so equality here means the same property objects in the same order,
  // not equal copies. Nothing is merged or spread in this case, so no new property is needed.
  EXPECT_EQ(ObjectTypeResolver::resolveProperties(enclosed, context), enclosed->properties);
  EXPECT_EQ(ObjectTypeResolver::resolveObjectProperties(enclosed, context), enclosed->properties);
}

TEST_F(ObjectLiteralTest, NoTypeWhileAnElementHasNone) {
  test::TypeTexts t({"{a: Number}"});
  TypeNode* object = node(&ObjectTypeResolver::instance());
  TypeNode* typed = literal(cast<ObjectType>(t.typeOf("{a: Number}"))->properties.front());
  // A source whose resolver answers null, as one does whose type is not known yet.
  TypeNode* untyped = node([](TypeNode&, TarnelTypeResolutionContext&) -> TarnelType* { return nullptr; });
  edge(typed, object);
  edge(untyped, object);
  // Null says that the type is still unknown. That differs from the closed empty object a literal
  // without elements gets, and from an object holding just the property a.
  EXPECT_EQ(ObjectTypeResolver::instance().resolveReturnType(*object, context), nullptr);
}

} // namespace
} // namespace korvane::ts::resolvers
