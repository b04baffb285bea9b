// Module loaders turn a module name into a parsed module. The module manager asks the loader
// manager, which picks the loaders registered for the name's loader prefix ("zr" when the name has
// none) and takes the first module one of them produces. The loader of this library reads module
// sources: it refuses a module already being loaded further up the import chain, finds the source,
// and reads it with the module grammar, or, when that fails, as a script rebuilt into a module.
// Loaders run only the parsing steps; the canonical and scope phases are the manager's.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "parser/phase/CompilationPhase.h"
#include "parser/phase/ParsingResult.h"
#include "utils/Text.h"

namespace korvane::sdk {
class TarnelResourceResolver;
}

namespace korvane::parser::phase {

class DocumentParser;

class ModuleLoader {
 public:
  static constexpr char16_t DEFAULT_LOADER_NAME[] = u"zr";

  virtual ~ModuleLoader() = default;
  // The module read under `ctx` (the context made for it), successful or failed; none when this
  // loader does not know the module.
  virtual std::optional<PhaseResult<ParsingResult>> loadModule(const ast::NameIdentifier& name,
                                                               ParsingContext& ctx) const = 0;
  // False when loadModule would certainly answer none whatever the import chain (no source exists).
  // Asked without any lock, so that a name that exists nowhere costs no lock and leaves no trace.
  virtual bool mayKnow(const ast::NameIdentifier& name) const = 0;
};

class ModuleLoaderManager {
 public:
  using LoadersByName = std::map<utils::Text, std::vector<std::shared_ptr<const ModuleLoader>>>;

  explicit ModuleLoaderManager(LoadersByName loadersByName) : loadersByName_(std::move(loadersByName)) {}

  // The first outcome a loader of the name's loader prefix produces; none when no loader is
  // registered for the prefix or none knows the module.
  std::optional<PhaseResult<ParsingResult>> loadModule(const ast::NameIdentifier& name,
                                                       ParsingContext& ctx) const;
  bool mayKnow(const ast::NameIdentifier& name) const;

 private:
  const std::vector<std::shared_ptr<const ModuleLoader>>* loadersFor(const ast::NameIdentifier& name) const;

  LoadersByName loadersByName_;
};

// Reads module sources found by a resolver.
class ResourceBasedModuleParser final : public ModuleLoader {
 public:
  // The two start rules must outlive the loader.
  ResourceBasedModuleParser(std::shared_ptr<const sdk::TarnelResourceResolver> resolver,
                            const DocumentParser& moduleRule, const DocumentParser& scriptRule);
  ~ResourceBasedModuleParser() override;

  // Cycle check, source lookup, reading. A module whose name an importer of `ctx` has records
  // CyclicTarnelImport (with the path from `ctx` up to that importer) at the name's location in
  // ctx's collector and yields an outcome without value; no source is read.
  std::optional<PhaseResult<ParsingResult>> loadModule(const ast::NameIdentifier& name,
                                                       ParsingContext& ctx) const override;
  bool mayKnow(const ast::NameIdentifier& name) const override;

  // Reads one source: as a module, each reading in a private collector. When the module reading
  // records an error, the text is read as a script and rebuilt into a module; that reading wins
  // only when it records no error. Otherwise the module reading's outcome, with its errors.
  PhaseResult<ParsingResult> parserAsModule(const ast::NameIdentifier& name, const TarnelResource& resource,
                                            ParsingContext& ctx) const;

 private:
  std::shared_ptr<const sdk::TarnelResourceResolver> resolver_;
  PhasePtr<ParsingContentInput, ParsingResult> moduleChain_;
  PhasePtr<ParsingContentInput, ParsingResultWithDummyScopeNavigator> scriptChain_;
};

} // namespace korvane::parser::phase
