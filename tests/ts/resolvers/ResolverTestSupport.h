// Helpers of the tests of single resolvers: the tree nodes of a small script (compiled through the
// whole script chain with the standard library), and a node of that tree run under its resolver,
// fed by literal nodes over labelled or unlabelled edges, as the graph builder joins them.
#pragma once

#include <string>
#include <vector>

#include "parser/ast/structure/DocumentNode.h"
#include "parser/phase/LibraryPipelineSupport.h"
#include "parser/phase/ParsingResult.h"
#include "scope/AstNavigator.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"
#include "ts/ScopeGraphTypeReferenceResolver.h"
#include "ts/TypeGraphTestSupport.h"

namespace korvane::test {

class ResolverTest : public TypeGraphTest {
 protected:
  struct Script {
    const parser::ast::AstNode* root = nullptr; // the body expression
    const scope::ScopesNavigator* navigator = nullptr;

    // The first node of exactly this kind, in the tree's discovery order; null without one.
    const parser::ast::AstNode* first(parser::ast::Kind kind) const {
      if (navigator == nullptr)
        return nullptr;
      auto all = navigator->rootScope().astNavigator().allWithType(kind);
      return all.empty() ? nullptr : all[0];
    }
    // The resolver of type names the graph builder hands over for this tree.
    ts::TarnelTypeReferenceResolver& typeReferenceResolver() const {
      return ts::referenceResolverOf(*navigator);
    }
  };

  // `header` and `body` compiled as one script ("header\n---\nbody", or the body alone).
  static Script compile(const std::string& header, const std::string& body) {
    auto result = pipeline().compile(header.empty() ? body : header + "\n---\n" + body);
    EXPECT_TRUE(result.hasResult()) << header << "\n---\n"
                                    << body << "\n"
                                    << ::testing::PrintToString(pipeline().messages());
    if (!result.hasResult())
      return {};
    const auto& scoped = result.getResult();
    return {parser::ast::cast<parser::ast::DocumentNode>(scoped.astNode)->root, scoped.scope};
  }

  // One input of a node: a literal node of `type` over a tree node of its own, joined to the node
  // by an edge with the label (null: unlabelled).
  struct Input {
    const ts::EdgeLabel* label;
    ts::TarnelType* type;
  };
  // A node over `tree` with the resolver, fed by the inputs in order, run in a graph of its own.
  ts::TypeNode* runNode(ts::TarnelTypeResolver* resolver, const parser::ast::AstNode* tree,
                        const std::vector<Input>& inputs) {
    ts::TypeNode* target = node(resolver, tree);
    std::vector<ts::TypeNode*> nodes;
    for (const Input& input : inputs) {
      ts::TypeNode* source = literal(input.type);
      edge(source, target, input.label);
      nodes.push_back(source);
    }
    nodes.push_back(target);
    run(arena.make<ts::TypeGraph>(std::span<ts::TypeNode* const>(nodes), nullptr));
    return target;
  }

 private:
  static parser::phase::test::LibraryPipeline& pipeline() {
    static parser::phase::test::LibraryPipeline* const shared = new parser::phase::test::LibraryPipeline();
    return *shared;
  }
};

} // namespace korvane::test
