// The runtime context: what all requests of one host-created context share. It owns the
// long-lived arena and the module manager, whose caches hold the standard-library modules that
// scripts import (the built-in ones held once for the whole process, the others loaded on demand
// into the context's own); everything else belongs to a single request.
#pragma once

#include <memory>
#include <mutex>

#include "utils/Arena.h"

namespace korvane::parser::phase {

class DefaultModuleParsingPhasesManager;
template <class In, class Out> class CompilationPhase;
struct ParsingContentInput;
class ScopeGraphResult;

// The whole script chain, from text to the tree with its scope graph.
using ScriptChain = CompilationPhase<ParsingContentInput, ScopeGraphResult>;

class RuntimeContext {
 public:
  // The work that brings a new context into service. It throws when the context cannot be used.
  using StartupWork = void (*)(RuntimeContext&);

  // Runs the start-up work; a context whose start-up throws is never handed out (the exception
  // passes to the creator). The default work loads the built-in modules.
  explicit RuntimeContext(StartupWork startup = &RuntimeContext::preloadBuiltinModules);
  RuntimeContext(const RuntimeContext&) = delete;
  RuntimeContext& operator=(const RuntimeContext&) = delete;
  ~RuntimeContext();

  // Long-lived data: cached module trees, their scopes and outcomes. Released at tear-down.
  // Allocation is not synchronised: several threads compile at once, so allocate under
  // arenaLock().
  utils::Arena& arena() { return arena_; }
  std::mutex& arenaLock() { return arenaLock_; }

  // The module manager shared by every request of this context; null until the module loading
  // subsystem installs one at start-up.
  DefaultModuleParsingPhasesManager* moduleManager() const { return moduleManager_; }
  void setModuleManager(DefaultModuleParsingPhasesManager* manager) { moduleManager_ = manager; }

  // The script chain every request of this context runs, built once with the grammar's script rule
  // when the module manager is installed; null until then. Stateless: all threads share it.
  const ScriptChain* scriptChain() const { return scriptChain_.get(); }
  void setScriptChain(std::unique_ptr<const ScriptChain> chain);

  // The default start-up work: creates the module manager, whose caches start with the built-in
  // modules parsed and scoped, so that no request pays for them. They are loaded once per process,
  // by the first context created, and shared by every context after it (sharedLibraryModules).
  // Runs here, at context creation, and never in a static constructor of the library.
  static void preloadBuiltinModules(RuntimeContext& context);

 private:
  std::mutex arenaLock_;
  utils::Arena arena_;
  DefaultModuleParsingPhasesManager* moduleManager_ = nullptr;
  std::unique_ptr<const ScriptChain> scriptChain_;
};

} // namespace korvane::parser::phase
