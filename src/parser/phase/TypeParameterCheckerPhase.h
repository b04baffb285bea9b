// Makes every type reference of a script or module well formed before anything looks at types:
//  - the name must resolve to a type directive or a type parameter, else `InvalidTypeRef` (a name
//    that error recovery invented is let through silently, and an unresolved name is the scope
//    graph phase's business);
//  - a type parameter takes no arguments, a type directive exactly as many as it has parameters,
//    else `InvalidTypeParameterCall`;
//  - a generic type written without arguments gets one per parameter: a new `Any` reference (marked
//    injected, without location) for an unbounded parameter, and for a bounded one the bound, its
//    name re-qualified with the module that declares it («DataFormat» becomes
//    «DataFormat<zr::extension::DataFormat::Settings, zr::extension::DataFormat::Settings>»).
//
// The type references are those of the tree when the phase starts (the root navigator's index);
// the nodes it creates are not visited. When a bound was re-qualified, the navigator's node-to-scope
// map is dropped so that the phases after this one find the new names.
//
// The phase writes only into the tree being compiled. A bound declared in another tree (a cached
// module, shared by every thread) is copied before its arguments are completed.
#pragma once

#include "parser/phase/CompilationPhase.h"
#include "parser/phase/ParsingResult.h"

namespace korvane::parser::ast {
class NameIdentifier;
class TypeReferenceNode;
} // namespace korvane::parser::ast
namespace korvane::scope {
class VariableScope;
}

namespace korvane::parser::phase {

class TypeParameterCheckerPhase final : public CompilationPhase<ScopeGraphResult, ScopeGraphResult> {
 public:
  std::string_view phaseName() const override { return "TypeParameterCheckerPhase"; }

  // Checks and completes one type reference whose name is resolved from `scope`; `unit` is the
  // module that declarations found without a module source belong to. True when at least one
  // argument was built from a re-qualified bound.
  static bool injectTypeParametersOnTypeReferenceNode(const ast::NameIdentifier& unit,
                                                      const scope::VariableScope& scope,
                                                      ast::TypeReferenceNode& ref, ParsingContext& ctx);

 protected:
  PhaseResult<ScopeGraphResult> doCall(ScopeGraphResult& input, ParsingContext& ctx) const override;
};

} // namespace korvane::parser::phase
