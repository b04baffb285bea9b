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

constexpr std::string_view kMarker = "@@ ";

struct Section {
  std::string name;
  bool escaped = false;
  int line = 0;
  std::vector<std::string> lines;
};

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

std::string joined(const Section& s) {
  size_t n = s.lines.size();
  while (n > 0 && s.lines[n - 1].empty())
    --n; // blank lines between cases belong to no section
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
      std::istringstream words(line.substr(kMarker.size()));
      std::string keyword, argument, extra;
      words >> keyword >> argument >> extra;
      if (keyword == "case") {
        finishCase();
        if (!validCaseName(argument) || !extra.empty()) {
          problem(number, "a case needs one name of letters, digits, '-' and '_'");
        } else if (!names_.insert(argument).second) {
          problem(number, "a second case named " + argument);
        }
        current_ = Case{argument, number, {}};
        section_ = nullptr;
      } else if (!current_) {
        problem(number, "a section before the first case");
      } else if (keyword != "script" && keyword != "mappings" && keyword != "inputs" && keyword != "qxl" &&
                 keyword != "error") {
        problem(number, "unknown section '" + keyword + "'");
      } else if ((!argument.empty() && argument != "escaped") || !extra.empty()) {
        problem(number, "a section name may only be followed by 'escaped'");
      } else if (current_->sections.count(keyword) != 0) {
        problem(number, "a second '" + keyword + "' section");
      } else {
        section_ = &current_->sections[keyword];
        *section_ = Section{keyword, argument == "escaped", number, {}};
      }
    }
    finishCase();
  }

 private:
  struct Case {
    std::string name;
    int line;
    std::map<std::string, Section> sections;
  };

  void problem(int line, const std::string& what) {
    out_.problems.push_back(file_ + ".case:" + std::to_string(line) + ": " + what);
  }

  std::optional<std::string> text(const Section& s) {
    std::string raw = joined(s);
    if (!s.escaped)
      return raw;
    std::optional<std::string> decoded = unescape(raw);
    if (!decoded)
      problem(s.line, "a malformed escape in the '" + s.name + "' section");
    return decoded;
  }

  void finishCase() {
    if (!current_)
      return;
    Case c = std::move(*current_);
    current_.reset();
    section_ = nullptr;
    auto& sections = c.sections;
    for (const char* required : {"script", "mappings", "inputs"})
      if (sections.count(required) == 0)
        return problem(c.line, "case " + c.name + " has no '" + required + "' section");
    if (sections.count("qxl") + sections.count("error") != 1)
      return problem(c.line, "case " + c.name + " needs exactly one of 'qxl' and 'error'");

    ScriptCase sc;
    sc.file = file_;
    sc.name = c.name;
    sc.expectSuccess = sections.count("qxl") != 0;
    auto script = text(sections["script"]);
    auto mappings = text(sections["mappings"]);
    auto inputs = text(sections["inputs"]);
    auto expected = text(sections[sc.expectSuccess ? "qxl" : "error"]);
    if (!script || !mappings || !inputs || !expected)
      return;
    sc.script = *script;
    sc.mappings = *mappings;
    sc.inputs = *inputs;
    sc.expected = *expected;
    out_.cases.push_back(std::move(sc));
  }

  std::string file_;
  ScriptCaseFiles& out_;
  std::optional<Case> current_;
  Section* section_ = nullptr;
  std::set<std::string> names_;
};

} // namespace

ScriptCaseFiles loadScriptCases(const std::string& directory) {
  ScriptCaseFiles out;
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error))
    if (entry.path().extension() == ".case")
      files.push_back(entry.path());
  if (error)
    out.problems.push_back(directory + ": " + error.message());
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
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
  static const ScriptCaseFiles cases = loadScriptCases(std::string(KORVANE_TEST_DATA_DIR) + "/scripts");
  return cases;
}

} // namespace korvane::test
