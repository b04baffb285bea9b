// Selections on types: the value, multi-value and index selectors over objects, arrays, unions,
// intersections, type parameters and references; the warning of a closed object that lacks the
// key; the contract's answers; and that nothing a selection reads is written.
#include <string>
#include <vector>

#include "TestSupport.h"
#include "parser/ast/NameIdentifier.h"
#include "sdk/SelectorTestSupport.h"
#include "sdk/selectors/ValueSelectors.h"
#include "ts/PlainTypes.h"
#include "ts/ReferenceTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/TypeTestSupport.h"
#include "ts/TypeTextSupport.h"
#include "ts/TypeStore.h"

namespace korvane::sdk {
namespace {

using namespace ts;
namespace kt = ::korvane::test;

// The three selectors are held through their common base, so one table of cases can run any of
// them through the same resolve call.
const BaseValueSelectorCustomTypeResolver* const VALUE = &ValueSelectorCustomTypeResolver::instance();
const BaseValueSelectorCustomTypeResolver* const MULTI = &MultiValueSelectorCustomTypeResolver::instance();
const BaseValueSelectorCustomTypeResolver* const INDEX = &ObjectIndexSelectorCustomTypeResolver::instance();

// M: matched (expected type, its optional flag); O / C: an open / closed miss; U: unknown.
struct Case {
  const char* what;
  const BaseValueSelectorCustomTypeResolver* resolver;
  const char* value;
  const char* selector;
  char outcome;
  const char* expected; // for M
  bool optional;        // for M
  const char* warning;  // the one warning recorded, or null for none
};

// Runs table rows against real resolvers. checkAll builds the types for all rows at once, then
// check resolves one row and compares its outcome, its warnings and the state of the value it
// selected from.
class ValueSelectorTypingTest : public kt::ResolutionFixture {
 protected:
  // A failed ASSERT returns from this helper only, so checkAll goes on with the next row and one
  // bad row does not hide the others.
  void check(const kt::TypeTexts& types, const Case& c) {
    SCOPED_TRACE(c.what);
    // The fixture's messages pile up over the rows of a test. The count taken here marks where
    // this row's own warnings begin.
    const size_t before = messages.nodeWarnings().size();
    TarnelType* value = types.typeOf(c.value);
    TarnelType* selector = types.typeOf(c.selector);
    ASSERT_NE(value, nullptr);
    ASSERT_NE(selector, nullptr);
    // This has to be taken before resolve runs, since the comparison at the end of the method
    // shows whether the selection wrote to the value.
    const std::string snapshot = kt::attributeSnapshot(value);
    const SelectionResult r = c.resolver->resolve(value, selector, ctx, *node, false);
    switch (c.outcome) {
    case 'M': {
      ASSERT_TRUE(r.isMatched());
      TarnelType* expected = types.typeOf(c.expected);
      // The optional flag is compared apart from the type, because equals does not take it into
      // account: a row may expect String with optional set, and the text String alone describes a
      // value that is not optional.
      EXPECT_TRUE(r.maybeResult()->equals(expected)) << kt::u8(r.maybeResult()->toString());
      EXPECT_EQ(r.maybeResult()->isOptional(), c.optional);
      break;
    }
    case 'O':
      // The argument of noMatch tells whether the miss is closed: false for an open object, which
      // may hold keys it does not list, and true for a closed one.
      EXPECT_EQ(r, SelectionResult::noMatch(false));
      break;
    case 'C':
      EXPECT_EQ(r, SelectionResult::noMatch(true));
      break;
    // Tables write U for this outcome, but any letter other than M, O and C ends up here.
    default:
      EXPECT_EQ(r, SelectionResult::unknown());
    }
    const std::vector<std::u16string> all = warnings();
    std::vector<std::u16string> recorded(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    if (c.warning == nullptr) {
      // The streamed text is evaluated only when the expectation fails, so front() is not called
      // on an empty vector.
      EXPECT_TRUE(recorded.empty()) << kt::u8(recorded.front());
    } else {
      ASSERT_EQ(recorded.size(), 1u);
      EXPECT_EQ(recorded[0], kt::u16(c.warning));
    }
    EXPECT_EQ(kt::attributeSnapshot(value), snapshot) << "the selected-from type was written";
  }
  // The defaults declare T and U without bounds. A test that needs a bound, or named types, passes
  // its own text, which then holds for all its rows.
  void checkAll(const std::vector<Case>& cases, const std::string& declarations = "",
                const std::string& parameters = "T, U") {
    // The texts of the value, selector and expected columns are gathered up front, because check
    // later finds each type by its exact text.
    kt::TypeTexts types(kt::TypeTexts::of(cases, &Case::value, &Case::selector, &Case::expected),
                        declarations, parameters);
    for (const Case& c : cases)
      check(types, c);
  }
};

// Over an array the element's answer is wrapped: a hit of String gives Array<String>, an open miss
// gives an optional Array<Any>, and a closed miss stays a closed miss. In a union, a member that
// answers Unknown gives way to a match, but it turns another member's closed miss into an open
// one, while the warning is still recorded.
TEST_F(ValueSelectorTypingTest, ObjectsArraysAndUnions) {
  // The similar options are the object's own keys in declaration order, one to a line. The second
  // text serves the rows whose closed object holds only b.
  const char* missC = "Property: `c` was not found. Similar options are: \n\t- a\n\t- b";
  const char* missA = "Property: `a` was not found. Similar options are: \n\t- b";
  checkAll(
      {
          {"open object without the key: silent open miss", VALUE, "{a: String, b: Number}", "\"c\"", 'O',
           nullptr, false, nullptr},
          {"closed object without the key: the warning lists the names in order", VALUE,
           "{| a: String, b: Number |}", "\"c\"", 'C', nullptr, false, missC},
          {"a pattern property answers for a missing key", VALUE, "{| a: String, _: Number |}", "\"c\"", 'M',
           "Number", false, nullptr},
          {"the key found", VALUE, "{| a: String, b: Number |}", "\"b\"", 'M', "Number", false, nullptr},
          {"an optional property gives an optional value", VALUE, "{a?: String}", "\"a\"", 'M', "String",
           true, nullptr},
          {"two properties of one name: the first", VALUE, "{a: String, a: Number}", "\"a\"", 'M', "String",
           false, nullptr},
          {"two properties of one name, multi-value: the first", MULTI, "{a: String, a: Number}", "\"a\"",
           'M', "Array<String>", false, nullptr},
          {"array of objects with an optional property: an optional array", VALUE, "Array<{a?: String}>",
           "\"a\"", 'M', "Array<String>", true, nullptr},
          {"array of closed objects without the key", VALUE, "Array<{| b: String |}>", "\"a\"", 'C', nullptr,
           false, missA},
          {"array of open objects without the key: optional array of Any", VALUE, "Array<{b: String}>",
           "\"a\"", 'M', "Array<Any>", true, nullptr},
          {"over an array only the object members count", VALUE, "Array<String | {a: Number}>", "\"a\"", 'M',
           "Array<Number>", false, nullptr},
          {"a String member's Unknown does not count against a match", VALUE, "String | {a: Number}", "\"a\"",
           'M', "Number", false, nullptr},
          {"a union of objects is selected on as one object (the key is optional there)", VALUE,
           "{| a: String |} | {| b: Number |}", "\"a\"", 'M', "String", true, nullptr},
          {"String and a closed object without the key: open miss, with the warning", VALUE,
           "String | {| b: Number |}", "\"a\"", 'O', nullptr, false, missA},
          {"an intersection is resolved first", VALUE, "{a: String} & {b: Number}", "\"b\"", 'M', "Number",
           false, nullptr},
          {"a type parameter through its bound", VALUE, "U", "\"a\"", 'M', "String", false, nullptr},
          {"multi-value over an array passes the element's array through", MULTI, "Array<{a: String}>",
           "\"a\"", 'M', "Array<String>", false, nullptr},
          {"multi-value, open miss over an array: optional array of Any", MULTI, "Array<{b: String}>",
           "\"a\"", 'M', "Array<Any>", true, nullptr},
          {"multi-value never records a miss", MULTI, "{| b: String |}", "\"a\"", 'C', nullptr, false,
           nullptr},
          {"multi-value, open miss", MULTI, "{b: String}", "\"a\"", 'O', nullptr, false, nullptr},
          {"multi-value ignores pattern properties", MULTI, "{| _: String |}", "\"a\"", 'C', nullptr, false,
           nullptr},
      },
      "", "T, U <: {a: String}");
}

// A plain String names no particular key, so the answer joins the values of all properties and is
// optional: a String and b Number give String | Number. An open object can answer only if it has a
// pattern property, since its other keys are unknown. The index selector differs on mixed values,
// where it gives Any and not a union.
TEST_F(ValueSelectorTypingTest, AnyNameAndIndex) {
  checkAll({
      {"plain String on a closed object: every value, optional", VALUE, "{| a: String, b: Number |}",
       "String", 'M', "String | Number", true, nullptr},
      {"plain String on a closed empty object", VALUE, "{||}", "String", 'C', nullptr, false, nullptr},
      {"plain String on an open empty object", VALUE, "{}", "String", 'O', nullptr, false, nullptr},
      {"plain String on an open object without pattern", VALUE, "{a: String}", "String", 'O', nullptr, false,
       nullptr},
      {"plain String on an open object with a pattern", VALUE, "{a: String, _: Number}", "String", 'M',
       "String | Number", true, nullptr},
      {"multi-value any-name, one property: array of the optional value", MULTI, "{a: String}", "String", 'M',
       "Array<String>", false, nullptr},
      {"multi-value any-name, two properties: the values, optional, no array", MULTI,
       "{a: String, b: Number}", "String", 'M', "String | Number", true, nullptr},
      {"index on a closed object of mixed values: Any", INDEX, "{| a: Number, b: String |}", "Number", 'M',
       "Any", false, nullptr},
      {"index on a closed object of one kind of value: that value, optional", INDEX,
       "{| a: Number, b: Number |}", "Number", 'M', "Number", true, nullptr},
      {"index on an open object without pattern", INDEX, "{a: Number}", "Number", 'O', nullptr, false,
       nullptr},
      {"index on an open object with a pattern", INDEX, "{_: Number}", "Number", 'M', "Number", true,
       nullptr},
      {"index on a closed empty object", INDEX, "{||}", "Number", 'C', nullptr, false, nullptr},
      {"index over an array: wrapped", INDEX, "Array<{| a: Number |}>", "Number", 'M', "Array<Number>", true,
       nullptr},
  });
}

TEST_F(ValueSelectorTypingTest, NothingToSayIsUnknown) {
  std::vector<Case> cases;
  // These operands hold no object to select from, so all three selectors must answer Unknown and
  // record no warning, unlike a miss on an object.
  for (const auto* resolver : {VALUE, MULTI, INDEX}) {
    cases.push_back({"on Any", resolver, "Any", "\"a\"", 'U', nullptr, false, nullptr});
    cases.push_back({"on String", resolver, "String", "\"a\"", 'U', nullptr, false, nullptr});
    cases.push_back({"on an unbounded type parameter", resolver, "T", "\"a\"", 'U', nullptr, false, nullptr});
  }
  // The index selector is left out because a Number operand is meaningful to it: on {_: Number} it
  // matches, as the previous test shows.
  for (const auto* resolver : {VALUE, MULTI}) {
    cases.push_back(
        {"a Number operand names nothing", resolver, "{a: String}", "Number", 'U', nullptr, false, nullptr});
    cases.push_back({"an unbounded type parameter names nothing", resolver, "{a: String}", "T", 'U', nullptr,
                     false, nullptr});
  }
  checkAll(cases);
}

// The two selectors are lenient on opposite sides. For the value selector a name without a
// namespace matches a key in any namespace. For the multi-value selector a key without a namespace
// is matched by a name in any namespace. Swapping the two rules would fail four of the eight rows.
TEST_F(ValueSelectorTypingTest, NamespacesOfTheValueAndTheMultiValueSelector) {
  kt::TypeTexts types({"{p#a: String}", "{a: String}"}, "ns p http://p");
  TarnelType* qualifiedKey = types.typeOf("{p#a: String}");
  TarnelType* plainKey = types.typeOf("{a: String}");
  // An empty optional means that the name has no namespace, which is different from a namespace
  // that matches nothing. The URI in p has to equal the one declared for the prefix above, or the
  // qualified name would miss its key.
  const std::optional<utils::Text> noNs;
  const std::optional<utils::Text> p(u"http://p");
  const std::optional<utils::Text> q(u"http://q");
  const utils::Text local(u"a");
  // The selectors are built by hand so that the namespace can be varied while the local name stays
  // the same. The names are made in the fixture's arena.
  NameType* plain = NameType::create(arena.make<parser::ast::QName>(local, noNs));
  NameType* qualified = NameType::create(arena.make<parser::ast::QName>(local, p));
  NameType* otherNs = NameType::create(arena.make<parser::ast::QName>(local, q));
  struct Row {
    const char* what;
    const BaseValueSelectorCustomTypeResolver* resolver;
    TarnelType* value;
    NameType* selector;
    bool found;
  };
  const Row rows[] = {
      {"value: a plain name finds a qualified key", VALUE, qualifiedKey, plain, true},
      {"value: a qualified name finds its key", VALUE, qualifiedKey, qualified, true},
      {"value: a qualified name does not find a plain key", VALUE, plainKey, qualified, false},
      {"value: another namespace finds nothing", VALUE, qualifiedKey, otherNs, false},
      {"multi-value: a plain key is found by any namespace", MULTI, plainKey, otherNs, true},
      {"multi-value: a qualified key is not found by a plain name", MULTI, qualifiedKey, plain, false},
      {"multi-value: a qualified key is found by its namespace", MULTI, qualifiedKey, qualified, true},
      {"multi-value: a qualified key is not found by another namespace", MULTI, qualifiedKey, otherNs, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const SelectionResult r = row.resolver->resolve(row.value, row.selector, ctx, *node, false);
    // Only whether there was a match is compared. The kind of miss and the type found are left to
    // the other tests.
    EXPECT_EQ(r.isMatched(), row.found);
  }
}

TEST_F(ValueSelectorTypingTest, ARecursiveReferenceIsUnknownWhereItComesBack) {
  kt::TypeTexts types({"{a: String}", "\"a\"", "String"});
  auto* name = arena.make<parser::ast::NameIdentifier>(utils::Text(u"R"));
  auto* targetRef = arena.make<kt::TargetTypeRef>();
  // The reference is created while its target is still empty, because the union needs the
  // reference as a member. Filling in the target afterwards closes the cycle, giving R = R | {a:
  // String}.
  TarnelType* reference = SimpleReferenceType::create(name, nullptr, targetRef);
  targetRef->target = UnionType::create({reference, types.typeOf("{a: String}")});
  // Through the union the selection reaches R again: Unknown there, so the object's answer stands.
  const SelectionResult r = VALUE->resolve(reference, types.typeOf("\"a\""), ctx, *node, false);
  // Without a stop at the second meeting with R the selection would not end. If that meeting
  // counted as a miss, it could spoil the match that the object member gives.
  ASSERT_TRUE(r.isMatched());
  EXPECT_TRUE(r.maybeResult()->equals(types.typeOf("String")));
}

TEST_F(ValueSelectorTypingTest, ATypeThatReachesItselfThroughAnArrayEnds) {
  kt::TypeTexts types({"R", "S", "\"a\"", "String | Array<String>"},
                      "type R = Array<R>\ntype S = {a: String} | Array<S>");
  // R is an array of itself, so no level ever reaches an object. Each selector has to end there
  // and answer Unknown, not an array wrapped around Unknown.
  for (const auto* resolver : {VALUE, MULTI, INDEX}) {
    EXPECT_EQ(resolver->resolve(types.typeOf("R"), types.typeOf("\"a\""), ctx, *node, false),
              SelectionResult::unknown());
  }
  // The object member of S gives String. The array member selects on its element, S once more,
  // whose object gives String and whose array adds nothing, so it becomes Array<String>. The union
  // of both is String | Array<String>.
  const SelectionResult r = VALUE->resolve(types.typeOf("S"), types.typeOf("\"a\""), ctx, *node, false);
  ASSERT_TRUE(r.isMatched());
  // The elements' selection meets S again one level down, where it is Unknown.
  EXPECT_TRUE(r.maybeResult()->equals(types.typeOf("String | Array<String>")))
      << kt::u8(r.maybeResult()->toString());
}

// This form of resolve takes the operands as a list and must answer with a plain type, so each
// outcome is turned into one: a match gives its type, a closed miss a marked NullType, an open
// miss an optional Any and Unknown a plain Any.
TEST_F(ValueSelectorTypingTest, TheContractAnswersTypes) {
  kt::TypeTexts types({"{| a: String |}", "{a: String}", "\"a\"", "\"b\"", "String", "Any"});
  TarnelType* a = types.typeOf("\"a\"");
  TarnelType* b = types.typeOf("\"b\"");
  EXPECT_TRUE(VALUE->resolve({types.typeOf("{a: String}"), a}, *node, ctx)->equals(types.typeOf("String")));
  TarnelType* closedMiss = VALUE->resolve({types.typeOf("{| a: String |}"), b}, *node, ctx);
  // The type has to be established before the cast below. The selectionMiss mark then tells this
  // null from one that is an ordinary value type.
  ASSERT_TRUE(isa<NullType>(closedMiss));
  EXPECT_TRUE(cast<NullType>(closedMiss)->selectionMiss());
  TarnelType* openMiss = VALUE->resolve({types.typeOf("{a: String}"), b}, *node, ctx);
  EXPECT_TRUE(isa<AnyType>(openMiss));
  EXPECT_TRUE(openMiss->isOptional());
  // Unknown and an open miss both come back as Any, so the optional flag is all that tells them
  // apart.
  TarnelType* unknown = VALUE->resolve({types.typeOf("String"), a}, *node, ctx);
  EXPECT_TRUE(isa<AnyType>(unknown));
  EXPECT_FALSE(unknown->isOptional());
  // With the selector missing from the list the answer is a null pointer, not Any, so callers must
  // tell no type from an unknown one.
  EXPECT_EQ(VALUE->resolve({types.typeOf("{a: String}")}, *node, ctx), nullptr) << "no selector operand";
}

TEST_F(ValueSelectorTypingTest, AnOptionalSelectionLeavesTheDeclaredPropertyAsItWas) {
  kt::TypeTexts types({"{a?: String, b: Number}", "{| b: Number |}", "\"a\"", "String"});
  auto* object = cast<ObjectType>(types.typeOf("{a?: String, b: Number}"));
  // This points at the value type stored in the object, not at a copy, so a flag set on it by the
  // selection would be seen below.
  TarnelType* declared = object->properties[0]->value;
  const SelectionResult optional = VALUE->resolve(object, types.typeOf("\"a\""), ctx, *node, false);
  ASSERT_TRUE(optional.isMatched());
  EXPECT_TRUE(optional.maybeResult()->isOptional());
  // The question mark in a?: String belongs to the property, so the declared value type is not
  // optional itself. A flag left on it would make later selections and comparisons of the same
  // object differ.
  EXPECT_FALSE(declared->isOptional()) << "the flag went onto the declared value type";
  EXPECT_EQ(optional.maybeResult()->parentKey(), declared->parentKey()) << "the copy keeps the attributes";
  // The any-name selection of one value: unify answers that very value, which gets marked.
  auto* single = cast<ObjectType>(types.typeOf("{| b: Number |}"));
  // A plain String on a closed object with one property joins a single value, and the result is
  // still marked optional because the key might not be b.
  const SelectionResult anyName = VALUE->resolve(single, types.typeOf("String"), ctx, *node, false);
  ASSERT_TRUE(anyName.isMatched());
  EXPECT_TRUE(anyName.maybeResult()->isOptional());
  // The result is optional while the stored value is not, so the mark must have gone onto a copy.
  EXPECT_FALSE(single->properties[0]->value->isOptional());
}

} // namespace
} // namespace korvane::sdk
