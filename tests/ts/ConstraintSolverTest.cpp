// Solving constraint sets: single constraints, the order of solving, the unification of two
// solutions for one parameter, alternatives and sets without solution, the update of constraints
// under a substitution and the budget of a set that keeps growing.
#include "ts/ConstraintSolver.h"

#include <string>
#include <vector>

#include "TestSupport.h"
#include "parser/TypeMessages.h"
#include "ts/CombinationTypes.h"
#include "ts/FunctionTypes.h"
#include "ts/PlainTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/SelectionPath.h"
#include "ts/StructureTypes.h"
#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TypeLimits.h"
#include "ts/TypeTestSupport.h"
#include "ts/TypeTextSupport.h"

namespace korvane::ts {
namespace {

using test::u8;

// Turns short type texts into constraints, resolves the sets they form and compares the printed
// bindings, the warnings or the first problem with what is expected. Tests of whole sets usually
// go through `solve`, which resolves them with the fixture's context; others call single
// ConstraintSolver steps, to pin down sorting, the binding of one parameter and unification apart
// from each other. Texts of the fixture's table share their type parameters, so a binding made for
// T by one constraint applies to the T of the next. Where a result must be an object that already
// exists, the tests compare addresses, not contents.
DynamicReturnType* dynamicReturn() {
  return DynamicReturnType::create({}, nullptr, nullptr, nullptr, std::nullopt, nullptr, nullptr);
}

class ConstraintSolverTest : public test::TypeTest {
 protected:
  const Constraint* c(const char* expected, const char* actual, int32_t kind = Constraint::ASSIGNMENT) {
    return Constraint::create(types.typeOf(expected), types.typeOf(actual), kind);
  }
  // Starts without earlier bindings or warnings, so the result shows what the given constraints
  // yield by themselves. A test that needs a solution so far calls `resolve` directly with the
  // additional arguments.
  const ConstraintResult* solve(std::vector<const Constraint*> constraints, bool allowCoercion = false,
                                TypeParameterList typeParams = {}) {
    return ConstrainProblem::create(constraints)->resolve(context, allowCoercion, typeParams);
  }
  // The solution's bindings, or the first problem's text.
  static std::string outcome(const ConstraintResult* result) {
    // A result is either a SolutionResult or an ErrorResult, which is what permits the unchecked
    // cast below once the first test has failed. Only the first problem is shown; an error may
    // also carry none, and that gets a text of its own so it can't be taken for an empty
    // substitution.
    if (const auto* solved = dyn_cast<SolutionResult>(result))
      return u8(solved->substitution().toString());
    const auto* failed = static_cast<const ErrorResult*>(result);
    return failed->problems().empty() ? "no problem" : u8(failed->problems()[0].second->message());
  }
  TypeParameter* param(const char* name) { return cast<TypeParameter>(types.typeOf(name)); }

  TarnelTypeResolutionContext context;
  test::TypeTexts types{{"T", "U", "String", "Number", "Boolean", "Array<T>", "Array<String>", "T | String",
                         "T | T", "\"a\"", "\"b\"", "Nothing", "Any"}};
};

TEST_F(ConstraintSolverTest, SetsSolveIntoTheirBindings) {
  struct Case {
    const char* what;
    std::vector<const Constraint*> constraints;
    std::string outcome;
  };
  // A parameter drops out of a union it is compared with: `T | String` leaves String to bind, `T |
  // T` leaves nothing and so no binding. T against `Array<T>` has to fail, since putting the
  // binding into itself would give `Array<Array<...>>` without end. Two solutions for T are joined
  // when they share a base type, as "a" and "b" share String, but String and Number don't, so the
  // first stands as the expected type and the second is reported against it.
  const std::vector<Case> cases = {
      {"a parameter", {c("T", "String")}, "Substitution({T -> String})"},
      {"a parameter against itself", {c("T", "T")}, "Substitution({})"},
      {"a union holding the parameter", {c("T", "T | String")}, "Substitution({T -> String})"},
      {"a union of the parameter alone", {c("T", "T | T")}, "Substitution({})"},
      {"a bound binds the literal's kind", {c("T", "\"a\"", Constraint::TOP)}, "Substitution({T -> String})"},
      {"two literals unify, the first first",
       {c("T", "\"a\""), c("T", "\"b\"")},
       "Substitution({T -> \"a\" | \"b\"})"},
      {"a wider second solution", {c("T", "\"a\""), c("T", "String")}, "Substitution({T -> String})"},
      {"a check that holds", {c("Array<String>", "Array<String>")}, "Substitution({})"},
      {"the occurs check", {c("T", "Array<T>")}, "Type: T. Is nested inside: Array<T>"},
      {"two unrelated solutions",
       {c("T", "String"), c("T", "Number")},
       "Expecting Type: `String`, but got: `Number`."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(outcome(solve(k.constraints)), k.outcome);
  }
}

TEST_F(ConstraintSolverTest, TheOccursCheckFailsAtTheParameter) {
  // A parameter made for this test instead of one from `types`, so the location set on it reaches
  // no shared type. The result of withLocation is dropped: the test relies on the location being
  // set on this object, which is also the one nested in the array.
  TarnelType* t = TypeParameter::create(u"T", nullptr, nullptr, std::nullopt, false);
  t->withLocation(at(7, 2));
  const auto* failed = dyn_cast<ErrorResult>(solve({Constraint::create(t, ArrayType::create(t), 0)}));
  ASSERT_NE(failed, nullptr);
  ASSERT_EQ(failed->problems().size(), 1u);
  EXPECT_EQ(failed->problems()[0].first, at(7, 2));
  EXPECT_TRUE(isa<parser::NestedTypeMessage>(failed->problems()[0].second));
}

TEST_F(ConstraintSolverTest, AnEmptySetAnswersTheGivenSubstitutionAndWarnings) {
  // The result refers to this very object, as the address comparison below shows, so the
  // substitution has to outlive every result resolved from it.
  Substitution given(Substitution::Solutions{{param("T"), types.typeOf("String")}});
  const parser::Message* warnings[] = {
      arena.make<parser::TypeCoercedMessage>(types.typeOf("String"), types.typeOf("Number"))};
  // With no constraint to solve there is nothing to compose, and the given substitution is passed
  // on without a copy. The warnings gathered so far must survive too, or a coercion accepted by an
  // earlier set would go unreported.
  const auto* solved =
      dyn_cast<SolutionResult>(ConstrainProblem::empty()->resolve(context, false, {}, &given, warnings));
  ASSERT_NE(solved, nullptr);
  EXPECT_EQ(&solved->substitution(), &given);
  ASSERT_EQ(solved->warnings().size(), 1u);
  EXPECT_EQ(solved->warnings()[0], warnings[0]);
  // A solution so far is composed with what the set binds.
  const auto* more = dyn_cast<SolutionResult>(
      ConstrainProblem::create({c("U", "Array<T>")})->resolve(context, false, {}, &given));
  // The earlier binding is applied inside the new one: U = Array<T> with T -> String becomes U ->
  // Array<String>. The new binding stands before the one it was composed with.
  EXPECT_EQ(u8(more->substitution().toString()), "Substitution({U -> Array<String>, T -> String})");
}

TEST_F(ConstraintSolverTest, ACoercionPassesWithAWarningWhereAllowed) {
  // The same two constraints fail in the table above when coercion is off. With it on, T keeps its
  // first solution, String, and Number is accepted as something to convert, so the warning runs
  // from the second type to the first.
  const auto* solved = dyn_cast<SolutionResult>(solve({c("T", "String"), c("T", "Number")}, true));
  ASSERT_NE(solved, nullptr);
  EXPECT_EQ(u8(solved->substitution().toString()), "Substitution({T -> String})");
  ASSERT_EQ(solved->warnings().size(), 1u);
  EXPECT_EQ(u8(solved->warnings()[0]->message()), "Auto-Coercing type from: `Number` to: `String`.");
}

// Two parameters of which the second is the function's own bind each other, the first key the
// bound parameter; a dynamic parameter binds only itself.
TEST_F(ConstraintSolverTest, AFunctionsOwnParameterBindsBothWays) {
  TypeParameter* t = param("T");
  TypeParameter* u = param("U");
  // Called directly, so neither sorting nor a later constraint can change the bindings. The list
  // in the third argument decides: with U in it both directions are bound, with an empty list the
  // same pair gives T -> U alone.
  const auto* twin = dyn_cast<SolutionResult>(ConstraintSolver::buildSubstitution(t, u, {u}, context));
  EXPECT_EQ(u8(twin->substitution().toString()), "Substitution({T -> U, U -> T})");
  EXPECT_EQ(u8(dyn_cast<SolutionResult>(ConstraintSolver::buildSubstitution(t, u, {}, context))
                   ->substitution()
                   .toString()),
            "Substitution({T -> U})");
  TypeParameter* dynamic = FunctionTypeHelper::createDynamicParameter(1);
  // U is listed as the function's own here as well, so the single binding comes from the first
  // parameter being dynamic and not from a missing entry in the list.
  const auto* one = dyn_cast<SolutionResult>(ConstraintSolver::buildSubstitution(dynamic, u, {u}, context));
  EXPECT_EQ(one->substitution().solutions().size(), 1u);
  EXPECT_TRUE(one->substitution().solutions().contains(dynamic));
}

TEST_F(ConstraintSolverTest, ConstraintsAreSolvedInTheOrderOfTheirKeys) {
  test::TypeTexts table({"T", "U", "String", "Array<T>", "Array<String>"});
  const auto make = [&](const char* e, const char* a, int32_t kind = Constraint::ASSIGNMENT) {
    return Constraint::create(table.typeOf(e), table.typeOf(a), kind);
  };
  // Listed by rising key, which is the order of solving. The plain binding T = String comes first,
  // so its result can be put into the later ones, while the bound T < String, with key 41, waits
  // until the assignments here are done.
  const Constraint* byKey[] = {make("T", "String"), make("String", "T"), make("Array<T>", "Array<String>"),
                               make("T", "U"), make("T", "String", Constraint::TOP)};
  const int32_t keys[] = {1, 4, 10, 12, 41};
  for (size_t i = 0; i < 5; ++i)
    EXPECT_EQ(ConstraintSolver::priorityKey(*byKey[i]), keys[i]) << i;
  // A dynamic return type sorts behind all the constraints above. With T = String (1) and T = ?
  // (101) in one set, String is therefore tried first, whatever order they were collected in. One
  // nested in an array (60) also comes after the bound at 41.
  EXPECT_EQ(ConstraintSolver::priorityKey(*Constraint::create(table.typeOf("T"), dynamicReturn(), 0)), 101);
  EXPECT_EQ(ConstraintSolver::priorityKey(
                *Constraint::create(table.typeOf("String"), ArrayType::create(dynamicReturn()), 0)),
            60);
  EXPECT_EQ(
      ConstraintSolver::priorityKey(*Constraint::create(table.typeOf("String"), NothingType::create(), 0)),
      35);

  // Every element has left its sorted place except the one with key 12, and the comparison is by
  // pointer, so sorting must hand back the given constraints and not copies.
  const std::vector<const Constraint*> shuffled = {byKey[4], byKey[2], byKey[0], byKey[3], byKey[1]};
  EXPECT_EQ(ConstraintSolver::sortConstraints(shuffled),
            std::vector<const Constraint*>(std::begin(byKey), std::end(byKey)));
  // Equal keys keep their order.
  const Constraint* other = make("U", "String");
  EXPECT_EQ(ConstraintSolver::sortConstraints(std::vector<const Constraint*>{other, byKey[0]}),
            (std::vector<const Constraint*>{other, byKey[0]}));
}

TEST_F(ConstraintSolverTest, TwoSolutionsForOneParameterUnify) {
  TypeParameter* t = param("T");
  TypeParameter* u = param("U");
  // The optional binding for U is a marker: it tells whether an answer is one of the two
  // substitutions as a whole or a new one made for T alone.
  const auto solutions = [&](TarnelType* forT, TarnelType* forU = nullptr) {
    Substitution::Solutions map{{t, forT}};
    if (forU != nullptr)
      map.insertOrAssign(u, forU);
    return ConstraintSolver::newSubstitution(std::move(map));
  };
  // U is Number here and Boolean in the second. Neither shows up in the unified result, so a
  // caller must not expect the other bindings of its inputs to survive when the two types are
  // joined.
  const Substitution* first = solutions(types.typeOf("\"a\""), types.typeOf("Number"));
  const Substitution* second = solutions(types.typeOf("\"b\""), types.typeOf("Boolean"));
  // Related base types: a new substitution of the parameter alone.
  EXPECT_EQ(u8(ConstraintSolver::unifyForSameParameter(first, second, t, context)->toString()),
            "Substitution({T -> \"a\" | \"b\"})");
  // Against a dynamic return type: the first's base type alone.
  EXPECT_EQ(
      u8(ConstraintSolver::unifyForSameParameter(first, solutions(dynamicReturn()), t, context)->toString()),
      "Substitution({T -> String})");
  // The wider one, whole.
  const Substitution* wider = solutions(types.typeOf("String"), types.typeOf("Boolean"));
  // String covers "a", so the substitution holding String is answered in either argument order, as
  // the same object and with its U -> Boolean.
  EXPECT_EQ(ConstraintSolver::unifyForSameParameter(first, wider, t, context), wider);
  EXPECT_EQ(ConstraintSolver::unifyForSameParameter(wider, first, t, context), wider);
  // Unrelated: the first.
  EXPECT_EQ(ConstraintSolver::unifyForSameParameter(first, solutions(types.typeOf("Number")), t, context),
            first);
}

TEST_F(ConstraintSolverTest, AlternativesAnswerTheFirstSolutionOrEveryProblemOnce) {
  const parser::MessageEntry problem(
      at(2, 3), arena.make<parser::TypeMismatch>(types.typeOf("String"), types.typeOf("Number"),
                                                 ObjectSelectionPath::empty()));
  // Equal to `problem` in place and content but a separate message object, while `other` below
  // shares the message and differs in place. Together they show that repeats are recognized by
  // location and content, not by address.
  const parser::MessageEntry same(at(2, 3), arena.make<parser::TypeMismatch>(types.typeOf("String"),
                                                                             types.typeOf("Number"),
                                                                             ObjectSelectionPath::empty()));
  const parser::MessageEntry other(at(4, 1), problem.second);
  const ConstraintSet* failing = NoSolutionSet::create(Problems(&problem, 1));
  const ConstraintSet* failingAgain = NoSolutionSet::create(std::vector<parser::MessageEntry>{same, other});
  const ConstraintSet* binding = ConstrainProblem::create({c("T", "String")});
  const ConstraintSet* bindingOther = ConstrainProblem::create({c("T", "Number")});

  // The failing alternative is passed over and its problem is dropped, because a later one solves.
  // The alternative after the first solution has no influence, so T isn't widened to Number.
  const auto* first = dyn_cast<SolutionResult>(
      MultiOptionConstrainProblem::create({failing, binding, bindingOther})->resolve(context, false, {}));
  EXPECT_EQ(u8(first->substitution().toString()), "Substitution({T -> String})");

  const auto* none = dyn_cast<ErrorResult>(
      MultiOptionConstrainProblem::create({failing, failingAgain})->resolve(context, false, {}));
  // Three entries go in, `problem`, `same` and `other`, and two come out: `same` repeats
  // `problem`, and the object met first is the one kept.
  ASSERT_EQ(none->problems().size(), 2u);
  EXPECT_EQ(none->problems()[0].second, problem.second);
  EXPECT_EQ(none->problems()[1].first, at(4, 1));

  // Having no alternative to choose from counts as a failure, not as a set that holds trivially.
  // Callers must therefore cope with an error that has no problem to show.
  EXPECT_TRUE(dyn_cast<ErrorResult>(MultiOptionConstrainProblem::create({})->resolve(context, false, {}))
                  ->problems()
                  .empty());
  EXPECT_TRUE(
      dyn_cast<ErrorResult>(NoSolutionSet::create({})->resolve(context, false, {}))->problems().empty());
}

// A constraint whose actual side is a dynamic return type is followed by what a new collection
// finds between its new sides, without a second copy of itself.
TEST_F(ConstraintSolverTest, UpdateCollectsAgainForDynamicReturnTypes) {
  test::TypeTexts table({"V", "Number", "String"}, "", "V <: Number");
  const Constraint* constraint =
      Constraint::create(table.typeOf("V"), dynamicReturn(), Constraint::ASSIGNMENT);
  const Constraint* plain =
      Constraint::create(table.typeOf("String"), table.typeOf("String"), Constraint::ASSIGNMENT);
  // The substitution is empty, so nothing is replaced and the additional entry can only come from
  // collecting again. V = ? yields Number = ? from the upper bound and V = ? itself; the latter is
  // left out as already present, which makes three constraints out of two.
  const std::vector<const Constraint*> updated =
      Substitution().update(context, std::vector<const Constraint*>{constraint, plain});
  ASSERT_EQ(updated.size(), 3u);
  EXPECT_TRUE(updated[0]->equals(*constraint));
  EXPECT_NE(updated[0], constraint); // the dynamic return type is rebuilt
  EXPECT_EQ(u8(updated[1]->toString()), "Number = ?");
  EXPECT_EQ(updated[2], plain); // an unchanged constraint is the same object
}

// Bounded parameters against dynamic return types: every step collects the bounds again, so the
// set grows while other constraints come first, and still ends.
TEST_F(ConstraintSolverTest, BoundedParametersAgainstDynamicReturnTypesEnd) {
  std::vector<const Constraint*> constraints;
  std::vector<TypeParameter*> parameters;
  for (int i = 0; i < 4; ++i) {
    // Any as upper bound, and no lower one. It accepts every type, so it can't make the set fail,
    // but it still has to be collected as a constraint, and that is what makes the set grow.
    parameters.push_back(TypeParameter::create(u"P" + utils::ascii(std::to_string(i)), AnyType::create(),
                                               nullptr, std::nullopt, false));
    constraints.push_back(Constraint::create(parameters.back(), dynamicReturn(), Constraint::ASSIGNMENT));
  }
  const auto* solved = dyn_cast<SolutionResult>(solve(constraints));
  ASSERT_NE(solved, nullptr);
  EXPECT_EQ(solved->substitution().solutions().size(), 4u);
  for (TypeParameter* p : parameters)
    EXPECT_TRUE(isa<DynamicReturnType>(*solved->substitution().solutions().find(p)));
}

TEST_F(ConstraintSolverTest, ASetThatKeepsGrowingIsTooComplex) {
  // Each bounded parameter against a dynamic return type adds its bound again at every step, and
  // the checks of the bounds come last.
  std::vector<const Constraint*> constraints;
  // The bounds added again grow with the square of the number of parameters: if each step solves
  // one of them, 4 give 3 + 2 + 1 = 6 additions, while 60 give 59 + 58 + ... + 1 = 1770.
  for (int i = 0; i < 60; ++i) {
    TypeParameter* p = TypeParameter::create(u"P" + utils::ascii(std::to_string(i)), AnyType::create(),
                                             nullptr, std::nullopt, false);
    constraints.push_back(Constraint::create(p, dynamicReturn(), Constraint::ASSIGNMENT));
  }
  std::string failure;
  // Caught by hand so the text can be compared. If nothing is thrown, `failure` stays empty and
  // the comparison fails; an exception of another type leaves the test and fails it as well.
  try {
    (void)solve(constraints);
  } catch (const TypeTooComplex& e) {
    failure = e.what();
  }
  EXPECT_EQ(failure, "The types of the script are too complex to compile.");
}

} // namespace
} // namespace korvane::ts
