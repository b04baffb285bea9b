// The parsing context: the fixed defaults of a root, derived contexts, the import-cycle check and
// the merge of module messages.
#include "parser/ParsingMessages.h"
#include "parser/phase/ModuleParsingPhasesManager.h"
#include "parser/phase/ParsingNotificationManager.h"
#include "PipelineTestSupport.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TypeHelper.h"
#include "ts/TypeStore.h"

namespace korvane::parser::phase::test {
namespace {

// Contexts are made as roots with ParsingContext::apply or derived with child and
// withMessageCollector, and the tests pin down what a derived context takes over, what it starts
// fresh and what keeps its data alive. Each test gets a new fixture, so a new arena and an
// anonymous root without a module manager. The two lifetime tests add arenas of their own so that
// a request can be destroyed before the module's context is read. Types come from a store outside
// the arenas, and the message-merge test passes a counting module manager to a context of its own.
// Importer chains are compared as plain text, nearest first and without loaders.
std::vector<std::string> names(const std::vector<const ast::NameIdentifier*>& list) {
  std::vector<std::string> out;
  for (const ast::NameIdentifier* n : list)
    out.push_back(u8(n->name));
  return out;
}

class ParsingContextTest : public ::testing::Test {
 protected:
  // Makes a new node in the fixture's arena on each call, so the reference stays valid until the
  // test ends. Two calls with the same text give two objects, which is why a cycle found through
  // this helper proves that names compare by value and not by address.
  const ast::NameIdentifier& name(std::string_view text) {
    return *arena_.make<ast::NameIdentifier>(u16(text));
  }

  // Must stay declared before root_: members are initialized in declaration order, and root_ is
  // built in this arena.
  utils::Arena arena_;
  ParsingContext& root_ = *ParsingContext::apply(arena_, *ast::NameIdentifier::ANONYMOUS_NAME(), nullptr);
};

TEST_F(ParsingContextTest, ARootHasTheFixedDefaults) {
  EXPECT_EQ(root_.nameIdentifier().name, u"anonymous");
  EXPECT_TRUE(root_.strictMode());
  EXPECT_EQ(root_.errorTrace(), 5);
  EXPECT_TRUE(root_.attachDocumentation());
  EXPECT_TRUE(root_.commonSubExpressionElimination());
  EXPECT_EQ(root_.implicitImports(), std::vector<utils::Text>{u"zr::Core"});
  EXPECT_TRUE(root_.implicitInput().empty());
  EXPECT_FALSE(root_.expectedOutputType().has_value());
  EXPECT_FALSE(root_.implicitOutputMimeType().has_value());
  EXPECT_FALSE(root_.languageLevel().has_value());
  EXPECT_FALSE(root_.hasParent());
  EXPECT_TRUE(root_.notificationManager().listeners().empty());
  // Compared by address: a root uses the one default settings object and not an equal copy.
  EXPECT_EQ(&root_.settings(), &DefaultParsingContextSettings::instance());
  EXPECT_FALSE(root_.messageCollector().hasErrors());
  EXPECT_TRUE(root_.messageCollector().warningMessages().empty());
}

// Every root context reports to the one manager without listeners and uses the shared type helper,
// which then behaves as one of its own would; the language's processors are registered in each.
TEST_F(ParsingContextTest, RootsShareTheSilentManagerAndTheTypeHelper) {
  ParsingContext& other = *ParsingContext::apply(arena_, name("other"), nullptr);
  EXPECT_EQ(&other.notificationManager(), &root_.notificationManager());
  EXPECT_EQ(&root_.typeHelper(), &ts::TypeHelper::instance());
  EXPECT_EQ(&other.typeHelper(), &ts::TypeHelper::instance());
  for (const ParsingContext* context : {&root_, &other}) {
    EXPECT_NE(context->scopePhaseAnnotationProcessors().find(u"zr::Core::TailRec"), nullptr);
    // The sizes are exact, so registering a further processor for a phase means changing the count
    // here.
    EXPECT_EQ(context->scopePhaseAnnotationProcessors().size(), 3u);
    EXPECT_NE(context->canonicalPhaseAnnotationProcessorFor().find(u"zr::Core::Labels"), nullptr);
    EXPECT_EQ(context->canonicalPhaseAnnotationProcessorFor().size(), 2u);
    EXPECT_TRUE(context->parsingPhaseAnnotationProcessors().empty());
  }
}

// The third input shares its name with the first and differs in format. A list keyed by name would
// end with two entries, while this one keeps three, with the first left as it was.
TEST_F(ParsingContextTest, ImplicitInputsKeepOrderAndDuplicates) {
  root_.addImplicitInput({u"a"}).addImplicitInput({u"b"}).addImplicitInput(
      {u"a", std::nullopt, u"text/plain"});
  ASSERT_EQ(root_.implicitInput().size(), 3u);
  EXPECT_EQ(root_.implicitInput()[0], (ImplicitInputData{u"a"}));
  EXPECT_EQ(root_.implicitInput()[2], (ImplicitInputData{u"a", std::nullopt, u"text/plain"}));
}

// Types a caller gives a context, made the way a caller makes them: in a shared store of its own,
// which the contexts holding the types keep alive.
class CallerTypes {
 public:
  // The store member is initialized before this body runs. The scope makes it the store in which
  // the four types are created, and closes when the constructor ends; from then on the types live
  // as long as the store does.
  CallerTypes() {
    ts::TypeStoreScope open(*store);
    number = ts::NumberType::create();
    otherNumber = ts::NumberType::create();
    text = ts::StringType::create();
    numbers = ts::ArrayType::create(number);
  }

  // One owner among possibly several: destroying this object drops its share, and the store
  // survives while a holder made by ts::holdType still has one. The raw pointers below own nothing
  // and are valid just as long as the store.
  std::shared_ptr<ts::TypeStore> store = ts::TypeStore::makeShared();
  ts::TarnelType* number;
  ts::TarnelType* otherNumber; // another object of the same value
  ts::TarnelType* text;
  ts::TarnelType* numbers;
};

TEST_F(ParsingContextTest, ImplicitInputsCompareByNameTypeValueAndFormat) {
  CallerTypes types;
  // A null type becomes an absent one, and {} as format an absent format. Each call makes a new
  // holder, so the case "held twice" compares two holders of a single type object, while
  // types.number against types.otherNumber compares two objects of equal value.
  auto input = [&](const char16_t* name, ts::TarnelType* type, std::optional<utils::Text> mime) {
    return ImplicitInputData{name, type ? std::optional(ts::holdType(*type)) : std::nullopt, std::move(mime)};
  };
  struct Case {
    const char* what;
    ImplicitInputData left;
    ImplicitInputData right;
    bool equal;
  };
  const Case cases[] = {
      {"same name, no type, no format", input(u"a", nullptr, {}), input(u"a", nullptr, {}), true},
      {"names differ", input(u"a", nullptr, {}), input(u"b", nullptr, {}), false},
      {"one has a type", input(u"a", types.number, {}), input(u"a", nullptr, {}), false},
      {"the same type, held twice", input(u"a", types.number, {}), input(u"a", types.number, {}), true},
      {"equal types of two objects", input(u"a", types.number, {}), input(u"a", types.otherNumber, {}), true},
      {"types differ", input(u"a", types.number, {}), input(u"a", types.text, {}), false},
      {"a structured type against its item", input(u"a", types.numbers, {}), input(u"a", types.number, {}),
       false},
      {"formats differ", input(u"a", types.number, u"text/csv"), input(u"a", types.number, u"text/plain"),
       false},
      {"one has a format", input(u"a", nullptr, u"text/csv"), input(u"a", nullptr, {}), false},
      {"everything equal", input(u"a", types.numbers, u"text/csv"), input(u"a", types.numbers, u"text/csv"),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Checked in both directions, so that a comparison which looks at a part on one side alone,
    // such as a type that only the left input has, would fail.
    EXPECT_EQ(c.left == c.right, c.equal);
    EXPECT_EQ(c.right == c.left, c.equal);
  }
}

// The expected output type and the inputs' types reach every derived context as the very objects
// the caller gave; copyElements replaces the target's own with the source's, none included.
TEST_F(ParsingContextTest, DerivedContextsCarryTheCallersTypeObjects) {
  CallerTypes types;
  // Set before the contexts are derived, since the loop below checks what child and
  // withMessageCollector pass on.
  root_.setExpectedOutputType(ts::holdType(*types.numbers));
  root_.addImplicitInput({u"payload", ts::holdType(*types.text), u"application/json"})
      .addImplicitInput({u"plain", std::nullopt, std::nullopt});
  ASSERT_TRUE(root_.expectedOutputType().has_value());
  EXPECT_EQ(root_.expectedOutputType()->get(), types.numbers);
  EXPECT_EQ(root_.implicitInput()[0].wtype->get(), types.text);

  ParsingContext& child = *root_.child(name("zr::M"), arena_);
  // The collector is a local that the side context refers to, so it has to outlive the use of that
  // context.
  MessageCollector trial;
  ParsingContext& side = *child.withMessageCollector(trial, arena_);
  for (const ParsingContext* derived : {&child, &side}) {
    ASSERT_TRUE(derived->expectedOutputType().has_value());
    // Pointers are compared here, so an equal copy of the array type would not pass.
    EXPECT_EQ(derived->expectedOutputType()->get(), types.numbers);
    ASSERT_EQ(derived->implicitInput().size(), 2u);
    EXPECT_EQ(derived->implicitInput()[0].wtype->get(), types.text);
    EXPECT_EQ(derived->implicitInput()[0].mimeType, std::optional<utils::Text>(u"application/json"));
    EXPECT_FALSE(derived->implicitInput()[1].wtype.has_value());
  }

  ParsingContext& other = *ParsingContext::apply(arena_, name("other"), nullptr);
  other.setExpectedOutputType(ts::holdType(*types.number));
  root_.copyElements(other);
  EXPECT_EQ(other.expectedOutputType()->get(), types.numbers);
  // The source has no expected type while the target still holds the array type from the copy
  // before. If the copy skipped absent values, that type would remain.
  ParsingContext::apply(arena_, name("untyped"), nullptr)->copyElements(other);
  EXPECT_FALSE(other.expectedOutputType().has_value());
}

// A module's context is cached for the life of the runtime context, long after the request that
// gave the types: it keeps their store, which goes with the last context holding one of them.
TEST_F(ParsingContextTest, AModuleContextKeepsTheCallersTypeStore) {
  // A weak pointer sees whether the store is alive without keeping it alive itself.
  std::weak_ptr<ts::TypeStore> storeSeen;
  auto longLived = std::make_unique<utils::Arena>();
  ParsingContext* module = nullptr;
  {
    CallerTypes types;
    storeSeen = types.store;
    utils::Arena request;
    ParsingContext& requestRoot =
        *ParsingContext::apply(request, *request.make<ast::NameIdentifier>(u"script"), nullptr);
    requestRoot.setExpectedOutputType(ts::holdType(*types.numbers));
    requestRoot.addImplicitInput({u"payload", ts::holdType(*types.text), std::nullopt});
    // The name and the context are both made in the long-lived arena. At the end of the block the
    // request arena goes first and then the caller's share of the store, which leaves the module's
    // context as the remaining owner.
    module = requestRoot.child(*longLived->make<ast::NameIdentifier>(u"zr::M"), *longLived);
  }
  ASSERT_FALSE(storeSeen.expired());
  // Read through what the module's context holds (a sanitizer build sees any read of freed memory).
  EXPECT_EQ(module->expectedOutputType()->get()->productPrefix(), u"ArrayType");
  EXPECT_EQ(module->implicitInput()[0].wtype->get()->productPrefix(), u"StringType");
  // Destroying the arena has to release the type holders inside the context, not merely its
  // memory, or the store would still have an owner. The module pointer dangles from here on.
  longLived.reset();
  EXPECT_TRUE(storeSeen.expired());
}

TEST_F(ParsingContextTest, AChildSharesTheSettingsButNotTheCollector) {
  root_.addImplicitInput({u"payload"});
  // Recorded before the child is made: a child that shared or copied its parent's collector would
  // report this error.
  root_.messageCollector().error(arena_.make<DuplicatedVariableMessage>(u"x"),
                                 location::TarnelLocation::unknown());
  ParsingContext& child = *root_.child(name("zr::Strings"), arena_);
  EXPECT_EQ(child.nameIdentifier().name, u"zr::Strings");
  EXPECT_FALSE(child.messageCollector().hasErrors());
  EXPECT_NE(&child.messageCollector(), &root_.messageCollector());
  EXPECT_EQ(child.implicitInput(), root_.implicitInput());
  EXPECT_EQ(child.implicitImports(), root_.implicitImports());
  EXPECT_EQ(&child.notificationManager(), &root_.notificationManager());
  EXPECT_EQ(child.strictMode(), root_.strictMode());
  // The importers leave out the context itself: the child zr::Strings lists just the root that
  // asked for it.
  EXPECT_EQ(names(child.importers()), std::vector<std::string>{"anonymous"});

  MessageCollector trial;
  ParsingContext& side = *child.withMessageCollector(trial, arena_);
  EXPECT_EQ(&side.messageCollector(), &trial);
  EXPECT_EQ(side.nameIdentifier().name, u"zr::Strings");
  // Swapping the collector adds no import level. If it counted as one, zr::Strings would stand in
  // front of "anonymous" here.
  EXPECT_EQ(names(side.importers()), std::vector<std::string>{"anonymous"});
}

TEST_F(ParsingContextTest, TheCycleCheckWalksTheImporters) {
  // A context is not its own importer, so asking a root for its own name finds no cycle.
  EXPECT_FALSE(root_.detectCircularImport(name("anonymous")));
  EXPECT_EQ(names(root_.getCircularImport(name("A"))), std::vector<std::string>{"anonymous"});

  // The request imports A, A imports B, B imports A.
  ParsingContext& a = *root_.child(name("A"), arena_);
  ParsingContext& b = *a.child(name("B"), arena_);
  ParsingContext& again = *b.child(name("A"), arena_);
  EXPECT_TRUE(again.detectCircularImport(name("A")));
  // The chain starts with the context's own name, which does not end it, then follows the
  // importers and stops at the first match. From the second A it goes to B and then to the first
  // A, so "anonymous" is not reached.
  EXPECT_EQ(names(again.getCircularImport(name("A"))), (std::vector<std::string>{"A", "B", "A"}));
  EXPECT_FALSE(b.detectCircularImport(name("B")));
  // C matches no importer, so the walk runs through to the root and returns the whole chain.
  EXPECT_EQ(names(b.getCircularImport(name("C"))), (std::vector<std::string>{"B", "A", "anonymous"}));
  // Names compare with their loader.
  ast::NameIdentifier withLoader(u"A", u"zr");
  EXPECT_FALSE(again.detectCircularImport(withLoader));
}

// The importers of a derived context are its own copies: a module's context is kept after the
// request that caused it is gone.
TEST_F(ParsingContextTest, ADerivedContextOutlivesItsImporter) {
  utils::Arena longLived;
  ParsingContext* module = nullptr;
  {
    utils::Arena request;
    ParsingContext& requestRoot =
        *ParsingContext::apply(request, *request.make<ast::NameIdentifier>(u"script"), nullptr);
    module = requestRoot.child(*longLived.make<ast::NameIdentifier>(u"zr::M"), longLived);
  }
  // No importer is called x, so the walk reads each name, including "script", whose original node
  // went with the request arena.
  EXPECT_EQ(names(module->getCircularImport(name("x"))), (std::vector<std::string>{"zr::M", "script"}));
}

TEST_F(ParsingContextTest, NoParsingPhaseProcessorIsRegistered) {
  // Labels does have a processor for the canonical phase, so a null here shows that the phases
  // keep separate registrations.
  EXPECT_EQ(root_.parsingPhaseAnnotationProcessorFor(name("zr::Core::Labels")), nullptr);
}

// A module manager that answers one module with a fixed outcome.
struct OneModule final : ModuleParsingPhasesManager {
  std::optional<PhaseResult<ParsingResultWithDummyScopeNavigator>> parseModule(const ast::NameIdentifier&,
                                                                               ParsingContext&) override {
    return std::nullopt;
  }
  std::optional<PhaseResult<ScopeGraphResult>> scopeCheckModule(const ast::NameIdentifier& name,
                                                                ParsingContext&) override {
    // Counted before the name is looked at, so requests for unknown modules count too.
    ++asked;
    if (name.name != u"zr::M")
      return std::nullopt;
    // A result without a scope graph that still carries the module's messages. It points to the
    // member collector, so this manager must outlive the results it hands out.
    return PhaseResult<ScopeGraphResult>::none(&collector);
  }
  MessageCollector collector;
  int asked = 0;
};

TEST_F(ParsingContextTest, ModuleMessagesAreMergedOnEveryRequestButRecordedOnce) {
  OneModule manager;
  manager.collector.warning(arena_.make<DuplicatedVariableMessage>(u"w"),
                            location::TarnelLocation::unknown());
  ParsingContext& ctx = *ParsingContext::apply(arena_, *ast::NameIdentifier::ANONYMOUS_NAME(), &manager);
  auto first = ctx.getScopeGraphForModule(name("zr::M"));
  ctx.getScopeGraphForModule(name("zr::M"));
  // The second request reaches the manager again, so the context does not remember the first
  // answer. The same warning is therefore merged twice, yet the context's collector ends with one
  // entry.
  EXPECT_EQ(manager.asked, 2);
  EXPECT_EQ(first.messageCollector(), &manager.collector);
  EXPECT_EQ(ctx.messageCollector().warningMessages().size(), 1u);

  // When the manager has no answer, the context returns an empty result over its own collector and
  // records no error, so a caller has to check hasResult to notice the missing module.
  auto missing = ctx.getScopeGraphForModule(name("zr::Nowhere"));
  EXPECT_FALSE(missing.hasResult());
  EXPECT_EQ(missing.messageCollector(), &ctx.messageCollector());
  EXPECT_FALSE(ctx.messageCollector().hasErrors());
}

} // namespace
} // namespace korvane::parser::phase::test
