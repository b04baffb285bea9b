// The algebraic intersection of object types: properties paired by name across the two objects, a
// contradiction in any property making the whole object Nothing.
#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"
#include "ts/TypeHelper.h"
#include "ts/TypeWalkSupport.h"

namespace korvane::ts {
namespace {

// Runs TypeHelper's algebraic intersection on small hand-built types and inspects the resulting
// type. The table cases go through resolveAlgebraicIntersection and compare the printed result,
// while the later tests look at the flags, at the property list from
// intersectPropertiesAlgebraically, and at references entered in the fixture's resolver. Operands
// are built per test; the helper is the one shared instance.
class AlgebraicIntersectionTest : public test::TypeWalkTest {
 protected:
  const TypeHelper& helper = TypeHelper::instance();

  ObjectType* closed(PropertyList properties) {
    return ObjectType::create(std::move(properties), true, false);
  }
  KeyValuePairType* withAttribute(const char16_t* text, const char16_t* attribute,
                                  TarnelType* attributeType) {
    // The element must be in names before its address is taken for the name type on the next line.
    names.emplace_back(attribute, std::nullopt);
    auto* a = NameValuePairType::create(NameType::create(&names.back()), attributeType, false);
    return KeyValuePairType::create(key(text, {a}), StringType::create(), false, false);
  }
};

TEST_F(AlgebraicIntersectionTest, AContradictionInAnyPropertyMakesTheObjectNothing) {
  struct Case {
    const char* what;
    TarnelType* left;
    TarnelType* right;
    const char16_t* printed; // null: Nothing
  };
  // Optionality decides how far a contradiction reaches. With a required on both sides, String
  // against Number leaves no possible object. With a optional on both sides an object without a
  // still satisfies both, so only the value becomes Nothing. Likewise {a: String} against a closed
  // empty object is Nothing, but against an open one it stays { a: String }.
  const Case cases[] = {
      {"a literal narrows its base", obj({prop(u"a", StringType::create())}),
       obj({prop(u"a", StringType::create(u"x"))}), u"{ a: \"x\" }"},
      {"disjoint values", obj({prop(u"a", StringType::create())}), obj({prop(u"a", NumberType::create())}),
       nullptr},
      {"disjoint optional values stay as an optional Nothing", obj({prop(u"a", StringType::create(), true)}),
       obj({prop(u"a", NumberType::create(), true)}), u"{ a?: Nothing }"},
      {"a required property the closed side lacks", obj({prop(u"a", StringType::create())}), closed({}),
       nullptr},
      {"a required property the open side lacks", obj({prop(u"a", StringType::create())}), obj({}),
       u"{ a: String }"},
      {"required attributes of disjoint types", obj({withAttribute(u"a", u"x", StringType::create())}),
       obj({withAttribute(u"a", u"x", NumberType::create())}), nullptr},
      {"an object and something else", obj({}), StringType::create(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TarnelType* result = helper.resolveAlgebraicIntersection(c.left, c.right);
    // A null printed text selects the kind check, so these rows fail on an object that merely
    // contains a Nothing property.
    if (c.printed == nullptr) {
      EXPECT_TRUE(isa<NothingType>(result)) << test::u8(result->toString());
    } else {
      EXPECT_EQ(result->toString(), c.printed);
    }
  }
}

TEST_F(AlgebraicIntersectionTest, AnyClosedOperandClosesTheObjectWhichIsNeverOrdered) {
  for (const bool leftClosed : {false, true}) {
    for (const bool rightClosed : {false, true}) {
      SCOPED_TRACE(testing::Message() << leftClosed << rightClosed);
      // Both operands are created as ordered, so the false expected below shows that the flag is
      // dropped even when the two sides agree on it.
      auto* result = dyn_cast<ObjectType>(helper.resolveAlgebraicIntersection(
          ObjectType::create({prop(u"a", StringType::create())}, leftClosed, true),
          ObjectType::create({prop(u"a", StringType::create())}, rightClosed, true)));
      ASSERT_NE(result, nullptr);
      EXPECT_EQ(result->close, leftClosed || rightClosed);
      EXPECT_FALSE(result->ordered);
    }
  }
}

TEST_F(AlgebraicIntersectionTest, PropertiesComeOutOnePerPairInPairOrder) {
  KeyValuePairType* a = prop(u"a", StringType::create());
  KeyValuePairType* b = prop(u"b", NumberType::create(), true);
  // a has no partner and the right side is open, so it keeps its type. b? : Number meets a
  // required b: 1, which gives the narrower value 1 and a required property, since one required
  // side is enough.
  const TypeList open =
      helper.intersectPropertiesAlgebraically({a, b}, {prop(u"b", NumberType::create(u"1"))}, false, false);
  ASSERT_EQ(open.size(), 2u);
  const auto* first = dyn_cast<KeyValuePairType>(open[0]);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getKeyName(), u"a");
  EXPECT_FALSE(first->optional);
  EXPECT_FALSE(first->repeated);
  EXPECT_TRUE(isa<StringType>(first->value));
  const auto* second = dyn_cast<KeyValuePairType>(open[1]);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->value->toString(), u"1");
  EXPECT_FALSE(second->optional);

  // Nothing pairs with a or b, and the last flag closes the right side. The required a becomes a
  // bare Nothing in the list rather than a property, so a caller must expect elements that are not
  // KeyValuePairType. The optional b survives with the value Nothing.
  const TypeList closedRight = helper.intersectPropertiesAlgebraically({a, b}, {}, false, true);
  ASSERT_EQ(closedRight.size(), 2u);
  EXPECT_TRUE(isa<NothingType>(closedRight[0])); // required against the closed default
  const auto* optional = dyn_cast<KeyValuePairType>(closedRight[1]);
  ASSERT_NE(optional, nullptr);
  EXPECT_TRUE(optional->optional);
  EXPECT_TRUE(isa<NothingType>(optional->value));
}

TEST_F(AlgebraicIntersectionTest, AnObjectReachingItselfThroughAReferenceTerminates) {
  // type R = {a: R}
  resolver.types[u"R"] = obj({prop(u"a", ref(u"R"))});
  // Intersecting R with R leads through a to the same pair again, so the walk has to stop there
  // and still deliver an object with its one property.
  TarnelType* result = helper.resolveAlgebraicIntersection(ref(u"R"), ref(u"R"));
  auto* object = dyn_cast<ObjectType>(result);
  ASSERT_NE(object, nullptr) << test::u8(result->toString());
  ASSERT_EQ(object->properties.size(), 1u);
  EXPECT_EQ(object->properties[0]->getKeyName(), u"a");

  // type S = {a: S, b: String} against type T = {a: T, b: Number}: the contradiction is found
  // below the cycle too.
  resolver.types[u"S"] = obj({prop(u"a", ref(u"S")), prop(u"b", StringType::create())});
  resolver.types[u"T"] = obj({prop(u"a", ref(u"T")), prop(u"b", NumberType::create())});
  EXPECT_TRUE(isa<NothingType>(helper.resolveAlgebraicIntersection(ref(u"S"), ref(u"T"))));
}

} // namespace
} // namespace korvane::ts
