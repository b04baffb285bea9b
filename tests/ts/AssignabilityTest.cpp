// Assignability: the answers of the case table, the messages it records with their texts,
// locations, paths and traces, the function rows, type parameters and recursive types.
#include <gtest/gtest.h>

#include <deque>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "parser/MessageCollector.h"
#include "parser/TypeMessages.h"
#include "ts/FlowConstraints.h"
#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TypeHelper.h"
#include "ts/TypeWalkSupport.h"

namespace korvane::ts {
namespace {

using parser::MessageCollector;

// Checks what TypeHelper answers when one type is offered where another is expected, together with
// the errors it leaves in a MessageCollector. Most tests list rows of actual and expected types
// and hand them to expectTable, which compares the answer and the flattened error texts.
// Locations, paths and message kinds do not show in those texts, so separate tests read the
// collector's entries directly. Named references are resolved through the fixture's resolver,
// which a test fills before it runs a check.
class AssignabilityTest : public test::TypeWalkTest {
 protected:
  const TypeHelper& helper = TypeHelper::instance();

  // Every error's full text (with its trace), one per line.
  static utils::Text errorTexts(const MessageCollector& collector) {
    utils::Text out;
    // An entry pairs a location with a message, and only the message text is kept here. A table
    // row therefore cannot notice an error reported at the wrong place.
    for (const parser::MessageEntry& e : collector.errorMessages()) {
      // The separator goes in front of later messages only, so a single error yields exactly its
      // own text and an empty collector yields an empty string, which is what rows with no errors
      // compare against.
      if (!out.empty())
        out += u"\n";
      out += e.second->message();
    }
    return out;
  }
  template <class T> T* located(T* type, int32_t start) {
    // The type is changed in place and the same pointer is returned with its own static type, so a
    // located property can still be put straight into a property list. The range is one unit wide:
    // start 7 gives 7 to 8.
    type->withLocation(at(start, start + 1));
    return type;
  }
  ObjectType* closed(PropertyList properties) {
    return ObjectType::create(std::move(properties), true, false);
  }
  KeyValuePairType* repeated(const char16_t* text, TarnelType* value) {
    // The last two flags are optional and repeated, so this property is required and may occur
    // more than once.
    return KeyValuePairType::create(key(text), value, false, true);
  }
  NameValuePairType* attr(const char16_t* text, TarnelType* value, bool optional = false) {
    names.emplace_back(text, std::nullopt);
    return NameValuePairType::create(NameType::create(&names.back()), value, optional);
  }
  const FunctionTypeParameter* named(const char16_t* name, TarnelType* type, bool optional = false) {
    return FunctionTypeParameter::create(name, type, optional, nullptr);
  }
  TarnelType* str(const char16_t* value) { return StringType::create(utils::Text(value)); }
  TarnelType* num(const char16_t* value) { return NumberType::create(utils::Text(value)); }
  // No value means the whole Boolean type, while true or false makes a literal type that accepts
  // only itself. The tables rely on this to print `Boolean` in one row and `true` in another.
  TarnelType* boolean(std::optional<bool> value) {
    return BooleanType::create(value, VariableConstraints::createEmpty());
  }

  // One row describes one direction only: actual offered to expected. Swapping the two is a
  // different question and usually needs a row of its own.
  struct Case {
    const char* what;
    TarnelType* actual;
    TarnelType* expected;
    bool assignable;
    utils::Text errors; // every error's text, one per line; empty: nothing recorded
  };
  // Each row runs twice, with strict off and on, and must give the same answer and texts both
  // times. A row whose outcome depends on strict does not belong in this table. The context is
  // null throughout, so rows must not need one.
  void expectTable(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      for (bool strict : {false, true}) {
        // The collector has to be new for each run. An error left from the previous run would
        // suppress the generic mismatch of the next one, and its text would be counted again.
        MessageCollector collector;
        EXPECT_EQ(helper.canBeAssignedTo(c.actual, c.expected, nullptr, strict, collector), c.assignable);
        EXPECT_EQ(errorTexts(collector), c.errors);
        EXPECT_TRUE(collector.warningMessages().empty());
      }
    }
  }
};

TEST_F(AssignabilityTest, ScalarsLiteralsAndSimpleKinds) {
  // A literal fits its kind but the kind does not fit the literal, because String holds more
  // values than "a". Number literals are compared by their text, so 1.0 does not fit 1 although
  // the values are equal. Nothing fits any expected type here, even a closed object with a
  // required property, and a dynamic return passes in both directions.
  expectTable({
      {"number to string", NumberType::create(), StringType::create(), false,
       u"Expecting Type: `String`, but got: `Number`."},
      {"string to any", StringType::create(), AnyType::create(), true, u""},
      {"object to any", obj({prop(u"a", StringType::create())}), AnyType::create(), true, u""},
      {"a literal to its kind", str(u"a"), StringType::create(), true, u""},
      {"a kind to a literal", StringType::create(), str(u"a"), false,
       u"Expecting Type: `\"a\"`, but got: `String`."},
      {"equal literals", str(u"a"), str(u"a"), true, u""},
      {"other literals", str(u"a"), str(u"b"), false, u"Expecting Type: `\"b\"`, but got: `\"a\"`."},
      {"numbers by their text", num(u"1.0"), num(u"1"), false, u"Expecting Type: `1`, but got: `1.0`."},
      {"a number literal to its kind", num(u"1.0"), NumberType::create(), true, u""},
      {"true to boolean", boolean(true), boolean(std::nullopt), true, u""},
      {"boolean to true", boolean(std::nullopt), boolean(true), false,
       u"Expecting Type: `true`, but got: `Boolean`."},
      {"true to false", boolean(true), boolean(false), false, u"Expecting Type: `false`, but got: `true`."},
      {"nothing to string", NothingType::create(), StringType::create(), true, u""},
      {"nothing to an object", NothingType::create(), closed({prop(u"a", StringType::create())}), true, u""},
      {"a dynamic return to anything", dynamicReturn({}), NumberType::create(), true, u""},
      {"anything to a dynamic return", StringType::create(), dynamicReturn({}), true, u""},
      {"null to null", NullType::create(), NullType::create(), true, u""},
      {"null to string", NullType::create(), StringType::create(), false,
       u"Expecting Type: `String`, but got: `Null`."},
      {"a date to a time", DateTimeType::create(), TimeType::create(), false,
       u"Expecting Type: `Time`, but got: `DateTime`."},
      {"array to string", ArrayType::create(StringType::create()), StringType::create(), false,
       u"Expecting Type: `String`, but got: `Array<String>`."},
  });
}

TEST_F(AssignabilityTest, TheMismatchLiesAtTheActualTypeWithAnEmptyPath) {
  // Only the actual type is given a location, 7 to 8, so the comparison below shows which of the
  // two sides supplied the position of the error.
  TarnelType* number = located(NumberType::create(), 7);
  MessageCollector collector;
  EXPECT_FALSE(helper.canBeAssignedTo(number, StringType::create(), nullptr, false, collector));
  ASSERT_EQ(collector.errorMessages().size(), 1u);
  EXPECT_EQ(collector.errorMessages()[0].first, number->location());
  const auto* mismatch = dyn_cast<parser::TypeMismatch>(collector.errorMessages()[0].second);
  ASSERT_NE(mismatch, nullptr);
  // The path describes steps into a type. Here the two types clash at the top, before any step was
  // taken, so it has to be present but empty.
  EXPECT_TRUE(mismatch->path->isEmpty());
}

TEST_F(AssignabilityTest, TheSameObjectIsAssignableWithoutLookingIntoIt) {
  // The hook reports a test failure as soon as a name is looked up. Identity must therefore be
  // settled before the reference is resolved; resolving first would fail here even if the final
  // answer were still true.
  resolver.make = [](const utils::Text&) -> TarnelType* {
    ADD_FAILURE() << "the reference was resolved";
    return nullptr;
  };
  TarnelType* reference = ref(u"Unresolved");
  MessageCollector collector;
  EXPECT_TRUE(helper.canBeAssignedTo(reference, reference, nullptr, false, collector));
  EXPECT_FALSE(collector.hasErrors());
}

TEST_F(AssignabilityTest, ACollectorHoldingAnErrorGetsNoGenericMismatch) {
  MessageCollector collector;
  const auto* earlier = arena.make<parser::TypeMismatch>(StringType::create(), NullType::create(),
                                                         ObjectSelectionPath::empty());
  // This puts an unrelated error in the collector before any check runs, as happens when one
  // collector serves several checks in a row.
  collector.error(earlier, at(0, 1));
  // The answer is still false although no error is added. A caller must go by the returned value
  // and not by whether the error count grew.
  EXPECT_FALSE(helper.canBeAssignedTo(NumberType::create(), StringType::create(), nullptr, false, collector));
  EXPECT_EQ(collector.errorMessages().size(), 1u);
  // Rows that record their own message still record it.
  EXPECT_FALSE(
      helper.canBeAssignedTo(obj({}), obj({prop(u"a", StringType::create())}), nullptr, false, collector));
  ASSERT_EQ(collector.errorMessages().size(), 2u);
  EXPECT_TRUE(isa<parser::MissingRequiredProperty>(collector.errorMessages()[1].second));
}

TEST_F(AssignabilityTest, Objects) {
  TarnelType* string = StringType::create();
  // A closed expected object refuses an open actual one before properties are compared: { b:
  // Number } also lacks a and has an extra b, yet only the closedness is reported. A repeated
  // property does not fit a single one, but a single one fits a repeated one. Paths take two steps
  // for a property, so a mismatch in b inside a is at a.a.b.b. Empty objects print as Object
  // whether open or closed.
  expectTable({
      {"a missing required property", obj({}), obj({prop(u"a", string)}), false,
       u"Missing required property: `a` required by `{ a: String }`."},
      {"a missing optional property", obj({}), obj({prop(u"a", string, true)}), true, u""},
      {"an extra property of a closed object", closed({prop(u"a", string), prop(u"b", NumberType::create())}),
       closed({prop(u"a", string)}), false,
       u"Property: `b: Number` was not defined in: `{| a: String |}`. No additional properties is allowed."},
      {"an open object accepts extra properties", obj({prop(u"a", string), prop(u"b", string)}),
       obj({prop(u"a", string)}), true, u""},
      {"open against closed: only that", obj({prop(u"b", NumberType::create())}),
       closed({prop(u"a", string)}), false,
       u"Closed object (``{| a: String |}``) does not allow assignment of open object (``{ b: Number }``)"},
      {"a repeated actual property", obj({repeated(u"a", string)}), obj({prop(u"a", string)}), false,
       u"Repeated field: `a` is not supported by: `{ a: String }`."},
      {"an expected repeated property accepts a single one", obj({prop(u"a", string)}),
       obj({repeated(u"a", string)}), true, u""},
      {"a value mismatch has two steps for the property", obj({prop(u"a", NumberType::create())}),
       obj({prop(u"a", string)}), false, u"Expecting Type: `String`, but got: `Number` at `a.a`."},
      {"nested objects", obj({prop(u"a", obj({prop(u"b", NullType::create())}))}),
       obj({prop(u"a", obj({prop(u"b", string)}))}), false,
       u"Expecting Type: `String`, but got: `Null` at `a.a.b.b`."},
      {"open empty objects", obj({}), obj({}), true, u""},
      {"closed empty objects", closed({}), closed({}), true, u""},
      {"an open empty object against a closed one", obj({}), closed({}), false,
       u"Closed object (``Object``) does not allow assignment of open object (``Object``)"},
  });
}

TEST_F(AssignabilityTest, ExtraPropertiesAreReportedAtTheirOwnLocation) {
  // The extra property lies at 30 and the object around it at 3. The two differ so that an error
  // placed at the whole object would fail the comparison below.
  KeyValuePairType* extra = located(prop(u"b", NumberType::create()), 30);
  ObjectType* actual = located(closed({prop(u"a", StringType::create()), extra}), 3);
  MessageCollector collector;
  EXPECT_FALSE(
      helper.canBeAssignedTo(actual, closed({prop(u"a", StringType::create())}), nullptr, false, collector));
  ASSERT_EQ(collector.errorMessages().size(), 1u);
  EXPECT_EQ(collector.errorMessages()[0].first, extra->location());
}

TEST_F(AssignabilityTest, KeysAttributesAndNames) {
  TarnelType* string = StringType::create();
  // The value is a plain String on both sides, so when two of these are compared only the names
  // and attributes of the keys can decide the answer.
  const auto attributed = [&](const char16_t* name, AttributeList attrs) {
    return obj({KeyValuePairType::create(key(name, std::move(attrs)), StringType::create(), false, false)});
  };
  const auto anyName = [&](TarnelType* value) {
    // A name type made from null stands for every name. The property is also optional, so it takes
    // properties that are there without demanding one.
    return obj(
        {KeyValuePairType::create(KeyType::create(NameType::create(nullptr), {}), value, true, false)});
  };
  // Attributes follow the direction of properties: a required one that is missing is an error and
  // an optional one is not. Attributes the expected key does not mention are accepted. An
  // attribute adds one step marked with @ after the two steps of its property, as in a.a.@x.
  expectTable({
      {"a missing required attribute", attributed(u"a", {}), attributed(u"a", {attr(u"x", string)}), false,
       u"Missing required property: `a.a.@x` required by `Key`."},
      {"a missing optional attribute", attributed(u"a", {}), attributed(u"a", {attr(u"x", string, true)}),
       true, u""},
      {"no expected attributes accept any", attributed(u"a", {attr(u"x", string)}), attributed(u"a", {}),
       true, u""},
      {"an attribute value mismatch", attributed(u"a", {attr(u"x", NumberType::create())}),
       attributed(u"a", {attr(u"x", string)}), false,
       u"Expecting Type: `String`, but got: `Number` at `a.a.@x`."},
      {"the name of any name takes every name", obj({prop(u"q", string)}), anyName(string), true, u""},
  });
  // Names alone: the expected name is the receiver of the selection.
  names.emplace_back(u"n", std::nullopt);
  TarnelType* plain = NameType::create(&names.back());
  names.emplace_back(u"n", utils::Text(u"urn:x"));
  TarnelType* qualified = NameType::create(&names.back());
  TarnelType* any = NameType::create(nullptr);
  // The relation is not symmetric. A plain n fits an expected n in urn:x, but the qualified one
  // does not fit the plain one. The any-name type accepts n when it is the expected side and is
  // refused when it is the actual side.
  const struct {
    const char* what;
    TarnelType* actual;
    TarnelType* expected;
    bool assignable;
  } nameCases[] = {
      {"a name without namespace selects a qualified one", plain, qualified, true},
      {"a qualified name does not select a plain one", qualified, plain, false},
      {"any name expected", plain, any, true},
      {"no name against a name", any, plain, false},
  };
  for (const auto& c : nameCases) {
    SCOPED_TRACE(c.what);
    MessageCollector collector;
    EXPECT_EQ(helper.canBeAssignedTo(c.actual, c.expected, nullptr, false, collector), c.assignable);
    // Only the number of errors is compared: a refused name must leave exactly one, an accepted
    // name none.
    EXPECT_EQ(collector.errorMessages().size(), c.assignable ? 0u : 1u);
  }
}

TEST_F(AssignabilityTest, UnionsAndArrays) {
  TarnelType* string = StringType::create();
  TarnelType* number = NumberType::create();
  // This continues the text of one error on a new line, while errorTexts also puts a newline
  // between errors. Lines are therefore not errors: the row with two object members expects two
  // errors printed on four lines.
  const utils::Text traceLine = u"\n\t|-- From: ";
  // A number that fits no member gives one mismatch naming the whole union, whereas an object
  // offered to a union of objects gives the reason of each member. For an actual union each member
  // has to fit, and the message names only the one that does not, such as Null. Traces run from
  // the innermost expected type outwards, with longer dashes for each further level.
  expectTable({
      {"a member of the union", number, UnionType::create({string, number}), true, u""},
      {"one mismatch naming the union", number, UnionType::create({string, boolean(std::nullopt)}), false,
       u"Expecting Type: `String | Boolean`, but got: `Number`."},
      {"every actual member must fit", UnionType::create({string, NullType::create()}),
       UnionType::create({string, number}), false, u"Expecting Type: `String | Number`, but got: `Null`."},
      {"actual members in any order", UnionType::create({number, string}),
       UnionType::create({string, number}), true, u""},
      {"an object against a union of objects: the reasons of both members",
       obj({prop(u"a", NullType::create())}),
       UnionType::create({obj({prop(u"a", string)}), obj({prop(u"a", number)})}), false,
       u"Expecting Type: `String`, but got: `Null` at `a.a`." + traceLine +
           u"`{ a: String } | { a: Number }`\n" + u"Expecting Type: `Number`, but got: `Null` at `a.a`." +
           traceLine + u"`{ a: String } | { a: Number }`"},
      {"arrays of arrays: the innermost mismatch traced with the expected arrays",
       ArrayType::create(ArrayType::create(number)), ArrayType::create(ArrayType::create(string)), false,
       u"Expecting Type: `String`, but got: `Number` at `[*][*]`." + traceLine + u"`Array<String>`" +
           u"\n\t|---- From: `Array<Array<String>>`"},
      {"a type value", TypeType::create(number), TypeType::create(string), false,
       u"Expecting Type: `String`, but got: `Number`." + traceLine + u"`Type<String>`"},
      {"an array to a non-array", ArrayType::create(string), TypeType::create(string), false,
       u"Expecting Type: `Type<String>`, but got: `Array<String>`."},
  });
}

TEST_F(AssignabilityTest, Intersections) {
  TarnelType* string = StringType::create();
  TarnelType* number = NumberType::create();
  TarnelType* a = obj({prop(u"a", string)});
  TarnelType* b = obj({prop(u"b", number)});
  // No value is both a String and a Number, so this intersection has no members. As an expected
  // type it can accept nothing but Nothing.
  TarnelType* empty = IntersectionType::create({string, number});
  // Intersections of objects are merged before the comparison. { a: String } & { b: Number }
  // offered to { a: String } is one open object with a surplus b, so it fits. In the other
  // direction b is missing, and the message prints the merged object while its trace prints the
  // intersection as it was written.
  expectTable({
      {"an expected intersection that is empty rejects a string", string, empty, false,
       u"Expecting Type: `String & Number`, but got: `String`."},
      {"and an object", a, empty, false, u"Expecting Type: `String & Number`, but got: `{ a: String }`."},
      {"but accepts Nothing", NothingType::create(), empty, true, u""},
      {"an actual intersection of objects is their merge", IntersectionType::create({a, b}), a, true, u""},
      {"an expected intersection of objects needs both", a, IntersectionType::create({a, b}), false,
       u"Missing required property: `b` required by `{a: String, b: Number}`."
       u"\n\t|-- From: `{ a: String } & "
       u"{ b: Number }`"},
  });
}

TEST_F(AssignabilityTest, AnActualIntersectionThatStaysOneMatchesMembersWithoutLeftoverReasons) {
  // Two type parameters do not merge, so both sides stay intersections of two members.
  TypeParameter* t = tp(u"T");
  TypeParameter* u = tp(u"U");
  MessageCollector collector;
  // The members are listed in opposite order, so T has to find its match in second place.
  // Comparing T with U on the way may fail, but that failure must leave no error behind once a
  // match exists.
  EXPECT_TRUE(helper.canBeAssignedTo(IntersectionType::create({t, u}), IntersectionType::create({u, t}),
                                     nullptr, false, collector));
  EXPECT_FALSE(collector.hasErrors());
  // Member counts must agree.
  EXPECT_FALSE(helper.canBeAssignedTo(IntersectionType::create({t, u}),
                                      IntersectionType::create({t, u, tp(u"V")}), nullptr, false, collector));
}

TEST_F(AssignabilityTest, Functions) {
  TarnelType* string = StringType::create();
  TarnelType* number = NumberType::create();
  TarnelType* any = AnyType::create();
  // Parameters are checked in reverse: what the expected function passes must fit what the offered
  // one takes. A function taking String | Number can stand in for one taking String, but not the
  // other way round.
  TarnelType* either = UnionType::create({string, number});
  // The outer signature takes two Booleans and each overload takes one parameter. When none fits,
  // the errors expected below come from the two overloads alone, with no complaint about the outer
  // signature's parameter count.
  FunctionType* overloaded = fn({named(u"x", boolean(std::nullopt)), named(u"y", boolean(std::nullopt))}, any,
                                {}, {fn({named(u"x", number)}, any), fn({named(u"x", string)}, any)});
  // The step in a path carries the expected parameter's name, b, unless the offered one is named
  // $, which then wins. Surplus offered parameters are allowed only if optional, and they may be
  // dropped at either end. For (a?: String, b: Number) against (x: String) the front one goes, so
  // x is compared with b and Number against String fails. An offered function with too few
  // parameters is refused by count.
  expectTable({
      {"fewer parameters", fn({named(u"a", string)}, any),
       fn({named(u"a", string), named(u"b", string)}, any), false,
       u"Expects `2` argument but got `1`. Expecting: (String, String), but got: (String)."},
      {"a wider parameter", fn({named(u"a", either)}, string), fn({named(u"a", string)}, any), true, u""},
      {"a narrower parameter", fn({named(u"a", string)}, any), fn({named(u"b", either)}, any), false,
       u"Expecting Type: `String`, but got: `Number` at `(argument = b)`."},
      {"the implicit parameter names the step", fn({named(u"$", string)}, any),
       fn({named(u"b", either)}, any), false,
       u"Expecting Type: `String`, but got: `Number` at `(argument = $)`."},
      {"a return mismatch", fn({}, number), fn({}, string), false,
       u"Expecting Type: `String`, but got: `Number` at `() -> <ReturnType>`."},
      {"an optional surplus parameter at the back", fn({named(u"a", string), named(u"b", number, true)}, any),
       fn({named(u"x", string)}, any), true, u""},
      {"an optional surplus parameter at the front",
       fn({named(u"a", number, true), named(u"b", string)}, any), fn({named(u"x", string)}, any), true, u""},
      {"the front parameter is the one dropped", fn({named(u"a", string, true), named(u"b", number)}, any),
       fn({named(u"x", string)}, any), false,
       u"Expecting Type: `Number`, but got: `String` at `(argument = x)`."},
      {"a required surplus parameter", fn({named(u"a", string), named(u"b", number)}, any),
       fn({named(u"x", string)}, any), false,
       u"Expects `1` argument but got `2`. Expecting: (String), but got: (String, Number)."},
      {"a parameter without declared type accepts anything",
       fn({named(u"a", FunctionTypeHelper::createDynamicParameter(0))}, any), fn({named(u"x", number)}, any),
       true, u""},
      {"an overload that fits", overloaded, fn({named(u"x", string)}, any), true, u""},
      {"no overload fits: each overload's parameter reasons", overloaded,
       fn({named(u"x", NullType::create())}, any), false,
       u"Expecting Type: `Number`, but got: `Null` at `(argument = x)`.\n"
       u"Expecting Type: `String`, but got: `Null` at `(argument = x)`."},
      {"a function to a non-function", string, fn({}, any), false,
       u"Expecting Type: () -> Any, but got: `String`."},
  });
}

TEST_F(AssignabilityTest, ParameterReasonsLieAtTheOfferedParameterType) {
  // The offered parameter lies at 12 and its function at 2. Because parameters are checked in
  // reverse, the message expects this String and got Number, yet the error is placed at the
  // String, which belongs to the function being offered.
  TarnelType* offered = located(StringType::create(), 12);
  MessageCollector collector;
  EXPECT_FALSE(helper.canBeAssignedTo(located(fn({named(u"a", offered)}, AnyType::create()), 2),
                                      fn({named(u"b", NumberType::create())}, AnyType::create()), nullptr,
                                      false, collector));
  ASSERT_EQ(collector.errorMessages().size(), 1u);
  EXPECT_EQ(collector.errorMessages()[0].first, offered->location());
}

TEST_F(AssignabilityTest, ADynamicReturnTypeIsAssignableToAnyExpectedReturn) {
  TarnelTypeResolutionContext context;
  TarnelType* string = StringType::create();
  TarnelType* untyped = FunctionTypeHelper::createDynamicParameter(0);
  // The dynamic return repeats the parameters of the function it belongs to. One literal declares
  // its parameter as String and the other leaves it untyped, so both kinds are tried against an
  // expected Number.
  FunctionType* typedLiteral = fn({named(u"a", string)}, dynamicReturn({named(u"a", string)}));
  FunctionType* untypedLiteral = fn({named(u"a", untyped)}, dynamicReturn({named(u"a", untyped)}));
  FunctionType* expectsNumber = fn({named(u"x", string)}, NumberType::create());
  FunctionType* untypedExpected =
      fn({named(u"x", FunctionTypeHelper::createDynamicParameter(0))}, NumberType::create());
  // The answer must be the same without a context and with one. The cast gives both list elements
  // one pointer type; a bare nullptr next to &context could not be deduced as a list.
  for (TarnelTypeResolutionContext* ctx : {static_cast<TarnelTypeResolutionContext*>(nullptr), &context}) {
    MessageCollector collector;
    EXPECT_TRUE(helper.canBeAssignedTo(typedLiteral, expectsNumber, ctx, false, collector));
    EXPECT_TRUE(helper.canBeAssignedTo(untypedLiteral, untypedExpected, ctx, false, collector));
    // The parameters are still checked first.
    EXPECT_FALSE(helper.canBeAssignedTo(typedLiteral, fn({named(u"x", NumberType::create())}, string), ctx,
                                        false, collector));
    // The two accepted checks share this collector and must have added nothing, so the single
    // error is the parameter clash of String with Number. A dynamic return does not excuse a
    // parameter that fails.
    EXPECT_EQ(collector.errorMessages().size(), 1u);
  }
}

TEST_F(AssignabilityTest, TypeParameters) {
  TarnelType* string = StringType::create();
  TarnelType* number = NumberType::create();
  TypeParameter* boundedByNumber = tp(u"T", number);
  {
    MessageCollector collector;
    // Substitution lets a concrete type take the place of a type parameter if its bounds allow it.
    // The first row of the table below asks the same about the same two types through
    // canBeAssignedTo and expects a refusal.
    EXPECT_TRUE(helper.canBeSubstituted(number, boundedByNumber, nullptr, collector));
    EXPECT_FALSE(collector.hasErrors());
  }
  // U and V are both without bounds but differ in how they were created. U behaves like Any and so
  // does not fit String, while V fits everything.
  TypeParameter* implicit = tp(u"U");
  TypeParameter* unbounded = TypeParameter::create(u"V", nullptr, nullptr, std::nullopt, true);
  // An upper bound only has to share values with the expected type: A, bounded by String | Number,
  // fits String, and B, bounded by Number, does not. With a lower bound it is the bound that is
  // compared, so the message for C names Number instead of C.
  expectTable({
      {"outside substitution a type parameter needs a type parameter", number, boundedByNumber, false,
       u"Expecting Type: `T`, but got: `Number`."},
      {"an actual bounded by a type sharing values", tp(u"A", UnionType::create({string, number})), string,
       true, u""},
      {"an actual bounded by a disjoint type", tp(u"B", number), string, false,
       u"Expecting Type: `String`, but got: `B`."},
      {"an actual bounded below", tp(u"C", nullptr, number), string, false,
       u"Expecting Type: `String`, but got: `Number`."},
      {"an implicit unbounded actual fits where Any does", implicit, AnyType::create(), true, u""},
      {"but not a string", implicit, string, false, u"Expecting Type: `String`, but got: `U`."},
      {"without implicit bounds it fits everything", unbounded, string, true, u""},
  });
  // With substitution on, a bound that rejects the actual type leaves only the generic mismatch.
  MessageCollector collector;
  // The bound String is what rejects Number, but the one error names S. The comparison with the
  // bound must not leave a message of its own.
  EXPECT_FALSE(helper.canBeSubstituted(number, tp(u"S", string), nullptr, collector));
  EXPECT_EQ(errorTexts(collector), u"Expecting Type: `S`, but got: `Number`.");
}

TEST_F(AssignabilityTest, AbstractTypeParameters) {
  TypeParameter* t = tp(u"T");
  // The 3 makes this a numbered instance rather than an abstract parameter, so the collection has
  // to pass over it even inside an array.
  TypeParameter* instance = TypeParameter::create(u"I", nullptr, nullptr, 3, false);
  // The result holds one entry per occurrence in the order met, so T used in two properties is
  // listed twice. A caller that needs distinct parameters has to remove duplicates itself.
  EXPECT_EQ(helper.collectAbstractTypeParameters(ArrayType::create(t)), TypeParameterList{t});
  EXPECT_EQ(helper.collectAbstractTypeParameters(obj({prop(u"a", t), prop(u"b", t)})),
            (TypeParameterList{t, t}));
  EXPECT_TRUE(helper.collectAbstractTypeParameters(StringType::create()).empty());
  EXPECT_TRUE(helper.collectAbstractTypeParameters(ArrayType::create(instance)).empty());
}

TEST_F(AssignabilityTest, RecursiveTypesTerminate) {
  // A = {next?: B}, B = {next?: A}: each refers to the other.
  resolver.types[u"A"] = obj({prop(u"next", ref(u"B"), true)});
  resolver.types[u"B"] = obj({prop(u"next", ref(u"A"), true)});
  // L = {v: String, next?: L} and M = {v: Number, next?: M} differ in every level.
  resolver.types[u"L"] = obj({prop(u"v", StringType::create()), prop(u"next", ref(u"L"), true)});
  resolver.types[u"M"] = obj({prop(u"v", NumberType::create()), prop(u"next", ref(u"M"), true)});
  // N agrees with L at the first level and turns into M below it, so a check that compared only
  // the first level would accept it.
  resolver.types[u"N"] = obj({prop(u"v", StringType::create()), prop(u"next", ref(u"M"), true)});
  // Comparing A with B leads through next to B with A and then back to A with B, and meeting a
  // pair again has to end in acceptance. L and M differ at every level, yet a single error at v.v
  // is expected. For N the clash lies one level down, which gives next.next.v.v.
  expectTable({
      {"mutually recursive references", ref(u"A"), ref(u"B"), true, u""},
      {"recursive references that differ", ref(u"L"), ref(u"M"), false,
       u"Expecting Type: `Number`, but got: `String` at `v.v`."},
      {"a difference below the first level", ref(u"N"), ref(u"L"), false,
       u"Expecting Type: `String`, but got: `Number` at `next.next.v.v`."},
  });
}

// The object check notes, by actual position, the expected property each actual property was
// found to fit, but only for pairs checked before the guard held anything: once a reference was
// met, a later pair could answer otherwise under a fresh guard.
TEST_F(AssignabilityTest, TheObjectCheckNotesThePairsItFoundFittingUnderAnEmptyGuard) {
  TarnelType* string = StringType::create();
  resolver.types[u"L"] = obj({prop(u"v", string), prop(u"next", ref(u"L"), true)});
  KeyValuePairType* expectedA = prop(u"a", string);
  KeyValuePairType* expectedB = prop(u"b", NumberType::create());
  KeyValuePairType* actualA = prop(u"a", string);
  KeyValuePairType* actualB = prop(u"b", NumberType::create());
  KeyValuePairType* expectedList = prop(u"a", ref(u"L"));
  KeyValuePairType* actualList = prop(u"a", ref(u"L"));
  // A name type without a name takes every name, and the optional flag keeps this property from
  // being demanded.
  KeyValuePairType* pattern =
      KeyValuePairType::create(KeyType::create(NameType::create(), {}), string, true, false);
  KeyValuePairType* actualZ = prop(u"z", string);
  struct Case {
    const char* what;
    ObjectType* actual;
    ObjectType* expected;
    bool fits;
    // Entry i belongs to the actual object's property i and points to the expected property it
    // fitted. Null means only that nothing was noted; it does not say that the property failed.
    std::vector<KeyValuePairType*> noted;
  };
  // In the first row the actual order is b, a, so the notes are b, a although the expected order
  // is a, b. In the second, the list property is noted because the guard was still empty when its
  // pair began, and b afterwards is not. An exact name goes ahead of the pattern: a goes to
  // expectedA although the pattern is listed first. In the last row b is noted before a fails, so
  // checking follows the expected order.
  const std::vector<Case> cases = {
      {"pairs in the other order",
       obj({actualB, actualA}),
       obj({expectedA, expectedB}),
       true,
       {expectedB, expectedA}},
      {"the first pair met a reference: the next one is not noted",
       obj({actualList, actualB}),
       obj({expectedList, expectedB}),
       true,
       {expectedList, nullptr}},
      {"a property the expected pattern takes",
       obj({actualZ, actualA}),
       obj({pattern, expectedA}),
       true,
       {pattern, expectedA}},
      {"an extra property of an open object",
       obj({actualZ, actualA}),
       obj({expectedA}),
       true,
       {nullptr, expectedA}},
      {"the check stops at the failing pair",
       obj({actualA, actualB}),
       obj({expectedB, prop(u"a", NullType::create())}),
       false,
       {nullptr, expectedB}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The notes are written by actual position, so the vector needs one slot for each actual
    // property before the call, all null to start with.
    std::vector<KeyValuePairType*> noted(c.actual->properties.size(), nullptr);
    MessageCollector collector;
    EXPECT_EQ(helper.canObjectBeSubstituted(c.actual, c.expected, nullptr, collector, noted), c.fits);
    EXPECT_EQ(noted, c.noted);
    MessageCollector plain;
    // Asking for notes must change neither the answer nor the messages, so the plain check is run
    // on the same pair. It has its own collector because an error from the first run could silence
    // a message of the second.
    EXPECT_EQ(helper.canBeSubstituted(c.actual, c.expected, nullptr, plain), c.fits);
    EXPECT_EQ(errorTexts(collector), errorTexts(plain));
  }
}

TEST_F(AssignabilityTest, ThreadsCheckTheirOwnTypesAtOnce) {
  // Every thread builds and checks in a request store of its own; the shared helper keeps nothing.
  std::vector<std::thread> threads;
  // Each thread writes only its own element and the vector is not resized while they run, so no
  // lock is needed.
  std::vector<int> failures(4, 0);
  for (int i = 0; i < 4; ++i) {
    // The index is captured by value because the loop changes it while threads are already
    // running. The vector is captured by reference and outlives them.
    threads.emplace_back([&failures, i]() {
      // The order of these locals matters. They are destroyed in reverse, so the scope ends before
      // the store it refers to, and the store before its arena.
      utils::Arena arena;
      TypeStore store(arena);
      TypeStoreScope scope(store);
      // Name types are given the address of an element here. A deque keeps the addresses of its
      // elements when it grows at the end, while a vector could move them and leave earlier
      // pointers dangling.
      std::deque<parser::ast::QName> names;
      for (int round = 0; round < 50; ++round) {
        names.emplace_back(u"a", std::nullopt);
        // Both objects share this key, so String against Number is the only difference a round can
        // report.
        auto* k = KeyType::create(NameType::create(&names.back()), {});
        auto* expected = ObjectType::create({KeyValuePairType::create(k, StringType::create(), false, false)},
                                            false, false);
        auto* actual = ObjectType::create({KeyValuePairType::create(k, NumberType::create(), false, false)},
                                          false, false);
        MessageCollector collector;
        // A round counts as failed if the objects are accepted or if the number of errors is not
        // one. More than one would suggest that messages of another thread had got in.
        if (TypeHelper::instance().canBeAssignedTo(actual, expected, nullptr, false, collector) ||
            collector.errorMessages().size() != 1)
          ++failures[i];
      }
    });
  }
  // The counters may be read only after every thread has been joined, and destroying a thread that
  // is still joinable would end the program.
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

} // namespace
} // namespace korvane::ts
