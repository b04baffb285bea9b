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

}  // namespace
}  // namespace korvane::parser::phase::test
