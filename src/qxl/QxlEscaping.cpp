#include "qxl/QxlEscaping.h"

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
  // No replaced unit is a surrogate, so a run never splits a pair.
  size_t runStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t slot = kReplacements.index[text[i]];
    if (slot == 0)
      continue;
    out.appendUtf16(text.substr(runStart, i - runStart));
    out.appendUtf16(entryText(slot));
    runStart = i + 1;
  }
  out.appendUtf16(text.substr(runStart));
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
