// The header of a script or of a `do` block: its directives in source order.
#pragma once

#include "parser/ast/AstNode.h"

namespace korvane::utils {
class Arena;
}

namespace korvane::parser::ast {

class DirectiveNode;

class HeaderNode final : public ContainerAstNode {
 public:
  KORVANE_NODE_CLASS(HeaderNode)
  using TakesItsArena = void;
  HeaderNode(utils::Arena& arena, NodeSpan<DirectiveNode> directives)
      : ContainerAstNode(KIND), directives(arena, directives) {}

  // The header of a `do` block written without "---": no directives, the header marked injected.
  static HeaderNode* emptyHeader(utils::Arena& arena);
  // The header of a script written without "---": one default version directive, the directive
  // marked injected (not the header, not the version numbers).
  static HeaderNode* withVersion(utils::Arena& arena);

  void appendChildren(NodeList& out) const override;

  // Phases replace the whole list (implicit imports append, implicit inputs go in front). The
  // span of a header without location of its own is computed once and kept afterwards.
  NodeSeq<DirectiveNode> directives;

 protected:
  bool shallowEquals(const AstNode& other) const override {
    return directives.size() == static_cast<const HeaderNode&>(other).directives.size();
  }
  size_t shallowHash() const override { return directives.size(); }
  void appendFieldStrings(std::vector<utils::Text>& out, int depth) const override;
};

class DirectiveNode;
class NameIdentifier;

// The name a var, ns, type or input directive declares; null for other directives.
const NameIdentifier* declaredVariableName(const DirectiveNode* directive);

} // namespace korvane::parser::ast
