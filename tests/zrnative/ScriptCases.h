// Script-level cases read from data files (tests/data/scripts/*.case; the format is described in
// tests/data/scripts/README.md): each holds a script, a mapping list, an input list and the
// expected outcome of a request, the QXL text or the message of the first error.
#pragma once

#include <string>
#include <vector>

namespace korvane::test {

struct ScriptCase {
  std::string file; // the file's name without directory and extension
  std::string name; // the case's name within its file
  // The three request texts and the expected text, as UTF-8 bytes (escaped sections decoded).
  std::string script;
  std::string mappings;
  std::string inputs;
  bool expectSuccess = false;
  std::string expected;

  // "file/name", as failures show it.
  std::string label() const { return file + "/" + name; }
};

struct ScriptCaseFiles {
  std::vector<ScriptCase> cases;
  // One line per malformed file or case: file, line and what is wrong.
  std::vector<std::string> problems;
};

// Reads every *.case file of the directory, files in name order, cases in file order.
ScriptCaseFiles loadScriptCases(const std::string& directory);

// The cases of tests/data/scripts, read once per test process.
const ScriptCaseFiles& scriptCases();

} // namespace korvane::test
