// Property selection by name and the questions asked of one type: emptiness, single values, the
// element type of arrays, whether a value must be materialised, and type parameters stripped.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "parser/ast/NameIdentifier.h"
#include "ts/FlowConstraints.h"
#include "ts/TypeHelper.h"
#include "ts/TypeLimits.h"
#include "ts/TypeWalkSupport.h"

namespace korvane::ts {
namespace {

using parser::ast::QName;

// Builds the types by hand so that a test can hold on to the very property and type objects it
// passes in. Expected lists are compared by pointer, so a helper that returned an equal copy
// instead of the original would fail.
class TypeHelperSelectionTest : public test::TypeWalkTest {
 protected:
  const TypeHelper& helper = TypeHelper::instance();

  // A reference whose target is the given type itself (no copy), settable to tie a cycle.
  SimpleReferenceType* to(TarnelType* target, const char16_t* text = u"R") {
    // The target sits directly in the type reference and no resolver is given, so following the
    // reference needs no declared name. The text is only a label: two references named A can have
    // different targets.
    return SimpleReferenceType::create(name(text), nullptr, store.make<test::TargetTypeRef>(target));
  }
  void retarget(SimpleReferenceType* reference, TarnelType* target) {
    // The cast is unchecked, so only references made by `to` may be passed. A cycle needs this
    // second step because the reference must exist before the type that contains it can be built.
    static_cast<test::TargetTypeRef*>(reference->typeRef)->target = target;
  }
  KeyValuePairType* nsProp(const char16_t* text, const char16_t* ns, TarnelType* value) {
    // The name is stored in the fixture first because NameType::create takes it by address; a
    // temporary would be gone once this method returns.
    names.emplace_back(text, utils::Text(ns));
    return KeyValuePairType::create(KeyType::create(NameType::create(&names.back()), {}), value, false,
                                    false);
  }
  KeyValuePairType* patternProp(TarnelType* value) {
    // A name type created without a name stands for the key `_`, which the tests treat as a
    // pattern and not as a property called "_".
    return KeyValuePairType::create(KeyType::create(NameType::create(), {}), value, false, false);
  }
  ObjectType* closed(PropertyList properties) {
    // The first flag is what closes the object. The singleton test depends on it: `closed({})` has
    // one possible value, while `obj({})` admits further properties and has many.
    return ObjectType::create(std::move(properties), true, false);
  }
  TarnelType* str(const char16_t* v = nullptr) {
    // The test is on the pointer, not on the text, so an empty literal `u""` still gives a literal
    // type and only a missing argument gives the general String.
    return v ? StringType::create(utils::Text(v)) : StringType::create();
  }
  TarnelType* num(const char16_t* v = nullptr) {
    return v ? NumberType::create(utils::Text(v)) : NumberType::create();
  }
  TarnelType* nothing() { return NothingType::create(); }
  static QName plain(const char16_t* text) { return QName(text, std::nullopt); }
  static QName inNs(const char16_t* text, const char16_t* ns, bool matchesAllNs = false) {
    QName q(text, utils::Text(ns));
    // With the flag set the namespace no longer narrows a selection: the name `a` in `urn:y` then
    // also finds the plain `a` and the one in `urn:x`.
    q.matchesAllNs = matchesAllNs;
    return q;
  }
  // Reduces properties to their value types, so that a selection from a merged object can be
  // checked without assuming that the merge kept the original property objects.
  static TypeList valuesOf(const PropertyList& properties) {
    TypeList values;
    for (const KeyValuePairType* p : properties)
      values.push_back(p->value);
    return values;
  }
};

TEST_F(TypeHelperSelectionTest, SelectionFindsTheMatchingPropertiesInOrderThroughEveryKind) {
  // Both properties are called `a` but differ in value type and identity, so a swapped order or a
  // lost duplicate shows up in the expected lists.
  KeyValuePairType* a1 = prop(u"a", str());
  KeyValuePairType* a2 = prop(u"a", num());
  KeyValuePairType* b = prop(u"b", str());
  KeyValuePairType* nsA = nsProp(u"a", u"urn:x", num());
  ObjectType* twoAs = obj({a1, b, a2});
  ObjectType* onlyA = obj({a1});
  ObjectType* numberA = obj({a2});
  ObjectType* anArrayOf = obj({a1});

  struct Case {
    const char* what;
    TarnelType* type;
    QName name;
    PropertyList expected;
  };
  // In these rows the second argument of `tp` is the upper bound and the third the lower one. The
  // lower bound is consulted only when there is no upper bound, so `tp(T, numberA, onlyA)` yields
  // a2 and `tp(T, nullptr, onlyA)` yields a1. Types that hold no properties themselves, arrays of
  // objects among them, give an empty list and not an error.
  const std::vector<Case> cases = {
      {"two properties of one name, in their order", twoAs, plain(u"a"), {a1, a2}},
      {"the key _ matches no name", obj({patternProp(str())}), plain(u"a"), {}},
      {"a plain name selects the plain key only", obj({a1, nsA}), plain(u"a"), {a1}},
      {"a name in a namespace selects that namespace only", obj({a1, nsA}), inNs(u"a", u"urn:x"), {nsA}},
      {"another namespace selects nothing", obj({a1, nsA}), inNs(u"a", u"urn:y"), {}},
      {"a name matching every namespace selects every a",
       obj({a1, nsA}),
       inNs(u"a", u"urn:y", true),
       {a1, nsA}},
      {"union members in order, Null adding nothing",
       UnionType::create({onlyA, numberA, NullType::create()}),
       plain(u"a"),
       {a1, a2}},
      {"a union of an object with itself yields it twice",
       UnionType::create({onlyA, onlyA}),
       plain(u"a"),
       {a1, a1}},
      {"a reference selects from its target", to(onlyA), plain(u"a"), {a1}},
      {"a type parameter bounded above", tp(u"T", onlyA), plain(u"a"), {a1}},
      {"the upper bound wins over the lower", tp(u"T", numberA, onlyA), plain(u"a"), {a2}},
      {"a type parameter bounded below only", tp(u"T", nullptr, onlyA), plain(u"a"), {a1}},
      {"an unbounded type parameter", tp(u"T"), plain(u"a"), {}},
      {"String", str(), plain(u"a"), {}},
      {"Any", AnyType::create(), plain(u"a"), {}},
      {"Nothing", nothing(), plain(u"a"), {}},
      {"an array of objects", ArrayType::create(anArrayOf), plain(u"a"), {}},
      {"an intersection without members", IntersectionType::create({}), plain(u"a"), {}},
  };
  for (const Case& row : cases) {
    // All rows share one assertion, so the trace is what names the failing row.
    SCOPED_TRACE(row.what);
    EXPECT_EQ(helper.selectPropertyPairs(row.type, row.name), row.expected);
  }
}

TEST_F(TypeHelperSelectionTest, AnIntersectionIsSelectedOnItsResolvedForm) {
  TarnelType* aValue = str();
  TarnelType* bValue = num();
  TarnelType* both = IntersectionType::create({obj({prop(u"a", aValue)}), obj({prop(u"b", bValue)})});
  // The two objects merge into one with both keys, so `a` gives just the String value and `b` just
  // the Number value, each being the object that was passed in.
  EXPECT_EQ(valuesOf(helper.selectPropertyPairs(both, plain(u"a"))), TypeList{aValue});
  EXPECT_EQ(valuesOf(helper.selectPropertyPairs(both, plain(u"b"))), TypeList{bValue});
  EXPECT_TRUE(helper.selectPropertyPairs(both, plain(u"c")).empty());

  // A type parameter and an object stay an intersection: the members' selections are folded, the
  // same-named properties joined into one repeated property of both values.
  KeyValuePairType* fromBound = prop(u"a", aValue);
  TarnelType* unmerged = IntersectionType::create({tp(u"T", obj({fromBound})), obj({prop(u"a", bValue)})});
  // Guards the premise of the checks below: if these members merged into one object, the selection
  // would never reach the folding of separate members.
  ASSERT_TRUE(isa<IntersectionType>(helper.resolveIntersection(cast<IntersectionType>(unmerged)->of)));
  const PropertyList joined = helper.selectPropertyPairs(unmerged, plain(u"a"));
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_TRUE(joined[0]->repeated);
  auto* values = dyn_cast<UnionType>(joined[0]->value);
  ASSERT_NE(values, nullptr);
  // The values keep the order of the intersection's members: String from the bound of T comes
  // first, then Number from the object.
  EXPECT_EQ(values->of, (TypeList{aValue, bValue}));
  // A member without the key leaves the other's property as it is.
  TarnelType* oneSided = IntersectionType::create({tp(u"T", obj({fromBound})), obj({prop(u"b", bValue)})});
  // The pointer comparison shows that nothing is joined when just one member contributes: the
  // original property comes back, not a rebuilt one.
  EXPECT_EQ(helper.selectPropertyPairs(oneSided, plain(u"a")), PropertyList{fromBound});
}

// Cycles that do not pass through an object end: a target met again on the current path selects
// nothing, and what the rest of the walk found stays.
TEST_F(TypeHelperSelectionTest, ReferenceCyclesEndWithWhatTheOtherMembersSelect) {
  KeyValuePairType* a = prop(u"a", str());
  SimpleReferenceType* self = to(nullptr, u"U");
  // This ties U = {a} | U. Selection goes from U to the union, takes `a` from the object, meets U
  // again on the same path and adds nothing, which leaves exactly one `a`.
  retarget(self, UnionType::create({obj({a}), self}));
  EXPECT_EQ(helper.selectPropertyPairs(self, plain(u"a")), PropertyList{a});

  SimpleReferenceType* alias = to(nullptr, u"A");
  retarget(alias, alias);
  EXPECT_TRUE(helper.selectPropertyPairs(alias, plain(u"a")).empty());

  // A leads to B and B back to A, so the repeat appears only after two steps; comparing a
  // reference with its direct target would not be enough to stop here.
  SimpleReferenceType* first = to(nullptr, u"A");
  SimpleReferenceType* second = to(first, u"B");
  retarget(first, second);
  EXPECT_TRUE(helper.selectPropertyPairs(first, plain(u"a")).empty());

  SimpleReferenceType* bounded = to(nullptr, u"T");
  // The cycle runs through a type parameter's upper bound, and the recursive member stands first
  // in the union. Ending that branch must not end the walk, or the object after it would lose its
  // `a`.
  retarget(bounded, tp(u"T", UnionType::create({bounded, obj({a})})));
  EXPECT_EQ(helper.selectPropertyPairs(bounded, plain(u"a")), PropertyList{a});

  // The same target reached twice, not on one path, is selected twice.
  SimpleReferenceType* shared = to(obj({a}), u"S");
  // Repeats are judged along one path, not over the whole walk. With a single set of visited
  // targets the second `shared` would select nothing and the result would be one `a` instead of
  // two.
  EXPECT_EQ(helper.selectPropertyPairs(UnionType::create({shared, shared}), plain(u"a")),
            (PropertyList{a, a}));
}

TEST_F(TypeHelperSelectionTest, PropertyNamesAndPatternKeys) {
  KeyValuePairType* named = nsProp(u"a", u"urn:x", str());
  const std::optional<QName> q = TypeHelper::propQName(named);
  ASSERT_TRUE(q.has_value());
  EXPECT_EQ(q->name, u"a");
  EXPECT_EQ(q->ns, std::optional<utils::Text>(u"urn:x"));
  EXPECT_FALSE(q->matchesAllNs);
  names.emplace_back(u"b", std::nullopt);
  // The flag must be set before the name's address is handed to the key on the next line. The
  // check after it shows that propQName reports the name with the flag cleared even though the
  // key's own name has it set.
  names.back().matchesAllNs = true;
  KeyValuePairType* marked =
      KeyValuePairType::create(KeyType::create(NameType::create(&names.back()), {}), str(), false, false);
  EXPECT_FALSE(TypeHelper::propQName(marked)->matchesAllNs);

  KeyValuePairType* pattern = patternProp(str());
  // The next two properties are near misses: one has a proper key whose name is a string literal,
  // the other uses a bare name type without the surrounding key type. Neither yields a name, and
  // neither counts as a pattern.
  KeyValuePairType* notAName = KeyValuePairType::create(KeyType::create(str(u"k"), {}), str(), false, false);
  KeyValuePairType* notAKey = KeyValuePairType::create(NameType::create(), str(), false, false);
  struct Case {
    const char* what;
    KeyValuePairType* property;
    bool hasName;
    bool isPattern;
  };
  const std::vector<Case> cases = {
      {"a named key", named, true, false},
      {"the key _", pattern, false, true},
      {"a key whose name is no name type", notAName, false, false},
      {"a key that is no key type", notAKey, false, false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(TypeHelper::propQName(row.property).has_value(), row.hasName);
    // The row's property comes second, behind an ordinary named one, so a pattern key must be
    // found beyond the first place in the list.
    EXPECT_EQ(TypeHelper::hasPatternProperty({named, row.property}), row.isPattern);
  }
  EXPECT_FALSE(TypeHelper::hasPatternProperty({}));
}

TEST_F(TypeHelperSelectionTest, EmptyTypes) {
  // These are attributes of a key, not properties of an object; the last argument makes them
  // optional. They show that a key's attributes can make the enclosing object empty too.
  NameValuePairType* requiredNothing = NameValuePairType::create(NameType::create(), nothing(), false);
  NameValuePairType* optionalNothing = NameValuePairType::create(NameType::create(), nothing(), true);
  struct Case {
    const char* what;
    TarnelType* type;
    bool empty;
  };
  // Empty means that no value can exist. A required part of type Nothing cannot be supplied, which
  // rules out the whole object, also through nesting: `{b: Nothing}` is empty, hence so is `{a:
  // {b: Nothing}}`. An optional part can be left out, and an array of Nothing still has the value
  // `[]`.
  const std::vector<Case> cases = {
      {"Nothing", nothing(), true},
      {"a required property of Nothing", obj({prop(u"a", str()), prop(u"b", nothing())}), true},
      {"an optional property of Nothing", obj({prop(u"a", nothing(), true)}), false},
      {"an empty object", obj({}), false},
      {"a required attribute of Nothing",
       obj({KeyValuePairType::create(key(u"a", {requiredNothing}), str(), false, false)}), true},
      {"an optional attribute of Nothing",
       obj({KeyValuePairType::create(key(u"a", {optionalNothing}), str(), false, false)}), false},
      {"a nested empty object", obj({prop(u"a", obj({prop(u"b", nothing())}))}), true},
      {"a union of Nothings", UnionType::create({nothing(), nothing()}), true},
      {"String", str(), false},
      {"an array of Nothing", ArrayType::create(nothing()), false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(helper.isEmptyType(row.type), row.empty);
  }
}

TEST_F(TypeHelperSelectionTest, SingletonTypes) {
  const VariableConstraints* none = VariableConstraints::createEmpty();
  struct Case {
    const char* what;
    TarnelType* type;
    bool singleton;
  };
  // A type is a singleton when exactly one value fits it. A closed object with an optional Nothing
  // admits just `{}`, and an array of Nothing just `[]`, but a required Nothing admits no value at
  // all and so fails. References are not followed: one to the literal "x" answers false although
  // its target alone answers true.
  const std::vector<Case> cases = {
      {"a string literal", str(u"x"), true},
      {"String", str(), false},
      {"a number literal", num(u"1"), true},
      {"a boolean literal", BooleanType::create(true, none), true},
      {"Boolean", BooleanType::create(std::nullopt, none), false},
      {"Null", NullType::create(), true},
      {"a closed empty object", closed({}), true},
      {"an open empty object", obj({}), false},
      {"a closed object of an optional Nothing", closed({prop(u"a", nothing(), true)}), true},
      {"a closed object of a required Nothing", closed({prop(u"a", nothing())}), false},
      {"a closed object of literals", closed({prop(u"a", str(u"x")), prop(u"b", closed({}))}), true},
      {"a closed object of a String", closed({prop(u"a", str(u"x")), prop(u"b", str())}), false},
      {"an array of Nothing", ArrayType::create(nothing()), true},
      {"an array of String", ArrayType::create(str()), false},
      {"a reference to a literal", to(str(u"x")), false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(helper.isSingletonType(row.type), row.singleton);
  }
}

TEST_F(TypeHelperSelectionTest, ElementTypesOfArrays) {
  TarnelType* s = str();
  TarnelType* n = num();
  // Several arrays give the union of their element types in member order, and Null adds nothing:
  // String[] | Number[] | Null gives String | Number.
  auto* mixed = dyn_cast<UnionType>(helper.getArrayType(
      UnionType::create({ArrayType::create(s), ArrayType::create(n), NullType::create()})));
  ASSERT_NE(mixed, nullptr);
  EXPECT_EQ(mixed->of, (TypeList{s, n}));

  EXPECT_EQ(helper.getArrayType(ArrayType::create(s)), s);
  EXPECT_EQ(helper.getArrayType(to(ArrayType::create(s))), s);
  // With a single array among the members its element type comes back as it is, without a union
  // around it.
  EXPECT_EQ(helper.getArrayType(UnionType::create({str(u"x"), ArrayType::create(s)})), s);
  EXPECT_EQ(helper.getArrayType(UnionType::create({s, NullType::create()})), nullptr);
  // Only the type itself is searched. An array held in a property does not make the object an
  // array.
  EXPECT_EQ(helper.getArrayType(obj({prop(u"a", ArrayType::create(s))})), nullptr);
  EXPECT_EQ(helper.getArrayType(IntersectionType::create({ArrayType::create(s)})), s);
  EXPECT_EQ(helper.getArrayType(IntersectionType::create({})), nullptr);

  // A cycle of references ends with none; the other members still count.
  SimpleReferenceType* alias = to(nullptr, u"A");
  retarget(alias, alias);
  EXPECT_EQ(helper.getArrayType(alias), nullptr);
  SimpleReferenceType* list = to(nullptr, u"L");
  // This ties L = String[] | L: the array gives String, and the second meeting with L gives none,
  // so the answer is String itself.
  retarget(list, UnionType::create({ArrayType::create(s), list}));
  EXPECT_EQ(helper.getArrayType(list), s);
}

TEST_F(TypeHelperSelectionTest, MaterialisationIsRequiredForObjectsWithPropertiesOutsideArraysAndFunctions) {
  ObjectType* withA = obj({prop(u"a", str())});
  SimpleReferenceType* recursive = to(nullptr, u"T");
  // T = String | T[] | T. The string and the array ask for nothing, so the expected true can come
  // only from meeting T again directly. In Tree the sole way back leads through an array, which is
  // not entered, so the walk ends with false.
  retarget(recursive, UnionType::create({str(), ArrayType::create(recursive), recursive}));
  SimpleReferenceType* tree = to(nullptr, u"Tree");
  retarget(tree, UnionType::create({str(), ArrayType::create(tree)}));
  struct Case {
    const char* what;
    TarnelType* type;
    bool required;
  };
  const std::vector<Case> cases = {
      {"an array of objects", ArrayType::create(withA), false},
      {"an object with a property", withA, true},
      {"an empty object", obj({}), false},
      {"String or an object", UnionType::create({str(), withA}), true},
      {"a function returning an object", fn({}, withA), false},
      {"a reference to an object", to(withA), true},
      {"an intersection holding an object", IntersectionType::create({str(), withA}), true},
      {"scalars and Null",
       UnionType::create({str(), num(), NullType::create(),
                          BooleanType::create(std::nullopt, VariableConstraints::createEmpty())}),
       false},
      {"a reference met again while walked", recursive, true},
      {"a reference reached again only inside an array", tree, false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(TypeHelper::requiredMaterialize(row.type), row.required);
  }
}

TEST_F(TypeHelperSelectionTest, TypeParametersAreReplacedByTheirUpperBounds) {
  auto* array = dyn_cast<ArrayType>(TypeHelper::removeTypeParameters(ArrayType::create(tp(u"T", str()))));
  ASSERT_NE(array, nullptr);
  EXPECT_TRUE(isa<StringType>(array->of));
  // A lower bound is no substitute for a missing upper one: the parameter becomes Any, not String.
  EXPECT_TRUE(isa<AnyType>(TypeHelper::removeTypeParameters(tp(u"T", nullptr, str()))));
  // Bounds are followed to the end: T is bounded by U and U by Number, so the property's value
  // becomes Number and not the parameter U.
  auto* chained =
      dyn_cast<ObjectType>(TypeHelper::removeTypeParameters(obj({prop(u"a", tp(u"T", tp(u"U", num())))})));
  ASSERT_NE(chained, nullptr);
  EXPECT_TRUE(isa<NumberType>(chained->properties[0]->value));
  TarnelType* untouched = obj({prop(u"a", str())});
  // A type without parameters comes back as the same object, not as a rebuilt copy.
  EXPECT_EQ(TypeHelper::removeTypeParameters(untouched), untouched);
}

} // namespace
} // namespace korvane::ts
