// The phase contract: the chaining rule in strict and non-strict mode, results without value, the
// notifications around phases, and the tree walk of the transformation phase.
#include <string>
#include <vector>

#include "parser/ParsingMessages.h"
#include "parser/ast/functions/DoBlockNode.h"
#include "parser/ast/header/HeaderNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/ast/structure/ArrayNode.h"
#include "parser/ast/structure/LiteralNodes.h"
#include "parser/phase/AstNodeTransformer.h"
#include "parser/phase/CompilationPhase.h"
#include "parser/phase/ParsingNotificationManager.h"
#include "PipelineTestSupport.h"

namespace korvane::parser::phase::test {
namespace {

// A counter that the probes raise in place, so a test can tell from v how many of them worked on
// the same object.
struct Value {
  int v = 0;
};
struct DerivedValue : Value {};

using Log = std::vector<std::string>;

// A phase that logs its run, may record an error or a warning, and yields a value or none.
struct Probe final : CompilationPhase<Value, Value> {
  enum class Records { Nothing, Error, Warning };
  Probe(std::string name, Log& log, Records records = Records::Nothing, bool yields = true)
      : name(std::move(name)), log(log), records(records), yields(yields) {}

  std::string_view phaseName() const override { return name; }
  // The name is logged before anything can go wrong, so the log also lists a phase that records an
  // error or yields nothing. The value is changed in place and the result refers to the input
  // itself, which is why a test can compare addresses.
  PhaseResult<Value> doCall(Value& input, ParsingContext& ctx) const override {
    log.push_back(name);
    // Made in the context's arena because the collector is handed a pointer that must stay valid
    // after this call returns.
    const Message* message = ctx.arena().make<DuplicatedVariableMessage>(utils::utf8ToUtf16(name));
    if (records == Records::Error)
      ctx.messageCollector().error(message, location::TarnelLocation::unknown());
    if (records == Records::Warning)
      ctx.messageCollector().warning(message, location::TarnelLocation::unknown());
    input.v += 1;
    // Recording and yielding are independent settings: a probe can record an error and still yield
    // its value, or yield nothing without a message. Both kinds of result carry the context's
    // collector.
    return yields ? PhaseResult<Value>::of(input, &ctx.messageCollector())
                  : PhaseResult<Value>::none(&ctx.messageCollector());
  }

  std::string name;
  // A reference to the test's log, shared by the probes of a chain so that their order shows; it
  // must outlive the phase.
  Log& log;
  Records records;
  bool yields;
};

// GoogleTest builds a new fixture for each test, so the log, the value and the collector of ctx_
// start out fresh. Within one test they accumulate, and a test that runs two chains has to clear
// the log itself.
class PhaseChain : public ::testing::Test {
 protected:
  PhasePtr<Value, Value> probe(std::string name, Probe::Records records = Probe::Records::Nothing,
                               bool yields = true) {
    return std::make_unique<Probe>(std::move(name), log_, records, yields);
  }
  // Passes false where the context of the notification test passes true; with false, an error
  // alone does not stop a chain. The context gets its own collector, so its messages stay apart
  // from those of ctx_.
  ParsingContext& nonStrictContext() {
    return *arena_.make<ParsingContext>(arena_, *ast::NameIdentifier::ANONYMOUS_NAME(),
                                        *arena_.make<MessageCollector>(), nullptr,
                                        std::vector<const ast::NameIdentifier*>{}, false, 5, true, nullptr,
                                        std::nullopt, DefaultParsingContextSettings::instance());
  }

  // Must stay the first member: ctx_ is created from this arena in its initializer, and members
  // are initialized in the order of their declaration.
  utils::Arena arena_;
  ParsingContext& ctx_ = *ParsingContext::apply(arena_, *ast::NameIdentifier::ANONYMOUS_NAME(), nullptr);
  Log log_;
  Value value_;
};

TEST_F(PhaseChain, StrictModeStopsAfterThePhaseThatRecordedAnError) {
  // Phase b records an error but still yields its value, so the stop comes from the collector and
  // not from a missing value. The composites are nested: the inner one, a then b, ends without a
  // result, and the outer one must then leave out c.
  auto chain = composite(composite(probe("a"), probe("b", Probe::Records::Error)), probe("c"));
  PhaseResult<Value> result = chain->call(value_, ctx_);
  EXPECT_EQ(log_, (Log{"a", "b"}));
  EXPECT_FALSE(result.hasResult());
  // The result without value still leads to the collector, where the caller finds the reason.
  EXPECT_EQ(result.messageCollector(), &ctx_.messageCollector());
}

TEST_F(PhaseChain, WarningsNeverStopAChain) {
  auto chain = composite(probe("a", Probe::Records::Warning), probe("b"));
  PhaseResult<Value> result = chain->call(value_, ctx_);
  EXPECT_EQ(log_, (Log{"a", "b"}));
  ASSERT_TRUE(result.hasResult());
  // The same object went through both phases, each adding 1, so v is 2 and no copy was made on the
  // way.
  EXPECT_EQ(&result.getResult(), &value_);
  EXPECT_EQ(value_.v, 2);
}

TEST_F(PhaseChain, AnErrorRecordedBeforeTheChainStopsItAfterItsFirstPhase) {
  // The collector is looked at after a phase has run, not before the chain starts. Phase a
  // therefore still runs and is logged, although it records nothing itself, and the older error
  // then keeps b and c from running.
  ctx_.messageCollector().error(arena_.make<DuplicatedVariableMessage>(u"earlier"),
                                location::TarnelLocation::unknown());
  auto chain = composite(composite(probe("a"), probe("b")), probe("c"));
  EXPECT_FALSE(chain->call(value_, ctx_).hasResult());
  EXPECT_EQ(log_, (Log{"a"}));
}

TEST_F(PhaseChain, NonStrictModeStopsOnlyWhereAPhaseYieldsNothing) {
  ParsingContext& lenient = nonStrictContext();
  // The same kind of error that ends a strict chain is recorded here by a, but a also yields its
  // value, so b runs and the chain has a result.
  auto goesOn = composite(probe("a", Probe::Records::Error), probe("b"));
  EXPECT_TRUE(goesOn->call(value_, lenient).hasResult());
  EXPECT_EQ(log_, (Log{"a", "b"}));

  // Removes the entries of the first chain; otherwise the final log would be a, b, a.
  log_.clear();
  // The opposite case: a records nothing and yields nothing. There is no value to hand to b, so
  // the chain ends with an empty result and does not throw.
  auto stops = composite(probe("a", Probe::Records::Nothing, false), probe("b"));
  PhaseResult<Value> result = stops->call(value_, lenient);
  EXPECT_FALSE(result.hasResult());
  EXPECT_EQ(result.messageCollector(), &lenient.messageCollector());
  EXPECT_EQ(log_, (Log{"a"}));
}

// In strict mode only the collector counts: a phase that yields nothing without saying why makes
// the chain ask for the missing value.
TEST_F(PhaseChain, StrictModeAsksForTheValueOfAPhaseThatYieldedNothingSilently) {
  // No error is recorded, so the strict rule sees no reason to stop. The chain then needs the
  // value of a to call b, and asking for it throws. The log holds just a because the exception
  // comes before b is entered.
  auto chain = composite(probe("a", Probe::Records::Nothing, false), probe("b"));
  EXPECT_THROW(chain->call(value_, ctx_), CompilationException);
  EXPECT_EQ(log_, (Log{"a"}));
}

TEST_F(PhaseChain, TheSecondPhaseMayTakeABaseOfTheFirstPhasesValue) {
  // Ignores its input and yields a new object of the derived type. The object lives in the arena
  // because the result refers to it after the call has returned.
  struct MakeDerived final : CompilationPhase<Value, DerivedValue> {
    std::string_view phaseName() const override { return "MakeDerived"; }
    PhaseResult<DerivedValue> doCall(Value&, ParsingContext& ctx) const override {
      return PhaseResult<DerivedValue>::of(*ctx.arena().make<DerivedValue>(), &ctx.messageCollector());
    }
  };
  auto chain = composite(std::make_unique<MakeDerived>(), probe("base"));
  PhaseResult<Value> result = chain->call(value_, ctx_);
  ASSERT_TRUE(result.hasResult());
  // The new object starts at 0 and the probe adds 1. Had the probe been given value_ instead, the
  // log would look the same, but the result would not come from the first phase.
  EXPECT_EQ(result.getResult().v, 1);
  EXPECT_EQ(log_, (Log{"base"}));
}

// ---- results ----

TEST_F(PhaseChain, AskingAResultWithoutValueThrowsWithTheCollectorsErrors) {
  // This one result is asked twice, first with an empty collector and then with two errors in it.
  // It holds a pointer to the collector, so it sees what is recorded after its creation.
  auto empty = PhaseResult<Value>::none(&ctx_.messageCollector());
  try {
    empty.getResult();
    FAIL() << "no exception";
  } catch (const CompilationException& e) {
    EXPECT_EQ(e.messages(), &ctx_.messageCollector());
    // Without recorded errors the exception is still thrown, with an empty text; the missing value
    // is what triggers it, not an error.
    EXPECT_EQ(e.getMessage(), u"");
    EXPECT_STREQ(e.what(), "");
  }
  ctx_.messageCollector().error(arena_.make<DuplicatedVariableMessage>(u"a"),
                                location::TarnelLocation::unknown());
  ctx_.messageCollector().error(arena_.make<DuplicatedVariableMessage>(u"b"),
                                location::TarnelLocation::unknown());
  try {
    empty.getResult();
    FAIL() << "no exception";
  } catch (const CompilationException& e) {
    // Each error contributes four lines: its message, the unknown location, the label and the
    // position. The errors follow in recording order, joined by a line break, with none after the
    // last.
    EXPECT_EQ(u8(e.getMessage()),
              "Duplicated variable: `a`.\nUnknown location\nLocation:\nanonymous (line: 0, column:0)\n"
              "Duplicated variable: `b`.\nUnknown location\nLocation:\nanonymous (line: 0, column:0)");
    // One side is a C string and the other a std::string, so this compares the characters, not the
    // addresses.
    EXPECT_EQ(e.what(), u8(e.getMessage()));
  }
}

TEST_F(PhaseChain, MapAndOnSuccessSkipTheirFunctionWithoutValue) {
  // Shared by both functions below, so a call of either one is noticed.
  bool called = false;
  auto empty = PhaseResult<Value>::none(&ctx_.messageCollector());
  auto mapped = empty.map([&](Value& v) -> Value& {
    called = true;
    return v;
  });
  // The function would return a result with a null collector. The check further down that the
  // original collector is kept therefore also shows that this function's result was not used.
  auto chained = empty.onSuccess([&](Value& v) {
    called = true;
    return PhaseResult<Value>::of(v, nullptr);
  });
  EXPECT_FALSE(called);
  EXPECT_FALSE(mapped.hasResult());
  EXPECT_FALSE(chained.hasResult());
  EXPECT_EQ(mapped.messageCollector(), &ctx_.messageCollector());
  EXPECT_EQ(chained.messageCollector(), &ctx_.messageCollector());

  DerivedValue other;
  auto full = PhaseResult<Value>::of(value_, &ctx_.messageCollector());
  // The function may return a pointer, as here, or a reference, as above. The new result refers to
  // the returned object, while the collector is taken over from the original result.
  auto toOther = full.map([&](Value&) { return &other; });
  ASSERT_TRUE(toOther.hasResult());
  EXPECT_EQ(&toOther.getResult(), &other);
  EXPECT_EQ(toOther.messageCollector(), &ctx_.messageCollector());
  // Unlike map, onSuccess returns the function's own result as it is, including its collector, so
  // the one of the original result is replaced.
  MessageCollector elsewhere;
  auto replaced = full.onSuccess([&](Value& v) { return PhaseResult<Value>::of(v, &elsewhere); });
  EXPECT_EQ(replaced.messageCollector(), &elsewhere);
}

// ---- notifications ----

struct Recorder final : ParsingNotificationListener {
  explicit Recorder(const std::vector<std::pair<const AnyCompilationPhase*, std::string>>& names)
      : names(names) {}
  // Phases are recognized by address, not by phaseName. One that was not registered shows up as a
  // question mark and makes the comparison fail instead of being dropped.
  std::string nameOf(const AnyCompilationPhase& p) const {
    for (const auto& [phase, name] : names)
      if (phase == &p)
        return name;
    return "?";
  }
  void startPhase(const ast::NameIdentifier& ctx, const AnyCompilationPhase& p) override {
    events.push_back("start " + nameOf(p) + " in " + u8(ctx.name));
  }
  void endPhase(const ast::NameIdentifier&, const AnyCompilationPhase& p, const PhaseResultBase& r) override {
    events.push_back("end " + nameOf(p) + (r.hasResult() ? "" : " without value"));
  }
  // This and the next two notifications leave no event, so the recorded list holds nothing but the
  // starts and ends of phases.
  void startResolvingResource(const ast::NameIdentifier&) override {}
  void endResolvingResource(const ast::NameIdentifier&, const TarnelResource*) override {}
  void startTypeResolution() override {}

  std::vector<std::pair<const AnyCompilationPhase*, std::string>> names;
  std::vector<std::string> events;
};

TEST_F(PhaseChain, NotificationsNestAroundEveryPhase) {
  // The first round runs both phases; in the second, the first phase records an error and the
  // strict chain leaves out the other one.
  for (bool skipSecond : {false, true}) {
    auto first = probe("first", skipSecond ? Probe::Records::Error : Probe::Records::Nothing);
    auto second = probe("second");
    // The addresses are taken before the owning pointers are moved into the chain. Moving a
    // unique_ptr leaves the object where it is, so they still identify the phases afterwards.
    const AnyCompilationPhase* firstPtr = first.get();
    const AnyCompilationPhase* secondPtr = second.get();
    auto chain = composite(std::move(first), std::move(second));
    auto recorder =
        std::make_shared<Recorder>(std::vector<std::pair<const AnyCompilationPhase*, std::string>>{
            {chain.get(), "chain"}, {firstPtr, "first"}, {secondPtr, "second"}});
    ParsingContext& ctx = *arena_.make<ParsingContext>(
        arena_, *ast::NameIdentifier::ANONYMOUS_NAME(), *arena_.make<MessageCollector>(), nullptr,
        std::vector<const ast::NameIdentifier*>{}, true, 5, true,
        std::make_shared<const ParsingNotificationManager>(
            std::vector<std::shared_ptr<ParsingNotificationListener>>{recorder}),
        std::nullopt, DefaultParsingContextSettings::instance());
    chain->call(value_, ctx);
    // A phase that is left out gets neither a start nor an end. The first phase yielded its value
    // and ends normally even with its error; it is the enclosing chain that ends without value.
    if (skipSecond)
      EXPECT_EQ(recorder->events, (Log{"start chain in anonymous", "start first in anonymous", "end first",
                                       "end chain without value"}));
    else
      EXPECT_EQ(recorder->events, (Log{"start chain in anonymous", "start first in anonymous", "end first",
                                       "start second in anonymous", "end second", "end chain"}));
  }
}

// ---- the transformation phase ----

// Logs each visit; on a header it visits first, it appends a directive.
struct Visitor final : AstNodeTransformer {
  Visitor(std::string name, Log& log) : name(std::move(name)), log(log) {}
  // Restricts the transformer to the given kinds; the constructor without kinds leaves it open to
  // each node of the walk.
  Visitor(std::string name, Log& log, const KindSet& kinds)
      : AstNodeTransformer(kinds), name(std::move(name)), log(log) {}
  void transform(ast::AstNode* node, ParsingContext& ctx) const override {
    std::string what = node->className();
    if (const auto* number = ast::dyn_cast<ast::NumberNode>(node))
      what += " " + u8(number->text());
    log.push_back(name + ": " + what);
    // Only the visitor named grow changes the tree, and only while the header has no directives,
    // so a header is extended at most once. The node was logged before the change.
    if (name == "grow" && node->kind() == ast::Kind::HeaderNode) {
      auto* header = ast::cast<ast::HeaderNode>(node);
      if (header->directives.empty())
        header->directives.push_back(ctx.arena().make<ast::VarDirective>(
            ctx.arena().make<ast::NameIdentifier>(u"added"), ctx.arena().make<ast::NumberNode>(u"2"), nullptr,
            ast::CodeAnnotations{}));
    }
  }
  std::string name;
  Log& log;
};

TEST_F(PhaseChain, TransformersVisitEveryNodeParentFirstInArrayOrder) {
  // Both write to the same log, which makes their order at each node visible.
  Visitor grow("grow", log_), look("look", log_);
  const AstNodeTransformer* transformers[] = {&grow, &look};
  auto* header = arena_.make<ast::HeaderNode>(std::vector<ast::DirectiveNode*>{});
  auto* root = arena_.make<ast::DocumentNode>(header, arena_.make<ast::NumberNode>(u"1"));
  TarnelResource resource(u"anonymous", u"1");
  ParsingContentInput input(resource, ctx_.nameIdentifier());
  ParsingResult parsed(input, *root);

  AstNodeTransformationPhase<ParsingResult> phase(transformers);
  PhaseResult<ParsingResult> result = phase.call(parsed, ctx_);
  // The phase hands back the very object it was given; the tree below it was changed in place.
  EXPECT_EQ(&result.getResult(), &parsed);
  // The directive added to the header is visited by both transformers, before the body.
  EXPECT_EQ(log_,
            (Log{"grow: DocumentNode", "look: DocumentNode", "grow: HeaderNode", "look: HeaderNode",
                 "grow: VarDirective", "look: VarDirective", "grow: NameIdentifier", "look: NameIdentifier",
                 "grow: NumberNode 2", "look: NumberNode 2", "grow: NumberNode 1", "look: NumberNode 1"}));
}

// A transformer that names its kinds is handed only those nodes, still in walk order and in array
// order with the others; the walk goes on below the nodes it passes by.
TEST_F(PhaseChain, TransformersAreHandedOnlyTheKindsTheyName) {
  Visitor numbers("numbers", log_, KindSet::of({ast::Kind::NumberNode})), all("all", log_),
      headers("headers", log_, KindSet::of({ast::Kind::HeaderNode, ast::Kind::DocumentNode}));
  // The array order decides who comes first at a node that several transformers take: numbers
  // before all at a number, all before headers at the document.
  const AstNodeTransformer* transformers[] = {&numbers, &all, &headers};
  auto* header = arena_.make<ast::HeaderNode>(std::vector<ast::DirectiveNode*>{
      arena_.make<ast::VarDirective>(arena_.make<ast::NameIdentifier>(u"v"),
                                     arena_.make<ast::NumberNode>(u"2"), nullptr, ast::CodeAnnotations{})});
  auto* root = arena_.make<ast::DocumentNode>(
      header, arena_.make<ast::ArrayNode>(ast::NodeList{arena_.make<ast::NumberNode>(u"1")}));
  applyTransformers(transformers, root, ctx_);
  EXPECT_EQ(log_, (Log{"all: DocumentNode", "headers: DocumentNode", "all: HeaderNode", "headers: HeaderNode",
                       "all: VarDirective", "all: NameIdentifier", "numbers: NumberNode 2",
                       "all: NumberNode 2", "all: ArrayNode", "numbers: NumberNode 1", "all: NumberNode 1"}));
}

// Transformers of the root kinds and do blocks visit only the root where the version check's walk
// found no do block and no unit root below it; anything else, or no record, walks the tree.
TEST_F(PhaseChain, TransformersOfRootsAndBlocksSkipATreeWithoutBlocks) {
  auto* block = arena_.make<ast::DoBlockNode>(
      arena_.make<ast::HeaderNode>(std::vector<ast::DirectiveNode*>{}), arena_.make<ast::NumberNode>(u"1"));
  auto* root =
      arena_.make<ast::DocumentNode>(arena_.make<ast::HeaderNode>(std::vector<ast::DirectiveNode*>{}),
                                     arena_.make<ast::ArrayNode>(ast::NodeList{block}));
  // These records are written by hand and are not derived from the tree, which does contain a do
  // block. With the empty record the block is thus passed over, and that shows that the walk was
  // really skipped.
  TreeFacts::RareKinds none, withBlock, withUnit;
  withBlock.doBlocks.push_back(block);
  withUnit.unitRoots = true;
  const KindSet rootsAndBlocks = KindSet::of({ast::Kind::DocumentNode, ast::Kind::DoBlockNode});
  const KindSet numbers = KindSet::of({ast::Kind::NumberNode});
  struct Case {
    const char* name;
    const TreeFacts::RareKinds* rare;
    const KindSet* kinds;
    Log expected;
  };
  // With the empty record and the kinds of roots and blocks, just the document is visited. The
  // number case uses the same record but must walk, since numbers can sit anywhere. A unit root
  // forces the walk even though the list of do blocks is empty.
  const Case cases[] = {
      {"no block below the root", &none, &rootsAndBlocks, {"t: DocumentNode"}},
      {"a block below the root", &withBlock, &rootsAndBlocks, {"t: DocumentNode", "t: DoBlockNode"}},
      {"a unit root below the root", &withUnit, &rootsAndBlocks, {"t: DocumentNode", "t: DoBlockNode"}},
      {"no record", nullptr, &rootsAndBlocks, {"t: DocumentNode", "t: DoBlockNode"}},
      {"other kinds", &none, &numbers, {"t: NumberNode 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    Visitor visitor("t", log_, *c.kinds);
    const AstNodeTransformer* transformers[] = {&visitor};
    applyTransformers(transformers, root, ctx_, c.rare);
    EXPECT_EQ(log_, c.expected);
  }
}

TEST(KindSet, HoldsTheNamedKindsOrTheKindsOfFamilies) {
  // The two named kinds belong to different families: the regex counts as a literal, the module as
  // able to hold directives. Each set therefore has to answer on its own grounds.
  const KindSet named = KindSet::of({ast::Kind::RegexNode, ast::Kind::ModuleNode});
  const KindSet literals = KindSet::withFamilies(ast::family::LiteralExpression);
  const KindSet headers = KindSet::withFamilies(ast::family::DirectivesCapable);
  const KindSet every = KindSet::every();
  struct Case {
    ast::Kind kind;
    bool named, literal, header;
  };
  // Each row gives the kind and whether the named set, the literal family and the directive family
  // hold it. ArrayNode and NameIdentifier are in none of the three, so they check the negative
  // answers.
  for (const Case& c :
       {Case{ast::Kind::RegexNode, true, true, false}, Case{ast::Kind::ModuleNode, true, false, true},
        Case{ast::Kind::NumberNode, false, true, false}, Case{ast::Kind::ArrayNode, false, false, false},
        Case{ast::Kind::DocumentNode, false, false, true},
        Case{ast::Kind::NameIdentifier, false, false, false}}) {
    SCOPED_TRACE(ast::kindName(c.kind));
    EXPECT_EQ(named.contains(c.kind), c.named);
    EXPECT_EQ(literals.contains(c.kind), c.literal);
    EXPECT_EQ(headers.contains(c.kind), c.header);
    // A union holds a kind if either side does: NumberNode is in neither and stays out, while
    // DocumentNode comes in through the family. The next check shows that an empty set adds
    // nothing.
    EXPECT_EQ((named | headers).contains(c.kind), c.named || c.header);
    EXPECT_EQ((KindSet::of({}) | literals).contains(c.kind), c.literal);
    EXPECT_TRUE(every.contains(c.kind));
  }
}

TEST_F(PhaseChain, TheTransformationWalkTakesNoMachineStackPerLevel) {
  // A chain of 200 000 nested arrays: a recursive walk would overflow the stack.
  ast::AstNode* node = arena_.make<ast::NumberNode>(u"0");
  // Builds from the inside out: each round wraps the previous node, so node ends up as the
  // outermost array.
  for (int i = 0; i < 200000; ++i)
    node = arena_.make<ast::ArrayNode>(ast::NodeList{node});
  Log seen;
  Visitor count("count", seen);
  const AstNodeTransformer* transformers[] = {&count};
  applyTransformers(transformers, node, ctx_);
  // 200000 arrays plus the innermost number. Parents are visited first, so the number is the last
  // entry.
  EXPECT_EQ(seen.size(), 200001u);
  EXPECT_EQ(seen.back(), "count: NumberNode 0");
}

} // namespace
} // namespace korvane::parser::phase::test
