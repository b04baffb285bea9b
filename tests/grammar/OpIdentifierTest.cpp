/*
 * Pins the operator identities as objects compared by address, with their display names as plain
 * data beside them. One table pairs each identity with its expected name, and the first test walks
 * it to check the names and count the distinct addresses. The second test takes the one name that
 * two identities share and shows that a name cannot stand in for an identity.
 */
#include "grammar/OpIdentifier.h"

#include <set>

#include "TestSupport.h"

namespace korvane::grammar {
namespace {

struct IdentityCase {
  const OpIdentifier* id;
  const char16_t* name;
};

// Every identity with its exact display name, capitals, blanks and symbols included.
const IdentityCase kIdentities[] = {
    {&AdditionOpId, u"+"},
    {&SubtractionOpId, u"-"},
    {&MultiplicationOpId, u"*"},
    {&DivisionOpId, u"/"},
    {&RightShiftOpId, u">>"},
    {&LeftShiftOpId, u"<<"},
    {&EqOpId, u"=="},
    {&NotEqOpId, u"!="},
    {&SimilarOpId, u"~="},
    {&GreaterThanOpId, u">"},
    {&LessThanOpId, u"<"},
    {&GreaterOrEqualThanOpId, u">="},
    {&LessOrEqualThanOpId, u"<="},
    {&IsOpId, u"is"},
    {&AsOpId, u"as"},
    {&MetadataInjectorOpId, u"<~"},
    {&ValueSelectorOpId, u"Value Selector"},
    {&MultiValueSelectorOpId, u"MultiValue Selector (.*)"},
    {&AttributeValueSelectorOpId, u"Attribute selector (.@)"},
    {&MultiAttributeValueSelectorOpId, u".*@"},
    {&SchemaValueSelectorOpId, u"Schema Value Selector (.^)"},
    {&ObjectKeyValueSelectorOpId, u"Object Key Filter (.&)"},
    {&DynamicSelectorOpId, u"Dynamic Selector"},
    {&FilterSelectorOpId, u"Filter Selector ([?()])"},
    {&RangeSelectorOpId, u"Range Selector"},
    {&MinusOpId, u"-"},
    {&NotOpId, u"not"},
    {&AllAttributesSelectorOpId, u"All Attribute Selector (.@)"},
    {&AllSchemaSelectorOpId, u"All Schema Selector (.^)"},
    {&NamespaceSelectorOpId, u"Namespace Selector (.#)"},
    {&DescendantsSelectorOpId, u"Descendants Selector .."},
};

TEST(OpIdentifier, EveryIdentityIsItsOwnObjectWithItsExactName) {
  // Collects addresses and not names: the table holds 31 entries but 30 different names, since "-"
  // occurs twice.
  std::set<const OpIdentifier*> distinct;
  for (const IdentityCase& c : kIdentities) {
    EXPECT_EQ(c.id->name(), c.name);
    distinct.insert(c.id);
  }
  // A new table entry needs this count raised with it; an identity listed twice leaves the set one
  // short.
  EXPECT_EQ(distinct.size(), 31u);
}

TEST(OpIdentifier, SameNameIsNotSameIdentity) {
  // Binary subtraction and unary minus share the name "-" and stay two identities of two types.
  EXPECT_EQ(SubtractionOpId.name(), MinusOpId.name());
  // The two objects differ in type, so their addresses are compared through the common base.
  EXPECT_NE(static_cast<const OpIdentifier*>(&SubtractionOpId), static_cast<const OpIdentifier*>(&MinusOpId));
  static_assert(!std::is_same_v<decltype(SubtractionOpId), decltype(MinusOpId)>);
}

} // namespace
} // namespace korvane::grammar
