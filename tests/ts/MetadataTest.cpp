/*
 * Checks metadata values, the named entries that hold them and constraints as plain values:
 * equality, hashes, text form and fields read by index. A metadata value's source location is part
 * of its content, so the same text at another place is a different value. Values nest by pointer,
 * and the cases rebuild the inner ones to show that comparison goes into them. The product tests
 * then fix the order of the fields, with the location at the end for each kind of metadata value.
 */
#include <stdexcept>

#include "TestSupport.h"
#include "ts/Metadata.h"
#include "ts/PlainTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/TypeTestSupport.h"

namespace korvane::ts {
namespace {

using test::u8;

class MetadataTest : public test::TypeTest {};

TEST_F(MetadataTest, ValueEqualityAndHash) {
  // Two calls with the same positions give equal locations, and the third gives a different one,
  // so the rows can vary the place apart from the content.
  const auto& here = at(0, 3);
  const auto& hereAgain = at(0, 3);
  const auto& there = at(5, 8);
  // A label and an optional mark are decoration: a literal whose type differs only by them still
  // equals the plain one.
  TarnelType* decoratedString = StringType::create()->label(u"x")->markOptional();
  const MetadataValue* a1 = LiteralMetadataValue::create(u"a", StringType::create(), here);
  const KeyValuePairMetadataValue* kv = KeyValuePairMetadataValue::create(u"k", a1, here);
  // The kind of value counts as well as its content: an empty array and an empty object at one
  // place hold nothing, yet differ. Arrays compare in order and by length, so {a1} is not equal to
  // {a1, a1} although the shared part matches. The equal objects hold two separately made pairs,
  // which match only when compared by content.
  const std::vector<test::EqualityCase<MetadataValue>> cases = {
      {"literals at equal locations", a1, LiteralMetadataValue::create(u"a", StringType::create(), hereAgain),
       true},
      {"literals at different locations", a1, LiteralMetadataValue::create(u"a", StringType::create(), there),
       false},
      {"decorated and plain literal types", a1, LiteralMetadataValue::create(u"a", decoratedString, here),
       true},
      {"present and absent literal type", a1, LiteralMetadataValue::create(u"a", nullptr, here), false},
      {"literal texts differ", a1, LiteralMetadataValue::create(u"b", StringType::create(), here), false},
      {"empty array and empty object", ArrayMetadataValue::create({}, here),
       ObjectMetadataValue::create({}, here), false},
      {"two empty objects", ObjectMetadataValue::create({}, here), ObjectMetadataValue::create({}, hereAgain),
       true},
      {"arrays in two orders", ArrayMetadataValue::create({a1, kv}, here),
       ArrayMetadataValue::create({kv, a1}, here), false},
      {"equal arrays", ArrayMetadataValue::create({a1, kv}, here),
       ArrayMetadataValue::create({a1, kv}, hereAgain), true},
      {"arrays of other lengths", ArrayMetadataValue::create({a1}, here),
       ArrayMetadataValue::create({a1, a1}, here), false},
      {"equal objects", ObjectMetadataValue::create({kv}, here),
       ObjectMetadataValue::create({KeyValuePairMetadataValue::create(u"k", a1, hereAgain)}, here), true},
      {"variable references", VariableReferenceMetadataValue::create(u"m::x", here),
       VariableReferenceMetadataValue::create(u"m::x", hereAgain), true},
      {"variable references by name", VariableReferenceMetadataValue::create(u"m::x", here),
       VariableReferenceMetadataValue::create(u"m::y", here), false},
      {"unknowns at one place", UnknownMetadataValue::create(here), UnknownMetadataValue::create(hereAgain),
       true},
      {"unknowns at two places", UnknownMetadataValue::create(here), UnknownMetadataValue::create(there),
       false},
  };
  test::expectEqualityTable(cases);
  // Null is an accepted argument and equals no value, so callers may compare against an absent
  // one.
  EXPECT_FALSE(a1->equals(nullptr));
}

TEST_F(MetadataTest, EntriesAndConstraints) {
  const auto& here = at(0, 3);
  const MetadataValue* v = LiteralMetadataValue::create(u"1", NumberType::create(), here);
  // Same content as v but made separately, so entries holding v and w are equal only if they
  // compare what they point to.
  const MetadataValue* w = LiteralMetadataValue::create(u"1", NumberType::create(), at(0, 3));
  const MetadataValue* other = LiteralMetadataValue::create(u"2", NumberType::create(), here);
  EXPECT_TRUE(Metadata::create(u"a", v)->equals(Metadata::create(u"a", w)));
  EXPECT_EQ(Metadata::create(u"a", v)->hashCode(), Metadata::create(u"a", w)->hashCode());
  EXPECT_FALSE(Metadata::create(u"a", v)->equals(Metadata::create(u"a", other)));
  // Keys compare with case: a and A name different entries.
  EXPECT_FALSE(Metadata::create(u"a", v)->equals(Metadata::create(u"A", v)));

  const auto* format = MetadataConstraint::create(u"format", u"x");
  EXPECT_TRUE(format->equals(MetadataConstraint::create(u"format", u"x")));
  EXPECT_EQ(format->hashCode(), MetadataConstraint::create(u"format", u"x")->hashCode());
  EXPECT_FALSE(format->equals(MetadataConstraint::create(u"format", u"y")));
  // The text form is the type name with its fields in brackets, split by a comma and no space.
  EXPECT_EQ(u8(MetadataConstraint::create(u"a", u"b")->toString()), "MetadataConstraint(a,b)");
  EXPECT_EQ(u8(Metadata::DOCUMENTATION_ANNOTATION), "Documentation");
}

TEST_F(MetadataTest, ProductView) {
  const auto& here = at(0, 3);
  const auto* unknown = UnknownMetadataValue::create(here);
  // This literal has no type, which the check of its element 1 below relies on.
  const auto* literal = LiteralMetadataValue::create(u"t", nullptr, here);
  const auto* kv = KeyValuePairMetadataValue::create(u"k", literal, here);
  struct Case {
    const MetadataValue* value;
    const char* prefix;
    int arity;
  };
  // The arity counts a value's own fields plus its location. An unknown has the location alone,
  // giving 1; a literal has text, type and location, giving 3.
  const std::vector<Case> cases = {
      {unknown, "UnknownMetadataValue", 1},
      {literal, "LiteralMetadataValue", 3},
      {kv, "KeyValuePairMetadataValue", 3},
      {ArrayMetadataValue::create({}, here), "ArrayMetadataValue", 2},
      {ObjectMetadataValue::create({}, here), "ObjectMetadataValue", 2},
      {VariableReferenceMetadataValue::create(u"x", here), "VariableReferenceMetadataValue", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix);
    EXPECT_EQ(u8(c.value->productPrefix()), c.prefix);
    EXPECT_EQ(c.value->productArity(), c.arity);
    // The location is the last field.
    EXPECT_EQ(std::get<const parser::location::TarnelLocation*>(c.value->productElement(c.arity - 1)), &here);
    // The arity is itself the first index out of range: for an unknown, 0 is valid and 1 must
    // fail.
    test::expectProductIndexFailure(c.value, c.arity);
  }
  EXPECT_EQ(std::get<utils::Text>(kv->productElement(0)), u"k");
  // The nested value is held under the base pointer type, so a reader has to ask the variant for
  // that type and not for the literal's own.
  EXPECT_EQ(std::get<const MetadataValue*>(kv->productElement(1)), literal);
  // An absent type shows as monostate, not as a null type pointer, so code reading the element has
  // to test for it first.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(literal->productElement(1)));
  const auto* c = MetadataConstraint::create(u"a", u"b");
  // A constraint carries no location: its last element, index 1, is the second text.
  EXPECT_EQ(c->productArity(), 2);
  EXPECT_EQ(std::get<utils::Text>(c->productElement(1)), u"b");
}

} // namespace
} // namespace korvane::ts
