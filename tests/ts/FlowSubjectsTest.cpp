// Condition subjects at work: the selector of a selected property and the condition under which a
// constraint about it narrows the root variable (on types written as Korvane text), and the
// constraint maps that `is`, `==`, `!=`, `and`, `or` and `not` give in graphs built from scripts.
#include "ts/FlowSubjects.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "TypeCheckHarness.h"
#include "TypeGraphTestSupport.h"
#include "TypeTextSupport.h"
#include "ts/ScalarTypes.h"
#include "ts/SourceReference.h"
#include "ts/TarnelTypePropagator.h"

namespace korvane::ts {
namespace {

using test::u8;

// Binds p to urn:p for the type texts, so that p#kind there and a selection made with urn:p name
// the same property.
constexpr const char* kNamespaces = "ns p urn:p";

class FlowSubjectsTest : public test::TypeGraphTest {
 protected:
  // Chains are built from the root outwards: x.a.kind is the selection of kind on the selection of
  // a on x.
  const SourceReference* selection(const SourceReference* parent, const char16_t* name,
                                   std::optional<utils::Text> ns = std::nullopt) {
    return arena.make<SelectorReference>(parent, utils::Text(name), std::move(ns));
  }
  // The selector of `subject` asked for `root` inside a run's frame; warnings at `at`.
  TarnelType* selected(const SourceReference& subject, TarnelType* root) {
    // Declared before the frame that is given its address, so it is destroyed after that frame.
    TarnelTypePropagator propagator(context);
    TarnelTypeResolutionContext::ExecutorFrame frame(context, frameOf(nullptr, &propagator));
    // No constraints are passed in, since only the returned selector matters here.
    VariableConstraintList none;
    return createConstraintsAndSelector(subject, {}, *at, none).select(root, context);
  }
  // Whether a constraint about the subject's value applies to a root variable of type `root`.
  bool narrows(const SourceReference& subject, TarnelType* root) {
    TarnelTypePropagator propagator(context);
    TarnelTypeResolutionContext::ExecutorFrame frame(context, frameOf(nullptr, &propagator));
    // The type in this constraint does not affect the outcome, because a condition is asked only
    // about the reference, the root type and the context.
    const VariableConstraint* about[] = {IsConstraint::create(StringType::create())};
    VariableConstraintList recorded;
    createConstraintsAndSelector(subject, about, *at, recorded);
    // Each selection puts a condition around the recorded constraint. A result other than null
    // means that all of them held for this root type.
    return VariableConstraints::validateConstraint(subject.reference(), root, recorded.at(0), context) !=
           nullptr;
  }

  const scope::Reference xRef{arena.make<parser::ast::NameIdentifier>(utils::Text(u"x")), nullptr};
  // Built from xRef, which must stay declared above it because members are initialised in
  // declaration order.
  const SourceReference* x = arena.make<VariableReference>(xRef);
  // The position 40 is what shows up as @40 in the expected warnings.
  TypeNode* at = node(passOn(), tree("at", 40));
};

TEST_F(FlowSubjectsTest, TheSelectorOfASelectedPropertyGivesItsValueOrNone) {
  struct Case {
    const char* root;
    const char* path; // "a" or "a.b"
    const char* selected;
    std::vector<std::string> messages;
  };
  // A missing property gives no type in every case, but only the closed object {| ... |} also
  // warns, since an open one may hold properties it does not list. In a chain, a step that finds
  // nothing ends the selection: {c: {b: Number}} has no a, so its b is never reached.
  const Case cases[] = {
      {"{a: String}", "a", "String", {}},
      {"{b: String}", "a", "none", {}},
      {"{| b: String |}",
       "a",
       "none",
       {"warning: Property: `a` was not found. Similar options are: \n\t- b @40"}},
      {"String", "a", "none", {}},
      {"{a: {b: Number}}", "a.b", "Number", {}},
      {"{a: String}", "a.b", "none", {}},
      {"{c: {b: Number}}", "a.b", "none", {}},
  };
  std::vector<std::string> roots;
  for (const Case& c : cases)
    roots.push_back(c.root);
  test::TypeTexts types(roots);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.root) + " ." + c.path);
    // A fresh collector for each row keeps the warnings of earlier rows out of the comparison.
    collector = NodeBaseMessageCollector();
    const SourceReference* subject = selection(x, u"a");
    if (std::string(c.path) == "a.b")
      subject = selection(subject, u"b");
    TarnelType* type = selected(*subject, types.typeOf(c.root));
    EXPECT_EQ(type == nullptr ? "none" : u8(type->toString()), c.selected);
    EXPECT_EQ(messages(), c.messages);
  }
}

TEST_F(FlowSubjectsTest, TheSelectorOfAVariableIsTheTypeItself) {
  TarnelType* root = StringType::create();
  // Without a selection there is nothing to look up, so the very same type object is expected.
  EXPECT_EQ(selected(*x, root), root);
}

TEST_F(FlowSubjectsTest, ASelectedPropertyNarrowsOnlyWhereItsNameIsFoundExactlyOnce) {
  struct Case {
    const char* what;
    const char* root;
    bool withNamespace; // the subject is x.p#kind rather than x.kind
    bool narrows;
  };
  // A plain name matches a property in any namespace, so kind beside p#kind counts as two finds,
  // whereas a namespaced name does not match the plain property. In a union the finds of the
  // members add up: two objects with one kind each give two, and the constraint is not applied.
  const Case cases[] = {
      {"one kind", "{kind: String, v: Number}", false, true},
      {"one kind, closed", "{| kind: String |}", false, true},
      {"kind twice", "{kind: String, kind: Number}", false, false},
      {"kind with and without a namespace", "{kind: String, p#kind: Number}", false, false},
      {"no kind", "{v: Number}", false, false},
      {"a String", "String", false, false},
      {"a union of two objects that both have kind", "{kind: \"a\"} | {kind: \"b\"}", false, false},
      {"the namespaced kind once beside a plain one", "{kind: String, p#kind: Number}", true, true},
      {"only the plain kind", "{kind: String}", true, false},
  };
  std::vector<std::string> roots;
  for (const Case& c : cases)
    roots.push_back(c.root);
  test::TypeTexts types(roots, kNamespaces);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SourceReference* subject =
        c.withNamespace ? selection(x, u"kind", utils::Text(u"urn:p")) : selection(x, u"kind");
    EXPECT_EQ(narrows(*subject, types.typeOf(c.root)), c.narrows);
  }
}

// Every selection on the way must find its name once: x.a.kind needs a in x and kind in x.a.
TEST_F(FlowSubjectsTest, ALongerChainNarrowsOnlyWhereEverySelectionFindsItsNameOnce) {
  // Only the first root narrows. The others fail in turn because a occurs twice, because kind
  // occurs twice inside a, and because a String has no kind.
  const char* roots[] = {"{a: {kind: String}}", "{a: {kind: String}, a: {kind: String}}",
                         "{a: {kind: String, kind: Number}}", "{a: String}"};
  test::TypeTexts types(std::vector<std::string>(std::begin(roots), std::end(roots)));
  const SourceReference* subject = selection(selection(x, u"a"), u"kind");
  EXPECT_TRUE(narrows(*subject, types.typeOf(roots[0])));
  // Starts at 1 because the root at index 0 is the one that narrows.
  for (size_t i = 1; i < std::size(roots); ++i) {
    SCOPED_TRACE(roots[i]);
    EXPECT_FALSE(narrows(*subject, types.typeOf(roots[i])));
  }
}

// ---- the maps of conditions in built graphs ----

// "none" for an absent map; else each variable as "name: constraints", joined by "; ".
std::string mapText(const ConstraintMap* map) {
  if (map == nullptr)
    return "none";
  std::string out;
  // The text follows the iteration order of the map, and the expected strings name x before y, so
  // a change to that order would fail rows with two variables.
  for (const auto& [reference, list] : *map) {
    out += (out.empty() ? "" : "; ") + u8(reference.referencedNode->name) + ":";
    for (const VariableConstraint* constraint : *list)
      out += " " + u8(constraint->toString());
  }
  return out;
}

TEST(FlowConditions, ConditionsRecordWhatTheyImplyForTheirSubjects) {
  // The variable x is a union so that a check can hold or fail, and y has a type with many values,
  // unlike a literal or null.
  const test::HostTypes host{{{"x", "String | Number"}, {"y", "String"}, {"o", "{kind: String, v: Number}"}},
                             ""};
  struct Case {
    const char* condition;
    const char* positive;
    const char* negative;
  };
  // When a conjunction over x and y fails, either part may be the cause, so its negative map is
  // absent. A disjunction on x alone joins the positive types into String | Number and keeps both
  // negatives, as both checks must have failed. A property constraint is rewritten as an object
  // type around the root with one condition per selection, so o.v.w carries two. A function call
  // such as upper(y) names no subject.
  const Case cases[] = {
      {"x is String", "x: IsConstraint(String)", "x: NotConstraint(String)"},
      {"x == \"a\"", "x: IsConstraint(\"a\")", "x: NotConstraint(\"a\")"},
      {"\"a\" == x", "x: IsConstraint(\"a\")", "x: NotConstraint(\"a\")"},
      {"x == null", "x: IsConstraint(Null)", "x: NotConstraint(Null)"},
      // The other side has more than one value: nothing is known when they differ.
      {"x == y", "x: IsConstraint(String); y: IsConstraint(String | Number)", "none"},
      {"x != \"a\"", "x: NotConstraint(\"a\")", "x: IsConstraint(\"a\")"},
      {"1 == 2", "none", "none"},
      {"upper(y) == \"A\"", "none", "none"},
      {"x is String and y == \"b\"", "x: IsConstraint(String); y: IsConstraint(\"b\")", "none"},
      {"x is String or x is Number", "x: IsConstraint(String | Number)",
       "x: NotConstraint(String) NotConstraint(Number)"},
      {"not (x is String)", "x: NotConstraint(String)", "x: IsConstraint(String)"},
      {"o.kind == \"a\"", "o: ConditionalConstraint(IsConstraint({ kind: \"a\" }),<condition>)",
       "o: ConditionalConstraint(NotConstraint({ kind: \"a\" }),<condition>)"},
      {"o.v is Number", "o: ConditionalConstraint(IsConstraint({ v: Number }),<condition>)",
       "o: ConditionalConstraint(NotConstraint({ v: Number }),<condition>)"},
      {"o.v.w is Number",
       "o: ConditionalConstraint(ConditionalConstraint(IsConstraint({ v: { w: Number } }),<condition>),<condition>)",
       "o: ConditionalConstraint(ConditionalConstraint(NotConstraint({ v: { w: Number } }),<condition>),<condition>)"},
      // A selection that ends in `!` names no subject.
      {"o.kind! == \"a\"", "none", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition);
    test::TypeCheckRun run(c.condition, host);
    ASSERT_TRUE(run.ok()) << run.failure();
    // The condition is the whole script, so its own text also serves to find its node.
    const TypeNode* node = run.nodeOf(c.condition);
    ASSERT_NE(node, nullptr);
    // The constraints travel on the Boolean type that reaches the node, so any other type there
    // fails the row and prints what was found.
    const auto* boolean = dyn_cast<BooleanType>(node->incomingType());
    ASSERT_NE(boolean, nullptr) << run.typeOf(c.condition);
    EXPECT_EQ(mapText(boolean->constraints->posConstraints), c.positive);
    EXPECT_EQ(mapText(boolean->constraints->negConstraints), c.negative);
  }
}

} // namespace
} // namespace korvane::ts
