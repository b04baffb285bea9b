// The imports of do blocks through the script chain: the version check's walk lists the blocks for
// the phases after it, and an import in a block, however deep, is still validated.
#include <string>
#include <vector>

#include "parser/phase/LibraryPipelineSupport.h"

namespace korvane::parser::phase::test {
namespace {

struct BlockImportCase {
  std::string script;
  std::vector<std::string> messages;
};

TEST(BlockImports, AnUnknownModuleIsReportedWhereverTheImportStands) {
  static LibraryPipeline pipeline;
  const std::string unknown = " Unable to resolve module with identifier zr::Nowhere.";
  const BlockImportCase cases[] = {
      {"import * from zr::Nowhere\n---\n1", {"error 1:15 [zr::Nowhere]" + unknown}},
      {"do {\nimport * from zr::Nowhere\n---\n1\n}", {"error 2:15 [zr::Nowhere]" + unknown}},
      {"[1, do {\nvar a = 1\n---\ndo {\nimport * from zr::Nowhere\n---\na\n}\n}]",
       {"error 5:15 [zr::Nowhere]" + unknown}},
      {"do {\nimport * from zr::core::Strings\n---\n1\n}", {}},
  };
  for (const BlockImportCase& c : cases) {
    SCOPED_TRACE(c.script);
    pipeline.compile(c.script);
    EXPECT_EQ(pipeline.messages(), c.messages);
  }
}

TEST(BlockImports, ARepeatedModuleIsReportedOnceAtItsFirstImport) {
  static LibraryPipeline pipeline;
  // Where, the located text (a loader included) and the module's name.
  const auto unknown = [](const std::string& at, const std::string& located, const std::string& module) {
    return "error " + at + " [" + located + "] Unable to resolve module with identifier " + module + ".";
  };
  const BlockImportCase cases[] = {
      {"import * from zr::B\nimport * from zr::A\nimport * from zr::B\nimport * from zr::A\n---\n1",
       {unknown("1:15", "zr::B", "zr::B"), unknown("2:15", "zr::A", "zr::A")}},
      // The same name with another loader, or with none, is another module.
      {"import * from x!zr::B\nimport * from zr::B\nimport * from y!zr::B\nimport * from x!zr::B\n---\n1",
       {unknown("1:15", "x!zr::B", "zr::B"), unknown("2:15", "zr::B", "zr::B"),
        unknown("3:15", "y!zr::B", "zr::B")}},
      {"import * from zr::C\nimport * from zr::core::Strings\nimport * from zr::C\n---\n1",
       {unknown("1:15", "zr::C", "zr::C")}},
  };
  for (const BlockImportCase& c : cases) {
    SCOPED_TRACE(c.script);
    pipeline.compile(c.script);
    EXPECT_EQ(pipeline.messages(), c.messages);
  }
}

} // namespace
} // namespace korvane::parser::phase::test
