// The selectors that exist only inside square brackets, taking an expression where the dot form
// takes a name: «a[expr]», «a[*expr]», «a[?condition]» and «a[&expr]». An expression directly
// followed by "#" is refused, so that «a[ns0#name]» reads as a prefixed name.
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/operators/OpNode.h"
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;
using namespace parser::ast;

bool Grammar::dynamicSelector() {
  return rule(u"Dynamic selector e.g `payload[vars.fieldName]`",
              seq(CALL(expr), notPredicate(ch(u'#')), action([this](AstNode* chain, AstNode* expression) {
                    return createDynamicSelectorNode(chain, expression);
                  })));
}

bool Grammar::dynamicArrayValueSelector() {
  return rule(u"Dynamic MultiValue Selector e.g `payload[*vars.fieldName]`",
              seq(atomic(seq(ch(u'*'), CALL(ws), CALL(expr), notPredicate(ch(u'#')))),
                  action([this](AstNode* chain, AstNode* expression) {
                    return createDynamicArrayValueSelectorNode(chain, expression);
                  })));
}

bool Grammar::filterSelector() {
  return rule(u"Filter selector e.g `payload[?$.fieldName == 'condition']`",
              seq(quiet(ch(u'?')), CALL(filterSelectorLambda),
                  action([this](AstNode* chain, FunctionNode* condition) {
                    return createFilterSelectorNode(chain, condition);
                  })));
}

bool Grammar::objectKeyDynamicSelector() {
  return rule(u"objectKeyDynamicSelector",
              seq(ch(u'&'), CALL(expr), action([this](AstNode* chain, AstNode* expression) {
                    return createObjectKeyFilterNode(chain, expression);
                  })));
}

} // namespace korvane::grammar
