// The words that open header directives, and the version mark "%zr". A directive word needs white
// space after it; a mistyped or missing "zr" leaves a placeholder so that the rest of the version
// directive still parses.
#include "parser/ErrorAstNode.h"
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;

namespace {
constexpr utils::TextView kMissingVersionToken = u"Missing version token i.e. %zr";
}

#define DIRECTIVE_WORD(word) atomic(seq(str(word), CALL(fws)))

bool Grammar::namespaceDirectiveName() {
  return rule(u"ns", DIRECTIVE_WORD(u"ns"));
}
bool Grammar::outputDirectiveName() {
  return rule(u"output", DIRECTIVE_WORD(u"output"));
}
bool Grammar::inputDirectiveName() {
  return rule(u"input", DIRECTIVE_WORD(u"input"));
}
bool Grammar::typeDirectiveName() {
  return rule(u"type", DIRECTIVE_WORD(u"type"));
}
bool Grammar::varDirectiveName() {
  return rule(u"var", DIRECTIVE_WORD(u"var"));
}
bool Grammar::functionDirectiveName() {
  return rule(u"fun", DIRECTIVE_WORD(u"fun"));
}
bool Grammar::importDirectiveName() {
  return rule(u"import", DIRECTIVE_WORD(u"import"));
}
bool Grammar::annotationDirectiveName() {
  return rule(u"annotation", DIRECTIVE_WORD(u"annotation"));
}

#undef DIRECTIVE_WORD

bool Grammar::versionDirectiveName() {
  // The placeholder of a missing part of the mark, as an optional value, located after what was
  // matched of the mark.
  auto missing = [this](utils::TextView token) {
    return seq(callRule(u"missingToken", [this, token] { return missingToken(kMissingVersionToken, token); }),
               action([](Value node) { return node.present(); }), CALL(injectErrorPosition));
  };
  return rule(
      u"zr", seq(cut(ch(u'%'),
                     firstOf(seq(ch(u'z'), firstOf(seq(ch(u'r'), peg::push(Value::absent())), missing(u"r"))),
                             missing(u"zr"))),
                 CALL(fws)));
}

} // namespace korvane::grammar
