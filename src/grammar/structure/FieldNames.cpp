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
  return rule(u"FieldName",
              atomic(seq(CALL(pushPosition), CALL(namespacePrefix),
                         firstOf(CALL(nameString), CALL(string), CALL(invalidFieldNameDeclaration)),
                         action([this](std::optional<NamespaceNode*> ns, AstNode* name) {
                           return createNameNode(ns, name);
                         }),
                         CALL(injectPosition))));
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
