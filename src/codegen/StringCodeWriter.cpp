/*
 * Appends everything to one growing string and uses its last character to decide when indentation
 * is due. print, printSpace and printQuoted go through that check, while printIndent and
 * println(text) append directly. Both println forms end a line the same way, first draining the
 * callbacks queued by onNewLine.
 */
#include "codegen/StringCodeWriter.h"

namespace korvane::codegen {

void StringCodeWriter::indentIfAtLineStart() {
  // Empty content does not count as a line start, so the very first line gets no indentation even
  // at a raised level.
  if (!content_.empty() && content_.back() == u'\n')
    printIndent();
}

StringCodeWriter& StringCodeWriter::print(utils::TextView text) {
  indentIfAtLineStart();
  content_.append(text);
  return *this;
}

StringCodeWriter& StringCodeWriter::printSpace(utils::TextView text) {
  print(text);
  content_.push_back(u' ');
  return *this;
}

StringCodeWriter& StringCodeWriter::printQuoted(utils::TextView text) {
  print(u'"');
  content_.append(text);
  content_.push_back(u'"');
  return *this;
}

StringCodeWriter& StringCodeWriter::printIndent() {
  // dedent() can take the level below zero, which the cast to size_t would turn into a huge count.
  // Level 2 with 4 blanks per level appends 8.
  if (indent_ > 0 && indentSpaces_ > 0)
    content_.append(static_cast<size_t>(indent_) * static_cast<size_t>(indentSpaces_), u' ');
  return *this;
}

StringCodeWriter& StringCodeWriter::println() {
  // Callbacks may register new ones; those wait for the following line break.
  std::vector<NewLineCallback> pending;
  // Text a callback prints still lands on the line being ended, because the break is appended
  // after the loop.
  pending.swap(newLineCallbacks_);
  for (auto& callback : pending)
    callback(*this);
  if (!ignoreNewLine_)
    content_.push_back(u'\n');
  return *this;
}

StringCodeWriter& StringCodeWriter::println(utils::TextView text) {
  content_.append(text);
  return println();
}

StringCodeWriter& StringCodeWriter::onNewLine(NewLineCallback callback) {
  newLineCallbacks_.push_back(std::move(callback));
  return *this;
}

} // namespace korvane::codegen
