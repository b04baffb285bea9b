// Shared by the type-graph benchmarks: a generated script compiled once through the library's
// script chain (with the host input names given), kept with its request store for the whole run,
// so that each iteration builds and propagates a graph over the same tree.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "parser/MappingParser.h"
#include "parser/MessageCollector.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/phase/ParsingContext.h"
#include "parser/phase/ParsingResult.h"
#include "parser/phase/RuntimeContext.h"
#include "qxl/CompileDriver.h"
#include "ts/NodeBaseMessageCollector.h"
#include "ts/TarnelTypePropagator.h"
#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TypeGraph.h"
#include "ts/TypeStore.h"
#include "utils/Arena.h"

namespace korvane::bench {

// One runtime context for every type-graph benchmark of the process.
inline parser::phase::RuntimeContext& typeGraphBenchContext() {
  static parser::phase::RuntimeContext* context = new parser::phase::RuntimeContext();
  return *context;
}

struct CompiledScript {
  utils::Arena arena;
  std::unique_ptr<ts::TypeStore> store;
  parser::phase::ParsingContext* context = nullptr;
  const parser::ast::DocumentNode* document = nullptr;
  const scope::ScopesNavigator* navigator = nullptr;
  std::vector<utils::Text> inputs;
};

// `text` compiled with the host inputs `inputs`; null when it does not compile.
inline std::unique_ptr<CompiledScript> compileScript(const std::string& text,
                                                     std::vector<utils::Text> inputs) {
  auto c = std::make_unique<CompiledScript>();
  c->inputs = std::move(inputs);
  c->store = std::make_unique<ts::TypeStore>(c->arena);
  ts::TypeStoreScope open(*c->store);
  parser::phase::RuntimeContext& runtime = typeGraphBenchContext();
  c->context = &qxl::requestParsingContext(runtime, c->arena, c->inputs);
  const auto* resource = c->arena.make<parser::phase::TarnelResource>(c->context->nameIdentifier().name,
                                                                      utils::utf8ToUtf16(text));
  const auto outcome = parser::MappingParser::parse(*runtime.scriptChain(), *resource, *c->context);
  if (c->context->messageCollector().hasErrors() || !outcome.hasResult())
    return nullptr;
  c->document = parser::ast::cast<parser::ast::DocumentNode>(outcome.getResult().astNode);
  c->navigator = outcome.getResult().scope;
  return c;
}

// Propagates `graph`, built over `c`'s tree, until every node that can be typed is; `provider`, when
// given, types function bodies per call.
inline void propagateGraph(const CompiledScript& c, const ts::TypeGraph& graph,
                           ts::FunctionSubGraphProvider* provider = nullptr) {
  ts::TarnelTypeResolutionContext resolution(&graph, provider);
  ts::TarnelTypePropagator propagator(resolution);
  ts::NodeBaseMessageCollector collector;
  propagator.run(graph, c.navigator, c.context, collector);
}

} // namespace korvane::bench
