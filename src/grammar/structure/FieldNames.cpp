// Two small rules that several groups share: the name of a field where a name, not a value, is
// expected (selectors, type selectors, update steps), and the parenthesised condition after "if".
#include "parser/ast/structure/KeyNodes.h"
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;
using namespace parser::ast;

AstNode* Grammar::createNameNode(std::optional<NamespaceNode*> ns, AstNode* name) {
  return make<NameNode>(name, ns.value_or(nullptr));
}

// No white space of its own: the caller places the cursor on the name (or its prefix).
bool Grammar::fieldName() {
  if (takesShortCuts() && isNameStart(cursorChar()) && plainFieldName())
    return true;
  return rule(u"FieldName",
              atomic(seq(CALL(pushPosition), CALL(namespacePrefix),
                         firstOf(CALL(nameString), CALL(string), CALL(invalidFieldNameDeclaration)),
                         action([this](std::optional<NamespaceNode*> ns, AstNode* name) {
                           return createNameNode(ns, name);
                         }),
                         CALL(injectPosition))));
}

// A name that starts with a letter and is followed (after blanks) by neither '#' nor '/' has no
// namespace prefix; when it is no reserved word it is the field's name. It is read in one scan and
// its string node and name node are made and located as the rules make them, in the same order.
// The string builder is left as it was: every reader of the builder fills it first. False, having
// read nothing, where the rule must run.
bool Grammar::plainFieldName() {
  const parser::SafeStringBasedParserInput& in = input();
  const int32_t start = cursor();
  const int32_t end = nameEnd(start + 1);
  const int32_t after = pastBlanks(end);
  const utils::TextView name = in.sliceView(start, end);
  if ((!in.isEnd(after) && (in.charAt(after) == u'#' || in.charAt(after) == u'/')) || isReservedWord(name))
    return false;
  countWork();
  lookedAhead(after);
  skipTo(end);
  // A name's characters are all above U+0020: the rule's trim leaves it as it is.
  AstNode* text = createStringNode(name);
  locateFromOffset(text, start);
  AstNode* node = createNameNode(std::nullopt, text);
  locateFromOffset(node, start);
  pushResult(node);
  return true;
}

// The condition keeps its own location; the parentheses are not recorded on it.
bool Grammar::ifCondition() {
  return rule(
      u"Enclosed Expression",
      seq(cut(CALL(parenStart),
              firstOf(CALL(expr), CALL_WITH(missingExpression, MISSING_IF_CONDITION_EXPRESSION_MESSAGE))),
          firstOf(CALL(parenEnd), fail(u"')' for if condition."))));
}

} // namespace korvane::grammar
