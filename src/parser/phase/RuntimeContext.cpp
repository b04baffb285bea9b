#include "parser/phase/RuntimeContext.h"

namespace korvane::parser::phase {

RuntimeContext::RuntimeContext(StartupWork startup) {
  if (startup != nullptr) startup(*this);
}

// Out of line so that the arena (and with it the module manager it holds) goes here.
RuntimeContext::~RuntimeContext() = default;

void RuntimeContext::preloadBuiltinModules(RuntimeContext&) {
  // The module manager and its preloaded modules come with the module loading subsystem; until
  // then a context starts empty.
}

}  // namespace korvane::parser::phase
