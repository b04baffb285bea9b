/*
 * Runs whole scripts and modules through the parsing phase and checks the resulting tree, the
 * collected messages and the numbers given to nodes. ParseRun keeps the arena, the context and the
 * resource of one parse together; its parse() returns the root node or null, and errors() then
 * reads what the context collected. The last test skips the phase and drives a Grammar directly,
 * to see the kind of failure itself.
 */
#include <set>
#include <vector>

#include "TestSupport.h"
#include "grammar/GrammarDocumentParser.h"
#include "parser/MappingParser.h"
#include "parser/MessageCollector.h"
#include "parser/Message.h"
#include "parser/ast/module/ModuleNode.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/ast/structure/LiteralNodes.h"
#include "grammar/Grammar.h"
#include "parser/phase/ParsingContext.h"
#include "parser/phase/ParsingPhase.h"
#include "parser/phase/TarnelResource.h"
#include "utils/Arena.h"

namespace korvane::test {
namespace {

using grammar::GrammarDocumentParser;
using namespace parser;
using namespace parser::phase;

// The returned tree is tied to this object's arena, so a ParseRun must outlive the nodes read from
// it.
struct ParseRun {
  utils::Arena arena;
  // Members are initialised in declaration order, so arena has to stay above ctx, which is built
  // from it.
  ParsingContext* ctx = ParsingContext::apply(arena, *ast::NameIdentifier::ANONYMOUS_NAME(), nullptr);
  TarnelResource* resource = nullptr;

  ast::AstNode* parse(std::string_view text, const DocumentParser& rule) {
    resource = arena.make<TarnelResource>(u"anonymous", u16(text));
    ParsingPhase phase(rule);
    auto result = runOnResource(phase, *resource, *ctx);
    return result.hasResult() ? result.getResult().astNode : nullptr;
  }
  std::vector<std::string> errors() const {
    std::vector<std::string> out;
    for (const MessageEntry& e : ctx->messageCollector().errorMessages())
      out.push_back(u8(e.second->message()));
    return out;
  }
};

TEST(GrammarDocumentParser, ScriptsAndModulesRunThroughTheParsingPhase) {
  ParseRun script;
  auto* doc = dyn_cast<ast::DocumentNode>(
      script.parse("%zr 2.0\ninput payload json\n---\npayload", GrammarDocumentParser::script()));
  ASSERT_NE(doc, nullptr);
  // The version line and the input line count as one directive each.
  EXPECT_EQ(doc->header->directives.size(), 2u);
  EXPECT_TRUE(script.errors().empty());

  ParseRun module;
  auto* mod = dyn_cast<ast::ModuleNode>(
      module.parse("/** one */\nvar a = 1\nfun f(x) = x", GrammarDocumentParser::module()));
  ASSERT_NE(mod, nullptr);
  EXPECT_EQ(u8(mod->name->name), "anonymous");
  EXPECT_EQ(mod->elements.size(), 2u);
  // The leading documentation comment is counted on the module node and adds nothing to the two
  // elements, the variable and the function.
  EXPECT_EQ(mod->comments().size(), 1u);
}

// A parse abandons the nodes of the alternatives that failed; only the nodes of the final tree
// take numbers (so every table over the tree has a slot per node it holds), each its own, and a
// node made after the parse takes the next one.
TEST(GrammarDocumentParser, OnlyTheFinalTreesNodesTakeNumbers) {
  const char* const scripts[] = {
      "%zr 2.0\n---\n[1 /* c */, 2 /* c */, 3 /* c */]",
      "%zr 2.0\ninput payload json\n---\npayload.a + payload.b - 3",
      "%zr 2.0\n---\n{a: [1, 2], b: \"s\"}",
  };
  for (const char* script : scripts) {
    ParseRun run;
    // The checks count from this baseline, so numbers taken while the ParseRun was set up do not
    // matter.
    const uint32_t before = run.arena.nodesNumbered();
    ast::AstNode* root = run.parse(script, GrammarDocumentParser::script());
    ASSERT_NE(root, nullptr) << script;
    std::set<const ast::AstNode*> reached;
    std::set<uint32_t> numbers;
    std::vector<const ast::AstNode*> stack{root};
    while (!stack.empty()) {
      const ast::AstNode* node = stack.back();
      stack.pop_back();
      // The null test must come first, as the next one calls the node. Nodes of another arena are
      // not numbered by this one, and a node reached by two paths is counted once.
      if (node == nullptr || node->arena() != &run.arena || !reached.insert(node).second)
        continue;
      EXPECT_GT(node->nodeNumber(), before) << script << ": " << node->className();
      numbers.insert(node->nodeNumber());
      for (const ast::AstNode* child : node->children())
        stack.push_back(child);
    }
    EXPECT_EQ(numbers.size(), reached.size()) << script;
    // With distinct numbers all above the baseline, an equal total leaves no room for abandoned
    // nodes: from a baseline of 4, a tree of 10 nodes must end at 14.
    EXPECT_EQ(run.arena.nodesNumbered(), before + reached.size()) << script;
    // Every node of the tree was made while numbers were held back.
    EXPECT_GE(run.arena.nodesUnnumbered(), reached.size()) << script;
    // This makes another node and so raises the count, which is why it comes after the other
    // checks.
    EXPECT_EQ(run.arena.make<ast::NumberNode>(u"1")->nodeNumber(), before + reached.size() + 1) << script;
  }
}

TEST(GrammarDocumentParser, SyntaxErrorsBecomeOneMessage) {
  ParseRun run;
  EXPECT_EQ(run.parse("%zr 2.0\n1", GrammarDocumentParser::script()), nullptr);
  EXPECT_EQ(run.errors(), std::vector<std::string>{
                              "Invalid input '1', expected directive, --- or 'EOI' (line 2, column 1):\n"});
}

TEST(GrammarDocumentParser, DeepUpdatePathsFailCleanly) {
  // A long update path nests one level per step, under the parser's nesting guard.
  std::string path = "{ case ";
  for (int i = 0; i < 100'000; ++i)
    path += ".a";
  path += " -> 1 }";
  utils::Arena arena;
  SafeStringBasedParserInput input(u16(path));
  ast::NameIdentifier name(u"t");
  grammar::Grammar g(input, arena, &name);
  // The rule is run without a document header, so the syntax version is set by hand.
  g.documentSyntaxVersion = utils::KorvaneVersion(2, 0);
  peg::ParseResult r = g.runRule(&grammar::Grammar::updateExpressions);
  ASSERT_TRUE(r.isFailure());
  EXPECT_EQ(r.failure().kind, peg::ParseFailureKind::NestingTooDeep);
}

} // namespace
} // namespace korvane::test
