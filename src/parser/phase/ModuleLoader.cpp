/*
 * Turns a module name into a parsed module in two steps. The manager picks the list registered
 * under the name's loader prefix and walks it in order until one loader gives an outcome. The
 * resource-based loader checks the import chain, fetches the text and parses it with one or both
 * of the chains built in its constructor. Failures travel as messages: a cycle goes into the
 * caller's collector, while parse errors stay in the collector of the reading that made them.
 */
#include "parser/phase/ModuleLoader.h"

#include "parser/MappingParser.h"
#include "parser/MessageCollector.h"
#include "parser/ModuleMessages.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/phase/MappingToModuleAdaptor.h"
#include "parser/phase/ParsingContext.h"
#include "parser/phase/ParsingNotificationManager.h"
#include "sdk/TarnelResourceResolver.h"
#include "utils/Arena.h"

namespace korvane::parser::phase {

const std::vector<std::shared_ptr<const ModuleLoader>>*
ModuleLoaderManager::loadersFor(const ast::NameIdentifier& name) const {
  auto found =
      loadersByName_.find(name.loader ? *name.loader : utils::Text(ModuleLoader::DEFAULT_LOADER_NAME));
  return found != loadersByName_.end() ? &found->second : nullptr;
}

std::optional<PhaseResult<ParsingResult>> ModuleLoaderManager::loadModule(const ast::NameIdentifier& name,
                                                                          ParsingContext& ctx) const {
  // An outcome without a value still counts as an answer: a cycle reported by the first loader
  // ends the search, and the next loader is asked only after nullopt.
  if (const auto* loaders = loadersFor(name))
    for (const auto& loader : *loaders)
      if (std::optional<PhaseResult<ParsingResult>> outcome = loader->loadModule(name, ctx))
        return outcome;
  return std::nullopt;
}

bool ModuleLoaderManager::mayKnow(const ast::NameIdentifier& name) const {
  if (const auto* loaders = loadersFor(name))
    for (const auto& loader : *loaders)
      if (loader->mayKnow(name))
        return true;
  return false;
}

ResourceBasedModuleParser::ResourceBasedModuleParser(
    std::shared_ptr<const sdk::TarnelResourceResolver> resolver, const DocumentParser& moduleRule,
    const DocumentParser& scriptRule)
    : resolver_(std::move(resolver)), moduleChain_(ModuleParser(moduleRule).parsingPhases()),
      scriptChain_(MappingParser(scriptRule).canonicalAstPhase()) {}

ResourceBasedModuleParser::~ResourceBasedModuleParser() = default;

bool ResourceBasedModuleParser::mayKnow(const ast::NameIdentifier& name) const {
  return resolver_->hasSource(name);
}

std::optional<PhaseResult<ParsingResult>>
ResourceBasedModuleParser::loadModule(const ast::NameIdentifier& name, ParsingContext& ctx) const {
  // The test relies on ctx being the context made for this module, with its ancestors as
  // importers. It runs before the resolver so that a cycle ends here instead of loading the same
  // sources over and over.
  if (ctx.detectCircularImport(name)) {
    std::vector<const ast::NameIdentifier*> path = ctx.getCircularImport(name);
    ctx.messageCollector().error(ctx.arena().make<CyclicTarnelImport>(&name, std::move(path)),
                                 name.location());
    return PhaseResult<ParsingResult>::none(&ctx.messageCollector());
  }
  ctx.notificationManager().startResolvingResource(name);
  std::optional<TarnelResource> source = resolver_->resolve(name);
  // Moved to the arena so that the address handed to the listeners and the parser stays valid
  // after this call returns.
  const TarnelResource* resource = source ? ctx.arena().make<TarnelResource>(std::move(*source)) : nullptr;
  ctx.notificationManager().endResolvingResource(name, resource);
  if (resource == nullptr)
    return std::nullopt;
  return parserAsModule(name, *resource, ctx);
}

PhaseResult<ParsingResult> ResourceBasedModuleParser::parserAsModule(const ast::NameIdentifier& name,
                                                                     const TarnelResource& resource,
                                                                     ParsingContext& ctx) const {
  utils::Arena& arena = ctx.arena();
  ParsingContext& moduleReading = *ctx.withMessageCollector(*arena.make<MessageCollector>(), arena);
  PhaseResult<ParsingResult> asModule = ModuleParser::parse(*moduleChain_, resource, moduleReading);
  if (!moduleReading.messageCollector().hasErrors())
    return asModule;

  // A fresh collector is needed: the first one already holds errors, and sharing it would make the
  // test below reject a script that read without any.
  ParsingContext& scriptReading = *ctx.withMessageCollector(*arena.make<MessageCollector>(), arena);
  PhaseResult<ParsingResult> asScript =
      MappingToModuleAdaptor::mappingAsModuleNode(name, resource, scriptReading, *scriptChain_);
  if (!scriptReading.messageCollector().hasErrors())
    return asScript;
  return asModule;
}

} // namespace korvane::parser::phase
