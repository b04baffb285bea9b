// What the tree queries need of the scope graph: the declaration a name resolves to. The scope
// graph implements it; the tree library depends on this interface only.
#pragma once

namespace korvane::parser::ast {

class NameIdentifier;
class VariableReferenceNode;

class ReferenceResolver {
 public:
  virtual ~ReferenceResolver() = default;
  // The declaring name node of what the reference refers to (resolved in the reference's innermost
  // scope), or null when the reference has no scope or does not resolve. Reports no error.
  virtual const NameIdentifier* resolveReference(const VariableReferenceNode& reference) const = 0;
  // The declaring name node the name node resolves to (in the name's innermost scope), or null for
  // a name outside the resolver's tree or one that does not resolve. Reports no error.
  virtual const NameIdentifier* resolveVariable(const NameIdentifier& name) const = 0;
};

} // namespace korvane::parser::ast
