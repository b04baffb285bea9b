// Whether a value of a written type has to be held whole before it can be read (the streaming
// check of `is`, `as` and typed match patterns), answered from the written nodes where they decide
// it: an object type with properties does; arrays, functions, literals and the built-in types do
// not; a union or an intersection does when a member does; a name of a type declared in the same
// tree, as the declaration's expression. Other nodes (names with type arguments, selections, type
// parameters, names of other modules' types) are converted and their values asked
// (TypeHelper::requiredMaterialize).
//
// The answer, and any failure, is the one of converting the whole expression and asking the value:
// every expression met is first checked as its conversion would check it (TarnelType::checkApply),
// and a cycle of declarations answers true, as the value walk's guard does. But nothing after the
// member that decides is converted: a union of thousands of object types costs no type value.
// Each declaration is checked and answered once per query object.
#pragma once

#include <cstdint>

#include "utils/PointerMap.h"

namespace korvane::parser::ast {
class TarnelTypeNode;
class TypeDirective;
class TypeReferenceNode;
} // namespace korvane::parser::ast

namespace korvane::ts {

class ScopeGraphTypeReferenceResolver;

class MaterializeQuery {
 public:
  // Converts (where it must) with the resolver, into the store current at each call.
  explicit MaterializeQuery(ScopeGraphTypeReferenceResolver& resolver) : resolver_(resolver) {}
  MaterializeQuery(const MaterializeQuery&) = delete;
  MaterializeQuery& operator=(const MaterializeQuery&) = delete;

  bool requiredMaterialize(const parser::ast::TarnelTypeNode& node);

 private:
  enum class Answer : uint8_t { Asking, No, Yes };

  bool ask(const parser::ast::TarnelTypeNode& node);
  bool askReference(const parser::ast::TypeReferenceNode& node);
  bool askDeclaration(const parser::ast::TypeDirective& directive);
  bool askValue(const parser::ast::TarnelTypeNode& node);

  ScopeGraphTypeReferenceResolver& resolver_;
  utils::PointerMap<const parser::ast::TypeDirective*, Answer> declarations_;
};

} // namespace korvane::ts
