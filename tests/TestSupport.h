// Shared helpers of the test suite.
#pragma once

#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <ostream>
#include <string>

#include "utils/Text.h"

namespace korvane::test {
inline utils::Text u16(std::string_view utf8) { return utils::utf8ToUtf16(utf8); }
inline std::string u8(utils::TextView text) { return utils::utf16ToUtf8(text); }

// Runs f on a new thread whose stack is `stackBytes` (by default the 512 KiB a host thread may give
// a compile) and waits for it.
inline void runOnSmallStack(const std::function<void()>& f, size_t stackBytes = 512 * 1024) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, stackBytes);
  pthread_t thread;
  auto body = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  const int rc = pthread_create(&thread, &attr, body, const_cast<std::function<void()>*>(&f));
  EXPECT_EQ(rc, 0);
  if (rc == 0) pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}
}  // namespace korvane::test
