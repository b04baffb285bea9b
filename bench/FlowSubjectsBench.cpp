// A condition on a selection chain of n steps, x.a.a...a is String, with x typed {a: {a: ... String}}
// n deep: the constraint recorded for x is made (an object n deep inside n conditions) and checked
// against x's type, every condition holding. Each condition selects its parent from x's type; the
// selectors keep their last answer, so the n checks select n times in all and doubling n should
// about double the time.
#include <benchmark/benchmark.h>

#include <optional>

#include "TypeBenchSupport.h"
#include "parser/ast/NameIdentifier.h"
#include "scope/Reference.h"
#include "ts/FlowConstraints.h"
#include "ts/FlowSubjects.h"
#include "ts/NodeBaseMessageCollector.h"
#include "ts/ScalarTypes.h"
#include "ts/SourceReference.h"
#include "ts/StructureTypes.h"
#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TypeNode.h"
#include "ts/TypeStore.h"
#include "utils/Arena.h"

namespace {

namespace ts = korvane::ts;
using korvane::parser::ast::NameIdentifier;
using korvane::parser::ast::QName;
using korvane::utils::Text;

struct ChainFixture {
  explicit ChainFixture(int64_t n) {
    ts::TypeStoreScope open(store);
    static const std::optional<Text> noNamespace;
    const Text name(u"a");
    const QName* a = arena.make<QName>(name, noNamespace);
    root = ts::StringType::create();
    subject = arena.make<ts::VariableReference>(variable);
    for (int64_t i = 0; i < n; ++i) {
      root =
          ts::ObjectType::create({ts::KeyValuePairType::create(
                                     ts::KeyType::create(ts::NameType::create(a), {}), root, false, false)},
                                 false, false);
      subject = arena.make<ts::SelectorReference>(subject, name, noNamespace);
    }
  }

  korvane::utils::Arena arena;
  ts::TypeStore store{arena};
  NameIdentifier* ast = arena.make<NameIdentifier>(Text(u"x"));
  ts::TypeNode* node = arena.make<ts::TypeNode>(ast);
  korvane::scope::Reference variable{ast, nullptr};
  ts::TarnelType* root = nullptr;
  const ts::SourceReference* subject = nullptr;
};

void BM_ConditionOnASelectionChain(benchmark::State& state) {
  ChainFixture fixture(state.range(0));
  korvane::bench::runInFreshStores(state, [&] {
    ts::NodeBaseMessageCollector messages;
    ts::TarnelTypeResolutionContext ctx;
    ts::TarnelTypeResolutionContext::ExecutorFrame frame(ctx,
                                                         {nullptr, nullptr, nullptr, nullptr, &messages});
    const ts::VariableConstraint* about[] = {ts::IsConstraint::create(ts::StringType::create())};
    ts::VariableConstraintList recorded;
    ts::createConstraintsAndSelector(*fixture.subject, about, *fixture.node, recorded);
    const ts::VariableConstraint* applied =
        ts::VariableConstraints::validateConstraint(fixture.variable, fixture.root, recorded[0], ctx);
    if (applied == nullptr)
      state.SkipWithError("a condition of the chain does not hold");
    return applied;
  });
}
BENCHMARK(BM_ConditionOnASelectionChain)->RangeMultiplier(2)->Range(128, 1024)->Complexity();

} // namespace
