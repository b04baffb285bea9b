#include "ts/FunctionSubGraphs.h"

#include <span>

#include "parser/ast/functions/FunctionNode.h"
#include "ts/FunctionTypes.h"
#include "ts/PlainTypes.h"
#include "ts/TarnelTypePropagator.h"
#include "ts/TypeGraph.h"
#include "ts/TypeGraphBuilder.h"
#include "ts/TypeHash.h"
#include "ts/TypeLimits.h"
#include "ts/TypeNode.h"

namespace korvane::ts {

FunctionSubGraphs::~FunctionSubGraphs() = default;

size_t FunctionSubGraphs::KeyHash::operator()(const Key& key) const {
  hashing::ProductHasher hasher;
  hasher.add(hashing::identityHash(key.function)).add(hashing::identityHash(key.graph));
  for (const TarnelType* type : key.types)
    hasher.add(type != nullptr ? static_cast<uint32_t>(type->hashCode()) : 0u);
  return static_cast<uint32_t>(hasher.finish());
}

bool FunctionSubGraphs::KeyEqual::operator()(const Key& a, const Key& b) const {
  if (a.function != b.function || a.graph != b.graph || a.types.size() != b.types.size())
    return false;
  for (size_t i = 0; i < a.types.size(); ++i)
    if (a.types[i] != b.types[i] && (a.types[i] == nullptr || !a.types[i]->equals(b.types[i])))
      return false;
  return true;
}

namespace {

// Restores the nesting count however the nested run ends (a type limit ends the whole run).
class SubGraphNestingLevel {
 public:
  explicit SubGraphNestingLevel(int32_t& nesting) : nesting_(nesting) { ++nesting_; }
  ~SubGraphNestingLevel() { --nesting_; }
  SubGraphNestingLevel(const SubGraphNestingLevel&) = delete;
  SubGraphNestingLevel& operator=(const SubGraphNestingLevel&) = delete;

 private:
  int32_t& nesting_;
};

// A body that waits on calls of its own function starts from Nothing: a call that has not returned
// yet contributes nothing, and the loop through the calls settles as any loop of the graph does.
void startFromNothing(const TypeGraph& graph, const parser::ast::AstNode* bodyNode,
                      TarnelTypeResolutionContext& context) {
  TypeNode* body = graph.findLocalNode(bodyNode);
  if (body == nullptr || body->parentGraph() != &graph || body->incomingType() != nullptr)
    return;
  TarnelType* nothing = NothingType::create();
  body->setIncomingType(nothing);
  const EdgeList& outgoing = body->outgoingEdges();
  for (size_t i = 0; i < outgoing.size(); ++i)
    outgoing[i]->propagateType(nothing, context);
}

} // namespace

const TypeGraph* FunctionSubGraphs::functionSubGraphFor(const DynamicReturnType& function,
                                                        const TypeList& parameterTypes,
                                                        TarnelTypeResolutionContext& context) {
  const parser::ast::FunctionNode* literal = function.node;
  if (literal == nullptr || literal->body == nullptr || function.typeGraph == nullptr ||
      function.scope == nullptr || !context.hasCurrentFrame())
    return nullptr;
  // Copied: the nested run pushes a frame of its own onto the same stack.
  const TarnelTypeResolutionContextValues outer = context.currentFrame();
  if (outer.pc == nullptr)
    return nullptr;

  // The literal's own node inside a sub-graph made for it types the literal once more; its body is
  // the one being typed already, so that node gets none (a request would start a sub-graph below
  // each sub-graph).
  if (const auto* madeFor = madeFor_.find(function.typeGraph); madeFor != nullptr && *madeFor == literal)
    return nullptr;

  Key key{literal, function.typeGraph, parameterTypes};
  if (auto found = memo_.find(key); found != memo_.end()) {
    Entry& known = found->second;
    // A request from inside the run waits for its end; after it, an untyped body can only be
    // waiting on the calls that ask for it again.
    if (known.running)
      known.reentered = true;
    else
      startFromNothing(*known.graph, literal->body, context);
    return known.graph;
  }
  if (nesting_ >= MAX_NESTING || !TypeDepthGuard::roomFor(1, STACK_PER_NESTING))
    return nullptr;

  // Entries stay where they are while the map grows (a nested request adds its own).
  Entry& entry = memo_.emplace(std::move(key), Entry{}).first->second;
  // The graphs of the run are the run's own: the literal's graph takes the new one as a sub-graph.
  TypeGraphBuilder builder(arena_, *outer.pc, *function.scope, const_cast<TypeGraph*>(function.typeGraph));
  TypeGraph* graph = builder.build(*literal, parameterTypes, function.resolver);
  entry.graph = graph;
  entry.running = true;
  madeFor_.insertOrAssign(graph, literal);
  {
    SubGraphNestingLevel level(nesting_);
    TarnelTypePropagator propagator(context);
    TarnelTypeResolutionContext::ExecutorFrame frame(
        context, {graph, &propagator, function.scope, outer.pc, outer.nbmc});
    propagator.scheduleNodes(std::span<TypeNode* const>(graph->nodes().data(), graph->nodes().size()));
    propagator.runScheduled();
    if (entry.reentered) {
      startFromNothing(*graph, literal->body, context);
      propagator.runScheduled();
    }
  }
  entry.running = false;
  return graph;
}

} // namespace korvane::ts
