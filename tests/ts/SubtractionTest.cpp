// Subtraction of types and objects, widening, and the narrowing of a variable's type by the
// constraints of a condition.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TestSupport.h"
#include "parser/MessageCollector.h"
#include "ts/FlowConstraints.h"
#include "ts/ObjectTypeHelper.h"
#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TypeHelper.h"
#include "ts/TypeLimits.h"
#include "ts/TypeWalkSupport.h"

namespace korvane::ts {
namespace {

class SubtractionTest : public test::TypeWalkTest {
 protected:
  const TypeHelper& helper = TypeHelper::instance();

  // Each call gets a new guard, so a pair of types met in one subtraction is not taken for a
  // recursion in the next.
  TarnelType* subtract(TarnelType* left, TarnelType* right) {
    DoubleRecursionDetector<TarnelType*> guard = TypeHelper::createDoubleRecursionDetector();
    return helper.subtractType(left, right, &context, guard);
  }
  // No value stands for the whole of Boolean. Without given constraints the empty set is passed,
  // so the created type does not receive a null pointer.
  TarnelType* boolean(std::optional<bool> value, const VariableConstraints* constraints = nullptr) {
    return BooleanType::create(value,
                               constraints != nullptr ? constraints : VariableConstraints::createEmpty());
  }
  ObjectType* closed(PropertyList properties) {
    return ObjectType::create(std::move(properties), true, false);
  }
  static utils::Text text(TarnelType* type) { return type->toString(false, false); }

  TarnelTypeResolutionContext context;
  TarnelType* string = StringType::create();
  TarnelType* number = NumberType::create();
};

// Nothing is the answer when the right covers the whole left. For objects, the right's property is
// subtracted from the left value of the same name: {a: String | Number, b: Boolean} minus {a:
// String} gives {a: Number, b: Boolean}. If that empties a required property, no object can exist,
// so the whole result is Nothing and not {a: Nothing}.
TEST_F(SubtractionTest, Differences) {
  const struct {
    const char* what;
    TarnelType* left;
    TarnelType* right;
    utils::Text result;
  } cases[] = {
      {"a member of a union", UnionType::create({string, number}), string, u"Number"},
      {"a union covering the left", string, UnionType::create({string, number}), u"Nothing"},
      {"a literal from its kind", StringType::create(u"a"), string, u"Nothing"},
      {"true from true", boolean(true), boolean(true), u"Nothing"},
      {"Boolean from Boolean", boolean(std::nullopt), boolean(std::nullopt), u"Nothing"},
      {"an intersection on the right", string, IntersectionType::create({number, string}), u"String"},
      {"equal objects", obj({prop(u"a", string)}), obj({prop(u"a", string)}), u"Nothing"},
      {"a property's value, the others kept",
       obj({prop(u"a", UnionType::create({string, number})), prop(u"b", boolean(std::nullopt))}),
       obj({prop(u"a", string)}), u"{a: Number, b: Boolean}"},
      {"a required property left empty", obj({prop(u"a", string)}), closed({prop(u"a", string)}), u"Nothing"},
      {"a closed right of one property against a left of one",
       closed({prop(u"a", UnionType::create({string, NullType::create()}))}),
       closed({prop(u"a", NullType::create())}), u"{| a: String |}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // String minus Number & String stays String, because a plain string need not belong to both
    // members of the intersection.
    EXPECT_EQ(text(subtract(c.left, c.right)), c.result);
  }
}

// When the difference cannot be expressed, the left object itself comes back and not an equal
// copy. String without "a" has no type of its own, so it stays String. Among the objects on the
// right, those with two properties, no property, an attribute on the key or a pattern for a key
// leave the left as it is.
TEST_F(SubtractionTest, WhatIsAnsweredAsItIs) {
  TarnelType* falseType = boolean(false);
  TarnelType* nul = NullType::create();
  ObjectType* twoProperties = obj({prop(u"a", string), prop(u"b", number)});
  KeyValuePairType* b = prop(u"b", number);
  // The value of a could lose String here, so an unchanged result in the rows with two properties
  // or with an attribute comes from the shape of the right, not from a lack of overlap.
  ObjectType* left = obj({prop(u"a", UnionType::create({string, number})), b});
  const struct {
    const char* what;
    TarnelType* left;
    TarnelType* right;
  } cases[] = {
      {"a literal from its kind's other values", string, StringType::create(u"a")},
      {"false minus true", falseType, boolean(true)},
      {"a non-object minus an object", nul, obj({prop(u"a", string)})},
      {"an empty right union", string, UnionType::create({})},
      {"a right of two properties", left, obj({prop(u"a", string), prop(u"c", string)})},
      {"a right of no property", left, closed({})},
      {"a right whose key has an attribute", left,
       obj({KeyValuePairType::create(
           key(u"a", {NameValuePairType::create(NameType::create(nullptr), string, false)}), string, false,
           false)})},
      {"a right of one pattern property", twoProperties,
       closed(
           {KeyValuePairType::create(KeyType::create(NameType::create(nullptr), {}), string, false, false)})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(subtract(c.left, c.right), c.left);
  }
  // A subtracted property's neighbours stay the same objects.
  auto* result = dyn_cast<ObjectType>(subtract(left, obj({prop(u"a", string)})));
  ASSERT_NE(result, nullptr);
  EXPECT_NE(result, left);
  EXPECT_EQ(result->properties[1], b);
}

// Boolean has just two values, so it can lose one, unlike String: Boolean minus true is false. The
// literal is a new object, and conditions attached to the left would be lost if its constraints
// were not handed on.
TEST_F(SubtractionTest, BooleanMinusALiteralIsTheOtherLiteralWithTheLeftConstraints) {
  const VariableConstraints* constraints = VariableConstraints::create(nullptr, nullptr);
  TarnelType* left = boolean(std::nullopt, constraints);
  auto* result = dyn_cast<BooleanType>(subtract(left, boolean(true)));
  ASSERT_NE(result, nullptr);
  EXPECT_NE(result, left);
  EXPECT_EQ(result->value, std::optional<bool>(false));
  EXPECT_EQ(result->constraints, constraints);
}

TEST_F(SubtractionTest, ObjectsFlagsAndProperties) {
  KeyValuePairType* a = prop(u"a", UnionType::create({string, number}), true);
  KeyValuePairType* c = prop(u"c", string);
  // Both flags are set, so a result that dropped either of them would be noticed.
  ObjectType* left = ObjectType::create({a, c}, true, true);
  // A closed right of one property and a left of two: a new object over the same properties.
  auto* kept = dyn_cast<ObjectType>(subtract(left, closed({prop(u"a", string)})));
  ASSERT_NE(kept, nullptr);
  EXPECT_NE(kept, left);
  // The left requires c, and a closed right that knows only a admits no object with c. No left
  // value fits the right, so a keeps String | Number.
  EXPECT_EQ(kept->properties, left->properties);
  EXPECT_TRUE(kept->close);
  EXPECT_TRUE(kept->ordered);
  // An open right: the subtracted property keeps the left key name and optional flag, never
  // repeated, and the left flags.
  auto* changed = dyn_cast<ObjectType>(subtract(left, obj({prop(u"a", string)})));
  ASSERT_NE(changed, nullptr);
  EXPECT_TRUE(changed->close);
  EXPECT_TRUE(changed->ordered);
  const KeyValuePairType* subtracted = changed->properties[0];
  EXPECT_NE(subtracted, a);
  EXPECT_TRUE(subtracted->optional);
  EXPECT_FALSE(subtracted->repeated);
  EXPECT_EQ(cast<NameType>(cast<KeyType>(subtracted->key)->name)->value,
            cast<NameType>(cast<KeyType>(a->key)->name)->value);
  // String | Number minus String leaves Number, so the value is the only part of this property
  // that differs by type from the left one.
  EXPECT_EQ(text(subtracted->value), u"Number");
  EXPECT_EQ(changed->properties[1], c);
  // A repeated left property of the name stays as it is.
  KeyValuePairType* repeated =
      KeyValuePairType::create(key(u"a"), UnionType::create({string, number}), false, true);
  auto* single = dyn_cast<ObjectType>(subtract(obj({repeated}), obj({prop(u"a", string)})));
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->properties[0], repeated);
}

// Subtracting the values of next leads back to the pair L and X, which would recurse for ever.
// When the pair is met again, the answer is a reference that resolves to the object still being
// built, so the result refers to itself through next.
TEST_F(SubtractionTest, ARecursiveSubtractionClosesThroughAPlaceholderOfItsResult) {
  // L = {next?: L} is open; X = {| next: X |} is closed, so L does not fit X.
  auto* lTarget = arena.make<test::TargetTypeRef>();
  auto* xTarget = arena.make<test::TargetTypeRef>();
  TarnelType* l = SimpleReferenceType::create(name(u"L"), nullptr, lTarget);
  TarnelType* x = SimpleReferenceType::create(name(u"X"), nullptr, xTarget);
  // An object needs the reference inside it and the reference needs the object, so the references
  // are created first with empty targets. Filling the targets here closes both cycles.
  lTarget->target = obj({prop(u"next", l, true)});
  xTarget->target = closed({prop(u"next", x)});
  auto* result = dyn_cast<ObjectType>(subtract(l, x));
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(result->properties.size(), 1u);
  auto* placeholder = dyn_cast<SimpleReferenceType>(result->properties[0]->value);
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(placeholder->referenceName(), u"LazyRecursive");
  EXPECT_EQ(placeholder->resolveType(), result);
}

// (L | Null) minus X takes each member in turn: L minus X is the pair already under way and gives
// the placeholder, while Null does not fit X and stays. Joining the two into a union must not
// compare the placeholder with Null by resolving it, and the test for an emptied required property
// must not resolve it either, because its target does not exist yet.
TEST_F(SubtractionTest, APendingPlaceholderIsNeitherComparedNorLookedInto) {
  // L = {next: L | Null}: the difference of the values meets the pair again inside a union, and the
  // subtracted object's required property holds that union while the pair is still under way.
  auto* lTarget = arena.make<test::TargetTypeRef>();
  auto* xTarget = arena.make<test::TargetTypeRef>();
  TarnelType* l = SimpleReferenceType::create(name(u"L"), nullptr, lTarget);
  TarnelType* x = SimpleReferenceType::create(name(u"X"), nullptr, xTarget);
  lTarget->target = obj({prop(u"next", UnionType::create({l, NullType::create()}))});
  xTarget->target = closed({prop(u"next", x)});
  auto* result = dyn_cast<ObjectType>(subtract(l, x));
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(result->properties.size(), 1u);
  auto* next = dyn_cast<UnionType>(result->properties[0]->value);
  ASSERT_NE(next, nullptr);
  ASSERT_EQ(next->of.size(), 2u);
  EXPECT_EQ(cast<ReferenceType>(next->of[0])->resolveType(), result);
  EXPECT_TRUE(isa<NullType>(next->of[1]));
  // Once finished, the result is an ordinary type: it compares and prints.
  EXPECT_EQ(text(result), u"{ next: { next: LazyRecursive | Null } | Null }");
}

// toTopType turns literals into their kind and opens a closed object. It goes into arrays, unions
// and intersections but leaves the property values of an object alone.
TEST_F(SubtractionTest, Widening) {
  KeyValuePairType* id = prop(u"id", StringType::create(u"x"));
  ObjectType* object = ObjectType::create({id}, true, true);
  auto* open = dyn_cast<ObjectType>(helper.toTopType(object));
  ASSERT_NE(open, nullptr);
  EXPECT_FALSE(open->close);
  EXPECT_TRUE(open->ordered);
  // The same property object is expected back, so id still holds the literal "x". This differs
  // from baseType(), which rebuilds properties with widened values.
  EXPECT_EQ(open->properties, PropertyList{id});

  const struct {
    const char* what;
    TarnelType* type;
    utils::Text result;
  } cases[] = {
      {"a string literal", StringType::create(u"a"), u"String"},
      {"a number literal", NumberType::create(u"1"), u"Number"},
      {"a boolean literal", boolean(true), u"Boolean"},
      {"an array of a literal", ArrayType::create(StringType::create(u"a")), u"Array<String>"},
      {"a union of literals keeps both members",
       UnionType::create({StringType::create(u"a"), StringType::create(u"b")}), u"String | String"},
      {"an intersection member by member", IntersectionType::create({NumberType::create(u"2"), string}),
       u"Number & String"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(text(helper.toTopType(c.type)), c.result);
  }
  TarnelType* nul = NullType::create();
  TarnelType* any = AnyType::create();
  EXPECT_EQ(helper.toTopType(nul), nul);
  EXPECT_EQ(helper.toTopType(any), any);
  auto* widened =
      dyn_cast<UnionType>(helper.toTopType(UnionType::create({StringType::create(u"a"), string})));
  ASSERT_NE(widened, nullptr);
  // "a" widens to String and now equals its neighbour, yet both members stay. The baseType() of a
  // union would have merged them.
  EXPECT_EQ(widened->of.size(), 2u);
}

// Recursion over 20000 levels must be stopped by the depth limit and not by the end of the stack.
// The small stack makes this a real test, since a recursion without a limit could happen to fit on
// a large one.
TEST_F(SubtractionTest, DeepTypesEndWithTheDepthFailureOnASmallStack) {
  // The paired chains differ only in their innermost types, String and Number, so comparing them
  // correctly takes the full descent.
  TarnelType* deepArray = string;
  TarnelType* otherArray = number;
  TarnelType* deepObject = string;
  TarnelType* otherObject = number;
  // The chains are built from the inside out in a loop, so creating them needs no deep recursion
  // itself.
  for (int i = 0; i < 20000; ++i) {
    deepArray = ArrayType::create(deepArray);
    otherArray = ArrayType::create(otherArray);
    deepObject = obj({prop(u"a", deepObject)});
    otherObject = obj({prop(u"a", otherObject)});
  }
  const struct {
    const char* what;
    std::function<void()> run;
  } operations[] = {
      {"assignment of arrays",
       [&] {
         parser::MessageCollector collector;
         (void)helper.canBeAssignedTo(deepArray, otherArray, &context, false, collector);
       }},
      {"substitution of objects",
       [&] {
         parser::MessageCollector collector;
         (void)helper.canBeSubstituted(deepObject, otherObject, &context, collector);
       }},
      {"subtraction of objects", [&] { (void)subtract(deepObject, otherObject); }},
      {"widening", [&] { (void)helper.toTopType(deepArray); }},
  };
  for (const auto& operation : operations) {
    SCOPED_TRACE(operation.what);
    std::string failure;
    test::runOnSmallStack([&] {
      TypeStoreScope open(store); // the fixture's store, while this thread is its only user
      // An exception does not cross from one thread to another by itself, so it is caught here and
      // only its text is handed to the test.
      try {
        operation.run();
      } catch (const TypeNestingTooDeep& e) {
        failure = e.what();
      }
    });
    // If the operation returns normally, failure stays empty and does not match the message.
    EXPECT_EQ(failure, TypeNestingTooDeep::MESSAGE);
  }
}

// Gives a fixed answer whatever variable, type and context it is asked about, so the effect of a
// conditional constraint can be tested apart from how its validity is worked out.
class Answer final : public ConstraintCondition {
 public:
  explicit Answer(bool answer) : answer(answer) {}
  bool holds(const scope::Reference&, const TarnelType*, TarnelTypeResolutionContext&) const override {
    return answer;
  }
  const bool answer;
};

// A branch maps a variable to its constraints, and the given type is narrowed by them. A
// NotConstraint takes its type away, an IsConstraint narrows to its type, and a
// ConditionalConstraint counts only while its condition holds. A variable without an entry keeps
// its type.
TEST_F(SubtractionTest, NarrowingByTheConstraintsOfABranch) {
  const scope::Reference x(arena.make<parser::ast::NameIdentifier>(utils::Text(u"x")), nullptr);
  const scope::Reference y(arena.make<parser::ast::NameIdentifier>(utils::Text(u"y")), nullptr);
  // The conditional constraints below are given the addresses of these two, so both must outlive
  // the table.
  const Answer yes(true), no(false);
  TarnelType* stringOrNull = UnionType::create({string, NullType::create()});
  // The map and the list are made in the store and not on the stack, so the pointers kept in the
  // table remain valid after the lambda returns.
  const auto branch = [&](VariableConstraintList constraints) {
    auto* map = store.make<ConstraintMap>();
    map->put(x, store.make<VariableConstraintList>(std::move(constraints)));
    return map;
  };
  const struct {
    const char* what;
    const ConstraintMap* branch;
    const scope::Reference* variable;
    TarnelType* type;
    utils::Text result;
  } cases[] = {
      {"not Null", branch({NotConstraint::create(NullType::create())}), &x, stringOrNull, u"String"},
      {"is String", branch({IsConstraint::create(string)}), &x, stringOrNull, u"String"},
      {"a variable the branch does not know", branch({IsConstraint::create(string)}), &y, stringOrNull,
       u"String | Null"},
      {"an invalid conditional constraint is ignored",
       branch({ConditionalConstraint::create(NotConstraint::create(NullType::create()), &no)}), &x,
       stringOrNull, u"String | Null"},
      {"a valid conditional constraint counts",
       branch({ConditionalConstraint::create(NotConstraint::create(NullType::create()), &yes)}), &x,
       stringOrNull, u"String"},
      {"excluded types in order, then the known ones",
       branch({IsConstraint::create(UnionType::create({string, number})),
               NotConstraint::create(NullType::create()), NotConstraint::create(number)}),
       &x, UnionType::create({string, number, NullType::create()}), u"String"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // In the last row String | Number | Null first loses Null and then Number. The String that
    // remains already fits the known String | Number, so it is the result.
    EXPECT_EQ(text(VariableConstraints::enhanceWithConstraints(*c.branch, *c.variable, c.type, context)),
              c.result);
  }
}

} // namespace
} // namespace korvane::ts
