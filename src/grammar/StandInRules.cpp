// Stand-ins for rules of other sections that the type, schema and function rules call, until
// those sections land: small, located versions that read the simple forms only (no invalid or
// incomplete names, no annotations). Each section's own rules replace its part here.
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/structure/KeyNodes.h"
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;
using parser::ast::AstNode;
using parser::ast::NameIdentifier;
using parser::ast::NamespaceNode;
using utils::TextView;

// ---- names ----

bool Grammar::namedRef() {
  return rule(u"Ref Name", seq(CALL(pushPosition), CALL(fullQualifiedName),
                               action([this](std::optional<TextView> loader, std::vector<TextView> segments, TextView last) {
                                 segments.push_back(last);
                                 std::optional<utils::Text> loaderText;
                                 if (loader) loaderText = utils::Text(*loader);
                                 return NameIdentifier::fromElements(arena(), segments, loaderText);
                               }),
                               CALL(injectPosition)));
}

bool Grammar::namedVariable() {
  return rule(u"Variable name", seq(CALL(pushPosition), CALL(nameIdentifier),
                                    action([this](TextView name) { return createNameIdentifier(name); }),
                                    CALL(injectPosition)));
}

bool Grammar::variableInitialValue() {
  return rule(u"variableInitialValue", seq(CALL(ws), CALL(assignment), CALL(ws), CALL(expr)));
}

// ---- structure names ----

bool Grammar::fieldName() {
  return rule(u"FieldName",
              seq(CALL(pushPosition),
                  atomic(seq(CALL(namespacePrefix), firstOf(CALL(nameString), CALL(string)),
                             action([this](std::optional<NamespaceNode*> ns, AstNode* name) {
                               return make<parser::ast::NameNode>(name, ns.value_or(nullptr));
                             }))),
                  CALL(injectPosition)));
}

bool Grammar::namespacePrefix() {
  return rule(u"Namespace",
              atomic(firstOf(seq(CALL(pushPosition), CALL(nameIdentifierNode), CALL(prefixSeparatorKeyword),
                                 action([this](NameIdentifier* prefix) { return std::optional(make<NamespaceNode>(prefix)); }),
                                 CALL(injectPosition)),
                             peg::push(Value::absent()))));
}

// ---- documents ----

bool Grammar::annotations() {
  return rule(u"annotations", action([] { return std::vector<AstNode*>{}; }));
}

}  // namespace korvane::grammar
