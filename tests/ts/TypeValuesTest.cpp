/*
 * These tests pin down the value behaviour of the type objects: equality, hash codes, base types,
 * clones, the indexed view of fields, and the attributes set on top of them. Many of them follow
 * one pattern: a type is loaded with attributes by the fixture, then compared with, or cloned
 * into, a plain one to show which parts count as its value. The kinds without fields are driven
 * through a shared table of factories, while kinds with fields are spelled out case by case.
 * Metadata comes last, where an absent list and a present but empty one are told apart through the
 * raw accessors.
 */
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "parser/ast/NameIdentifier.h"
#include "ts/Metadata.h"
#include "ts/PlainTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/TypeTestSupport.h"

namespace korvane::ts {
namespace {

using test::u8;
using Factory = std::function<TarnelType*()>;

// The prefix does double duty: it is the expected product prefix and also the text whose hash the
// kind must return. The factory is called anew wherever a test needs a second, distinct object of
// the same kind.
struct FieldlessKind {
  TypeKind kind;
  const char* prefix;
  Factory make;
};

// Built on the first call and kept for the whole run, so it stores factories and not types, which
// would otherwise be carried from one test into the next.
const std::vector<FieldlessKind>& fieldlessKinds() {
  static const std::vector<FieldlessKind> kinds = {
      {TypeKind::AnyType, "AnyType", [] { return AnyType::create(); }},
      {TypeKind::NothingType, "NothingType", [] { return NothingType::create(); }},
      {TypeKind::NullType, "NullType", [] { return NullType::create(); }},
      {TypeKind::BinaryType, "BinaryType", [] { return BinaryType::create(); }},
      {TypeKind::RegexType, "RegexType", [] { return RegexType::create(); }},
      {TypeKind::RangeType, "RangeType", [] { return RangeType::create(); }},
      {TypeKind::DateTimeType, "DateTimeType", [] { return DateTimeType::create(); }},
      {TypeKind::LocalDateTimeType, "LocalDateTimeType", [] { return LocalDateTimeType::create(); }},
      {TypeKind::LocalDateType, "LocalDateType", [] { return LocalDateType::create(); }},
      {TypeKind::LocalTimeType, "LocalTimeType", [] { return LocalTimeType::create(); }},
      {TypeKind::TimeType, "TimeType", [] { return TimeType::create(); }},
      {TypeKind::TimeZoneType, "TimeZoneType", [] { return TimeZoneType::create(); }},
      {TypeKind::PeriodType, "PeriodType", [] { return PeriodType::create(); }},
  };
  return kinds;
}

// The 31-polynomial text hash, written out independently of the library's.
int32_t javaTextHash(const std::string& s) {
  // Unsigned arithmetic wraps modulo 2^32, which the hash relies on; the same overflow in a signed
  // integer would be undefined. For "ab" the loop gives 31 * 97 + 98 = 3105.
  uint32_t h = 0;
  for (char c : s)
    h = 31u * h + static_cast<unsigned char>(c);
  // Values from 2^31 upwards come out negative. "NullType" reaches 2453279105, which becomes
  // -1841688191, the constant expected in KnownHashValues.
  return static_cast<int32_t>(h);
}

// The two helpers are counterparts: one sets the attributes that surround a type's value, the
// other checks that a type carries none of them. A new attribute that clones must drop belongs in
// both.
class TypeValuesTest : public test::TypeTest {
 protected:
  // Labelled, optional, located, with metadata, constraints and a parent key.
  TarnelType* decorate(TarnelType* t) {
    // Works on the object it is given and returns the same pointer, so a call can wrap a factory
    // call in place. The setters used here must not change the value, since callers compare the
    // result with an undecorated type.
    t->label(u"L")->markOptional()->withLocation(at(3, 9));
    t->withMetadata(Metadata::create(u"m", UnknownMetadataValue::create(at(1, 2))));
    t->withMetadataConstraint(MetadataConstraint::create(u"c", u"v"));
    t->setParentKey(AnyType::create());
    return t;
  }
  // Reads the raw metadata pointers because metadata() looks empty both when the list is absent
  // and when it is present without entries. The label check holds only for kinds that have no
  // default label.
  void expectInitialAttributes(const TarnelType* t) {
    EXPECT_FALSE(t->label());
    EXPECT_FALSE(t->isOptional());
    EXPECT_TRUE(t->location().isUnknownSingleton());
    EXPECT_EQ(t->rawMetadata(), nullptr);
    EXPECT_EQ(t->rawMetadataConstraints(), nullptr);
    EXPECT_EQ(t->parentKey(), nullptr);
  }
};

// Adding or removing a kind breaks the count here on purpose, so that the change is noticed. The
// rest samples the table and the casts built on it.
TEST_F(TypeValuesTest, KindTableListsEveryKindOnceWithItsClassName) {
  EXPECT_EQ(TYPE_KIND_COUNT, 32);
  EXPECT_EQ(u8(typeKindName(TypeKind::AnyType)), "AnyType");
  EXPECT_EQ(u8(typeKindName(TypeKind::BooleanType)), "BooleanType");
  // The families are a bit mask, so membership is tested with & and not by comparing values. A
  // type parameter stays outside the reference family although it too is written as a name.
  EXPECT_TRUE(typeKindFamilies(TypeKind::SimpleReferenceType) & typefamily::Reference);
  EXPECT_TRUE(typeKindFamilies(TypeKind::TypeSelectorType) & typefamily::Reference);
  EXPECT_FALSE(typeKindFamilies(TypeKind::TypeParameter) & typefamily::Reference);
  EXPECT_TRUE(isa<AnyType>(AnyType::create()));
  EXPECT_FALSE(isa<AnyType>(NothingType::create()));
  // A null pointer is of no kind: isa answers false instead of reading through it.
  EXPECT_FALSE(isa<AnyType>(static_cast<TarnelType*>(nullptr)));
  EXPECT_EQ(dyn_cast<StringType>(NumberType::create()), nullptr);
  // LiteralTextType is a class that a NumberType also belongs to, so this cast succeeds where the
  // cast to the sibling StringType gives null.
  EXPECT_NE(dyn_cast<LiteralTextType>(NumberType::create()), nullptr);
}

// Equality is checked in both directions between a decorated and a plain object, so an attribute
// that leaked into either side's comparison would show. The inner loop then pits each of the 13
// kinds against the 12 others.
TEST_F(TypeValuesTest, FieldlessKindsEqualTheirOwnKindOnlyAndHashTheirName) {
  for (const auto& a : fieldlessKinds()) {
    SCOPED_TRACE(a.prefix);
    TarnelType* decorated = decorate(a.make());
    TarnelType* fresh = a.make();
    EXPECT_EQ(decorated->kind(), a.kind);
    EXPECT_EQ(u8(decorated->productPrefix()), a.prefix);
    EXPECT_TRUE(decorated->equals(fresh));
    EXPECT_TRUE(fresh->equals(decorated));
    // The expected value comes from the name alone, so a label, location or metadata entry that
    // entered the hash would fail here.
    EXPECT_EQ(decorated->hashCode(), javaTextHash(a.prefix));
    EXPECT_EQ(fresh->hashCode(), decorated->hashCode());
    EXPECT_FALSE(fresh->equals(nullptr));
    for (const auto& b : fieldlessKinds()) {
      if (b.kind != a.kind) {
        EXPECT_FALSE(fresh->equals(b.make())) << b.prefix;
      }
    }
  }
}

// Literal numbers guard against the library and javaTextHash drifting in the same way, which a
// comparison of the two could not reveal.
TEST_F(TypeValuesTest, KnownHashValues) {
  TarnelType* any = decorate(AnyType::create());
  EXPECT_EQ(any->hashCode(), 821772070);
  EXPECT_EQ(AnyType::create()->hashCode(), 821772070);
  EXPECT_EQ(NothingType::create()->hashCode(), 536470663);
  EXPECT_EQ(NullType::create()->hashCode(), -1841688191);
  // A kind with one field: seed, one block step, finalisation over 1.
  EXPECT_EQ(TypeType::create(AnyType::create())->hashCode(), 729111307);
}

// For these kinds the base type is the very same object, so its label is still visible through it,
// whereas a clone is a new object that equals the source but starts without its attributes.
TEST_F(TypeValuesTest, FieldlessKindsBaseTypeIsTheReceiverAndCloneIsFresh) {
  for (const auto& k : fieldlessKinds()) {
    SCOPED_TRACE(k.prefix);
    TarnelType* t = decorate(k.make());
    EXPECT_EQ(t->baseType(), t);
    EXPECT_EQ(*t->baseType()->label(), u"L");
    TarnelType* c = t->cloneType();
    EXPECT_NE(c, t);
    EXPECT_EQ(c->kind(), k.kind);
    EXPECT_TRUE(c->equals(t));
    expectInitialAttributes(c);
    EXPECT_EQ(t->productArity(), 0);
    EXPECT_TRUE(t->productIterator().empty());
    EXPECT_FALSE(t->defaultLabel());
  }
}

// Valid indices run from 0 to arity - 1. The cases sit just outside: 0 for arity 0, 1 for arity 1,
// 2 for the two fields of a namespace, and -1 below the range.
TEST_F(TypeValuesTest, ProductElementOutOfRangeFailsWithTheIndex) {
  struct Case {
    TarnelType* type;
    int index;
  };
  const std::vector<Case> cases = {
      {AnyType::create(), 0},
      {PeriodType::create(), 0},
      {StringType::create(u"a"), 1},
      {NumberType::create(), -1},
      {NamespaceType::create(u"p", nullptr), 2},
      {TypeType::create(AnyType::create()), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(c.type->productPrefix()));
    test::expectProductIndexFailure(c.type, c.index);
  }
}

// The flag is a note on one object and not part of its value: two nulls that differ in it are
// equal and hash alike, and a clone starts with it off.
TEST_F(TypeValuesTest, NullSelectionMissStaysOutOfEqualityAndClones) {
  NullType* n = NullType::create();
  n->setSelectionMiss(true);
  EXPECT_TRUE(n->selectionMiss());
  EXPECT_TRUE(n->equals(NullType::create()));
  EXPECT_EQ(n->hashCode(), NullType::create()->hashCode());
  EXPECT_FALSE(cast<NullType>(n->cloneType())->selectionMiss());
}

TEST_F(TypeValuesTest, ScalarEqualityComparesValuesExactly) {
  // NameType keeps the address it is given, so these names must live as long as the types made
  // from them. They differ in one respect each: a2 only in its match flag, aNs only in its
  // namespace.
  parser::ast::QName a(u"a", std::nullopt), a2(u"a", std::nullopt), aNs(u"a", u"urn:x");
  a2.matchesAllNs = true;
  UriType* u1 = UriType::create(u"u");
  // Same text as u1 but another label and optionality, which lets the namespace case show that
  // nested types are compared by value too. The cast turns the end of the setter chain back into a
  // UriType pointer.
  UriType* u2 = cast<UriType>(UriType::create(u"u")->label(u"other")->markOptional());
  // Numbers are compared by their text and not by their numeric value, so 1 differs from 1.0 and
  // 10 from 1e1. An absent value equals only another absent one.
  const std::vector<test::EqualityCase<TarnelType>> cases = {
      {"numbers 1 and 1.0", NumberType::create(u"1"), NumberType::create(u"1.0"), false},
      {"numbers 10 and 1e1", NumberType::create(u"10"), NumberType::create(u"1e1"), false},
      {"numbers 1 and 1", NumberType::create(u"1"), NumberType::create(u"1"), true},
      {"strings differ in case", StringType::create(u"a"), StringType::create(u"A"), false},
      {"string and value-less string", StringType::create(u"a"), StringType::create(), false},
      {"two value-less strings", StringType::create(), StringType::create(), true},
      {"decorated string a and plain a", decorate(StringType::create(u"a")), StringType::create(u"a"), true},
      {"string and number of one text", StringType::create(u"1"), NumberType::create(u"1"), false},
      {"string and uri of one text", StringType::create(u"x"), UriType::create(u"x"), false},
      {"name without value and name a", NameType::create(), NameType::create(&a), false},
      {"names a whatever the match flag", NameType::create(&a), NameType::create(&a2), true},
      {"names a with and without namespace", NameType::create(&a), NameType::create(&aNs), false},
      {"namespaces over differently decorated uris", NamespaceType::create(u"p", u1),
       NamespaceType::create(u"p", u2), true},
      {"namespace with and without uri", NamespaceType::create(u"p", nullptr),
       NamespaceType::create(u"p", u1), false},
      {"namespaces with other prefixes", NamespaceType::create(u"p", u1), NamespaceType::create(u"q", u1),
       false},
      {"Type over two Any values", TypeType::create(AnyType::create()), TypeType::create(AnyType::create()),
       true},
      {"Type over Any and Nothing", TypeType::create(AnyType::create()),
       TypeType::create(NothingType::create()), false},
      {"date-time and local date-time", DateTimeType::create(), LocalDateTimeType::create(), false},
      {"time and local time", TimeType::create(), LocalTimeType::create(), false},
  };
  test::expectEqualityTable(cases);
}

TEST_F(TypeValuesTest, KindsWithEqualFieldsHashAlikeButDiffer) {
  // The kind's name does not enter the hash of a kind with fields.
  TarnelType* s = StringType::create(u"x");
  TarnelType* u = UriType::create(u"x");
  // Equal hashes across kinds are allowed, so equals has to check the kind itself and cannot rest
  // on the hash.
  EXPECT_EQ(s->hashCode(), u->hashCode());
  EXPECT_FALSE(s->equals(u));
  // An absent optional field hashes as 0.
  EXPECT_EQ(StringType::create()->hashCode(), NumberType::create()->hashCode());
}

// Strings and numbers widen to a new type without a value on every call, while the other scalars
// return themselves. Code that writes to a base type therefore changes the original in the second
// group only.
TEST_F(TypeValuesTest, ScalarBaseTypes) {
  TarnelType* s = decorate(StringType::create(u"abc"));
  TarnelType* b1 = s->baseType();
  TarnelType* b2 = s->baseType();
  EXPECT_NE(b1, b2);
  EXPECT_TRUE(b1->equals(b2));
  EXPECT_TRUE(b1->equals(StringType::create()));
  expectInitialAttributes(b1);
  TarnelType* plainString = StringType::create();
  // Even with no value to drop, the result is a separate object, so callers need not distinguish
  // the two situations.
  EXPECT_NE(plainString->baseType(), plainString);
  TarnelType* plainNumber = NumberType::create(u"2");
  EXPECT_NE(plainNumber->baseType(), plainNumber);
  EXPECT_FALSE(cast<NumberType>(plainNumber->baseType())->value);

  parser::ast::QName a(u"a", std::nullopt);
  // The casts give the braced list one element type, which the range-based loop needs.
  for (TarnelType* self :
       {static_cast<TarnelType*>(UriType::create(u"x")), static_cast<TarnelType*>(NameType::create(&a)),
        static_cast<TarnelType*>(NamespaceType::create(u"p", UriType::create(u"u"))),
        static_cast<TarnelType*>(TypeType::create(AnyType::create()))}) {
    SCOPED_TRACE(u8(self->productPrefix()));
    EXPECT_EQ(self->baseType(), self);
    self->baseType()->label(u"set on the base");
    EXPECT_EQ(*self->label(), u"set on the base");
  }
}

// Clones are shallow: nested types and names are the same pointers as in the source, so a change
// to a nested type is seen through both. Only the outer object's attributes are reset.
TEST_F(TypeValuesTest, ScalarClonesShareFieldsAndStartFresh) {
  parser::ast::QName a(u"a", std::nullopt);
  AnyType* any = AnyType::create();
  UriType* uri = UriType::create(u"u");
  auto* typeClone = cast<TypeType>(decorate(TypeType::create(any))->cloneType());
  EXPECT_EQ(typeClone->t, any);
  expectInitialAttributes(typeClone);
  EXPECT_EQ(cast<NameType>(NameType::create(&a)->cloneType())->value, &a);
  EXPECT_EQ(cast<NamespaceType>(NamespaceType::create(u"p", uri)->cloneType())->ns, uri);
  TarnelType* uriClone = UriType::create(u"u")->markOptional()->cloneType();
  EXPECT_FALSE(uriClone->isOptional());
  EXPECT_EQ(*cast<UriType>(uriClone)->value, u"u");
}

// Elements come back in a variant whose alternative depends on the field: text, type pointer, or
// name pointer. An absent optional value is the monostate alternative and still counts towards the
// arity, so asking for it is not an index failure.
TEST_F(TypeValuesTest, ScalarProductView) {
  parser::ast::QName a(u"a", std::nullopt);
  AnyType* any = AnyType::create();
  UriType* uri = UriType::create(u"u");
  NamespaceType* ns = NamespaceType::create(u"p", uri);
  EXPECT_EQ(ns->productArity(), 2);
  EXPECT_EQ(std::get<utils::Text>(ns->productElement(0)), u"p");
  EXPECT_EQ(std::get<TarnelType*>(ns->productElement(1)), uri);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(StringType::create()->productElement(0)));
  EXPECT_EQ(std::get<utils::Text>(NumberType::create(u"1.5")->productElement(0)), u"1.5");
  EXPECT_EQ(std::get<const parser::ast::QName*>(NameType::create(&a)->productElement(0)), &a);
  EXPECT_EQ(std::get<TarnelType*>(TypeType::create(any)->productElement(0)), any);
  EXPECT_EQ(TypeType::create(any)->productIterator().size(), 1u);
  for (TarnelType* t : {static_cast<TarnelType*>(StringType::create(u"v")), static_cast<TarnelType*>(ns),
                        static_cast<TarnelType*>(TypeType::create(any))})
    EXPECT_FALSE(t->defaultLabel());
}

TEST_F(TypeValuesTest, LabelFallsBackToTheDefaultLabel) {
  TarnelType* t = AnyType::create();
  EXPECT_FALSE(t->label());
  EXPECT_EQ(t->label(u"Name"), t);
  EXPECT_EQ(*t->label(), u"Name");
  // An empty optional removes the label, after which reading it gives nothing again because this
  // kind has no default label.
  EXPECT_EQ(t->label(std::optional<utils::TextView>()), t);
  EXPECT_FALSE(t->label());
}

// Returning the receiver is what makes chained calls work; a setter that returned a copy would
// lose the attributes set after it. All rows act on the same object in turn.
TEST_F(TypeValuesTest, SettersReturnTheReceiver) {
  TarnelType* t = StringType::create(u"s");
  const auto* entry = Metadata::create(u"m", UnknownMetadataValue::create(at(0, 1)));
  const std::vector<std::pair<const char*, std::function<TarnelType*()>>> setters = {
      {"markOptional", [&] { return t->markOptional(); }},
      {"withOptional", [&] { return t->withOptional(false); }},
      {"withLocation", [&] { return t->withLocation(at(1, 2)); }},
      {"withMetadata", [&] { return t->withMetadata(entry); }},
      {"withMetadataConstraint",
       [&] { return t->withMetadataConstraint(MetadataConstraint::create(u"a", u"b")); }},
      {"label(text)", [&] { return t->label(u"x"); }},
      {"label(optional)", [&] { return t->label(std::optional<utils::TextView>()); }},
      {"withDocumentation(text)", [&] { return t->withDocumentation(utils::TextView(u"d"), at(0, 0)); }},
      {"withDocumentation(absent)",
       [&] { return t->withDocumentation(std::optional<utils::Text>(), at(0, 0)); }},
  };
  for (const auto& [name, set] : setters)
    EXPECT_EQ(set(), t) << name;
}

// An absent list reads as empty through metadata(), so only the raw pointer tells whether one was
// ever set.
TEST_F(TypeValuesTest, MetadataHoldersTellAbsentFromPresentEmpty) {
  TarnelType* t = AnyType::create();
  EXPECT_TRUE(t->metadata().empty());
  EXPECT_EQ(t->rawMetadata(), nullptr);
  EXPECT_TRUE(t->metadataConstraints().empty());
  EXPECT_EQ(t->rawMetadataConstraints(), nullptr);

  const auto* m = Metadata::create(u"m", UnknownMetadataValue::create(at(0, 1)));
  // The same entry is added twice and both are kept: the list removes no duplicates.
  t->withMetadata(m)->withMetadata(m);
  ASSERT_NE(t->rawMetadata(), nullptr);
  // Equal addresses show that metadata() hands out the stored list itself and not a copy.
  EXPECT_EQ(&t->metadata(), t->rawMetadata());
  ASSERT_EQ(t->metadata().size(), 2u);
  EXPECT_EQ(t->metadata()[0], m);
  EXPECT_EQ(t->metadata()[1], m);

  // Marking replaces the two entries by a present, empty list, so it also serves to clear.
  t->markWithEmptyMetadata();
  ASSERT_NE(t->rawMetadata(), nullptr);
  EXPECT_TRUE(t->metadata().empty());
  t->markWithEmptyMetadataConstraint();
  ASSERT_NE(t->rawMetadataConstraints(), nullptr);

  // Copying from a present but empty holder never makes the target's holder present.
  TarnelType* target = AnyType::create();
  t->copyMetadataTo(target);
  t->copyMetadataConstraintsTo(target);
  EXPECT_EQ(target->rawMetadata(), nullptr);
  EXPECT_EQ(target->rawMetadataConstraints(), nullptr);
}

TEST_F(TypeValuesTest, CopyMetadataAppendsAfterTheTargetsEntries) {
  const auto* a = Metadata::create(u"a", UnknownMetadataValue::create(at(0, 1)));
  const auto* b = Metadata::create(u"b", UnknownMetadataValue::create(at(0, 1)));
  const auto* c = Metadata::create(u"c", UnknownMetadataValue::create(at(0, 1)));
  TarnelType* from = AnyType::create()->withMetadata(b)->withMetadata(c);
  TarnelType* to = AnyType::create()->withMetadata(a);
  from->copyMetadataTo(to);
  // The target held a and the source b, c, so order is kept on both sides and nothing is
  // overwritten.
  EXPECT_EQ(to->metadata(), (MetadataList{a, b, c}));
  // Onto itself: the entries held when the copy starts, once more.
  from->copyMetadataTo(from);
  // Two entries become four. A copy that read its own growing list would not end, so the count has
  // to be fixed before appending.
  EXPECT_EQ(from->metadata(), (MetadataList{b, c, b, c}));
}

TEST_F(TypeValuesTest, DocumentationEntry) {
  TarnelType* t = AnyType::create();
  // Absent documentation adds no entry and does not even make the list present.
  t->withDocumentation(std::optional<utils::Text>(), at(0, 1));
  EXPECT_EQ(t->rawMetadata(), nullptr);

  const auto* first = Metadata::create(u"first", UnknownMetadataValue::create(at(0, 1)));
  t->withMetadata(first);
  // Bound by reference because the address is compared below; a local copy would have a different
  // one.
  const auto& where = at(4, 7);
  t->withDocumentation(utils::TextView(u"Doc"), where);
  t->withDocumentation(std::optional<utils::Text>(u"Doc"), where);
  ASSERT_EQ(t->metadata().size(), 3u);
  EXPECT_EQ(t->metadata()[0], first);
  // Entry 0 is the one set beforehand, so documentation is appended at 1 and 2. Both overloads,
  // plain text and optional text, must produce the same entry.
  for (size_t i = 1; i < 3; ++i) {
    const Metadata* doc = t->metadata()[i];
    EXPECT_EQ(doc->name, u"Documentation");
    const auto* value = dyn_cast<LiteralMetadataValue>(doc->value);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->value, u"Doc");
    EXPECT_EQ(&value->location(), &where);
    const auto* type = dyn_cast<StringType>(value->tarnelType);
    ASSERT_NE(type, nullptr);
    // The type of the documentation value is String in general and not the literal "Doc".
    EXPECT_FALSE(type->value);
  }
  EXPECT_TRUE(t->metadata()[1]->equals(t->metadata()[2]));
}

} // namespace
} // namespace korvane::ts
