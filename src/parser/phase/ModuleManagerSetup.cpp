#include "parser/phase/ModuleManagerSetup.h"

#include <mutex>

#include "grammar/GrammarDocumentParser.h"
#include "parser/MappingParser.h"
#include "parser/phase/DefaultModuleParsingPhasesManager.h"
#include "parser/phase/ModuleLoader.h"
#include "parser/phase/RuntimeContext.h"
#include "sdk/TarnelResourceResolver.h"
#include "utils/LargePages.h"

namespace korvane::parser::phase {

ModuleManagerSetup ModuleManagerSetup::library() {
  ModuleManagerSetup setup;
  setup.lookup = std::make_shared<sdk::ClassLoaderTarnelResourceResolver>(
      sdk::ClassLoaderTarnelResourceResolver::library());
  setup.startupLookup = std::make_shared<sdk::ClassLoaderTarnelResourceResolver>(
      sdk::ClassLoaderTarnelResourceResolver::library(true));
  setup.scriptRule = &grammar::GrammarDocumentParser::script();
  setup.moduleRule = &grammar::GrammarDocumentParser::module();
  for (utils::TextView name : DefaultModuleParsingPhasesManager::builtinModules())
    setup.preload.emplace_back(name);
  return setup;
}

std::shared_ptr<const ModuleLoaderManager>
makeModuleLoaderManager(std::shared_ptr<const sdk::TarnelResourceResolver> resolver,
                        const DocumentParser& moduleRule, const DocumentParser& scriptRule) {
  ModuleLoaderManager::LoadersByName loaders;
  loaders[utils::Text(ModuleLoader::DEFAULT_LOADER_NAME)].push_back(
      std::make_shared<ResourceBasedModuleParser>(std::move(resolver), moduleRule, scriptRule));
  return std::make_shared<ModuleLoaderManager>(std::move(loaders));
}

std::unique_ptr<DefaultModuleParsingPhasesManager> loadLibraryModules() {
  // The load takes about a hundred fresh pages of the heap in small blocks (scope tables, texts,
  // lists; the module trees' blocks come from a room of their own, see preload): room made ready at
  // once instead of faulted in page by page as the heap grows.
  utils::ReadyHeapRoom room(size_t{512} << 10);
  const ModuleManagerSetup setup = ModuleManagerSetup::library();
  auto manager = std::make_unique<DefaultModuleParsingPhasesManager>(
      makeModuleLoaderManager(setup.lookup, *setup.moduleRule, *setup.scriptRule));
  // The library's loader reads the embedded texts through immutable tables, so the modules after
  // zr::Core are read on worker threads while it loads.
  manager->preload(setup.preload,
                   *makeModuleLoaderManager(setup.startupLookup, *setup.moduleRule, *setup.scriptRule), true);
  return manager;
}

DefaultModuleParsingPhasesManager& sharedLibraryModules() {
  // The built-in modules are produced under root contexts of their own and frozen before they are
  // published, so that a context cannot tell them from a copy of its own: one load serves all.
  static DefaultModuleParsingPhasesManager* const shared = loadLibraryModules().release();
  return *shared;
}

DefaultModuleParsingPhasesManager& installModuleManager(RuntimeContext& context,
                                                        const ModuleManagerSetup& setup) {
  if (setup.scriptRule == nullptr || setup.moduleRule == nullptr || setup.lookup == nullptr)
    throw ModuleStartupError("The module manager needs the script and module rules and a source lookup.");
  DefaultModuleParsingPhasesManager* manager;
  {
    std::lock_guard<std::mutex> guard(context.arenaLock());
    manager = context.arena().make<DefaultModuleParsingPhasesManager>(
        makeModuleLoaderManager(setup.lookup, *setup.moduleRule, *setup.scriptRule), setup.shared);
  }
  context.setModuleManager(manager);
  context.setScriptChain(parser::MappingParser(*setup.scriptRule).scopePhase());
  if (!setup.preload.empty()) {
    std::shared_ptr<const ModuleLoaderManager> startupLoader = makeModuleLoaderManager(
        setup.startupLookup ? setup.startupLookup : setup.lookup, *setup.moduleRule, *setup.scriptRule);
    manager->preload(setup.preload, *startupLoader);
  }
  return *manager;
}

} // namespace korvane::parser::phase
