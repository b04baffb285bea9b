// The sub-graphs of one type-graph run: the body of a function literal whose result is computed per
// call (a DynamicReturnType), typed for the parameter types of a call.
//
// A request builds the literal with a TypeGraphBuilder below the graph that holds the literal's
// node, with the scope navigator and the reference resolver the dynamic return type captured, each
// parameter fixed to its type; the new graph is then propagated at once in a nested run with a
// frame of its own (its propagator, the literal's navigator, the parsing context and node message
// collector of the frame in force), so the body's node has its type when the request returns,
// unless it waits on a graph that is itself still running.
//
// Sub-graphs are kept for the run, one per (function literal, graph of the literal, parameter types
// compared by value): calls with equal argument types share one. While a sub-graph runs it is
// marked; a request for it from inside its own run (a recursive call) gets the unfinished graph,
// whose body has no type yet, and the call waits on its edge. Such a body may wait on itself
// (`fun f(n) = if (n > 0) f(n - 1) else 0`): when the run of a re-entered sub-graph leaves its body
// untyped, the body is given Nothing (a call that has not returned yet contributes nothing) and the
// run goes on until the types settle, as for any loop of the graph.
//
// Nested runs are capped: at most MAX_NESTING sub-graph runs inside one another, and none when the
// stack left to the thread would not hold one more; a call past the cap gets no sub-graph (its type
// is then Any). Together with the memo this ends every recursion through function bodies, also
// one whose argument types grow without end (`fun g(x) = g([x])`), on a 512 KiB thread.
//
// The provider belongs to the run and its thread; it lives as long as the run's context uses it.
// The graphs it makes live in the arena it is given (the request's).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TypeGraphBuilder.h"

namespace korvane::parser::ast {
class FunctionNode;
}
namespace korvane::utils {
class Arena;
}

namespace korvane::ts {

class FunctionSubGraphs final : public FunctionSubGraphProvider {
 public:
  // Sub-graph runs nested inside one another at most.
  static constexpr int32_t MAX_NESTING = 16;
  // The stack one nested run takes at most (build, propagation, call typing and the request
  // between two runs, measured on an optimised build with room to spare); a request is refused
  // when less than this is left above the type operations' reserve.
  static constexpr size_t STACK_PER_NESTING = 24 * 1024;

  explicit FunctionSubGraphs(utils::Arena& arena) : arena_(arena) {}
  ~FunctionSubGraphs();
  FunctionSubGraphs(const FunctionSubGraphs&) = delete;
  FunctionSubGraphs& operator=(const FunctionSubGraphs&) = delete;

  // The sub-graph of the literal behind `function` for `parameterTypes`: the one made earlier for
  // equal types, else a new one, propagated before it is returned. Null without a literal, its
  // graph or navigator, without a frame or parsing context on `context`, and past the cap.
  const TypeGraph* functionSubGraphFor(const DynamicReturnType& function, const TypeList& parameterTypes,
                                       TarnelTypeResolutionContext& context) override;

  // Sub-graphs made so far.
  size_t size() const { return made_; }
  // Sub-graph runs under way on the stack.
  int32_t nesting() const { return nesting_; }

 private:
  // One sub-graph with its key, in the arena beside the parameter types it copies (trivially
  // destructible: the arena frees it with the run).
  struct Entry {
    const parser::ast::FunctionNode* function;
    const TypeGraph* literalGraph; // the graph of the literal's node: a literal in a sub-graph reads its own
    std::span<TarnelType* const> types;
    uint32_t hash;
    TypeGraph* graph;
    bool running;   // its nested run is under way
    bool reentered; // requested from inside that run
  };
  // A slot of the memo: open addressing with linear probing; the key's hash beside the entry, so
  // that a probe reads another entry only when the hashes agree.
  struct Slot {
    uint32_t hash = 0;
    Entry* entry = nullptr; // null: empty
  };

  Entry* find(uint32_t hash, const parser::ast::FunctionNode* function, const TypeGraph* literalGraph,
              const TypeList& types) const;
  void insert(Entry* entry);

  utils::Arena& arena_;
  // Builds do not nest (a nested request comes from a run, after its graph is built): every
  // sub-graph is built in this one.
  TypeGraphBuilder::Scratch scratch_;
  std::vector<Slot> memo_;
  size_t made_ = 0;
  int32_t nesting_ = 0;
};

} // namespace korvane::ts
