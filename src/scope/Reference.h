// A resolved name: the declaring name node, the scope whose declarations hold it and, when the
// declaration was reached through an import or a module-qualified name, that module's name.
#pragma once

#include <cstddef>
#include <memory>

#include "utils/Text.h"

namespace korvane::parser::ast {
class NameIdentifier;
}

namespace korvane::scope {

class VariableScope;

class Reference {
 public:
  Reference(const parser::ast::NameIdentifier* referencedNode, const VariableScope* scope)
      : referencedNode(referencedNode), scope(scope) {}
  // A module name that lives elsewhere (a node of a tree that outlives the reference).
  Reference(const parser::ast::NameIdentifier* referencedNode, const VariableScope* scope,
            const parser::ast::NameIdentifier* moduleSource)
      : referencedNode(referencedNode), scope(scope), moduleSource(moduleSource) {}
  // A module name made for this reference (the qualifier of a fully qualified name), kept alive by
  // the reference and its copies.
  Reference(const parser::ast::NameIdentifier* referencedNode, const VariableScope* scope,
            std::shared_ptr<const parser::ast::NameIdentifier> ownModuleSource)
      : referencedNode(referencedNode), scope(scope), moduleSource(ownModuleSource.get()),
        ownModuleSource_(std::move(ownModuleSource)) {}

  // The same declaration and scope reached through the named module (replacing any module source).
  Reference withModule(const parser::ast::NameIdentifier* module) const {
    return {referencedNode, scope, module};
  }
  Reference withModule(std::shared_ptr<const parser::ast::NameIdentifier> module) const {
    return {referencedNode, scope, std::move(module)};
  }

  // The fully qualified name by which the mapping list names a function: the module source, else
  // the name of the compilation the scope belongs to, then "::" and the declared name (no loader).
  // A script's own f gives anonymous::f; upper reached through an import of zr::Core gives
  // zr::Core::upper.
  utils::Text fqnReferenceName() const;
  // The same name written over `into` (its block is reused: no allocation once it is large enough).
  void writeFqnReferenceName(utils::Text& into) const;

  // Equal declared names (text and loader), the same scope object and equal module sources.
  bool operator==(const Reference& other) const;
  size_t hash() const;
  // "Reference(" name "," scope "," module or "None" ")".
  utils::Text toString() const;

  const parser::ast::NameIdentifier* referencedNode;
  const VariableScope* scope;
  const parser::ast::NameIdentifier* moduleSource = nullptr; // optional

 private:
  std::shared_ptr<const parser::ast::NameIdentifier> ownModuleSource_;
};

} // namespace korvane::scope
