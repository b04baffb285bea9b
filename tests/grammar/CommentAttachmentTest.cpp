#include "DocumentTestSupport.h"
#include "parser/ast/CommentNode.h"

namespace korvane::test {
namespace {

using grammar::Grammar;
using parser::ast::AstNode;

// "CommentText -> ClassOfTheNode @start-end" for every comment of the tree, in walk order.
std::vector<std::string> attachments(AstNode* root) {
  std::vector<std::string> out;
  std::vector<AstNode*> stack{root};
  while (!stack.empty()) {
    AstNode* node = stack.back();
    stack.pop_back();
    for (const parser::ast::CommentNode* c : node->comments()) {
      std::string where = node->className();
      if (const auto* loc = node->storedLocation())
        where += " @" + std::to_string(loc->startPosition.index()) + "-" +
                 std::to_string(loc->endPosition.index());
      out.push_back(u8(c->literalValue()) + " -> " + where);
    }
    auto children = node->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      if (*it != nullptr)
        stack.push_back(*it);
  }
  return out;
}

TEST(CommentAttachment, EachCommentFindsItsNode) {
  struct Case {
    const char* source;
    GrammarHarness::RuleFn rule;
    std::vector<std::string> expected;
  } cases[] = {
      // At offset 0: the root, whatever follows.
      {"/** first */\nvar a = 1", &Grammar::module, {"first -> ModuleNode @0-22"}},
      // A documentation comment: the outermost node that starts first on the next line with code.
      {"var a = 1\n/** doc of b */\n\n@A\nvar b = 2", &Grammar::module, {"doc of b -> VarDirective @27-39"}},
      // Beside the version directive: the directive (the header is never chosen).
      {"%zr 2.0 // version\n---\n1", &Grammar::document, {"version -> VersionDirective @0-7"}},
      // A block comment inside a line: the first node after it, else the last one before it.
      {"var a = /* v */ 1", &Grammar::module, {"v -> NumberNode @16-17"}},
      {"var a = 1 /* after */\n", &Grammar::module, {"after -> VarDirective @0-9"}},
      // A documentation comment with code after it on its line goes to a later line.
      {"var x = 0\n/** doc */ var a = 1\nvar b = 2", &Grammar::module, {"doc -> VarDirective @31-40"}},
      // Nothing around and nothing after it: the innermost node containing it.
      {"%zr 2.0\n---\n1\n// trailing\n", &Grammar::document, {"trailing -> DocumentNode @0-26"}},
      // Several on one line: each to the first node after it, the last one to the node before it.
      {"%zr 2.0\n---\n[1 /* x */, 2 /* y */, 3 /* z */]",
       &Grammar::document,
       {"x -> NumberNode @24-25", "y -> NumberNode @35-36", "z -> NumberNode @35-36"}},
      // Documentation comments with no later line, inside nested arrays: the innermost array.
      {"%zr 2.0\n---\n[1, [2 /** a */ /** b */]]",
       &Grammar::document,
       {"a -> ArrayNode @16-37", "b -> ArrayNode @16-37"}},
      // Two comments on one node keep the order of their offsets.
      {"var a = 1 // one\n// two\n",
       &Grammar::module,
       {"two -> ModuleNode @0-24", "one -> VarDirective @0-9"}},
  };
  for (const Case& c : cases) {
    GrammarHarness h(c.source);
    AstNode* root = parseWith(h, c.rule);
    ASSERT_NE(root, nullptr) << c.source;
    EXPECT_EQ(attachments(root), c.expected) << c.source;
  }
}

} // namespace
} // namespace korvane::test
