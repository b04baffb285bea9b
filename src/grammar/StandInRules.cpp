// Stand-ins for rules of other sections that the type, schema and function rules call, until
// those sections land: no annotations. Each section's own rules replace its part here.
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;
using parser::ast::AstNode;

// ---- documents ----

bool Grammar::annotations() {
  return rule(u"annotations", action([] { return std::vector<AstNode*>{}; }));
}

}  // namespace korvane::grammar
