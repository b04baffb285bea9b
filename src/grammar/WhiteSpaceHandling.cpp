// White space and comments. Comments count as white space wherever `ws` or `fws` stands; each
// comment read is recorded once, under its start offset, for the document rules to attach.
#include "parser/ast/CommentNode.h"
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;
using parser::ast::CommentNode;
using parser::ast::CommentType;

namespace {
// Pushes the comment's start position for insertComment.
auto pushStart(Grammar* g) {
  return action([g] { return g->positionValue(g->positionAt(g->cursor())); });
}
// One character of a comment's body, collected only while documentation is attached.
auto bodyChar(Grammar* g) {
  return firstOf(test([g] { return !g->attachDocumentation; }), appendSB());
}

// A comment's body up to (not including) the text where `atStop` holds, or to the end of input.
// It is read in one step, as one unit of work, and appended to the string builder at once; where
// the error analysis takes traces inside it, the body is read by `perChar`, the same body a
// character at a time, so syntax errors do not change.
template <class Stop, class PerChar> struct CommentBody : dsl::Expr {
  Grammar* g;
  Stop atStop;
  PerChar perChar;
  template <class M> bool parse(Parser& p) const {
    p.countWork();
    const int32_t start = p.cursor();
    while (!p.atEnd() && !atStop(p))
      p.advance();
    if (!p.readQuietPartAtOnce(start)) {
      p.restoreState(Mark{start, p.valueStack().size(), p.valueStack().journalSize()});
      return perChar.template parse<M>(p);
    }
    if (g->attachDocumentation)
      p.sb().append(p.input().sliceView(start, p.cursor()));
    return true;
  }
};

template <class Stop, class PerChar>
CommentBody<Stop, PerChar> commentBody(Grammar* g, Stop atStop, PerChar perChar) {
  return CommentBody<Stop, PerChar>{{}, g, atStop, perChar};
}

// Up to the closing "*/" of a block or documentation comment.
auto blockBody(Grammar* g) {
  return commentBody(
      g, [](const Parser& p) { return p.cursorChar() == u'*' && p.input().charAt(p.cursor() + 1) == u'/'; },
      zeroOrMore(seq(notPredicate(str(u"*/")), ANY, bodyChar(g))));
}
} // namespace

bool Grammar::wsRule() {
  if (takesShortCuts())
    return skipWhiteSpace();
  return rule(u"ws", quiet(zeroOrMore(
                         firstOf(CALL(comment), cls(whiteSpaceOrNewLineChar, u"whiteSpaceOrNewLineChar")))));
}

// The plain form of ws, one loop: runs of blanks and line breaks are passed by their class, and only a
// '/' asks whether a comment starts there (a comment rule that does not match gives the cursor
// back). It matches what the rule's expression matches, records the same comments and leaves the
// cursor at the same place; the expression runs in the error analysis's tracing form.
bool Grammar::skipWhiteSpace() {
  countWork();
  while (true) {
    // A run of blanks is passed in one scan.
    const int32_t past = pastBlanks(cursor());
    if (past != cursor())
      skipTo(past);
    if (!charIs(u'/'))
      break;
    MarkScope mark(*this);
    if (comment())
      continue;
    mark.restore();
    break;
  }
  return true;
}

// Outside the tracing form the blanks are passed one at a time as the repetition passes them;
// the comments that may follow a blank are read by their rule only where a '/' follows it (else
// the rule, its repetition's step and the comment's skip count their work and mismatch there).
bool Grammar::fws() {
  if (takesShortCuts()) {
    static const auto comments = optional(CALL(fcomments));
    countWork();
    checkStack();
    bool any = false;
    while (true) {
      countWork();
      if (!isBlank(cursorChar()) || atEnd())
        return any;
      advance();
      any = true;
      if (cursorChar() == u'/' && !atEnd())
        comments.parse<Plain>(*this);
      else
        countWork(3);
    }
  }
  return rule(u"fws", quiet(oneOrMore(seq(cls(whiteSpaceOrNewLineChar, u"whiteSpaceOrNewLineChar"),
                                          optional(CALL(fcomments))))));
}

bool Grammar::eol() {
  return rule(u"eol", quiet(oneOrMore(cls(newLineChar, u"newLineChar"))));
}

bool Grammar::comments() {
  return rule(u"comments", quiet(zeroOrMore(CALL(comment), CALL(eol))));
}

bool Grammar::fcomments() {
  return rule(u"fcomments", quiet(oneOrMore(CALL(comment), CALL(eol))));
}

bool Grammar::comment() {
  // Every comment starts with '/': a parse need not try the three kinds elsewhere (white space
  // asks for a comment at every character it skips); each would mismatch at its first character.
  if (!charIs(u'/') && skipMismatchingPart(true)) {
    countWork();
    return false;
  }
  // The white space after an operand is read once per operator level that looks for its
  // operator there, so the comment read last is met again at the same offset: a plain parse
  // passes it at once. It reads the same text the same way, and its first reading recorded it.
  // (Not in plain steps: they must learn how far the first reading looked.)
  if (cursor() == lastCommentStart_ && takesShortCuts() && !inPlainStep()) {
    countWork();
    restoreState(Mark{lastCommentEnd_, valueStack().size(), valueStack().journalSize()});
    return true;
  }
  const int32_t start = cursor();
  if (!rule(u"comment", firstOf(CALL(lineComment), CALL(docComment), CALL(blockComment))))
    return false;
  lastCommentStart_ = start;
  lastCommentEnd_ = cursor();
  return true;
}

bool Grammar::lineComment() {
  return rule(
      u"lineComment",
      seq(pushStart(this),
          quiet(seq(cut(seq(ch(u'/'), ch(u'/')), clearSB()),
                    commentBody(
                        this,
                        [](const Parser& p) { return p.cursorChar() == u'\n' || p.cursorChar() == u'\r'; },
                        zeroOrMore(seq(notPredicate(CALL(eol)), ANY, bodyChar(this)))))),
          CALL_WITH(insertComment, CommentType::LineComment, utils::Text(trimControlAndBlank(sb())))));
}

bool Grammar::docComment() {
  return rule(u"docComment",
              seq(pushStart(this), quiet(seq(cut(str(u"/**"), clearSB()), blockBody(this), str(u"*/"))),
                  CALL_WITH(insertComment, CommentType::DocComment, extractTarnelDocText())));
}

bool Grammar::blockComment() {
  return rule(u"blockComment",
              seq(pushStart(this), quiet(seq(cut(str(u"/*"), clearSB()), blockBody(this), str(u"*/"))),
                  CALL_WITH(insertComment, CommentType::BlockComment, extractTarnelDocText())));
}

bool Grammar::insertComment(CommentType commentType, utils::Text text) {
  return rule(u"insertComment", peg::run([&](Value startValue) {
                if (!attachDocumentation)
                  return;
                const parser::location::Position start = positionOf(startValue);
                if (_comments.contains(start.index()))
                  return;
                auto* node = make<CommentNode>(std::move(text), commentType);
                setLocationFrom(node, start);
                _comments.emplace(start.index(), node);
              }));
}

utils::Text Grammar::extractTarnelDocText() {
  if (!attachDocumentation)
    return {};
  const utils::Text& s = sb();
  utils::Text out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size() && isWideWhiteSpace(s[i]))
    ++i;
  bool lineStart = true;
  while (i < s.size()) {
    const char16_t c = s[i];
    if (c == u'\n') {
      out += c;
      lineStart = true;
    } else if (c == u'\r') {
      out += c;
      if (i + 1 < s.size() && s[i + 1] == u'\n')
        out += s[++i];
      lineStart = true;
    } else if (isWideWhiteSpace(c)) {
      if (!lineStart)
        out += c;
    } else if (c == u'*' && lineStart) {
      if (i + 1 < s.size() && s[i + 1] == u' ')
        ++i;
      lineStart = false;
    } else {
      out += c;
      lineStart = false;
    }
    ++i;
  }
  return utils::Text(trimControlAndBlank(out));
}

} // namespace korvane::grammar
