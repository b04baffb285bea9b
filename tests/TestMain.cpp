// The test programme's entry: message texts print their types through the type printer, as they
// do from the first runtime context on in the library. With `--update-cases` it runs no test: it
// writes the expected sections of the script cases anew from what the library gives now
// (scripts/update-cases.sh).
#include <gtest/gtest.h>

#include <string_view>

#include "utils/TarnelTypeMessageSupport.h"
#include "zrnative/ScriptCases.h"

int main(int argc, char** argv) {
  korvane::utils::installTarnelTypeMessageSupport();
  if (argc == 2 && std::string_view(argv[1]) == "--update-cases")
    return korvane::test::updateScriptCases();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
