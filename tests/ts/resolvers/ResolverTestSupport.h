// Helpers of the tests of single resolvers: the tree nodes of a small script (compiled through the
// whole script chain with the standard library), to run under a resolver fed by literal nodes
// (FedNodeTest).
#pragma once

#include <string>
#include <vector>

#include "FedNodeTestSupport.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/phase/LibraryPipelineSupport.h"
#include "parser/phase/ParsingResult.h"
#include "scope/AstNavigator.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"
#include "ts/ScopeGraphTypeReferenceResolver.h"

namespace korvane::test {

class ResolverTest : public FedNodeTest {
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

  static parser::phase::test::LibraryPipeline& pipeline() {
    return parser::phase::test::LibraryPipeline::shared();
  }
};

} // namespace korvane::test
