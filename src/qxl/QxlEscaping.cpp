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

void appendEscaped(utils::Utf8Buffer& out, utils::TextView text) {
  // One pass writes the UTF-8 of each unit or its replacement straight into the block. The text goes
  // in pieces, each into room for its longest form (six bytes a unit, a "\u" form), so a long string
  // never asks for much more room than it takes.
  constexpr size_t kPiece = 1024;
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const size_t pieceEnd = std::min(n, i + kPiece);
    char* at = out.tail((pieceEnd - i) * 6);
    while (i < pieceEnd) {
      const char16_t unit = text[i];
      const uint8_t slot = kReplacements.index[unit];
      if (slot != 0) {
        const Entry& entry = kReplacements.entries[slot - 1];
        for (uint8_t k = 0; k < entry.length; ++k)
          *at++ = static_cast<char>(entry.text[k]); // replacements are ASCII
        ++i;
        continue;
      }
      if (unit < 0x80) {
        *at++ = static_cast<char>(unit);
        ++i;
        continue;
      }
      uint32_t c = unit;
      ++i;
      if (c >= 0xD800 && c <= 0xDBFF && i < n && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
        // A pair takes four bytes for its two units (the second may lie past the piece: the first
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
    out.commit(at);
  }
}

void appendReEscaped(utils::Utf8Buffer& out, const parser::ast::StringNode& node) {
  const utils::TextView written = node.literalValue();
  if (written.find(u'\\') == utils::TextView::npos) {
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
