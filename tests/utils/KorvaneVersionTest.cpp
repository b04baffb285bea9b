/*
 * Checks parsing of a version text into a major and a minor number, and the ordering, equality,
 * hash and text form of the result. Both tests walk a table of cases, with a trace naming the case
 * that failed.
 */
#include "utils/KorvaneVersion.h"

#include "TestSupport.h"

namespace korvane::utils {
namespace {

TEST(KorvaneVersionTest, Parses) {
  struct Case {
    const char16_t* text;
    std::optional<KorvaneVersion> expected;
  };
  // Both parts may carry a sign and must fit a 32-bit int: 2147483647 is accepted as major,
  // 2147483648 is not.
  const Case cases[] = {
      {u"2.7.3", KorvaneVersion(2, 7)},
      {u"2.0", KorvaneVersion(2, 0)},
      {u"2.5.", KorvaneVersion(2, 5)},
      {u"+2.-1", KorvaneVersion(2, -1)},
      {u"2.7.x", KorvaneVersion(2, 7)}, // further parts are ignored
      {u"2147483647.-2147483648", KorvaneVersion(2147483647, -2147483648)},
      {u"2", std::nullopt}, // no minor part
      {u"2.", std::nullopt},
      {u"2..", std::nullopt},
      {u"2..7", std::nullopt},
      {u"x.7", std::nullopt},
      {u".7", std::nullopt},
      {u"2.x", std::nullopt},
      {u"2. 7", std::nullopt},
      {u"2.+", std::nullopt},
      {u"", std::nullopt},
      {u"2147483648.0", std::nullopt}, // does not fit: reported, not thrown
      {u"2.99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test::u8(c.text));
    EXPECT_EQ(KorvaneVersion::parse(c.text), c.expected);
  }
}

TEST(KorvaneVersionTest, OrdersByMajorThenMinor) {
  struct Case {
    KorvaneVersion a, b;
    int order;
  };
  // The pair 2.10 and 2.9 tells numeric order from text order, which would put "2.10" first.
  const Case cases[] = {
      {{2, 0}, {2, 7}, -1}, {{3, 0}, {2, 7}, 1},  {{2, 7}, {2, 7}, 0},
      {{1, 9}, {2, 0}, -1}, {{2, 10}, {2, 9}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test::u8(c.a.toString() + u" vs " + c.b.toString()));
    EXPECT_EQ(c.a.compare(c.b), c.order);
    // Swapping the operands must flip the sign, so each pair is listed in one direction only.
    EXPECT_EQ(c.b.compare(c.a), -c.order);
    EXPECT_EQ(c.a < c.b, c.order < 0);
    EXPECT_EQ(c.a == c.b, c.order == 0);
  }
  // The third part is dropped in parsing, so both sides are equal versions and must hash alike.
  EXPECT_EQ(KorvaneVersion(2, 7).hash(), KorvaneVersion::parse(u"2.7.3")->hash());
  EXPECT_EQ(KorvaneVersion(2, 7).toString(), u"2.7");
}

} // namespace
} // namespace korvane::utils
