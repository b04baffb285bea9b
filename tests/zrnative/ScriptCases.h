// Script-level cases read from data files (tests/data/scripts/*.case; the format is described in
// tests/data/scripts/README.md): each holds a script, a mapping list, an input list and the
// expected outcome of a request, the QXL text or the message of the first error, and may ask for
// dumps of the request's tree, scope graph or types after named phases (ScriptDumps.h).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace korvane::test {

// Where an expected section sits in its file: the line of its marker (from 1), how many lines its
// text takes (the blank lines after it belong to no section) and whether it is written escaped.
struct SectionPlace {
  int marker = 0;
  int lines = 0;
  bool escaped = false;
};

// One dump a case asks for: the tree, the scope graph or the type a name stands for, right after
// the named phase of the script chain, and the text it is expected to be.
struct ScriptDump {
  enum class Kind { Tree, Scopes, Type };
  Kind kind = Kind::Tree;
  std::string subject; // the type's name (Type only)
  std::string phase;
  std::string expected;
  SectionPlace place;

  // The words of its section after "dump": "tree after P", "type T after P".
  std::string label() const;
};

struct ScriptCase {
  ScriptCase() = default;
  // A case made in code, without dumps.
  ScriptCase(std::string file, std::string name, std::string script, std::string mappings, std::string inputs,
             bool expectSuccess, std::string expected)
      : file(std::move(file)), name(std::move(name)), script(std::move(script)),
        mappings(std::move(mappings)), inputs(std::move(inputs)), expectSuccess(expectSuccess),
        expected(std::move(expected)) {}

  std::string file; // the file's name without directory and extension
  std::string name; // the case's name within its file
  // The three request texts and the expected text, as UTF-8 bytes (escaped sections decoded).
  std::string script;
  std::string mappings;
  std::string inputs;
  bool expectSuccess = false;
  std::string expected;
  std::vector<ScriptDump> dumps; // in the order of the file
  SectionPlace outcomePlace;     // of the 'qxl' or 'error' section

  // "file/name", as failures show it.
  std::string label() const { return file + "/" + name; }
};

struct ScriptCaseFiles {
  std::string directory;
  std::vector<ScriptCase> cases;
  // One line per malformed file or case: file, line and what is wrong.
  std::vector<std::string> problems;
};

// Reads every *.case file of the directory, files in name order, cases in file order.
ScriptCaseFiles loadScriptCases(const std::string& directory);
// The cases of one file's text, `file` being its name without extension.
ScriptCaseFiles parseScriptCases(const std::string& file, const std::string& text);

// The cases of tests/data/scripts, read once per test process.
const ScriptCaseFiles& scriptCases();

// What a case gives now: the outcome and one text per dump it asks for.
struct CaseOutput {
  bool success = false;
  std::string text;
  std::vector<std::string> dumps;
};

// `text`, the bytes of a .case file, with the expected sections of `cases` (read from that text)
// written anew from `outputs` (one per case) where they differ. A section that agrees keeps its
// bytes, so a file whose cases all agree comes back byte for byte. A text that the plain form
// cannot hold (a control character, a line that reads as a marker, a line feed at the end,
// malformed UTF-8) is written escaped; an escaped section stays escaped.
std::string rewriteCaseFile(const std::string& text, const std::vector<const ScriptCase*>& cases,
                            const std::vector<CaseOutput>& outputs);

// Writes the expected sections of every case file anew from what the library gives now (the
// outcome through the shared library, the dumps through ScriptDumps.h) and lists the files it
// changed; leaves a file untouched when its cases agree. Run by `korvane_tests --update-cases`
// (scripts/update-cases.sh); returns the process's exit status.
int updateScriptCases();

} // namespace korvane::test
