// How a runtime context gets its module manager: which start rules read module texts, where the
// texts come from, and which modules are loaded when the context is created.
#pragma once

#include <memory>
#include <vector>

#include "utils/Text.h"

namespace korvane::sdk {
class TarnelResourceResolver;
}

namespace korvane::parser::phase {

class DefaultModuleParsingPhasesManager;
class DocumentParser;
class ModuleLoaderManager;
class RuntimeContext;

struct ModuleManagerSetup {
  // The grammar's start rules; both must outlive the runtime context.
  const DocumentParser* scriptRule = nullptr;
  const DocumentParser* moduleRule = nullptr;
  // Where requests find module sources, and where the start-up does (it also sees the texts that
  // exist only among the pre-loaded modules).
  std::shared_ptr<const sdk::TarnelResourceResolver> lookup;
  std::shared_ptr<const sdk::TarnelResourceResolver> startupLookup;
  // The modules loaded at creation, in order.
  std::vector<utils::Text> preload;
  // A complete manager whose modules the new one answers before its own (see
  // DefaultModuleParsingPhasesManager); it must outlive the context. Null: none.
  DefaultModuleParsingPhasesManager* shared = nullptr;

  // The library's own setup: the texts compiled into the library, the grammar's script and module
  // start rules, and the built-in modules as the pre-load list.
  static ModuleManagerSetup library();
};

// The loader manager of a setup: the loader name "zr" with one resource-based loader.
std::shared_ptr<const ModuleLoaderManager>
makeModuleLoaderManager(std::shared_ptr<const sdk::TarnelResourceResolver> resolver,
                        const DocumentParser& moduleRule, const DocumentParser& scriptRule);

// The library's built-in modules as one manager for the whole process: made and loaded from the
// library's setup by the first call (a call that fails throws ModuleStartupError, and the next call
// tries again), then returned to every later call of any thread. Never released, so a context may
// rely on it until its own tear-down, at whatever time, exit included.
DefaultModuleParsingPhasesManager& sharedLibraryModules();
// A new manager with the library's built-in modules loaded: what the first call above makes (the
// work a process's first context pays for). Throws ModuleStartupError as above.
std::unique_ptr<DefaultModuleParsingPhasesManager> loadLibraryModules();

// Creates the manager in the context's arena, installs it with the script chain of the setup's script
// rule, and loads the setup's pre-load list.
// Throws ModuleStartupError when a pre-loaded module cannot be loaded (context creation then fails).
DefaultModuleParsingPhasesManager& installModuleManager(RuntimeContext& context,
                                                        const ModuleManagerSetup& setup);

} // namespace korvane::parser::phase
