// The parsing phase: how a syntax error, a parse that hit a limit and a tree too deep for the
// walkers end the compilation, and that nothing runs after them.
#include <optional>
#include <stdexcept>
#include <vector>

#include "parser/ErrorAstNode.h"
#include "parser/ast/header/HeaderNode.h"
#include "parser/ast/structure/ArrayNode.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/ast/structure/LiteralNodes.h"
#include "parser/phase/ParsingPhase.h"
#include "parser/phase/TreeDepthCheck.h"
#include "PipelineTestSupport.h"

namespace korvane::parser::phase::test {
namespace {

using Strings = std::vector<std::string>;
using Outcome = DocumentParser::Outcome;

peg::ParseError errorAt(std::string_view source, int32_t index, int32_t principal,
                        std::string_view expected) {
  SafeStringBasedParserInput input(u16(source));
  std::vector<peg::RuleTrace> traces;
  if (!expected.empty())
    traces.emplace_back(std::vector<peg::NonTerminal>{}, peg::Terminal::fail(u16(expected)));
  return peg::ParseError(peg::Position::apply(index, input), peg::Position::apply(principal, input),
                         std::move(traces));
}

// A document whose body is `levels` nested arrays around a number: the tree is levels + 2 deep
// (document, arrays, number).
ast::AstNode* nested(TreeBuilder& b, int levels) {
  ast::AstNode* node = b.make<ast::NumberNode>(u"1");
  for (int i = 0; i < levels; ++i)
    node = b.at(b.make<ast::ArrayNode>(ast::NodeList{node}), 0, 1);
  return b.make<ast::DocumentNode>(b.make<ast::HeaderNode>(std::vector<ast::DirectiveNode*>{}), node);
}

class ParsingPhaseTest : public PipelineFixture {};

TEST_F(ParsingPhaseTest, ASyntaxErrorIsOneErrorAndEndsTheCompilation) {
  auto result = runScriptWith("%zr 2.0\n---\n1 +", [](TreeBuilder&) {
    return Outcome::syntaxError(errorAt("%zr 2.0\n---\n1 +", 15, 15, "expression"));
  });
  EXPECT_FALSE(result.hasResult());
  const auto& errors = ctx_->messageCollector().errorMessages();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].second->className(), std::string("InvalidSyntaxMessage"));
  EXPECT_EQ(u8(errors[0].second->message()),
            "Unexpected end of input, expected expression (line 3, column 4):\n");
  const location::TarnelLocation& at = errors[0].first;
  EXPECT_EQ(at.startPosition.index(), 14);
  EXPECT_EQ(at.startPosition.line(), 3);
  EXPECT_EQ(at.startPosition.column(), 4);
  EXPECT_EQ(at.resourceName, &ctx_->nameIdentifier());
}

TEST_F(ParsingPhaseTest, AnErrorAtTheFirstCharacterStartsBeforeTheText) {
  runScriptWith("?", [](TreeBuilder&) { return Outcome::syntaxError(errorAt("?", 0, 0, "expression")); });
  const auto& errors = ctx_->messageCollector().errorMessages();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(u8(errors[0].second->message()), "Invalid input '?', expected expression (line 1, column 1):\n");
  const location::TarnelLocation& at = errors[0].first;
  EXPECT_EQ(at.startPosition.index(), -1);
  EXPECT_EQ(at.startPosition.line(), 1);
  EXPECT_EQ(at.startPosition.column(), 1);
  EXPECT_EQ(u8(at.startPosition.source()), "?");
  EXPECT_EQ(u8(at.locationString()), "\n1| ?\n   ^");
}

// The location names the context's resource (for a module: the module's name), not the source's
// locator.
TEST_F(ParsingPhaseTest, TheErrorLocationNamesTheCompiledResource) {
  utils::Arena arena;
  ast::NameIdentifier moduleName(u"zr::Broken");
  ParsingContext& ctx = *ParsingContext::apply(arena, moduleName, nullptr);
  FakeDocumentParser rule([](TreeBuilder&) { return Outcome::syntaxError(errorAt("x", 0, 0, "")); });
  TarnelResource resource(u"zr/Broken.zrl", u"x");
  ModuleParser modules(rule);
  auto chain = modules.parsingPhases();
  EXPECT_FALSE(ModuleParser::parse(*chain, resource, ctx).hasResult());
  ASSERT_EQ(ctx.messageCollector().errorMessages().size(), 1u);
  EXPECT_EQ(ctx.messageCollector().errorMessages()[0].first.resourceName->name, u"zr::Broken");
}

TEST_F(ParsingPhaseTest, AParseThatHitALimitEndsWithItsMessage) {
  auto result = runScriptWith("[[[[", [](TreeBuilder&) {
    return Outcome::failure(peg::ParseFailure{peg::ParseFailureKind::NestingTooDeep,
                                              u"The script is nested too deeply to compile."});
  });
  EXPECT_FALSE(result.hasResult());
  EXPECT_EQ(recorded(), Strings{"error 0:0 [] The script is nested too deeply to compile."});
}

TEST_F(ParsingPhaseTest, AGrammarFaultIsAnInternalErrorNotAMessage) {
  EXPECT_THROW(
      runScriptWith(
          "1",
          [](TreeBuilder&) {
            return Outcome::failure(peg::ParseFailure{peg::ParseFailureKind::GrammarFault, u"stack misuse"});
          }),
      std::logic_error);
}

TEST_F(ParsingPhaseTest, TheParsingPhaseYieldsTheTreeWithItsInput) {
  FakeDocumentParser rule([](TreeBuilder& b) { return Outcome::tree(nested(b, 3)); });
  ParsingPhase parsing(rule);
  TarnelResource resource(u"anonymous", u"[[[1]]]");
  ParsingContentInput& input = makeParsingContentInput(resource, *ctx_);
  PhaseResult<ParsingResult> result = parsing.call(input, *ctx_);
  ASSERT_TRUE(result.hasResult());
  EXPECT_EQ(result.getResult().input, &input);
  EXPECT_EQ(result.getResult().astNode->kind(), ast::Kind::DocumentNode);
  EXPECT_EQ(rule.calls, 1);
  EXPECT_EQ(recorded(), Strings{});
}

// ---- the depth check ----

TEST_F(ParsingPhaseTest, ATreeJustWithinTheLimitPasses) {
  auto result = runScript("[1]", [](TreeBuilder& b) { return nested(b, MAX_TREE_DEPTH - 2); });
  EXPECT_TRUE(result.hasResult());
  EXPECT_EQ(recorded(), Strings{});
}

TEST_F(ParsingPhaseTest, ATreeTooDeepForTheWalkersIsRefusedBeforeTheValidations) {
  auto result = runScript("[1]", [](TreeBuilder& b) {
    // A placeholder below the limit would be reported by the validations, if they ran.
    auto* document = static_cast<ast::DocumentNode*>(nested(b, MAX_TREE_DEPTH - 1));
    document->header->directives.clear();
    auto* body = static_cast<ast::ArrayNode*>(document->root);
    body->elements.push_back(b.make<MissingExpressionErrorAstNode>(u"Missing expression"));
    return document;
  });
  EXPECT_FALSE(result.hasResult());
  EXPECT_EQ(
      recorded(),
      Strings{"error 1:1 [[] The script is nested too deeply to compile: its syntax tree is deeper than 500 "
              "levels."});
}

TEST(TreeDepthCheck, FindsTheFirstNodePastTheLimit) {
  utils::Arena arena;
  ast::AstNode* leaf = arena.make<ast::NumberNode>(u"1");
  ast::AstNode* node = leaf;
  for (int i = 0; i < 9; ++i)
    node = arena.make<ast::ArrayNode>(ast::NodeList{node});
  // Ten levels: the leaf is the tenth. Nothing is located, so neither is the failure.
  EXPECT_FALSE(checkTreeDepth(node, 10).has_value());
  ASSERT_TRUE(checkTreeDepth(node, 9).has_value());
  EXPECT_EQ(checkTreeDepth(node, 9)->node, leaf);
  EXPECT_TRUE(checkTreeDepth(node, 9)->location->isUnknownSingleton());
  EXPECT_FALSE(checkTreeDepth(nullptr, 1).has_value());
}

// Of two branches past the limit, the one the walk reaches first (the first child) is reported,
// whichever of them is deeper.
TEST(TreeDepthCheck, TheFirstBranchPastTheLimitIsReported) {
  utils::Arena arena;
  const auto chain = [&arena](int levels) {
    ast::AstNode* top = arena.make<ast::NumberNode>(u"1");
    for (int i = 1; i < levels; ++i)
      top = arena.make<ast::ArrayNode>(ast::NodeList{top});
    return top;
  };
  struct Case {
    int first, second;
  };
  for (const Case& c : {Case{12, 12}, Case{11, 15}, Case{15, 11}}) {
    SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
    ast::AstNode* first = chain(c.first);
    ast::AstNode* second = chain(c.second);
    ast::AstNode* root = arena.make<ast::ArrayNode>(ast::NodeList{first, nullptr, second});
    // The root adds a level: the first chain's top stands at level 2, its node at level 11 is the
    // first node past a limit of 10.
    std::optional<TreeTooDeep> tooDeep = checkTreeDepth(root, 10);
    ASSERT_TRUE(tooDeep.has_value());
    const ast::AstNode* expected = first;
    for (int level = 2; level < 11; ++level)
      expected = ast::cast<ast::ArrayNode>(expected)->elements[0];
    EXPECT_EQ(tooDeep->node, expected);
    EXPECT_FALSE(checkTreeDepth(root, std::max(c.first, c.second) + 1).has_value());
  }
}

// A node reached through several parents is measured once: two edges per level to the same node
// would mean 2^60 paths to walk otherwise. Reached again deeper down, its measured height still
// counts.
TEST(TreeDepthCheck, SharedNodesAreMeasuredOnce) {
  utils::Arena arena;
  ast::AstNode* leaf = arena.make<ast::NumberNode>(u"1");
  ast::AstNode* node = leaf;
  for (int i = 0; i < 59; ++i)
    node = arena.make<ast::ArrayNode>(ast::NodeList{node, node});
  EXPECT_FALSE(checkTreeDepth(node, 60).has_value());

  // `shared` (3 levels) hangs right under the root and again under a chain of 8: the second place
  // reaches level 12.
  ast::AstNode* inner = arena.make<ast::NumberNode>(u"2");
  ast::AstNode* shared =
      arena.make<ast::ArrayNode>(ast::NodeList{arena.make<ast::ArrayNode>(ast::NodeList{inner})});
  ast::AstNode* chain = shared;
  for (int i = 0; i < 8; ++i)
    chain = arena.make<ast::ArrayNode>(ast::NodeList{chain});
  ast::AstNode* root = arena.make<ast::ArrayNode>(ast::NodeList{shared, chain});
  EXPECT_FALSE(checkTreeDepth(root, 12).has_value());
  ASSERT_TRUE(checkTreeDepth(root, 11).has_value());
  EXPECT_EQ(checkTreeDepth(root, 11)->node, inner);
}

// Behind a shared part with two million paths, a chain past the limit: the first failure is the
// chain's node at the first level past the limit, as for a tree.
TEST(TreeDepthCheck, FindsTheFirstFailureBehindASharedPart) {
  utils::Arena arena;
  ast::AstNode* wide = arena.make<ast::NumberNode>(u"1");
  for (int i = 0; i < 21; ++i)
    wide = arena.make<ast::ArrayNode>(ast::NodeList{wide, wide});
  std::vector<ast::AstNode*> chain{arena.make<ast::NumberNode>(u"2")}; // bottom first
  for (int i = 0; i < 30; ++i)
    chain.push_back(arena.make<ast::ArrayNode>(ast::NodeList{chain.back()}));
  ast::AstNode* root = arena.make<ast::ArrayNode>(ast::NodeList{wide, chain.back()});
  // The chain's top stands at level 2, its bottom at level 32.
  EXPECT_FALSE(checkTreeDepth(root, 32).has_value());
  for (int32_t limit : {25, 31}) {
    SCOPED_TRACE(limit);
    std::optional<TreeTooDeep> tooDeep = checkTreeDepth(root, limit);
    ASSERT_TRUE(tooDeep.has_value());
    EXPECT_EQ(tooDeep->node, chain[static_cast<size_t>(32 - (limit + 1))]);
  }
  // Below the shared part's own depth (23 levels with the root), its first path fails first.
  ASSERT_TRUE(checkTreeDepth(root, 22).has_value());
  EXPECT_EQ(checkTreeDepth(root, 22)->node->kind(), ast::Kind::NumberNode);
}

} // namespace
} // namespace korvane::parser::phase::test
