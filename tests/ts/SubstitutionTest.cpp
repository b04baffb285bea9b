/*
 * Checks that type parameters are replaced by their solutions throughout a type, and that two
 * substitutions can be composed into one. A Substitution holds pairs of parameter and solution,
 * and apply() walks the type with a resolution context. The work at a single node is done by a
 * SubstitutionFunction, which is defined at parameters and dynamic return types. Parameters are
 * matched by object and not by name, so a test must use the same parameter object in the pairs and
 * in the type.
 */
#include "ts/Substitution.h"

#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "TestSupport.h"
#include "parser/MessageCollector.h"
#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TypeHelper.h"
#include "ts/TypeWalkSupport.h"

namespace korvane::ts {
namespace {

using test::u8;

class SubstitutionTest : public test::TypeWalkTest {
 protected:
  // The collector is local, so an error reported by one substitution fails that call and cannot
  // show up in a later one.
  TarnelType* apply(const Substitution& s, TarnelType* type) {
    parser::MessageCollector collector;
    TarnelType* result = s.apply(ctx, type, collector);
    EXPECT_FALSE(collector.hasErrors());
    return result;
  }
  static Substitution of(std::initializer_list<std::pair<TypeParameter*, TarnelType*>> pairs) {
    return Substitution(Substitution::Solutions(pairs));
  }

  TarnelTypeResolutionContext ctx;
  TypeParameter* a = tp(u"A");
  TypeParameter* b = tp(u"B");
  TypeParameter* p = tp(u"P");
  TypeParameter* q = tp(u"Q");
};

// With A -> B and B -> String, A gives B and not String, because a solution that is itself a
// parameter is returned as it stands. A larger solution is walked further: A -> Array<B> gives
// Array<String>. Stopping at parameters also lets the swap P -> Q, Q -> P end.
TEST_F(SubstitutionTest, SolvedParametersAreReplacedAndParameterSolutionsAreNotSubstitutedFurther) {
  TypeParameter* otherA = tp(u"A"); // equal to `a`, but another object
  TarnelType* string = StringType::create();
  const Substitution chain = of({{a, b}, {b, string}});
  const Substitution nested = of({{a, ArrayType::create(b)}, {b, string}});
  const Substitution swap = of({{p, q}, {q, p}});
  const Substitution none;
  struct Case {
    const char* what;
    // Held by reference, so the substitutions named above must outlive the table.
    const Substitution& substitution;
    TarnelType* type;
    const char16_t* printed;
    TarnelType* same; // the exact object expected, when it matters
  };
  const std::vector<Case> cases = {
      {"a parameter solution is the result, unchanged", chain, a, u"B", b},
      {"a solution is substituted inside", nested, a, u"Array<String>", nullptr},
      {"swapped parameters end: Array<P>", swap, ArrayType::create(p), u"Array<Q>", nullptr},
      {"swapped parameters end: Q", swap, q, u"P", p},
      {"another parameter of the same name stays", chain, otherA, u"A", otherA},
      {"an unsolved parameter stays", chain, q, u"Q", q},
      {"an empty substitution keeps the tree", none, ArrayType::create(a), u"Array<A>", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TarnelType* result = apply(c.substitution, c.type);
    EXPECT_EQ(u8(result->toString()), u8(c.printed));
    if (c.same != nullptr) {
      EXPECT_EQ(result, c.same);
    }
  }
}

// Replacing A again inside its own solution Array<A> would never end. The inner A is left alone,
// so x: A becomes x: Array<A>.
TEST_F(SubstitutionTest, ASolutionHoldingItsOwnParameterTerminatesWithTheParameterInPlace) {
  ArrayType* arrayOfA = ArrayType::create(a);
  const Substitution selfHolding = of({{a, arrayOfA}});
  TarnelType* result = apply(selfHolding, ObjectType::create({prop(u"x", a)}, false, false));
  EXPECT_EQ(u8(result->toString()), u8(u"{ x: Array<A> }"));
  EXPECT_EQ(cast<ArrayType>(cast<ObjectType>(result)->properties[0]->value)->of, a);
  // Deeper: A -> {v: B}, B -> Array<A>.
  const Substitution mutual = of({{a, obj({prop(u"v", b)})}, {b, ArrayType::create(a)}});
  // A becomes { v: B }, and the B inside it becomes Array<A>. That A is met while A is still being
  // replaced, so it stays.
  EXPECT_EQ(u8(apply(mutual, a)->toString()), u8(u"{ v: Array<A> }"));
}

// isDefinedAt looks at the kind of type and not at the solutions, so b counts as defined although
// it has none, and apply returns it unchanged. For other kinds applyOrElse calls the fallback,
// while apply throws.
TEST_F(SubstitutionTest, TheFunctionIsDefinedAtParametersAndDynamicReturnTypesOnly) {
  const Substitution s = of({{a, StringType::create()}});
  parser::MessageCollector collector;
  // The function refers to this detector and does not copy it, so the detector must live at least
  // as long as the function.
  RecursionDetector<TarnelType*> detector = TypeHelper::createRecursionDetector();
  SubstitutionFunction function = substitute(s, ctx, collector, true, detector);
  EXPECT_TRUE(function.resolveDR());
  EXPECT_EQ(&function.detector(), &detector);
  TarnelType* number = NumberType::create();
  TarnelType* fallbackResult = AnyType::create();
  const auto fallback = [&](TarnelType*) { return fallbackResult; };
  EXPECT_TRUE(SubstitutionFunction::isDefinedAt(a));
  EXPECT_TRUE(SubstitutionFunction::isDefinedAt(dynamicReturn({})));
  EXPECT_FALSE(SubstitutionFunction::isDefinedAt(number));
  EXPECT_FALSE(SubstitutionFunction::isDefinedAt(ref(u"A")));
  EXPECT_EQ(u8(function.applyOrElse(a, fallback)->toString()), u8(u"String"));
  EXPECT_EQ(function.applyOrElse(number, fallback), fallbackResult);
  EXPECT_EQ(function.apply(b), b);
  EXPECT_THROW(function.apply(number), std::logic_error);
}

// Only the wtype of each parameter is substituted. The default value type and the expected return
// type are both Array<A> and keep their A, and the name and location are carried over.
TEST_F(SubstitutionTest, DynamicReturnTypesAreRebuiltWithSubstitutedParameterTypesOnly) {
  TarnelType* string = StringType::create();
  TarnelType* expected = ArrayType::create(a);
  auto* defaultOfA = ArrayType::create(a);
  DynamicReturnType* drt = DynamicReturnType::create({param(a, defaultOfA), param(NumberType::create())},
                                                     nullptr, nullptr, nullptr, u"f", expected, nullptr);
  drt->withLocation(at(3, 9));
  ObjectType* holder = obj({prop(u"f", drt)});
  auto* rebuilt = cast<ObjectType>(apply(of({{a, string}}), holder));
  auto* result = cast<DynamicReturnType>(rebuilt->properties[0]->value);
  EXPECT_NE(result, drt);
  ASSERT_EQ(result->typeParameters.size(), 2u);
  EXPECT_EQ(result->typeParameters[0]->wtype, string);
  EXPECT_EQ(result->typeParameters[0]->defaultValueType, defaultOfA);
  EXPECT_TRUE(result->typeParameters[0]->optional);
  EXPECT_EQ(result->typeParameters[1]->wtype, drt->typeParameters[1]->wtype);
  EXPECT_EQ(result->expectedReturnType, expected);
  EXPECT_EQ(result->name, drt->name);
  EXPECT_EQ(&result->location(), &drt->location());
  EXPECT_EQ(result->rawLabel(), nullptr);

  // Without any solution it is still a new, equal object.
  TarnelType* again = apply(Substitution(), drt);
  EXPECT_NE(again, drt);
  EXPECT_TRUE(again->equals(drt));
}

// Whatever is marked on an occurrence, here the optional flag and the location, must survive its
// replacement. An ordinary solution receives both directly, while one from the shared store is
// copied first, so that its other users see no change.
TEST_F(SubstitutionTest, AnOccurrenceHandsItsAttributesToTheSolutionOrToACopyOfAPublishedOne) {
  const auto& where = at(10, 12);
  // A parameter object is shared by its occurrences; give each case its own optional occurrence.
  TypeParameter* optionalA = tp(u"A");
  optionalA->markOptional()->withLocation(where);

  TarnelType* requestString = StringType::create();
  TarnelType* result = apply(of({{optionalA, requestString}}), optionalA);
  // The solution object itself comes back, so other holders of requestString now see it as
  // optional too.
  EXPECT_EQ(result, requestString);
  EXPECT_TRUE(result->isOptional());
  EXPECT_EQ(&result->location(), &where);

  TypeStore shared(TypeStore::Kind::Shared);
  TarnelType* published = nullptr;
  {
    TypeStoreScope open(shared);
    published = StringType::create();
  }
  // Records the flag and the address of the location, the two things that handing over attributes
  // would overwrite.
  const auto snapshot = [](const TarnelType* t) { return std::make_tuple(t->isOptional(), &t->location()); };
  const auto before = snapshot(published);
  TarnelType* copied = apply(of({{optionalA, published}}), optionalA);
  EXPECT_NE(copied, published);
  EXPECT_TRUE(copied->equals(published));
  EXPECT_TRUE(copied->isOptional());
  EXPECT_EQ(&copied->location(), &where);
  EXPECT_EQ(snapshot(published), before);
}

// The second substitution is applied to each solution of the first, then its own pairs are added
// and replace those for the same parameter. {A -> B} with {B -> String} gives A -> String and B ->
// String, while {A -> String} with {A -> Number} leaves only A -> Number.
TEST_F(SubstitutionTest, ComposeAppliesTheOtherToEachSolutionAndTheOthersBindingsWin) {
  TarnelType* string = StringType::create();
  TarnelType* number = NumberType::create();
  struct Case {
    const char* what;
    Substitution first;
    Substitution second;
    const char16_t* printed;
  };
  const std::vector<Case> cases = {
      {"chained", of({{a, b}}), of({{b, string}}), u"Substitution({A -> String, B -> String})"},
      {"same key", of({{a, string}}), of({{a, number}}), u"Substitution({A -> Number})"},
      {"inside a solution", of({{a, ArrayType::create(b)}}), of({{b, number}, {p, string}}),
       u"Substitution({A -> Array<Number>, B -> Number, P -> String})"},
      {"empty", Substitution(), Substitution(), u"Substitution({})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(u8(c.first.compose(ctx, c.second).toString()), u8(c.printed));
  }
}

} // namespace
} // namespace korvane::ts
