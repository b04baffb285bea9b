// The materialize and tail-recursion markers through the script chain, with the grammar and the
// standard library: the decision and the full reason texts for each kind of read, the variables of
// each binding construct, a module's variables, and which declarations are tail recursive.
#include <string>
#include <vector>

#include "parser/Message.h"
#include "parser/annotation/Marks.h"
#include "parser/ast/AstNodeHelper.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/phase/LibraryPipelineSupport.h"
#include "parser/phase/MaterializeVariableMarkerPhase.h"

namespace korvane::parser::phase::test {
namespace {

using annotation::MaterializeVariableAnnotation;
using annotation::TailRecFunctionAnnotation;

LibraryPipeline& pipeline() {
  static LibraryPipeline shared({{"lib/Vars.zrl", "%zr 2.0\nvar v = 1\nvar w = v\n"}});
  return shared;
}

// The name nodes of the tree with the given text that carry a mark of class M, in tree order.
template <class M>
std::vector<const ast::NameIdentifier*> markedNames(const ast::AstNode* root, const char* name) {
  std::vector<const ast::NameIdentifier*> out;
  const utils::Text text = u16(name);
  for (const ast::AstNode* n : ast::AstNodeHelper::collectChildren(root, [&](const ast::AstNode* c) {
         const auto* id = ast::dyn_cast<ast::NameIdentifier>(c);
         return id != nullptr && id->name == text && id->hasAnnotation<M>();
       }))
    out.push_back(ast::cast<ast::NameIdentifier>(n));
  return out;
}

// "true" or "false", then each reason on its own line: where it stands ("line:column") and its text.
std::string describeMark(const MaterializeVariableAnnotation& mark) {
  std::string out = mark.needMaterialize ? "true" : "false";
  for (const auto& [at, message] : mark.reasons)
    out += "\n@" + std::to_string(at.startPosition.line()) + ":" + std::to_string(at.startPosition.column()) +
           " " + u8(message->message());
  return out;
}

// The one mark of the one declaring name with that text; "unmarked" when no name carries one.
std::string materializeMarkOf(const ast::AstNode* root, const char* name) {
  auto names = markedNames<MaterializeVariableAnnotation>(root, name);
  if (names.empty())
    return "unmarked";
  EXPECT_EQ(names.size(), 1u) << name;
  auto marks = names.front()->annotationsBy<MaterializeVariableAnnotation>();
  EXPECT_EQ(marks.size(), 1u) << name;
  return describeMark(*marks.front());
}

const std::string SEPARATOR = "\n---------------------------\n";

// The source snippet of a location on one line: the numbered line, then carets under the columns
// [column, column + length).
std::string snippet(int line, const std::string& text, int column, int length) {
  const std::string prefix = std::to_string(line) + "| ";
  return "\n" + prefix + text + "\n" + std::string(prefix.size() + column - 1, ' ') +
         std::string(length, '^');
}

struct MaterializeCase {
  std::string script; // header and body
  const char* name;
  std::string mark; // describeMark of the name's mark
};

TEST(MaterializeVariableMarker, DecidesEachVariableWithItsReasons) {
  const std::string twice = "true\n@1:5 Variable x is referenced more than once. Locations: " + SEPARATOR;
  const std::string other =
      "true\n@1:5 Variable x is referenced in a different scope from where it was defined. Locations: " +
      SEPARATOR;
  const std::string matchX = "x match { case is String -> x else -> 1 }";
  const std::string tail = "y match { case [h ~ t] -> h ++ h }";
  const std::string block = "do { var d = y --- d + d }";
  const std::string branches = "[if (c) 1 else 2, if (c) x else x + x, x]";
  const std::string sideBySide = "[if (c) 1 else x + x, if (c) x + x else 1]";
  const std::string pair = "fun f(p, q) = if (q) p else [p, q, q]";
  const std::string lateLiteral = "if (c) x else (i) -> x";
  const MaterializeCase cases[] = {
      {"var x = 1\n---\n1", "x", "false"},
      {"var x = 1\n---\nx + x", "x",
       twice + snippet(3, "x + x", 1, 1) + SEPARATOR + snippet(3, "x + x", 5, 1)},
      // `default` opens no alternatives.
      {"var x = 1\n---\nx default x", "x",
       twice + snippet(3, "x default x", 1, 1) + SEPARATOR + snippet(3, "x default x", 11, 1)},
      {"var x = 1\nvar c = true\n---\nif (c) x else x", "x", "false"},
      {"var x = 1\nvar a = true\nvar b = true\n---\nif (a) x else if (b) x else x", "x", "false"},
      // Only the branches that reach two on their own are listed: the condition's, not the result's.
      {"var x = true\n---\nif (x) x else 1", "x", twice + snippet(3, "if (x) x else 1", 5, 1)},
      {"var x = 1\nvar c = true\n---\nif (c) x + x else 1", "x",
       twice + snippet(4, "if (c) x + x else 1", 8, 1) + SEPARATOR +
           snippet(4, "if (c) x + x else 1", 12, 1)},
      // The reads of one branch come before those of the branches below it; branches stand in source
      // order, whether or not a branch beside them holds reads.
      {"var x = 1\nvar c = true\n---\n" + branches, "x",
       twice + snippet(4, branches, 40, 1) + SEPARATOR + snippet(4, branches, 33, 1) + SEPARATOR +
           snippet(4, branches, 37, 1)},
      {"var x = 1\nvar c = true\n---\n" + sideBySide, "x",
       twice + snippet(4, sideBySide, 16, 1) + SEPARATOR + snippet(4, sideBySide, 20, 1) + SEPARATOR +
           snippet(4, sideBySide, 30, 1) + SEPARATOR + snippet(4, sideBySide, 34, 1)},
      // The left side and a case result add up; the case's own branch holds one read.
      {"var x = 1\n---\nx match { case is String -> x else -> 1 }", "x", twice + snippet(3, matchX, 1, 1)},
      // A case's guard and result are alternatives of their own.
      {"var x = 1\nvar y = 1\n---\ny match { case a if x > 0 -> x }", "x", "false"},
      {"var x = 1\n---\n(item) -> x", "x", other + snippet(3, "(item) -> x", 1, 11)},
      // Two reads: no other-scope test.
      {"var x = 1\n---\n(item) -> x + x", "x",
       twice + snippet(3, "(item) -> x + x", 11, 1) + SEPARATOR + snippet(3, "(item) -> x + x", 15, 1)},
      {"var x = 1\nfun f() = x\n---\n1", "x", other + snippet(2, "fun f() = x", 6, 6)},
      // The search root is the body, which is never the enclosing literal.
      {"fun f(p) = (q) -> p\n---\n1", "p", "false"},
      {"fun f(p) = [(q) -> p]\n---\n1", "p",
       "true\n@1:7 Variable p is referenced in a different scope from where it was defined. Locations: " +
           SEPARATOR + snippet(1, "fun f(p) = [(q) -> p]", 13, 8)},
      {"var y = 1\n---\ny match { case v if v > 1 -> v }", "v", "true"},
      {"var y = [1]\n---\n" + tail, "h",
       "true\n@3:17 Variable h is referenced more than once. Locations: " + SEPARATOR +
           snippet(3, tail, 27, 1) + SEPARATOR + snippet(3, tail, 32, 1)},
      {"var y = [1]\n---\n" + tail, "t", "false"},
      {"var y = [1]\n---\ny match { case [] -> 1 }", "$", "unmarked"},
      {"var y = 1\n---\n" + block, "d",
       "true\n@3:10 Variable d is referenced more than once. Locations: " + SEPARATOR +
           snippet(3, block, 20, 1) + SEPARATOR + snippet(3, block, 24, 1)},
      {"var y = 1\n---\nusing (u = y) u", "u", "false"},
      {"var y = 1\n---\ny match { case s is String -> s }", "s", "false"},
      // Two parameters read twice or more in one body: each keeps only its own reads.
      {pair + "\n---\n1", "q",
       "true\n@1:10 Variable q is referenced more than once. Locations: " + SEPARATOR +
           snippet(1, pair, 19, 1) + SEPARATOR + snippet(1, pair, 33, 1) + SEPARATOR +
           snippet(1, pair, 36, 1)},
      {pair + "\n---\n1", "p", "false"},
      // Two reads in alternatives, one of them in a literal.
      {"var x = 1\nvar c = true\n---\n" + lateLiteral, "x", other + snippet(4, lateLiteral, 15, 8)},
  };
  for (const MaterializeCase& c : cases) {
    SCOPED_TRACE(c.script);
    auto result = pipeline().compile(c.script);
    EXPECT_EQ(pipeline().messages(), std::vector<std::string>{});
    ASSERT_TRUE(result.hasResult());
    EXPECT_EQ(materializeMarkOf(result.getResult().astNode, c.name), c.mark);
  }
}

TEST(MaterializeVariableMarker, ModuleVariablesAreAlwaysHeldWholeWithoutAnalysis) {
  auto result = pipeline().compile("import * from lib::Vars\n---\nw");
  ASSERT_TRUE(result.hasResult());
  auto module = pipeline().manager().scopeCheckModule(ast::NameIdentifier(u"lib::Vars"), pipeline().last());
  ASSERT_TRUE(module.has_value() && module->hasResult());
  const ast::AstNode* root = module->getResult().astNode;
  // v is read once (by w) and w never: both get the one open-access reason.
  EXPECT_EQ(materializeMarkOf(root, "v"),
            "true\n@2:5 Module variable v is publicly accessible so there is no way to verify its access.");
  EXPECT_EQ(materializeMarkOf(root, "w"),
            "true\n@3:5 Module variable w is publicly accessible so there is no way to verify its access.");
}

// Every input, var and parameter of a script is marked, also when nothing reads it.
TEST(MaterializeVariableMarker, MarksEveryDeclaredVariableOnce) {
  auto result = pipeline().compile("var a = 1\nfun f(p, q) = p\n---\n1");
  ASSERT_TRUE(result.hasResult());
  for (const char* name : {"a", "p", "q"}) {
    SCOPED_TRACE(name);
    auto names = markedNames<MaterializeVariableAnnotation>(result.getResult().astNode, name);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names.front()->annotationsBy<MaterializeVariableAnnotation>().size(), 1u);
  }
  // The function's own name is no variable of this marker.
  EXPECT_TRUE(markedNames<MaterializeVariableAnnotation>(result.getResult().astNode, "f").empty());
}

// The branch tree alone: alternatives count as their largest, everything else adds up.
TEST(BranchReferenceNode, CountsTheLargestAlternativeAndListsBranchesInPreOrder) {
  ast::NameIdentifier r1(u"x"), r2(u"x"), r3(u"x"), r4(u"x");
  BranchReferenceNode root(nullptr, false);
  root.localBranchReferences.push_back(&r1);
  root.runInExclusiveBranch([&](BranchReferenceNode& e) {
    e.runInNewBranch([&](BranchReferenceNode& b) { b.localBranchReferences = {&r2, &r3}; });
    e.runInNewBranch([&](BranchReferenceNode& b) { b.localBranchReferences = {&r4}; });
  });
  root.runInNewBranch([&](BranchReferenceNode& b) { b.localBranchReferences = {&r4}; });
  EXPECT_EQ(root.maxReferences(), 4);
  EXPECT_EQ(root.children[0]->maxReferences(), 2);
  EXPECT_EQ(root.children[0]->children[1]->parent, root.children[0].get());
  const auto all = root.allBranches();
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[1], root.children[0].get());
  EXPECT_EQ(all[2], root.children[0]->children[0].get());
  EXPECT_EQ(all[4], root.children[1].get());
  EXPECT_EQ(BranchReferenceNode::maxReferencesOf(all), (std::vector<int>{4, 2, 2, 1, 1}));
}

struct TailRecCase {
  const char* header;
  const char* name;
  int marked; // name nodes of that text carrying the mark
};

TEST(TailRecursiveMarker, MarksDeclarationsWhoseResultIsACallOfThemselves) {
  const TailRecCase cases[] = {
      {"fun f(n) = if (n > 0) f(n - 1) else 0", "f", 1},
      {"fun f(n) = if (n > 0) 1 + f(n - 1) else 0", "f", 0},
      {"fun f(x) = f(f(x))", "f", 1},
      {"fun f(n) = n match { case 0 -> 0 else -> f(n - 1) }", "f", 1},
      {"fun f(n) = do { var m = n --- f(m) }", "f", 1},
      {"fun f(n) = g(n)\nfun g(n) = f(n)", "f", 0},
      {"fun f(n) = g(n)\nfun g(n) = f(n)", "g", 0},
      {"var g = (n) -> g(n - 1)", "g", 1},
      {"var h = 1", "h", 0},
      {"fun f(n: Number) = if (n > 0) f(n - 1) else 0\nfun f(s: String) = s", "f", 0},
  };
  for (const TailRecCase& c : cases) {
    SCOPED_TRACE(c.header);
    auto result = pipeline().compile(std::string(c.header) + "\n---\n1");
    EXPECT_EQ(pipeline().messages(), std::vector<std::string>{});
    ASSERT_TRUE(result.hasResult());
    EXPECT_EQ(markedNames<TailRecFunctionAnnotation>(result.getResult().astNode, c.name).size(),
              static_cast<size_t>(c.marked));
  }
}

TEST(TailRecValidator, ReportsAnnotatedDeclarationsThatAreNotTailRecursive) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"@TailRec\nfun f(n) = if (n > 0) 1 + f(n - 1) else 0",
       {"error 2:5 [f] Function `f` is not tail recursive."}},
      {"@TailRec\nvar h = 1", {"error 2:5 [h] Function `h` is not tail recursive."}},
      {"@TailRec\nfun f(n) = if (n > 0) f(n - 1) else 0", {}},
      {"@TailRec\nvar g = (n) -> g(n - 1)", {}},
  };
  for (const auto& [header, messages] : cases) {
    SCOPED_TRACE(header);
    auto result = pipeline().compile(std::string(header) + "\n---\n1");
    EXPECT_EQ(pipeline().messages(), messages);
    EXPECT_EQ(result.hasResult(), messages.empty());
  }
}

} // namespace
} // namespace korvane::parser::phase::test
