// The state of one compilation, handed to every phase with the previous phase's value: the name of
// the resource being compiled, the collector of its diagnostics, the arena its trees and messages
// live in, the module manager shared by all compilations, the names of the compilations that
// caused this one (the importers, for the cycle check), and the settings that phases consult.
//
// A request makes one root context (`apply`); the module manager derives a child for every module
// it loads. A module's context is cached with the module for the life of the runtime context, so
// nothing in a context points into the compilation that caused it: the importers are kept as
// names copied into the context's own arena, and the notification manager is shared by ownership.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "parser/phase/AnnotationProcessor.h"
#include "parser/phase/PhaseResult.h"
#include "scope/ScopeContext.h"
#include "ts/HeldType.h"
#include "ts/TypeHelperProvider.h"
#include "utils/Text.h"
#include "versioncheck/SVersion.h"

namespace korvane::ts {
class TypeHelper;
}

namespace korvane::utils {
class Arena;
}
namespace korvane::parser {
class MessageCollector;
}
namespace korvane::parser::ast {
class NameIdentifier;
}

namespace korvane::parser::phase {

class ModuleParsingPhasesManager;
class ParsingNotificationManager;
class ScopeGraphResult;

// One input that the caller provides without an input directive in the script: its name, its type
// and its format, each of the last two when known. A value: two are equal when their names, their
// types (as type values, whatever holds them) and their formats are.
struct ImplicitInputData {
  ImplicitInputData(utils::Text name, std::optional<ts::HeldType> wtype = std::nullopt,
                    std::optional<utils::Text> mimeType = std::nullopt)
      : name(std::move(name)), wtype(std::move(wtype)), mimeType(std::move(mimeType)) {}

  utils::Text name;
  std::optional<ts::HeldType> wtype; // keeps the type's store alive (ts/HeldType.h)
  std::optional<utils::Text> mimeType;

  bool operator==(const ImplicitInputData& other) const;
};

// The settings object of a context. The default one carries no values and nothing reads it.
class BaseParsingContextSettings {
 public:
  virtual ~BaseParsingContextSettings() = default;
};
class DefaultParsingContextSettings final : public BaseParsingContextSettings {
 public:
  static const DefaultParsingContextSettings& instance();
};

// A context is also what the scope graph of its tree asks for the scope graphs of other modules.
class ParsingContext final : public scope::ModuleScopeProvider, public ts::TypeHelperProvider {
 public:
  // The module every compilation imports without saying so.
  static constexpr char16_t CORE_MODULE[] = u"zr::Core";

  // Fixed defaults of a root context.
  static constexpr bool DEFAULT_STRICT_MODE = true;
  static constexpr int32_t DEFAULT_ERROR_TRACE = 5;
  static constexpr bool DEFAULT_ATTACH_DOCUMENTATION = true;

  // The root context of a compilation: a new empty collector (in `arena`), no importer, strict
  // mode, 5 error traces, documentation attached, the shared notification manager without listeners,
  // no language level, the default settings, the implicit import of zr::Core, no implicit input
  // and the processor registrations every context starts with.
  // Everything the compilation makes lives in `arena`; the name and the manager must outlive it.
  // `listeners`, when given, replaces the shared silent notification manager (a host that traces or
  // dumps a compilation; the contexts of the modules it loads first keep it).
  static ParsingContext* apply(utils::Arena& arena, const ast::NameIdentifier& name,
                               ModuleParsingPhasesManager* manager,
                               std::shared_ptr<const ParsingNotificationManager> listeners = nullptr);

  // The full constructor: sets the given fields; the rest take their root values. `importers` are
  // the names of the compilations that caused this one, nearest first (copied into `arena`).
  ParsingContext(utils::Arena& arena, const ast::NameIdentifier& nameIdentifier,
                 MessageCollector& messageCollector, ModuleParsingPhasesManager* moduleParserManager,
                 const std::vector<const ast::NameIdentifier*>& importers, bool strictMode,
                 int32_t errorTrace, bool attachDocumentation,
                 std::shared_ptr<const ParsingNotificationManager> notificationManager,
                 std::optional<versioncheck::SVersion> languageLevel,
                 const BaseParsingContextSettings& settings);
  ParsingContext(const ParsingContext&) = delete;
  ParsingContext& operator=(const ParsingContext&) = delete;
  ~ParsingContext() override;

  // --- fields ---
  utils::Arena& arena() const { return arena_; }
  const ast::NameIdentifier& nameIdentifier() const { return *nameIdentifier_; }
  MessageCollector& messageCollector() const { return *messageCollector_; }
  ModuleParsingPhasesManager* moduleParserManager() const { return moduleParserManager_; }
  // The names of the importing compilations, nearest first, up to the root; empty for a root.
  const std::vector<const ast::NameIdentifier*>& importers() const { return importers_; }
  bool hasParent() const { return !importers_.empty(); }
  bool strictMode() const { return strictMode_; }
  int32_t errorTrace() const { return errorTrace_; }
  bool attachDocumentation() const { return attachDocumentation_; }
  const ParsingNotificationManager& notificationManager() const { return *notificationManager_; }
  const std::shared_ptr<const ParsingNotificationManager>& sharedNotificationManager() const {
    return notificationManager_;
  }
  // The type helper of this compilation, built with its notification manager (the shared
  // ts::TypeHelper::instance() when the manager has no listeners). Callers on the compile road use
  // the shared one; this one is for hosts that listen.
  const ts::TypeHelper& typeHelper() const override { return *typeHelper_; }
  // "ParsingContext(" the compilation's name ")".
  utils::Text toString() const override;
  const std::optional<versioncheck::SVersion>& languageLevel() const { return languageLevel_; }
  const BaseParsingContextSettings& settings() const { return *settings_; }
  const std::vector<utils::Text>& implicitImports() const { return *implicitImports_; }
  const std::vector<ImplicitInputData>& implicitInput() const { return *implicitInput_; }
  // The type the caller expects of the result; none unless the caller gives one.
  const std::optional<ts::HeldType>& expectedOutputType() const { return expectedOutputType_; }
  const std::optional<utils::Text>& implicitOutputMimeType() const { return implicitOutputMimeType_; }
  bool commonSubExpressionElimination() const { return commonSubExpressionElimination_; }
  AnnotationProcessorTable& scopePhaseAnnotationProcessors() { return scopePhaseAnnotationProcessors_; }
  AnnotationProcessorTable& canonicalPhaseAnnotationProcessorFor() {
    return canonicalPhaseAnnotationProcessorFor_;
  }
  AnnotationProcessorTable& parsingPhaseAnnotationProcessors() { return parsingPhaseAnnotationProcessorFor_; }
  const AnnotationProcessorTable& scopePhaseAnnotationProcessors() const {
    return scopePhaseAnnotationProcessors_;
  }
  const AnnotationProcessorTable& canonicalPhaseAnnotationProcessorFor() const {
    return canonicalPhaseAnnotationProcessorFor_;
  }
  const AnnotationProcessorTable& parsingPhaseAnnotationProcessors() const {
    return parsingPhaseAnnotationProcessorFor_;
  }

  // --- operations ---
  // Appends an implicit input (order and duplicates kept); returns this context.
  ParsingContext& addImplicitInput(ImplicitInputData input);
  // Reads its implicit inputs from `inputs` (which must outlive this context: the request's list
  // its thread keeps) instead of a list of its own; an input added later goes to a copy. Returns
  // this context.
  ParsingContext& useImplicitInputs(const std::vector<ImplicitInputData>& inputs);
  // Gives the type the caller expects of the result, before the compilation runs; returns this
  // context. The holder keeps the type's store alive as long as any context derived from this one
  // (a cached module's context lives as long as the runtime context).
  ParsingContext& setExpectedOutputType(std::optional<ts::HeldType> type);

  // The context in which module `name` is loaded on behalf of this one: named `name`, a new empty
  // collector, this context as nearest importer, this context's flags, notification manager,
  // language level and settings; then copyElements. Made in `arena`, which must outlive it.
  ParsingContext* child(const ast::NameIdentifier& name, utils::Arena& arena) const;
  // As child, but keeping this context's name and importers and reporting into `collector`: a
  // side trial of this compilation's state.
  ParsingContext* withMessageCollector(MessageCollector& collector, utils::Arena& arena) const;
  // Copies the derived state into `target`: implicit imports and inputs, the expected output type,
  // the implicit output format, the common-subexpression flag, and every processor entry (an entry of
  // `target` with an equal key is replaced, the others stay).
  void copyElements(ParsingContext& target) const;

  // True when an importer of this context (not this context itself) is named `name`.
  bool detectCircularImport(const ast::NameIdentifier& name) const;
  // This context's name, then each importer's, up to the first importer named `name` (or up to the
  // root when none is).
  std::vector<const ast::NameIdentifier*> getCircularImport(const ast::NameIdentifier& name) const;

  // The scope graph of module `name` from the module manager, with the module's messages merged
  // into this context's collector on every call. Without a manager, or for a module that cannot be
  // found, a result without value carrying this context's collector; nothing is reported here.
  PhaseResult<ScopeGraphResult> getScopeGraphForModule(const ast::NameIdentifier& name);
  // The same for the scope graph: the module's navigator, or null (messages merged all the same).
  const scope::ScopesNavigator* scopeGraphForModule(const ast::NameIdentifier& module) override;

  // Called when the module this context compiled is published to the shared caches: from then on
  // its collector is final and read by every thread, so getScopeGraphForModule no longer merges
  // into it (the messages of the modules it reaches were merged while it was loaded).
  void seal() { sealed_ = true; }
  bool sealed() const { return sealed_; }

  // The parsing-phase processor registered under the local name (last segment) of `name`, or null.
  const AnnotationProcessor* parsingPhaseAnnotationProcessorFor(const ast::NameIdentifier& name) const;

 private:
  utils::Arena& arena_;
  const ast::NameIdentifier* nameIdentifier_;
  MessageCollector* messageCollector_;
  ModuleParsingPhasesManager* moduleParserManager_;
  std::vector<const ast::NameIdentifier*> importers_;
  bool strictMode_;
  int32_t errorTrace_;
  bool attachDocumentation_;
  std::shared_ptr<const ParsingNotificationManager> notificationManager_;
  const ts::TypeHelper* typeHelper_; // in the arena
  std::optional<versioncheck::SVersion> languageLevel_;
  const BaseParsingContextSettings* settings_;

  // Every context imports the core module and nothing else implicitly: one list for all of them.
  const std::vector<utils::Text>* implicitImports_ = &coreImport();
  static const std::vector<utils::Text>& coreImport();
  // Its own list, or one lent to it that outlives it (useImplicitInputs).
  std::vector<ImplicitInputData> ownImplicitInput_;
  const std::vector<ImplicitInputData>* implicitInput_ = &ownImplicitInput_;
  std::optional<ts::HeldType> expectedOutputType_;
  std::optional<utils::Text> implicitOutputMimeType_;
  AnnotationProcessorTable scopePhaseAnnotationProcessors_;
  AnnotationProcessorTable canonicalPhaseAnnotationProcessorFor_;
  AnnotationProcessorTable parsingPhaseAnnotationProcessorFor_;
  bool commonSubExpressionElimination_ = true;
  bool sealed_ = false;

  // Held while module messages are merged into the collector: a cached module's context can be
  // reached from every thread through the module's scope graph.
  std::mutex collectorLock_;
};

} // namespace korvane::parser::phase
