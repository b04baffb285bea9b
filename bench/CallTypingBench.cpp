// The typing of one call at growing sizes; each iteration types the call once, in a fresh request
// store (the callee and the arguments are made once, outside the timing):
// - a function of n String parameters called with n Strings (n = 500 to 2,000): doubling n should
//   about double the time;
// - a function of one String parameter called with a union of n string literals (n = 64 to 256,
//   the most combinations a call is matched with): every member is a combination of its own,
//   matched alone, so doubling n should about double the time;
// - a function of n independent type parameters, one parameter of each, called with n Strings
//   (n = 125 to 500): the solver orders its n constraints again after each one it solves, so
//   doubling n may cost up to about four times the time.
#include <benchmark/benchmark.h>

#include "TypeBenchSupport.h"
#include "ts/CombinationTypes.h"
#include "ts/FunctionTypes.h"
#include "ts/NodeBaseMessageCollector.h"
#include "ts/ScalarTypes.h"
#include "ts/TarnelTypePropagator.h"
#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TypeNode.h"
#include "ts/TypeStore.h"
#include "ts/resolvers/FunctionCallNodeResolver.h"
#include "utils/Arena.h"

namespace {

namespace ts = korvane::ts;
using korvane::utils::Arena;
using korvane::utils::Text;
using korvane::utils::toText;

struct CallSetup {
  ts::FunctionType* callee = nullptr;
  ts::TypeList arguments;
};

// Types the call on a node of its own under one executor frame; the type must come back.
void typeCalls(benchmark::State& state, const CallSetup& setup) {
  Arena graphArena;
  ts::TypeNode node(graphArena, nullptr, &ts::resolvers::FunctionCallNodeResolver::instance());
  ts::TarnelTypeResolutionContext context;
  ts::TarnelTypePropagator propagator(context);
  korvane::bench::runInFreshStores(state, [&] {
    ts::NodeBaseMessageCollector collector;
    ts::TarnelTypeResolutionContext::ExecutorFrame frame(
        context, {nullptr, &propagator, nullptr, nullptr, &collector});
    ts::TarnelType* type = ts::resolvers::FunctionCallNodeResolver::resolveReturnType(
        setup.callee, setup.arguments, {}, node, context);
    if (type == nullptr)
      state.SkipWithError("the call has no type");
    return type;
  });
}

void BM_CallOfManyParameters(benchmark::State& state) {
  Arena arena;
  ts::TypeStore store(arena);
  ts::TypeStoreScope open(store);
  const auto n = static_cast<size_t>(state.range(0));
  CallSetup setup;
  ts::FunctionTypeParameterList params;
  for (size_t i = 0; i < n; ++i) {
    params.push_back(ts::FunctionTypeParameter::create(u"p" + toText(static_cast<int64_t>(i)),
                                                       ts::StringType::create(), false, nullptr));
    setup.arguments.push_back(ts::StringType::create());
  }
  setup.callee =
      ts::FunctionType::create({}, std::move(params), ts::StringType::create(), {}, std::nullopt, nullptr);
  typeCalls(state, setup);
}
BENCHMARK(BM_CallOfManyParameters)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_CallWithAUnionArgument(benchmark::State& state) {
  Arena arena;
  ts::TypeStore store(arena);
  ts::TypeStoreScope open(store);
  const auto n = static_cast<size_t>(state.range(0));
  ts::TypeList members;
  for (size_t i = 0; i < n; ++i)
    members.push_back(ts::StringType::create(u"m" + toText(static_cast<int64_t>(i))));
  CallSetup setup;
  setup.arguments.push_back(ts::UnionType::create(std::move(members)));
  setup.callee = ts::FunctionType::create(
      {}, {ts::FunctionTypeParameter::create(u"a", ts::StringType::create(), false, nullptr)},
      ts::NumberType::create(), {}, std::nullopt, nullptr);
  typeCalls(state, setup);
}
BENCHMARK(BM_CallWithAUnionArgument)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_CallOfManyTypeParameters(benchmark::State& state) {
  Arena arena;
  ts::TypeStore store(arena);
  ts::TypeStoreScope open(store);
  const auto n = static_cast<size_t>(state.range(0));
  CallSetup setup;
  ts::TypeParameterList typeParams;
  ts::FunctionTypeParameterList params;
  for (size_t i = 0; i < n; ++i) {
    const Text index = toText(static_cast<int64_t>(i));
    ts::TypeParameter* parameter =
        ts::TypeParameter::create(u"T" + index, nullptr, nullptr, std::nullopt, false);
    typeParams.push_back(parameter);
    params.push_back(ts::FunctionTypeParameter::create(u"p" + index, parameter, false, nullptr));
    setup.arguments.push_back(ts::StringType::create());
  }
  ts::TarnelType* result = typeParams.front();
  setup.callee =
      ts::FunctionType::create(std::move(typeParams), std::move(params), result, {}, std::nullopt, nullptr);
  typeCalls(state, setup);
}
BENCHMARK(BM_CallOfManyTypeParameters)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace
