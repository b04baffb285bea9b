/*
 * Builds a syntax-error message by appending pieces to one text: the offending input, then, as the
 * settings choose, the expected items, the position, a line break and a trace listing. How much
 * input is quoted depends on the two error positions and on not-predicate traces. Expected items
 * come from the effective traces, while the listing prints the complete ones; both end in the same
 * frame and terminal renderers. Characters and strings shown in quotes are escaped first, so that
 * control characters cannot disturb the message.
 */
#include "peg/ErrorFormatter.h"

#include <algorithm>
#include <cstdio>

#include "parser/SafeStringBasedParserInput.h"

namespace korvane::peg {

namespace CharUtils {

static bool isIsoControl(char16_t c) {
  return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

// Must cover each character that the single-character escape changes: the text overload returns
// its input untouched when no member of this class occurs in it, so a character missing here would
// stay raw.
const CharPredicate& escapedChars() {
  static const CharPredicate chars = CharPredicate::fromChars(u"\t\n\r") +
                                     CharPredicate::fromChars(utils::Text(1, char16_t(0xFFFF))) +
                                     CharPredicate::general(isIsoControl);
  return chars;
}

utils::Text escape(char16_t c) {
  switch (c) {
  case u'\t':
    return u"\\t";
  case u'\r':
    return u"\\r";
  case u'\n':
    return u"\\n";
  case 0xFFFF:
    return u"EOI";
  default:
    break;
  }
  if (isIsoControl(c)) {
    // The backslash, the "u", four digits and the terminating zero take 7 bytes; control
    // characters end at 0x9F, so four digits always suffice.
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
    return utils::ascii(buf);
  }
  return utils::Text(1, c);
}

utils::Text escape(utils::TextView text) {
  if (!escapedChars().matchesAny(text))
    return utils::Text(text);
  utils::Text out;
  out.reserve(text.size() + 8);
  for (char16_t c : text)
    out += escape(c);
  return out;
}

} // namespace CharUtils

utils::Text ErrorFormatter::format(const ParseError& error,
                                   const parser::SafeStringBasedParserInput& input) const {
  utils::Text out;
  out.reserve(128);
  return format(out, error, input);
}

// Appends to out without clearing it, so a caller can put its own text in front.
utils::Text& ErrorFormatter::format(utils::Text& out, const ParseError& error,
                                    const parser::SafeStringBasedParserInput& input) const {
  formatProblem(out, error, input);
  if (settings_.showExpected)
    formatExpected(out, error);
  if (settings_.showPosition) {
    out += u" (line " + utils::toText(error.position().line) + u", column " +
           utils::toText(error.position().column) + u")";
  }
  // The colon and line feed are written before the virtual call, so they appear even when
  // formatErrorLine adds nothing.
  if (settings_.showLine)
    formatErrorLine(out += u":\n", error, input);
  if (settings_.showTraces)
    out += u"\n\n" + formatTraces(error);
  return out;
}

utils::Text& ErrorFormatter::formatProblem(utils::Text& out, const ParseError& error,
                                           const parser::SafeStringBasedParserInput& input) const {
  const int32_t ix = error.position().index;
  const int32_t n = input.length();
  if (ix >= n)
    return out += u"Unexpected end of input";
  const int32_t k = mismatchLength(error);
  if (k == 1)
    return out += u"Invalid input '" + CharUtils::escape(input.charAt(ix)) + u"'";
  // The sum is taken in 64 bits so that it cannot overflow, then cut to the input's end. With
  // index 3, length 3 and an input of 5 characters, end is 5 and two characters are quoted.
  const int32_t end = static_cast<int32_t>(std::min<int64_t>(int64_t(ix) + k, n));
  return out += u"Invalid input \"" + CharUtils::escape(input.sliceView(ix, end)) + u"\"";
}

// Starts from the distance between the reported and the principal position, both included: indexes
// 3 and 5 give 3. ParseError guarantees their order, so this is at least 1, and not-predicate
// traces can only raise it.
int32_t ErrorFormatter::mismatchLength(const ParseError& error) const {
  int32_t length = error.principalPosition().index - error.position().index + 1;
  for (const RuleTrace& trace : error.effectiveTraces()) {
    if (trace.terminal().kind() != TerminalKind::NotPredicate)
      continue;
    int32_t candidate = trace.terminal().baseMatchLength();
    // A base match is measured from where the outermost atomic frame began, so that frame's offset
    // shifts it to the error position. A base length of 5 with an offset of -2 leaves 3
    // characters. Later atomic frames are ignored.
    for (const NonTerminal& f : trace.prefix()) {
      if (f.key.kind == FrameKind::Atomic) {
        candidate += f.offset;
        break;
      }
    }
    length = std::max(length, candidate);
  }
  return length;
}

utils::Text& ErrorFormatter::formatExpected(utils::Text& out, const ParseError& error) const {
  out += u", expected ";
  return formatExpectedAsString(out, error);
}

utils::Text ErrorFormatter::formatExpectedAsString(const ParseError& error) const {
  utils::Text out;
  out.reserve(64);
  return formatExpectedAsString(out, error);
}

utils::Text& ErrorFormatter::formatExpectedAsString(utils::Text& out, const ParseError& error) const {
  const std::vector<utils::Text> items = formatExpectedAsList(error);
  // An error can carry no traces, for instance when the parser's trace limit is 0.
  if (items.empty())
    return out += u"???";
  for (size_t i = 0; i < items.size(); ++i) {
    // Three items read "a, b or c": only the last one is preceded by "or".
    if (i > 0)
      out += i + 1 == items.size() ? u" or " : u", ";
    out += items[i];
  }
  return out;
}

std::vector<utils::Text> ErrorFormatter::formatExpectedAsList(const ParseError& error) const {
  std::vector<utils::Text> items;
  // Duplicates are found by rendered text, not by trace, so several failures inside one named rule
  // yield a single item.
  for (const RuleTrace& trace : error.effectiveTraces()) {
    utils::Text item = formatAsExpected(trace);
    if (std::find(items.begin(), items.end(), item) == items.end())
      items.push_back(std::move(item));
  }
  return items;
}

utils::Text ErrorFormatter::formatAsExpected(const RuleTrace& trace) const {
  if (trace.frameCount() == 0)
    return formatTerminal(trace.terminal());
  // The outermost remaining frame stands for the whole trace. Its offset is left out, as otherwise
  // one rule entered at different places would be listed more than once.
  return formatNonTerminal(trace.frame(0), false);
}

utils::Text ErrorFormatter::formatNonTerminal(const NonTerminal& frame, bool showFrameStartOffset) const {
  utils::Text s;
  switch (frame.key.kind) {
  case FrameKind::Action:
    s = u"<action>";
    break;
  case FrameKind::Atomic:
    s = u"atomic";
    break;
  case FrameKind::AndPredicate:
    s = u"&";
    break;
  case FrameKind::Capture:
    s = u"capture";
    break;
  case FrameKind::Cut:
    s = u"cut";
    break;
  case FrameKind::FirstOf:
    s = u"|";
    break;
  case FrameKind::Named:
    s = frame.key.text;
    break;
  case FrameKind::OneOrMore:
    s = u"+";
    break;
  case FrameKind::Optional:
    s = u"?";
    break;
  case FrameKind::Quiet:
    s = u"quiet";
    break;
  case FrameKind::RuleCall:
    s = u"call";
    break;
  case FrameKind::Run:
    s = u"<run>";
    break;
  case FrameKind::Sequence:
    s = u"~";
    break;
  case FrameKind::StringMatch:
    s = u"\"" + CharUtils::escape(frame.key.text) + u"\"";
    break;
  case FrameKind::Times:
    s = u"times";
    break;
  case FrameKind::ZeroOrMore:
    s = u"*";
    break;
  }
  if (showFrameStartOffset && frame.offset != 0)
    s += u":" + utils::toText(frame.offset);
  return s;
}

// A negated terminal is rendered by recursion behind a "!". The text of a Fail terminal is
// inserted as it stands, without quotes or escaping.
utils::Text ErrorFormatter::formatTerminal(const Terminal& terminal) const {
  switch (terminal.kind()) {
  case TerminalKind::ANY:
    return u"ANY";
  case TerminalKind::AnyOf:
    return u"[" + CharUtils::escape(terminal.text()) + u"]";
  case TerminalKind::CharMatch:
    return u"'" + CharUtils::escape(terminal.character()) + u"'";
  case TerminalKind::CharPredicateMatch:
    return u"<CharPredicate>";
  case TerminalKind::Fail:
    return terminal.text();
  case TerminalKind::IgnoreCaseChar:
    return u"'" + CharUtils::escape(terminal.character()) + u"'";
  case TerminalKind::NoneOf:
    return u"[^" + CharUtils::escape(terminal.text()) + u"]";
  case TerminalKind::NotPredicate: {
    const NotPredicateBase& base = terminal.base();
    switch (base.kind) {
    case NotPredicateBaseKind::Terminal:
      return u"!" + formatTerminal(*base.terminal);
    case NotPredicateBaseKind::RuleCall:
      return u"!" + base.name;
    case NotPredicateBaseKind::Named:
      return u"!" + base.name;
    case NotPredicateBaseKind::Anonymous:
      return u"!<anon>";
    }
    return u"!<anon>";
  }
  case TerminalKind::SemanticPredicate:
    return u"test";
  }
  return {};
}

utils::Text ErrorFormatter::formatTraces(const ParseError& error) const {
  const auto& traces = error.traces();
  utils::Text out = utils::toText(static_cast<int64_t>(traces.size())) + u" rule" +
                    (traces.size() == 1 ? u"" : u"s") + u" mismatched at error location:\n  ";
  for (size_t i = 0; i < traces.size(); ++i) {
    if (i > 0)
      out += u"\n  ";
    out += formatTrace(traces[i]);
  }
  return out += u"\n";
}

// Named frames wait in names until another kind of frame or the terminal consumes them; separate
// records that the next piece needs a " / " before it. Named a, a sequence, named b and the
// terminal 'x' give "a / b:'x'".
utils::Text ErrorFormatter::formatTrace(const RuleTrace& trace) const {
  std::vector<utils::Text> names;
  bool separate = false;
  utils::Text out;
  auto joined = [&names] {
    utils::Text s;
    for (size_t i = 0; i < names.size(); ++i) {
      if (i > 0)
        s += u":";
      s += names[i];
    }
    return s;
  };
  for (const NonTerminal& f : trace.prefix()) {
    switch (f.key.kind) {
    case FrameKind::Named:
      names.push_back(f.key.text);
      break;
    // A call encloses the waiting names in slashes and supplies its own trailing space, so no
    // separator follows: named a, a call and 'x' give "/a/ 'x'".
    case FrameKind::RuleCall:
      if (separate)
        out += u" ";
      out += u"/" + joined() + u"/ ";
      names.clear();
      separate = false;
      break;
    case FrameKind::Sequence:
      // A sequence without a waiting name adds nothing to the trace and leaves the separator state
      // alone.
      if (names.empty())
        break;
      if (separate)
        out += u" / ";
      out += joined();
      names.clear();
      separate = true;
      break;
    default:
      if (separate)
        out += u" / ";
      if (!names.empty())
        out += joined() + u":";
      out += formatNonTerminal(f, settings_.showFrameStartOffset);
      names.clear();
      separate = true;
      break;
    }
  }
  if (separate)
    out += u" / ";
  if (!names.empty())
    out += joined() + u":";
  out += formatTerminal(trace.terminal());
  // A negative setting counts as 0, since the conversion to size_t would turn it into a huge
  // limit.
  const auto cutOff = static_cast<size_t>(std::max(settings_.traceCutOff, 0));
  if (out.size() > cutOff) {
    // The end of the trace is kept because it holds the innermost frames and the terminal. The
    // comparison keeps the unsigned subtraction from wrapping when the text is at most 3
    // characters over the limit.
    const size_t from = out.size() > cutOff + 3 ? out.size() - cutOff - 3 : 0;
    out = u"..." + out.substr(from);
  }
  return out;
}

// An override must append to out itself, because format ignores the returned reference.
utils::Text& ErrorFormatter::formatErrorLine(utils::Text& out, const ParseError&,
                                             const parser::SafeStringBasedParserInput&) const {
  return out;
}

} // namespace korvane::peg
