// The cases of a match expression, «x match { case s matches /a+/ -> s  case is String -> 1
// case [h ~ t] -> h  else -> 0 }»: nine forms told apart by their first token or by what follows a
// leading name, tried in a fixed order. Cases are separated by white space or comments.
#include "parser/ast/patterns/PatternNodes.h"
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;
using namespace parser::ast;

// Reads the braced case list. At least one comment or white-space character must stand between two
// cases. Once the opening brace has matched, the cut commits the parse to this rule, so a list
// that does not end in '}' reaches the fail alternative with its message. The action must leave
// its node on top of the stack, because injectPosition works on that node.
bool Grammar::patterns() {
  return rule(
      u"patterns",
      nested(seq(CALL(pushPosition),
                 cut(CALL(curlyBracketsStart),
                     seq(optionalValue(oneOrMoreValues(
                             CALL(pattern),
                             quiet(oneOrMore(firstOf(
                                 CALL(comment), cls(whiteSpaceOrNewLineChar, u"whiteSpaceOrNewLineChar")))))),
                         firstOf(CALL(curlyBracketsEnd), fail(u"'}' for the Pattern Matching.")))),
                 action([this](std::optional<std::vector<PatternExpressionNode*>> cases) {
                   // «{}» arrives here as an empty optional, not as an empty vector.
                   return createPatternsNode(std::move(cases));
                 }),
                 CALL(injectPosition))));
}

// The four named forms start with the same namedVariable and part only at what follows it. For
// «case s matches /a+/ -> s», regexPattern mismatches at s, then namedRegexPattern starts again at
// s and accepts. The cut after "case" keeps a broken case from being tried as "else". The one
// position pair here serves every form, so each form must end with its node on top of the stack.
bool Grammar::pattern() {
  return rule(u"pattern",
              seq(CALL(pushPosition),
                  firstOf(cut(CALL(caseKeyword),
                              firstOf(CALL(regexPattern), CALL(namedRegexPattern), CALL(typePattern),
                                      CALL(namedTypePattern), CALL(literalPattern), CALL(namedLiteralPattern),
                                      CALL(namedExpressionPattern), CALL(deconstructPattern))),
                          CALL(defaultPattern)),
                  CALL(injectPosition)));
}

// The arrow and the body shared by every form: after "->" the body must follow.
#define ARROW_BODY cut(CALL(lambdaMark), CALL(expr))

// Keywords and the arrow push nothing, so the action receives just the regex and the body, in
// source order. A token rule that pushed a value would shift these parameters.
bool Grammar::regexPattern() {
  return rule(
      u"regexPattern",
      seq(CALL(matchesKeyword), CALL(regexLiteral), ARROW_BODY, action([this](AstNode* regex, AstNode* body) {
            // With no name written, the dollar identifier fills the name slot, so both regex forms
            // yield the same node type.
            return make<RegexPatternNode>(regex, NameIdentifier::dollar(arena()), body);
          })));
}

bool Grammar::namedRegexPattern() {
  return rule(u"namedRegexPattern",
              seq(CALL(namedVariable), CALL(ws), CALL(matchesKeyword), CALL(regexLiteral), ARROW_BODY,
                  action([this](NameIdentifier* name, AstNode* regex, AstNode* body) {
                    return make<RegexPatternNode>(regex, name, body);
                  })));
}

// isKeyword demands white space after "is", so «case isString» is not taken for a type test.
bool Grammar::typePattern() {
  return rule(u"typePattern", seq(CALL(isKeyword), CALL(typeExpression), ARROW_BODY,
                                  action([this](AstNode* type, AstNode* body) {
                                    return make<TypePatternNode>(type, NameIdentifier::dollar(arena()), body);
                                  })));
}

// White space is required between the name and "is", whereas namedRegexPattern merely allows it
// before "matches".
bool Grammar::namedTypePattern() {
  return rule(u"namedTypePattern",
              seq(CALL(namedVariable), CALL(fws), CALL(isKeyword), CALL(typeExpression), ARROW_BODY,
                  action([this](NameIdentifier* name, AstNode* type, AstNode* body) {
                    return make<TypePatternNode>(type, name, body);
                  })));
}

bool Grammar::literalPattern() {
  return rule(u"literalPattern", seq(firstOf(CALL(number), CALL(anyDateLiteral), CALL(trueLiteral),
                                             CALL(falseLiteral), CALL(nullLiteral), CALL(string)),
                                     ARROW_BODY, action([this](AstNode* literal, AstNode* body) {
                                       return make<LiteralPatternNode>(literal,
                                                                       NameIdentifier::dollar(arena()), body);
                                     })));
}

bool Grammar::namedLiteralPattern() {
  // No null here: «case x: null» is refused.
  return rule(
      u"namedLiteralPattern",
      seq(CALL(namedVariable), CALL(ws), CALL(objFieldSep),
          firstOf(CALL(number), CALL(anyDateLiteral), CALL(trueLiteral), CALL(falseLiteral), CALL(string)),
          ARROW_BODY, action([this](NameIdentifier* name, AstNode* literal, AstNode* body) {
            // «case x: 5 -> x» pushes x, 5 and the body in that order; the node takes the literal
            // first.
            return make<LiteralPatternNode>(literal, name, body);
          })));
}

// ifKeyword only refuses a following name character, so «if(n > 3)» and «if n > 3» both pass it.
// The choice is ordered: once ifCondition has matched, the second alternative is not revisited,
// and the arrow must come next.
bool Grammar::namedExpressionPattern() {
  // A condition in parentheses is taken whole; without "(" a whole expression after white space.
  return rule(u"namedExpressionPattern",
              seq(CALL(namedVariable), CALL(fws),
                  cut(CALL(ifKeyword), firstOf(seq(CALL(ws), CALL(ifCondition)), seq(CALL(fws), CALL(expr)))),
                  ARROW_BODY, action([this](NameIdentifier* name, AstNode* condition, AstNode* body) {
                    return make<ExpressionPatternNode>(condition, name, body);
                  })));
}

// Each form reaches its arrow, and so its cut, only after the closing bracket. «[h ~ t]» can
// therefore fail emptyArrayPattern at h and still be read by deconstructArrayPattern.
bool Grammar::deconstructPattern() {
  return rule(u"deconstructPattern", firstOf(CALL(emptyArrayPattern), CALL(deconstructArrayPattern),
                                             CALL(deconstructObjectPattern), CALL(emptyObjectPattern)));
}

bool Grammar::emptyArrayPattern() {
  return rule(u"emptyArrayPattern",
              seq(CALL(squareBracketOpen), CALL(squareBracketEnd), ARROW_BODY,
                  action([this](AstNode* body) { return make<EmptyArrayPatternNode>(body); })));
}

// Exactly two names around one tilde are accepted: «[h]» and «[a ~ b ~ c]» both mismatch before
// the arrow.
bool Grammar::deconstructArrayPattern() {
  return rule(u"deconstructArrayPattern",
              seq(CALL(squareBracketOpen), CALL(namedVariable), CALL(tilde), CALL(namedVariable),
                  CALL(squareBracketEnd), ARROW_BODY,
                  action([this](NameIdentifier* head, NameIdentifier* tail, AstNode* body) {
                    return make<DeconstructArrayPatternNode>(head, tail, body);
                  })));
}

bool Grammar::emptyObjectPattern() {
  return rule(u"emptyObjectPattern",
              seq(CALL(curlyBracketsStart), CALL(curlyBracketsEnd), ARROW_BODY,
                  action([this](AstNode* body) { return make<EmptyObjectPatternNode>(body); })));
}

// «{k: v ~ t} -> v» gives key k, value v and tail t. The tail is required, so «{k: v}» fits
// neither object form.
bool Grammar::deconstructObjectPattern() {
  return rule(
      u"deconstructObjectPattern",
      seq(CALL(curlyBracketsStart), CALL(namedVariable), CALL(ws), CALL(objFieldSep), CALL(namedVariable),
          CALL(ws), CALL(tilde), CALL(namedVariable), CALL(curlyBracketsEnd), ARROW_BODY,
          action([this](NameIdentifier* key, NameIdentifier* value, NameIdentifier* tail, AstNode* body) {
            return make<DeconstructObjectPatternNode>(key, value, tail, body);
          })));
}

// This position pair nests inside the one of pattern(), so push and inject must stay balanced
// here.
bool Grammar::defaultPattern() {
  return rule(u"defaultPattern",
              seq(CALL(pushPosition), CALL(elseKeyword), optionalValue(CALL(nameIdentifierNode)), ARROW_BODY,
                  action([this](std::optional<NameIdentifier*> name, AstNode* body) {
                    // Unlike the other named nodes, this one takes the body before the name.
                    return make<DefaultPatternNode>(body, name ? *name : NameIdentifier::dollar(arena()));
                  }),
                  CALL(injectPosition)));
}

#undef ARROW_BODY

PatternExpressionsNode*
Grammar::createPatternsNode(std::optional<std::vector<PatternExpressionNode*>> patterns) {
  // An absent list becomes an empty vector, so the node is built the same way with or without
  // cases.
  return make<PatternExpressionsNode>(patterns ? std::move(*patterns)
                                               : std::vector<PatternExpressionNode*>{});
}

} // namespace korvane::grammar
