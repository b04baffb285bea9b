/*
 * Turns marker-delimited text files into test cases and writes changed expectations back into the
 * same text. A reader walks the lines, collects the sections of one case at a time, and checks and
 * decodes them when the next case or the end of the input arrives; failures become problem lines,
 * not exceptions. Every stored expectation keeps the place of its section, counted in raw file
 * lines, and the rewriter uses these places to swap only the sections that differ. Reader and
 * writer must agree on markers, escapes and trailing blank lines, or a rewritten file would read
 * back differently.
 */
#include "ScriptCases.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace korvane::test {

namespace {

// The trailing space is part of the marker: a line such as "@@" or "@@x" is ordinary text. The
// writer's checks use this same constant.
constexpr std::string_view kMarker = "@@ ";

// One section as it stands in the file: `lines` holds the raw lines, not yet decoded and with
// trailing blank ones included. `line` is its marker's line, counted from 1.
struct Section {
  std::string name;
  bool escaped = false;
  int line = 0;
  std::vector<std::string> lines;
};

// Picks the shortest form by testing the ranges from the smallest up. For example, 0x20AC lies
// below 0x10000 and gives E2 82 AC: the top four bits, then two groups of six.
void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool isHex(char c) {
  // The cast matters: passing a negative char to the <cctype> functions is undefined.
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Decodes \\ \n \t \r \xHH (one byte) and \u{H..} (a code point as UTF-8); nullopt when malformed.
std::optional<std::string> unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // Steps onto the character after the backslash; a backslash that ends the text has none and is
    // malformed.
    if (++i == text.size())
      return std::nullopt;
    switch (text[i]) {
    case '\\':
      out += '\\';
      break;
    case 'n':
      out += '\n';
      break;
    case 't':
      out += '\t';
      break;
    case 'r':
      out += '\r';
      break;
    case 'x':
      // Exactly two digits are read, so a hex-looking character after them is plain text: \x41B
      // gives "AB". The loop's own ++i then steps past the second digit.
      if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))
        return std::nullopt;
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
      break;
    case 'u': {
      const size_t close = text.find('}', i);
      if (i + 1 >= text.size() || text[i + 1] != '{' || close == std::string::npos || close == i + 2)
        return std::nullopt;
      const std::string digits = text.substr(i + 2, close - i - 2);
      // Both tests come before std::stoul, which throws on overlong numbers and accepts signs and
      // leading spaces.
      if (digits.size() > 6 || !std::all_of(digits.begin(), digits.end(), isHex))
        return std::nullopt;
      appendUtf8(out, static_cast<uint32_t>(std::stoul(digits, nullptr, 16)));
      i = close;
      break;
    }
    default:
      return std::nullopt;
    }
  }
  return out;
}

// How many of a section's lines hold its text: the blank lines at its end separate cases.
size_t textLines(const Section& s) {
  size_t n = s.lines.size();
  // Only completely empty lines count as blank; a line holding a space is text. A section with
  // nothing but blank lines has 0 text lines.
  while (n > 0 && s.lines[n - 1].empty())
    --n;
  return n;
}

// Puts line feeds between lines only, so the raw text never ends in one: "a", "", "b", "" become
// "a\n\nb". A text that does end in a line feed therefore needs the escaped form.
std::string joined(const Section& s) {
  const size_t n = textLines(s);
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    if (i > 0)
      out += '\n';
    out += s.lines[i];
  }
  return out;
}

bool validCaseName(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_';
  });
}

// The words of a marker line after "@@ ".
std::vector<std::string> wordsOf(const std::string& line) {
  std::istringstream in(line.substr(kMarker.size()));
  std::vector<std::string> words;
  for (std::string word; in >> word;)
    words.push_back(word);
  return words;
}

// A dump section's words after "dump" ("tree after P", "scopes after P", "type T after P"), with
// "escaped" already taken off; false when they are not of that form.
bool parseDump(const std::vector<std::string>& words, ScriptDump& dump) {
  // Both forms are matched by exact word count, so a missing phase or an extra word is refused.
  // `dump` is written only on a match.
  const size_t n = words.size();
  if (n == 3 && words[1] == "after" && (words[0] == "tree" || words[0] == "scopes")) {
    dump.kind = words[0] == "tree" ? ScriptDump::Kind::Tree : ScriptDump::Kind::Scopes;
    dump.phase = words[2];
    return true;
  }
  if (n == 4 && words[0] == "type" && words[2] == "after") {
    dump.kind = ScriptDump::Kind::Type;
    dump.subject = words[1];
    dump.phase = words[3];
    return true;
  }
  return false;
}

// Reads one file and appends to a result that may be shared with other readers. Case names are
// checked for duplicates within this file only, since `names_` belongs to the reader. `out` is
// held by reference and must outlive it.
class FileReader {
 public:
  FileReader(std::string file, ScriptCaseFiles& out) : file_(std::move(file)), out_(out) {}

  void read(std::istream& in) {
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      if (line.rfind(kMarker, 0) != 0) {
        if (current_ && section_)
          section_->lines.push_back(line);
        continue; // a case's description, or the file's comment before the first case
      }
      std::vector<std::string> words = wordsOf(line);
      const std::string keyword = words.empty() ? "" : words[0];
      if (keyword == "case") {
        // The previous case is complete only now that another begins, so it is checked and stored
        // here; the call after the loop does the same for the last one.
        finishCase();
        const std::string name = words.size() > 1 ? words[1] : "";
        if (!validCaseName(name) || words.size() > 2) {
          problem(number, "a case needs one name of letters, digits, '-' and '_'");
        } else if (!names_.insert(name).second) {
          problem(number, "a second case named " + name);
        }
        // The case is opened even when its name was refused, so its sections are still checked and
        // not reported as standing before the first case.
        current_ = Case{name, number, {}, {}};
        section_ = nullptr;
        continue;
      }
      // Cleared before any check, so the lines under a refused section are dropped instead of
      // being added to the section before it.
      section_ = nullptr;
      if (!current_) {
        problem(number, "a section before the first case");
        continue;
      }
      // Counts only as the last word after the keyword, and is removed so that the checks below
      // see just the words that belong to the section.
      const bool escaped = words.size() > 1 && words.back() == "escaped";
      if (escaped)
        words.pop_back();
      std::string key = keyword;
      if (keyword == "dump") {
        ScriptDump dump;
        if (!parseDump(std::vector<std::string>(words.begin() + 1, words.end()), dump)) {
          problem(number, "a dump section reads 'dump tree after PHASE', 'dump scopes after PHASE' or "
                          "'dump type NAME after PHASE'");
          continue;
        }
        // The key is rebuilt from the parsed words, so extra spaces in the marker line cannot hide
        // a duplicate. finishCase builds the same key to find the section again.
        key = "dump " + dump.label();
        // A repeated dump is left out of the list here; the common duplicate check below reports
        // it.
        if (current_->sections.count(key) == 0)
          current_->dumps.push_back(dump);
      } else if (keyword != "script" && keyword != "mappings" && keyword != "inputs" && keyword != "qxl" &&
                 keyword != "error") {
        problem(number, "unknown section '" + keyword + "'");
        continue;
      } else if (words.size() > 1) {
        problem(number, "a section name may only be followed by 'escaped'");
        continue;
      }
      if (current_->sections.count(key) != 0) {
        problem(number, "a second '" + key + "' section");
        continue;
      }
      // The pointer stays good while more sections are added, because std::map does not move its
      // elements. It must be cleared before the case goes away.
      section_ = &current_->sections[key];
      *section_ = Section{key, escaped, number, {}};
    }
    finishCase();
  }

 private:
  // The case being collected. A section's key is its keyword, or "dump " and the label for dumps.
  struct Case {
    std::string name;
    int line;
    std::map<std::string, Section> sections;
    std::vector<ScriptDump> dumps; // in file order, without their texts yet
  };

  void problem(int line, const std::string& what) {
    out_.problems.push_back(file_ + ".case:" + std::to_string(line) + ": " + what);
  }

  // Gives nullopt only after recording the problem, so callers just drop the case. The problem
  // names the marker's line, not the line of the bad escape.
  std::optional<std::string> text(const Section& s) {
    std::string raw = joined(s);
    if (!s.escaped)
      return raw;
    std::optional<std::string> decoded = unescape(raw);
    if (!decoded)
      problem(s.line, "a malformed escape in the '" + s.name + "' section");
    return decoded;
  }

  // Counts raw lines, not decoded ones, since the rewriter skips lines of the file: an escaped
  // section written as the single line a\nb takes 1 line although its text has two.
  static SectionPlace placeOf(const Section& s) {
    return SectionPlace{s.line, static_cast<int>(textLines(s)), s.escaped};
  }

  void finishCase() {
    if (!current_)
      return;
    // The case is taken out and the state cleared before the checks, so each early return below
    // leaves the reader ready for the next case.
    Case c = std::move(*current_);
    current_.reset();
    section_ = nullptr;
    auto& sections = c.sections;
    for (const char* required : {"script", "mappings", "inputs"})
      if (sections.count(required) == 0)
        return problem(c.line, "case " + c.name + " has no '" + required + "' section");
    // Each count is 0 or 1, so a sum of 0 means neither is there and 2 means both are.
    if (sections.count("qxl") + sections.count("error") != 1)
      return problem(c.line, "case " + c.name + " needs exactly one of 'qxl' and 'error'");

    ScriptCase sc;
    sc.file = file_;
    sc.name = c.name;
    sc.expectSuccess = sections.count("qxl") != 0;
    // All four texts are decoded before any is tested, so one pass reports every malformed escape
    // among them. The lookups with [] add nothing here, as the checks above showed that these
    // sections exist.
    auto script = text(sections["script"]);
    auto mappings = text(sections["mappings"]);
    auto inputs = text(sections["inputs"]);
    const Section& outcome = sections[sc.expectSuccess ? "qxl" : "error"];
    auto expected = text(outcome);
    if (!script || !mappings || !inputs || !expected)
      return;
    sc.script = *script;
    sc.mappings = *mappings;
    sc.inputs = *inputs;
    sc.expected = *expected;
    sc.outcomePlace = placeOf(outcome);
    for (ScriptDump& dump : c.dumps) {
      const Section& section = sections["dump " + dump.label()];
      auto dumped = text(section);
      if (!dumped)
        return;
      dump.expected = *dumped;
      dump.place = placeOf(section);
      sc.dumps.push_back(std::move(dump));
    }
    out_.cases.push_back(std::move(sc));
  }

  std::string file_;
  ScriptCaseFiles& out_;
  std::optional<Case> current_;
  // Points into `current_`'s sections; null while lines are to be ignored.
  Section* section_ = nullptr;
  std::set<std::string> names_;
};

// ---- writing sections ----

// The length of the well-formed UTF-8 sequence at `at`, or 0.
size_t utf8Sequence(const std::string& text, size_t at) {
  // Reads 0 past the end, which is no continuation byte, so a sequence cut short gives 0. `at`
  // itself must lie inside the text, as a position at the end would count as a one-byte character.
  const auto byte = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
  const unsigned lead = byte(at);
  const auto continuation = [&](size_t i) { return (byte(i) & 0xC0) == 0x80; };
  if (lead < 0x80)
    return 1;
  // C0 and C1 are left out because they could only begin overlong forms.
  if (lead >= 0xC2 && lead <= 0xDF)
    return continuation(at + 1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned second = byte(at + 1);
    // The second byte is narrowed for two leads: E0 needs A0 or more, to exclude overlong forms,
    // and ED needs less than A0, to exclude surrogates.
    const bool ok = (lead == 0xE0 ? second >= 0xA0 : lead == 0xED ? second < 0xA0 : true);
    return ok && continuation(at + 1) && continuation(at + 2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned second = byte(at + 1);
    // F0 needs 90 or more, to exclude overlong forms, and F4 needs less than 90, to stay within
    // 0x10FFFF.
    const bool ok = (lead == 0xF0 ? second >= 0x90 : lead == 0xF4 ? second < 0x90 : true);
    return ok && continuation(at + 1) && continuation(at + 2) && continuation(at + 3) ? 4 : 0;
  }
  return 0;
}

bool isControl(unsigned char c) {
  return (c < 0x20 && c != '\n') || c == 0x7F;
}

// Whether the plain form holds the text exactly: the reader takes the lines as they are, drops the
// blank lines at the end and reads a line that starts with the marker as a marker.
bool plainHolds(const std::string& text) {
  // The reader would take this line feed for a blank line that separates cases. An empty text
  // passes and becomes a section without lines.
  if (!text.empty() && text.back() == '\n')
    return false;
  for (size_t i = 0; i < text.size();) {
    if ((i == 0 || text[i - 1] == '\n') && text.compare(i, kMarker.size(), kMarker) == 0)
      return false;
    if (isControl(static_cast<unsigned char>(text[i])))
      return false;
    const size_t n = utf8Sequence(text, i);
    if (n == 0)
      return false;
    i += n;
  }
  return true;
}

std::string hexByte(unsigned char c) {
  static const char digits[] = "0123456789ABCDEF";
  return std::string("\\x") + digits[c >> 4] + digits[c & 0xF];
}

// The escaped form: line feeds stay line breaks, except those at the end; backslashes, tabs,
// carriage returns, other control characters and the bytes of malformed UTF-8 are escaped, and so
// is the first character of a line that would read as a marker.
std::string escapedText(const std::string& text) {
  // Marks where the trailing line feeds begin. For "a\n\nb\n" it is 4: the two inner feeds stay
  // real breaks and the last is written as \n.
  size_t end = text.size();
  while (end > 0 && text[end - 1] == '\n')
    --end;
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool lineStart = i == 0 || text[i - 1] == '\n';
    if (c == '\n') {
      out += i < end ? "\n" : "\\n";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      // Escaping the first '@' is enough: "@@ x" becomes \x40@ x, which no longer starts with the
      // marker and decodes to the same text.
      out += "\\r";
    } else if (isControl(c) || (lineStart && text.compare(i, kMarker.size(), kMarker) == 0)) {
      out += hexByte(c);
    } else {
      const size_t n = utf8Sequence(text, i);
      // Only this one byte is escaped, and the next is judged by itself, so valid text after a
      // stray byte stays readable.
      if (n == 0) {
        out += hexByte(c);
      } else {
        out.append(text, i, n);
        i += n;
        continue;
      }
    }
    ++i;
  }
  return out;
}

// The marker and the lines of a section holding `text`, written escaped when `escaped` is set or
// the plain form cannot hold the text.
std::vector<std::string> sectionLines(const std::string& words, const std::string& text, bool escaped) {
  escaped = escaped || !plainHolds(text);
  std::vector<std::string> lines{std::string(kMarker) + words + (escaped ? " escaped" : "")};
  const std::string body = escaped ? escapedText(text) : text;
  if (body.empty())
    return lines;
  // Neither form ends in a line feed, so splitting with getline loses no blank line at the end.
  std::istringstream in(body);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

} // namespace

// The inverse of parseDump: both the reader's section keys and the rewritten marker lines come
// from here, so the wording must stay what parseDump accepts.
std::string ScriptDump::label() const {
  switch (kind) {
  case Kind::Tree:
    return "tree after " + phase;
  case Kind::Scopes:
    return "scopes after " + phase;
  case Kind::Type:
    return "type " + subject + " after " + phase;
  }
  return "";
}

std::string rewriteCaseFile(const std::string& text, const std::vector<const ScriptCase*>& cases,
                            const std::vector<CaseOutput>& outputs) {
  // Each section to write anew: its place and its new lines, by the line of its marker.
  std::map<int, std::pair<SectionPlace, std::vector<std::string>>> rewrites;
  // Cases and outputs are paired by index. The loops stop at the shorter list, so a section
  // without a new output keeps its old text.
  for (size_t i = 0; i < cases.size() && i < outputs.size(); ++i) {
    const ScriptCase& c = *cases[i];
    const CaseOutput& now = outputs[i];
    // A changed outcome also changes the keyword: a section that was 'qxl' is written as 'error'
    // when the case now fails.
    if (now.success != c.expectSuccess || now.text != c.expected)
      rewrites[c.outcomePlace.marker] = {
          c.outcomePlace, sectionLines(now.success ? "qxl" : "error", now.text, c.outcomePlace.escaped)};
    for (size_t d = 0; d < c.dumps.size() && d < now.dumps.size(); ++d) {
      const ScriptDump& dump = c.dumps[d];
      if (now.dumps[d] != dump.expected)
        rewrites[dump.place.marker] = {
            dump.place, sectionLines("dump " + dump.label(), now.dumps[d], dump.place.escaped)};
    }
  }
  if (rewrites.empty())
    return text;

  std::vector<std::string> lines;
  // Splits by hand so that line numbers match the reader's getline count, and a feed at the end
  // adds no extra empty line.
  for (size_t at = 0; at < text.size();) {
    const size_t feed = text.find('\n', at);
    lines.push_back(text.substr(at, feed == std::string::npos ? std::string::npos : feed - at));
    at = feed == std::string::npos ? text.size() : feed + 1;
  }
  const bool endsInFeed = !text.empty() && text.back() == '\n';
  std::vector<std::string> out;
  for (size_t i = 0; i < lines.size();) {
    // Markers count from 1 and `i` from 0. Lookups use the old numbering, so a section that grows
    // or shrinks does not shift those after it.
    const auto found = rewrites.find(static_cast<int>(i) + 1);
    if (found == rewrites.end()) {
      out.push_back(lines[i++]);
      continue;
    }
    const auto& [place, written] = found->second;
    out.insert(out.end(), written.begin(), written.end());
    i += 1 + static_cast<size_t>(place.lines);
  }
  std::string result;
  for (size_t i = 0; i < out.size(); ++i) {
    if (i > 0)
      result += '\n';
    result += out[i];
  }
  return endsInFeed ? result + '\n' : result;
}

ScriptCaseFiles parseScriptCases(const std::string& file, const std::string& text) {
  ScriptCaseFiles out;
  std::istringstream in(text);
  FileReader(file, out).read(in);
  return out;
}

ScriptCaseFiles loadScriptCases(const std::string& directory) {
  ScriptCaseFiles out;
  out.directory = directory;
  std::vector<std::filesystem::path> files;
  std::error_code error;
  // With the error code, a directory that cannot be opened gives an empty range instead of an
  // exception, and the error is reported after the loop.
  for (const auto& entry : std::filesystem::directory_iterator(directory, error))
    if (entry.path().extension() == ".case")
      files.push_back(entry.path());
  if (error)
    out.problems.push_back(directory + ": " + error.message());
  // Directory iteration has no specified order; sorting makes the order of cases repeatable.
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    // Binary mode keeps carriage returns on platforms whose text mode would translate them.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      out.problems.push_back(path.string() + ": cannot be read");
      continue;
    }
    FileReader(path.stem().string(), out).read(in);
  }
  return out;
}

const ScriptCaseFiles& scriptCases() {
  // Loaded on the first call and kept until the process ends, so later changes to the files are
  // not seen.
  static const ScriptCaseFiles cases = loadScriptCases(std::string(KORVANE_TEST_DATA_DIR) + "/scripts");
  return cases;
}

} // namespace korvane::test
