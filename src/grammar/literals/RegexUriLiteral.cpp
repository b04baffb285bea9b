// Regular expressions between slashes and the URI of a namespace declaration. Neither checks what
// it reads: a regular expression is compiled later by the literal validation, a URI is kept as
// written. The only escape resolved here is the escaped slash of a regular expression.
#include "parser/ast/structure/LiteralNodes.h"
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;

// «/text/»: one or more characters; once they are read, the closing slash is required.
bool Grammar::regexLiteral() {
  return rule(
      u"Regex",
      atomic(seq(cut(seq(CALL(pushPosition), CALL(regexStart), clearSB(),
                         oneOrMore(firstOf(seq(str(u"\\/"), appendSB(u'/')), seq(noneOf(u"/"), appendSB())))),
                     CALL(regexEnd)),
                 action([this] { return createRegexNode(sb()); }), CALL(injectPosition))));
}

// Every character up to the next blank or line break (or the end of the input).
bool Grammar::uri() {
  return rule(u"Uri", atomic(seq(CALL(pushPosition), clearSB(),
                                 oneOrMore(seq(notPredicate(CALL(endOfUri)), ANY, appendSB())),
                                 action([this] { return createUriNode(sb()); }), CALL(injectPosition))));
}

bool Grammar::endOfUri() {
  return rule(u"endOfUri", quiet(oneOrMore(cls(whiteSpaceOrNewLineChar, u"whiteSpaceOrNewLineChar"))));
}

parser::ast::RegexNode* Grammar::createRegexNode(utils::TextView text) {
  return make<parser::ast::RegexNode>(utils::Text(text));
}

parser::ast::UriNode* Grammar::createUriNode(utils::TextView text) {
  return make<parser::ast::UriNode>(utils::Text(text));
}

} // namespace korvane::grammar
