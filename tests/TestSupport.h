// Shared helpers of the test suite.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "utils/Text.h"

namespace korvane::test {
inline utils::Text u16(std::string_view utf8) { return utils::utf8ToUtf16(utf8); }
inline std::string u8(utils::TextView text) { return utils::utf16ToUtf8(text); }
}  // namespace korvane::test
