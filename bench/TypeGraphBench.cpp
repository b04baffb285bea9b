// The type graph at growing sizes (n = 10,000 to 80,000 nodes): doubling n should about double
// the time of each operation.
// - Propagation of generated graphs: a chain (a literal node, then nodes passing its type on) and a
//   row of diamonds (a node feeding two that both feed the next), each run whole by a propagator.
//   Building the graph is not timed. The counter graphBytesPerNode is the request arena's bytes
//   for the nodes, edges and graph per node, and must stay flat. The type arena is made ready
//   before timing (pageFaults stays 0); the chain is run once more on fresh memory, where the
//   faults of the pages the run's copies fill are timed too (on a virtual machine a fault can cost
//   tens of microseconds, and the first 2 MiB or so come from blocks the thread keeps, so the
//   fresh-memory times grow faster than n until the faults dominate).
// - Pulling a chain of untyped nodes of the parent graph from one node of a sub-graph (the first
//   scheduling of the sub-graph's run): the dependency search walks the whole chain.
// - Scheduling: every node scheduled, then moved to the end once more, on one work list.
// - Lookups: every tree node found through a graph's index (built once, at the first lookup).
// - The dot dump of the chain and the diamonds after their runs (one edge label per edge).
#include <benchmark/benchmark.h>

#include <memory>
#include <span>
#include <vector>

#include "TypeBenchSupport.h"
#include "parser/ast/NameIdentifier.h"
#include "ts/NodeBaseMessageCollector.h"
#include "ts/ScalarTypes.h"
#include "ts/TarnelTypePropagator.h"
#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TarnelTypeResolver.h"
#include "ts/TypeGraph.h"
#include "ts/TypeNode.h"
#include "ts/TypeStore.h"
#include "utils/Arena.h"
#include "utils/DataGraphDotEmitter.h"

namespace {

namespace ts = korvane::ts;
using korvane::utils::Arena;

// Passes on the type of the node's first incoming edge.
class PassOn final : public ts::TarnelTypeResolver {
 public:
  ts::TarnelType* resolveReturnType(ts::TypeNode& node, ts::TarnelTypeResolutionContext&) override {
    return node.incomingEdges().empty() ? nullptr : node.incomingEdges()[0]->incomingTypeOrNull();
  }
};
PassOn passOn;

struct Built {
  std::vector<ts::TypeNode*> nodes;
  ts::TypeGraph* graph = nullptr;
};

// The graph's nodes, edges and graph in `arena`; their tree nodes (one name each) in `trees`.
class Maker {
 public:
  Maker(Arena& arena, Arena& trees) : arena(arena), trees(trees) {}
  // Each over a name of its own: nodes with one shared resolver over equal trees would be equal,
  // and the dependency search counts equal nodes as one.
  ts::TypeNode* node(ts::TarnelTypeResolver* resolver) {
    const korvane::utils::Text name = u"n" + korvane::utils::toText(++made);
    return arena.make<ts::TypeNode>(trees.make<korvane::parser::ast::NameIdentifier>(name), resolver);
  }
  void edge(ts::TypeNode* source, ts::TypeNode* target) {
    arena.make<ts::Edge>(source, target, nullptr, nullptr, true);
  }
  ts::TypeGraph* graph(const std::vector<ts::TypeNode*>& nodes, ts::TypeGraph* parent = nullptr) {
    return arena.make<ts::TypeGraph>(std::span<ts::TypeNode* const>(nodes), parent);
  }
  Arena& arena;
  Arena& trees;
  int64_t made = 0;
};

// A first node (of the type, or passing on when none), then n - 1 nodes each fed by the one
// before.
Built chain(Maker& make, int64_t n, ts::TarnelType* type, ts::TypeGraph* parent = nullptr) {
  Built out;
  out.nodes.reserve(static_cast<size_t>(n));
  out.nodes.push_back(make.node(type != nullptr ? make.arena.make<ts::LiteralTypeResolver>(type)
                                                : static_cast<ts::TarnelTypeResolver*>(&passOn)));
  for (int64_t i = 1; i < n; ++i) {
    out.nodes.push_back(make.node(&passOn));
    make.edge(out.nodes[i - 1], out.nodes[i]);
  }
  out.graph = make.graph(out.nodes, parent);
  return out;
}

// A node of the type, then diamonds: the last node feeds two, both feed the next.
Built diamonds(Maker& make, int64_t n, ts::TarnelType* type) {
  Built out;
  out.nodes.reserve(static_cast<size_t>(n));
  out.nodes.push_back(make.node(make.arena.make<ts::LiteralTypeResolver>(type)));
  while (static_cast<int64_t>(out.nodes.size()) + 3 <= n) {
    ts::TypeNode* top = out.nodes.back();
    ts::TypeNode* left = make.node(&passOn);
    ts::TypeNode* right = make.node(&passOn);
    ts::TypeNode* bottom = make.node(&passOn);
    make.edge(top, left);
    make.edge(top, right);
    make.edge(left, bottom);
    make.edge(right, bottom);
    out.nodes.insert(out.nodes.end(), {left, right, bottom});
  }
  out.graph = make.graph(out.nodes);
  return out;
}

Built chainOf(Maker& make, int64_t n, ts::TarnelType* type) {
  return chain(make, n, type);
}

void runGraph(const ts::TypeGraph& graph) {
  ts::TarnelTypeResolutionContext context(&graph);
  ts::TarnelTypePropagator propagator(context);
  ts::NodeBaseMessageCollector collector;
  propagator.run(graph, nullptr, nullptr, collector);
}

// Room made ahead in the type arena per node: a run places a copy of each node's result there
// (144 bytes for a String), with room to spare.
constexpr size_t kTypeBytesPerNode = 256;

enum class Memory {
  // The type arena is made ready before timing: the copies a run makes land in pages that are
  // mapped and touched already, so the time is the work of the operation.
  Warm,
  // The copies land in fresh pages, each faulted in during the timed part as a first request of
  // that size would.
  Fresh,
};

// Each iteration builds a graph (not timed) in fresh arenas and a fresh type store, then times
// `timed` on it; the arenas go outside the timing. Counters: graphBytesPerNode (the graph's arena
// bytes per node), and per iteration of the timed part only, pageFaults (minor faults) and
// typeBytes (bytes taken from the type arena).
template <class Build, class Timed>
void onFreshGraphs(benchmark::State& state, Build build, Timed timed, bool runFirst,
                   Memory memory = Memory::Warm) {
  const int64_t n = state.range(0);
  double graphBytes = 0;
  double faults = 0;
  double typeBytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      Arena typeArena;
      ts::TypeStore store(typeArena);
      ts::TypeStoreScope open(store);
      Arena arena;
      Arena trees;
      Maker make(arena, trees);
      const Built built = build(make, n, ts::StringType::create(u"s"));
      graphBytes = static_cast<double>(arena.bytesAllocated());
      if (runFirst)
        runGraph(*built.graph);
      if (memory == Memory::Warm)
        typeArena.prefault(static_cast<size_t>(n) * kTypeBytesPerNode);
      const size_t typeBytesBefore = typeArena.bytesAllocated();
      const long faultsBefore = korvane::bench::minorFaults();
      state.ResumeTiming();
      timed(built);
      state.PauseTiming();
      faults += static_cast<double>(korvane::bench::minorFaults() - faultsBefore);
      typeBytes += static_cast<double>(typeArena.bytesAllocated() - typeBytesBefore);
    }
    state.ResumeTiming();
  }
  state.counters["graphBytesPerNode"] = graphBytes / static_cast<double>(n);
  state.counters["pageFaults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
  state.counters["typeBytes"] = benchmark::Counter(typeBytes, benchmark::Counter::kAvgIterations);
  state.SetComplexityN(n);
}

void propagate(const Built& built) {
  runGraph(*built.graph);
  benchmark::DoNotOptimize(built.nodes.back()->incomingType());
}

void dump(const Built& built) {
  benchmark::DoNotOptimize(korvane::utils::DataGraphDotEmitter::toDot(*built.graph));
}

void BM_PropagateChain(benchmark::State& state) {
  onFreshGraphs(state, chainOf, propagate, false);
}
void BM_PropagateDiamonds(benchmark::State& state) {
  onFreshGraphs(state, diamonds, propagate, false);
}
void BM_PropagateChainFreshMemory(benchmark::State& state) {
  onFreshGraphs(state, chainOf, propagate, false, Memory::Fresh);
}
void BM_DumpChain(benchmark::State& state) {
  onFreshGraphs(state, chainOf, dump, true);
}
void BM_DumpDiamonds(benchmark::State& state) {
  onFreshGraphs(state, diamonds, dump, true);
}

// A chain of untyped nodes in the parent graph, its last node feeding the one node of a sub-graph.
Built pulledChain(Maker& make, int64_t n, ts::TarnelType*) {
  Built parent = chain(make, n, nullptr);
  ts::TypeNode* waiting = make.node(&passOn);
  make.edge(parent.nodes.back(), waiting);
  Built out;
  out.nodes = {waiting};
  out.graph = make.graph(out.nodes, parent.graph);
  return out;
}

void BM_PullChainAcrossGraphs(benchmark::State& state) {
  onFreshGraphs(
      state, pulledChain,
      [](const Built& built) {
        ts::TarnelTypeResolutionContext context(built.graph);
        ts::TarnelTypePropagator propagator(context);
        ts::NodeBaseMessageCollector collector;
        ts::TarnelTypeResolutionContext::ExecutorFrame frame(
            context, {built.graph, &propagator, nullptr, nullptr, &collector});
        propagator.scheduleNodes(built.nodes);
        benchmark::DoNotOptimize(propagator.scheduledCount());
      },
      false);
}

void BM_ScheduleNode(benchmark::State& state) {
  onFreshGraphs(
      state, chainOf,
      [](const Built& built) {
        ts::TarnelTypeResolutionContext context(built.graph);
        ts::TarnelTypePropagator propagator(context);
        for (ts::TypeNode* node : built.nodes)
          propagator.scheduleNode(*node);
        for (ts::TypeNode* node : built.nodes)
          propagator.scheduleNode(*node); // each moves to the end
        benchmark::DoNotOptimize(propagator.scheduledCount());
      },
      false);
}

void BM_FindLocalNode(benchmark::State& state) {
  onFreshGraphs(
      state, chainOf,
      [](const Built& built) {
        size_t found = 0;
        for (ts::TypeNode* node : built.nodes)
          found += built.graph->findLocalNode(node->astNode()) == node;
        benchmark::DoNotOptimize(found);
      },
      false);
}

#define SIZES                                                                                                \
  Arg(10000)->Arg(20000)->Arg(40000)->Arg(80000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_PropagateChain)->SIZES;
BENCHMARK(BM_PropagateDiamonds)->SIZES;
BENCHMARK(BM_PropagateChainFreshMemory)->SIZES;
BENCHMARK(BM_PullChainAcrossGraphs)->SIZES;
BENCHMARK(BM_ScheduleNode)->SIZES;
BENCHMARK(BM_FindLocalNode)->SIZES;
BENCHMARK(BM_DumpChain)->SIZES;
BENCHMARK(BM_DumpDiamonds)->SIZES;

} // namespace
