/*
 * Tests references by name and selections of a property on them: how they find their target, keep
 * it, place and copy it, name themselves and compare. The fixture's resolver answers from two maps
 * and counts the questions, so a test fills the maps, resolves through a reference or selector and
 * reads the counters to see whether a lookup took place. Resolution is lazy and its first answer
 * is kept, so a type has to be in the map before the first resolution, though not before the
 * reference is made. The last tests use a shared store, finally with several threads at once.
 */
#include <atomic>
#include <deque>
#include <map>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "grammar/DocumentTestSupport.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/types/TypeReferenceNode.h"
#include "parser/ast/structure/KeyNodes.h"
#include "ts/CombinationTypes.h"
#include "ts/FunctionTypes.h"
#include "ts/Metadata.h"
#include "ts/PlainTypes.h"
#include "ts/ReferenceTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TarnelTypeCloneHelper.h"
#include "ts/TypeStore.h"
#include "ts/TypeTestSupport.h"

namespace korvane::ts {
namespace {

using parser::ast::NameIdentifier;
using parser::ast::NamespaceNode;
using parser::ast::QName;

// Declared types by name and namespace URIs by prefix; counts every question.
class CountingResolver final : public TarnelTypeReferenceResolver {
 public:
  // The lookup uses only the name's text; the loader and the type arguments play no part. Null
  // means that the name is unknown, and the reference then takes an Any as its target.
  TarnelType* resolveType(const NameIdentifier& name, const TypeList*) override {
    ++typeQuestions;
    auto it = types.find(name.name);
    return it == types.end() ? nullptr : it->second;
  }
  // An unknown prefix answers nullopt, and a selector with such a prefix matches no property.
  std::optional<utils::Text> resolveNamespace(const NamespaceNode& prefix) override {
    ++namespaceQuestions;
    auto it = namespaces.find(prefix.prefix->name);
    return it == namespaces.end() ? std::nullopt : std::optional<utils::Text>(it->second);
  }

  std::map<utils::Text, TarnelType*> types;
  std::map<utils::Text, utils::Text> namespaces;
  // The counters are atomic because the last test lets eight threads ask at once. The maps have no
  // such protection, so they must be filled before threads start.
  std::atomic<int> typeQuestions{0};
  std::atomic<int> namespaceQuestions{0};
};

class ReferenceTypesTest : public test::TypeTest {
 protected:
  // Without a location the name is left unlocated, and a target copied for it then has the unknown
  // location.
  NameIdentifier* name(const char16_t* text, std::optional<utils::Text> loader = std::nullopt,
                       const parser::location::TarnelLocation* location = nullptr) {
    auto* n = arena.make<NameIdentifier>(utils::Text(text), std::move(loader));
    n->setLocation(location);
    return n;
  }
  // Each call makes a new DefaultTypeReference, which holds the cached target and counts in
  // comparisons. Two calls with the same name therefore give references that are not equal; to
  // share a target, clone the reference or pass its typeRef on.
  SimpleReferenceType* reference(NameIdentifier* refName, const TypeList* args = nullptr) {
    return SimpleReferenceType::create(refName, args, DefaultTypeReference::create(refName, args, &resolver));
  }
  SimpleReferenceType* reference(const char16_t* text) { return reference(name(text)); }
  // A null `prefix` makes an unprefixed selector, which matches only properties without a
  // namespace. `at` is the node whose location the selected type takes. As with reference(), two
  // calls give selectors that are not equal.
  TypeSelectorType* selector(ReferenceType* of, const char16_t* property, const char16_t* prefix = nullptr,
                             const parser::ast::AstNode* at = nullptr) {
    const NamespaceNode* ns = prefix != nullptr ? arena.make<NamespaceNode>(name(prefix)) : nullptr;
    return TypeSelectorType::create(ns, property, of,
                                    TypeSelectorReference::create(ns, property, of, at, &resolver));
  }
  KeyValuePairType* property(const char16_t* key, TarnelType* value,
                             std::optional<utils::Text> ns = std::nullopt) {
    names.emplace_back(key, std::move(ns));
    return KeyValuePairType::create(KeyType::create(NameType::create(&names.back()), {}), value, false,
                                    false);
  }

  // References are given the resolver's address and use it only when they are first resolved, so
  // it has to live at least until then.
  CountingResolver resolver;
  // The addresses of these names are handed to NameType::create. A deque keeps them valid while
  // property() adds more.
  std::deque<QName> names;
};

TEST_F(ReferenceTypesTest, ANameIsAskedOnceAndEveryCloneSharesTheTarget) {
  TarnelType* declared = ObjectType::create({}, false, false)->label(u"Person");
  resolver.types[u"Person"] = declared;
  SimpleReferenceType* ref = reference(u"Person");
  EXPECT_EQ(resolver.typeQuestions, 0) << "making a reference resolves nothing";

  TarnelType* target = ref->resolveType();
  EXPECT_EQ(ref->resolveType(), target);
  EXPECT_EQ(ref->cloneType()->equals(ref), true);
  EXPECT_EQ(cast<SimpleReferenceType>(ref->cloneType())->resolveType(), target);
  // Two resolutions of the reference and one of its clone cost a single question, because a clone
  // shares the object that keeps the target.
  EXPECT_EQ(resolver.typeQuestions, 1);
}

TEST_F(ReferenceTypesTest, AnUnresolvedNameGivesOneAnyWithInitialAttributes) {
  // The name has a location, yet the Any made for it is not placed there: a fallback target keeps
  // the unknown location and has no label, unlike the copy of a declared type.
  SimpleReferenceType* ref = reference(name(u"Missing", std::nullopt, &at(3, 9)));
  TarnelType* target = ref->resolveType();
  ASSERT_TRUE(isa<AnyType>(target));
  EXPECT_EQ(ref->resolveType(), target);
  EXPECT_EQ(resolver.typeQuestions, 1);
  EXPECT_TRUE(target->location().isUnknownSingleton());
  EXPECT_EQ(target->label(), std::nullopt);
}

TEST_F(ReferenceTypesTest, TheTargetIsACopyAtTheNamesLocation) {
  const Metadata* doc = Metadata::create(u"m", UnknownMetadataValue::create(at(0, 1)));
  TarnelType* declared = StringType::create()->label(u"Text")->withLocation(at(40, 60))->withMetadata(doc);
  resolver.types[u"Text"] = declared;
  const auto& nameAt = at(5, 9);

  TarnelType* target = reference(name(u"Text", std::nullopt, &nameAt))->resolveType();
  ASSERT_NE(target, declared);
  EXPECT_TRUE(target->equals(declared));
  // Addresses are compared: the copy refers to the name's own location object and not to an equal
  // one.
  EXPECT_EQ(&target->location(), &nameAt);
  EXPECT_EQ(target->label(), utils::TextView(u"Text"));
  EXPECT_EQ(target->metadata(), MetadataList{doc});

  // Changes the target to show that label and optional flag belong to the copy, so a reference's
  // user cannot alter the declaration through it.
  target->label(u"Changed")->markOptional();
  EXPECT_EQ(declared->label(), utils::TextView(u"Text"));
  EXPECT_FALSE(declared->isOptional());

  TarnelType* unlocated = reference(u"Text")->resolveType();
  EXPECT_TRUE(unlocated->location().isUnknownSingleton()) << "the declaration's location is not taken over";
}

// A parsed name keeps its location as offsets: its target is placed at the name without making
// the name's location object (nothing is added to the tree's arena), and answers that object when
// asked where it is.
TEST_F(ReferenceTypesTest, TheTargetOfAParsedNameIsPlacedAtItWithoutMakingItsLocationObject) {
  resolver.types[u"Text"] = StringType::create()->label(u"Text")->withLocation(at(40, 60));
  // The two leading spaces put the name at offset 2, so a position left at 0 would be noticed.
  test::GrammarHarness h("  Text");
  h.grammar().documentSyntaxVersion = utils::KorvaneVersion(2, 0);
  auto* node = parser::ast::dyn_cast<parser::ast::TypeReferenceNode>(
      test::parseWith(h, &grammar::Grammar::typeExpression));
  ASSERT_NE(node, nullptr);
  NameIdentifier* refName = node->variable;
  utils::Arena& tree = *refName->arena();
  // Measured after parsing, so the only work between the two readings is making and resolving the
  // reference.
  const size_t before = tree.bytesAllocated();

  TarnelType* target = reference(refName)->resolveType();
  // This check has to stand before the calls to location() below, since asking for the location is
  // what makes the object and adds to the arena.
  EXPECT_EQ(tree.bytesAllocated(), before) << "no location object made";
  EXPECT_EQ(target->location().startPosition.index(), 2);
  EXPECT_EQ(&target->location(), &refName->location());
}

TEST_F(ReferenceTypesTest, AReferenceEqualsItsClonesButNotATwinBuiltSeparately) {
  NameIdentifier* pair = name(u"Pair");
  auto* args = store.make<TypeList>(TypeList{StringType::create(), NumberType::create()});
  SimpleReferenceType* ref = reference(pair, args);
  TarnelType* clone = ref->cloneType();
  // The rows vary one part at a time. Equal references share the same TypeRef and agree on the
  // name including its loader and on the arguments. Arguments compare by content, so a copied list
  // is still equal, while having no list differs from having one.
  test::expectEqualityTable<TarnelType>({
      {"clone", ref, clone, true},
      {"clone of a clone", clone, clone->cloneType(), true},
      {"separately built twin", ref, reference(pair, args), false},
      {"same TypeRef, other arguments", ref,
       SimpleReferenceType::create(pair, store.make<TypeList>(TypeList{StringType::create()}), ref->typeRef),
       false},
      {"same TypeRef, no arguments", ref, SimpleReferenceType::create(pair, nullptr, ref->typeRef), false},
      {"same TypeRef, equal arguments in another list", ref,
       SimpleReferenceType::create(pair, store.make<TypeList>(*args), ref->typeRef), true},
      {"same TypeRef, other loader", ref,
       SimpleReferenceType::create(name(u"Pair", u"l"), args, ref->typeRef), false},
  });
  EXPECT_EQ(resolver.typeQuestions, 0) << "comparing and hashing resolve nothing";
}

TEST_F(ReferenceTypesTest, NamesOfReferences) {
  struct Case {
    const char* what;
    NameIdentifier* refName;
    const TypeList* args;
    const char16_t* referenceName;
    const char16_t* referenceTypeName;
  };
  // referenceName() puts the loader in front as "l!", while referenceTypeName() and the default
  // label leave it out. A null argument list adds nothing, but an empty one adds "<>", so the two
  // must not be exchanged for each other.
  const Case cases[] = {
      {"plain", name(u"Pair"), nullptr, u"Pair", u"Pair"},
      {"loader", name(u"Pair", u"l"), nullptr, u"l!Pair", u"Pair"},
      {"qualified", name(u"a::b::Pair"), nullptr, u"a::b::Pair", u"a::b::Pair"},
      {"empty argument list", name(u"Pair"), store.make<TypeList>(), u"Pair<>", u"Pair<>"},
      {"loader and empty argument list", name(u"Pair", u"l"), store.make<TypeList>(), u"l!Pair<>", u"Pair<>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimpleReferenceType* ref = reference(c.refName, c.args);
    EXPECT_EQ(ref->referenceName(), c.referenceName);
    EXPECT_EQ(ref->referenceTypeName(), c.referenceTypeName);
    EXPECT_EQ(ref->label(), utils::TextView(c.referenceTypeName)) << "the default label";
    EXPECT_EQ(ref->nameIdentifier(), c.refName);
    EXPECT_EQ(ref->cloneType()->label(), utils::TextView(c.referenceTypeName));
  }
}

TEST_F(ReferenceTypesTest, ASelectorIsLabelledByItsConstructorAndSoIsEveryClone) {
  // The loader is there to show where it appears: the label "P.a" omits it, and referenceName()
  // puts it before the whole path, as in "l!P.ns0#a".
  SimpleReferenceType* p = reference(name(u"P", u"l"));
  TypeSelectorType* plain = selector(p, u"a");
  TypeSelectorType* prefixed = selector(p, u"a", u"ns0");
  EXPECT_EQ(plain->label(), utils::TextView(u"P.a"));
  EXPECT_EQ(plain->cloneType()->label(), utils::TextView(u"P.a"));
  EXPECT_TRUE(plain->cloneType()->equals(plain));
  EXPECT_FALSE(selector(p, u"a")->equals(plain)) << "another TypeSelectorReference";
  EXPECT_EQ(prefixed->referenceTypeName(), u"P.ns0#a");
  EXPECT_EQ(prefixed->referenceName(), u"l!P.ns0#a");
  // The identifier made for a selector keeps path and loader in separate fields, so its name has
  // no "l!" in front. Asking twice gives the same object.
  EXPECT_EQ(prefixed->nameIdentifier()->name, u"P.ns0#a");
  EXPECT_EQ(prefixed->nameIdentifier()->loader, u"l");
  EXPECT_EQ(prefixed->nameIdentifier(), prefixed->nameIdentifier()) << "made once";
  EXPECT_EQ(resolver.typeQuestions, 0);
}

// The names of a chain of selections are made on first use, walking down to the first step whose
// name is made already: the names come out the same whichever step is asked first, and a step's
// label set by hand stays its own.
TEST_F(ReferenceTypesTest, EveryStepOfASelectionChainIsNamedByItsPathInAnyOrderOfAsking) {
  SimpleReferenceType* root = reference(name(u"R", u"l"));
  std::vector<TypeSelectorType*> steps;
  ReferenceType* below = root;
  for (const char16_t* step : {u"a", u"b", u"c", u"d"}) {
    // Only step `c` gets a prefix, so "ns0#" has to appear in the paths of `c` and of `d` above
    // it, and in no path below.
    steps.push_back(selector(below, step, step == std::u16string_view(u"c") ? u"ns0" : nullptr));
    below = steps.back();
  }
  const char16_t* paths[] = {u"R.a", u"R.a.b", u"R.a.b.ns0#c", u"R.a.b.ns0#c.d"};
  // Step 2 is asked while nothing is named yet, step 3 when the step below it already has its
  // name, and steps 0 and 1 after a step above them was asked. The answers must not depend on this
  // order.
  for (const int first : {2, 0, 3, 1}) {
    SCOPED_TRACE(first);
    EXPECT_EQ(steps[first]->label(), utils::TextView(paths[first]));
  }
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(steps[i]->referenceTypeName(), paths[i]);
    EXPECT_EQ(steps[i]->referenceName(), u"l!" + utils::Text(paths[i]));
    EXPECT_EQ(steps[i]->cloneType()->label(), utils::TextView(paths[i]));
  }
  // Set after the names were made. The clone keeps "Own", whereas the selector built on this step
  // below still takes the path "R.a.b" for its name.
  steps[1]->label(u"Own");
  EXPECT_EQ(TarnelTypeCloneHelper::clone(steps[1], parser::location::TarnelLocation::unknown())->label(),
            utils::TextView(u"Own"));
  EXPECT_EQ(selector(steps[1], u"e")->label(), utils::TextView(u"R.a.b.e"))
      << "a label set by hand names only its own step";
  EXPECT_EQ(resolver.typeQuestions, 0);
}

TEST_F(ReferenceTypesTest, SelectionsByNameAndNamespace) {
  TarnelType* first = StringType::create();
  TarnelType* second = NumberType::create();
  TarnelType* inNs = BinaryType::create();
  TarnelType* inOtherNs = RegexType::create();
  TarnelType* single = NullType::create()->label(u"Single");
  // `a` occurs twice without a namespace, `b` twice in different namespaces, `c` once without one
  // and `d` once with one. Together they give several matches, one match and the different ways to
  // match nothing.
  resolver.types[u"P"] = ObjectType::create(
      {property(u"a", first), property(u"a", second), property(u"b", inNs, u"urn:x"),
       property(u"b", inOtherNs, u"urn:y"), property(u"c", single), property(u"d", inNs, u"urn:x")},
      false, false);
  resolver.namespaces[u"x"] = u"urn:x";
  SimpleReferenceType* p = reference(u"P");
  const auto& selectorAt = at(12, 13);

  // Several matches give a union of the values themselves, uncopied and in the order of the
  // properties.
  TarnelType* repeated = selector(p, u"a")->resolveType();
  ASSERT_TRUE(isa<UnionType>(repeated));
  EXPECT_EQ(cast<UnionType>(repeated)->of, (TypeList{first, second})) << "the values themselves, in order";

  // A single match gives a copy of the value with its label kept and placed at the selector. The
  // name passed here serves only as a node that carries the location.
  TarnelType* one = selector(p, u"c", nullptr, name(u"c", std::nullopt, &selectorAt))->resolveType();
  EXPECT_NE(one, single);
  EXPECT_TRUE(one->equals(single));
  EXPECT_EQ(&one->location(), &selectorAt);
  EXPECT_EQ(one->label(), utils::TextView(u"Single"));

  // Both `b` properties have the same local name, so the kind tells them apart: urn:x holds the
  // BinaryType and urn:y the RegexType.
  EXPECT_EQ(selector(p, u"b", u"x")->resolveType()->kind(), TypeKind::BinaryType);
  struct Case {
    const char* what;
    const char16_t* property;
    const char16_t* prefix;
  };
  // Apart from `z`, these properties exist, so an Any comes from the namespace rule of the row and
  // not from a missing name. The row for `d` names a property in urn:x but a prefix the resolver
  // does not know.
  const Case toAny[] = {
      {"missing property", u"z", nullptr},
      {"an unprefixed selector never selects a namespaced property", u"b", nullptr},
      {"a prefixed selector never selects a property without namespace", u"c", u"x"},
      {"a prefix that does not resolve matches nothing", u"d", u"nowhere"},
  };
  for (const Case& c : toAny) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(isa<AnyType>(selector(p, c.property, c.prefix)->resolveType()));
  }
  // All the selectors stand on the same reference `p`, whose target is kept after the first of
  // them resolves it.
  EXPECT_EQ(resolver.typeQuestions, 1);
}

TEST_F(ReferenceTypesTest, ASelectionFollowsReferencesUnionsAndCycles) {
  // type Tree = {left: Tree, value: String} | {value: Number}
  TarnelType* text = StringType::create();
  TarnelType* number = NumberType::create();
  // The reference is made before its type is in the map, which the recursive type needs; this
  // works because nothing is looked up until the first resolution.
  SimpleReferenceType* tree = reference(u"Tree");
  resolver.types[u"Tree"] = UnionType::create(
      {ObjectType::create({property(u"left", tree), property(u"value", text)}, false, false),
       ObjectType::create({property(u"value", number)}, false, false)});
  // The selection follows `tree` to the union and looks into both of its objects. Each has a
  // `value`, so the result is a union of text and number in that order.
  TarnelType* value = selector(tree, u"value")->resolveType();
  ASSERT_TRUE(isa<UnionType>(value));
  EXPECT_EQ(cast<UnionType>(value)->of, (TypeList{text, number}));
  // Only the first object has `left`, so this is the single match that gets copied. Its value is
  // again the reference `tree`, and the selection stops there instead of following it, so the
  // recursive type does not make it run on.
  TarnelType* left = selector(tree, u"left")->resolveType();
  EXPECT_TRUE(left->equals(tree)) << "a copy of the reference itself";
}

TEST_F(ReferenceTypesTest, CopyingATargetNeverWritesAPublishedTypeParameterNorRepeatsMetadata) {
  TypeStore shared(TypeStore::Kind::Shared);
  TypeParameter* published;
  {
    // The scope ends with this block, so the parameter belongs to the shared store and is already
    // published when the reference resolves it below.
    TypeStoreScope moduleScope(shared);
    published = TypeParameter::create(u"T", nullptr, nullptr, std::nullopt, false);
  }
  resolver.types[u"T"] = published;
  // A type parameter is answered as the same object and not as a copy. The name's location
  // therefore cannot be set on a published one, which keeps the unknown location.
  EXPECT_EQ(reference(name(u"T", std::nullopt, &at(1, 2)))->resolveType(), published);
  EXPECT_TRUE(published->location().isUnknownSingleton());

  const Metadata* entry = Metadata::create(u"m", UnknownMetadataValue::create(at(0, 1)));
  TypeParameter* local = TypeParameter::create(u"U", nullptr, nullptr, std::nullopt, false);
  local->withMetadata(entry);
  resolver.types[u"U"] = local;
  const auto& nameAt = at(7, 8);
  // This parameter is still writable, so the name's location is written to the parameter itself.
  // Source and target are the same object here, and copying its metadata as for other types would
  // list the entry twice.
  EXPECT_EQ(reference(name(u"U", std::nullopt, &nameAt))->resolveType(), local);
  EXPECT_EQ(local->metadata(), MetadataList{entry}) << "its own entries are not appended again";
  EXPECT_EQ(&local->location(), &nameAt);
}

TEST_F(ReferenceTypesTest, OwnMetadataIsAnsweredWithoutResolving) {
  const Metadata* onTarget = Metadata::create(u"target", UnknownMetadataValue::create(at(0, 1)));
  resolver.types[u"T"] = StringType::create()->withMetadata(onTarget);

  SimpleReferenceType* emptyOwn = reference(u"T");
  // An empty holder is enough to answer metadata() without a lookup. Had the reference gone to its
  // target, the answer would hold `onTarget` and the counter would not be 0.
  emptyOwn->markWithEmptyMetadata();
  EXPECT_TRUE(emptyOwn->metadata().empty());
  TypeSelectorType* selection = selector(reference(u"T"), u"a");
  selection->markWithEmptyMetadata();
  EXPECT_TRUE(selection->metadata().empty());
  EXPECT_EQ(resolver.typeQuestions, 0);

  SimpleReferenceType* without = reference(u"T");
  // Without a holder the reference needs its target, which costs the first question. The copy
  // after it uses the kept target, so the count stays at 1.
  EXPECT_EQ(without->metadata(), MetadataList{onTarget});
  TarnelType* object = ObjectType::create({}, false, false);
  without->copyMetadataTo(object);
  EXPECT_EQ(object->metadata(), MetadataList{onTarget});
  EXPECT_EQ(resolver.typeQuestions, 1);
}

TEST_F(ReferenceTypesTest, AReferenceInASharedStoreCachesAValueOfThatStore) {
  TypeStore shared(TypeStore::Kind::Shared);
  SimpleReferenceType* ref;
  {
    // The scope covers only the making of the reference. It is resolved after the block, and the
    // target still has to land in the shared store, where the reference lives, and not in the
    // store in use at that moment.
    TypeStoreScope moduleScope(shared);
    resolver.types[u"S"] = StringType::create();
    ref = reference(u"S");
  }
  TarnelType* target = ref->resolveType();
  EXPECT_EQ(&target->store(), &shared);
  EXPECT_FALSE(isWritable(target)) << "published once its computation ended";
  // Comparing data() tells whether both calls show the same characters in memory; equal text would
  // not prove that the name is made only once.
  EXPECT_EQ(ref->label()->data(), ref->label()->data()) << "the name is made once";
}

// Eight threads ask one shared reference for its target at once: every one receives the same
// object.
TEST_F(ReferenceTypesTest, ConcurrentFirstResolutionsAgreeOnOneTarget) {
  TypeStore shared(TypeStore::Kind::Shared);
  SimpleReferenceType* ref;
  TypeSelectorType* sel;
  {
    // Nothing is resolved in this block, so the threads below make the first resolution of both
    // the reference and the selector.
    TypeStoreScope moduleScope(shared);
    resolver.types[u"P"] = ObjectType::create({property(u"a", StringType::create())}, false, false);
    ref = reference(u"P");
    sel = selector(ref, u"a");
  }
  constexpr int THREADS = 8;
  std::atomic<int> ready{0};
  // Each thread writes only its own row, and the rows are read after the joins, so these arrays
  // need no lock.
  TarnelType* seen[THREADS][2] = {};
  const char16_t* labels[THREADS] = {};
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    // `t` is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([&, t] {
      ++ready;
      // Holds the threads back until all eight have started, so that their first calls are likely
      // to overlap. Without it an early thread could finish resolving before the others begin.
      while (ready.load() < THREADS)
        std::this_thread::yield();
      seen[t][0] = ref->resolveType();
      seen[t][1] = sel->resolveType();
      labels[t] = ref->label()->data();
    });
  }
  for (auto& th : threads)
    th.join();
  for (int t = 0; t < THREADS; ++t) {
    EXPECT_EQ(seen[t][0], seen[0][0]);
    EXPECT_EQ(seen[t][1], seen[0][1]);
    // The pointers to the label's characters are compared, so the threads must agree on one name
    // object and not just on equal text.
    EXPECT_EQ(labels[t], labels[0]);
  }
  EXPECT_TRUE(isa<ObjectType>(seen[0][0]));
  EXPECT_TRUE(isa<StringType>(seen[0][1]));
  // Only a lower bound is checked: threads that arrive together may each ask the resolver before
  // one target is settled. What must be unique is the object they receive, not the number of
  // questions.
  EXPECT_GE(resolver.typeQuestions, 1);
}

} // namespace
} // namespace korvane::ts
