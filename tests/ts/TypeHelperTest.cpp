/*
 * Checks the TypeHelper operations that rebuild or combine types: simplifying nested unions,
 * joining intersections, merging metadata, closing recursive rebuilds, passing on notifications
 * and collecting type parameters. Small types are built on the fixture, given to the helper, and
 * compared by pointer where the original object must survive or by `equals` where a new one is
 * expected. Named references take their targets from the fixture's resolver, so a test registers a
 * target before anything follows the reference. The recursion tests also depend on timing: a
 * placeholder handed out during a rebuild has no answer until that rebuild has finished.
 */
#include "ts/TypeHelper.h"

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "parser/MessageCollector.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/phase/ParsingContext.h"
#include "parser/phase/ParsingNotificationManager.h"
#include "ts/Metadata.h"
#include "ts/TypeWalkSupport.h"
#include "utils/Arena.h"

namespace korvane::ts {
namespace {

// The five literals are shared as objects, so a test can tell "the same type" from "an equal type"
// by calling StringType::create again with the same text.
class TypeHelperTest : public test::TypeWalkTest {
 protected:
  const TypeHelper& helper = TypeHelper::instance();
  TarnelType* a = StringType::create(u"a");
  TarnelType* b = StringType::create(u"b");
  TarnelType* c = StringType::create(u"c");
  TarnelType* d = StringType::create(u"d");
  TarnelType* e = StringType::create(u"e");
};

TEST_F(TypeHelperTest, SimplifyFlattensTheFirstUnionOnEveryPathAndKeepsReferences) {
  // The element type is (a | b) | c. Flattening gives a | b | c in the original order, which
  // changes the element and so requires a new array; the label has to be carried over to it.
  ArrayType* array = ArrayType::create(UnionType::create({UnionType::create({a, b}), c}));
  array->label(u"list");
  auto* simplified = dyn_cast<ArrayType>(helper.simplify(array));
  ASSERT_NE(simplified, nullptr);
  EXPECT_NE(simplified, array);
  EXPECT_EQ(simplified->label(), array->label());
  auto* flat = dyn_cast<UnionType>(simplified->of);
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(flat->of, (TypeList{a, b, c}));

  resolver.types[u"U"] = UnionType::create({UnionType::create({a, b})});
  SimpleReferenceType* reference = ref(u"U");
  // The target of U is a nested union that would be flattened if it were visited. Getting the same
  // reference back shows that simplification stops at references.
  EXPECT_EQ(helper.simplify(reference), reference);

  // Below a flattened union's members nothing changes: a union inside an array member stays.
  ArrayType* member = ArrayType::create(UnionType::create({UnionType::create({a}), b}));
  // The outer union loses its nested {c}, but the array member stays the same object with its own
  // nested union intact. Flattening therefore does not go on into the members of a union it has
  // just flattened.
  auto* outer = cast<UnionType>(helper.simplify(UnionType::create({member, UnionType::create({c})})));
  EXPECT_EQ(outer->of, (TypeList{member, c}));
  TarnelType* plain = obj({prop(u"x", a)});
  EXPECT_EQ(helper.simplify(plain), plain);
}

TEST_F(TypeHelperTest, UnionListsAreInlinedAndWrappedWithoutSimplification) {
  // Inlining goes to any depth: c and d sit two unions down and still land between b and e in
  // reading order.
  EXPECT_EQ(TypeHelper::inlineUnionTypes({a, UnionType::create({b, UnionType::create({c, d})}), e}),
            (TypeList{a, b, c, d, e}));
  TarnelType* none = TypeHelper::unionWithoutSimplification({});
  EXPECT_TRUE(isa<AnyType>(none));
  EXPECT_EQ(TypeHelper::unionWithoutSimplification({a}), a);
  // Two equal literals both stay, because this way of building a union drops no repeats. The
  // smaller cases above need no union at all: an empty list gives Any and a single type is
  // returned itself.
  auto* both = dyn_cast<UnionType>(TypeHelper::unionWithoutSimplification({a, StringType::create(u"a")}));
  ASSERT_NE(both, nullptr);
  EXPECT_EQ(both->of.size(), 2u);
}

TEST_F(TypeHelperTest, IntersecFlattensOneLevelAndDropsRepeats) {
  IntersectionType* nested = IntersectionType::create({c, d});
  struct Case {
    const char* what;
    TarnelType* left;
    TarnelType* right;
    TypeList expected;
  };
  // Each side is opened by one level and equal members are kept once: a & b with b & c gives a, b,
  // c although the second b is a separate object. An intersection inside a side's member list is
  // kept whole, as `nested` shows.
  const std::vector<Case> cases = {
      {"A & B with B & C",
       IntersectionType::create({a, b}),
       IntersectionType::create({StringType::create(u"b"), c}),
       {a, b, c}},
      {"A with A", a, StringType::create(u"a"), {a}},
      {"A with B & C", a, IntersectionType::create({b, c}), {a, b, c}},
      {"a member that is itself an intersection stays",
       IntersectionType::create({a, nested}),
       IntersectionType::create({IntersectionType::create({b})}),
       {a, nested, IntersectionType::create({b})}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    // The two-sided form answers an intersection even when one member remains, as for a with a.
    // The list form checked after the loop returns a lone type as it is, and throws on an empty
    // list.
    auto* result = dyn_cast<IntersectionType>(TypeHelper::intersec(row.left, row.right));
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->of.size(), row.expected.size());
    for (size_t i = 0; i < row.expected.size(); ++i)
      EXPECT_TRUE(result->of[i]->equals(row.expected[i]));
    EXPECT_EQ(result->rawLabel(), nullptr);
  }
  EXPECT_EQ(TypeHelper::intersec(TypeList{a}), a);
  EXPECT_TRUE(TypeHelper::intersec(TypeList{a, b, a})->equals(IntersectionType::create({a, b})));
  EXPECT_THROW((void)TypeHelper::intersec(TypeList{}), TypeInternalError);
}

TEST_F(TypeHelperTest, MetadataOfPropertiesIsAppendedInListOrder) {
  // The first property carries a constraint and a documentation, the second only a documentation.
  // The target must therefore end with two metadata entries and, counted separately, one
  // constraint.
  KeyValuePairType* first = prop(u"a", a);
  first->withMetadataConstraint(MetadataConstraint::create(u"min", u"1"));
  first->withDocumentation(utils::TextView(u"first"), at(1, 2));
  KeyValuePairType* second = prop(u"b", b);
  second->withDocumentation(utils::TextView(u"second"), at(3, 4));
  KeyValuePairType* target = prop(u"c", c);
  TypeHelper::copyMetadataTo({first, second}, target);
  ASSERT_EQ(target->metadata().size(), 2u);
  EXPECT_TRUE(target->metadata()[0]->equals(first->metadata()[0]));
  EXPECT_TRUE(target->metadata()[1]->equals(second->metadata()[0]));
  EXPECT_EQ(target->metadataConstraints().size(), 1u);
}

// A rebuild of `type T = {a: T}` that follows the reference (the callback maps the declaration)
// closes its cycle through a placeholder reference named T.
TEST_F(TypeHelperTest, ARecursionGuardClosesACycleWithAPlaceholderThatReadsTheFinishedResult) {
  SimpleReferenceType* inner = ref(u"T");
  resolver.types[u"T"] = obj({prop(u"a", inner)});
  SimpleReferenceType* outer = ref(u"T");
  TarnelType* placeholder = nullptr;
  TarnelType* finished = nullptr;
  {
    // The guard lives in its own block so that the checks after it run once it has been destroyed.
    // `copy` captures it by reference and must not be called after that point.
    RecursionDetector<TarnelType*> guard = TypeHelper::createRecursionDetector();
    std::function<TarnelType*(TarnelType*)> copy = [&](TarnelType* t) -> TarnelType* {
      if (auto* r = dyn_cast<SimpleReferenceType>(t))
        return guard.resolve(r, copy);
      if (auto* o = dyn_cast<ObjectType>(t)) {
        KeyValuePairType* p = o->properties[0];
        TarnelType* value = copy(p->value);
        // The object branch runs twice, and the inner run gets here first with the placeholder.
        // When the outer run arrives its value is the finished inner object, so without this check
        // the placeholder would be overwritten.
        if (placeholder == nullptr) {
          placeholder = value;
          // Asked for while the cycle is still being computed.
          try {
            (void)cast<SimpleReferenceType>(placeholder)->resolveType();
            ADD_FAILURE() << "an empty placeholder answered";
          } catch (const TypeInternalError& e) {
            // Searching backwards from position 0 is a prefix test; the rest of the message is
            // left open.
            EXPECT_EQ(std::string(e.what()).rfind("Unable to find result for : ", 0), 0u) << e.what();
          }
        }
        return obj({prop(u"a", value)});
      }
      return t;
    };
    finished = copy(outer);
  }
  // The guard is gone; the placeholder answers the finished result.
  auto* placeholderRef = dyn_cast<SimpleReferenceType>(placeholder);
  ASSERT_NE(placeholderRef, nullptr);
  EXPECT_EQ(placeholderRef->refName, inner->refName);
  EXPECT_EQ(placeholderRef->typeParams, nullptr);
  EXPECT_EQ(placeholderRef->typeRef->refResolver(), nullptr);
  // The cycle closes at the inner reference's target: the placeholder answers the object that
  // holds it, which is the value of the finished copy's property.
  auto* closed = dyn_cast<ObjectType>(placeholderRef->resolveType());
  ASSERT_NE(closed, nullptr);
  EXPECT_EQ(closed->properties[0]->value, placeholder);
  // The rebuild unrolls the type once: the finished object's `a` is a second object, and that
  // one's `a` is the placeholder leading back to the second object, not to the finished one.
  EXPECT_EQ(cast<ObjectType>(finished)->properties[0]->value, closed);
}

TEST_F(TypeHelperTest, APairGuardMeetingAPairAgainAnswersALazyRecursivePlaceholder) {
  TarnelType* placeholder = nullptr;
  TarnelType* result = NumberType::create();
  {
    DoubleRecursionDetector<TarnelType*> guard = TypeHelper::createDoubleRecursionDetector();
    (void)guard.resolve(a, b, [&](const TarnelTypePair&) {
      // The same pair is asked for while its first computation is still running, so the guard must
      // answer by itself. Had it run this inner callback the placeholder would be null, and the
      // check below would fail.
      placeholder = guard.resolve(a, b, [](const TarnelTypePair&) -> TarnelType* { return nullptr; });
      return result;
    });
  }
  auto* reference = dyn_cast<SimpleReferenceType>(placeholder);
  ASSERT_NE(reference, nullptr);
  EXPECT_EQ(reference->refName->name, u"LazyRecursive");
  EXPECT_FALSE(reference->refName->loader.has_value());
  EXPECT_EQ(reference->typeParams, nullptr);
  EXPECT_EQ(reference->resolveType(), result);
}

// Counts the starts of type resolution and ignores the other notifications.
class CountingListener final : public parser::phase::ParsingNotificationListener {
 public:
  void startPhase(const parser::ast::NameIdentifier&, const parser::phase::AnyCompilationPhase&) override {}
  void endPhase(const parser::ast::NameIdentifier&, const parser::phase::AnyCompilationPhase&,
                const parser::phase::PhaseResultBase&) override {}
  void startResolvingResource(const parser::ast::NameIdentifier&) override {}
  void endResolvingResource(const parser::ast::NameIdentifier&,
                            const parser::phase::TarnelResource*) override {}
  void startTypeResolution() override { ++typeResolutions; }
  int typeResolutions = 0;
};

TEST_F(TypeHelperTest, TypeResolutionNotificationsReachTheHelpersOwnListeners) {
  auto listener = std::make_shared<CountingListener>();
  auto manager = std::make_shared<const parser::phase::ParsingNotificationManager>(
      std::vector<std::shared_ptr<parser::phase::ParsingNotificationListener>>{listener});
  // Sent through the shared helper, which has no listeners. The count of exactly 1 at the end
  // proves that this call did not reach the listener registered with the context's manager.
  TypeHelper::instance().startTypeResolution();
  EXPECT_TRUE(TypeHelper::instance().notificationManager().listeners().empty());

  // The arena and the collector are declared before the context that is given them, so they are
  // destroyed after it.
  utils::Arena contextArena;
  parser::MessageCollector collector;
  parser::phase::ParsingContext context(contextArena, *parser::ast::NameIdentifier::ANONYMOUS_NAME(),
                                        collector, nullptr, {}, false, 0, false, manager, std::nullopt,
                                        parser::phase::DefaultParsingContextSettings::instance());
  EXPECT_EQ(&context.typeHelper().notificationManager(), manager.get());
  context.typeHelper().startTypeResolution();
  EXPECT_EQ(listener->typeResolutions, 1);
}

TEST_F(TypeHelperTest, TheTypeParameterCollectorListsParametersAsTheyOccur) {
  TypeParameter* t = tp(u"T");
  TypeParameter* u = tp(u"U");
  resolver.types[u"U"] = u;
  // The reference U is followed to its parameter, and t is listed twice because it occurs twice:
  // the result is a list of occurrences, not a set.
  EXPECT_EQ(TypeHelper::collectTypeParameters(obj({prop(u"a", t), prop(u"b", ref(u"U")), prop(u"c", t)})),
            (TypeList{t, u, t}));
  EXPECT_EQ(TypeHelper::collectTypeParameters(a), TypeList());
}

} // namespace
} // namespace korvane::ts
