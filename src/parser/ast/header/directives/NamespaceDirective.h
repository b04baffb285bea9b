// The namespace directive `ns prefix uri`: binds a prefix to a namespace URI.
#pragma once

#include "parser/ast/NameIdentifier.h"
#include "parser/ast/header/DirectiveNode.h"
#include "parser/ast/structure/LiteralNodes.h"

namespace korvane::parser::ast {

class NamespaceDirective final : public DirectiveNode {
 public:
  KORVANE_NODE_CLASS(NamespaceDirective)
  NamespaceDirective(utils::Arena& arena, NameIdentifier* prefix, UriNode* uri,
                     NodeSpan<AnnotationNode> codeAnnotations)
      : DirectiveNode(KIND, arena, codeAnnotations), prefix(prefix), uri(uri) {}

  utils::TextView name() const override { return u"ns"; }
  void appendChildren(NodeList& out) const override {
    out.push_back(prefix);
    out.push_back(uri);
    appendAnnotations(out);
  }

  NameIdentifier* prefix; // a placeholder name when it is missing
  UriNode* uri;           // the missing-URI placeholder when it is missing

 protected:
  bool shallowEquals(const AstNode& other) const override {
    return sameAnnotationCount(static_cast<const NamespaceDirective&>(other));
  }
  void appendFieldStrings(std::vector<utils::Text>& out, int depth) const override {
    out.push_back(fieldString(prefix, depth));
    out.push_back(fieldString(uri, depth));
    appendAnnotationsString(out, depth);
  }
};

} // namespace korvane::parser::ast
