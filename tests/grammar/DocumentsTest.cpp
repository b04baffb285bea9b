/*
 * Parses whole scripts and modules through the two start rules and examines the resulting nodes:
 * header, body, locations, syntax version and comments. Most checks go through parseWith, which
 * gives null unless the rule read the entire text and pushed one value, so a null node also means
 * leftover input. Input that the start rules cannot repair is checked by its error message
 * instead. The start rule sets the grammar's syntax version during the run, and it is unset
 * before.
 */
#include "DocumentTestSupport.h"
#include "parser/annotation/AstNodeAnnotation.h"
#include "parser/ast/header/HeaderNode.h"
#include "parser/ast/header/directives/VersionDirective.h"
#include "parser/ast/module/ModuleNode.h"
#include "parser/ast/structure/DocumentNode.h"

namespace korvane::test {
namespace {

using grammar::Grammar;
using namespace parser::ast;

std::string located(const AstNode* node) {
  return GrammarHarness::show(node);
}

TEST(Documents, ScriptWithoutHeaderGetsTheInjectedDefaultVersion) {
  GrammarHarness h("a");
  auto* doc = cast<DocumentNode>(parseWith(h, &Grammar::document));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(located(doc),
            "DocumentNode(HeaderNode(List(VersionDirective(VersionMajor(2),VersionMinor(0),List()))),"
            "VariableReferenceNode(a)) @0-1");
  // The header itself has no location and no mark; its version directive is injected.
  EXPECT_EQ(doc->header->storedLocation(), nullptr);
  EXPECT_FALSE(doc->header->hasAnnotation<parser::annotation::InjectedNodeAnnotation>());
  EXPECT_TRUE(doc->header->directives[0]->hasAnnotation<parser::annotation::InjectedNodeAnnotation>());
  EXPECT_EQ(doc->header->directives[0]->storedLocation(), nullptr);
}

TEST(Documents, WrittenHeaderIsLocatedWithoutTheSeparator) {
  GrammarHarness h("%zr 2.0\n---\n1");
  auto* doc = cast<DocumentNode>(parseWith(h, &Grammar::document));
  ASSERT_NE(doc, nullptr);
  // The header includes the line break after its last directive and stops at 8, where "---"
  // begins; the directive itself ends at 7.
  EXPECT_EQ(located(doc->header),
            "HeaderNode(List(VersionDirective(VersionMajor(2),VersionMinor(0),List()))) @0-8");
  EXPECT_EQ(located(doc->header->directives[0]),
            "VersionDirective(VersionMajor(2),VersionMinor(0),List()) @0-7");
  EXPECT_EQ(located(doc->root), "NumberNode(1) @12-13");
  // Compares the span alone: the printed text is cut at its first " @" and the expected 0-13 is
  // put behind it.
  EXPECT_EQ(located(doc), located(doc).substr(0, located(doc).find(" @")) + " @0-13");
}

// The message depends on what is absent. An empty text, or one that ends after "---", gets the
// body message, while a header without "---" gets the mapping message. The text still counts as
// read in full.
TEST(Documents, MissingBodiesBecomePlaceholders) {
  struct Case {
    const char* source;
    const char* body;
  } cases[] = {
      {"", "MissingExpressionErrorAstNode(Missing Body Expression. i.e zr 2.0\n --- \n true) @0-0 +injected"},
      // A placeholder is located from the end of the text before it to the cursor.
      {"%zr 2.0\n---\n",
       "MissingExpressionErrorAstNode(Missing Body Expression. i.e zr 2.0\n --- \n true) @11-12 +injected"},
      {"%zr 2.0\n",
       "MissingExpressionErrorAstNode(Missing Mapping Expression ie. var a = 1 \n --- \n a ) @7-8 +injected"},
      {"/* only a comment */",
       "MissingExpressionErrorAstNode(Missing Body Expression. i.e zr 2.0\n --- \n true) @20-20 +injected"},
  };
  for (const Case& c : cases) {
    GrammarHarness h(c.source);
    auto* doc = cast<DocumentNode>(parseWith(h, &Grammar::document));
    ASSERT_NE(doc, nullptr) << c.source;
    EXPECT_EQ(located(doc->root), c.body) << c.source;
  }
}

// An import may go on after a line break, which is why the "-" below "import m" is reported with
// as, a comma and from among the expected tokens. The two modules without directives expect
// different things: setSyntaxVersion for an empty text, %zr after a comment.
TEST(Documents, SyntaxErrorsOfTheStartRules) {
  struct Case {
    const char* source;
    GrammarHarness::RuleFn rule;
    const char* error;
  } cases[] = {
      // A header without "---": the body placeholder is taken, and the text left over is the error.
      {"%zr 2.0\n1", &Grammar::document,
       "Invalid input '1', expected directive, --- or 'EOI' (line 2, column 1):\n"},
      // A module needs a directive.
      {"", &Grammar::module,
       "Unexpected end of input, expected setSyntaxVersion or directives (line 1, column 1):\n"},
      {"// nothing\n", &Grammar::module,
       "Unexpected end of input, expected %zr or directives (line 2, column 1):\n"},
      {"import m\n---\n1", &Grammar::module,
       "Invalid input '-', expected as, ',', from or directive (line 2, column 1):\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GrammarHarness(c.source).syntaxError(c.rule), c.error) << c.source;
}

TEST(Documents, ModuleTakesTheResourceNameAndEndsAfterTheLastWhiteSpace) {
  GrammarHarness h("\nvar a = 1\n\nfun f(x) = x  \n");
  auto* module = cast<ModuleNode>(parseWith(h, &Grammar::module));
  ASSERT_NE(module, nullptr);
  // The text contains no module name; it comes from the resource.
  EXPECT_EQ(u8(module->name->name), "test");
  ASSERT_EQ(module->elements.size(), 2u);
  EXPECT_EQ(located(module->elements[0]), "VarDirective(a,NumberNode(1),None,List()) @1-10");
  EXPECT_EQ(module->storedLocation()->startPosition.index(), 0);
  // The span takes in the white space at both ends, all 27 characters, while the first element
  // starts at 1, after the leading line break.
  EXPECT_EQ(module->storedLocation()->endPosition.index(), 27);
}

// White space and comments may come before the directive, but an annotation or another directive
// in front leaves the default 2.0. So do a version without a dot and a major number too large for
// 32 bits. "%zr 2." does count, and its placeholder minor -1 becomes part of the version.
TEST(Documents, SyntaxVersionComesFromALeadingVersionDirectiveOnly) {
  struct Case {
    const char* source;
    GrammarHarness::RuleFn rule;
    int major;
    int minor;
  } cases[] = {
      {"%zr 2.4\n---\n1", &Grammar::document, 2, 4},
      {"  // first\n%zr 3.1\n---\n1", &Grammar::document, 3, 1},
      {"1", &Grammar::document, 2, 0},
      {"var a = 1\n%zr 2.4\n---\na", &Grammar::document, 2, 0},
      {"@A\n%zr 2.4\n---\n1", &Grammar::document, 2, 0},
      {"%zr 2.\n---\n1", &Grammar::document, 2, -1},
      {"%zr 2\n---\n1", &Grammar::document, 2, 0},
      {"%zr 99999999999.1\n---\n1", &Grammar::document, 2, 0},
      {"%zr 2.7\nvar a = 1", &Grammar::module, 2, 7},
  };
  for (const Case& c : cases) {
    GrammarHarness h(c.source);
    EXPECT_FALSE(h.grammar().documentSyntaxVersion.has_value());
    ASSERT_NE(parseWith(h, c.rule), nullptr) << c.source;
    ASSERT_TRUE(h.grammar().documentSyntaxVersion.has_value()) << c.source;
    EXPECT_EQ(h.grammar().documentSyntaxVersion->major, c.major) << c.source;
    EXPECT_EQ(h.grammar().documentSyntaxVersion->minor, c.minor) << c.source;
  }
}

TEST(Documents, DocumentationSwitchOnlyDecidesAboutComments) {
  const char* source = "/** the input */\ninput payload json // where\n---\npayload // out\n";
  GrammarHarness with(source, true);
  GrammarHarness without(source, false);
  AstNode* a = parseWith(with, &Grammar::document);
  AstNode* b = parseWith(without, &Grammar::document);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // equals() must ignore comments, since just one of the two trees carries them.
  EXPECT_TRUE(a->equals(b));
  size_t commentsWith = 0;
  std::vector<AstNode*> stack{a};
  while (!stack.empty()) {
    AstNode* n = stack.back();
    stack.pop_back();
    commentsWith += n->comments().size();
    for (AstNode* child : n->children())
      stack.push_back(child);
  }
  // The documentation comment, "// where" and "// out" must each hang on exactly one node.
  EXPECT_EQ(commentsWith, 3u);
  stack = {b};
  while (!stack.empty()) {
    AstNode* n = stack.back();
    stack.pop_back();
    EXPECT_TRUE(n->comments().empty());
    for (AstNode* child : n->children())
      stack.push_back(child);
  }
  // After the run the grammar's own list is empty, the comments having gone to the nodes.
  EXPECT_TRUE(with.grammar()._comments.empty());
}

} // namespace
} // namespace korvane::test
