// What a compilation needs of the module manager shared by all requests of a runtime context: the
// parse outcome and the scope outcome of a module, each loaded on first request and cached.
#pragma once

#include <optional>

#include "parser/phase/PhaseResult.h"

namespace korvane::parser::ast {
class NameIdentifier;
}

namespace korvane::ts {
class TypeResolutionLock;
}

namespace korvane::parser::phase {

class ParsingContext;
class ParsingResultWithDummyScopeNavigator;
class ScopeGraphResult;

class ModuleParsingPhasesManager {
 public:
  virtual ~ModuleParsingPhasesManager() = default;

  // The module's tree after its canonical phases, loaded in a child of ctx when not cached yet;
  // none when no source exists; a result without value when the module failed. The cached object
  // itself: callers merge its messages into their own collector and change nothing else.
  virtual std::optional<PhaseResult<ParsingResultWithDummyScopeNavigator>>
  parseModule(const ast::NameIdentifier& name, ParsingContext& ctx) = 0;
  // The module's tree with its scope graph; parses the module first when needed. Same shapes.
  virtual std::optional<PhaseResult<ScopeGraphResult>> scopeCheckModule(const ast::NameIdentifier& name,
                                                                        ParsingContext& ctx) = 0;
  // The lock under which the type resolvers of the modules this manager loads fill their maps; a
  // phase of a module's chain that resolves types makes the module's resolver with it. Null for a
  // manager whose modules resolve no types.
  virtual ts::TypeResolutionLock* typeResolutionLock() { return nullptr; }
};

} // namespace korvane::parser::phase
