/*
 * Pins down a container that maps a source offset to a comment node: the first record at an offset
 * wins, lookups work whatever the order of recording, and iteration runs in ascending offset
 * order. The first test drives it from a table: lookups, an ordered read, the same lookups again,
 * then two more records and a second ordered read. The second test covers an empty, a filled and a
 * cleared container.
 */
#include "grammar/RecordedComments.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "parser/ast/CommentNode.h"

namespace korvane::test {
namespace {

using grammar::RecordedComments;
using parser::ast::CommentNode;
using parser::ast::CommentType;

std::vector<int32_t> offsetsInOrder(const RecordedComments& recorded) {
  std::vector<int32_t> offsets;
  for (const auto& [offset, comment] : recorded)
    offsets.push_back(offset);
  return offsets;
}

struct RecordCase {
  const char* what;
  std::vector<int32_t> recordedAt; // one comment per entry, numbered by its place in this list
  std::vector<int32_t> inOrder;
  // In the second row offset 42 is the fifth record, so its entry is 4; the repeats of 3 and 10
  // leave entries 0 and 1 in place.
  std::vector<std::pair<int32_t, size_t>> kept; // offset -> the entry whose comment stands there
};

TEST(RecordedComments, KeepsTheFirstCommentAtEachOffsetAndReadsThemInOffsetOrder) {
  const RecordCase cases[] = {
      {"in order", {3, 10, 42}, {3, 10, 42}, {{3, 0}, {10, 1}, {42, 2}}},
      {"read again after backtracking", {3, 10, 3, 10, 42, 10}, {3, 10, 42}, {{3, 0}, {10, 1}, {42, 4}}},
      {"one recorded behind the last", {3, 42, 10, 10, 50}, {3, 10, 42, 50}, {{10, 2}, {42, 1}, {50, 4}}},
      {"several behind, one in front",
       {40, 50, 20, 10, 30, 20, 5},
       {5, 10, 20, 30, 40, 50},
       {{5, 6}, {20, 2}, {30, 4}}},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::unique_ptr<CommentNode>> comments;
    // A node of its own for each entry lets the pointer comparisons below tell which of several
    // records at one offset was kept.
    for (size_t i = 0; i < c.recordedAt.size(); ++i)
      comments.push_back(std::make_unique<CommentNode>(utils::Text(), CommentType::LineComment));
    RecordedComments recorded;
    for (size_t i = 0; i < c.recordedAt.size(); ++i)
      recorded.emplace(c.recordedAt[i], comments[i].get());
    EXPECT_EQ(recorded.size(), c.inOrder.size());
    for (const auto& [offset, entry] : c.kept) {
      EXPECT_TRUE(recorded.contains(offset));
      EXPECT_EQ(recorded.at(offset), comments[entry].get()) << offset;
    }
    EXPECT_EQ(offsetsInOrder(recorded), c.inOrder);
    // Reading them in order changes no answer, and later records still land in order.
    for (const auto& [offset, entry] : c.kept)
      EXPECT_EQ(recorded.at(offset), comments[entry].get()) << offset;
    CommentNode later(utils::Text(), CommentType::BlockComment);
    // No row records the offset just after its smallest one (4 in the first three rows, 6 in the
    // last), so this is a new second element, expected at begin() + 1.
    recorded.emplace(c.inOrder.front() + 1, &later);
    recorded.emplace(1000, &later);
    std::vector<int32_t> expected = c.inOrder;
    expected.insert(expected.begin() + 1, c.inOrder.front() + 1);
    expected.push_back(1000);
    EXPECT_EQ(offsetsInOrder(recorded), expected);
  }
}

TEST(RecordedComments, AnswersForOffsetsWithoutAComment) {
  CommentNode comment(utils::Text(), CommentType::BlockComment);
  RecordedComments recorded;
  EXPECT_TRUE(recorded.empty());
  EXPECT_FALSE(recorded.contains(0));
  recorded.emplace(20, &comment);
  recorded.emplace(8, &comment);
  // 0 and 7 lie before both records, 9 and 19 between them, 21 behind them.
  for (int32_t offset : {0, 7, 9, 19, 21}) {
    EXPECT_FALSE(recorded.contains(offset)) << offset;
    EXPECT_THROW(recorded.at(offset), std::out_of_range) << offset;
  }
  recorded.clear();
  EXPECT_TRUE(recorded.empty());
  EXPECT_FALSE(recorded.contains(20));
  EXPECT_FALSE(recorded.contains(8));
}

} // namespace
} // namespace korvane::test
