// The records of type-parameter inference and the operations on them: printing, equality, the
// conjunction of every pair of set kinds, the sharing of constraint lists between merged sets,
// the occurs check, grouping by expected type and the traced problems of sets without solution.
#include "ts/Constraint.h"

#include <string>
#include <vector>

#include "TestSupport.h"
#include "parser/TypeMessages.h"
#include "ts/FunctionTypes.h"
#include "ts/PlainTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/SelectionPath.h"
#include "ts/StructureTypes.h"
#include "ts/Substitution.h"
#include "ts/TypeLimits.h"
#include "ts/TypeTestSupport.h"
#include "ts/TypeTextSupport.h"

namespace korvane::ts {
namespace {

using test::u8;

// Builds constraints, sets and results by hand from a small table of types and checks the
// operations that combine them, without collecting or solving anything. The order of constraints
// matters throughout, so sets are compared through their printed text or against a set built
// separately. Two kinds of sharing run through the tests: merged sets may view one common list,
// and messages are changed in place when a trace is added, so a message used by several problem
// lists shows its traces in all of them. Tests that depend on an untouched message therefore make
// a new one with `problem`.
std::string text(const ConstraintSet* set) {
  return u8(set->toString());
}

class ConstraintTest : public test::TypeTest {
 protected:
  // Gives a new constraint at each call, over types that stay the same objects for the same text.
  // Two calls with equal arguments are thus equal but not identical, which matters in the tests
  // that compare pointers.
  const Constraint* c(const char* expected, const char* actual, int32_t kind = Constraint::ASSIGNMENT) {
    return Constraint::create(types.typeOf(expected), types.typeOf(actual), kind);
  }
  const ConstrainProblem* plain(std::initializer_list<const Constraint*> constraints) {
    return ConstrainProblem::create(constraints);
  }
  // A problem whose message is a type message of its own.
  parser::MessageEntry problem(const char* expected, const char* actual) {
    // A new message each time, since traces are appended to the message itself: one shared between
    // tests' problem lists would carry traces from an earlier step. Equal texts still give equal
    // entries, which the merge table uses to build its expected sets.
    const auto* message = arena.make<parser::TypeMismatch>(types.typeOf(expected), types.typeOf(actual),
                                                           ObjectSelectionPath::empty());
    return {at(3, 4), message};
  }
  // The vector ends with this call while the set is read afterwards, so the set can't be a view of
  // it and has to keep the entries itself.
  const NoSolutionSet* unsolvable(std::vector<parser::MessageEntry> problems) {
    return NoSolutionSet::create(problems);
  }

  test::TypeTexts types{{"String", "Number", "Boolean", "T", "U", "Array<T>", "String | Boolean", "{a: T}"}};
};

TEST_F(ConstraintTest, AConstraintPrintsItsSidesAroundTheSymbolOfItsKind) {
  EXPECT_EQ(u8(c("String", "T", Constraint::TOP)->toString()), "String < T");
  EXPECT_EQ(u8(c("String", "T", Constraint::BOTTOM)->toString()), "String > T");
  EXPECT_EQ(u8(c("Array<T>", "String | Boolean")->toString()), "Array<T> = String | Boolean");
  EXPECT_EQ(u8(c("T", "{a: T}")->toString()), "T = { a: T }");

  // 3 is none of the three kinds. Creating the constraint still succeeds, and the error appears
  // only when the kind is read, which printing does as well to find its symbol.
  const Constraint* wrong = c("String", "T", 3);
  EXPECT_THROW(wrong->constrainKind(), TypeInternalError);
  EXPECT_THROW(wrong->toString(), TypeInternalError);
}

TEST_F(ConstraintTest, ConstraintsAreEqualOverTheirTwoTypesAndTheirKind) {
  const Constraint* base = c("String", "T", Constraint::TOP);
  struct Case {
    const char* what;
    const Constraint* other;
    bool equal;
  };
  // The first row pairs two separate String objects, so types are compared by content here, unlike
  // in the grouping further down. Swapping the sides makes a different constraint, as expected and
  // supplied type have different roles.
  const std::vector<Case> cases = {
      {"equal but distinct types",
       Constraint::create(StringType::create(), types.typeOf("T"), Constraint::TOP), true},
      {"another kind", c("String", "T", Constraint::ASSIGNMENT), false},
      {"another actual type", c("String", "U", Constraint::TOP), false},
      {"the sides swapped", c("T", "String", Constraint::TOP), false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(base->equals(*k.other), k.equal);
    EXPECT_EQ(k.other->equals(*base), k.equal);
    // Hash codes are compared for equal constraints only. Unequal ones may share a hash code, so a
    // difference there would be no rule to rely on.
    if (k.equal) {
      EXPECT_EQ(base->hashCode(), k.other->hashCode());
    }
  }
}

// The conjunction table, each row checked against the set it must give (or the very operand it
// must answer).
TEST_F(ConstraintTest, MergeConjoinsEveryPairOfKinds) {
  // The a's and `k` constrain T and the b's constrain U, so the origin of each constraint can be
  // read off a merged set. Each is created once and used in operands and expected sets alike.
  const Constraint* a1 = c("T", "String");
  const Constraint* a2 = c("T", "Number");
  const Constraint* b1 = c("U", "String");
  const Constraint* b2 = c("U", "Number");
  const Constraint* k = c("T", "Boolean");
  const ConstrainProblem* A1 = plain({a1});
  const ConstrainProblem* A2 = plain({a2});
  const ConstraintSet* As = MultiOptionConstrainProblem::create({A1, A2});
  const ConstraintSet* Bs = MultiOptionConstrainProblem::create({plain({b1}), plain({b2})});
  const ConstraintSet* C = plain({k});
  const ConstraintSet* p1 = unsolvable({problem("String", "Number")});
  const ConstraintSet* p2 = unsolvable({problem("Boolean", "T")});
  const ConstraintSet* empty = ConstrainProblem::empty();

  struct Case {
    const char* what;
    const ConstraintSet* left;
    const ConstraintSet* right;
    const ConstraintSet* expected; // compared with equals
    // Set only in rows where a failure absorbs the other side. There the answer must be the
    // operand itself, not an equal copy; in the other rows it is null and `expected` applies.
    const ConstraintSet* same;     // or: the very operand answered
  };
  // Two alternatives with two alternatives give 2 x 2 = 4 sets, the left one varying slowest. When
  // plain constraints meet alternatives, those of the alternative stand first on either side, so
  // swapping the operands gives the same result. Two failures keep the problems of both, left
  // before right, and a failed alternative inside a set stays as it is while its neighbours are
  // still extended.
  const std::vector<Case> cases = {
      {"plain with plain", plain({a1, a2}), plain({b1}), plain({a1, a2, b1}), nullptr},
      {"empty with plain", empty, C, plain({k}), nullptr},
      {"alternatives with alternatives", As, Bs,
       MultiOptionConstrainProblem::create(
           {plain({a1, b1}), plain({a1, b2}), plain({a2, b1}), plain({a2, b2})}),
       nullptr},
      {"alternatives with plain", As, C,
       MultiOptionConstrainProblem::create({plain({a1, k}), plain({a2, k})}), nullptr},
      {"plain with alternatives", C, As,
       MultiOptionConstrainProblem::create({plain({a1, k}), plain({a2, k})}), nullptr},
      {"an alternative without solution stays", MultiOptionConstrainProblem::create({p1, A2}), C,
       MultiOptionConstrainProblem::create({p1, plain({a2, k})}), nullptr},
      {"no solution with no solution", p1, p2,
       unsolvable({problem("String", "Number"), problem("Boolean", "T")}), nullptr},
      {"no solution with plain", p1, C, nullptr, p1},
      {"no solution with alternatives", p1, As, nullptr, p1},
      {"plain with no solution", C, p1, nullptr, p1},
      {"alternatives with no solution", As, p1, nullptr, p1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    int calls = 0;
    // The right side is passed as a function, yet it runs exactly once in every row, even when the
    // left side has already failed. This is no short circuit: two failures can only be joined if
    // the second is collected too.
    const ConstraintSet* merged = k.left->merge([&] {
      ++calls;
      return k.right;
    });
    EXPECT_EQ(calls, 1);
    if (k.same != nullptr) {
      EXPECT_EQ(merged, k.same);
    } else {
      EXPECT_TRUE(merged->equals(*k.expected)) << text(merged) << "\n" << text(k.expected);
      // The answer is a new set even where an operand has the same contents, as with the empty set
      // and C. Callers can't use identity to find out whether a merge added anything.
      EXPECT_NE(merged, k.left);
      EXPECT_NE(merged, k.right);
    }
  }
  // Nothing was appended to the operands themselves.
  EXPECT_EQ(text(As), "MultiOptionConstrainProblem(\n\t- ConstrainProblem{\n\tT = String\n})\n\t- "
                      "ConstrainProblem{\n\tT = Number\n})\n)");
  // The empty set is one shared object and has just been the left side of a merge. Had that merge
  // appended to it in place, each later user of the empty set would start with `k`.
  EXPECT_TRUE(empty->equals(*plain({})));
  EXPECT_TRUE(cast<ConstrainProblem>(empty)->constraints().empty());
}

// Merging appends to the list the left set shares with earlier sets; every set keeps seeing
// exactly its own constraints, also when one set is extended twice or extends itself.
TEST_F(ConstraintTest, SetsSharingAListKeepTheirOwnConstraints) {
  std::vector<const Constraint*> all;
  const ConstraintSet* folded = ConstrainProblem::empty();
  std::vector<const ConstraintSet*> steps;
  for (int i = 0; i < 40; ++i) {
    // The number literals 0 to 39 make the constraints different from each other, so a set that
    // sees one too many, or one from another branch, can't pass as equal.
    all.push_back(Constraint::create(types.typeOf("T"), NumberType::create(test::u16(std::to_string(i))), 0));
    const ConstraintSet* one = plain({all.back()});
    // Each result becomes the left side of the next merge, so the steps are growing views of the
    // same constraints: steps[0] has 1, steps[9] has 10 and the last has 40.
    folded = folded->merge([one] { return one; });
    steps.push_back(folded);
  }
  for (size_t i = 0; i < steps.size(); ++i)
    EXPECT_EQ(cast<ConstrainProblem>(steps[i])->constraints().size(), i + 1);
  EXPECT_TRUE(folded->equals(*ConstrainProblem::create(all)));

  // The last set views its whole list: the first merge appends in place, the second copies; an
  // older view is extended by a copy as well.
  const ConstraintSet* middle = steps[9];
  // `folded` ends where its list ends, so the new constraint can go in as number 41 without any
  // set seeing a change. For the next merge the list is longer than the view of `folded`;
  // appending there would put the Number constraint behind the String one, which is why `right`
  // needs its own list.
  const ConstraintSet* left = folded->merge([&] { return plain({c("U", "String")}); });
  const ConstraintSet* right = folded->merge([&] { return plain({c("U", "Number")}); });
  const ConstraintSet* older = middle->merge([&] { return plain({c("U", "Boolean")}); });
  // Source and target are the same set here. The 41 constraints must be added once, giving 82,
  // even though the list being read may be the one that grows.
  const ConstraintSet* twice = left->merge([left] { return left; });
  EXPECT_EQ(cast<ConstrainProblem>(left)->constraints().data(),
            cast<ConstrainProblem>(folded)->constraints().data());
  EXPECT_NE(cast<ConstrainProblem>(right)->constraints().data(),
            cast<ConstrainProblem>(folded)->constraints().data());
  std::vector<const Constraint*> ten(all.begin(), all.begin() + 10);
  // Both lists are taken by value, so `all` and `ten` stay as they are, and every expected set
  // gets a list of its own. A fault in the sharing therefore can't show up on both sides of a
  // comparison and cancel out.
  auto with = [&](std::vector<const Constraint*> head, std::vector<const Constraint*> tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return ConstrainProblem::create(head);
  };
  const ConstrainProblem* leftExpected = with(all, {c("U", "String")});
  EXPECT_TRUE(left->equals(*leftExpected)) << text(left);
  EXPECT_TRUE(right->equals(*with(all, {c("U", "Number")}))) << text(right);
  EXPECT_TRUE(older->equals(*with(ten, {c("U", "Boolean")}))) << text(older);
  // Copied from the expected set, not from `left`, so the check of `twice` doesn't depend on the
  // merge that made `left`.
  std::vector<const Constraint*> leftList(leftExpected->constraints().begin(),
                                          leftExpected->constraints().end());
  EXPECT_TRUE(twice->equals(*with(leftList, leftList))) << text(twice);
  // Checked last, after all four merges, because an append in the wrong place would show up in
  // these older views.
  EXPECT_TRUE(middle->equals(*ConstrainProblem::create(ten)));
  EXPECT_TRUE(folded->equals(*ConstrainProblem::create(all)));
}

TEST_F(ConstraintTest, SetsPrintTheirContents) {
  const ConstraintSet* two = plain({c("T", "String"), c("U", "Number", Constraint::TOP)});
  EXPECT_EQ(text(two), "ConstrainProblem{\n\tT = String,\n\tU < Number\n})");
  EXPECT_EQ(text(ConstrainProblem::empty()), "ConstrainProblem{\n\t\n})");
  // The text of each alternative is inserted as it is, without further indentation, so the
  // constraints in it stand at the same depth as the alternatives.
  EXPECT_EQ(
      text(MultiOptionConstrainProblem::create({two, unsolvable({})})),
      "MultiOptionConstrainProblem(\n\t- ConstrainProblem{\n\tT = String,\n\tU < Number\n})\n\t- NoSolutionSet - \n)");
  EXPECT_EQ(text(unsolvable({})), "NoSolutionSet - ");
  // Only the first problem is printed; the one about T and U is left out. This text therefore
  // can't tell two failures apart that differ in their later problems.
  EXPECT_EQ(text(unsolvable({problem("String", "Number"), problem("T", "U")})),
            "NoSolutionSet - Expecting Type: `String`, but got: `Number`.");
}

TEST_F(ConstraintTest, AlternativesPastTheirLimitAreTooComplex) {
  std::vector<const ConstraintSet*> many;
  for (int i = 0; i < 200; ++i)
    many.push_back(plain({c("T", "String")}));
  // 200 alternatives can be created without trouble. The limit is met when merging multiplies
  // them, although each holds a single constraint: it is the number of combinations that counts,
  // not the size of one set.
  const ConstraintSet* alternatives = MultiOptionConstrainProblem::create(many);
  EXPECT_THROW(alternatives->merge([&] { return alternatives; }), TypeTooComplex); // 40,000 of them
}

TEST_F(ConstraintTest, ResultsCompareTheirSubstitutionByIdentity) {
  // Both substitutions are empty and so have the same contents, which leaves identity as the only
  // difference between them. The warnings are compared as well: dropping them makes the results
  // unequal although the substitution is the same.
  Substitution one;
  Substitution other;
  const parser::Message* warning =
      arena.make<parser::TypeCoercedMessage>(types.typeOf("String"), types.typeOf("Number"));
  const parser::Message* warnings[] = {warning};
  const SolutionResult* solved = SolutionResult::create(&one, warnings);
  EXPECT_TRUE(solved->equals(*SolutionResult::create(&one, warnings)));
  EXPECT_FALSE(solved->equals(*SolutionResult::create(&other, warnings)));
  EXPECT_FALSE(solved->equals(*SolutionResult::create(&one, {})));
  EXPECT_EQ(&solved->substitution(), &one);

  const parser::MessageEntry problems[] = {problem("String", "Number")};
  const ErrorResult* failed = ErrorResult::create(problems);
  EXPECT_TRUE(failed->equals(*ErrorResult::create(problems)));
  EXPECT_FALSE(failed->equals(*solved));
  // Searching backwards from position 0 can match only at the start, so this checks the prefix and
  // leaves the text of the location and message open.
  EXPECT_EQ(u8(failed->toString()).rfind("ErrorResult(List((", 0), 0u);
}

// ---- operations ----

TEST_F(ConstraintTest, IsNestedInLooksForTheVeryParameterObject) {
  test::TypeTexts table({"T", "Array<T>", "{a: String | Array<T>}", "L", "Array<String>"},
                        "type L = {next?: L, items: Array<L>}");
  auto* t = cast<TypeParameter>(table.typeOf("T"));
  // Copies the name, both bounds, the instance id and the flag, so the twin equals T in everything
  // but its address. The assertion below makes sure of that, or the twin rows would pass for the
  // wrong reason.
  TypeParameter* twin =
      TypeParameter::create(t->name, t->top, t->bottom, t->instanceId, t->noImplicitBounds());
  ASSERT_TRUE(twin->equals(t));
  struct Case {
    const char* what;
    const TypeParameter* parameter;
    TarnelType* type;
    bool nested;
  };
  // The occurs check must not confuse two parameters that merely look alike, so an equal twin
  // isn't found. L refers to itself through `next` and `items`; the search has to stop when it
  // meets L again, or the row would never finish.
  const std::vector<Case> cases = {
      {"itself", t, t, true},
      {"an array of it", t, table.typeOf("Array<T>"), true},
      {"deep in an object", t, table.typeOf("{a: String | Array<T>}"), true},
      {"an equal twin", twin, table.typeOf("Array<T>"), false},
      {"the twin itself", twin, t, false},
      {"a recursive type without it", t, table.typeOf("L"), false},
      {"a type without it", t, table.typeOf("Array<String>"), false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(Constraint::isNestedIn(k.parameter, k.type), k.nested);
  }
}

TEST_F(ConstraintTest, GroupingFoldsTheConstraintsOfOneExpectedTypeInOrderOfFirstAppearance) {
  struct Case {
    const char* what;
    const ConstraintSet* set;
    const char* grouped;
  };
  // In the first row T = String, U = Number, T = Boolean folds into T = String | Boolean and U =
  // Number: T keeps its early place and its types are joined in order. One kind, that of the first
  // constraint, is used for the whole set, so U > Number followed by T < String comes out as T >
  // String. Callers that need each kind preserved can't group a mixed set.
  const std::vector<Case> cases = {
      {"two parameters", plain({c("T", "String"), c("U", "Number"), c("T", "Boolean")}),
       "ConstrainProblem{\n\tT = String | Boolean,\n\tU = Number\n})"},
      {"the first kind for every group", plain({c("T", "String", Constraint::TOP), c("T", "Number")}),
       "ConstrainProblem{\n\tT < String | Number\n})"},
      {"the first kind also for other groups",
       plain({c("U", "Number", Constraint::BOTTOM), c("T", "String", Constraint::TOP)}),
       "ConstrainProblem{\n\tU > Number,\n\tT > String\n})"},
      {"repeats unified away", plain({c("T", "String"), c("T", "String")}),
       "ConstrainProblem{\n\tT = String\n})"},
      {"empty", ConstrainProblem::empty(), "ConstrainProblem{\n\t\n})"},
      {"alternatives one by one",
       MultiOptionConstrainProblem::create({plain({c("T", "String"), c("T", "Number")}),
                                            plain({c("U", "String"), c("T", "Number"), c("U", "Boolean")})}),
       "MultiOptionConstrainProblem(\n\t- ConstrainProblem{\n\tT = String | Number\n})\n\t- "
       "ConstrainProblem{\n\tU = String | Boolean,\n\tT = Number\n})\n)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const ConstraintSet* grouped = Constraint::groupByExpected(k.set, nullptr);
    EXPECT_EQ(text(grouped), k.grouped);
    // A new set is answered even when there was nothing to fold, as for the empty set. Only a set
    // without solution, checked next, comes back as the same object.
    EXPECT_NE(grouped, k.set);
  }

  const ConstraintSet* noSolution = unsolvable({problem("String", "Number")});
  EXPECT_EQ(Constraint::groupByExpected(noSolution, nullptr), noSolution);

  // Groups are keyed by the expected object, and keep it.
  TarnelType* first = types.typeOf("String");
  TarnelType* equalOther = StringType::create();
  // Two equal String objects stand on the expected side. Keyed by content they would fold into a
  // single String = T | U; keyed by identity they stay two groups, each with its own object.
  const auto* byIdentity = cast<ConstrainProblem>(
      Constraint::groupByExpected(plain({Constraint::create(first, types.typeOf("T"), 0),
                                         Constraint::create(equalOther, types.typeOf("U"), 0)}),
                                  nullptr));
  ASSERT_EQ(byIdentity->constraints().size(), 2u);
  EXPECT_EQ(byIdentity->constraints()[0]->expectedType, first);
  EXPECT_EQ(byIdentity->constraints()[1]->expectedType, equalOther);
}

TEST_F(ConstraintTest, TracesAreAppendedInPlaceToTypeMessagesOnly) {
  const parser::MessageEntry typed = problem("String", "Number");
  const auto* other = arena.make<parser::DefaultMessage>(u"Kind", u"plain text", parser::MessageCategory{});
  // The same entry stands first and last, with a message of another type between them. With two
  // trace types, 2 entries x 2 traces = 4 are appended to the one message, so repeats in the list
  // aren't detected.
  const parser::MessageEntry list[] = {typed, {at(1, 2), other}, typed};
  const TarnelType* trace[] = {types.typeOf("Array<T>"), types.typeOf("T")};
  Problems traced = Constraint::applyTrace(list, trace);
  // The returned problems are a view of the given array, so that array has to live as long as the
  // result is read.
  EXPECT_EQ(traced.data(), list);
  EXPECT_EQ(traced.size(), 3u);
  // The message is in the list twice, so it is traced twice.
  EXPECT_EQ(static_cast<const parser::TypeMessage*>(typed.second)->traceSize(), 4u);
  EXPECT_EQ(u8(other->message()), "plain text");
}

TEST_F(ConstraintTest, AFailedComparisonGivesItsMismatchOrItsTracedProblems) {
  TarnelType* expected = types.typeOf("Array<T>");
  // The location is put on the supplied type because the mismatch is reported there: the problem
  // is expected at the place of the value that doesn't fit.
  TarnelType* actual = StringType::create()->withLocation(at(7, 9));
  // With no problems passed in, the comparison itself is the failure, and one mismatch between the
  // two whole types is made, with an empty path and no reasons.
  const auto* single = cast<NoSolutionSet>(Constraint::noSolutionTypeMismatch(expected, actual, {}));
  ASSERT_EQ(single->problems().size(), 1u);
  EXPECT_EQ(single->problems()[0].first, at(7, 9));
  const auto* mismatch = dyn_cast<parser::TypeMismatch>(single->problems()[0].second);
  ASSERT_NE(mismatch, nullptr);
  EXPECT_TRUE(mismatch->path->isEmpty());
  EXPECT_TRUE(mismatch->reasons.empty());
  EXPECT_EQ(mismatch->expectedType(), expected);
  EXPECT_EQ(mismatch->actualType(), actual);
  EXPECT_EQ(u8(mismatch->message()).rfind("Expecting Type: ", 0), 0u);

  const parser::MessageEntry problems[] = {problem("String", "Number"), problem("T", "Boolean")};
  // When problems exist, no mismatch of the whole types is added. The inner ones are kept, and
  // each gets the expected type as its last trace, which is why every message must end with the
  // text of `Array<T>`.
  const auto* traced = cast<NoSolutionSet>(Constraint::noSolutionTypeMismatch(expected, actual, problems));
  ASSERT_EQ(traced->problems().size(), 2u);
  const std::string last = u8(parser::Message::typeToString(expected));
  for (const parser::MessageEntry& p : traced->problems()) {
    const std::string message = u8(p.second->message());
    EXPECT_EQ(message.substr(message.size() - last.size()), last) << message;
  }
  // The message object is the one passed in, so the trace has also become visible through the
  // original `problems` array.
  EXPECT_EQ(traced->problems()[0].second, problems[0].second);
}

TEST_F(ConstraintTest, AFailedUnionMemberGivesItsTracedProblemsUnlessItIsNull) {
  TarnelType* wholeUnion = types.typeOf("String | Boolean");
  const parser::MessageEntry entry = problem("String", "Number");
  const ConstraintSet* failed = unsolvable({entry});
  const auto* message = static_cast<const parser::TypeMessage*>(entry.second);

  // The order of these calls matters: a trace stays on the message once added. The two calls that
  // must leave it alone come first, while its trace size is still 0, and only then the one that
  // raises it to 1.
  EXPECT_TRUE(Constraint::failedMemberProblems(wholeUnion, NullType::create(), failed).empty());
  EXPECT_EQ(message->traceSize(), 0u);
  // A member whose comparison gave a plain set has not failed, so there is nothing to report for
  // it.
  EXPECT_TRUE(Constraint::failedMemberProblems(wholeUnion, types.typeOf("String"), plain({})).empty());

  Problems problems = Constraint::failedMemberProblems(wholeUnion, types.typeOf("String"), failed);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].second, entry.second);
  EXPECT_EQ(message->traceSize(), 1u);
}

TEST_F(ConstraintTest, PlainProblemsAndTheRecursionShortCircuit) {
  const ConstraintSet* one = plain({c("T", "String")});
  EXPECT_EQ(Constraint::plainProblems(one), one);
  EXPECT_EQ(Constraint::plainProblems(ConstrainProblem::empty()), ConstrainProblem::empty());
  // A null answer says the set isn't plain. Alternatives count as such even when they hold a
  // single plain set; they aren't unwrapped.
  EXPECT_EQ(Constraint::plainProblems(MultiOptionConstrainProblem::create({one})), nullptr);
  EXPECT_EQ(Constraint::plainProblems(unsolvable({})), nullptr);

  DoubleRecursionDetector<const ConstraintSet*> guard(Constraint::emptyOnRecursion, true);
  TarnelType* t = types.typeOf("T");
  const ConstraintSet* inner = nullptr;
  // While the pair (t, t) is being resolved, its callback asks for the same pair again. The inner
  // callback would return null, so getting the empty set proves that it was not run and that the
  // guard answered instead. An empty set adds no constraint when merged, so the repeated pair
  // leaves the surrounding result unchanged.
  const ConstraintSet* outer = guard.resolve(t, t, [&](const TarnelTypePair&) {
    inner = guard.resolve(t, t, [](const TarnelTypePair&) -> const ConstraintSet* { return nullptr; });
    return inner;
  });
  EXPECT_EQ(inner, ConstrainProblem::empty());
  EXPECT_EQ(outer, ConstrainProblem::empty());
}

// Nested past the depth limit (which follows the stack), the occurs check and the grouping end
// with TypeNestingTooDeep on the stack a host thread may give a compile.
TEST_F(ConstraintTest, DeepTypesAreNestedTooDeeply) {
  // Both types are built in a loop on the normal stack, so the depth of 100,000 costs no recursion
  // until an operation walks them on the small one.
  TarnelType* deep = types.typeOf("String");
  TarnelType* deepOther = types.typeOf("Number");
  for (int i = 0; i < 100000; ++i) {
    deep = ArrayType::create(deep);
    deepOther = ArrayType::create(deepOther);
  }
  TarnelType* t = types.typeOf("T");
  std::vector<std::string> failures;
  test::runOnSmallStack([&] {
    // Constraints and sets are created inside the callback, so the store of `types` is opened
    // there too.
    TypeStoreScope open(types.store());
    // Each operation has its own try block and adds exactly one entry, so a throw in the first
    // doesn't skip the second. An operation that returned normally would add "none" and show up in
    // the comparison below.
    for (int operation = 0; operation < 2; ++operation) {
      try {
        if (operation == 0)
          (void)Constraint::isNestedIn(cast<TypeParameter>(t), deep);
        // The two deep arrays differ only in their innermost type, String against Number. Folding
        // them for the one expected T has to compare them level by level, and that descent is what
        // reaches the limit.
        if (operation == 1)
          (void)Constraint::groupByExpected(
              plain({Constraint::create(t, deep, 0), Constraint::create(t, deepOther, 0)}), nullptr);
        failures.push_back("none");
      } catch (const TypeNestingTooDeep& e) {
        failures.push_back(e.what());
      }
    }
  });
  EXPECT_EQ(failures, (std::vector<std::string>{TypeNestingTooDeep::MESSAGE, TypeNestingTooDeep::MESSAGE}));
}

} // namespace
} // namespace korvane::ts
