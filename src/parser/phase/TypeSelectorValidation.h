// Checks that every type selection (`User.name`) selects a key that the type selected from has.
//
// A selection without a prefix from a type named alone whose declaration is an object type node
// written with that key (and no prefix) is correct without a type value: it is found among the
// declaration's keys. Every other selector's type selected from is converted into a type value
// with the root scope's reference resolver (a type named alone is read as its declared value, and the steps
// of a chain of selections from one as the properties' values they select, converted only for a message); it
// is then followed through references, union members (each must have the key) and resolved intersections down
// to object types, whose properties are searched for the key. A key that is not found, a type that is not an
// object, and a key written as an interpolated string are errors. The chase keeps the targets met on its
// current path, so cyclic and recursive types end: an alias cycle (only references between two meetings of a
// target) selects from no object and is an error; a cycle through a union or intersection member adds
// nothing.
//
// The phase records errors only, never changes the tree and always passes its input on. It holds
// no state. A written type the conversion does not accept ends the compilation with the
// conversion's own failure.
#pragma once

#include "parser/phase/CompilationPhase.h"
#include "parser/phase/ParsingResult.h"

namespace korvane::parser::phase {

class TypeSelectorValidation final : public CompilationPhase<ScopeGraphResult, ScopeGraphResult> {
 public:
  std::string_view phaseName() const override { return "TypeSelectorValidation"; }

 protected:
  PhaseResult<ScopeGraphResult> doCall(ScopeGraphResult& input, ParsingContext& ctx) const override;
};

} // namespace korvane::parser::phase
