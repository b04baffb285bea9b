/*
 * Checks the walks over type trees: the rebuild that swaps nodes through a callback, the walks
 * over leaves, the yes/no queries, and that they end on recursive or very deep types. Types come
 * from the fixture's builder helpers, and a reference finds its declaration through the fixture's
 * resolver, so a test registers the names in the resolver before it walks. Many checks compare
 * pointers rather than structure, because whether a walk returns the very same node or a new equal
 * one is part of what is being tested. The last tests run one table of walks over hostile shapes,
 * so a walk added to that table is covered by both.
 */
#include "ts/TarnelTypeTraverse.h"

#include <algorithm>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "parser/location/TarnelLocation.h"
#include "ts/FunctionTypes.h"
#include "ts/Metadata.h"
#include "ts/TypeHelper.h"
#include "ts/TypeWalkSupport.h"

namespace korvane::ts {
namespace {

using test::u16;

// The callback that never answers. For the rebuild, null means "no replacement, go on into the
// children", so any difference in the result comes from the rebuild itself.
TarnelType* nowhere(TarnelType*) {
  return nullptr;
}

// Fixture that adds two helpers for the attributes a node carries beside its structure: one sets
// them, the other checks that they moved to the node that took its place.
class TarnelTypeTraverseTest : public test::TypeWalkTest {
 protected:
  // Optional flag, location, a constraint, a documentation entry and a label.
  TarnelType* decorate(TarnelType* t, const char16_t* text, int at) {
    // The parameter hides the inherited function of the same name, so the call needs this->. An
    // offset of 10 asks for the location from 10 to 11.
    const auto& location = this->at(at, at + 1);
    t->markOptional()->withLocation(location)->withMetadataConstraint(
        MetadataConstraint::create(u"min", text));
    // One text serves as constraint value, documentation and label. Callers give each node its own
    // text and offset, so attributes taken from the wrong node show up in the comparison.
    t->withDocumentation(utils::TextView(text), location)->label(text);
    return t;
  }
  // With label false the target must have no label at all; the check is not merely skipped. A
  // failed ASSERT here leaves only this helper, and the calling test goes on.
  static void expectCarried(const TarnelType* from, const TarnelType* to, bool label) {
    EXPECT_EQ(to->isOptional(), from->isOptional());
    // Compares addresses: the replacement must refer to the same location object, not to an equal
    // one.
    EXPECT_EQ(&to->location(), &from->location());
    // The sizes must be asserted before the loop, which indexes both lists with one counter.
    ASSERT_EQ(to->metadata().size(), from->metadata().size());
    ASSERT_EQ(to->metadataConstraints().size(), from->metadataConstraints().size());
    for (size_t i = 0; i < to->metadata().size(); ++i)
      EXPECT_TRUE(to->metadata()[i]->equals(from->metadata()[i]));
    if (label) {
      EXPECT_EQ(to->label(), from->label());
    } else {
      EXPECT_EQ(to->rawLabel(), nullptr);
    }
  }
};

// ---- rebuild ----

TEST_F(TarnelTypeTraverseTest, ACallbackDefinedNowhereReturnsTypesWithoutFunctionsIdentical) {
  TarnelType* declaration = obj({prop(u"x", NumberType::create())});
  // The references below are by name, so both declarations are registered before any walk resolves
  // them.
  resolver.types[u"Decl"] = declaration;
  resolver.types[u"Pair"] = obj({});
  TypeParameter* t = tp(u"T", StringType::create());
  struct Case {
    const char* what;
    TarnelType* type;
  };
  const std::vector<Case> cases = {
      {"a leaf", StringType::create(u"s")},
      {"an object with nested arrays and keys with attributes",
       obj({prop(u"a", StringType::create()),
            KeyValuePairType::create(
                key(u"b", {NameValuePairType::create(NameType::create(), StringType::create(), false)}),
                ArrayType::create(ArrayType::create(NumberType::create())), false, false)})},
      {"an object without properties", obj({})},
      {"a union without members", UnionType::create({})},
      {"a union and an intersection", UnionType::create({IntersectionType::create({t, NullType::create()}),
                                                         TypeType::create(AnyType::create())})},
      {"a type parameter, whose bounds are not walked", t},
      {"a reference to a declaration", ref(u"Decl")},
      {"a reference with arguments that need no change", ref(u"Pair", list({NumberType::create()}))},
      {"a selector", TypeSelectorType::create(nullptr, u"x", ref(u"Decl"), nullptr)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Pointer comparison: an equal copy would fail. A tree without function types must come back
    // as the same object, whatever its nesting, when the callback gives no answer.
    EXPECT_EQ(TarnelTypeTraverse::treeMap(c.type, nowhere), c.type);
  }
}

TEST_F(TarnelTypeTraverseTest, FunctionTypesAreRebuiltIntoAnEqualTreeThatCarriesTheReplacedNodesAttributes) {
  // The function at the bottom is what forces the rebuild. Each node on the path above it (array,
  // property, object) gets a child that is a new object and so has to be new itself.
  FunctionType* function = fn({param(StringType::create())}, NumberType::create());
  decorate(function, u"f", 10);
  ArrayType* array = ArrayType::create(function);
  decorate(array, u"arr", 20);
  KeyValuePairType* property = prop(u"a", array);
  decorate(property, u"prop", 30);
  KeyValuePairType* plain = prop(u"b", StringType::create());
  ObjectType* object = obj({property, plain});
  decorate(object, u"o", 40);

  auto* rebuilt = dyn_cast<ObjectType>(TarnelTypeTraverse::treeMap(object, nowhere));
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_NE(rebuilt, object);
  EXPECT_TRUE(rebuilt->equals(object));
  expectCarried(object, rebuilt, true);
  // A rebuilt property passes on its flag, location and metadata but not its label, unlike the
  // object, array and function around it.
  auto* rebuiltProperty = rebuilt->properties[0];
  EXPECT_NE(rebuiltProperty, property);
  expectCarried(property, rebuiltProperty, false);
  // The sibling has no function below it, so the old and the new object share the same property
  // node.
  EXPECT_EQ(rebuilt->properties[1], plain);
  auto* rebuiltArray = cast<ArrayType>(rebuiltProperty->value);
  EXPECT_NE(rebuiltArray, array);
  expectCarried(array, rebuiltArray, true);
  EXPECT_NE(rebuiltArray->of, function);
  expectCarried(function, rebuiltArray->of, true);
  // The new property points its value at its key.
  EXPECT_EQ(rebuiltArray->parentKey(), rebuiltProperty->key);
}

TEST_F(TarnelTypeTraverseTest, MappedChildrenOfTheWrongKindAreDropped) {
  // The callback turns the marked child into a String, which no object, key or function keeps.
  TarnelType* marked = nullptr;
  // Compares by identity and captures the variable by reference, so assigning marked in the loop
  // below redirects the same callback to the next case's child.
  const auto toString = [&marked](TarnelType* t) -> TarnelType* {
    return t == marked ? StringType::create() : nullptr;
  };
  KeyValuePairType* first = prop(u"a", NumberType::create());
  KeyValuePairType* second = prop(u"b", NumberType::create());
  NameValuePairType* attr1 = NameValuePairType::create(NameType::create(), NumberType::create(), false);
  NameValuePairType* attr2 = NameValuePairType::create(NameType::create(), StringType::create(), true);
  FunctionType* overload1 = fn({}, NumberType::create());
  FunctionType* overload2 = fn({}, StringType::create());
  struct Case {
    const char* what;
    TarnelType* type;
    TarnelType* drop;
    // Each kind keeps its children in a list of its own, so every case brings the accessor that
    // reads the list to compare.
    std::function<std::vector<const TarnelType*>(TarnelType*)> children;
  };
  const std::vector<Case> cases = {
      {"the second property", obj({first, second}), second,
       [](TarnelType* t) {
         return std::vector<const TarnelType*>(cast<ObjectType>(t)->properties.begin(),
                                               cast<ObjectType>(t)->properties.end());
       }},
      {"the last attribute", key(u"k", {attr1, attr2}), attr2,
       [](TarnelType* t) {
         return std::vector<const TarnelType*>(cast<KeyType>(t)->attrs.begin(),
                                               cast<KeyType>(t)->attrs.end());
       }},
      {"the last overload", fn({}, AnyType::create(), {}, {overload1, overload2}), overload2,
       [](TarnelType* t) {
         return std::vector<const TarnelType*>(cast<FunctionType>(t)->overloads.begin(),
                                               cast<FunctionType>(t)->overloads.end());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    marked = c.drop;
    TarnelType* rebuilt = TarnelTypeTraverse::treeMap(c.type, toString);
    ASSERT_NE(rebuilt, c.type);
    // Read through the same accessor from the old and the new node. Each case has two children and
    // drops the second, so one is left and index 0 still names the same child in both lists.
    const std::vector<const TarnelType*> before = c.children(c.type);
    const std::vector<const TarnelType*> after = c.children(rebuilt);
    ASSERT_EQ(after.size(), before.size() - 1);
    // The kept element: the same object (a function type, always rebuilt, an equal one).
    EXPECT_TRUE(after[0] == before[0] || (isa<FunctionType>(after[0]) && after[0]->equals(before[0])));
  }
}

TEST_F(TarnelTypeTraverseTest, ACallbackAnswerReplacesTheNodeWithoutVisitingItsInside) {
  // The function inside would be offered to the callback if the walk went below the replaced
  // object, which the count further down would reveal.
  ObjectType* inner = obj({prop(u"a", fn({}, NumberType::create()))});
  ArrayType* array = ArrayType::create(inner);
  int offered = 0;
  TarnelType* replacement = NullType::create();
  TarnelType* rebuilt = TarnelTypeTraverse::treeMap(array, [&](TarnelType* t) -> TarnelType* {
    ++offered;
    return t == inner ? replacement : nullptr;
  });
  // One offer for the array and one for the object in it. The answer for the object ends the walk
  // there, so its property and the function are not offered.
  EXPECT_EQ(offered, 2);
  EXPECT_EQ(cast<ArrayType>(rebuilt)->of, replacement);
}

TEST_F(TarnelTypeTraverseTest, AReferenceToATypeParameterBecomesItsMappingWithTheReferencesAttributes) {
  TypeParameter* t = tp(u"T");
  resolver.types[u"T"] = t;
  resolver.types[u"Pair"] = obj({});
  TarnelType* string = StringType::create();
  // Answers only for the parameter itself, not for a reference to it. The reference therefore has
  // to be resolved before this answer can apply.
  const auto tToString = [&](TarnelType* x) -> TarnelType* { return x == t ? string : nullptr; };

  SimpleReferenceType* toT = ref(u"T");
  decorate(toT, u"refT", 50);
  TarnelType* mapped = TarnelTypeTraverse::treeMap(toT, tToString);
  // The result is the callback's own node, not a copy. The reference's attributes are written into
  // it, so string is optional and has a location from here on. Shared values are treated
  // differently, as a later test shows.
  EXPECT_EQ(mapped, string);
  expectCarried(toT, mapped, false);

  SimpleReferenceType* pairOfT = ref(u"Pair", list({ref(u"T"), NumberType::create()}));
  auto* newPair = dyn_cast<SimpleReferenceType>(TarnelTypeTraverse::treeMap(pairOfT, tToString));
  ASSERT_NE(newPair, nullptr);
  EXPECT_NE(newPair, pairOfT);
  // The name stays Pair while the first argument changes from a reference to T into string. The
  // second argument needs no change and stays the same object.
  EXPECT_EQ(newPair->refName, pairOfT->refName);
  ASSERT_EQ(newPair->typeParams->size(), 2u);
  EXPECT_EQ((*newPair->typeParams)[0], string);
  EXPECT_EQ((*newPair->typeParams)[1], (*pairOfT->typeParams)[1]);
  auto* target = dynamic_cast<DefaultTypeReference*>(newPair->typeRef);
  ASSERT_NE(target, nullptr);
  // The new reference needs a target of its own, since the target holds the type arguments. It
  // keeps the resolver, takes the new argument list and starts with nothing cached, so resolving
  // it cannot return a result worked out for the old arguments.
  EXPECT_NE(newPair->typeRef, pairOfT->typeRef);
  EXPECT_EQ(target->referenceResolver, &resolver);
  EXPECT_EQ(target->maybeTypeArguments, newPair->typeParams);
  EXPECT_EQ(target->cachedTarget(), nullptr);

  // The callback has an answer only for T, and T does not occur here, so the same reference comes
  // back even though it has arguments.
  SimpleReferenceType* pairOfNumbers = ref(u"Pair", list({NumberType::create(), NumberType::create()}));
  EXPECT_EQ(TarnelTypeTraverse::treeMap(pairOfNumbers, tToString), pairOfNumbers);

  // A selection over a rebuilt reference selects from the new one; over a reference that maps to
  // something else (no longer a reference) it stays as it is.
  TypeSelectorType* fromPair =
      TypeSelectorType::create(nullptr, u"x", ref(u"Pair", list({ref(u"T")})), nullptr);
  auto* newSelector = dyn_cast<TypeSelectorType>(TarnelTypeTraverse::treeMap(fromPair, tToString));
  ASSERT_NE(newSelector, nullptr);
  EXPECT_NE(newSelector, fromPair);
  EXPECT_EQ(newSelector->refName, fromPair->refName);
  // Only the selected-from reference is replaced; the name and the resolver are taken over from
  // the old selector.
  EXPECT_EQ(newSelector->referenceResolver, fromPair->referenceResolver);
  EXPECT_EQ((*cast<SimpleReferenceType>(newSelector->referencedType)->typeParams)[0], string);
  TypeSelectorType* fromT = TypeSelectorType::create(nullptr, u"x", ref(u"T"), nullptr);
  EXPECT_EQ(TarnelTypeTraverse::treeMap(fromT, tToString), fromT);
}

TEST_F(TarnelTypeTraverseTest, AReferenceToAnotherDeclarationIsKeptAndNotVisited) {
  // A function type is rebuilt whenever the walk reaches it, so entering the declaration would
  // show twice: in the list of offered nodes and as a changed object.
  FunctionType* inside = fn({}, NumberType::create());
  resolver.types[u"Decl"] = obj({prop(u"f", inside)});
  SimpleReferenceType* first = ref(u"Decl");
  SimpleReferenceType* second = ref(u"Decl");
  // Only one of the two references is optional, which makes it visible if the flag of one leaks
  // into the other.
  second->markOptional();
  ObjectType* object = obj({prop(u"a", first), prop(u"b", second)});
  std::vector<const TarnelType*> offered;
  TarnelType* rebuilt = TarnelTypeTraverse::treeMap(object, [&](TarnelType* t) -> TarnelType* {
    offered.push_back(t);
    return nullptr;
  });
  EXPECT_EQ(rebuilt, object);
  EXPECT_EQ(std::count(offered.begin(), offered.end(), inside), 0);
  // Each reference stays itself, even though both name the same declaration.
  EXPECT_FALSE(first->isOptional());
}

TEST_F(TarnelTypeTraverseTest, AnIntersectionWithAChangedMemberIsFoldedAndKeepsAllButItsLabel) {
  TarnelType* a = StringType::create();
  // This member is the changed one: a function comes back as a new object even without an answer
  // from the callback, so the intersection cannot be returned as it was.
  FunctionType* f = fn({}, NumberType::create());
  IntersectionType* node = IntersectionType::create({a, f});
  decorate(node, u"i", 60);
  auto* rebuilt = dyn_cast<IntersectionType>(TarnelTypeTraverse::treeMap(node, nowhere));
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_NE(rebuilt, node);
  EXPECT_TRUE(rebuilt->equals(node));
  // The unchanged member stays the same object and keeps its place in front of the rebuilt
  // function.
  EXPECT_EQ(rebuilt->of[0], a);
  expectCarried(node, rebuilt, false);
}

TEST_F(TarnelTypeTraverseTest, AFunctionsTypeParametersAreRebuiltWithMappedBoundsAndDefaultsAreNotMapped) {
  TarnelType* top = NumberType::create();
  TarnelType* bottom = NothingType::create();
  TarnelType* defaultValue = NumberType::create();
  TypeParameter* t = tp(u"T", top, bottom);
  decorate(t, u"tp", 70);
  // The same parameter stands in three places: declared by the function, as the type of its
  // argument and as its result. The last two count as uses and go through the callback, the first
  // does not.
  FunctionType* f = fn({param(t, defaultValue)}, t, {t});
  TarnelType* replacement = AnyType::create();
  std::vector<const TarnelType*> offered;
  // Answers for the lower bound only. The upper bound goes through the same mapping without an
  // answer and must stay the same object.
  auto* rebuilt = cast<FunctionType>(TarnelTypeTraverse::treeMap(f, [&](TarnelType* x) -> TarnelType* {
    offered.push_back(x);
    return x == bottom ? replacement : nullptr;
  }));
  ASSERT_EQ(rebuilt->typeParams.size(), 1u);
  TypeParameter* rebuiltT = rebuilt->typeParams[0];
  EXPECT_NE(rebuiltT, t);
  EXPECT_EQ(rebuiltT->name, t->name);
  EXPECT_EQ(rebuiltT->top, top);
  EXPECT_EQ(rebuiltT->bottom, replacement);
  // The parameter was decorated above, yet its rebuilt declaration has neither the flag nor the
  // label. Name and bounds are what it takes over.
  EXPECT_FALSE(rebuiltT->isOptional());
  EXPECT_EQ(rebuiltT->rawLabel(), nullptr);
  // The default value's type is handed on as it is and not shown to the callback, so a mapping
  // that would match it has no effect there.
  EXPECT_EQ(rebuilt->params[0]->defaultValueType, defaultValue);
  EXPECT_EQ(std::count(offered.begin(), offered.end(), defaultValue), 0);
  // The declared parameter is never offered; its uses as parameter and result types are.
  EXPECT_EQ(std::count(offered.begin(), offered.end(), t), 2);
}

TEST_F(TarnelTypeTraverseTest, ARebuildOverSharedValuesWritesNothingIntoThem) {
  TypeStore shared(TypeStore::Kind::Shared);
  ObjectType* object = nullptr;
  TarnelType* sharedString = nullptr;
  TypeParameter* sharedT = nullptr;
  {
    // Types created while this scope is open belong to the shared store. The braces close it
    // before the walks start, so that nodes made by a rebuild do not land among the shared ones.
    TypeStoreScope open(shared);
    sharedString = StringType::create(u"s");
    sharedT = tp(u"T");
    object = obj({prop(u"f", fn({}, sharedString)), prop(u"s", sharedString)});
  }
  resolver.types[u"T"] = sharedT;
  // Collects the attributes that a rebuild could write into a node. The location goes in by
  // address, so replacing it with an equal one also counts as a change.
  const auto snapshot = [](const TarnelType* t) {
    return std::make_tuple(t->isOptional(), &t->location(), t->rawMetadata(), t->rawLabel(), t->parentKey());
  };
  const auto before = snapshot(sharedString);
  const auto beforeT = snapshot(sharedT);
  const auto beforeObject = snapshot(object);

  // A rebuilt function over a shared result type, and a callback answering a shared value.
  auto* rebuilt = cast<ObjectType>(TarnelTypeTraverse::treeMap(object, nowhere));
  EXPECT_NE(rebuilt, object);
  SimpleReferenceType* toT = ref(u"T");
  toT->markOptional();
  // Optional, so that there is an attribute to carry over to the answer. Without it, a missing
  // copy of the shared string could go unnoticed.
  TarnelType* numberNode = NumberType::create()->markOptional();
  TarnelType* answered = TarnelTypeTraverse::treeMap(
      numberNode, [&](TarnelType* t) -> TarnelType* { return t == numberNode ? sharedString : nullptr; });
  // An answer from the shared store must not take the replaced node's flag itself. The walk
  // returns an equal copy, and the copy is the optional one.
  EXPECT_NE(answered, sharedString);
  EXPECT_TRUE(answered->equals(sharedString));
  EXPECT_TRUE(answered->isOptional());
  // Without an answer the reference becomes the shared parameter itself, not a copy. The
  // reference's optional flag is not put on it, which the second snapshot comparison below
  // confirms.
  EXPECT_EQ(TarnelTypeTraverse::treeMap(toT, nowhere), sharedT);

  EXPECT_EQ(snapshot(sharedString), before);
  EXPECT_EQ(snapshot(sharedT), beforeT);
  EXPECT_EQ(snapshot(object), beforeObject);
}

// ---- leaf walks ----

TEST_F(TarnelTypeTraverseTest, FlatMapLeafListsTheFunctionsAnswersOverLeaves) {
  TarnelType* s = StringType::create();
  TarnelType* r = NumberType::create();
  // Returns each leaf as its own answer, so the result is the list of leaves in the order of the
  // walk. Repeats stay in: a union of s and an array of s gives s twice.
  const auto self = [](TarnelType* t) { return std::vector<TarnelType*>{t}; };
  struct Case {
    const char* what;
    TarnelType* type;
    std::vector<TarnelType*> expected;
  };
  const std::vector<Case> cases = {
      {"a leaf", s, {s}},
      {"an object without properties", obj({}), {}},
      {"a union without members", UnionType::create({}), {}},
      {"a function without parameters and overloads", fn({}, r), {r}},
      {"a union listing a member twice", UnionType::create({s, ArrayType::create(s)}), {s, s}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The detector needs a fallback of the walk's result type; an empty list adds no leaves. Each
    // case gets a new detector, so nothing carries over between them.
    RecursionDetector<std::vector<TarnelType*>> listGuard(
        [](const parser::ast::NameIdentifier*, DeferredResult<std::vector<TarnelType*>>) {
          return std::vector<TarnelType*>();
        });
    EXPECT_EQ(TarnelTypeTraverse::flatMapLeaf<TarnelType*>(c.type, self, listGuard), c.expected);
  }
}

TEST_F(TarnelTypeTraverseTest, ShallowCollectAllTakesANamedDeclarationAsOneLeaf) {
  TypeParameter* t = tp(u"T");
  ObjectType* declaration = obj({prop(u"x", t)});
  resolver.types[u"Decl"] = declaration;
  // Keeps type parameters and gives an empty list for other leaves, which add nothing to the
  // joined result.
  const auto parameters = [](TarnelType* leaf) {
    return isa<TypeParameter>(leaf) ? std::vector<TarnelType*>{leaf} : std::vector<TarnelType*>();
  };
  EXPECT_EQ(TarnelTypeTraverse::shallowCollectAll<TarnelType*>(ArrayType::create(t), parameters),
            std::vector<TarnelType*>{t});
  EXPECT_EQ(
      TarnelTypeTraverse::shallowCollectAll<TarnelType*>(obj({prop(u"a", t), prop(u"b", t)}), parameters),
      (std::vector<TarnelType*>{t, t}));
  SimpleReferenceType* toDecl = ref(u"Decl");
  const std::vector<TarnelType*> whole = TarnelTypeTraverse::shallowCollectAll<TarnelType*>(
      toDecl, [](TarnelType* leaf) { return std::vector<TarnelType*>{leaf}; });
  ASSERT_EQ(whole.size(), 1u);
  // The callback received the resolved type as one piece; had the walk gone into it, the leaf
  // would have been the parameter in property x. For the same reason the collection below finds no
  // type parameter, although the declaration contains one.
  EXPECT_EQ(whole[0], toDecl->resolveType());
  EXPECT_TRUE(whole[0]->equals(declaration));
  EXPECT_EQ(TypeHelper::collectTypeParameters(toDecl), TypeList());
}

// ---- queries ----

TEST_F(TarnelTypeTraverseTest, ExistsVisitsTheChildrenOfItsTable) {
  TarnelType* match = BinaryType::create();
  // Compares by structure, so each separately created Binary in the table counts as a match.
  const auto isMatch = [&match](const TarnelType* t) { return t->equals(match); };
  resolver.types[u"Holder"] = obj({prop(u"m", BinaryType::create())});
  resolver.types[u"Self"] = obj({prop(u"self", ref(u"Self"))});
  struct Case {
    const char* what;
    TarnelType* type;
    bool expected;
  };
  // The expectations fix which children count. A function with overloads is searched through them
  // and its own parameters are left out; bounds of type parameters are not searched, whether the
  // parameter stands alone or is declared by a function.
  const std::vector<Case> cases = {
      {"a matching leaf", BinaryType::create(), true},
      {"another leaf", StringType::create(), false},
      {"an object without properties", obj({}), false},
      {"a property value that names a declaration holding a match", obj({prop(u"a", ref(u"Holder"))}), true},
      {"a declaration that refers to itself without a match", ref(u"Self"), false},
      {"an overload", fn({}, AnyType::create(), {}, {fn({}, BinaryType::create())}), true},
      {"the parameters of a function with overloads",
       fn({param(BinaryType::create())}, AnyType::create(), {}, {fn({}, StringType::create())}), false},
      {"the parameters of a dynamic return type", dynamicReturn({param(BinaryType::create())}), true},
      {"the bound of a type parameter", tp(u"T", BinaryType::create()), false},
      {"the bound of a function's type parameter",
       fn({}, AnyType::create(), {tp(u"T", BinaryType::create())}), false},
      {"a key attribute",
       key(u"k", {NameValuePairType::create(NameType::create(), BinaryType::create(), false)}), true},
      {"the type of a type", TypeType::create(BinaryType::create()), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto guard = TarnelTypeTraverse::createQueryGuard(false);
    EXPECT_EQ(TarnelTypeTraverse::exists(c.type, isMatch, guard), c.expected);
  }

  // The callback says yes at its first call. A count of 1 shows that the object itself is asked
  // before its children and that the walk stops at the first yes.
  int asked = 0;
  auto guard = TarnelTypeTraverse::createQueryGuard(false);
  EXPECT_TRUE(TarnelTypeTraverse::exists(
      obj({prop(u"a", match)}), [&](const TarnelType*) { return ++asked > 0; }, guard));
  EXPECT_EQ(asked, 1);
}

TEST_F(TarnelTypeTraverseTest, TreeExistsStopsWhereTheCallbackAnswers) {
  // Three answers: true ends the search with a match, false closes this branch without looking
  // inside, and no value goes on to the children. So an array of Binary gives false, while an
  // object with a Binary property gives true.
  const auto arraysFalseBinaryTrue = [](const TarnelType* t) -> std::optional<bool> {
    if (isa<ArrayType>(t))
      return false;
    if (isa<BinaryType>(t))
      return true;
    return std::nullopt;
  };
  struct Case {
    const char* what;
    TarnelType* type;
    bool expected;
  };
  // The children differ from those of exists: here a dynamic return type's parameters and a
  // function's overloads are not searched, and the same two shapes are expected to give true
  // there.
  const std::vector<Case> cases = {
      {"an answered leaf", BinaryType::create(), true},
      {"an unanswered leaf", StringType::create(), false},
      {"an array holding a match", ArrayType::create(BinaryType::create()), false},
      {"an object holding a match", obj({prop(u"b", BinaryType::create())}), true},
      {"a dynamic return type", dynamicReturn({param(BinaryType::create())}), false},
      {"an overload", fn({}, AnyType::create(), {}, {fn({}, BinaryType::create())}), false},
      {"the result of a function", fn({}, BinaryType::create()), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto guard = TarnelTypeTraverse::createQueryGuard(true);
    EXPECT_EQ(TarnelTypeTraverse::treeExists(c.type, arraysFalseBinaryTrue, guard), c.expected);
  }
}

TEST_F(TarnelTypeTraverseTest, ContainsTypeParameterAndTheFunctionHelpersFollowReferences) {
  TypeParameter* t = tp(u"T");
  resolver.types[u"Generic"] = obj({prop(u"x", t)});
  resolver.types[u"Self"] = ArrayType::create(ref(u"Self"));
  DynamicReturnType* dynamic = dynamicReturn({});
  struct Case {
    const char* what;
    TarnelType* type;
    // Expected answers in the order of the three checks below. All three run on every type, so a
    // type meant for one question also has to give the right answer to the other two.
    bool typeParameter, nothing, dynamicReturn;
  };
  const std::vector<Case> cases = {
      {"a type parameter", t, true, false, false},
      {"a union with a type-parameter member", UnionType::create({StringType::create(), t}), true, false,
       false},
      {"a function whose parameter type is a type parameter", fn({param(t)}, AnyType::create()), true, false,
       false},
      {"a function that only declares a type parameter", fn({}, AnyType::create(), {t}), false, false, false},
      {"a reference to a declaration with a type parameter", ref(u"Generic"), true, false, false},
      {"Nothing", NothingType::create(), false, true, false},
      {"a union holding Nothing", UnionType::create({StringType::create(), NothingType::create()}), false,
       true, false},
      {"a function resulting in Nothing", fn({}, NothingType::create()), false, true, false},
      {"Nothing only in a bound", fn({}, AnyType::create(), {tp(u"U", nullptr, NothingType::create())}),
       false, false, false},
      {"Any", AnyType::create(), false, false, false},
      {"an array of a dynamic return", ArrayType::create(dynamic), false, false, true},
      {"a type that refers to itself", ref(u"Self"), false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TarnelTypeTraverse::containsTypeParameter(c.type), c.typeParameter);
    EXPECT_EQ(FunctionTypeHelper::hasNothingType(c.type), c.nothing);
    EXPECT_EQ(FunctionTypeHelper::hasDynamicReturn(c.type), c.dynamicReturn);
  }
}

// ---- termination ----

// Every walk, run over the type; each answers something or fails with TypeNestingTooDeep. The
// rebuilds and the leaf walk do not walk into the declaration a reference names.
struct Walk {
  const char* what;
  // Tells the depth test which walks must fail on a long chain of declarations and which must
  // finish because they stop at the first reference.
  bool followsReferences;
  std::function<void(TarnelType*)> run;
};
std::vector<Walk> everyWalk() {
  // The types used by the termination tests contain no Binary, so this never says yes and the
  // search cannot end early.
  const auto query = [](const TarnelType* t) { return isa<BinaryType>(t); };
  return {
      {"treeMap", false, [](TarnelType* t) { (void)TarnelTypeTraverse::treeMap(t, nowhere); }},
      {"simplify", false, [](TarnelType* t) { (void)TypeHelper::instance().simplify(t); }},
      {"shallowCollectAll", false, [](TarnelType* t) { (void)TypeHelper::collectTypeParameters(t); }},
      {"exists", true,
       [query](TarnelType* t) {
         // The guard is made anew for each run, so a walk cannot profit from what an earlier one
         // recorded.
         auto guard = TarnelTypeTraverse::createQueryGuard(false);
         (void)TarnelTypeTraverse::exists(t, query, guard);
       }},
      {"treeExists", true,
       [](TarnelType* t) {
         auto guard = TarnelTypeTraverse::createQueryGuard(true);
         (void)TarnelTypeTraverse::treeExists(
             t, [](const TarnelType*) { return std::optional<bool>(); }, guard);
       }},
      {"containsTypeParameter", true,
       [](TarnelType* t) { (void)TarnelTypeTraverse::containsTypeParameter(t); }},
      {"hasNothingType", true, [](TarnelType* t) { (void)FunctionTypeHelper::hasNothingType(t); }},
      {"hasDynamicReturn", true, [](TarnelType* t) { (void)FunctionTypeHelper::hasDynamicReturn(t); }},
  };
}

TEST_F(TarnelTypeTraverseTest, EveryWalkEndsOnRecursiveTypes) {
  resolver.types[u"O"] = obj({prop(u"a", ref(u"O"))});
  resolver.types[u"A"] = ArrayType::create(ref(u"A"));
  for (const char16_t* name : {u"O", u"A"}) {
    for (const Walk& walk : everyWalk()) {
      SCOPED_TRACE(std::string(walk.what) + " over " + test::u8(name));
      // TypeNestingTooDeep would fail this too: on a recursive declaration a walk has to notice
      // the repetition, not run on until the depth limit stops it.
      EXPECT_NO_THROW(walk.run(ref(name)));
      // The name is now met twice inside one function, as parameter and as result, and the
      // function also forces a rebuild in the walks that map.
      EXPECT_NO_THROW(walk.run(obj({prop(u"f", fn({param(ref(name))}, ref(name)))})));
    }
  }
}

TEST_F(TarnelTypeTraverseTest, LongChainsAndDeepTypesEndWithTheDepthFailureOnASmallStack) {
  // N0 = {next: N1}, N1 = {next: N2}, ... made as they are asked for, 100,000 of them.
  int made = 0;
  resolver.make = [&](const utils::Text& name) -> TarnelType* {
    // Drops the leading N and reads the rest as the index: N41 gives 41, and the object made for
    // it points to N42.
    const int index = std::stoi(test::u8(name.substr(1)));
    if (index >= 100000)
      return StringType::create();
    ++made;
    return obj({prop(u"next", ref(u"N" + u16(std::to_string(index + 1))))});
  };
  // The second shape is deep without any reference: 100,000 arrays around a String. Each walk has
  // to go through it, including those that stop at references.
  TarnelType* deep = StringType::create();
  for (int i = 0; i < 100000; ++i)
    deep = ArrayType::create(deep);

  for (const Walk& walk : everyWalk()) {
    SCOPED_TRACE(walk.what);
    // The cast gives both list elements the same pointer type, without which the braced list has
    // no type to deduce.
    for (TarnelType* type : {static_cast<TarnelType*>(ref(u"N0")), deep}) {
      std::string failure;
      // The walk runs on another thread, and an exception does not cross threads by itself. It is
      // caught inside the lambda, and only its text is passed out.
      test::runOnSmallStack([&] {
        try {
          walk.run(type);
        } catch (const TypeNestingTooDeep& e) {
          failure = e.what();
        }
      });
      // A walk that follows the chain, or any walk over the deep array, stops at the limit.
      const bool deepWalk = type == deep || walk.followsReferences;
      // An empty text means the walk finished. On N0 that is required of the walks that do not
      // follow references; the others must report the limit's own message.
      EXPECT_EQ(failure, deepWalk ? TypeNestingTooDeep::MESSAGE : "");
    }
  }
  // The chain is made only as far as the walks got (the stack of the small thread bounds it), far
  // short of its 100,000 links.
  EXPECT_LT(made, 10000);
}

} // namespace
} // namespace korvane::ts
