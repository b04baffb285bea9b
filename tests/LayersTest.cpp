// The layer table (src/Layers.txt) against the includes of every file under src/: a file may include
// headers of its own layer and of the layers its layer builds on, directly or through others.
// The build enforces the same table (cmake/Layers.cmake); this test names every crossing at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace korvane::test {
namespace {

namespace fs = std::filesystem;

const fs::path kSourceRoot = fs::path(KORVANE_TEST_DATA_DIR) / ".." / ".." / "src";

struct LayerTable {
  std::vector<std::string> order;                     // bottom first
  std::map<std::string, std::set<std::string>> reach; // a layer -> itself and all it builds on
  struct Path {
    std::string prefix, layer, why;
  };
  std::vector<Path> paths;
  std::vector<std::string> problems; // lines the table cannot mean

  // The layer of the longest prefix that starts the path, and that prefix's entry.
  const Path* entryOf(const std::string& path) const {
    const Path* best = nullptr;
    for (const Path& p : paths)
      if (path.rfind(p.prefix, 0) == 0 && (best == nullptr || p.prefix.size() > best->prefix.size()))
        best = &p;
    return best;
  }
};

LayerTable parseTable(std::istream& in) {
  LayerTable table;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#')
      continue;
    std::istringstream words(line);
    std::string kind, name;
    if (!(words >> kind))
      continue;
    words >> name;
    const std::string where = "line " + std::to_string(number) + ": ";
    if (kind == "layer") {
      std::set<std::string> reach{name};
      for (std::string below; words >> below;) {
        auto found = table.reach.find(below);
        if (found == table.reach.end()) {
          table.problems.push_back(where + name + " builds on " + below + ", which is not listed above it");
          continue;
        }
        reach.insert(found->second.begin(), found->second.end());
      }
      if (!table.reach.emplace(name, std::move(reach)).second)
        table.problems.push_back(where + name + " listed twice");
      table.order.push_back(name);
    } else if (kind == "path") {
      LayerTable::Path path{name, "", ""};
      words >> path.layer;
      std::getline(words >> std::ws, path.why);
      if (table.reach.count(path.layer) == 0)
        table.problems.push_back(where + "no layer " + path.layer);
      table.paths.push_back(std::move(path));
    } else {
      table.problems.push_back(where + "unknown line");
    }
  }
  return table;
}

// The quoted includes of a text, with their line numbers.
std::vector<std::pair<int, std::string>> includesOf(const std::string& text) {
  std::vector<std::pair<int, std::string>> out;
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#')
      continue;
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0)
      continue;
    const size_t open = line.find('"', at);
    const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
    if (close != std::string::npos)
      out.emplace_back(number, line.substr(open + 1, close - open - 1));
  }
  return out;
}

// Every include of `files` (path under src/ -> text) that its file's layer may not make, and every
// file no layer holds. Includes of files that are not in `files` (system and public headers) are
// not the table's business.
std::vector<std::string> crossings(const LayerTable& table, const std::map<std::string, std::string>& files) {
  std::vector<std::string> out;
  for (const auto& [path, text] : files) {
    const LayerTable::Path* from = table.entryOf(path);
    if (from == nullptr) {
      out.push_back(path + ": no layer holds it");
      continue;
    }
    const std::set<std::string>& allowed = table.reach.at(from->layer);
    for (const auto& [line, target] : includesOf(text)) {
      if (files.count(target) == 0)
        continue;
      const LayerTable::Path* to = table.entryOf(target);
      if (to == nullptr || allowed.count(to->layer) != 0)
        continue;
      out.push_back(path + ":" + std::to_string(line) + ": " + from->layer + " includes " + target +
                    " of layer " + to->layer);
    }
  }
  return out;
}

std::map<std::string, std::string> sourceFiles() {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(kSourceRoot)) {
    if (!entry.is_regular_file())
      continue;
    const std::string extension = entry.path().extension().string();
    if (extension != ".h" && extension != ".cpp" && extension != ".def")
      continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    files.emplace(fs::relative(entry.path(), kSourceRoot).generic_string(), text.str());
  }
  return files;
}

LayerTable sourceTable() {
  std::ifstream in(kSourceRoot / "Layers.txt");
  return parseTable(in);
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines)
    out += line + "\n";
  return out;
}

TEST(Layers, EveryIncludeUnderSrcStaysInItsLayerOrBelow) {
  const LayerTable table = sourceTable();
  ASSERT_TRUE(table.problems.empty()) << joined(table.problems);
  ASSERT_GE(table.order.size(), 8u);
  const std::map<std::string, std::string> files = sourceFiles();
  ASSERT_GT(files.size(), 300u) << "the sources were not found under " << kSourceRoot;
  EXPECT_EQ(joined(crossings(table, files)), "");
}

// A file placed in another layer than its folder's is one of the table's few exceptions: each says
// why, and each still holds a file (a stale row would hide the next file of that name).
TEST(Layers, EveryFileOutsideItsFoldersLayerIsExplained) {
  const LayerTable table = sourceTable();
  const std::map<std::string, std::string> files = sourceFiles();
  std::vector<std::string> problems;
  for (const LayerTable::Path& path : table.paths) {
    if (path.prefix.back() == '/')
      continue;
    const std::string folder = path.prefix.substr(0, path.prefix.rfind('/') + 1);
    const LayerTable::Path* folderEntry = table.entryOf(folder);
    if (folderEntry != nullptr && folderEntry->layer != path.layer && path.why.empty())
      problems.push_back(path.prefix + " is placed in " + path.layer + " without a reason");
    const bool holds = std::any_of(files.begin(), files.end(),
                                   [&](const auto& file) { return file.first.rfind(path.prefix, 0) == 0; });
    if (!holds)
      problems.push_back(path.prefix + " holds no file");
  }
  EXPECT_EQ(joined(problems), "");
}

// No header reaches itself through its includes (a circle makes the order of declarations depend on
// which header a file includes first).
TEST(Layers, NoIncludeCircleUnderSrc) {
  const std::map<std::string, std::string> files = sourceFiles();
  std::map<std::string, int> state; // 1 on the current path, 2 done
  std::vector<std::string> path;
  std::string circle;
  std::function<void(const std::string&)> visit = [&](const std::string& file) {
    state[file] = 1;
    path.push_back(file);
    for (const auto& [line, target] : includesOf(files.at(file))) {
      if (!circle.empty() || files.count(target) == 0)
        continue;
      if (state[target] == 1) {
        for (auto it = std::find(path.begin(), path.end(), target); it != path.end(); ++it)
          circle += *it + " -> ";
        circle += target;
      } else if (state[target] == 0) {
        visit(target);
      }
    }
    path.pop_back();
    state[file] = 2;
  };
  for (const auto& [file, text] : files)
    if (state[file] == 0)
      visit(file);
  EXPECT_EQ(circle, "");
}

// The pairs of components under `prefix` that include each other, a header and its source file
// counting as one component (the path without extension): A.h or A.cpp includes B.h while B.h or
// B.cpp includes A.h. Such a pair is one unit in all but name: neither can be built, read or tested
// without the other.
std::vector<std::string> componentCircles(const std::map<std::string, std::string>& files,
                                          const std::string& prefix) {
  const auto component = [](const std::string& path) { return path.substr(0, path.rfind('.')); };
  std::map<std::string, std::set<std::string>> uses;
  for (const auto& [path, text] : files) {
    if (path.rfind(prefix, 0) != 0)
      continue;
    for (const auto& [line, target] : includesOf(text))
      if (target.rfind(prefix, 0) == 0 && files.count(target) != 0 && component(target) != component(path))
        uses[component(path)].insert(component(target));
  }
  std::vector<std::string> out;
  for (const auto& [from, targets] : uses)
    for (const std::string& to : targets)
      if (from < to && uses.count(to) != 0 && uses.at(to).count(from) != 0)
        out.push_back(from + " <-> " + to);
  return out;
}

// Inside the type system no two components include each other: code that needs a relation lives
// with the relations, a walk's query with the walks, so the model stays below what is built on it.
TEST(Layers, NoTwoComponentsOfTheTypeSystemIncludeEachOther) {
  EXPECT_EQ(joined(componentCircles(sourceFiles(), "ts/")), "");
}

TEST(Layers, TheComponentCheckPairsAHeaderWithItsSourceFile) {
  const std::map<std::string, std::string> files = {
      {"ts/A.h", ""},
      {"ts/A.cpp", "#include \"ts/A.h\"\n#include \"ts/B.h\"\n"},
      {"ts/B.h", ""},
      {"ts/B.cpp", "#include \"ts/B.h\"\n#include \"ts/A.h\"\n"},
      {"ts/C.h", "#include \"ts/A.h\"\n"},
      {"ts/D.h", "#include \"ts/C.h\"\n#include \"other/O.h\"\n"},
      {"other/O.h", "#include \"ts/D.h\"\n"},
  };
  EXPECT_EQ(joined(componentCircles(files, "ts/")), "ts/A <-> ts/B\n");
}

// The check itself, on a small tree: an upward include, an include beside (a layer not built on),
// a file no layer holds, and a file placed below its folder's layer, whose includes count from there.
TEST(Layers, TheCheckNamesEveryCrossingOfASmallTree) {
  std::istringstream text("# bottom first\n"
                          "layer base\n"
                          "layer left base\n"
                          "layer right base\n"
                          "layer top left right\n"
                          "path base/ base\n"
                          "path left/ left\n"
                          "path left/Value.h base  a value the base layer reads\n"
                          "path right/ right\n"
                          "path top/ top\n");
  const LayerTable table = parseTable(text);
  ASSERT_TRUE(table.problems.empty()) << joined(table.problems);
  const std::map<std::string, std::string> files = {
      {"base/A.h", "#pragma once\n#include <vector>\n#include \"left/Value.h\"\n"},
      {"base/B.cpp", "#include \"base/A.h\"\n\n  #  include \"top/T.h\"\n"},
      {"left/L.h", "#include \"base/A.h\"\n#include \"right/R.h\"\n"},
      {"left/Value.h", "#include \"left/L.h\"\n"},
      {"right/R.h", "#include \"base/A.h\"\n"},
      {"top/T.h", "#include \"left/L.h\"\n#include \"right/R.h\"\n#include \"korvane.h\"\n"},
      {"stray/S.h", ""},
  };
  EXPECT_EQ(joined(crossings(table, files)), "base/B.cpp:3: base includes top/T.h of layer top\n"
                                             "left/L.h:2: left includes right/R.h of layer right\n"
                                             "left/Value.h:1: base includes left/L.h of layer left\n"
                                             "stray/S.h: no layer holds it\n");
}

TEST(Layers, TheTableRefusesALayerBuiltOnOneAboveIt) {
  std::istringstream text("layer low high\nlayer high\npath x/ nowhere\nlayers\n");
  const LayerTable table = parseTable(text);
  EXPECT_EQ(joined(table.problems), "line 1: low builds on high, which is not listed above it\n"
                                    "line 3: no layer nowhere\n"
                                    "line 4: unknown line\n");
}

} // namespace
} // namespace korvane::test
