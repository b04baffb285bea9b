// The two start rules: a script (an optional header of directives, "---", one body expression)
// and a module (directives only). Both first read the declared syntax version by a look-ahead, so
// that every version-gated rule of the header and the body already knows it.
#include "parser/ast/header/DirectiveNode.h"
#include "parser/ast/header/HeaderNode.h"
#include "parser/ast/module/ModuleNode.h"
#include "parser/ast/structure/DocumentNode.h"
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;
using namespace parser::ast;

namespace {
// Carried by the placeholder body that mappingWithHeader pushes when a header was read but
// headerSeparator does not match after it.
constexpr utils::TextView kMissingMappingExpression =
    u"Missing Mapping Expression ie. var a = 1 \n --- \n a ";
// Carried by the placeholder that content pushes when no expression starts where the body should
// be, with or without a header before it.
constexpr utils::TextView kMissingBodyExpression = u"Missing Body Expression. i.e zr 2.0\n --- \n true";
} // namespace

// Both alternatives leave a header and then a body on the stack, so one action serves them. The
// header form goes first; once fullHeader has matched, a missing separator gives a placeholder
// body instead of a second try as a script without header. The start pushed first stays below both
// nodes until injectPosition takes it. The look-ahead for the version reads no text, so the header
// is still parsed from its beginning.
bool Grammar::document() {
  return rule(u"document", seq(CALL(pushPosition), andPredicate(CALL(setSyntaxVersion)),
                               firstOf(CALL(mappingWithHeader), CALL(mappingNoHeader)), CALL(ws), EOI,
                               action([this](HeaderNode* header, AstNode* body) {
                                 return createDocumentNode(header, body);
                               }),
                               CALL(injectPosition)));
}

bool Grammar::mappingWithHeader() {
  return rule(u"mappingWithHeader",
              seq(CALL(fullHeader), firstOf(seq(CALL(headerSeparator), CALL(ws), CALL(content)),
                                            CALL_WITH(missingExpression, kMissingMappingExpression))));
}

// Pushes a made-up header before the body is read, so that the stack has the order document's
// action expects.
bool Grammar::mappingNoHeader() {
  return rule(u"mappingNoHeader",
              seq(action([this] { return HeaderNode::withVersion(arena()); }), CALL(ws), CALL(content)));
}

// Leaves start, end and header node for injectPosition2. The second pushPosition comes after the
// white space behind the directives, so the header's location includes that white space.
bool Grammar::fullHeader() {
  return rule(u"fullHeader", seq(CALL(pushPosition), CALL(ws), optional(seq(CALL(comments), CALL(eol))),
                                 cut(CALL(directives), CALL(ws)), CALL(pushPosition),
                                 action([this](std::vector<DirectiveNode*> list, Value end) {
                                   // The end was popped to reach the list, so it is handed back to
                                   // be pushed again under the node.
                                   return createHeaderNode(std::move(list), end);
                                 }),
                                 CALL(injectPosition2)));
}

// Unlike injectPosition, takes the end from the stack as well as the start, and pushes the node
// back as the rule's only value.
bool Grammar::injectPosition2() {
  return rule(u"injectPosition2", peg::run([this](Value start, Value end, Value v) {
                AstNode* node = locatableNode(v, "injectPosition2");
                node->setLocation(
                    make<parser::location::TarnelLocation>(positionOf(start), positionOf(end), resourceName));
                return v;
              }));
}

bool Grammar::content() {
  return rule(u"content",
              seq(optional(seq(CALL(comments), CALL(eol))), CALL(ws),
                  firstOf(CALL(expr), CALL_WITH(missingExpression, kMissingBodyExpression)), CALL(comments)));
}

// EOI makes text left over after the last directive a mismatch instead of being ignored.
bool Grammar::module() {
  return rule(u"module", seq(CALL(moduleDefinition), CALL(ws), EOI));
}

bool Grammar::moduleDefinition() {
  return rule(u"module", seq(CALL(pushPosition), andPredicate(CALL(setSyntaxVersion)), CALL(ws),
                             CALL(directives), CALL(ws), action([this](std::vector<DirectiveNode*> list) {
                               return createModule(std::move(list));
                             }),
                             CALL(injectPosition)));
}

// Comments are attached here, before injectPosition has given the document node its own location.
DocumentNode* Grammar::createDocumentNode(HeaderNode* header, AstNode* body) {
  auto* node = make<DocumentNode>(header, body);
  if (attachDocumentation)
    assignCommentNodes(node);
  return node;
}

// The order of the tuple is the order of pushing: injectPosition2 expects the end below the node.
std::tuple<Value, HeaderNode*> Grammar::createHeaderNode(std::vector<DirectiveNode*> directives, Value end) {
  return {end, make<HeaderNode>(std::move(directives))};
}

ModuleNode* Grammar::createModule(std::vector<DirectiveNode*> directives) {
  // The module's name is the resource's; the node gets a copy of its own so that the tree holds
  // nothing of the caller's.
  auto* name = make<NameIdentifier>(resourceName->name.view(), resourceName->loader);
  auto* node = make<ModuleNode>(name, std::move(directives));
  if (attachDocumentation)
    assignCommentNodes(node);
  return node;
}

} // namespace korvane::grammar
