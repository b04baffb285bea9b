/*
 * Renders locations as text for diagnostics and compares them. The snippet is put together from
 * the lines, columns and line texts of the two positions: a gutter with right-aligned line
 * numbers, the source, and carets when the span stays on one line. Equality and hash both leave
 * the extended flag out and have to stay in step on that.
 */
#include "parser/location/TarnelLocation.h"

#include <algorithm>

#include "parser/ast/NameIdentifier.h"

namespace korvane::parser::location {

TarnelLocation::TarnelLocation()
    : startPosition(), endPosition(), resourceName(ast::NameIdentifier::ANONYMOUS_NAME()) {}

const TarnelLocation& TarnelLocation::unknown() {
  static const TarnelLocation instance;
  return instance;
}

utils::Text TarnelLocation::resourceWithLocation() const {
  return resourceName->name + u" (line: " + utils::toText(startPosition.line()) + u", column:" +
         utils::toText(startPosition.column()) + u")";
}

std::vector<utils::Text> TarnelLocation::sourceLines() const {
  std::vector<utils::Text> out{startPosition.source()};
  if (endPosition.line() != startPosition.line())
    out.push_back(endPosition.source());
  return out;
}

namespace {
size_t digits(int64_t n) {
  return utils::toText(n).size();
}
utils::Text pad(int32_t n, size_t width) {
  utils::Text s = utils::toText(n);
  if (s.size() < width)
    s.insert(0, width - s.size(), u' ');
  return s;
}
} // namespace

utils::Text TarnelLocation::locationString() const {
  const int32_t sLine = startPosition.line();
  if (sLine < 1)
    return u"Unknown location";
  const int32_t eLine = endPosition.line();
  const int32_t sCol = startPosition.column();
  const int32_t eCol = endPosition.column();
  const size_t w = std::max(digits(sLine), digits(eLine));

  utils::Text caret;
  if (sCol >= 1 && eLine == sLine) {
    caret.assign(w + static_cast<size_t>(sCol) + 1, u' ');
    // A span whose two columns are equal still gets one caret.
    caret.append(static_cast<size_t>(std::max(1, eCol - sCol)), u'^');
  }

  utils::Text body;
  if (eLine > sLine + 1) {
    body = pad(sLine, w) + u"| " + startPosition.source() + utils::Text(w, u' ') + u"|  ...\n" +
           pad(eLine, w) + u"| " + endPosition.source();
  } else {
    body = pad(sLine, w) + u"| ";
    const auto lines = sourceLines();
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i > 0)
        body += u"...\n";
      body += lines[i];
    }
  }
  // The last line of an input has no line break; unless one is added, the carets would land behind
  // the source text.
  if (body.empty() || body.back() != u'\n')
    body.push_back(u'\n');
  if (body.front() != u'\n')
    body.insert(body.begin(), u'\n');
  return body + caret;
}

bool TarnelLocation::operator==(const TarnelLocation& other) const {
  if (this == &other)
    return true;
  return startPosition == other.startPosition && endPosition == other.endPosition &&
         (resourceName == other.resourceName || resourceName->equals(other.resourceName));
}

size_t TarnelLocation::hash() const {
  return utils::hashCombine(utils::hashCombine(startPosition.hash(), endPosition.hash()),
                            resourceName->hash());
}

utils::Text TarnelLocation::toString() const {
  return utils::Text(extended ? u"ExtendedTarnelLocation(" : u"TarnelLocation(") + startPosition.toString() +
         u"," + endPosition.toString() + u"," + resourceName->name + u")";
}

} // namespace korvane::parser::location
