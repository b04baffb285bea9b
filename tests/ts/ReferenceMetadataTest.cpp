/*
 * Tests which metadata a reference answers and passes on, and how a chain of references is
 * followed to its end. The fixture builds single references and chains whose last link stays open
 * until end() sets it, so one helper serves for straight chains, chains without a target and
 * cycles. The tests read, copy or print through a reference and check that its own metadata holder
 * goes before the target's, and that a cycle or an overlong chain ends the walk.
 */
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ts/Metadata.h"
#include "ts/ScalarTypes.h"
#include "ts/TarnelTypeCloneHelper.h"
#include "ts/TypeLimits.h"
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
  const Metadata* entry(const char16_t* name) {
    return Metadata::create(name, UnknownMetadataValue::create(at(0, 1)));
  }

  // References R0 -> R1 -> ... -> R(n-1); `end` points the last one at a target.
  struct Chain {
    std::vector<SimpleReferenceType*> refs;
    // The open link of the last reference. It stays null for a chain of length 0, and end() writes
    // through it, so end() needs at least one reference.
    test::TargetTypeRef* last;
    SimpleReferenceType* operator[](size_t i) const { return refs[i]; }
    void end(TarnelType* target) const { last->target = target; }
  };
  Chain chain(size_t n) {
    Chain out{{}, nullptr};
    for (size_t i = 0; i < n; ++i) {
      test::TargetTypeRef* next = store.make<test::TargetTypeRef>();
      out.refs.push_back(SimpleReferenceType::create(
          arena.make<parser::ast::NameIdentifier>(u"R" + test::u16(std::to_string(i))), nullptr, next));
      // A link is made empty and filled in one round later, when the reference it leads to exists.
      // chain(3) thus gives R0 -> R1 -> R2, with `last` being the link of R2.
      if (out.last != nullptr)
        out.last->target = out.refs.back();
      out.last = next;
    }
    return out;
  }
};

TEST_F(ReferenceMetadataTest, AReferenceWithoutItsOwnHolderAnswersItsTargets) {
  const Metadata* onTarget = entry(u"target");
  const auto* constraint = MetadataConstraint::create(u"c", u"v");
  TarnelType* target = AnyType::create()->withMetadata(onTarget)->withMetadataConstraint(constraint);
  SimpleReferenceType* ref = reference(target);
  EXPECT_TRUE(isa<ReferenceType>(ref));
  EXPECT_EQ(ref->metadata(), MetadataList{onTarget});
  EXPECT_EQ(ref->metadataConstraints(), MetadataConstraintList{constraint});

  // An empty holder counts as the reference's own and hides the target's entries. Constraints are
  // held apart from metadata, so they still come from the target at the end of the test.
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
  // metadata() would be empty here in either case, because this reference's target has no entries.
  // Only rawMetadata() shows that no holder was made.
  EXPECT_EQ(otherRef->rawMetadata(), nullptr);

  const Metadata* own = entry(u"own");
  ref->withMetadata(own);
  ref->copyMetadataTo(otherRef);
  EXPECT_EQ(otherRef->metadata(), MetadataList{own});
}

TEST_F(ReferenceMetadataTest, TheChainHelperAnswersTheFirstTargetThatIsNoReferenceAndNoneOnACycle) {
  TarnelType* string = StringType::create();
  EXPECT_EQ(resolveReferenceChain(string), string);
  // Null in gives null out, so a null answer can mean a null input, a cycle or a last reference
  // without a target.
  EXPECT_EQ(resolveReferenceChain(nullptr), nullptr);

  auto three = chain(3);
  three.end(string);
  EXPECT_EQ(resolveReferenceChain(three[0]), string);
  EXPECT_EQ(resolveReferenceChain(three[2]), string);

  struct Cycle {
    const char* what;
    size_t length; // references in the chain
    size_t backTo; // the reference the last one leads back to
  };
  // In the last row R0 to R3 are the tail and R4 -> R5 -> R6 -> R4 is the cycle. The loop below
  // starts from each reference in turn, so walks that begin in the tail and walks that begin
  // inside the cycle both have to end.
  for (const Cycle& c : std::vector<Cycle>{
           {"A = A", 1, 0}, {"A = B, B = A", 2, 0}, {"a tail into A = B, B = C, C = A", 7, 4}}) {
    SCOPED_TRACE(c.what);
    auto refs = chain(c.length);
    refs.end(refs[c.backTo]);
    for (SimpleReferenceType* ref : refs.refs)
      EXPECT_EQ(resolveReferenceChain(ref), nullptr);
  }
  auto dangling = chain(2);
  EXPECT_EQ(resolveReferenceChain(dangling[0]), nullptr); // the last reference has no target
}

TEST_F(ReferenceMetadataTest, AChainLongerThanItsLimitIsNestedTooDeeply) {
  // The length is derived from the limit, so the test keeps its meaning if MAX_CHAIN changes.
  const size_t n = ReferenceType::MAX_CHAIN + 2;
  auto refs = chain(n);
  refs.end(AnyType::create());
  EXPECT_THROW(resolveReferenceChain(refs[0]), TypeNestingTooDeep);
  EXPECT_TRUE(isa<AnyType>(resolveReferenceChain(refs[3]))); // exactly MAX_CHAIN references to pass
}

TEST_F(ReferenceMetadataTest, AlongAChainTheFirstReferenceWithItsOwnHolderAnswers) {
  const Metadata* onTarget = entry(u"target");
  const Metadata* onMiddle = entry(u"middle");
  auto refs = chain(3);
  refs.end(AnyType::create()->withMetadata(onTarget));
  EXPECT_EQ(refs[0]->metadata(), MetadataList{onTarget});

  // Until now no reference had a holder and R0 answered the target's entry. With a holder on R1
  // the walk from R0 stops there, and the target's entry is not merged in.
  refs[1]->withMetadata(onMiddle);
  EXPECT_EQ(refs[0]->metadata(), MetadataList{onMiddle});
  TarnelType* plain = AnyType::create();
  refs[0]->copyMetadataTo(plain);
  EXPECT_EQ(plain->metadata(), MetadataList{onMiddle});
}

// Alias cycles have no metadata: reading answers empty lists, copying copies nothing, and the
// printer and the attribute copy end, on the stack a host thread may give a compile.
TEST_F(ReferenceMetadataTest, AnAliasCycleHasNoMetadataAndPrintsAndCopiesWithoutEnd) {
  for (size_t length : {1u, 2u}) {
    SCOPED_TRACE(length == 1 ? "A = A" : "A = B, B = A");
    auto refs = chain(length);
    refs.end(refs[0]);
    SimpleReferenceType* a = refs[0];
    // The results are carried out of the lambda and checked afterwards, because a failing ASSERT
    // inside it would leave only the lambda and not the test.
    std::string printed;
    TarnelType* copy = nullptr;
    test::runOnSmallStack([&] {
      TypeStoreScope open(store);
      EXPECT_TRUE(a->metadata().empty());
      EXPECT_TRUE(a->metadataConstraints().empty());
      printed = test::u8(a->toString());
      copy = AnyType::create();
      TarnelTypeCloneHelper::copyAdditionalTypeInformation(a, copy);
      a->copyMetadataConstraintsTo(copy);
    });
    EXPECT_EQ(printed, "R0"); // the cycle printed by its name
    ASSERT_NE(copy, nullptr);
    // The raw holders are null, so copying from a cycle does not even leave an empty holder
    // behind.
    EXPECT_EQ(copy->rawMetadata(), nullptr);
    EXPECT_EQ(copy->rawMetadataConstraints(), nullptr);
  }
}

} // namespace
} // namespace korvane::ts
