/*
 * Builds the two injected headers, lists a header's directives for traversal and printing, and
 * finds the name a directive declares. Both factories allocate every node in the caller's arena,
 * so the header must not be used after that arena is gone.
 */
#include "parser/ast/header/HeaderNode.h"

#include "parser/ast/header/DirectiveNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/header/directives/InputOutputDirectives.h"
#include "parser/ast/header/directives/NamespaceDirective.h"
#include "parser/ast/header/directives/VersionDirective.h"
#include "utils/Arena.h"

namespace korvane::parser::ast {

HeaderNode* HeaderNode::emptyHeader(utils::Arena& arena) {
  auto* header = arena.make<HeaderNode>(NodeSpan<DirectiveNode>());
  header->annotate(arena.make<annotation::InjectedNodeAnnotation>());
  return header;
}

HeaderNode* HeaderNode::withVersion(utils::Arena& arena) {
  VersionDirective* version = VersionDirective::createDefault(arena);
  version->annotate(arena.make<annotation::InjectedNodeAnnotation>());
  DirectiveNode* const directives[] = {version}; // copied into the arena by the header
  return arena.make<HeaderNode>(NodeSpan<DirectiveNode>(directives));
}

void HeaderNode::appendChildren(NodeList& out) const {
  pushAll(out, directives);
}

// The whole list becomes one string, so a header without directives still adds one entry.
void HeaderNode::appendFieldStrings(std::vector<utils::Text>& out, int depth) const {
  out.push_back(listFieldString(directives, depth));
}

const NameIdentifier* declaredVariableName(const DirectiveNode* directive) {
  switch (directive->kind()) {
  case Kind::VarDirective:
    return cast<VarDirective>(directive)->variable;
  case Kind::NamespaceDirective:
    return cast<NamespaceDirective>(directive)->prefix;
  case Kind::TypeDirective:
    return cast<TypeDirective>(directive)->variable;
  case Kind::InputDirective:
    return cast<InputDirective>(directive)->variable;
  // Function and annotation directives end up here too, although they carry a name; a caller that
  // needs it must read it from the node itself.
  default:
    return nullptr;
  }
}

} // namespace korvane::parser::ast
