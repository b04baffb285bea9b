#include "TestSupport.h"
#include "ts/Metadata.h"
#include "ts/PlainTypes.h"
#include "ts/TypeStore.h"
#include "ts/TypeTestSupport.h"

namespace korvane::ts {
namespace {

// A reference that always resolves to one target; enough to exercise the metadata rules that both
// reference kinds share.
class FixedReference final : public ReferenceType {
 public:
  explicit FixedReference(TarnelType* target) : ReferenceType(TypeKind::SimpleReferenceType), target(target) {}
  const parser::ast::NameIdentifier* nameIdentifier() const override { return nullptr; }
  utils::Text referenceName() const override { return u"R"; }
  utils::Text referenceTypeName() const override { return u"R"; }
  TarnelType* resolveType() const override { return target; }
  TarnelType* cloneType() const override { return TypeStoreScope::currentStore().make<FixedReference>(target); }

  TarnelType* const target;
};

class ReferenceMetadataTest : public test::TypeTest {
 protected:
  FixedReference* reference(TarnelType* target) { return store.make<FixedReference>(target); }
  const Metadata* entry(const char16_t* name) { return Metadata::create(name, UnknownMetadataValue::create(at(0, 1))); }
};

TEST_F(ReferenceMetadataTest, AReferenceWithoutItsOwnHolderAnswersItsTargets) {
  const Metadata* onTarget = entry(u"target");
  const auto* constraint = MetadataConstraint::create(u"c", u"v");
  TarnelType* target = AnyType::create()->withMetadata(onTarget)->withMetadataConstraint(constraint);
  FixedReference* ref = reference(target);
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
  FixedReference* ref = reference(AnyType::create()->withMetadata(onTarget));

  TarnelType* plain = AnyType::create();
  ref->copyMetadataTo(plain);
  EXPECT_EQ(plain->metadata(), MetadataList{onTarget});

  FixedReference* otherRef = reference(AnyType::create());
  ref->copyMetadataTo(otherRef);
  EXPECT_EQ(otherRef->rawMetadata(), nullptr);

  const Metadata* own = entry(u"own");
  ref->withMetadata(own);
  ref->copyMetadataTo(otherRef);
  EXPECT_EQ(otherRef->metadata(), MetadataList{own});
}

}  // namespace
}  // namespace korvane::ts
