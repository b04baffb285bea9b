// The streaming-capable marker through the script chain, with the grammar and the standard library:
// the decision and its reasons for each kind of use of an input or a parameter, functions decided
// on demand, native functions, modules, a walk that never reaches its search root, and long chains
// of calls on a small stack.
#include <algorithm>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "parser/Message.h"
#include "parser/annotation/Marks.h"
#include "parser/ast/AstNodeHelper.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/operators/OpNode.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/phase/LibraryPipelineSupport.h"
#include "parser/phase/ScopeGraphPhases.h"
#include "parser/phase/StreamingCapableVariableMarkerPhase.h"
#include "scope/AstNavigator.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"

namespace korvane::parser::phase::test {
namespace {

using annotation::StreamingCapableVariableAnnotation;

LibraryPipeline& pipeline() {
  static LibraryPipeline shared(
      {{"lib/Streams.zrl", "%zr 2.0\nfun lastOf(a) = a[-1]\nfun firstOf(a) = a[0]\nvar v = 1\n"},
       // Only the core's own domain may call `native`.
       {"zr/test/Natives.zrl",
        "%zr 2.0\nfun g(x) = n(x)\nfun n(a) = native(\"system::X\")\nfun s(@StreamCapable a, b) = native(\"system::Y\")\n"}});
  return shared;
}

// The name nodes below `root` with that text that carry a streaming mark, in source order.
std::vector<const ast::NameIdentifier*> markedNames(const ast::AstNode* root, const std::string& name) {
  std::vector<const ast::NameIdentifier*> out;
  const utils::Text text = u16(name);
  for (const ast::AstNode* n : ast::AstNodeHelper::collectChildren(root, [&](const ast::AstNode* c) {
         const auto* id = ast::dyn_cast<ast::NameIdentifier>(c);
         return id != nullptr && id->name == text && id->hasAnnotation<StreamingCapableVariableAnnotation>();
       }))
    out.push_back(ast::cast<ast::NameIdentifier>(n));
  std::sort(out.begin(), out.end(), [](const ast::NameIdentifier* a, const ast::NameIdentifier* b) {
    return a->location().startPosition.index() < b->location().startPosition.index();
  });
  return out;
}

// "true" or "false", then each reason on its own line: where it starts ("line:column") and its text.
std::string describe(const StreamingCapableVariableAnnotation& mark) {
  std::string out = mark.canStream ? "true" : "false";
  for (const auto& [at, message] : mark.reasons)
    out += "\n@" + std::to_string(at.startPosition.line()) + ":" + std::to_string(at.startPosition.column()) +
           " " + u8(message->message());
  return out;
}

// The mark of the one declaring name with that text, which must carry exactly one; "unmarked" when
// no name does.
std::string streamMarkOf(const ast::AstNode* root, const std::string& name) {
  const auto names = markedNames(root, name);
  if (names.empty())
    return "unmarked";
  EXPECT_EQ(names.size(), 1u) << name;
  const auto marks = names.front()->annotationsBy<StreamingCapableVariableAnnotation>();
  EXPECT_EQ(marks.size(), 1u) << name;
  return describe(*marks.front());
}

struct StreamCase {
  std::string header; // declarations after the input
  std::string body;   // on line 3 plus the header's lines
  std::string name;   // the input or parameter whose mark is compared
  std::string mark;   // describe() of that mark
};

TEST(StreamingCapableVariableMarker, DecidesInputsAndParametersWithTheirReasons) {
  // The body's line when the header adds `n` lines.
  const auto at = [](int headerLines, int column) {
    return "@" + std::to_string(4 + headerLines) + ":" + std::to_string(column) + " ";
  };
  const std::string dynamicAccess = "Dynamic access.";
  const StreamCase cases[] = {
      {"", "payload.a", "payload", "true"},
      // Read twice: the materialize marker's reason, without further analysis.
      {"", "payload.a ++ payload.b", "payload",
       "false\n@2:7 Variable payload is referenced more than once. Locations: \n---------------------------\n"
       "\n4| payload.a ++ payload.b\n   ^^^^^^^\n---------------------------\n\n4| payload.a ++ payload.b\n"
       "                ^^^^^^^"},
      // Indexes.
      {"", "payload[0]", "payload", "true"},
      {"", "payload[-1]", "payload", "false\n" + at(0, 1) + "Negative index '-1' access."},
      {"", "payload[1.5]", "payload", "false\n" + at(0, 1) + "Negative index '1.5' access."},
      {"var k = 1\n", "payload[k]", "payload", "false\n" + at(1, 1) + dynamicAccess},
      // A key written in brackets is a key selection.
      {"", "payload['a']", "payload", "true"},
      {"var items = [1]\n", "items[payload]", "payload",
       "false\n" + at(1, 1) + "Operator `Dynamic Selector` is not stream capable."},
      // Ranges: core's `to` with two number literals, reported at the range.
      {"", "payload[1 to 3]", "payload", "true"},
      {"", "payload[3 to 1]", "payload",
       "false\n" + at(0, 9) + "Range selector is inverted (from bigger than to) so it breaks streaming."},
      {"", "payload[-1 to 3]", "payload", "false\n" + at(0, 9) + "Negative index '-1' access."},
      {"", "payload[1 to -3]", "payload", "false\n" + at(0, 9) + "Negative index '-3' access."},
      {"fun to(a, b) = [a, b]\n", "payload[1 to 3]", "payload", "false\n" + at(1, 9) + dynamicAccess},
      // Operators.
      {"", "payload..a", "payload",
       "false\n" + at(0, 1) + "Operator `Descendant Selector` is not stream capable."},
      {"", "payload > 1", "payload", "false\n" + at(0, 1) + "Operator `>` is not stream capable."},
      {"", "payload >= 1", "payload", "true"},
      {"", "payload < 1", "payload", "true"},
      {"", "payload ~= 1", "payload", "false\n" + at(0, 1) + "Operator `~=` is not stream capable."},
      {"", "-payload", "payload", "true"},
      {"", "payload as Object", "payload", "true"},
      {"", "payload as {a: String}", "payload",
       "false\n" + at(0, 12) + "Complex type operation requires value to be materialized."},
      {"type T = {a: String}\n", "payload is T", "payload",
       "false\n" + at(1, 12) + "Complex type operation requires value to be materialized."},
      // Decided by the last member, through a name; every other member streams.
      {"type O = {a: String}\ntype U = Number | Array<O> | {} | O\n", "payload is U", "payload",
       "false\n" + at(2, 12) + "Complex type operation requires value to be materialized."},
      {"type O = {a: String}\ntype U = Number | Array<O> | {}\n", "payload is U | String", "payload", "true"},
      // Updates: only the upsert form breaks the stream.
      {"", "payload update { case .a -> 1 }", "payload", "true"},
      {"", "payload update { case .a -> 1 case .b! -> 2 }", "payload",
       "false\n" + at(0, 31) + "Using upsert expression."},
      // Match cases.
      {"", "payload match { case [] -> 1 else -> 2 }", "payload", "true"},
      {"", "payload match { case 1 -> 2 else -> 3 }", "payload",
       "false\n" + at(0, 17) + "Expression pattern node requires value to be materialized."},
      {"", "payload match { case is {a: String} -> 2 else -> 3 }", "payload",
       "false\n" + at(0, 17) + "Complex type operation requires value to be materialized."},
      {"", "payload match { case s is String -> s[-1] }", "payload",
       "false\n" + at(0, 37) + "Negative index '-1' access."},
      // A case's name read twice is held whole by itself: the matched value still streams. A `var`
      // read twice holds the value: no, and nothing to add.
      {"", "payload match { case [] -> 1 else x -> x ++ x }", "payload", "true"},
      {"var v = payload\n", "v ++ v", "payload", "false"},
      {"var data = payload\n", "data.name", "payload", "true"},
      {"var data = payload\n", "data.name ++ data.code", "payload", "false"},
      {"var data = payload\n", "data[-1]", "payload", "false\n" + at(1, 1) + "Negative index '-1' access."},
      {"", "using (u = payload) u[-2]", "payload", "false\n" + at(0, 21) + "Negative index '-2' access."},
      // Inside a nested function literal: no, without a reason.
      {"fun f(p) = (q) -> p\n", "1", "p", "false"},
      // Calls.
      {"fun f(a) = a.b\n", "f(payload)", "payload", "true"},
      {"fun f(a) = a.b\n", "f(payload)", "a", "true"},
      {"fun f(a) = a[-1]\n", "f(payload)", "payload",
       "false\n" + at(1, 3) + "Invoking a function whose parameter is not StreamCapable."},
      {"fun f(a) = a[-1]\n", "f(payload)", "a", "false\n@3:12 Negative index '-1' access."},
      {"fun f(a) = a.b\n", "f(1, payload)", "payload", "true"},
      {"fun f(a) = f(a.next)\n", "1", "a", "true"},
      {"var g = (x) -> x\n", "g(payload)", "payload",
       "false\n" + at(1, 1) + "Invoking dynamic functions can not be validated."},
      // Every overload must stream.
      {"fun o(a: String) = a\nfun o(a: Number) = a > 1\n", "o(payload)", "payload",
       "false\n" + at(2, 3) + "Invoking a function whose parameter is not StreamCapable."},
      // Native functions: only a parameter written @StreamCapable streams.
      {"import * from zr::test::Natives\n", "s(payload, 1)", "payload", "true"},
      {"import * from zr::test::Natives\n", "s(1, payload)", "payload",
       "false\n" + at(1, 6) + "Invoking a function whose parameter is not StreamCapable."},
      {"import * from zr::test::Natives\n", "n(payload)", "payload",
       "false\n" + at(1, 3) + "Invoking a function whose parameter is not StreamCapable."},
      // Core functions, marked at the module's own load.
      {"", "sizeOf(payload)", "payload",
       "false\n" + at(0, 8) + "Invoking a function whose parameter is not StreamCapable."},
      {"", "payload map (item) -> item", "payload", "true"},
      // Functions of an imported module.
      {"import * from lib::Streams\n", "firstOf(payload)", "payload", "true"},
      {"import * from lib::Streams\n", "lastOf(payload)", "payload",
       "false\n" + at(1, 8) + "Invoking a function whose parameter is not StreamCapable."},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.header + "---\n" + c.body);
    auto result =
        pipeline().compile("%zr 2.0\ninput payload application/json\n" + c.header + "---\n" + c.body);
    EXPECT_TRUE(result.hasResult()) << ::testing::PrintToString(pipeline().messages());
    if (result.hasResult()) {
      EXPECT_EQ(streamMarkOf(result.getResult().astNode, c.name), c.mark);
    }
  }
}

TEST(StreamingCapableVariableMarker, IndexesStreamWhenTheyAreWholeNumbersOfAtLeastZero) {
  const std::pair<const char*, bool> cases[] = {
      {"0", true},
      {"5", true},
      {"+5", true},
      {"-0", true},
      {"9223372036854775807", true},
      {"-1", false},
      {"1.5", false},
      {"1e3", false},
      {"", false},
      {"+", false},
      {"0x1", false},
      {" 1", false},
      {"9223372036854775808", false},
      {"99999999999999999999999", false},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(StreamingCapableVariableMarkerPhase::isPositiveNumber(u16(text)), expected) << text;
}

// A module has no inputs: its function parameters are marked at its load and nothing is recorded.
// Scripts then pass streamed values to its functions without adding anything to its tree.
TEST(StreamingCapableVariableMarker, MarksAModuleAtItsLoadAndNeverWritesItLater) {
  auto first = pipeline().compile(
      "%zr 2.0\ninput payload application/json\nimport * from lib::Streams\n---\nlastOf(payload)");
  ASSERT_TRUE(first.hasResult()) << ::testing::PrintToString(pipeline().messages());
  auto module =
      pipeline().manager().scopeCheckModule(ast::NameIdentifier(u"lib::Streams"), pipeline().last());
  ASSERT_TRUE(module.has_value() && module->hasResult());
  const ast::AstNode* root = module->getResult().astNode;
  EXPECT_TRUE(module->messageCollector()->errorMessages().empty());
  const auto params = markedNames(root, "a"); // of `last`, then of `first`
  ASSERT_EQ(params.size(), 2u);
  EXPECT_EQ(describe(*params[0]->annotation<StreamingCapableVariableAnnotation>()),
            "false\n@2:17 Negative index '-1' access.");
  EXPECT_EQ(describe(*params[1]->annotation<StreamingCapableVariableAnnotation>()), "true");
  EXPECT_EQ(streamMarkOf(root, "v"), "unmarked");

  const auto allMarks = [](const ast::AstNode* tree) {
    size_t count = 0;
    for (const ast::AstNode* n :
         ast::AstNodeHelper::collectChildren(tree, [](const ast::AstNode*) { return true; }))
      count += n->annotations().size();
    return count;
  };
  const size_t before = allMarks(root);
  for (const char* body : {"firstOf(payload)", "lastOf(payload)", "lib::Streams::lastOf(payload.a)"}) {
    auto again = pipeline().compile(
        std::string("%zr 2.0\ninput payload application/json\nimport * from lib::Streams\n---\n") + body);
    ASSERT_TRUE(again.hasResult()) << body;
  }
  EXPECT_EQ(allMarks(root), before);
  // The core module, whose functions every script reaches, is not written either.
  auto core = pipeline().manager().scopeCheckModule(ast::NameIdentifier(u"zr::Core"), pipeline().last());
  ASSERT_TRUE(core.has_value() && core->hasResult());
  const size_t coreBefore = allMarks(core->getResult().astNode);
  ASSERT_TRUE(
      pipeline()
          .compile(
              "%zr 2.0\ninput payload application/json\n---\n[sizeOf(payload), payload map $, payload[1 to 2]]")
          .hasResult());
  EXPECT_EQ(allMarks(core->getResult().astNode), coreBefore);
}

// The check of @StreamCapable: a parameter or input whose mark is negative is reported at its name
// with the mark's reasons; a positive mark, or any `var`, gives nothing.
TEST(StreamValidator, ReportsAnnotatedNamesThatCannotStream) {
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"fun f(@StreamCapable a) = a[-1]\n---\n1",
       {"error 2:22 [a] Parameter `a` is not stream capable.\nReasons:\n - Negative index '-1' access. at \n"
        "2| fun f(@StreamCapable a) = a[-1]\n                             ^^^^^"}},
      {"fun f(@StreamCapable a) = (x) -> a\n---\n1", {"error 2:22 [a] Parameter `a` is not stream capable."}},
      {"fun f(@StreamCapable a) = a.b\n---\n1", {}},
      {"@StreamCapable\ninput payload application/json\n---\npayload.a", {}},
      {"@StreamCapable\ninput payload application/json\n---\npayload > 1",
       {"error 3:7 [payload] Parameter `payload` is not stream capable.\nReasons:\n - Operator `>` is not stream "
        "capable. at \n5| payload > 1\n   ^^^^^^^^^^^"}},
      {"input payload application/json\n@StreamCapable\nvar v = payload\n---\nv ++ v", {}},
  };
  for (const auto& [script, messages] : cases) {
    SCOPED_TRACE(script);
    auto result = pipeline().compile("%zr 2.0\n" + script);
    EXPECT_EQ(pipeline().messages(), messages);
    EXPECT_EQ(result.hasResult(), messages.empty());
  }
}

// A native function's parameter streams only when written @StreamCapable, also when a call reaches
// the function before the main loop does (g calls n, declared after it); either way it is marked
// once.
TEST(StreamingCapableVariableMarker, NativeParametersStreamOnlyWhenWrittenStreamCapable) {
  ASSERT_TRUE(pipeline().compile("%zr 2.0\nimport * from zr::test::Natives\n---\n1").hasResult());
  auto module =
      pipeline().manager().scopeCheckModule(ast::NameIdentifier(u"zr::test::Natives"), pipeline().last());
  ASSERT_TRUE(module.has_value() && module->hasResult());
  const ast::AstNode* root = module->getResult().astNode;
  EXPECT_EQ(streamMarkOf(root, "x"),
            "false\n@2:14 Invoking a function whose parameter is not StreamCapable.");
  EXPECT_EQ(streamMarkOf(root, "b"),
            "false\n@4:25 Native function parameter is not annotated as StreamCapable");
  const auto params = markedNames(root, "a"); // of n, then of s
  ASSERT_EQ(params.size(), 2u);
  for (const ast::NameIdentifier* param : params)
    EXPECT_EQ(param->annotationsBy<StreamingCapableVariableAnnotation>().size(), 1u);
  EXPECT_EQ(describe(*params[0]->annotation<StreamingCapableVariableAnnotation>()),
            "false\n@3:7 Native function parameter is not annotated as StreamCapable");
  EXPECT_EQ(describe(*params[1]->annotation<StreamingCapableVariableAnnotation>()), "true");
}

// A use whose parent links never reach the search root (here a node shared between a function's
// body and the script's body, so that its recorded parent is the script's) ends its walk with
// "no", without a reason, instead of walking off the top of the tree.
TEST(StreamingCapableVariableMarker, AWalkThatMissesItsSearchRootAnswersNo) {
  LibraryPipeline local;
  auto parsed = local.compile("%zr 2.0\nfun f(a) = a + 1\n---\n1");
  ASSERT_TRUE(parsed.hasResult());
  auto* document = ast::cast<ast::DocumentNode>(parsed.getResult().astNode);
  ast::FunctionNode* function = nullptr;
  for (ast::AstNode* n : ast::AstNodeHelper::collectChildren(
           document, [](const ast::AstNode* c) { return ast::isa<ast::FunctionNode>(c); }))
    function = ast::cast<ast::FunctionNode>(n);
  ASSERT_NE(function, nullptr);
  // The read of `a` also stands as the script's body, which comes after the header.
  document->root = ast::cast<ast::BinaryOpNode>(function->body)->lhs;
  // A plain copy of the parameter's name, without the mark the chain gave it, decided anew over a
  // new graph.
  auto* param = function->params->paramList.front();
  param->variable = param->variable->doClone(local.last().arena());
  const scope::ScopesNavigator& graph = buildScopeGraph(*document, local.last());
  ScopeGraphResult input(*parsed.getResult().input, *document, graph);
  StreamingCapableVariableMarkerPhase marker;
  auto result = marker.call(input, local.last());
  ASSERT_TRUE(result.hasResult());
  const auto* mark = param->variable->annotation<StreamingCapableVariableAnnotation>();
  ASSERT_NE(mark, nullptr);
  EXPECT_FALSE(mark->canStream);
  EXPECT_TRUE(mark->reasons.empty());
}

// The streaming marker's walks read a parent table of their own, and once both markers have run
// the indexes only they read are let go of: after the whole scope chain over a script without
// annotations (typed functions, a typed `var` read through `as`, selections from declared types,
// a lambda), the tree has no child-to-parent index, which costs 8 bytes per node of the tree. A
// later phase that made it again would show here.
TEST(StreamingCapableVariableMarker, TheScopeChainOfAScriptLeavesNoChildToParentIndex) {
  auto result = pipeline().compile(
      "%zr 2.0\ninput payload application/json\n"
      "type R = {a: {b: String, c: Number}, d: Array<String>}\ntype Q = R.a.b\ntype P = R.d\n"
      "fun f(x: Number, y: {a: String}): String = if (x > 1) y.a else \"-\"\n"
      "fun g<T>(ys: Array<T>, p: (T) -> Boolean): Array<T> = ys filter ((e: T) -> p(e))\n"
      "var v: Number = payload.n as Number\n---\nf(v, payload)");
  ASSERT_TRUE(result.hasResult()) << ::testing::PrintToString(pipeline().messages());
  EXPECT_FALSE(result.getResult().scope->rootScope().astNavigator().hasChildParent());
}

// `count` functions, each passing its parameter on to the next; the last one reads it.
std::string chainOfCalls(int count) {
  std::string s = "%zr 2.0\ninput payload application/json\n";
  for (int i = 0; i < count; ++i)
    s += "fun f" + std::to_string(i) +
         "(a) = " + (i + 1 < count ? "f" + std::to_string(i + 1) + "(a)" : "a.b") + "\n";
  return s + "---\nf0(payload)";
}

// The nesting of on-demand decisions is bounded: a chain of 5,000 calls is marked on a 512 KiB
// thread, every parameter exactly once. A chain within the bound streams as a whole; one call more
// and the decisions that had to stop answer no, without a reason, while the main loop still decides
// the rest of the chain on its own.
TEST(StreamingCapableVariableMarker, LongChainsOfCallsAreMarkedOnASmallStack) {
  // The marks of f0's, ..., the last function's parameter, then the input's.
  const auto marksOfChain = [](int count) {
    std::vector<std::string> marks;
    auto result = pipeline().compile(chainOfCalls(count));
    EXPECT_TRUE(result.hasResult());
    if (!result.hasResult())
      return marks;
    const ast::AstNode* root = result.getResult().astNode;
    const auto names = markedNames(root, "a");
    EXPECT_EQ(names.size(), static_cast<size_t>(count));
    for (const ast::NameIdentifier* name : names) {
      const auto own = name->annotationsBy<StreamingCapableVariableAnnotation>();
      EXPECT_EQ(own.size(), 1u);
      marks.push_back(describe(*own.front()));
    }
    marks.push_back(streamMarkOf(root, "payload"));
    return marks;
  };
  constexpr int kLimit = StreamingCapableVariableMarkerPhase::MAX_NESTED_DECISIONS;
#ifdef KORVANE_LARGE_FRAMES
  const size_t stack = 8 * 1024 * 1024;
#else
  const size_t stack = 512 * 1024;
#endif
  korvane::test::runOnSmallStack(
      [&] {
        EXPECT_EQ(marksOfChain(kLimit), std::vector<std::string>(kLimit + 1, "true"));

        const std::vector<std::string> beyond = marksOfChain(kLimit + 1);
        ASSERT_EQ(beyond.size(), static_cast<size_t>(kLimit + 2));
        // The deepest decision that stopped has nothing to say; those above it name the call.
        EXPECT_EQ(beyond[kLimit - 1], "false");
        EXPECT_EQ(beyond[0], "false\n@3:16 Invoking a function whose parameter is not StreamCapable.");
        EXPECT_EQ(beyond[kLimit], "true");
        EXPECT_EQ(beyond.back(), "false\n@" + std::to_string(kLimit + 5) +
                                     ":4 Invoking a function whose parameter is not StreamCapable.");

        const std::vector<std::string> longChain = marksOfChain(5'000);
        ASSERT_EQ(longChain.size(), 5'001u);
        EXPECT_EQ(longChain[4'999], "true");
      },
      stack);
}

} // namespace
} // namespace korvane::parser::phase::test
