#include "qxl/QxlEscaping.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "parser/ast/structure/StringNodes.h"
#include "parser/location/TarnelLocation.h"
#include "utils/StringEscapeHelper.h"
#include "utils/Utf8Buffer.h"

namespace korvane::qxl {

namespace {

struct Entry {
  char16_t text[6] = {};
  uint8_t length = 0;
};

// One byte per code unit: 0 for no replacement, else 1 + the index of the unit's entry.
struct ReplacementTable {
  std::array<uint8_t, 0x10000> index{};
  std::array<Entry, 128> entries{};
  uint8_t count = 0;

  constexpr void set(unsigned unit, std::u16string_view text) {
    uint8_t slot = index[unit];
    if (slot == 0) {
      slot = ++count;
      index[unit] = slot;
    }
    Entry& entry = entries[slot - 1];
    for (size_t i = 0; i < text.size(); ++i)
      entry.text[i] = text[i];
    entry.length = static_cast<uint8_t>(text.size());
  }

  constexpr void setUnicodeForm(unsigned first, unsigned last) {
    constexpr char16_t hex[] = u"0123456789abcdef";
    for (unsigned unit = first; unit <= last; ++unit) {
      const char16_t form[6] = {
          u'\\',          u'u', hex[(unit >> 12) & 0xF], hex[(unit >> 8) & 0xF], hex[(unit >> 4) & 0xF],
          hex[unit & 0xF]};
      set(unit, std::u16string_view(form, 6));
    }
  }
};

constexpr ReplacementTable buildTable() {
  ReplacementTable table;
  // First the "\u" forms: control characters and the invisible formatting characters.
  table.setUnicodeForm(0x0000, 0x001F);
  table.setUnicodeForm(0x007F, 0x009F);
  table.setUnicodeForm(0x00AD, 0x00AD);
  table.setUnicodeForm(0x0600, 0x0604);
  table.setUnicodeForm(0x070F, 0x070F);
  table.setUnicodeForm(0x17B4, 0x17B5);
  table.setUnicodeForm(0x200C, 0x200F);
  table.setUnicodeForm(0x2060, 0x206F);
  table.setUnicodeForm(0xFEFF, 0xFEFF);
  table.setUnicodeForm(0xFFF0, 0xFFFF);
  // Then the short escapes, which take precedence where both apply.
  table.set(u'"', u"\\\"");
  table.set(u'\\', u"\\\\");
  table.set(u'\t', u"\\t");
  table.set(u'\b', u"\\b");
  table.set(u'\n', u"\\n");
  table.set(u'\r', u"\\r");
  table.set(u'\f', u"\\f");
  return table;
}

constexpr ReplacementTable kReplacements = buildTable();
static_assert(kReplacements.count == 113, "the escape table holds 113 replacements");

utils::TextView entryText(uint8_t slot) {
  const Entry& entry = kReplacements.entries[slot - 1];
  return utils::TextView(entry.text, entry.length);
}

} // namespace

std::optional<utils::TextView> replacementFor(char16_t unit) {
  const uint8_t slot = kReplacements.index[unit];
  if (slot == 0)
    return std::nullopt;
  return entryText(slot);
}

utils::Text escapeString(utils::TextView text) {
  utils::Text out;
  out.reserve(text.size());
  size_t runStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t slot = kReplacements.index[text[i]];
    if (slot == 0)
      continue;
    out.append(text.substr(runStart, i - runStart));
    out.append(entryText(slot));
    runStart = i + 1;
  }
  out.append(text.substr(runStart));
  return out;
}

namespace {

// Whether a unit is written as one byte, itself: ASCII without a replacement.
bool plainAscii(char16_t unit) {
  return unit < 0x80 && kReplacements.index[unit] == 0;
}

// Writes the units of text[i, end) at `at`: runs of plain ASCII a byte each, every other unit as
// its replacement or its UTF-8 (room for six bytes a unit). Returns the end; `i` ends at `end`,
// or one past it where a surrogate pair starts at its last unit.
char* writeEscaped(utils::TextView text, size_t& i, size_t end, char* at) {
  const size_t n = text.size();
  while (i < end) {
    while (i < end && plainAscii(text[i]))
      *at++ = static_cast<char>(text[i++]);
    if (i == end)
      break;
    const char16_t unit = text[i];
    const uint8_t slot = kReplacements.index[unit];
    if (slot != 0) {
      const Entry& entry = kReplacements.entries[slot - 1];
      for (uint8_t k = 0; k < entry.length; ++k)
        *at++ = static_cast<char>(entry.text[k]); // replacements are ASCII
      ++i;
      continue;
    }
    uint32_t c = unit;
    ++i;
    if (c >= 0xD800 && c <= 0xDBFF && i < n && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
      // A pair takes four bytes for its two units (the second may lie past `end`: the first
      // unit's room holds them).
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i] - 0xDC00);
      ++i;
      *at++ = static_cast<char>(0xF0 | (c >> 18));
      *at++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *at++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      *at++ = '?'; // a lone surrogate, as everywhere text leaves the library
    } else if (c < 0x800) {
      *at++ = static_cast<char>(0xC0 | (c >> 6));
      *at++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *at++ = static_cast<char>(0xE0 | (c >> 12));
      *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *at++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return at;
}

// The text goes in pieces, each into room for its longest form (six bytes a unit, a "\u" form),
// so a long string never asks for much more room than it takes.
constexpr size_t kPiece = 1024;

void appendEscapedFrom(utils::Utf8Buffer& out, utils::TextView text, size_t i) {
  while (i < text.size()) {
    const size_t pieceEnd = std::min(text.size(), i + kPiece);
    out.commit(writeEscaped(text, i, pieceEnd, out.tail((pieceEnd - i) * 6)));
  }
}

} // namespace

void appendEscaped(utils::Utf8Buffer& out, utils::TextView text) {
  appendEscapedFrom(out, text, 0);
}

void appendReEscaped(utils::Utf8Buffer& out, const parser::ast::StringNode& node) {
  const utils::TextView written = node.literalValue();
  // Most literals are short runs of plain ASCII: they are written in the same scan that looks for a
  // backslash, and left to the general path at their first other unit.
  if (written.size() <= kPiece) {
    char* const first = out.tail(written.size());
    char* at = first;
    size_t i = 0;
    while (i < written.size() && plainAscii(written[i]))
      *at++ = static_cast<char>(written[i++]);
    if (i == written.size()) {
      out.commit(at);
      return;
    }
    if (written.find(u'\\', i) == utils::TextView::npos) {
      out.commit(at);
      appendEscapedFrom(out, written, i);
      return;
    }
    // A backslash: the literal's value differs from its written text, and nothing of it is kept.
  } else if (written.find(u'\\') == utils::TextView::npos) {
    appendEscaped(out, written);
    return;
  }
  appendEscaped(out, utils::StringEscapeHelper::unescapeString(written, node.quotedBy().value_or(u'"'),
                                                               parser::location::TarnelLocation::unknown()));
}

utils::Text reEscape(const parser::ast::StringNode& node) {
  const utils::Text value = utils::StringEscapeHelper::unescapeString(
      node.literalValue(), node.quotedBy().value_or(u'"'), parser::location::TarnelLocation::unknown());
  return escapeString(value);
}

} // namespace korvane::qxl
