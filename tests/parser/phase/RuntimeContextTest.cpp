/*
 * Checks that creating a RuntimeContext runs the given startup function once, on the context being
 * created, and that an exception from it leaves the constructor.
 */
#include "parser/phase/RuntimeContext.h"

#include <stdexcept>

#include "TestSupport.h"

namespace korvane::parser::phase {
namespace {

int startupRuns = 0;
RuntimeContext* startedContext = nullptr;

TEST(RuntimeContext, RunsItsStartupWorkOnceAtCreation) {
  // The counter is global, so it is reset in case the test runs repeatedly in one process.
  startupRuns = 0;
  RuntimeContext context([](RuntimeContext& c) {
    ++startupRuns;
    startedContext = &c;
  });
  EXPECT_EQ(startupRuns, 1);
  EXPECT_EQ(startedContext, &context);
}

TEST(RuntimeContext, AFailingStartupFailsTheCreation) {
  EXPECT_THROW(RuntimeContext([](RuntimeContext&) { throw std::runtime_error("module zr::Core failed"); }),
               std::runtime_error);
}

} // namespace
} // namespace korvane::parser::phase
