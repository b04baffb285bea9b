// The operator resolvers on hand-built graphs: an operator node fed by literal nodes of the
// operand types on unlabelled edges, in operand order.
#include "ts/resolvers/OperatorResolvers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../TypeGraphTestSupport.h"
#include "../TypeTextSupport.h"
#include "ts/CombinationTypes.h"
#include "ts/FlowConstraints.h"
#include "ts/PlainTypes.h"
#include "ts/ScalarTypes.h"

namespace korvane::ts::resolvers {
namespace {

using test::u8;

// Fixture for operators that combine conditions as well as types. A BooleanType carries a literal
// value if one is known and two constraint maps: what holds for variables when the condition is
// true, and what holds when it is false. The helpers build such types by hand and print their
// maps, so that the tests can state both sides exactly.
class OperatorResolversTest : public test::TypeGraphTest {
 protected:
  // Operands that are meant to speak about one variable are given the same Reference, as with the
  // fields x and y below; a new call makes a new identifier node.
  scope::Reference ref(const char16_t* name) {
    return scope::Reference(arena.make<parser::ast::NameIdentifier>(utils::Text(name)), nullptr);
  }
  // The entries are taken by value so that their lists can be moved into the store. They are put
  // in the order given, and the tests rely on that order when they print a map.
  const ConstraintMap* map(std::vector<std::pair<scope::Reference, VariableConstraintList>> entries) {
    auto* m = store.make<ConstraintMap>();
    for (auto& [r, l] : entries)
      m->put(r, store.make<VariableConstraintList>(std::move(l)));
    return m;
  }
  // A null map means that nothing is known on that side, which is what text() prints as "none".
  static BooleanType* boolean(std::optional<bool> value, const ConstraintMap* pos, const ConstraintMap* neg) {
    return BooleanType::create(value, VariableConstraints::create(pos, neg));
  }
  // "none" for an absent map; else each variable as "name: constraints", joined by "; ".
  static std::string text(const ConstraintMap* m) {
    if (m == nullptr)
      return "none";
    std::string out;
    // The variables are printed in the map's own order, without sorting, so the expected strings
    // check the order of variables as well as their constraints.
    for (const auto& [reference, list] : *m) {
      out += (out.empty() ? "" : "; ") + u8(reference.referencedNode->name) + ": ";
      for (size_t i = 0; i < list->size(); ++i)
        out += (i == 0 ? "" : ", ") + u8((*list)[i]->toString());
    }
    return out;
  }

  // A node of the resolver fed by a literal node of each type, on unlabelled edges in order; a
  // null type makes an edge that never carries a type (its source answers none). The graph is run.
  TypeNode* fedAndRun(TarnelTypeResolver* resolver, const TypeList& inputs) {
    // The operator sits at offset 0 and its inputs at 100, 200 and so on. Messages end in such an
    // offset, so the "@0" expected in the test of `as` shows that the warning is reported on the
    // operator and not on an operand.
    TypeNode* target = node(resolver, tree("op", 0));
    std::vector<TypeNode*> nodes;
    int32_t offset = 100;
    for (TarnelType* input : inputs) {
      // A pass-on node without any incoming edge has nothing to pass on, so its edge stays without
      // a type and the target does not become ready.
      nodes.push_back(input != nullptr ? literal(input, tree("in", offset))
                                       : node(passOn(), tree("in", offset)));
      // The operands carry no label, so their position is all that tells them apart: edges have to
      // be added in input order.
      edge(nodes.back(), target);
      offset += 100;
    }
    nodes.push_back(target);
    run(arena.make<TypeGraph>(std::span<TypeNode* const>(nodes)));
    return target;
  }
  // The resolver's answer asked directly, outside a run.
  TarnelType* answerOf(TypeNode* n) { return n->typeResolver()->resolveReturnType(*n, context); }

  const scope::Reference x = ref(u"x");
  const scope::Reference y = ref(u"y");
  TarnelType* S = StringType::create();
  TarnelType* N = NumberType::create();
  // Members are initialised in the order they are declared, so S and N must stand above the
  // constraints built from them.
  const VariableConstraint* isS = IsConstraint::create(S);
  const VariableConstraint* isN = IsConstraint::create(N);
  const VariableConstraint* notS = NotConstraint::create(S);
  const VariableConstraint* notN = NotConstraint::create(N);
};

// ---- and, or ----

TEST_F(OperatorResolversTest, AndAndOrCombineTheOperandsConstraintsLeftToRight) {
  // When an `and` holds, both operands hold, so the positive maps are merged and all their
  // constraints kept. When it fails, it is open which operand failed, so a negative constraint
  // survives only in a form true in either case. `or` is the mirror image: negatives are merged
  // and positives unified.
  struct Row {
    const char* what;
    // True runs the row through the `and` resolver, false through the `or` resolver.
    bool conjunction;
    TypeList operands;
    const char* literal; // "none" without literal
    const char* positive;
    const char* negative;
  };
  // px and nx say that x is, or is not, a String; pxN and nxN say the same about Number, and py
  // and ny about y being a Number. Pairing px with pxN gives two operands on one variable, pairing
  // px with py two operands on different ones.
  const ConstraintMap* px = map({{x, {isS}}});
  const ConstraintMap* nx = map({{x, {notS}}});
  const ConstraintMap* py = map({{y, {isN}}});
  const ConstraintMap* ny = map({{y, {notN}}});
  const ConstraintMap* pxN = map({{x, {isN}}});
  const ConstraintMap* nxN = map({{x, {notN}}});
  // Unifying works per variable. For `or`, Is(String) and Is(Number) on x become Is(String |
  // Number). For `and`, Not(String) and Not(Number) become Not(String & Number), since just one of
  // the two tests need have failed. If the negatives concern x in one operand and y in the other,
  // neither can be relied on and the map is absent. A literal is given only for a false operand of
  // `and` or a true one of `or`; two literal trues still give an `and` without literal.
  const std::vector<Row> rows = {
      {"and with a literal false operand is false; positives merged, negatives of two variables unknown",
       true,
       {boolean(false, px, nx), boolean(std::nullopt, py, ny)},
       "false",
       "x: IsConstraint(String); y: IsConstraint(Number)",
       "none"},
      {"or with a literal true operand is true; negatives merged",
       false,
       {boolean(std::nullopt, px, nx), boolean(true, py, ny)},
       "true",
       "none",
       "x: NotConstraint(String); y: NotConstraint(Number)"},
      {"literal true operands decide no and",
       true,
       {boolean(true, px, nullptr), boolean(true, py, nullptr)},
       "none",
       "x: IsConstraint(String); y: IsConstraint(Number)",
       "none"},
      {"literal false operands decide no or",
       false,
       {boolean(false, px, nx), boolean(false, pxN, nxN)},
       "none",
       "x: IsConstraint(String | Number)",
       "x: NotConstraint(String), NotConstraint(Number)"},
      {"and of three: a variable met twice keeps both lists, left first",
       true,
       {boolean(std::nullopt, px, nx), boolean(std::nullopt, py, nullptr),
        boolean(std::nullopt, pxN, nullptr)},
       "none",
       "x: IsConstraint(String), IsConstraint(Number); y: IsConstraint(Number)",
       "none"},
      {"and on one variable unifies the negatives",
       true,
       {boolean(std::nullopt, px, nx), boolean(std::nullopt, pxN, nxN)},
       "none",
       "x: IsConstraint(String), IsConstraint(Number)",
       "x: NotConstraint(String & Number)"},
      {"and of a String and a Boolean: the String knows nothing",
       true,
       {S, boolean(std::nullopt, py, ny)},
       "none",
       "y: IsConstraint(Number)",
       "none"},
      {"or of a String and a Boolean: the String knows nothing",
       false,
       {S, boolean(std::nullopt, py, ny)},
       "none",
       "none",
       "y: NotConstraint(Number)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The cast gives the conditional a common type, the base pointer, to which the other branch
    // then converts.
    TarnelTypeResolver* resolver = row.conjunction
                                       ? static_cast<TarnelTypeResolver*>(&AndTypeResolver::instance())
                                       : &OrTypeResolver::instance();
    const auto* result = dyn_cast<BooleanType>(fedAndRun(resolver, row.operands)->incomingType());
    ASSERT_NE(result, nullptr);
    // The right side is made a std::string so that the contents are compared; two char pointers
    // would be compared by address.
    EXPECT_EQ(result->value ? (*result->value ? "true" : "false") : "none", std::string(row.literal));
    EXPECT_EQ(text(result->constraints->posConstraints), row.positive);
    EXPECT_EQ(text(result->constraints->negConstraints), row.negative);
  }
}

// A map only one operand has is the result's very map; the maps of the operands are not written.
TEST_F(OperatorResolversTest, AMapOfOneOperandIsSharedAndNoOperandIsWritten) {
  const ConstraintMap* py = map({{y, {isN}}});
  const ConstraintMap* ny = map({{y, {notN}}});
  // The String operand brings no maps. For `and` the positives of the other operand still hold, so
  // its map can be handed on as it is, while its negatives fall away because the String may be the
  // operand that failed. For `or` the roles are swapped.
  const auto* anded =
      cast<BooleanType>(fedAndRun(&AndTypeResolver::instance(), {S, boolean(true, py, ny)})->incomingType());
  // Compares pointers: a copy with the same text would fail here.
  EXPECT_EQ(anded->constraints->posConstraints, py);
  EXPECT_EQ(anded->constraints->negConstraints, nullptr);
  const auto* ored =
      cast<BooleanType>(fedAndRun(&OrTypeResolver::instance(), {S, boolean(false, py, ny)})->incomingType());
  EXPECT_EQ(ored->constraints->posConstraints, nullptr);
  EXPECT_EQ(ored->constraints->negConstraints, ny);

  const ConstraintMap* px = map({{x, {isS}}});
  // Here both operands have a positive map, so a merged one must be built. If the merge wrote into
  // the first map instead, y would turn up in the text of px.
  fedAndRun(&AndTypeResolver::instance(),
            {boolean(std::nullopt, px, nullptr), boolean(std::nullopt, py, nullptr)});
  EXPECT_EQ(text(px), "x: IsConstraint(String)");
  EXPECT_EQ(text(py), "y: IsConstraint(Number)");
}

// An operand edge that carries nothing yet is no operand: a literal false behind it is not seen.
TEST_F(OperatorResolversTest, AnOperandWithoutTypeIsPassedOver) {
  const ConstraintMap* py = map({{y, {isN}}});
  const ConstraintMap* ny = map({{y, {notN}}});
  // The run skips the node because one of its inputs has no type, so the resolver is then asked
  // directly to see how it treats such an edge.
  TypeNode* n = fedAndRun(&AndTypeResolver::instance(), {nullptr, boolean(std::nullopt, py, ny)});
  EXPECT_EQ(n->incomingType(), nullptr) << "not ready: never ran";
  const auto* result = dyn_cast<BooleanType>(answerOf(n));
  ASSERT_NE(result, nullptr);
  EXPECT_FALSE(result->value.has_value());
  // An operand without type differs from a String operand: it is left out altogether, so the
  // Boolean counts as the sole operand and keeps both maps, the negative one included.
  EXPECT_EQ(result->constraints->posConstraints, py);
  EXPECT_EQ(result->constraints->negConstraints, ny);

  // With no typed operand at all the answer is still a Boolean, one that has no literal and no
  // constraints, rather than null.
  const auto* nothing = dyn_cast<BooleanType>(answerOf(fedAndRun(&OrTypeResolver::instance(), {nullptr})));
  ASSERT_NE(nothing, nullptr);
  EXPECT_FALSE(nothing->value.has_value());
  EXPECT_EQ(text(nothing->constraints->posConstraints), "none");
  EXPECT_EQ(text(nothing->constraints->negConstraints), "none");
}

// Many operands on distinct variables: every variable once, in operand order.
TEST_F(OperatorResolversTest, MergingManyMapsKeepsTheOrderOfFirstAppearance) {
  std::vector<scope::Reference> references;
  for (int i = 0; i < 40; ++i)
    references.push_back(scope::Reference(
        arena.make<parser::ast::NameIdentifier>(test::u16(("v" + std::to_string(i)).c_str())), nullptr));
  std::vector<const ConstraintMap*> maps;
  std::string expected;
  for (size_t i = 0; i < references.size(); ++i) {
    maps.push_back(map({{references[i], {isS}}}));
    // Null maps are scattered between the real ones, after v0, v3, v6 and so on, and must be
    // skipped without affecting the order.
    if (i % 3 == 0)
      maps.push_back(nullptr);
    expected +=
        (expected.empty() ? "" : "; ") + u8(references[i].referencedNode->name) + ": IsConstraint(String)";
  }
  // v0 comes back at the very end. Its new constraint has to join the list at v0's first position
  // instead of opening a second entry after v39.
  maps.push_back(map({{references[0], {isN}}}));
  // The first semicolon ends v0's entry, so the text begins "v0: IsConstraint(String),
  // IsConstraint(Number); v1: ".
  expected.insert(expected.find(';'), ", IsConstraint(Number)");
  EXPECT_EQ(text(mergeAllConstraints(maps)), expected);
  // Without any map there is nothing known, and that is expressed by null, not by an empty map.
  EXPECT_EQ(mergeAllConstraints({}), nullptr);
  EXPECT_EQ(unifyAllConstraints({}), nullptr);
}

// ---- ==, != ----

TEST_F(OperatorResolversTest, EqualityIsABooleanAndInequalityItsNegation) {
  const ConstraintMap* p = map({{x, {isS}}});
  const ConstraintMap* n = map({{x, {notS}}});
  // Negation flips a literal and exchanges the two maps, because what held when the equality was
  // true now holds when the inequality is false. The maps themselves are passed on, as the pointer
  // comparisons below show.
  const auto* negated = dyn_cast<BooleanType>(NotEqTypeResolver::negate(boolean(true, p, n)));
  ASSERT_NE(negated, nullptr);
  EXPECT_EQ(negated->value, std::optional<bool>(false));
  EXPECT_EQ(negated->constraints->posConstraints, n);
  EXPECT_EQ(negated->constraints->negConstraints, p);
  EXPECT_EQ(cast<BooleanType>(NotEqTypeResolver::negate(boolean(false, p, n)))->value,
            std::optional<bool>(true));
  // An unknown literal stays unknown, and a null type stays null.
  EXPECT_FALSE(cast<BooleanType>(NotEqTypeResolver::negate(boolean(std::nullopt, p, n)))->value.has_value());
  EXPECT_EQ(NotEqTypeResolver::negate(nullptr), nullptr);

  // String and Number are different types, yet neither operator concludes a literal from that.
  // Both constructor arguments are null here, and the results carry no constraints.
  for (bool equal : {true, false}) {
    SCOPED_TRACE(equal ? "==" : "!=");
    TarnelTypeResolver* resolver = equal ? arena.make<EqTypeResolver>(nullptr, nullptr)
                                         : arena.make<NotEqTypeResolver>(nullptr, nullptr);
    const auto* result = dyn_cast<BooleanType>(fedAndRun(resolver, {S, N})->incomingType());
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(result->value.has_value());
    EXPECT_EQ(text(result->constraints->posConstraints), "none");
    EXPECT_EQ(text(result->constraints->negConstraints), "none");
  }
}

// ---- as ----

TEST_F(OperatorResolversTest, AsGivesTheTargetAndWarnsWhenTheValueCannotBecomeIt) {
  test::TypeTexts t({"String", "{a: String}", "Number", "Array<Number>"});
  struct Row {
    const char* what;
    TarnelType* value;
    TarnelType* target;
    std::string type;
    std::vector<std::string> messages;
  };
  // The second operand must be a Type value, which is why the targets are wrapped by
  // TypeType::create; the last row passes a bare String type and gets no type and no message. A
  // failed coercion does not change the result: the target type is given together with the
  // warning, so what follows the `as` can still be typed.
  const std::vector<Row> rows = {
      {"an assignable value", StringType::create(u"a"), TypeType::create(t.typeOf("String")), "String", {}},
      {"a coercible value", t.typeOf("Number"), TypeType::create(t.typeOf("String")), "String", {}},
      {"a value without coercion",
       t.typeOf("{a: String}"),
       TypeType::create(t.typeOf("Array<Number>")),
       "Array<Number>",
       {"warning: No coercion available from: `{ a: String }` to: `Array<Number>`. @0"}},
      {"a target that is no type expression", t.typeOf("Number"), t.typeOf("String"), "none", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Messages would otherwise pile up from row to row, and messages() has to return those of the
    // current row.
    collector = NodeBaseMessageCollector();
    EXPECT_EQ(typeText(fedAndRun(&AsTypeResolver::instance(), {row.value, row.target})), row.type);
    EXPECT_EQ(messages(), row.messages);
  }
  // Before the value's type is known: the target all the same.
  TarnelType* answer =
      answerOf(fedAndRun(&AsTypeResolver::instance(), {nullptr, TypeType::create(t.typeOf("String"))}));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(u8(answer->toString()), "String");
}

// ---- default ----

TEST_F(OperatorResolversTest, DefaultDropsTheLeftMembersThatMayBeNull) {
  test::TypeTexts t({"String | Null", "Null", "String", "Number", "Maybe", "String | Number | Null", "Any"},
                    "type Maybe = String | Null");
  // nullTest decides whether a left member is dropped.
  EXPECT_TRUE(DefaultTypeResolver::nullTest(NullType::create(), context));
  EXPECT_FALSE(DefaultTypeResolver::nullTest(StringType::create(), context));

  struct Row {
    const char* left;
    const char* right;
    std::string type;
  };
  // The left members that may be Null go, and the right type joins the rest. A left side of Null
  // alone leaves just the right type, and Maybe is followed to its union first. In the fifth row
  // String is on both sides and appears once, after Number. Any takes in whatever is joined to it.
  const std::vector<Row> rows = {
      {"String | Null", "Number", "String | Number"},
      {"Null", "Number", "Number"},
      {"String", "Number", "String | Number"},
      {"Maybe", "Number", "String | Number"},
      {"String | Number | Null", "String", "Number | String"},
      {"Any", "Number", "Any"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.left) + " default " + row.right);
    EXPECT_EQ(
        typeText(fedAndRun(&DefaultTypeResolver::instance(), {t.typeOf(row.left), t.typeOf(row.right)})),
        row.type);
  }
}

// ---- selector wrappers ----

TEST_F(OperatorResolversTest, TheSelectorWrappersTurnOptionalAndMissedSelections) {
  // A missed selection is a Null type with a flag set. The flag does not belong to all Null types:
  // a freshly created one is no miss, as the end of this test confirms.
  NullType* miss = NullType::create();
  miss->setSelectionMiss(true);
  struct Row {
    const char* what;
    TarnelTypeResolver* resolver;
    TarnelType* selected;
    std::string type;
    bool optional;
  };
  // The null-safe wrapper turns the optional flag into an explicit Null member, so the flag itself
  // is gone from the result. The null-unsafe one clears the flag without adding Null, and turns a
  // miss into Nothing while leaving an ordinary Null alone.
  const std::vector<Row> rows = {
      {"null-safe: an optional type may be Null", &NullSafeTypeResolver::instance(),
       StringType::create()->markOptional(), "String | Null", false},
      {"null-safe: a required type is passed on", &NullSafeTypeResolver::instance(), StringType::create(),
       "String", false},
      {"null-unsafe: a selection miss is Nothing", &NullUnSafeTypeResolver::instance(), miss, "Nothing",
       false},
      {"null-unsafe: a plain Null is Null", &NullUnSafeTypeResolver::instance(), NullType::create(), "Null",
       false},
      {"null-unsafe: an optional type is required", &NullUnSafeTypeResolver::instance(),
       StringType::create()->markOptional(), "String", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Read before the run, so that a resolver clearing the flag on its input instead of on a new
    // type is noticed.
    const bool wasOptional = row.selected->isOptional();
    TypeNode* n = fedAndRun(row.resolver, {row.selected});
    EXPECT_EQ(typeText(n), row.type);
    // typeText accepts a node without type, but the next line dereferences it.
    ASSERT_NE(n->incomingType(), nullptr);
    EXPECT_EQ(n->incomingType()->isOptional(), row.optional);
    EXPECT_EQ(row.selected->isOptional(), wasOptional) << "the selected type is not written";
  }
  EXPECT_TRUE(NullUnSafeTypeResolver::isSelectionMiss(miss));
  EXPECT_FALSE(NullUnSafeTypeResolver::isSelectionMiss(NullType::create()));
}

} // namespace
} // namespace korvane::ts::resolvers
