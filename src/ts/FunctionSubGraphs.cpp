#include "ts/FunctionSubGraphs.h"

#include <algorithm>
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

namespace {

uint32_t keyHash(const parser::ast::FunctionNode* function, const TypeGraph* literalGraph,
                 const TypeList& types) {
  hashing::ProductHasher hasher;
  hasher.add(hashing::identityHash(function)).add(hashing::identityHash(literalGraph));
  for (const TarnelType* type : types)
    hasher.add(type != nullptr ? static_cast<uint32_t>(type->hashCode()) : 0u);
  return static_cast<uint32_t>(hasher.finish());
}

bool sameTypes(std::span<TarnelType* const> a, const TypeList& b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && (a[i] == nullptr || !a[i]->equals(b[i])))
      return false;
  return true;
}

} // namespace

FunctionSubGraphs::Entry* FunctionSubGraphs::find(uint32_t hash, const parser::ast::FunctionNode* function,
                                                  const TypeGraph* literalGraph,
                                                  const TypeList& types) const {
  if (memo_.empty())
    return nullptr;
  const size_t mask = memo_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = memo_[i];
    if (slot.entry == nullptr)
      return nullptr;
    if (slot.hash == hash && slot.entry->function == function && slot.entry->literalGraph == literalGraph &&
        sameTypes(slot.entry->types, types))
      return slot.entry;
  }
}

void FunctionSubGraphs::insert(Entry* entry) {
  // At most half full: probe sequences stay short.
  if (2 * (made_ + 1) > memo_.size()) {
    std::vector<Slot> old(memo_.empty() ? 16 : memo_.size() * 2);
    old.swap(memo_);
    const size_t mask = memo_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.entry == nullptr)
        continue;
      size_t i = slot.hash & mask;
      while (memo_[i].entry != nullptr)
        i = (i + 1) & mask;
      memo_[i] = slot;
    }
  }
  const size_t mask = memo_.size() - 1;
  size_t i = entry->hash & mask;
  while (memo_[i].entry != nullptr)
    i = (i + 1) & mask;
  memo_[i] = Slot{entry->hash, entry};
  ++made_;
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

  // The literal's own node inside a sub-graph built for it types the literal once more; its body is
  // the one being typed already, so that node gets none (a request would start a sub-graph below
  // each sub-graph). The graph names the literal it was built for.
  if (function.typeGraph->parentGraph() != nullptr && function.typeGraph->root() == literal)
    return nullptr;

  const uint32_t hash = keyHash(literal, function.typeGraph, parameterTypes);
  if (Entry* known = find(hash, literal, function.typeGraph, parameterTypes)) {
    // A request from inside the run waits for its end; after it, an untyped body can only be
    // waiting on the calls that ask for it again.
    if (known->running)
      known->reentered = true;
    else
      startFromNothing(*known->graph, literal->body, context);
    return known->graph;
  }
  if (nesting_ >= MAX_NESTING || !TypeDepthGuard::roomFor(1, STACK_PER_NESTING))
    return nullptr;

  // Entries stay where they are while the memo grows (a nested request adds its own).
  TarnelType** types = nullptr;
  if (!parameterTypes.empty()) {
    types = static_cast<TarnelType**>(
        arena_.allocate(sizeof(TarnelType*) * parameterTypes.size(), alignof(TarnelType*)));
    std::copy(parameterTypes.begin(), parameterTypes.end(), types);
  }
  Entry* made = arena_.make<Entry>(Entry{literal, function.typeGraph,
                                         std::span<TarnelType* const>(types, parameterTypes.size()), hash,
                                         nullptr, false, false});
  insert(made);
  Entry& entry = *made;
  // The graphs of the run are the run's own: the literal's graph takes the new one as a sub-graph.
  TypeGraphBuilder builder(arena_, *outer.pc, *function.scope, const_cast<TypeGraph*>(function.typeGraph));
  TypeGraph* graph = builder.build(*literal, parameterTypes, function.resolver, &scratch_);
  entry.graph = graph;
  entry.running = true;
  {
    SubGraphNestingLevel level(nesting_);
    TarnelTypePropagator propagator(context);
    TarnelTypeResolutionContext::ExecutorFrame frame(
        context, {graph, &propagator, function.scope, outer.pc, outer.nbmc});
    propagator.scheduleNodes(*graph);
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
