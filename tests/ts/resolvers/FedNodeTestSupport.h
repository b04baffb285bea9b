// One resolver's node fed by literal nodes: each input a literal node of a type, joined to the
// node by an edge with the input's label (null: unlabelled), in order. The node runs in a graph of
// its own; its answer is read back as the type printer's default text.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "../TypeGraphTestSupport.h"
#include "ts/TypeGraph.h"

namespace korvane::test {

class FedNodeTest : public TypeGraphTest {
 protected:
  struct Input {
    const ts::EdgeLabel* label; // null: unlabelled
    ts::TarnelType* type;
  };

  // The node of `resolver` over `tree` (a name node of its own when null), fed by the inputs.
  ts::TypeNode* fed(ts::TarnelTypeResolver& resolver, const std::vector<Input>& inputs,
                    const parser::ast::AstNode* tree = nullptr) {
    ts::TypeNode* target = node(&resolver, tree);
    std::vector<ts::TypeNode*> nodes;
    for (const Input& input : inputs) {
      nodes.push_back(literal(input.type));
      edge(nodes.back(), target, input.label);
    }
    nodes.push_back(target);
    graph_ = arena.make<ts::TypeGraph>(std::span<ts::TypeNode* const>(nodes), nullptr);
    return target;
  }
  // The fed node after a run of its graph.
  ts::TypeNode* ran(ts::TarnelTypeResolver& resolver, const std::vector<Input>& inputs,
                    const parser::ast::AstNode* tree = nullptr) {
    ts::TypeNode* target = fed(resolver, inputs, tree);
    run(graph_);
    return target;
  }
  // The fed node's answer after a run: its type as text, "none" without one, followed by
  // " (optional)" when the type carries the optional flag (the printer does not show it).
  std::string answer(ts::TarnelTypeResolver& resolver, const std::vector<Input>& inputs,
                     const parser::ast::AstNode* tree = nullptr) {
    const ts::TypeNode* target = ran(resolver, inputs, tree);
    const bool optional = target->incomingType() != nullptr && target->incomingType()->isOptional();
    return typeText(target) + (optional ? " (optional)" : "");
  }
  // The resolver asked once on a node whose inputs come from nodes that have not run: every edge
  // is there but carries no type.
  ts::TarnelType* askUntyped(ts::TarnelTypeResolver& resolver,
                             const std::vector<const ts::EdgeLabel*>& labels) {
    ts::TypeNode* target = node(&resolver);
    for (const ts::EdgeLabel* label : labels)
      edge(node(passOn()), target, label);
    return resolver.resolveReturnType(*target, context);
  }

 private:
  ts::TypeGraph* graph_ = nullptr;
};

} // namespace korvane::test
