// The text sink of the source printer (and of the type printers): accumulates text, keeps an
// indentation level and writes a line's indentation lazily, at the first text printed after a line
// break, so a line that receives no text stays empty. One-shot callbacks registered with onNewLine
// run at the next line break; the printer uses them to put the comments that follow a node at the
// end of its line.
//
// A writer belongs to one printing call and is never shared.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "utils/Text.h"

namespace korvane::codegen {

class StringCodeWriter {
 public:
  using NewLineCallback = std::function<void(StringCodeWriter&)>;

  explicit StringCodeWriter(int32_t indentSpaces) : indentSpaces_(indentSpaces) {}

  // Lazy indentation, then the text (also an empty one, which still writes the indentation).
  StringCodeWriter& print(utils::TextView text);
  StringCodeWriter& print(char16_t c) { return print(utils::TextView(&c, 1)); }
  // print(text), then one blank (the blank itself is not indented).
  StringCodeWriter& printSpace(utils::TextView text);
  // A double quote (lazily indented), the text unchanged (nothing escaped), a double quote.
  StringCodeWriter& printQuoted(utils::TextView text);
  // The current level times the blanks per level, at once; nothing at level 0 or below.
  StringCodeWriter& printIndent();
  // Runs the pending callbacks (those registered meanwhile wait for the next break), then writes
  // "\n" unless line breaks are being ignored.
  StringCodeWriter& println();
  // The text without lazy indentation, then println().
  StringCodeWriter& println(utils::TextView text);

  StringCodeWriter& indent() {
    ++indent_;
    return *this;
  }
  StringCodeWriter& dedent() {
    --indent_;
    return *this;
  }
  // A flag, not a counter: nested use ends at the first endIgnoringNewLines().
  StringCodeWriter& startIgnoringNewLines() {
    ignoreNewLine_ = true;
    return *this;
  }
  StringCodeWriter& endIgnoringNewLines() {
    ignoreNewLine_ = false;
    return *this;
  }

  StringCodeWriter& onNewLine(NewLineCallback callback);
  bool hasNewLineListener() const { return !newLineCallbacks_.empty(); }

  // print(separator) before every item but the first, then action(item).
  template <class Items, class Action>
  StringCodeWriter& printForeachWithSeparator(utils::TextView separator, const Items& items,
                                              Action&& action) {
    bool first = true;
    for (const auto& item : items) {
      if (!first)
        print(separator);
      first = false;
      action(item);
    }
    return *this;
  }

  // The text written so far; callbacks still pending have printed nothing.
  const utils::Text& toString() const { return content_; }
  int32_t indentLevel() const { return indent_; }

 private:
  void indentIfAtLineStart();

  int32_t indentSpaces_;
  utils::Text content_;
  std::vector<NewLineCallback> newLineCallbacks_;
  int32_t indent_ = 0;
  bool ignoreNewLine_ = false;
};

} // namespace korvane::codegen
