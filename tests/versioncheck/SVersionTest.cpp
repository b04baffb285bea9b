/*
 * Checks that version text is accepted only as a full semantic version, and that the resulting
 * value compares, hashes and prints by its three numbers. Parsing signals failure with an empty
 * optional, so each row of the table pairs a text with a version or with nullopt. Pre-release and
 * build parts are checked for form and then dropped: 2.4.0-rc.1+b7 equals 2.4.0, while 2.4.0-01 is
 * refused.
 */
#include "versioncheck/SVersion.h"

#include "TestSupport.h"

namespace korvane::versioncheck {
namespace {

TEST(SVersionTest, ParsesSemanticVersionsOnly) {
  struct Case {
    const char16_t* text;
    std::optional<SVersion> expected;
  };
  const Case cases[] = {
      {u"2.4.0", SVersion(2, 4, 0)},
      {u"0.0.0", SVersion(0, 0, 0)},
      {u"2.4.0-rc.1+b7", SVersion(2, 4, 0)},
      {u"1.2.3-0a.01b+001", SVersion(1, 2, 3)}, // leading zeros are fine when letters follow
      {u"10.20.30", SVersion(10, 20, 30)},
      {u"2147483647.0.0", SVersion(2147483647, 0, 0)},
      {u"2.4", std::nullopt},
      {u"2.4.0.1", std::nullopt},
      {u"02.4.0", std::nullopt},
      {u"v2.4.0", std::nullopt},
      {u" 2.4.0", std::nullopt},
      {u"2.4.0-", std::nullopt},
      {u"2.4.0-01", std::nullopt}, // numeric pre-release identifier with a leading zero
      {u"2.4.0-a..b", std::nullopt},
      {u"2.4.0+", std::nullopt},
      {u"-1.0.0", std::nullopt},
      {u"2147483648.0.0", std::nullopt}, // does not fit in 32 bits
      {u"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test::u8(c.text));
    EXPECT_EQ(SVersion::fromString(c.text), c.expected);
  }
}

TEST(SVersionTest, ComparesMajorThenMinorThenPatch) {
  const SVersion v(2, 4, 1);
  // 1.9.9 has the larger minor and patch, yet 2.4.1 is greater because the major decides first.
  // The flag gives the answer for equal versions, as the two 2.4.1 lines show.
  EXPECT_TRUE(v.greater(SVersion(1, 9, 9), false));
  EXPECT_FALSE(v.greater(SVersion(3, 0, 0), true));
  EXPECT_TRUE(v.greater(SVersion(2, 3, 9), false));
  EXPECT_TRUE(v.greater(SVersion(2, 4, 1), true));
  EXPECT_FALSE(v.greater(SVersion(2, 4, 1), false));
  EXPECT_FALSE(v.greater(SVersion(2, 4, 2), true));
}

TEST(SVersionTest, IsAValue) {
  EXPECT_EQ(SVersion(2, 3, 0), *SVersion::fromString(u"2.3.0+build"));
  EXPECT_EQ(SVersion(2, 3, 0).hash(), SVersion(2, 3, 0).hash());
  // The same digits in another order must differ, which catches a mixed-up minor and patch.
  EXPECT_NE(SVersion(2, 3, 0), SVersion(2, 0, 3));
  EXPECT_EQ(SVersion(2, 3, 0).toString(), u"SVersion(2,3,0)");
}

TEST(SVersionTest, NamedVersions) {
  EXPECT_EQ(SVersion::_230.toString(), u"SVersion(2,3,0)");
  EXPECT_EQ(SVersion::_250.toString(), u"SVersion(2,5,0)");
}

} // namespace
} // namespace korvane::versioncheck
