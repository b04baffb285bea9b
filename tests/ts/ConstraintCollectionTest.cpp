// The constraint collection: what comparing a generic expected type with a supplied type yields,
// for references, unions, intersections, dynamic return types, parameters, objects, keys and
// functions, and how failures carry their problems.
#include <string>
#include <vector>

#include "TestSupport.h"
#include "parser/TypeMessages.h"
#include "ts/CombinationTypes.h"
#include "ts/Constraint.h"
#include "ts/FunctionTypes.h"
#include "ts/PlainTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TypeLimits.h"
#include "ts/TypeTestSupport.h"
#include "ts/TypeTextSupport.h"

namespace korvane::ts {
namespace {

using test::u8;

std::string text(const ConstraintSet* set) {
  return u8(set->toString());
}

// The text of the last line of a message: its last trace entry when it has one.
std::string lastLine(const parser::Message* message) {
  const std::string all = u8(message->message());
  return all.substr(all.rfind('\n') + 1);
}

DynamicReturnType* dynamicReturn() {
  return DynamicReturnType::create({}, nullptr, nullptr, nullptr, std::nullopt, nullptr, nullptr);
}

class ConstraintCollectionTest : public test::TypeTest {
 protected:
  const ConstraintSet* collect(TarnelType* expected, TarnelType* actual,
                               int32_t kind = Constraint::ASSIGNMENT) {
    auto guard = Constraint::collectionGuard();
    return Constraint::collectConstrains(expected, actual, &context, guard, kind);
  }
  const ConstraintSet* collect(const test::TypeTexts& table, const char* expected, const char* actual,
                               int32_t kind = Constraint::ASSIGNMENT) {
    return collect(table.typeOf(expected), table.typeOf(actual), kind);
  }

  TarnelTypeResolutionContext context;
};

#define P(...) "ConstrainProblem{\n\t" __VA_ARGS__ "\n})"

TEST_F(ConstraintCollectionTest, ComparisonsGiveTheirConstraints) {
  struct Case {
    const char* expected;
    const char* actual;
    const char* result;
  };
  const std::vector<Case> cases = {
      {"T", "String", P("T = String")},
      {"Array<T>", "Array<String>", P("T = String")},
      {"T", "String | Number", P("T = String | Number")},
      {"String | T", "Number", P("T = Number")},
      {"T | Array<T>", "Array<String>",
       "MultiOptionConstrainProblem(\n\t- " P("T = Array<String>") "\n\t- " P("T = String") "\n)"},
      {"String", "String", P("")},
      {"Type<T>", "Type<Number>", P("T = Number")},
      {"{a: T}", "{a: String}", P("T = String")},
      {"{a: T, b: T}", "{a: String, b: Number}", P("T = String | Number")},
      {"{a: T, a: U}", "{a: String}", P("T = String")},
      // Alternatives between plain sets: each alternative's constraints, then the plain ones.
      {"{a: T, b: U | Array<U>, c: T}", "{a: String, b: Array<Number>, c: Number}",
       "MultiOptionConstrainProblem(\n\t- " P("U = Array<Number>,\n\tT = String | Number") "\n\t- " P(
           "U = Number,\n\tT = String | Number") "\n)"},
      {"{a: T}", "{a: String, z: Number}", P("T = String")},
      // The first candidate in property order takes the property, ahead of the one of its name.
      {"{_?: T, a: U}", "{a: String}", P("T = String")},
      {"{_?: Number, a: U}", "{a: String}", P("U = String")},
      // Against an object without properties: any key, and Nothing (closed) or Any (open).
      {"{_?: T}", "{||}", P("Key = Key,\n\tT = Nothing")},
      {"{_?: T}", "{}", P("Key = Key,\n\tT = Any")},
      // Only properties whose key takes any key.
      {"{a?: T}", "{}", P("")},
      // A type that is no object but passes the check: any key and Any.
      {"{_: T}", "Nothing", P("Key = Key,\n\tT = Any")},
      {"{a @(x: T): String}", "{a @(x: String): String}", P("T = String")},
      {"(a: String) -> T", "(a: String) -> Number", P("T = Number")},
      // The extra parameter is optional: the trailing one, or the leading one when it is optional.
      {"(a: String) -> T", "(a: String, b?: Number) -> Number", P("T = Number")},
      {"(a: String) -> T", "(a?: String, b: Number) -> Number", P("T = Number")},
  };
  test::TypeTexts table(test::TypeTexts::of(cases, &Case::expected, &Case::actual));
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.expected) + " against " + k.actual);
    EXPECT_EQ(text(collect(table, k.expected, k.actual)), k.result);
  }
  EXPECT_EQ(text(collect(table, "T", "String", Constraint::TOP)), P("T < String"));
}

TEST_F(ConstraintCollectionTest, AnActualParameterAddsItselfAndItsBounds) {
  test::TypeTexts table({"String", "Number", "T", "U"}, "", "T, U <: String");
  EXPECT_EQ(text(collect(table, "String", "U")), P("String = U <: String,\n\tString < U <: String"));
  // Against an expected parameter only the bounds are added, before the parameter's own constraint.
  EXPECT_EQ(text(collect(table, "T", "U")), P("String < U <: String,\n\tT = U <: String"));
  // The check fails first.
  EXPECT_TRUE(isa<NoSolutionSet>(collect(table, "Number", "U")));
  // A lower bound is compared widened, as BOTTOM.
  auto* lower = TypeParameter::create(u"L", nullptr, table.typeOf("String"), std::nullopt, true);
  EXPECT_EQ(text(collect(table.typeOf("String"), lower)), P("String = L :> String,\n\tString > L :> String"));
}

// The parameters are compared with the roles swapped: the supplied parameter's type is expected.
TEST_F(ConstraintCollectionTest, ParametersCompareWithTheRolesSwapped) {
  test::TypeTexts table({"(a: T) -> T", "(a: String) -> String"}, "", "T <: String, U");
  EXPECT_EQ(text(collect(table, "(a: T) -> T", "(a: String) -> String")),
            P("T <: String = String,\n\tString = T <: String,\n\tString < T <: String"));
}

TEST_F(ConstraintCollectionTest, FailuresCarryTheirProblemsTracedOutwards) {
  test::TypeTexts table({"Array<T>", "String", "String | Null", "Number", "T", "\"a\""}, "",
                        "T <: Number, U");
  struct Case {
    const char* expected;
    const char* actual;
    const char* lastTrace; // the last trace entry of every type message among the problems
  };
  const std::vector<Case> cases = {
      {"Array<T>", "String", "Array<T>"},
      {"String | Null", "Number", "String | Null"},
      {"T", "\"a\"", "T"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.expected) + " against " + k.actual);
    const auto* none = dyn_cast<NoSolutionSet>(collect(table, k.expected, k.actual));
    ASSERT_NE(none, nullptr);
    ASSERT_FALSE(none->problems().empty());
    for (const parser::MessageEntry& problem : none->problems()) {
      ASSERT_TRUE(isa<parser::TypeMessage>(problem.second));
      EXPECT_NE(lastLine(problem.second).find(k.lastTrace), std::string::npos)
          << u8(problem.second->message());
    }
  }
  // The Null member of a union adds no problem of its own.
  const auto* union_ = cast<NoSolutionSet>(collect(table, "String | Null", "Number"));
  EXPECT_EQ(union_->problems().size(), 1u);
}

TEST_F(ConstraintCollectionTest, KeysAndSignaturesThatDoNotFitGiveOneProblem) {
  const char* const texts[] = {
      "{a: String}",       "{a @(x: String): String}", "(a: T) -> T",     "(a: String, b: Number) -> String",
      "(a: T, b: T) -> T", "(a: String) -> String",    "(a: Number) -> T"};
  test::TypeTexts table(std::vector<std::string>(std::begin(texts), std::end(texts)));
  struct Case {
    const char* expected;
    const char* actual;
    parser::MessageClass message;
    const char* expectedType; // the message's expected type
  };
  const std::vector<Case> cases = {
      {"{a: String}", "{a @(x: String): String}", parser::MessageClass::TypeMismatch, nullptr},
      {"(a: T) -> T", "(a: String, b: Number) -> String", parser::MessageClass::TooManyArgumentMessage,
       nullptr},
      {"(a: T, b: T) -> T", "(a: String) -> String", parser::MessageClass::NotEnoughArgumentMessage, nullptr},
      {"(a: Number) -> T", "(a: String) -> String", parser::MessageClass::TypeMismatch, "Number"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.expected) + " against " + k.actual);
    const auto* none = dyn_cast<NoSolutionSet>(collect(table, k.expected, k.actual));
    ASSERT_NE(none, nullptr);
    ASSERT_EQ(none->problems().size(), 1u);
    EXPECT_EQ(none->problems()[0].second->messageClass(), k.message);
    if (k.expectedType != nullptr) {
      const auto* message = static_cast<const parser::TypeMessage*>(none->problems()[0].second);
      EXPECT_EQ(u8(message->expectedType()->toString()), k.expectedType);
    }
  }
  // The keys themselves: an attribute the expected key does not declare.
  const auto keyOf = [&](const char* object) {
    return cast<ObjectType>(table.typeOf(object))->properties[0]->key;
  };
  const auto* undeclared =
      dyn_cast<NoSolutionSet>(collect(keyOf("{a: String}"), keyOf("{a @(x: String): String}")));
  ASSERT_NE(undeclared, nullptr);
  ASSERT_EQ(undeclared->problems().size(), 1u);
  const auto* keys = static_cast<const parser::TypeMessage*>(undeclared->problems()[0].second);
  EXPECT_EQ(keys->expectedType(), keyOf("{a: String}"));
  EXPECT_EQ(keys->actualType(), keyOf("{a @(x: String): String}"));
  // Not enough parameters: the trace ends with the expected function.
  const auto* notEnough = cast<NoSolutionSet>(collect(table, "(a: T, b: T) -> T", "(a: String) -> String"));
  EXPECT_NE(lastLine(notEnough->problems()[0].second).find("(a: T, b: T) -> T"), std::string::npos);
}

// An overloaded supplied function is compared overload by overload: one plain set is the result,
// several are alternatives in overload order.
TEST_F(ConstraintCollectionTest, OverloadsGiveTheirPlainSets) {
  test::TypeTexts table({"(a: String) -> T", "(a: String) -> String", "(a: String) -> Number",
                         "(a: String, b: String) -> String"});
  auto* f = cast<FunctionType>(table.typeOf("(a: String) -> T"));
  auto* s = cast<FunctionType>(table.typeOf("(a: String) -> String"));
  auto* n = cast<FunctionType>(table.typeOf("(a: String) -> Number"));
  auto* two = cast<FunctionType>(table.typeOf("(a: String, b: String) -> String"));
  const auto overloaded = [](FunctionTypeList overloads) {
    return FunctionType::create({}, {}, AnyType::create(), std::move(overloads), std::nullopt, nullptr);
  };
  EXPECT_EQ(text(collect(f, overloaded({two, s}))), P("T = String"));
  EXPECT_EQ(text(collect(f, overloaded({s, n}))),
            "MultiOptionConstrainProblem(\n\t- " P("T = String") "\n\t- " P("T = Number") "\n)");
  EXPECT_TRUE(isa<NoSolutionSet>(collect(f, overloaded({two}))));
}

// An intersection that does not resolve, against an expected intersection: the windows of two
// consecutive (actual, expected) pairs, the actual members varying slowest.
TEST_F(ConstraintCollectionTest, IntersectionsPairTheirMembersInWindows) {
  test::TypeTexts table({"T", "Array<String>", "V", "W"}, "", "T, V, W");
  auto* expected = IntersectionType::create({table.typeOf("V"), table.typeOf("W")});
  auto* actual = IntersectionType::create({table.typeOf("T"), table.typeOf("Array<String>")});
  // (A1,E1) (A1,E2) | (A1,E2) (A2,E1) | (A2,E1) (A2,E2)
  EXPECT_EQ(text(collect(expected, actual)),
            "MultiOptionConstrainProblem(\n\t- " P("V = T,\n\tW = T") "\n\t- " P(
                "W = T,\n\tV = Array<String>") "\n\t- " P("V = Array<String>,\n\tW = Array<String>") "\n)");
  // Against any other type every member must fit.
  EXPECT_EQ(text(collect(table.typeOf("V"), actual)), P("V = T,\n\tV = Array<String>"));
}

TEST_F(ConstraintCollectionTest, ADynamicReturnTypeIsOneConstraintWhateverTheLowerBound) {
  test::TypeTexts table({"String", "U"}, "", "T, U <: Number");
  DynamicReturnType* result = dynamicReturn();
  auto* t = TypeParameter::create(u"T", nullptr, table.typeOf("String"), std::nullopt, false);
  const auto* lower = cast<ConstrainProblem>(collect(t, result));
  ASSERT_EQ(lower->constraints().size(), 1u);
  EXPECT_EQ(lower->constraints()[0]->expectedType, t);
  EXPECT_EQ(lower->constraints()[0]->actualType, result);
  // An upper bound is compared first.
  const auto* upper = cast<ConstrainProblem>(collect(table.typeOf("U"), result));
  ASSERT_EQ(upper->constraints().size(), 2u);
  EXPECT_EQ(u8(upper->constraints()[0]->expectedType->toString()), "Number");
  EXPECT_EQ(upper->constraints()[1]->expectedType, table.typeOf("U"));
}

TEST_F(ConstraintCollectionTest, RecursiveNamedTypesEndWithoutAConstraintForTheInnerOccurrence) {
  test::TypeTexts table(
      {"L", "M", "A", "Array<T>"},
      "type L = {next?: L, v: String}\ntype M = {next?: M, v: String}\ntype A = B\ntype B = A");
  EXPECT_EQ(text(collect(table, "L", "L")), P(""));
  EXPECT_EQ(text(collect(table, "L", "M")), P(""));
  // An alias cycle against anything ends too.
  std::string cycle;
  test::runOnSmallStack([&] {
    TypeStoreScope open(table.store());
    cycle = text(collect(table, "Array<T>", "A"));
  });
  EXPECT_FALSE(cycle.empty());
}

// Property pairs are collected while the object check runs; a pair that meets a named reference
// is collected after the check instead, through the pair guard, and only when the check passes.
TEST_F(ConstraintCollectionTest, PropertiesOverNamedTypesGoThroughThePairGuardOnlyWhenTheObjectFits) {
  test::TypeTexts table({"{a: Array<L>, b: T}", "{a: Array<M>, b: String}", "{a: Array<L>, b: Number}"},
                        "type L = {next?: L, v: String}\ntype M = {next?: M, v: String}");
  {
    auto guard = Constraint::collectionGuard();
    const ConstraintSet* set = Constraint::collectConstrains(table.typeOf("{a: Array<L>, b: T}"),
                                                             table.typeOf("{a: Array<M>, b: String}"),
                                                             &context, guard, Constraint::ASSIGNMENT);
    EXPECT_EQ(text(set), P("T = String"));
    EXPECT_FALSE(guard.pristine());
  }
  auto guard = Constraint::collectionGuard();
  const ConstraintSet* set = Constraint::collectConstrains(table.typeOf("{a: Array<L>, b: Number}"),
                                                           table.typeOf("{a: Array<M>, b: String}"), &context,
                                                           guard, Constraint::ASSIGNMENT);
  EXPECT_TRUE(isa<NoSolutionSet>(set));
  EXPECT_TRUE(guard.pristine());
}

TEST_F(ConstraintCollectionTest, DeepTypesAreNestedTooDeeply) {
  test::TypeTexts table({"T", "String"});
  TarnelType* expected = table.typeOf("T");
  TarnelType* actual = table.typeOf("String");
  for (int i = 0; i < 100000; ++i) {
    expected = ArrayType::create(expected);
    actual = ArrayType::create(actual);
  }
  std::string failure;
  test::runOnSmallStack([&] {
    TypeStoreScope open(table.store());
    try {
      (void)collect(expected, actual);
    } catch (const TypeNestingTooDeep& e) {
      failure = e.what();
    }
  });
  EXPECT_EQ(failure, TypeNestingTooDeep::MESSAGE);
}

#undef P

} // namespace
} // namespace korvane::ts
