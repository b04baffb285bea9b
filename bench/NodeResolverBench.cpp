// The resolvers of the plain node kinds on hand-built graphs: each node is fed by literal
// nodes and run once, then its resolver is timed alone. Doubling n should about double the time
// (at most 2.3x).
//
//   BM_ObjectLiteralRepeatedKeys        `{k0: 1, ..., k<n/2-1>: 1, k0: "a", ..., k<n/2-1>: "a"}`:
//                                       n members, every key twice, each occurrence with an
//                                       attribute; n/2 merged properties.
//   BM_ObjectLiteralRepeatedKeyAttrs    one key written twice, each occurrence with n attributes
//                                       (the second in reverse order, one of them fewer).
//   BM_KeyAttributes                    a key with n attributes, the name on its NAME edge.
//   BM_AndChain                         an `and` of n Boolean operands, each constraining a
//                                       variable of its own when true and when false.
//   BM_ArrayLiteral                     an array of n distinct String literals. Bounded by the
//                                       union normal form, whose duplicate removal is pairwise:
//                                       doubling n costs at most 4.4x.
#include <benchmark/benchmark.h>

#include <deque>
#include <optional>
#include <vector>

#include "TypeBenchSupport.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/structure/LiteralNodes.h"
#include "scope/Reference.h"
#include "ts/EdgeLabels.h"
#include "ts/FlowConstraints.h"
#include "ts/NodeBaseMessageCollector.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TarnelTypePropagator.h"
#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TarnelTypeResolver.h"
#include "ts/TypeGraph.h"
#include "ts/TypeHelper.h"
#include "ts/TypeHelperProvider.h"
#include "ts/TypeNode.h"
#include "ts/TypeStore.h"
#include "ts/resolvers/ObjectTypeResolver.h"
#include "ts/resolvers/OperatorResolvers.h"
#include "ts/resolvers/StructureResolvers.h"
#include "utils/Arena.h"

namespace {

namespace ts = korvane::ts;
namespace ast = korvane::parser::ast;
using korvane::utils::Text;

class NodeResolverBenchContext final : public ts::TypeHelperProvider {
 public:
  const ts::TypeHelper& typeHelper() const override { return ts::TypeHelper::instance(); }
  Text toString() const override { return u"ParsingContext(bench)"; }
};

// A node with a resolver, fed by one literal node per element type on unlabelled edges in order;
// the inputs carry their types after one run of the graph.
struct ResolverGraph {
  korvane::utils::Arena arena;
  ts::TypeStore store{arena};
  std::deque<ast::QName> names;
  ts::TypeNode* target = nullptr;
  ts::TarnelTypeResolutionContext context;
  ts::NodeBaseMessageCollector collector;
  NodeResolverBenchContext parsingContext;
  ts::TypeGraph* graph = nullptr;

  const ast::QName* name(const Text& text) {
    static const std::optional<Text> noNamespace; // a named empty value keeps GCC's
                                                  // uninitialised-use warning quiet
    return &names.emplace_back(text, noNamespace);
  }

  // `labelOfFirst`: the label of the first element's edge (none when null).
  void build(ts::TarnelTypeResolver& resolver, const ts::TypeList& elements,
             const ts::EdgeLabel* labelOfFirst = nullptr) {
    target = arena.make<ts::TypeNode>(arena.make<ast::NullNode>(), &resolver);
    std::vector<ts::TypeNode*> nodes;
    for (ts::TarnelType* element : elements) {
      nodes.push_back(arena.make<ts::TypeNode>(arena.make<ast::NullNode>(),
                                               arena.make<ts::LiteralTypeResolver>(element)));
      arena.make<ts::Edge>(nodes.back(), target, nodes.size() == 1 ? labelOfFirst : nullptr, nullptr, true);
    }
    nodes.push_back(target);
    graph = arena.make<ts::TypeGraph>(std::span<ts::TypeNode* const>(nodes), nullptr);
    ts::TarnelTypePropagator propagator(context);
    propagator.run(*graph, nullptr, &parsingContext, collector);
  }

  void time(benchmark::State& state) {
    ts::TarnelTypePropagator propagator(context);
    ts::TarnelTypeResolutionContext::ExecutorFrame frame(
        context, {graph, &propagator, nullptr, &parsingContext, &collector});
    korvane::bench::runInFreshStores(
        state, [&] { return target->typeResolver()->resolveReturnType(*target, context); });
  }
};

ts::KeyValuePairType* objectLiteralMember(const ast::QName* key, ts::AttributeList attributes,
                                          ts::TarnelType* value) {
  return ts::KeyValuePairType::create(ts::KeyType::create(ts::NameType::create(key), std::move(attributes)),
                                      value, false, false);
}

void BM_ObjectLiteralRepeatedKeys(benchmark::State& state) {
  const int64_t n = state.range(0);
  ResolverGraph g;
  {
    ts::TypeStoreScope open(g.store);
    const ast::QName* id = g.name(u"id");
    std::vector<const ast::QName*> keys;
    for (int64_t i = 0; i < n / 2; ++i)
      keys.push_back(g.name(u"k" + korvane::utils::toText(i)));
    ts::TypeList elements;
    for (int64_t pass = 0; pass < 2; ++pass)
      for (const ast::QName* key : keys)
        elements.push_back(objectLiteralMember(
            key, {ts::NameValuePairType::create(ts::NameType::create(id), ts::StringType::create(), false)},
            pass == 0 ? static_cast<ts::TarnelType*>(ts::NumberType::create()) : ts::StringType::create()));
    g.build(ts::resolvers::ObjectTypeResolver::instance(), elements);
  }
  g.time(state);
}
BENCHMARK(BM_ObjectLiteralRepeatedKeys)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Complexity();

void BM_ObjectLiteralRepeatedKeyAttrs(benchmark::State& state) {
  const int64_t n = state.range(0);
  ResolverGraph g;
  {
    ts::TypeStoreScope open(g.store);
    std::vector<const ast::QName*> attributeNames;
    for (int64_t i = 0; i < n; ++i)
      attributeNames.push_back(g.name(u"a" + korvane::utils::toText(i)));
    ts::AttributeList first;
    ts::AttributeList second;
    for (int64_t i = 0; i < n; ++i)
      first.push_back(ts::NameValuePairType::create(
          ts::NameType::create(attributeNames[static_cast<size_t>(i)]), ts::StringType::create(), false));
    for (int64_t i = n - 1; i > 0; --i)
      second.push_back(ts::NameValuePairType::create(
          ts::NameType::create(attributeNames[static_cast<size_t>(i)]), ts::NumberType::create(), false));
    const ast::QName* key = g.name(u"k");
    g.build(ts::resolvers::ObjectTypeResolver::instance(),
            {objectLiteralMember(key, std::move(first), ts::NumberType::create()),
             objectLiteralMember(key, std::move(second), ts::NumberType::create())});
  }
  g.time(state);
}
BENCHMARK(BM_ObjectLiteralRepeatedKeyAttrs)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Complexity();

void BM_KeyAttributes(benchmark::State& state) {
  const int64_t n = state.range(0);
  ResolverGraph g;
  {
    ts::TypeStoreScope open(g.store);
    ts::TypeList inputs{ts::StringType::create(Text(u"k"))};
    for (int64_t i = 0; i < n; ++i)
      inputs.push_back(ts::NameValuePairType::create(
          ts::NameType::create(g.name(u"a" + korvane::utils::toText(i))), ts::StringType::create(), false));
    g.build(ts::resolvers::KeyTypeResolver::instance(), inputs, &ts::EdgeLabels::NAME);
  }
  g.time(state);
}
BENCHMARK(BM_KeyAttributes)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Complexity();

void BM_AndChain(benchmark::State& state) {
  const int64_t n = state.range(0);
  ResolverGraph g;
  {
    ts::TypeStoreScope open(g.store);
    ts::TypeList operands;
    for (int64_t i = 0; i < n; ++i) {
      const korvane::scope::Reference variable(
          g.arena.make<ast::NameIdentifier>(u"v" + korvane::utils::toText(i)), nullptr);
      auto* positive = g.store.make<ts::ConstraintMap>();
      positive->put(variable, g.store.make<ts::VariableConstraintList>(ts::VariableConstraintList{
                                  ts::IsConstraint::create(ts::StringType::create())}));
      auto* negative = g.store.make<ts::ConstraintMap>();
      negative->put(variable, g.store.make<ts::VariableConstraintList>(ts::VariableConstraintList{
                                  ts::NotConstraint::create(ts::StringType::create())}));
      operands.push_back(
          ts::BooleanType::create(std::nullopt, ts::VariableConstraints::create(positive, negative)));
    }
    g.build(ts::resolvers::AndTypeResolver::instance(), operands);
  }
  g.time(state);
}
BENCHMARK(BM_AndChain)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Complexity();

void BM_ArrayLiteral(benchmark::State& state) {
  const int64_t n = state.range(0);
  ResolverGraph g;
  {
    ts::TypeStoreScope open(g.store);
    ts::TypeList elements;
    for (int64_t i = 0; i < n; ++i)
      elements.push_back(ts::StringType::create(u"s" + korvane::utils::toText(i)));
    g.build(ts::resolvers::ArrayTypeResolver::instance(), elements);
  }
  g.time(state);
}
BENCHMARK(BM_ArrayLiteral)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Complexity();

} // namespace
