// Property selection by name and the pairing of the properties of two object types.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "ts/ObjectTypeHelper.h"
#include "ts/TypeHelper.h"
#include "ts/TypeWalkSupport.h"

namespace korvane::ts {
namespace {

using parser::ast::QName;

// Keeps the names that types point to and builds the kinds of properties that the helper treats
// differently: those with a literal name, those matching any name, and those whose key is not a
// KeyType.
class ObjectTypeHelperTest : public test::TypeWalkTest {
 protected:
  const ObjectTypeHelper& helper = ObjectTypeHelper::instance();

  // A name kept alive for the test; `all`: it matches every namespace.
  const QName* qn(const char16_t* local, const char16_t* ns = nullptr, bool all = false) {
    // A null ns leaves the namespace absent, which is a value of its own: such a name differs from
    // one in urn:x, and a selector without a namespace does not match a key that has one.
    qnames.emplace_back(local, ns != nullptr ? std::optional<utils::Text>(ns) : std::nullopt);
    qnames.back().matchesAllNs = all;
    return &qnames.back();
  }
  KeyValuePairType* lit(const QName* name, TarnelType* value, bool optional = false,
                        AttributeList attrs = {}) {
    return KeyValuePairType::create(KeyType::create(NameType::create(name), std::move(attrs)), value,
                                    optional, false);
  }
  // The name type is created without a name, which is how a key that matches any name is written.
  KeyValuePairType* pattern(TarnelType* value, bool optional = false) {
    return KeyValuePairType::create(KeyType::create(NameType::create(), {}), value, optional, false);
  }
  // A property whose key is not a KeyType.
  KeyValuePairType* other(const char16_t* keyText, TarnelType* value) {
    return KeyValuePairType::create(StringType::create(utils::Text(keyText)), value, false, false);
  }
  NameValuePairType* attr(const QName* name, TarnelType* value) {
    return NameValuePairType::create(NameType::create(name), value, false);
  }
  // A new default: optional, not repeated, any name, no attributes, of the value's kind.
  static void expectNewDefault(const TarnelType* side, TypeKind valueKind) {
    // A failed ASSERT leaves only this helper; the calling test carries on with its next
    // statement.
    const auto* p = dyn_cast<KeyValuePairType>(side);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->optional);
    EXPECT_FALSE(p->repeated);
    EXPECT_EQ(p->value->kind(), valueKind);
    const auto* key = dyn_cast<KeyType>(p->key);
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->attrs.empty());
    const auto* name = dyn_cast<NameType>(key->name);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->value, nullptr);
  }

  // A deque, because adding at its end leaves existing elements where they are. The types hold
  // pointers to these names, and a vector would move them as it grows.
  std::deque<QName> qnames;
};

TEST_F(ObjectTypeHelperTest, SelectionTakesTheFirstLiteralMatch) {
  const QName* plainA = qn(u"a");
  KeyValuePairType* inY = lit(qn(u"a", u"urn:y"), StringType::create());
  KeyValuePairType* plain = lit(plainA, NumberType::create());
  KeyValuePairType* anyName = pattern(BinaryType::create());
  // The key text equals the local name asked for, to show that a key which is not a KeyType is
  // passed over even then.
  KeyValuePairType* otherKey = other(u"a", NullType::create());
  struct Case {
    const char* what;
    const QName* selector;
    PropertyList properties;
    KeyValuePairType* expected;
  };
  // Pattern properties are not an answer here, neither as a fallback nor when they come first. The
  // order of the list matters once two literal names match: the selector for every namespace takes
  // inY because it stands before plain.
  const Case cases[] = {
      {"an empty list", plainA, {}, nullptr},
      {"pattern and other properties only", plainA, {anyName, otherKey}, nullptr},
      {"a pattern property before the literal one", plainA, {anyName, plain}, plain},
      {"every namespace: the first of the two", qn(u"a", nullptr, true), {inY, plain}, inY},
      {"no namespace: only the plain one", plainA, {inY, plain}, plain},
      {"another namespace", qn(u"a", u"urn:x"), {inY}, nullptr},
      {"the same namespace", qn(u"a", u"urn:y"), {plain, inY}, inY},
      {"local names compare case-sensitively", qn(u"A", nullptr, true), {plain}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(helper.selectProperty(*c.selector, c.properties), c.expected);
    ObjectType* object = ObjectType::create(c.properties, false, false);
    // The value lookup has to agree with the property lookup in each row, including null when
    // nothing matches.
    EXPECT_EQ(helper.selectPropertyValue(*c.selector, *object), c.expected ? c.expected->value : nullptr);
  }
}

TEST_F(ObjectTypeHelperTest, AKeyNameMatchingEveryNamespaceIsRebuiltUnderTheSelector) {
  AttributeList attrs{attr(qn(u"x"), StringType::create())};
  TarnelType* value = NumberType::create();
  // Optional and repeated are both set, so that losing either one in the rebuilt property would
  // show.
  KeyValuePairType* wild = KeyValuePairType::create(
      KeyType::create(NameType::create(qn(u"a", nullptr, true)), attrs), value, true, true);
  wild->label(u"wild");
  PropertyList properties{wild};
  const QName* selector = qn(u"a", u"urn:x");

  KeyValuePairType* found = helper.selectProperty(*selector, properties);
  ASSERT_NE(found, nullptr);
  // The key could stand for any namespace, so the answer is a new property with a key for the name
  // asked for, and the property in the list is not handed out.
  ASSERT_NE(found, wild);
  const auto* key = cast<KeyType>(found->key);
  // The new key points at the caller's selector, so the selector has to live as long as the
  // property that was found.
  EXPECT_EQ(cast<NameType>(key->name)->value, selector); // the selector itself, not a copy
  EXPECT_EQ(key->attrs, attrs);
  EXPECT_EQ(found->value, value);
  EXPECT_TRUE(found->optional);
  EXPECT_TRUE(found->repeated);
  EXPECT_EQ(found->rawLabel(), nullptr); // nothing of the match's attributes
  // The value is shared by both properties but has a single link to its key, and the rebuild
  // redirects that link. After a lookup it no longer leads to the key of the property in the list.
  EXPECT_EQ(value->parentKey(), key);    // the shared value names its new key
  EXPECT_EQ(properties.front(), wild);
  EXPECT_TRUE(cast<NameType>(cast<KeyType>(wild->key)->name)->value->matchesAllNs);
  // Asking for the value alone gives the shared value itself, not a copy.
  EXPECT_EQ(helper.selectPropertyValue(*selector, *ObjectType::create(properties, false, false)), value);
}

TEST_F(ObjectTypeHelperTest, AttributesAreSelectedByExactNameOnly) {
  NameValuePairType* inX = attr(qn(u"a", u"urn:x"), StringType::create());
  NameValuePairType* plain = attr(qn(u"a"), NumberType::create());
  NameValuePairType* unnamed = NameValuePairType::create(NameType::create(), BinaryType::create(), false);
  struct Case {
    const char* what;
    const QName* selector;
    AttributeList attributes;
    NameValuePairType* expected;
  };
  // Attributes are stricter than properties. With a selector for every namespace and a namespaced
  // entry in front, the property lookup takes the namespaced one, while this lookup skips it and
  // finds the one without a namespace.
  const Case cases[] = {
      {"every namespace finds only the one without namespace", qn(u"a", nullptr, true), {inX, plain}, plain},
      {"every namespace, none without namespace", qn(u"a", nullptr, true), {inX}, nullptr},
      {"the namespace", qn(u"a", u"urn:x"), {plain, inX}, inX},
      {"an unnamed attribute never matches", qn(u"a"), {unnamed}, nullptr},
      {"no attributes", qn(u"a"), {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(helper.selectAttribute(*c.selector, c.attributes), c.expected);
  }
}

TEST_F(ObjectTypeHelperTest, MatchingPairsNamesLeftFirstThenTheDefaults) {
  // Two empty sides give no pair, whichever way the sides are closed.
  EXPECT_TRUE(helper.matchAllProperties({}, {}, false, false).empty());

  KeyValuePairType* a = lit(qn(u"a"), StringType::create());
  // The default put in for a missing property depends on the side that lacks it: Nothing if that
  // side is closed, because it admits no further property, and Any if it is open.
  for (const bool closed : {true, false}) {
    SCOPED_TRACE(closed ? "closed left" : "open left");
    const PropertyPairList pairs = helper.matchAllProperties({}, {a}, closed, false);
    ASSERT_EQ(pairs.size(), 1u);
    expectNewDefault(pairs[0].left, closed ? TypeKind::NothingType : TypeKind::AnyType);
    EXPECT_EQ(pairs[0].right, a);
  }

  KeyValuePairType* leftB = lit(qn(u"b"), StringType::create());
  KeyValuePairType* rightB = lit(qn(u"b"), NumberType::create());
  KeyValuePairType* c = lit(qn(u"c"), BinaryType::create());
  KeyValuePairType* again = lit(qn(u"a"), NullType::create());
  // Left is open and right is closed. Names are taken from the left in list order and then those
  // found only on the right, which gives a, b, c. The property a has no partner on the closed
  // right side and gets Nothing; c has none on the open left side and gets Any. The second a adds
  // no pair.
  const PropertyPairList pairs = helper.matchAllProperties({a, leftB, again}, {rightB, c}, false, true);
  ASSERT_EQ(pairs.size(), 3u); // no pattern property: no default pair
  EXPECT_EQ(pairs[0].left, a); // the first of the two `a`
  expectNewDefault(pairs[0].right, TypeKind::NothingType);
  EXPECT_EQ(pairs[1].left, leftB);
  EXPECT_EQ(pairs[1].right, rightB);
  expectNewDefault(pairs[2].left, TypeKind::AnyType);
  EXPECT_EQ(pairs[2].right, c);
}

TEST_F(ObjectTypeHelperTest, ARequiredPatternPropertyStandsInAsAnOptionalCopyAndTheInputStaysAsItWas) {
  KeyValuePairType* anyName = pattern(StringType::create());
  ObjectType* left = ObjectType::create({anyName}, false, false);
  // Equal to left but built separately, so it can serve as the reference for the state before the
  // call.
  ObjectType* before = ObjectType::create({pattern(StringType::create())}, false, false);
  const int32_t hashBefore = left->hashCode();
  KeyValuePairType* c = lit(qn(u"c"), NumberType::create());

  // The name c is missing on the left, where the pattern property can take its place. That makes
  // one pair for c and one default pair for the pattern property itself.
  const PropertyPairList pairs = helper.matchAllProperties(left->properties, {c}, false, false);
  ASSERT_EQ(pairs.size(), 2u);
  const auto* standIn = dyn_cast<KeyValuePairType>(pairs[0].left);
  ASSERT_NE(standIn, nullptr);
  // A required c is paired with a copy that is optional. Key and value are shared with the pattern
  // property, so optional is all that differs.
  EXPECT_NE(standIn, anyName);
  EXPECT_TRUE(standIn->optional);
  EXPECT_EQ(standIn->key, anyName->key);
  EXPECT_EQ(standIn->value, anyName->value);
  EXPECT_EQ(pairs[0].right, c);
  EXPECT_EQ(pairs[1].left, standIn); // the default pair holds the same stand-in
  expectNewDefault(pairs[1].right, TypeKind::AnyType);

  EXPECT_FALSE(anyName->optional);
  // Setting optional on the original instead of on a copy would make left unequal to before and
  // could change its hash, which breaks lookups in tables that already hold it.
  EXPECT_TRUE(left->equals(before));
  EXPECT_EQ(left->hashCode(), hashBefore);
  EXPECT_EQ(left->hashCode(), before->hashCode());

  // Standing in for an optional property only, the pattern property itself is paired.
  const PropertyPairList optionalOnly =
      helper.matchAllProperties(left->properties, {lit(qn(u"d"), NumberType::create(), true)}, false, false);
  // The property d is optional, so no copy is needed and both pairs hold the original object.
  ASSERT_EQ(optionalOnly.size(), 2u);
  EXPECT_EQ(optionalOnly[0].left, anyName);
  EXPECT_EQ(optionalOnly[1].left, anyName);
}

TEST_F(ObjectTypeHelperTest, NamesMatchingEveryNamespaceAndOtherPropertiesMakePairsOfTheirOwn) {
  // A wildcard key name contributes no name: it is paired only when a name of the other side
  // selects it, and then rebuilt under that name.
  KeyValuePairType* wild = lit(qn(u"a", nullptr, true), StringType::create());
  KeyValuePairType* a = lit(qn(u"a", u"urn:x"), StringType::create(u"x"));
  // The name comes from the right side and selects the wildcard on the left. One pair results, and
  // the wildcard adds no second one for itself.
  const PropertyPairList selected = helper.matchAllProperties({wild}, {a}, false, false);
  ASSERT_EQ(selected.size(), 1u);
  const auto* rebuilt = dyn_cast<KeyValuePairType>(selected[0].left);
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_NE(rebuilt, wild);
  EXPECT_EQ(*cast<NameType>(cast<KeyType>(rebuilt->key)->name)->value, *qn(u"a", u"urn:x"));
  EXPECT_EQ(selected[0].right, a);
  // The right side offers no name here, so nothing selects the wildcard and it drops out of the
  // result altogether.
  EXPECT_TRUE(helper.matchAllProperties({wild}, {}, false, false).empty());

  // Other properties with structurally equal keys form one group per side.
  KeyValuePairType* k1 = other(u"k", StringType::create());
  KeyValuePairType* k2 = other(u"k", NumberType::create());
  KeyValuePairType* m = other(u"m", BinaryType::create());
  KeyValuePairType* rightK = other(u"k", NullType::create());
  // Groups stand where their first member stood: k1 and k2 make the first one although m lies
  // between them, and m makes the second. The right side is open, so the missing partner of m is
  // Any.
  const PropertyPairList groups = helper.matchAllProperties({k1, m, k2}, {rightK}, false, false);
  ASSERT_EQ(groups.size(), 2u);
  // Two properties in a group are joined in an intersection, in list order. A group of one, like m
  // or rightK, is the property itself without a wrapper.
  const auto* joined = dyn_cast<IntersectionType>(groups[0].left);
  ASSERT_NE(joined, nullptr);
  EXPECT_EQ(joined->of, (TypeList{k1, k2}));
  EXPECT_EQ(groups[0].right, rightK);
  EXPECT_EQ(groups[1].left, m);
  expectNewDefault(groups[1].right, TypeKind::AnyType);
}

TEST_F(ObjectTypeHelperTest, MatchingLeftPairsExpectedPropertiesWithWhatTheySelect) {
  const QName* nameA = qn(u"a");
  KeyValuePairType* expectedA = lit(nameA, StringType::create());
  KeyValuePairType* actualA = lit(qn(u"a"), StringType::create());
  KeyValuePairType* actualB = lit(qn(u"b"), NumberType::create());
  KeyValuePairType* requiredPattern = pattern(AnyType::create());
  KeyValuePairType* optionalPattern = pattern(AnyType::create(), true);
  KeyValuePairType* expectedOther = other(u"k", StringType::create());
  KeyValuePairType* actualOther = other(u"k", StringType::create());
  using Pairs = ExpectedPropertyPairList;
  // In a pair, a null expected side marks an actual property that nothing claimed, and a null
  // actual side marks an expected property that found nothing.
  struct Case {
    const char* what;
    PropertyList expected;
    PropertyList actual;
    bool substitution;
    Pairs pairs;
  };
  // Literal properties are paired before the pattern property even when the pattern is listed
  // first, so the pattern gets only what they leave over. Left empty-handed, a required pattern
  // still makes a pair with null and an optional one makes none. While substituting, a property
  // whose key is not a KeyType is left out on both sides: it gives no pair even with an equal
  // partner.
  const Case cases[] = {
      {"an unclaimed actual property without expected pattern",
       {expectedA},
       {actualA, actualB},
       false,
       {{expectedA, actualA}, {nullptr, actualB}}},
      {"a required pattern property with nothing left to claim",
       {requiredPattern, expectedA},
       {actualA},
       false,
       {{expectedA, actualA}, {requiredPattern, nullptr}}},
      {"an optional pattern property adds nothing",
       {optionalPattern, expectedA},
       {actualA},
       false,
       {{expectedA, actualA}}},
      {"the pattern property claims the rest",
       {requiredPattern},
       {actualB},
       false,
       {{requiredPattern, actualB}}},
      {"a key that is not a KeyType, compared structurally",
       {expectedOther},
       {other(u"j", StringType::create())},
       false,
       {{expectedOther, nullptr}}},
      {"a key that is not a KeyType while substituting", {expectedOther}, {actualOther}, true, {}},
      {"a missing literal", {expectedA}, {}, false, {{expectedA, nullptr}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Pairs pairs = helper.matchLeftProperties(c.expected, c.actual, c.substitution);
    // Stops the test on a different count, since the loop below reads both lists with the same
    // index.
    ASSERT_EQ(pairs.size(), c.pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i) {
      EXPECT_EQ(pairs[i].expected, c.pairs[i].expected) << i;
      EXPECT_EQ(pairs[i].actual, c.pairs[i].actual) << i;
    }
  }

  // The structural key comparison finds an equal key (the actual one as left operand).
  KeyValuePairType* equalKey = other(u"k", NumberType::create());
  // The values differ, String against Number, and the pair is still found: the keys alone decide.
  const Pairs keyed = helper.matchLeftProperties({expectedOther}, {equalKey}, false);
  ASSERT_EQ(keyed.size(), 1u);
  EXPECT_EQ(keyed[0].actual, equalKey);

  // A wildcard actual property selected by name appears twice: rebuilt, and itself unclaimed.
  KeyValuePairType* wild = lit(qn(u"a", nullptr, true), StringType::create());
  KeyValuePairType* inX = lit(qn(u"a", u"urn:x"), StringType::create());
  // The literal selects the wildcard and receives a rebuilt property. That object is not in the
  // actual list, so the wildcard itself still counts as unclaimed and goes to the pattern
  // property. One actual property thus appears in two pairs.
  const Pairs twice = helper.matchLeftProperties({requiredPattern, inX}, {wild}, false);
  ASSERT_EQ(twice.size(), 2u);
  EXPECT_EQ(twice[0].expected, inX);
  ASSERT_NE(twice[0].actual, nullptr);
  EXPECT_NE(twice[0].actual, wild);
  EXPECT_EQ(twice[1].expected, requiredPattern);
  EXPECT_EQ(twice[1].actual, wild);
  // Only the property itself has a position in the actual list; the rebuilt one has none.
  EXPECT_EQ(twice[0].actualPosition, UINT32_MAX);
  // The wildcard is the first and only element of the actual list. UINT32_MAX, seen in the other
  // pair, stands for no position and must not be used as an index.
  EXPECT_EQ(twice[1].actualPosition, 0u);
}

// A literal pair is marked first of its name when no expected property before it could take an
// actual property of that name: no pattern or other property, no literal of the same local name
// (whatever its namespace, and whether or not it selected anything).
TEST_F(ObjectTypeHelperTest, LiteralPairsTellWhetherTheyAreFirstOfTheirName) {
  KeyValuePairType* actualA = lit(qn(u"a"), StringType::create());
  KeyValuePairType* actualB = lit(qn(u"b"), StringType::create());
  KeyValuePairType* expectedA = lit(qn(u"a"), StringType::create());
  KeyValuePairType* secondA = lit(qn(u"a"), NumberType::create());
  KeyValuePairType* expectedB = lit(qn(u"b"), StringType::create());
  KeyValuePairType* aInX = lit(qn(u"a", u"urn:x"), StringType::create());
  struct Case {
    const char* what;
    PropertyList expected;
    // Pairs with a null side are left out, so the number of flags can differ from the number of
    // expected properties.
    std::vector<bool> firstOfName; // of the pairs whose actual side is actualA, then actualB
  };
  // With a listed twice, both literals select the same actual property: three pairs result, and
  // the second is not the first of its name. The literal in urn:x finds no partner and gives no
  // flag, yet it still takes the mark from the a behind it. A pattern property in front clears the
  // mark for every literal after it, even though this one claims nothing. The other property
  // stands between a and b, so a keeps its mark and b loses it.
  const Case cases[] = {
      {"distinct names", {expectedA, expectedB}, {true, true}},
      {"the same local name twice", {expectedA, secondA, expectedB}, {true, false, true}},
      {"another namespace that selects nothing comes first", {aInX, expectedA, expectedB}, {false, true}},
      {"a pattern property comes first",
       {pattern(AnyType::create(), true), expectedA, expectedB},
       {false, false}},
      {"an other property comes first",
       {expectedA, other(u"k", AnyType::create()), expectedB},
       {true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<bool> flags;
    // Runs in substitution mode, where the property with the key k adds no pair and affects just
    // the marks of what follows.
    for (const ExpectedPropertyPair& pair : helper.matchLeftProperties(c.expected, {actualA, actualB}, true))
      if (pair.expected != nullptr && pair.actual != nullptr)
        flags.push_back(pair.firstOfName);
    EXPECT_EQ(flags, c.firstOfName);
  }
}

} // namespace
} // namespace korvane::ts
