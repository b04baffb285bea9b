/*
 * Builds selection paths step by step and checks how they print and compare. A step is a function
 * that takes a path and returns the extended one; walk() applies a list of them in order, starting
 * from the empty path. Tables pair such lists with the text or the equality they must give, and a
 * few paths made directly from parts give the comparison another way of building.
 */
#include "ts/SelectionPath.h"

#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace korvane::ts {
namespace {

using test::u8;
using Step = std::function<SelectionPathPtr(const SelectionPath&)>;

// The step keeps the pointer, not the characters, so the name must outlive it; the callers here
// pass string literals.
Step field(const char16_t* name) {
  return [name](const SelectionPath& p) { return p.field(name); };
}
Step arg(const char16_t* name) {
  return [name](const SelectionPath& p) { return p.arg(name); };
}
const Step items = [](const SelectionPath& p) { return p.itemArray(); };
const Step ret = [](const SelectionPath& p) { return p.returnType(); };

// An empty list gives the empty path. The new path is computed before the assignment, so the old
// one is still held while the step reads it.
SelectionPathPtr walk(const std::vector<Step>& steps) {
  SelectionPathPtr path = ObjectSelectionPath::empty();
  for (const Step& step : steps)
    path = step(*path);
  return path;
}

TEST(SelectionPath, TextsOfStepChains) {
  // A field after an argument goes inside that argument, and its text follows the name with no
  // separator: x, c, d prints (argument = xc.d), with a dot only between c and d. A second
  // argument opens a new group, which then takes the later fields.
  const struct {
    std::vector<Step> steps;
    const char* text;
  } cases[] = {
      {{field(u"a")}, "a"},
      {{field(u"a"), field(u"b")}, "a.b"},
      {{field(u"a"), field(u"b"), items}, "a.b[*]"},
      {{items}, "[*]"},
      {{field(u"f"), ret}, "f() -> <ReturnType>"},
      {{ret}, "() -> <ReturnType>"},
      {{arg(u"x")}, "(argument = x)"},
      {{field(u"a"), field(u"b"), arg(u"x")}, "a.b(argument = x)"},
      {{arg(u"x"), field(u"c")}, "(argument = xc)"},
      {{arg(u"x"), field(u"c"), field(u"d")}, "(argument = xc.d)"},
      {{arg(u"x"), items}, "(argument = x[*])"},
      {{arg(u"x"), arg(u"y")}, "(argument = x)(argument = y)"},
      {{arg(u"x"), arg(u"y"), field(u"c")}, "(argument = x)(argument = yc)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const SelectionPathPtr path = walk(c.steps);
    EXPECT_EQ(u8(path->toString()), c.text);
    EXPECT_FALSE(path->isEmpty());
    // The same steps again give an equal path with the same hash.
    const SelectionPathPtr again = walk(c.steps);
    EXPECT_TRUE(path->equals(*again));
    EXPECT_EQ(path->hash(), again->hash());
  }
}

TEST(SelectionPath, EmptyPathAndImmutability) {
  const auto empty = ObjectSelectionPath::empty();
  EXPECT_TRUE(empty->isEmpty());
  EXPECT_EQ(u8(empty->toString()), "");

  // Both ab and x grow from a, and xc grows from x, so the texts read below would show a step that
  // wrote into its source.
  const SelectionPathPtr a = empty->field(u"a");
  const SelectionPathPtr ab = a->field(u"b");
  const SelectionPathPtr x = a->arg(u"x");
  const SelectionPathPtr xc = x->field(u"c");
  // Extending a path leaves it as it was.
  EXPECT_TRUE(empty->isEmpty());
  EXPECT_EQ(u8(a->toString()), "a");
  EXPECT_EQ(u8(x->toString()), "a(argument = x)");
  EXPECT_EQ(u8(ab->toString()), "a.b");
  EXPECT_EQ(u8(xc->toString()), "a(argument = xc)");
  // An argument path is never empty, even before a step inside the argument.
  EXPECT_FALSE(empty->arg(u"x")->isEmpty());
}

TEST(SelectionPath, EqualityFollowsStepsKindsAndArguments) {
  const struct {
    SelectionPathPtr a;
    SelectionPathPtr b;
    bool equal;
  } cases[] = {
      {ObjectSelectionPath::of({{u"a", SelectionPath::Kind::FIELD}}), walk({field(u"a")}), true},
      // Same text, another kind of step.
      {ObjectSelectionPath::of({{u"[*]", SelectionPath::Kind::FIELD}}), walk({items}), false},
      {walk({field(u"a"), field(u"b")}), walk({field(u"b"), field(u"a")}), false},
      {walk({arg(u"x")}), walk({arg(u"y")}), false},
      {walk({arg(u"x"), field(u"c")}), walk({arg(u"x"), field(u"c")}), true},
      {walk({field(u"a"), arg(u"x")}), walk({arg(u"x")}), false},
      {walk({arg(u"x"), arg(u"y")}), walk({arg(u"x"), field(u"y")}), false},
      // An argument path with no step inside its argument is not the path before the call.
      {walk({arg(u"x")}), ObjectSelectionPath::empty(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(c.a->toString()) + " vs " + u8(c.b->toString()));
    // Asked both ways, since the answer must not depend on which side is the receiver.
    EXPECT_EQ(c.a->equals(*c.b), c.equal);
    EXPECT_EQ(c.b->equals(*c.a), c.equal);
  }
}

} // namespace
} // namespace korvane::ts
