/*
 * Checks what the parser puts into the tree where text is missing: the placeholder's class,
 * message, location and injected mark. The helper placeholder() moves the cursor, runs one
 * placeholder rule and collects what it pushed, while other tests run the guard for a required
 * token, with and without a rest rule that can recover. Placeholder rules read no text, so the
 * cursor must stay where it was. Their location reaches back over the white space before the
 * cursor.
 */
#include "GrammarHarness.h"
#include "parser/ErrorAstNode.h"
#include "parser/Message.h"
#include "parser/NameIdentifierErrors.h"
#include "parser/ast/functions/MissingFunctionParameter.h"
#include "parser/ast/structure/KeyNodes.h"
#include "parser/ast/types/TypeReferenceNode.h"
// Last: it defines the rule-writing macros and the template guardedByToken.
#include "grammar/GrammarRules.h"

namespace korvane::test {
namespace {

using grammar::Grammar;
using parser::ast::AstNode;

// Moves the cursor without pushing a value and returns true, so that it can stand before a rule in
// an && chain. It steps by characters, not bytes: a three-byte character in the source is one
// step.
bool skip(Grammar& g, int n) {
  for (int i = 0; i < n; ++i)
    g.advance();
  return true;
}

// Runs a placeholder rule with the cursor after `before` characters and returns the one node it
// pushed, with its kind identifier, message text, location and mark.
struct Placeholder {
  std::string stack;
  // Read from the message; placeholder() also checks that it agrees with the identifier derived
  // from the node's own kind.
  std::string kind;
  std::string message;
};

Placeholder placeholder(const std::function<bool(Grammar&)>& rule, int before = 0, const char* source = "") {
  GrammarHarness h(source);
  RuleRun r = h.run([&](Grammar& g) { return skip(g, before) && rule(g); });
  EXPECT_TRUE(r.matched);
  // A placeholder rule that consumed text would hide it from the rules that run next.
  EXPECT_EQ(r.cursor, before);
  EXPECT_EQ(r.values.size(), 1u);
  // EXPECT_EQ does not stop the function, so this return keeps the access to values[0] below from
  // running on an empty list.
  if (r.values.size() != 1)
    return {r.stack, "", ""};
  const AstNode* node = r.values[0].asNode();
  const parser::DefaultMessage* message = parser::ErrorAstNode::message(*node, h.arena());
  EXPECT_EQ(message->category, parser::MessageCategory::ParsingPhaseCategory);
  EXPECT_EQ(message->kind, parser::ErrorAstNode::kindIdentifier(node->kind()));
  return {r.stack, u8(message->kind), u8(message->message())};
}

TEST(ErrorRecovery, EachPlaceholderWithItsKindMessageAndMark) {
  // Class and kind are listed separately because one does not follow from the other:
  // MissingNameIdentifierError has the kind MissingNameIdentifier, but MissingUri has InvalidUri.
  // The rows run on an empty text, which puts each location at 0-0.
  struct Case {
    const char* rule;
    std::function<bool(Grammar&)> fn;
    const char* stack;
    const char* kind;
    const char* message;
  } cases[] = {
      {"missingExpression", [](Grammar& g) { return g.missingExpression(u"Missing Expression"); },
       "[MissingExpressionErrorAstNode(Missing Expression) @0-0 +injected]", "MissingExpression",
       "Missing Expression"},
      {"missingFunctionExpression",
       [](Grammar& g) { return g.missingFunctionExpression(u"Missing Function Body."); },
       "[MissingFunctionDefinitionErrorAstNode(Missing Function Body.) @0-0 +injected]",
       "MissingFunctionDefinition", "Missing Function Body."},
      {"missingSelectorExpression",
       [](Grammar& g) { return g.missingSelectorExpression(u"Missing selector"); },
       "[MissingSelectorExpressionErrorAstNode(Missing selector) @0-0 +injected]",
       "MissingSelectorExpression", "Missing selector"},
      {"missingSelectorName",
       [](Grammar& g) { return g.missingSelectorName(u"Missing Field Name for Selector Expression."); },
       "[MissingKeySelector NameNode(StringNode(),None) @0-0 +injected]", "MissingKeySelector",
       "Missing Field Name for Selector Expression."},
      {"missingToken", [](Grammar& g) { return g.missingToken(u"Missing else", u"else"); },
       "[MissingTokenErrorAstNode(Missing else,else) @0-0 +injected]", "MissingToken", "Missing else"},
      {"missingIdentifier",
       [](Grammar& g) { return g.missingIdentifier(u"Missing variable name. i.e var a = 1"); },
       "[MissingNameIdentifierError inserted_Tarnel_Fake_Variable_______ @0-0 +injected]",
       "MissingNameIdentifier", "Missing variable name. i.e var a = 1"},
      {"missingFunctionParameter", [](Grammar& g) { return g.missingFunctionParameter(); },
       "[MissingFunctionParameter FunctionParameter(inserted_Tarnel_Fake_Variable_______,None,None) @0-0 +injected]",
       "MissingFunctionParameter", "Missing function parameter e.g name: String"},
      {"missingSchema", [](Grammar& g) { return g.missingSchema(); },
       "[MissingSchemaNode SchemaNode() @0-0 +injected]", "MissingSchema", "Missing Schema"},
      // The parts of header directives are not marked injected.
      {"missingFormatDefinition",
       [](Grammar& g) {
         // invalid/mime is also what an output directive prints when its line ends without a
         // format.
         return g.missingFormatDefinition(
             u"Missing output definition i.e. output application/json or output json");
       },
       "[MissingFormatDefinition ContentType(invalid/mime) @0-0]", "MissingFormatDefinition",
       "Missing output definition i.e. output application/json or output json"},
      {"missingDataFormatDefinition",
       [](Grammar& g) {
         // The id invalid is likewise what an output directive prints when no id follows "with".
         return g.missingDataFormatDefinition(
             u"Missing output definition i.e. output application/csv with octet-stream");
       },
       "[MissingDataFormatDefinition DataFormatId(invalid) @0-0]", "MissingDataFormatDefinition",
       "Missing output definition i.e. output application/csv with octet-stream"},
      {"missingUriNode", [](Grammar& g) { return g.missingUriNode(); },
       "[MissingUri UriNode(invalidUri) @0-0]", "InvalidUri", "invalidUri"},
      {"missingVersionMajor", [](Grammar& g) { return g.missingVersionMajor(); },
       "[MissingVersionMajor VersionMajor(-1) @0-0]", "MissingVersionMajor", "Missing Version major"},
      {"missingVersionMinor", [](Grammar& g) { return g.missingVersionMinor(); },
       "[MissingVersionMinor VersionMinor(-1) @0-0]", "MissingVersionMinor", "Missing Version minor"},
  };
  for (const Case& c : cases) {
    Placeholder p = placeholder(c.fn);
    EXPECT_EQ(p.stack, c.stack) << c.rule;
    EXPECT_EQ(p.kind, c.kind) << c.rule;
    EXPECT_EQ(p.message, c.message) << c.rule;
  }
}

TEST(ErrorRecovery, MissingTypeExpressionIsAReferenceAroundAMarkedMissingName) {
  GrammarHarness h("x: ");
  RuleRun r = h.run([](Grammar& g) { return skip(g, 3) && g.missingTypeExpression(); });
  ASSERT_EQ(r.values.size(), 1u);
  const auto* ref = parser::ast::dyn_cast<parser::ast::TypeReferenceNode>(r.values[0].asNode());
  ASSERT_NE(ref, nullptr);
  // Both nodes cover the space after the colon, 2-3, but only the inner name has the mark and the
  // message. Code that looks for the error has to descend to the name.
  EXPECT_EQ(GrammarHarness::show(ref),
            "TypeReferenceNode(inserted_Tarnel_Fake_Variable_______,None,None,None) @2-3");
  EXPECT_EQ(GrammarHarness::show(ref->variable),
            "MissingNameIdentifierError inserted_Tarnel_Fake_Variable_______ @2-3 +injected");
  EXPECT_EQ(*ref->variable->errorMessage(), u"Missing Type Expression e.g String.");
  // A missing type has no type argument list at all, which differs from having an empty one.
  EXPECT_FALSE(ref->typeArguments.has_value());
}

// The start is found by walking back from the cursor while there is white space, and the end is
// the cursor. For "a   " with the cursor at 4 the walk stops after "a", giving 1-4; for "a+" it
// does not move, giving the empty span 2-2.
TEST(ErrorRecovery, ErrorLocationCoversTheWhiteSpaceBeforeTheCursor) {
  struct Case {
    const char* source;
    // The cursor offset in characters, handed to skip() before the rule runs.
    int before;
    const char* location;
  } cases[] = {
      {"", 0, "@0-0"},
      {"a   ", 4, "@1-4"},
      {"a+", 2, "@2-2"},
      {"   ", 3, "@0-3"},
      // Wider white space than `ws` reads is still skipped backwards; a no-break space is not.
      {"a\v", 2, "@1-2"},
      {"a\xE2\x80\xA8", 2, "@1-2"},
      {"a\xE3\x80\x80", 2, "@1-2"},
      {"a\xC2\xA0", 2, "@2-2"},
      // A comment counts as text.
      {"a /* c */ ", 10, "@9-10"},
  };
  for (const Case& c : cases) {
    Placeholder p = placeholder([](Grammar& g) { return g.missingExpression(u"m"); }, c.before, c.source);
    EXPECT_EQ(p.stack, std::string("[MissingExpressionErrorAstNode(m) ") + c.location + " +injected]")
        << c.source;
  }
}

TEST(ErrorRecovery, InjectErrorPositionLocatesTheNodeOfAnOptional) {
  GrammarHarness h("a  ");
  RuleRun r = h.run([](Grammar& g) {
    // The node is pushed without a location and wrapped as a present optional, so the rule has to
    // reach through the wrapper to locate it.
    return skip(g, 3) &&
           g.pushValue(peg::Value::node(g.make<parser::MissingExpressionErrorAstNode>(u"m")).present()) &&
           g.injectErrorPosition();
  });
  // No injected mark appears: injectErrorPosition sets the location and nothing else.
  EXPECT_EQ(r.stack, "[Some(MissingExpressionErrorAstNode(m) @1-3)]");
}

// The guard reads the token and then the rest. If the token is absent, it goes back to where it
// began, white space included, and pushes one missing-token node, so "  a" is left whole. "==a"
// counts as absent too, since the assignment rule refuses an "=" followed by another.
TEST(ErrorRecovery, GuardedByToken) {
  // The rest rule: a name, else a placeholder, as the directive rules write it.
  auto guarded = [](std::optional<utils::TextView> message) {
    // The message is captured by value because the returned rule runs after this lambda has ended.
    return [message](Grammar& g) {
      return g.guardedByToken(
          peg::callRule(u"assignment", [&g] { return g.assignment(); }),
          peg::firstOf(peg::callRule(u"nameIdentifierNode", [&g] { return g.nameIdentifierNode(); }),
                       peg::callRule(u"missingExpression", [&g] { return g.missingExpression(u"value"); })),
          u"=", message);
    };
  };
  struct Case {
    const char* source;
    std::optional<utils::TextView> message;
    const char* stack;
    const char* rest;
  } cases[] = {
      {" = a", std::nullopt, "[NameIdentifier a @3-4]", ""},
      // The token matched but the rest recovered: its placeholder stands.
      {"= ", std::nullopt, "[MissingExpressionErrorAstNode(value) @1-2 +injected]", ""},
      // No token: nothing read stays, one missing-token node with the default message.
      {"  a", std::nullopt, "[MissingTokenErrorAstNode(Missing = token,=) @0-0 +injected]", "  a"},
      {"x  a", std::nullopt, "[MissingTokenErrorAstNode(Missing = token,=) @0-0 +injected]", "x  a"},
      {"==a", u"Missing assignment token (=).  i.e output application/csv header=true",
       "[MissingTokenErrorAstNode(Missing assignment token (=).  i.e output application/csv header=true,=) @0-0 +injected]",
       "==a"},
      // A given message is used unchanged, even an empty one.
      {"", u"", "[MissingTokenErrorAstNode(,=) @0-0 +injected]", ""},
  };
  for (const Case& c : cases) {
    RuleRun r = GrammarHarness(c.source).run(guarded(c.message));
    EXPECT_TRUE(r.matched) << c.source;
    EXPECT_EQ(r.stack, c.stack) << c.source;
    EXPECT_EQ(r.rest, c.rest) << c.source;
  }
}

TEST(ErrorRecovery, GuardedByTokenGivesBackATokenWhoseRestFailed) {
  // Unlike the guard above, the rest has no placeholder to fall back on. The "=" is read, the name
  // rule fails on "1", and the guard then acts as if the token were missing: the cursor returns to
  // 0, and the default message is used because none is given.
  RuleRun r = GrammarHarness("  = 1").run([](Grammar& g) {
    return g.guardedByToken(peg::callRule(u"assignment", [&g] { return g.assignment(); }),
                            peg::callRule(u"nameIdentifierNode", [&g] { return g.nameIdentifierNode(); }),
                            u"=");
  });
  EXPECT_EQ(r.stack, "[MissingTokenErrorAstNode(Missing = token,=) @0-0 +injected]");
  EXPECT_EQ(r.rest, "  = 1");
}

TEST(ErrorRecovery, InvalidNameNodes) {
  GrammarHarness h("");
  Grammar& g = h.grammar();
  // rfind with position 0 finds the text only at the very start, so this is a prefix test and the
  // reserved words listed after else are not compared.
  EXPECT_EQ(
      u8(*g.createInvalidVariableNameIdentifier(u"if")->errorMessage())
          .rfind(
              "Invalid variable name identifier. Reason: The name `if` is a reserved word. List of reserved words: \n - if\n - else",
              0),
      0u);
  // Here the whole message is compared, with the name filled in three times, the last in the
  // quoted form it advises.
  EXPECT_EQ(
      u8(*g.createInvalidFieldNameIdentifier(u"1a")->errorMessage()),
      "Invalid field name identifier. Reason: The name `1a` violates Korvane field naming rules. It should start with a "
      "`Alpha` Character followed by zero or more `AlphaNumeric` or `_`. Possible solution wrap `1a` into quotes "
      "e.g payload.'1a'");
  EXPECT_EQ(g.MISSING_IF_CONDITION_EXPRESSION_MESSAGE, u"Missing If Condition Expression");
}

} // namespace
} // namespace korvane::test
