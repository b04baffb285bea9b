// Names: lexed into the string builder, refused when they are reserved words, pushed as texts or
// as located name nodes; qualified names with an optional loader ("m!a::b::c").
#include "parser/ast/NameIdentifier.h"
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;
using parser::ast::NameIdentifier;

const utils::Text& Grammar::notAKeywordName() {
  static const utils::Text name = [] {
    utils::Text s = u"Not being any of: ";
    for (size_t i = 0; i < keywords.size(); ++i) {
      if (i > 0)
        s += u", ";
      s += keywords[i];
    }
    return s;
  }();
  return name;
}

NameIdentifier* Grammar::createNameIdentifier(utils::TextView name) {
  return make<NameIdentifier>(name);
}

// The core module declares functions named ++ and --, and scripts call them by these names.
bool Grammar::plusPlus() {
  if (!rule(u"++", str(u"++")))
    return false;
  sb().append(u"++");
  return true;
}

bool Grammar::minusMinus() {
  if (!rule(u"--", str(u"--")))
    return false;
  sb().append(u"--");
  return true;
}

bool Grammar::validNameStartText() {
  return rule(u"[a-Z]", atomic(firstOf(CALL(plusPlus), seq(CALL(minusMinus), notPredicate(ch(u'-'))),
                                       seq(cls(ValidStartName, u"ValidStartName"), appendSB()))));
}

bool Grammar::validNameTest() {
  return rule(u"Alpha Numeric Character",
              atomic(zeroOrMore(seq(cls(ValidNameChar, u"ValidNameChar"), appendSB()))));
}

bool Grammar::notAKeyword() {
  return rule(notAKeywordName().c_str(), notPredicate(test([this] { return isReservedWord(sb()); })));
}

bool Grammar::validName() {
  // A name that starts with a letter is read in one scan outside the tracing form: the "++" and
  // "--" alternatives mismatch at its first character, the rest is the name-character run.
  if (takesShortCuts() && isNameStart(cursorChar())) {
    countWork();
    const int32_t start = cursor();
    skipTo(nameEnd(start + 1));
    sb().append(input().sliceView(start, cursor()));
    return !isReservedWord(sb());
  }
  return rule(u"Name Identifier", seq(CALL(validNameStartText), CALL(validNameTest), CALL(notAKeyword)));
}

namespace {
// The name in the builder, as a text in the arena.
auto pushName(Grammar* g) {
  return action([g] { return g->textValue(trimControlAndBlank(g->sb())); });
}
} // namespace

bool Grammar::nameIdentifier() {
  return rule(u"Name Identifier", seq(clearSB(), CALL(validName), pushName(this)));
}

bool Grammar::nameIdentifierNode() {
  return rule(u"nameIdentifierNode",
              seq(CALL(pushPosition), CALL(nameIdentifier),
                  action([this](utils::TextView name) { return createNameIdentifier(name); }),
                  CALL(injectPosition)));
}

bool Grammar::loader() {
  return rule(u"loader", optionalValue(seq(clearSB(), CALL(validName), str(u"!"), pushName(this))));
}

bool Grammar::fqnSeparator() {
  return rule(u"fqnSeparator", str(u"::"));
}

bool Grammar::fullQualifiedNamePrefix() {
  return rule(u"fullQualifiedNamePrefix",
              zeroOrMoreValues(atomic(seq(CALL(nameIdentifier), CALL(fqnSeparator)))));
}

bool Grammar::fullQualifiedName() {
  // A name that starts with a letter and is followed by neither '!' nor ':' has no loader and no
  // prefix: both attempts would read the name and mismatch right after it. Outside the tracing
  // form the name is then read once.
  if (takesShortCuts() && isNameStart(cursorChar())) {
    const int32_t end = nameEnd(cursor() + 1);
    const char16_t next = input().charAt(end);
    if (next != u'!' && next != u':') {
      countWork();
      pushValue(Value::absent());
      pushValue(listValue(nullptr, 0));
      return nameIdentifier();
    }
  }
  return rule(u"fullQualifiedName", seq(CALL(loader), CALL(fullQualifiedNamePrefix), CALL(nameIdentifier)));
}

} // namespace korvane::grammar
