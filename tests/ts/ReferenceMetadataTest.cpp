#include "TestSupport.h"
#include "ts/Metadata.h"
#include "ts/PlainTypes.h"
#include "ts/ReferenceTypes.h"
#include "ts/TypeStore.h"
#include "ts/TypeTestSupport.h"

namespace korvane::ts {
namespace {

class ReferenceMetadataTest : public test::TypeTest {
 protected:
  SimpleReferenceType* reference(TarnelType* target) {
    return SimpleReferenceType::create(arena.make<parser::ast::NameIdentifier>(utils::Text(u"R")), nullptr,
                                       store.make<test::TargetTypeRef>(target));
  }
  const Metadata* entry(const char16_t* name) { return Metadata::create(name, UnknownMetadataValue::create(at(0, 1))); }
};

TEST_F(ReferenceMetadataTest, AReferenceWithoutItsOwnHolderAnswersItsTargets) {
  const Metadata* onTarget = entry(u"target");
  const auto* constraint = MetadataConstraint::create(u"c", u"v");
  TarnelType* target = AnyType::create()->withMetadata(onTarget)->withMetadataConstraint(constraint);
  SimpleReferenceType* ref = reference(target);
  EXPECT_TRUE(isa<ReferenceType>(ref));
  EXPECT_EQ(ref->metadata(), MetadataList{onTarget});
  EXPECT_EQ(ref->metadataConstraints(), MetadataConstraintList{constraint});

  ref->markWithEmptyMetadata();
  EXPECT_TRUE(ref->metadata().empty());
  const Metadata* own = entry(u"own");
  ref->withMetadata(own);
  EXPECT_EQ(ref->metadata(), MetadataList{own});
  EXPECT_EQ(ref->metadataConstraints(), MetadataConstraintList{constraint});
}

TEST_F(ReferenceMetadataTest, CopyingFromAReferenceNeverCarriesTheTargetsEntriesIntoAnotherReference) {
  const Metadata* onTarget = entry(u"target");
  SimpleReferenceType* ref = reference(AnyType::create()->withMetadata(onTarget));

  TarnelType* plain = AnyType::create();
  ref->copyMetadataTo(plain);
  EXPECT_EQ(plain->metadata(), MetadataList{onTarget});

  SimpleReferenceType* otherRef = reference(AnyType::create());
  ref->copyMetadataTo(otherRef);
  EXPECT_EQ(otherRef->rawMetadata(), nullptr);

  const Metadata* own = entry(u"own");
  ref->withMetadata(own);
  ref->copyMetadataTo(otherRef);
  EXPECT_EQ(otherRef->metadata(), MetadataList{own});
}

}  // namespace
}  // namespace korvane::ts
