// Namespace prefixes ("p#name" before keys, field and attribute names) and the header directive
// that declares a prefix, "ns p urn:...". A missing prefix name or URI becomes a placeholder, so
// that after "ns" the directive always matches.
#include "parser/ast/header/directives/NamespaceDirective.h"
#include "parser/ast/structure/KeyNodes.h"
#include "parser/ast/structure/LiteralNodes.h"
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;
using namespace parser::ast;

std::optional<NamespaceNode*> Grammar::createNamespaceNode(NameIdentifier* prefix) {
  return make<NamespaceNode>(prefix);
}

AstNode* Grammar::createNamespaceDirective(std::vector<AstNode*> annotations, NameIdentifier* prefix,
                                           AstNode* uri) {
  CodeAnnotations codeAnnotations;
  for (AstNode* a : annotations)
    codeAnnotations.push_back(cast<AnnotationNode>(a));
  return make<NamespaceDirective>(prefix, cast<UriNode>(uri), std::move(codeAnnotations));
}

// Never fails: without a prefix it pushes an absent namespace and consumes nothing.
bool Grammar::namespacePrefix() {
  return rule(u"Namespace", atomic(firstOf(CALL(declaredNamespace), CALL(noNamespace))));
}

bool Grammar::noNamespace() {
  return rule(u"noNamespace", push(Value::absent()));
}

// A reserved word is no prefix: "if#name" leaves "if" to the caller's name rule.
//
// Keys and field names try a prefix first, so outside the tracing form the text is looked at
// before the rule runs: a prefix is a name followed by '#' (white space or a comment may come
// between). Where no name can start, or a name that starts with a letter is followed by blanks
// and then by neither '#' nor '/', the rule would read the name, build its node and give both
// back: it is not run. `lookedAhead` records where its mismatch would have been.
bool Grammar::declaredNamespace() {
  if (takesShortCuts()) {
    const char16_t c = cursorChar();
    if (atEnd() || (!isNameStart(c) && c != u'+' && c != u'-')) {
      countWork();
      return false;
    }
    if (isNameStart(c)) {
      const parser::SafeStringBasedParserInput& in = input();
      const int32_t i = pastBlanks(nameEnd(cursor() + 1));
      const char16_t next = in.charAt(i);
      if (in.isEnd(i) || (next != u'#' && next != u'/')) {
        countWork();
        lookedAhead(i);
        return false;
      }
    }
  }
  return rule(u"Namespace",
              seq(CALL(pushPosition), CALL(nameIdentifierNode), CALL(prefixSeparatorKeyword),
                  action([this](NameIdentifier* prefix) { return createNamespaceNode(prefix); }),
                  CALL(injectPosition)));
}

// The prefix name must be followed by forced white space; when it is not, the prefix is the
// placeholder and the URI is read from where the name started.
bool Grammar::namespaceDirective() {
  return rule(u"ns",
              seq(CALL(pushPosition),
                  cut(cut(seq(CALL(annotations), CALL(namespaceDirectiveName)),
                          firstOf(seq(CALL(nameIdentifierNode), CALL(fws)),
                                  CALL_WITH(missingIdentifier, u"Missing namespace name"))),
                      firstOf(CALL(uri), CALL(missingUriNode))),
                  action([this](std::vector<AstNode*> annotations, NameIdentifier* prefix, AstNode* uri) {
                    return createNamespaceDirective(std::move(annotations), prefix, uri);
                  }),
                  CALL(injectPosition)));
}

} // namespace korvane::grammar
