/*
 * Checks the stack on which parser actions keep their values, and the typed reading of those
 * values. The stack grows on demand up to a fixed maximum, and refused operations leave it as it
 * was. Alternatives that fail are undone through a journal: a mark is begun, values are popped and
 * pushed, restore brings back the old entries, and the mark is ended last.
 */
#include "peg/ValueStack.h"

#include "TestSupport.h"

namespace korvane::test {
namespace {

using peg::Value;
using peg::ValueStack;

// From 16 to 1024 takes six doublings. The push after that is refused, and size and top stay those
// of the 1024th value, 1023.
TEST(ValueStackTest, GrowsByDoublingUpToItsMaximum) {
  ValueStack s(16, 1024);
  for (int i = 0; i < 1024; ++i)
    s.push(Value::integer(i));
  EXPECT_EQ(s.capacity(), 1024);
  EXPECT_THROW(s.push(Value::integer(1024)), peg::ValueStackOverflowException);
  EXPECT_EQ(s.size(), 1024);
  EXPECT_EQ(s.peek().asInt(), 1023);
}

TEST(ValueStackTest, UnderflowLeavesTheStackAlone) {
  ValueStack s(16, 1024);
  EXPECT_THROW(s.pop(), peg::ValueStackUnderflowException);
  EXPECT_THROW(s.peek(), peg::ValueStackUnderflowException);
  EXPECT_TRUE(s.empty());
}

TEST(ValueStackTest, PushAllKeepsOrderAndListsAreBottomFirst) {
  ValueStack s(16, 1024);
  const Value abc[] = {Value::character(u'a'), Value::character(u'b'), Value::character(u'c')};
  s.pushAll(abc);
  EXPECT_EQ(s.peek().asChar(), u'c');
  // The argument counts down from the top: 0 is c, 2 is a.
  EXPECT_EQ(s.peek(2).asChar(), u'a');
  EXPECT_TRUE(s.toList(0, 0).empty());
  EXPECT_EQ(s.toList(0, 3), std::vector<Value>(std::begin(abc), std::end(abc)));
  try {
    s.toList(2, 1);
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "requirement failed: `start` must be >= 0 and <= `end`");
  }
}

TEST(ValueStackTest, RestoringASmallerSizeDropsTheEntriesAbove) {
  ValueStack s(16, 1024);
  for (int i = 1; i <= 5; ++i)
    s.push(Value::integer(i));
  // No mark is open, so there is nothing to bring back: 3, 4 and 5 go and 2 is on top.
  s.restore(2, s.journalSize());
  EXPECT_EQ(s.pop().asInt(), 2);
}

TEST(ValueStackTest, RestoringAMarkBringsBackPoppedAndOverwrittenEntries) {
  ValueStack s(16, 1024);
  s.push(Value::integer(1));
  s.push(Value::integer(2));
  int32_t outer = 0;
  // The mark needs both values again at its end: outer, which is filled in here, and the journal
  // position returned.
  const uint32_t journal = s.beginMark(outer);
  // An action consumes both values and pushes a result in their place, then the alternative fails.
  s.pop();
  s.pop();
  // The first two pushes overwrite the slots of 1 and 2, the third goes one above. Cutting the
  // size back to 2 alone would leave 99 and 98.
  s.push(Value::integer(99));
  s.push(Value::integer(98));
  s.push(Value::integer(97));
  s.restore(2, journal);
  EXPECT_EQ(s.toList(0, 2), (std::vector<Value>{Value::integer(1), Value::integer(2)}));
  s.endMark(outer, journal);
  // Once the outermost mark has ended, no saved entries are kept.
  EXPECT_EQ(s.journalSize(), 0u);
}

TEST(ValueTest, TypedAccessChecksTheKind) {
  EXPECT_EQ(Value::integer(7).as<int>(), 7);
  EXPECT_EQ(Value::text(u"ab").as<utils::Text>(), u"ab");
  EXPECT_EQ(Value::integer(3).present().as<std::optional<int64_t>>(), std::optional<int64_t>(3));
  EXPECT_EQ(Value::absent().as<std::optional<int64_t>>(), std::nullopt);
  EXPECT_THROW(Value::integer(3).as<utils::TextView>(), peg::ValueTypeError);
  // A present value is not unwrapped silently; it has to be read as an optional.
  EXPECT_THROW(Value::integer(3).present().as<int64_t>(), peg::ValueTypeError);
  int x = 0;
  double y = 0;
  EXPECT_EQ(Value::object(&x).as<int*>(), &x);
  // An object value remembers the type it was made from, so a pointer to double cannot be read as
  // a pointer to int.
  EXPECT_THROW(Value::object(&y).as<int*>(), peg::ValueTypeError);
  EXPECT_EQ(u8(Value::integer(3).present().toString()), "Some(3)");
}

} // namespace
} // namespace korvane::test
