// Helpers of the type-graph tests: type nodes over small trees (one name node each, at a location
// of its own), literal nodes, labelled edges, graphs, a run under one executor frame with a
// per-node message collector, and the results read back as texts.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "parser/Message.h"
#include "parser/ast/NameIdentifier.h"
#include "ts/EdgeLabels.h"
#include "ts/NodeBaseMessageCollector.h"
#include "ts/TarnelType.h"
#include "ts/TarnelTypePropagator.h"
#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TarnelTypeResolver.h"
#include "ts/TypeGraph.h"
#include "ts/TypeHelper.h"
#include "ts/TypeHelperProvider.h"
#include "ts/TypeNode.h"
#include "ts/TypeTestSupport.h"

namespace korvane::test {

// A resolver whose answer a test writes as a function of the node and the context.
class FunctionResolver final : public ts::TarnelTypeResolver {
 public:
  using Answer = std::function<ts::TarnelType*(ts::TypeNode&, ts::TarnelTypeResolutionContext&)>;
  explicit FunctionResolver(Answer answer) : answer_(std::move(answer)) {}
  ts::TarnelType* resolveReturnType(ts::TypeNode& node, ts::TarnelTypeResolutionContext& context) override {
    return answer_(node, context);
  }

 private:
  Answer answer_;
};

// The parsing context of the tests' runs: the shared type helper.
class TestParsingContext final : public ts::TypeHelperProvider {
 public:
  const ts::TypeHelper& typeHelper() const override { return ts::TypeHelper::instance(); }
  utils::Text toString() const override { return u"ParsingContext(test)"; }
};

class TypeGraphTest : public TypeTest {
 protected:
  // A name node `name` at [start, start + 1), or at a location of its own (offsets 10, 20, ...)
  // when no start is given.
  parser::ast::NameIdentifier* tree(const char* name, int32_t start = -1) {
    auto* node = arena.make<parser::ast::NameIdentifier>(u16(name));
    if (start < 0)
      start = 10 * ++trees_;
    node->setLocation(&at(start, start + 1));
    return node;
  }

  ts::TypeNode* node(ts::TarnelTypeResolver* resolver, const parser::ast::AstNode* astNode = nullptr) {
    return arena.make<ts::TypeNode>(astNode != nullptr ? astNode : tree("n"), resolver);
  }
  ts::TypeNode* node(FunctionResolver::Answer answer, const parser::ast::AstNode* astNode = nullptr) {
    return node(resolver(std::move(answer)), astNode);
  }
  ts::TypeNode* literal(ts::TarnelType* type, const parser::ast::AstNode* astNode = nullptr) {
    return node(arena.make<ts::LiteralTypeResolver>(type), astNode);
  }
  FunctionResolver* resolver(FunctionResolver::Answer answer) {
    resolvers_.push_back(std::make_unique<FunctionResolver>(std::move(answer)));
    return resolvers_.back().get();
  }
  // A resolver passing on the type of the node's first incoming edge (none while it has none).
  FunctionResolver* passOn() {
    return resolver([](ts::TypeNode& n, ts::TarnelTypeResolutionContext&) -> ts::TarnelType* {
      return n.incomingEdges().empty() ? nullptr : n.incomingEdges()[0]->incomingTypeOrNull();
    });
  }

  ts::Edge* edge(ts::TypeNode* source, ts::TypeNode* target, const ts::EdgeLabel* label = nullptr,
                 ts::TarnelType* expected = nullptr, bool supportsCoercion = true) {
    return arena.make<ts::Edge>(source, target, label, expected, supportsCoercion);
  }
  ts::TypeGraph* graph(std::initializer_list<ts::TypeNode*> nodes, ts::TypeGraph* parent = nullptr) {
    std::vector<ts::TypeNode*> list(nodes);
    return arena.make<ts::TypeGraph>(std::span<ts::TypeNode* const>(list), parent);
  }

  // The executor frame of `propagator` over the graph, the test parsing context and the collector.
  ts::TarnelTypeResolutionContextValues frameOf(const ts::TypeGraph* g,
                                                ts::BaseTarnelTypePropagator* propagator) {
    return {g, propagator, nullptr, &parsingContext, &collector};
  }
  // A whole run of the graph on the fixture's context.
  void run(ts::TypeGraph* g) {
    ts::TarnelTypePropagator propagator(context);
    propagator.run(*g, nullptr, &parsingContext, collector);
  }

  // The node's result as the type printer's default text; "none" without one.
  static std::string typeText(const ts::TypeNode* n) {
    return n->incomingType() == nullptr ? "none" : u8(n->incomingType()->toString());
  }
  // The collector's errors, then its warnings: "error: " or "warning: ", the message text and
  // " @" the start offset.
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& e : collector.nodeErrors())
      out.push_back("error: " + u8(e.message->message()) + " @" +
                    std::to_string(e.location->startPosition.index()));
    for (const auto& e : collector.nodeWarnings())
      out.push_back("warning: " + u8(e.message->message()) + " @" +
                    std::to_string(e.location->startPosition.index()));
    return out;
  }

  ts::TarnelTypeResolutionContext context;
  ts::NodeBaseMessageCollector collector;
  TestParsingContext parsingContext;

 private:
  std::vector<std::unique_ptr<FunctionResolver>> resolvers_;
  int32_t trees_ = 0;
};

} // namespace korvane::test
