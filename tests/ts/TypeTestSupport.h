// Helpers of the type-value tests: a request store open for the test's lifetime and locations.
#pragma once

#include <gtest/gtest.h>

#include "parser/location/TarnelLocation.h"
#include "ts/TypeStore.h"
#include "utils/Arena.h"

namespace korvane::test {

class TypeTest : public ::testing::Test {
 protected:
  // A location of its own, unequal to the unknown one and to every other (start, end) pair.
  const parser::location::TarnelLocation& at(int32_t start, int32_t end) {
    return *arena.make<parser::location::TarnelLocation>(
        parser::location::Position::simple(start, 1, start + 1, nullptr),
        parser::location::Position::simple(end, 1, end + 1, nullptr), nullptr);
  }

  utils::Arena arena;
  ts::TypeStore store{arena};
  ts::TypeStoreScope scope{store};
};

}  // namespace korvane::test
