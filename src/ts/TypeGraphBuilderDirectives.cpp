// PLACEHOLDER until the directives, match cases and annotations of the builder land: documents
// without header effects, matches with their matched value only.
#include "parser/ast/patterns/PatternNodes.h"
#include "parser/ast/structure/DocumentNode.h"
#include "ts/TypeGraphBuilder.h"
#include "ts/TypeNode.h"

namespace korvane::ts {

using namespace parser::ast;

TypeGraphBuilder::DirectivesResult TypeGraphBuilder::processDirectives(std::span<DirectiveNode* const>,
                                                                       const ReferenceResolver&) {
  return DirectivesResult(*this);
}

void TypeGraphBuilder::processAnnotationsNodes(std::span<AnnotationNode* const>, const ReferenceResolver&) {}

void TypeGraphBuilder::traverseDocument(TypeNode* document, const DocumentNode& node,
                                        const ReferenceResolver& referenceResolver) {
  TypeNode* root = createNode(node.root, referenceResolver);
  traverseNode(*root, referenceResolver);
  join(root, document, nullptr, expectedOutput_);
}

void TypeGraphBuilder::traverseMatch(TypeNode*, const PatternMatcherNode& node,
                                     const ReferenceResolver& referenceResolver) {
  TypeNode* matched = createNode(node.lhs, referenceResolver);
  traverseNode(*matched, referenceResolver);
}

} // namespace korvane::ts
