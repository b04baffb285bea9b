/*
 * Checks how a type's attributes travel to a copy or to another existing type. The fixture gives
 * one source a label, the optional flag, a location, metadata, a constraint and a parent key, and
 * the tests then look at which of these arrive, which yield to what the target has, and which are
 * overwritten. Locations and metadata entries are compared by address, since they are passed on as
 * the same objects.
 */
#include "TestSupport.h"
#include "ts/Metadata.h"
#include "ts/PlainTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/TarnelTypeCloneHelper.h"
#include "ts/TypeTestSupport.h"

namespace korvane::ts {
namespace {

class CloneHelperTest : public test::TypeTest {
 protected:
  void SetUp() override {
    key = AnyType::create();
    c1 = MetadataConstraint::create(u"c", u"1");
    m1 = Metadata::create(u"m", UnknownMetadataValue::create(at(0, 1)));
    source = StringType::create(u"s");
    // The result of the chain is dropped: the calls change `source` itself, and the tests read the
    // attributes back from it.
    source->label(u"L")->markOptional()->withLocation(at(2, 5))->withMetadata(m1)->withMetadataConstraint(c1);
    source->setParentKey(key);
  }
  TarnelType* key = nullptr;
  const MetadataConstraint* c1 = nullptr;
  const Metadata* m1 = nullptr;
  TarnelType* source = nullptr;
};

TEST_F(CloneHelperTest, CloneKeepsTheAttributesAndTakesTheGivenLocation) {
  // Kept as a reference because the test below compares the address of the copy's location with
  // it.
  const auto& there = at(7, 9);
  TarnelType* copy = TarnelTypeCloneHelper::clone(source, there);
  EXPECT_NE(copy, source);
  // Equality does not look at the location: the copy is at (7, 9) and the source at (2, 5).
  EXPECT_TRUE(copy->equals(source));
  EXPECT_EQ(*copy->label(), u"L");
  EXPECT_TRUE(copy->isOptional());
  EXPECT_EQ(copy->parentKey(), key);
  EXPECT_EQ(&copy->location(), &there);
  // The list holds the same entry pointer as the source; only the holder around it is new.
  EXPECT_EQ(copy->metadata(), MetadataList{m1});
  EXPECT_EQ(copy->metadataConstraints(), MetadataConstraintList{c1});
  // The source's holders are not shared with the copy.
  EXPECT_NE(copy->rawMetadata(), source->rawMetadata());
}

// The selection miss belongs to null types alone, so it has to be carried over besides the
// attributes common to other types. The second clone shows that the flag is copied, not simply
// set.
TEST_F(CloneHelperTest, CloneKeepsTheSelectionMissOfANull) {
  NullType* miss = NullType::create();
  miss->setSelectionMiss(true);
  EXPECT_TRUE(cast<NullType>(TarnelTypeCloneHelper::clone(miss, at(1, 2)))->selectionMiss());
  EXPECT_FALSE(cast<NullType>(TarnelTypeCloneHelper::clone(NullType::create(), at(1, 2)))->selectionMiss());
}

TEST_F(CloneHelperTest, CloneAtTheUnknownLocationKeepsTheCopysInitialLocation) {
  // The source is at (2, 5), yet the copy does not fall back to that location when the given one
  // is unknown.
  TarnelType* copy = TarnelTypeCloneHelper::clone(source, parser::location::TarnelLocation::unknown());
  EXPECT_TRUE(copy->location().isUnknownSingleton());
}

TEST_F(CloneHelperTest, CopyAdditionalInformationKeepsAnExistingParentKeyAndOverwritesTheFlag) {
  TarnelType* ownKey = AnyType::create();
  const auto* c0 = MetadataConstraint::create(u"c", u"0");
  TarnelType* target = NumberType::create();
  target->setParentKey(ownKey);
  target->withMetadataConstraint(c0)->label(u"own");
  TarnelTypeCloneHelper::copyAdditionalTypeInformation(source, target);
  EXPECT_EQ(target->parentKey(), ownKey);
  EXPECT_TRUE(target->isOptional());
  EXPECT_EQ(&target->location(), &source->location());
  EXPECT_EQ(*target->label(), u"own");
  // Constraints are appended, not replaced: the target's own c0 stays first and the source's c1
  // follows, although both are named "c".
  EXPECT_EQ(target->metadataConstraints(), (MetadataConstraintList{c0, c1}));

  // The flag is always overwritten, also from true to false.
  TarnelTypeCloneHelper::copyAdditionalTypeInformation(NumberType::create(), target);
  EXPECT_FALSE(target->isOptional());
}

TEST_F(CloneHelperTest, CopyLocationIgnoresTheUnknownLocation) {
  TarnelType* t = AnyType::create();
  const auto& here = at(1, 3);
  TarnelTypeCloneHelper::copyLocation(t, here);
  EXPECT_EQ(&t->location(), &here);
  // An unknown location carries no information, so it must not erase the one already set.
  TarnelTypeCloneHelper::copyLocation(t, parser::location::TarnelLocation::unknown());
  EXPECT_EQ(&t->location(), &here);
}

TEST_F(CloneHelperTest, CopyMetadataCopiesConstraintsThenEntriesAndNeverMakesHoldersPresentFromEmpty) {
  TarnelType* target = AnyType::create();
  TarnelTypeCloneHelper::copyMetadataTo(source, target);
  EXPECT_EQ(target->metadata(), MetadataList{m1});
  EXPECT_EQ(target->metadataConstraints(), MetadataConstraintList{c1});

  TarnelType* empty = AnyType::create();
  empty->markWithEmptyMetadata();
  empty->markWithEmptyMetadataConstraint();
  TarnelType* untouched = AnyType::create();
  // The raw holders tell absent (null) from present but empty, which the plain lists cannot.
  // Copying from empty holders must leave the target's absent.
  TarnelTypeCloneHelper::copyMetadataTo(empty, untouched);
  EXPECT_EQ(untouched->rawMetadata(), nullptr);
  EXPECT_EQ(untouched->rawMetadataConstraints(), nullptr);
}

} // namespace
} // namespace korvane::ts
