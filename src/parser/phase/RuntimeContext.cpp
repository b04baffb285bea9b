#include "parser/phase/RuntimeContext.h"

#include "parser/phase/CompilationPhase.h"
#include "parser/phase/DefaultModuleParsingPhasesManager.h"
#include "parser/phase/ModuleManagerSetup.h"
#include "utils/TarnelTypeMessageSupport.h"

namespace korvane::parser::phase {

RuntimeContext::RuntimeContext(StartupWork startup) {
  // Message texts print their types through the type printer from the first compilation on.
  utils::installTarnelTypeMessageSupport();
  if (startup != nullptr)
    startup(*this);
}

// Out of line so that the arena (and with it the module manager it holds) goes here.
RuntimeContext::~RuntimeContext() = default;

void RuntimeContext::setScriptChain(std::unique_ptr<const ScriptChain> chain) {
  scriptChain_ = std::move(chain);
}

void RuntimeContext::preloadBuiltinModules(RuntimeContext& context) {
  ModuleManagerSetup setup = ModuleManagerSetup::library();
  setup.shared = &sharedLibraryModules();
  setup.preload.clear();
  installModuleManager(context, setup);
}

} // namespace korvane::parser::phase
