/*
 * Covers the nodes a tree holds where source was missing or malformed: the diagnostic each one
 * yields, how they compare, and what a clone of one keeps. The tests build the nodes in the
 * fixture's arena and pass the same arena to ErrorAstNode::message, which makes a new
 * DefaultMessage from a node at each call. Two tables run that path and check kind, text and
 * category. The other tests deal with lazily made texts under threads, equality over fields, the
 * names that placeholder identifiers carry, and the kind identifier of each node kind.
 */
#include <memory>
#include <thread>

#include "TestSupport.h"
#include "parser/ErrorAstNode.h"
#include "parser/Message.h"
#include "parser/NameIdentifierErrors.h"
#include "parser/ast/functions/MissingFunctionParameter.h"
#include "parser/ast/header/directives/ErrorDirectiveNode.h"
#include "parser/ast/header/directives/InputOutputDirectives.h"
#include "parser/ast/header/directives/VersionDirective.h"
#include "parser/ast/structure/KeyNodes.h"
#include "parser/ast/structure/LiteralNodes.h"
#include "parser/ast/structure/schema/MissingSchemaNode.h"
#include "utils/Arena.h"

namespace korvane::parser {
namespace {

using ast::AstNode;
using ast::NameIdentifier;

// The first word has no bullet of its own, because the expected sentences already end in "\n - "
// where this list is appended. The words stand in printing order, so reordering them here fails
// the comparisons even if the set stays the same.
const utils::Text kReservedList =
    u"if\n - else\n - unless\n - using\n - ---\n - as\n - is\n - null\n - true\n - false\n - default\n - case\n - "
    u"fun\n - input\n - output\n - ns\n - type\n - import\n - var\n - and\n - or\n - throw\n - do\n - for\n - "
    u"yield\n - enum\n - private\n - async";

// The test framework constructs a new fixture object for each test, so nodes and diagnostics live
// until their test ends and nothing made in one arena reaches another test.
class Placeholders : public ::testing::Test {
 protected:
  utils::Arena arena;
};

TEST_F(Placeholders, EachReportsItsKindAndTextInTheParsingCategory) {
  struct Case {
    AstNode* node;
    utils::TextView kind;
    // Owns its characters because some rows join literals with kReservedList. A view of such a
    // joined text would dangle as soon as the table is initialized.
    utils::Text text;
    // For the invalid variable and field names this is the rejected name itself, such as `1abc`.
    // For the other rows it equals the diagnostic text, so the missing token gives "Missing Else"
    // and not its token "else".
    utils::Text literal;
  };
  // The invalid names come in two variants with different reasons: `1abc`, `If` and `9lives` break
  // the naming rule, while `var` and `if` are reserved words and bring the whole list. The field
  // rows also end in a hint to quote the name, which the variable rows don't have.
  const Case cases[] = {
      {arena.make<MissingTokenErrorAstNode>(u"Missing Else", u"else"), u"MissingToken", u"Missing Else",
       u"Missing Else"},
      {arena.make<MissingExpressionErrorAstNode>(u"Missing Boolean Expression"), u"MissingExpression",
       u"Missing Boolean Expression", u"Missing Boolean Expression"},
      {arena.make<MissingFunctionDefinitionErrorAstNode>(
           u"Missing Function Body. e.g fun test(name: String) = name"),
       u"MissingFunctionDefinition", u"Missing Function Body. e.g fun test(name: String) = name",
       u"Missing Function Body. e.g fun test(name: String) = name"},
      {arena.make<MissingSelectorExpressionErrorAstNode>(u"Missing selector"), u"MissingSelectorExpression",
       u"Missing selector", u"Missing selector"},
      {arena.make<MissingNameIdentifierError>(u"Missing variable name. i.e var a = 1"),
       u"MissingNameIdentifier", u"Missing variable name. i.e var a = 1",
       u"Missing variable name. i.e var a = 1"},
      {arena.make<InvalidNameIdentifierError>(u"Missing Name Segment", std::vector<utils::Text>{u"a", u"b"}),
       u"InvalidNameIdentifier", u"Missing Name Segment", u"Missing Name Segment"},
      {arena.make<InvalidVariableNameIdentifierError>(u"1abc"), u"InvalidVariableNameIdentifier",
       u"Invalid variable name identifier. Reason: The name `1abc` violates Korvane naming rules. It should start "
       u"with a `Alpha` Character followed by zero or more `AlphaNumeric` or `_`",
       u"1abc"},
      // The reserved-word test is case-sensitive.
      {arena.make<InvalidVariableNameIdentifierError>(u"If"), u"InvalidVariableNameIdentifier",
       u"Invalid variable name identifier. Reason: The name `If` violates Korvane naming rules. It should start "
       u"with a `Alpha` Character followed by zero or more `AlphaNumeric` or `_`",
       u"If"},
      {arena.make<InvalidVariableNameIdentifierError>(u"var"), u"InvalidVariableNameIdentifier",
       u"Invalid variable name identifier. Reason: The name `var` is a reserved word. List of reserved words: \n - " +
           kReservedList,
       u"var"},
      {arena.make<InvalidFieldNameIdentifierError>(u"9lives"), u"InvalidFieldNameIdentifier",
       u"Invalid field name identifier. Reason: The name `9lives` violates Korvane field naming rules. It should "
       u"start with a `Alpha` Character followed by zero or more `AlphaNumeric` or `_`. Possible solution wrap "
       u"`9lives` into quotes e.g payload.'9lives'",
       u"9lives"},
      {arena.make<InvalidFieldNameIdentifierError>(u"if"), u"InvalidFieldNameIdentifier",
       u"Invalid field name identifier. Reason: The name `if` is a reserved word. List of reserved words: \n - " +
           kReservedList + u". Possible solution wrap `if` into quotes e.g payload.'if'",
       u"if"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node->className());
    // ASSERT leaves the whole test at the first node that is no placeholder, so message() below is
    // not asked about it and the later rows don't run.
    ASSERT_TRUE(ast::isa<ErrorAstNode>(c.node));
    EXPECT_TRUE(c.node->is(ast::family::LiteralValue));
    EXPECT_EQ(c.node->literalValue(), c.literal);
    const DefaultMessage* m = ErrorAstNode::message(*c.node, arena);
    EXPECT_EQ(m->kind, c.kind);
    EXPECT_EQ(m->message(), c.text);
    EXPECT_EQ(m->category, MessageCategory::ParsingPhaseCategory);
    EXPECT_TRUE(c.node->children().empty());
    // This holds for the missing expression too: filling the place of an expression does not put a
    // node in the Expression family, so code that selects nodes by that family passes over it.
    EXPECT_FALSE(c.node->is(ast::family::Expression));
  }
}

// A DefaultMessage is equal only to itself, so asking one node twice gives two unequal diagnostics
// that read the same. Code that must recognize a diagnostic again has to keep the pointer from the
// first call.
TEST_F(Placeholders, EveryCallMakesANewDiagnostic) {
  auto* node = arena.make<MissingExpressionErrorAstNode>(u"Missing Expression");
  const DefaultMessage* first = ErrorAstNode::message(*node, arena);
  const DefaultMessage* second = ErrorAstNode::message(*node, arena);
  EXPECT_FALSE(first->equals(*second));
  EXPECT_TRUE(first->equals(*first));
  EXPECT_EQ(first->kind, second->kind);
  EXPECT_EQ(first->message(), second->message());
  EXPECT_EQ(first->category, second->category);
}

// The invalid-name placeholders make their text when it is first asked for; every later request,
// from any thread, gets that same text.
TEST_F(Placeholders, InvalidNameTextsAreMadeOnceAndSharedByAllThreads) {
  // Nothing asks these nodes for their text before the threads start. An earlier errorMessage()
  // call would make the text in advance and leave the threads no first request to compete for.
  const AstNode* nodes[] = {arena.make<InvalidFieldNameIdentifierError>(u"9lives"),
                            arena.make<InvalidVariableNameIdentifierError>(u"var")};
  for (const AstNode* node : nodes) {
    SCOPED_TRACE(node->className());
    constexpr int kThreads = 8;
    // Each thread writes only the slot of its own index, and the slots are read after every join,
    // so the array needs no lock.
    const utils::Text* seen[kThreads] = {};
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it while threads run. The
    // array is captured by reference, which is valid because the joins come before it leaves
    // scope.
    for (int i = 0; i < kThreads; ++i)
      threads.emplace_back([&seen, node, i] { seen[i] = node->errorMessage(); });
    for (auto& t : threads)
      t.join();
    // Without this check, eight null pointers would agree with each other and pass the comparisons
    // below.
    ASSERT_NE(seen[0], nullptr);
    // Compares addresses, not characters: two threads that each made an equal text of their own
    // would fail here.
    for (const utils::Text* text : seen)
      EXPECT_EQ(text, seen[0]);
    EXPECT_EQ(node->errorMessage(), seen[0]);
    // The diagnostic is compared by content, since only the node's own text has to be the shared
    // object.
    EXPECT_EQ(ErrorAstNode::message(*node, arena)->message(), *seen[0]);
  }
}

TEST_F(Placeholders, StandaloneOnesCompareOverTheirFields) {
  auto* a = arena.make<MissingTokenErrorAstNode>(u"Missing Else", u"else");
  auto* sameFields = arena.make<MissingTokenErrorAstNode>(u"Missing Else", u"else");
  // Differs from the first node in the token alone, which never appears in the diagnostic text,
  // yet this is enough to make the two unequal.
  auto* otherToken = arena.make<MissingTokenErrorAstNode>(u"Missing Else", u"then");
  auto* otherClass = arena.make<MissingExpressionErrorAstNode>(u"Missing Else");
  location::TarnelLocation somewhere(location::Position::simple(3, 1, 4, nullptr),
                                     location::Position::simple(5, 1, 6, nullptr),
                                     NameIdentifier::ANONYMOUS_NAME());
  // Only this node gets a location. The equal comparison and equal hash below therefore show that
  // a location is not among the compared fields.
  sameFields->setLocation(&somewhere);

  EXPECT_TRUE(a->equals(sameFields));
  EXPECT_EQ(a->hash(), sameFields->hash());
  EXPECT_FALSE(a->equals(otherToken));
  // Both nodes hold the same single text, so only the class can tell them apart.
  EXPECT_FALSE(otherClass->equals(arena.make<MissingFunctionDefinitionErrorAstNode>(u"Missing Else")));
  EXPECT_FALSE(otherClass->equals(a));
  EXPECT_EQ(a->toString(), u"MissingTokenErrorAstNode(Missing Else,else)");
  EXPECT_EQ(otherClass->toString(), u"MissingExpressionErrorAstNode(Missing Else)");
}

TEST_F(Placeholders, NamePlaceholdersAreNamesWithTheirOwnTexts) {
  // The name given to an identifier the parser had to make up. The expectations are built from the
  // constant, so they follow if its value changes.
  const utils::Text fake = NameIdentifier::INSERTED_FAKE_VARIABLE_NAME;
  auto* missing = arena.make<MissingNameIdentifierError>(u"Missing variable name. i.e var a = 1");
  EXPECT_EQ(missing->name, fake);
  EXPECT_FALSE(missing->loader.has_value());
  EXPECT_TRUE(ast::isa<NameIdentifier>(missing));

  auto* segmented =
      arena.make<InvalidNameIdentifierError>(u"Missing Name Segment", std::vector<utils::Text>{u"a", u"b"});
  // The segments read so far are kept and the made-up name takes the place of the missing last
  // one: `a` and `b` give `a::b::` followed by it.
  EXPECT_EQ(segmented->name, u"a::b::" + fake);
  auto* empty = arena.make<InvalidNameIdentifierError>(u"Missing Name Segment", std::vector<utils::Text>{});
  // With no segments the separator is still written, so this name differs from that of a
  // MissingNameIdentifierError, which is the made-up name alone.
  EXPECT_EQ(empty->name, u"::" + fake);

  auto* field = arena.make<InvalidFieldNameIdentifierError>(u"if");
  // reason() is the inner part of the diagnostic only: the full text puts "Invalid field name
  // identifier. Reason: " before it and the quoting hint after it.
  EXPECT_EQ(field->reason(),
            u"The name `if` is a reserved word. List of reserved words: \n - " + kReservedList);

  // Equality, hash and text form are those of a plain name with the same name and no loader.
  NameIdentifier plainFake(fake);
  NameIdentifier plainIf(u"if");
  EXPECT_TRUE(missing->equals(&plainFake));
  EXPECT_TRUE(plainFake.equals(missing));
  EXPECT_EQ(missing->hash(), plainFake.hash());
  EXPECT_TRUE(field->equals(&plainIf));
  // Two placeholder classes are equal here because name equality looks at name and loader, not at
  // the class. This is unlike the standalone placeholders, where the class counts.
  EXPECT_TRUE(arena.make<InvalidVariableNameIdentifierError>(u"if")->equals(field));
  EXPECT_FALSE(field->equals(arena.make<NameIdentifier>(u"if", u"loader")));
  EXPECT_EQ(field->toString(), u"if");
}

TEST_F(Placeholders, CloningANamePlaceholderGivesAPlainName) {
  auto* missing = arena.make<MissingNameIdentifierError>(u"Missing Type Expression e.g String.");
  auto* mark = arena.make<annotation::InjectedNodeAnnotation>();
  missing->annotate(mark);
  location::TarnelLocation somewhere(location::Position::simple(1, 1, 2, nullptr),
                                     location::Position::simple(1, 1, 2, nullptr),
                                     NameIdentifier::ANONYMOUS_NAME());
  missing->setLocation(&somewhere);

  // The clone is an ordinary identifier with no error text, so a search for ErrorAstNode in a
  // cloned tree does not find it. Diagnostics have to be taken from the original.
  NameIdentifier* copy = missing->cloneAst(arena);
  EXPECT_EQ(copy->kind(), ast::Kind::NameIdentifier);
  EXPECT_FALSE(ast::isa<ErrorAstNode>(copy));
  EXPECT_EQ(copy->errorMessage(), nullptr);
  EXPECT_EQ(copy->name, missing->name);
  ASSERT_EQ(copy->annotations().size(), 1u);
  // The annotation is shared, not copied: both nodes point to the same object.
  EXPECT_EQ(copy->annotations()[0], mark);
  EXPECT_EQ(copy->location(), somewhere);
}

TEST_F(Placeholders, PlaceholdersOfOtherNodeKindsReportTheCatalogueTexts) {
  // Goes inside the ErrorDirectiveNode of the last row, whose diagnostic text is expected to be
  // this node's text, although the kind reported is that of the directive.
  auto* separator = arena.make<MissingTokenErrorAstNode>(u"Missing version separator", u".");
  struct Case {
    AstNode* node;
    utils::TextView kind;
    // A view is enough in this table, because the rows use literals and catalogue constants and
    // build no text.
    utils::TextView text;
  };
  const Case cases[] = {
      {arena.make<ast::MissingFunctionParameter>(), MessageKind::MISSING_FUNCTION_PARAMETER_MESSAGE_KIND,
       MessageText::MISSING_FUNCTION_PARAMETER},
      {arena.make<ast::MissingKeySelector>(u"Missing Field Name for Selector Expression."),
       MessageKind::MISSING_KEY_SELECTOR_MESSAGE_KIND, u"Missing Field Name for Selector Expression."},
      {arena.make<ast::MissingSchemaNode>(), MessageKind::MISSING_SCHEMA_MESSAGE_KIND,
       MessageText::MISSING_SCHEMA},
      {arena.make<ast::MissingUri>(), MessageKind::INVALID_URI_MESSAGE_KIND, MessageText::MISSING_URI},
      {arena.make<ast::MissingVersionMajor>(), MessageKind::MISSING_VERSION_MAJOR_MESSAGE_KIND,
       MessageText::MISSING_VERSION_MAJOR},
      {arena.make<ast::MissingVersionMinor>(), MessageKind::MISSING_VERSION_MINOR_MESSAGE_KIND,
       MessageText::MISSING_VERSION_MINOR},
      {arena.make<ast::MissingFormatDefinition>(
           u"Missing output definition i.e. output application/json or output json"),
       MessageKind::MISSING_FORMAT_DEFINITION_MESSAGE_KIND,
       u"Missing output definition i.e. output application/json or output json"},
      {arena.make<ast::MissingDataFormatDefinition>(
           u"Missing output definition i.e. output application/csv with octet-stream"),
       MessageKind::MISSING_DATA_FORMAT_DEFINITION_MESSAGE_KIND,
       u"Missing output definition i.e. output application/csv with octet-stream"},
      {arena.make<ast::ErrorDirectiveNode>(ast::NodeList{separator}, ast::CodeAnnotations{}),
       MessageKind::ERROR_DIRECTIVE_MESSAGE_KIND, u"Missing version separator"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node->className());
    ASSERT_TRUE(ast::isa<ErrorAstNode>(c.node));
    const DefaultMessage* m = ErrorAstNode::message(*c.node, arena);
    EXPECT_EQ(m->kind, c.kind);
    EXPECT_EQ(m->message(), c.text);
    EXPECT_EQ(m->category, MessageCategory::ParsingPhaseCategory);
  }
}

TEST_F(Placeholders, KindIdentifiersOfEveryPlaceholderClass) {
  // Every class of the Placeholder family has a kind identifier, and only those classes.
  for (uint16_t k = 0; k <= static_cast<uint16_t>(ast::Kind::MissingDataFormatDefinition); ++k) {
    // The loop walks the raw enum values from zero up to and including
    // MissingDataFormatDefinition. A kind declared after that one is not visited, so the bound has
    // to move when such a kind is added.
    const auto kind = static_cast<ast::Kind>(k);
    const bool placeholder = (ast::kindFamilies(kind) & ast::family::Placeholder) != 0;
    // An empty identifier means "not a placeholder". Comparing that with the family flag catches a
    // placeholder without an identifier as well as an identifier on an ordinary kind.
    EXPECT_EQ(!ErrorAstNode::kindIdentifier(kind).empty(), placeholder) << ast::kindName(kind);
  }
  // These identifiers can't be derived from the class names: MissingUri reports "InvalidUri", and
  // the directive drops its "Node" ending.
  EXPECT_EQ(ErrorAstNode::kindIdentifier(ast::Kind::MissingUri), u"InvalidUri");
  EXPECT_EQ(ErrorAstNode::kindIdentifier(ast::Kind::ErrorDirectiveNode), u"ErrorDirective");
}

} // namespace
} // namespace korvane::parser
