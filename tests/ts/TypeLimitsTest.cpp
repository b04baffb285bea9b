#include "TestSupport.h"
#include "ts/PlainTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/TypeLimits.h"
#include "ts/TypeTestSupport.h"

namespace korvane::ts {
namespace {

using test::u8;

class TypeLimitsTest : public test::TypeTest {
 protected:
  TarnelType* chain(int depth) {
    TarnelType* t = AnyType::create();
    for (int i = 0; i < depth; ++i)
      t = TypeType::create(t);
    return t;
  }
};

TEST_F(TypeLimitsTest, FailureTexts) {
  EXPECT_EQ(u8(TypeNestingTooDeep().text()), "The types of the script are nested too deeply to compile.");
  EXPECT_EQ(u8(TypeTooComplex().text()), "The types of the script are too complex to compile.");
}

TEST_F(TypeLimitsTest, DepthGuardCountsLevelsAndRefusesPastTheLimit) {
  std::vector<std::unique_ptr<TypeDepthGuard>> levels;
  for (int i = 0; i < TypeDepthGuard::MAX_DEPTH; ++i)
    levels.push_back(std::make_unique<TypeDepthGuard>());
  EXPECT_EQ(TypeDepthGuard::depth(), TypeDepthGuard::MAX_DEPTH);
  EXPECT_THROW(TypeDepthGuard(), TypeNestingTooDeep);
  EXPECT_EQ(TypeDepthGuard::depth(), TypeDepthGuard::MAX_DEPTH);
  levels.clear();
  EXPECT_EQ(TypeDepthGuard::depth(), 0);
}

// Room for more levels is judged by the stack left on the thread whether or not an operation has
// begun: code that prints types outside any operation (a dump, a message) shortens its output on a
// small stack instead of overflowing it.
TEST_F(TypeLimitsTest, RoomForFollowsTheStackOutsideAnyOperation) {
  test::runOnSmallStack([] {
    ASSERT_EQ(TypeDepthGuard::depth(), 0);
    EXPECT_TRUE(TypeDepthGuard::roomFor(8, 1024));
    EXPECT_FALSE(TypeDepthGuard::roomFor(8, 512 * 1024));
    TypeDepthGuard level;
    EXPECT_TRUE(TypeDepthGuard::roomFor(8, 1024));
    EXPECT_FALSE(TypeDepthGuard::roomFor(8, 512 * 1024));
    EXPECT_FALSE(TypeDepthGuard::roomFor(TypeDepthGuard::MAX_DEPTH, 0));
  });
}

// The levels follow the stack: 256 levels hash and compare on a 512 KiB thread; deeper ones end in
// TypeNestingTooDeep when the stack runs short, never in a stack overflow, and leave the counter at
// zero.
TEST_F(TypeLimitsTest, DeepTypesOnASmallStack) {
  TarnelType* fits = chain(256);
  TarnelType* fitsTwin = chain(256);
  TarnelType* deep = chain(10000);
  TarnelType* deepTwin = chain(10000);
  test::runOnSmallStack([&] {
    EXPECT_TRUE(fits->equals(fitsTwin));
    EXPECT_EQ(fits->hashCode(), fitsTwin->hashCode());
    EXPECT_THROW(deep->hashCode(), TypeNestingTooDeep);
    EXPECT_THROW(deep->equals(deepTwin), TypeNestingTooDeep);
    EXPECT_EQ(TypeDepthGuard::depth(), 0);
  });
}

} // namespace
} // namespace korvane::ts
