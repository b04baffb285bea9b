// The test programme's entry: message texts print their types through the type printer, as they
// do from the first runtime context on in the library.
#include <gtest/gtest.h>

#include "utils/TarnelTypeMessageSupport.h"

int main(int argc, char** argv) {
  korvane::utils::installTarnelTypeMessageSupport();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
