// The union normal form, structural equality, the intersection normal form and the in-order
// comparison walk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ts/FlowConstraints.h"
#include "ts/Metadata.h"
#include "ts/TarnelTypeTraverse.h"
#include "ts/TypeHelper.h"
#include "ts/TypeLimits.h"
#include "ts/TypeWalkSupport.h"

namespace korvane::ts {
namespace {

// Adds builders and comparison helpers to the base fixture. Many expectations use EXPECT_EQ on
// pointers, which asks for the very same object, while equal and expectSame compare structure.
class TypeRelationsTest : public test::TypeWalkTest {
 protected:
  const TypeHelper& helper = TypeHelper::instance();

  TarnelType* str(const char16_t* v = nullptr) {
    return v ? StringType::create(utils::Text(v)) : StringType::create();
  }
  TarnelType* num(const char16_t* v = nullptr) {
    return v ? NumberType::create(utils::Text(v)) : NumberType::create();
  }
  // Runs one comparison with constraints left out of it (the false argument). Each call makes its
  // own guard, so pairs met in an earlier comparison cannot influence this one.
  bool equal(TarnelType* l, TarnelType* r, bool lenient = false) {
    DoubleRecursionDetector<bool> guard = TypeHelper::createEqualityDetector();
    return helper.areEqualStructurally(l, r, guard, false, lenient);
  }
  TarnelType* both(TarnelType* l, TarnelType* r) { return helper.resolveIntersection(TypeList{l, r}); }
  // Structural equality in the strict mode, for expectations over new values.
  void expectSame(TarnelType* actual, TarnelType* expected) {
    EXPECT_TRUE(equal(actual, expected) && equal(expected, actual))
        << typeKindName(actual->kind()).size() << " kind " << static_cast<int>(actual->kind());
  }
  // Uses EXPECT because ASSERT cannot return from a function that has a result. A value that is no
  // object, or an object without properties, gives null, so callers assert on the result before
  // they read it.
  const KeyValuePairType* onlyProperty(TarnelType* t) {
    auto* o = dyn_cast<ObjectType>(t);
    EXPECT_NE(o, nullptr);
    EXPECT_EQ(o ? o->properties.size() : 0u, 1u);
    return o && !o->properties.empty() ? o->properties.front() : nullptr;
  }
  utils::Text nameOf(const KeyValuePairType* p) {
    return cast<NameType>(cast<KeyType>(p->key)->name)->value->name;
  }
};

TEST_F(TypeRelationsTest, UnifyKeepsTheLastOfCoveringMembersAndAnswersMembersThemselves) {
  TarnelType* any = AnyType::create();
  EXPECT_TRUE(isa<AnyType>(helper.unify({})));
  EXPECT_NE(helper.unify({}), helper.unify({})); // a new Any each time
  TarnelType* s = str();
  EXPECT_EQ(helper.unify({s}), s);
  EXPECT_EQ(helper.unify({str(), any, num()}), any);
  TarnelType* nothing = NothingType::create();
  // Nothing gives way to another member; when the list holds nothing else, the first one given is
  // the answer.
  EXPECT_EQ(helper.unify({nothing, NothingType::create()}), nothing);
  EXPECT_EQ(helper.unify({NothingType::create(), s}), s);
  EXPECT_EQ(helper.unify({str(u"a"), s}), s);
  EXPECT_EQ(helper.unify({s, str(u"a")}), s);

  TarnelType* a1 = obj({prop(u"x", str())});
  TarnelType* b = obj({prop(u"y", num())});
  TarnelType* a2 = obj({prop(u"x", str())});
  // a1 and a2 are equal in structure but separate objects. The later one survives at its own
  // place, so {a1, b, a2} becomes {b, a2} and not {a1, b}.
  auto* u = dyn_cast<UnionType>(helper.unify({a1, b, a2}));
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->of, (TypeList{b, a2}));

  TarnelType* m[] = {str(u"a"), str(u"b"), str(u"c"), str(u"d"), str(u"e")};
  // Nested unions are opened in place, depth first: m0, (m1 | (m2 | m3)), m4 gives m0 to m4 in
  // that order. The literals differ, so none is dropped.
  auto* flat = dyn_cast<UnionType>(
      helper.unify({m[0], UnionType::create({m[1], UnionType::create({m[2], m[3]})}), m[4]}));
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(flat->of, (TypeList{m[0], m[1], m[2], m[3], m[4]}));
  // Flattening stops at the array: the nested union in its item type is left alone and the array
  // itself is returned.
  ArrayType* nested = ArrayType::create(UnionType::create({UnionType::create({m[0], m[1]}), m[2]}));
  EXPECT_EQ(helper.unify({nested}), nested);
}

// Strings, booleans and kinds without fields are deduplicated by counting; the same list with a
// member of another kind goes through the pairwise comparisons, and both keep the same members.
TEST_F(TypeRelationsTest, UnifyCountsFlatMembersAsThePairwiseComparisonsWould) {
  const auto boolean = [](std::optional<bool> v) {
    return BooleanType::create(v, VariableConstraints::createEmpty());
  };
  TarnelType* t = boolean(true);
  TarnelType* f = boolean(false);
  const std::vector<TypeList> lists = {
      {str(u"a"), str(u"b"), str(u"a"), str(u"c")},
      {str(u"a"), str(), str(u"b"), str()},
      {str(), str(u"a"), NullType::create(), str(u"a"), NullType::create()},
      {t, f, boolean(std::nullopt), t, RegexType::create(), str(u"t"), num()},
      {t, boolean(true), f, str(u"x"), str(u"x"), num(), num()},
  };
  for (const TypeList& list : lists) {
    TypeList withArray = list;
    // The array neither covers another member nor is covered by one, so it only switches the
    // method of comparison. Being last, it can be taken off again without disturbing the rest.
    TarnelType* array = ArrayType::create(str());
    withArray.push_back(array);
    TypeList pairwise = helper.dedupTypes(withArray);
    // Stops the test unless the last member is the array, because pop_back would otherwise remove
    // a real result and blur the comparison.
    ASSERT_EQ(pairwise.back(), array);
    pairwise.pop_back();
    // Compares pointers in order: both ways must keep the same objects at the same places, not
    // just equal types.
    EXPECT_EQ(helper.dedupTypes(list), pairwise);
  }
}

TEST_F(TypeRelationsTest, TheBaseTypeOfAUnionIsTheUnionOfTheMembersBaseTypes) {
  // The members' base types are String, String and Number; the repeated String is merged, which
  // leaves two members.
  auto* base = dyn_cast<UnionType>(UnionType::create({str(u"a"), str(u"b"), num(u"1")})->baseType());
  ASSERT_NE(base, nullptr);
  ASSERT_EQ(base->of.size(), 2u);
  EXPECT_TRUE(base->of[0]->equals(str()));
  EXPECT_TRUE(base->of[1]->equals(num()));
}

TEST_F(TypeRelationsTest, StructuralEqualityTable) {
  TarnelType* any = AnyType::create();
  TarnelType* nothing = NothingType::create();
  // t and u are shared between rows, so one parameter object can stand on both sides. A further tp
  // call makes another parameter, which is unequal even under the same name.
  TypeParameter* t = tp(u"T");
  TypeParameter* u = tp(u"U");
  TarnelType* drt = dynamicReturn({});
  // Rows are compared from left to right only, so a pair whose direction matters needs a row for
  // each direction.
  struct Case {
    const char* what;
    TarnelType* left;
    TarnelType* right;
    bool strict;
    bool lenient;
  };
  // Lenient mode also accepts a right side that covers the left: "a" fits String, but String does
  // not fit "a". Between two unions each member needs a partner on the other side and repeats do
  // not matter: String|Number|String equals String|Number, while String|String fails against
  // String|Number because Number has no partner. A union against one of its members passes in
  // lenient mode in both directions.
  const Case cases[] = {
      {"literal vs its base", str(u"a"), str(), false, true},
      {"base vs a literal", str(), str(u"a"), false, false},
      {"Nothing vs Nothing", nothing, NothingType::create(), true, true},
      {"Nothing vs String", nothing, str(), false, true},
      {"String vs Nothing", str(), nothing, false, false},
      {"anything vs Any", num(), any, false, true},
      {"reordered properties", obj({prop(u"a", str()), prop(u"b", num())}),
       obj({prop(u"b", num()), prop(u"a", str())}), true, true},
      {"open vs closed", obj({prop(u"a", str())}), ObjectType::create({prop(u"a", str())}, true, false),
       false, false},
      {"ordered vs unordered", ObjectType::create({prop(u"a", str())}, false, true), obj({prop(u"a", str())}),
       true, true},
      {"required vs optional", obj({prop(u"a", str())}), obj({prop(u"a", str(), true)}), false, false},
      {"reordered union", UnionType::create({str(), num()}), UnionType::create({num(), str()}), true, true},
      {"String|String vs String|Number", UnionType::create({str(), str()}), UnionType::create({str(), num()}),
       false, false},
      {"String|Number|String vs String|Number", UnionType::create({str(), num(), str()}),
       UnionType::create({str(), num()}), true, true},
      {"String vs String|Number", str(), UnionType::create({str(), num()}), false, true},
      {"String|Number vs String", UnionType::create({str(), num()}), str(), false, true},
      {"1.0 vs 1", num(u"1.0"), num(u"1"), true, true},
      {"\"a\" vs \"b\"", str(u"a"), str(u"b"), false, false},
      {"a type parameter vs itself", t, t, true, true},
      {"two type parameters", tp(u"T"), tp(u"T"), false, false},
      {"a dynamic return type vs itself", drt, drt, false, false},
      {"parameter names do not count",
       fn({FunctionTypeParameter::create(u"a", str(), false, nullptr)}, num()),
       fn({FunctionTypeParameter::create(u"b", str(), false, nullptr)}, num()), true, true},
      {"intersections of other parameters", IntersectionType::create({tp(u"A"), t}),
       IntersectionType::create({t, tp(u"A")}), false, false},
      {"the same unmerged members in another order", IntersectionType::create({t, u}),
       IntersectionType::create({u, t}), true, true},
      {"unmerged intersections of different counts", IntersectionType::create({t, u}),
       IntersectionType::create({t, u, tp(u"V")}), false, false},
      {"uri values take no part", UriType::create(u"x:a"), UriType::create(u"x:b"), true, true},
      {"true vs Boolean", BooleanType::create(true, nullptr), BooleanType::create(std::nullopt, nullptr),
       false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(equal(c.left, c.right), c.strict) << c.what << " (strict)";
    EXPECT_EQ(equal(c.left, c.right, true), c.lenient) << c.what << " (lenient)";
  }
}

TEST_F(TypeRelationsTest, ARecursiveTypeEqualsItselfThroughItsReference) {
  resolver.types[u"L"] = obj({prop(u"next", ref(u"L"), true)});
  // Following both references leads back to the pair L and L; the guard has to end the walk there
  // and let the answer be true.
  EXPECT_TRUE(equal(ref(u"L"), ref(u"L")));
  resolver.types[u"M"] = obj({prop(u"next", ref(u"M"))});
  EXPECT_FALSE(equal(ref(u"L"), ref(u"M")));
}

TEST_F(TypeRelationsTest, ComparedConstraintsAreSortedByName) {
  // l and r carry the same two constraints added in opposite order; both sort to a = 1, b = 2 and
  // so compare equal.
  TarnelType* l = str()
                      ->withMetadataConstraint(MetadataConstraint::create(u"b", u"2"))
                      ->withMetadataConstraint(MetadataConstraint::create(u"a", u"1"));
  TarnelType* r = str()
                      ->withMetadataConstraint(MetadataConstraint::create(u"a", u"1"))
                      ->withMetadataConstraint(MetadataConstraint::create(u"b", u"2"));
  TarnelType* other = str()->withMetadataConstraint(MetadataConstraint::create(u"a", u"9"));
  DoubleRecursionDetector<bool> g1 = TypeHelper::createEqualityDetector();
  EXPECT_TRUE(helper.areEqualStructurally(l, r, g1, true, false));
  DoubleRecursionDetector<bool> g2 = TypeHelper::createEqualityDetector();
  EXPECT_FALSE(helper.areEqualStructurally(l, other, g2, true, false));
  // Without the constraint flag both sides are plain String, so the differing constraints do not
  // count.
  EXPECT_TRUE(equal(l, other));
}

TEST_F(TypeRelationsTest, IntersectionCasesAnswerOperandsOrNewValuesAsTheRowsSay) {
  TarnelType* s = str();
  TarnelType* any = AnyType::create();
  EXPECT_EQ(both(s, any), s);
  EXPECT_EQ(both(any, s), s);
  TarnelType* a = str(u"a");
  EXPECT_EQ(both(a, str()), a);
  EXPECT_EQ(both(str(), a), a);
  TarnelType* one = num(u"1");
  // 1.0 and 1 are the same number, and of these two equal literals the right operand is returned.
  EXPECT_EQ(both(num(u"1.0"), one), one);
  TarnelType* nothing = NothingType::create();
  // Any gives back the other operand even when that is Nothing, so this is the given object;
  // Nothing against String, in the rows below, must give a new one.
  EXPECT_EQ(both(nothing, any), nothing);
  struct Contradiction {
    const char* what;
    TarnelType* left;
    TarnelType* right;
  };
  const Contradiction contradictions[] = {
      {"\"a\" & \"b\"", a, str(u"b")},
      {"true & false", BooleanType::create(true, nullptr), BooleanType::create(false, nullptr)},
      {"String & Number", s, num()},
      {"array & object", ArrayType::create(s), obj({})},
      {"String & Nothing", s, nothing},
      {"Nothing & String", nothing, s},
      {"functions of one and two parameters", fn({param(s)}, s), fn({param(s), param(s)}, s)},
      {"bounded by String & Number", tp(u"T", str()), num()},
      {"bounds String and Number", tp(u"T", str()), tp(u"U", num())},
      {"keys of different names", key(u"a"), key(u"b")},
  };
  for (const Contradiction& c : contradictions) {
    TarnelType* r = both(c.left, c.right);
    EXPECT_TRUE(isa<NothingType>(r)) << c.what;
    // The result has to be a value of its own, even in the rows where an operand is already
    // Nothing.
    EXPECT_TRUE(r != c.left && r != c.right) << c.what;
  }
  EXPECT_EQ(helper.resolveIntersection(TypeList{s}), s);
  // An empty list gives Nothing when the caller passes a guard and false, but is an internal error
  // in the short form.
  DoubleRecursionDetector<TarnelType*> guard = TypeHelper::createIntersectionGuard();
  EXPECT_TRUE(isa<NothingType>(helper.resolveIntersection(TypeList{}, guard, false)));
  EXPECT_THROW(helper.resolveIntersection(TypeList{}), TypeInternalError);
}

TEST_F(TypeRelationsTest, UnionsDistributeInTheOrderOfTheCombinations) {
  TarnelType* A = obj({prop(u"a", str())});
  TarnelType* B = obj({prop(u"b", str())});
  TarnelType* C = obj({prop(u"c", str())});
  TarnelType* D = obj({prop(u"d", str())});
  // (A | B) & (C | D) gives A&C, A&D, B&C, B&D: the left union changes slowest. No two results
  // have the same properties, so all four remain.
  auto* u = dyn_cast<UnionType>(both(UnionType::create({A, B}), UnionType::create({C, D})));
  ASSERT_NE(u, nullptr);
  ASSERT_EQ(u->of.size(), 4u);
  const std::pair<const char16_t*, const char16_t*> expected[] = {
      {u"a", u"c"}, {u"a", u"d"}, {u"b", u"c"}, {u"b", u"d"}};
  for (size_t i = 0; i < 4; ++i) {
    auto* o = dyn_cast<ObjectType>(u->of[i]);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->properties.size(), 2u);
    EXPECT_EQ(nameOf(o->properties[0]), expected[i].first);
    EXPECT_EQ(nameOf(o->properties[1]), expected[i].second);
  }
  TarnelType* a = str(u"a");
  // String & "a" is the literal and String & Number is Nothing, which drops out of the union; the
  // one member left is returned itself.
  EXPECT_EQ(both(str(), UnionType::create({a, num()})), a);
}

TEST_F(TypeRelationsTest, ObjectsMergePropertyByPropertyAndKeysJoinTheirAttributes) {
  // Same-named properties are joined by union, repeated, optional only when both are.
  EXPECT_EQ(both(obj({prop(u"a", str())}), obj({prop(u"a", num())}))->toString(), u"{ a*: String | Number }");
  const KeyValuePairType* p = onlyProperty(both(obj({prop(u"a", str())}), obj({prop(u"a", num(), true)})));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->repeated);
  EXPECT_FALSE(p->optional);
  expectSame(p->value, UnionType::create({str(), num()}));

  // Sorted by lower-cased name; single properties are the same objects.
  KeyValuePairType* upperB = prop(u"B", str());
  KeyValuePairType* lowerA = prop(u"a", str());
  auto* merged = cast<ObjectType>(both(obj({upperB}), obj({lowerA})));
  EXPECT_EQ(merged->properties, (PropertyList{lowerA, upperB}));

  // Closed only when both are.
  EXPECT_TRUE(cast<ObjectType>(both(ObjectType::create({}, true, false), ObjectType::create({}, true, false)))
                  ->close);
  EXPECT_FALSE(cast<ObjectType>(both(ObjectType::create({}, true, false), obj({})))->close);

  // A key merge intersects same-named attributes; a property join unions them.
  auto attr = [&](const char16_t* n, TarnelType* v) {
    names.emplace_back(n, std::nullopt);
    return NameValuePairType::create(NameType::create(&names.back()), v, true);
  };
  auto* k = dyn_cast<KeyType>(both(key(u"a", {attr(u"x", str())}), key(u"a", {attr(u"x", str(u"v"))})));
  ASSERT_NE(k, nullptr);
  ASSERT_EQ(k->attrs.size(), 1u);
  EXPECT_TRUE(k->attrs[0]->value->equals(str(u"v")));
  // Attributes sort by lower-cased printed name, whatever order their groups formed in.
  auto* sorted = cast<KeyType>(both(key(u"k", {attr(u"a", str())}), key(u"k", {attr(u"B", str())})));
  ASSERT_EQ(sorted->attrs.size(), 2u);
  EXPECT_EQ(sorted->attrs[0]->name->toString(), u"a");
  EXPECT_EQ(sorted->attrs[1]->name->toString(), u"B");
  // Under a property join the attribute x becomes String | Number, where the key merge above would
  // intersect the two unrelated types.
  PropertyList joined = helper.intersectProperties(
      {KeyValuePairType::create(key(u"a", {attr(u"x", str())}), str(), false, false)},
      {KeyValuePairType::create(key(u"a", {attr(u"x", num())}), str(), false, false)});
  ASSERT_EQ(joined.size(), 1u);
  const auto* joinedKey = cast<KeyType>(joined[0]->key);
  ASSERT_EQ(joinedKey->attrs.size(), 1u);
  EXPECT_FALSE(joinedKey->attrs[0]->optional);
  expectSame(joinedKey->attrs[0]->value, UnionType::create({str(), num()}));

  // Arrays intersect their items.
  auto* array = dyn_cast<ArrayType>(both(ArrayType::create(str()), ArrayType::create(str(u"x"))));
  ASSERT_NE(array, nullptr);
  EXPECT_TRUE(array->of->equals(str(u"x")));
}

TEST_F(TypeRelationsTest, KeyNamesAreCompatibleWhenOneIsAnyName) {
  names.emplace_back(u"a", std::nullopt);
  names.emplace_back(u"a", utils::Text(u"urn:x"));
  TarnelType* plain = NameType::create(&names[names.size() - 2]);
  TarnelType* namespaced = NameType::create(&names.back());
  TarnelType* anyName = NameType::create();
  EXPECT_TRUE(TypeHelper::compatibleNames(anyName, plain));
  EXPECT_TRUE(TypeHelper::compatibleNames(plain, anyName));
  EXPECT_FALSE(TypeHelper::compatibleNames(plain, namespaced));
  EXPECT_TRUE(TypeHelper::compatibleNames(str(), str()));
  EXPECT_FALSE(TypeHelper::compatibleNames(str(), num()));
}

TEST_F(TypeRelationsTest, TypeParametersAndFunctions) {
  TypeParameter* bounded = tp(u"T", str());
  TarnelType* s = str();
  // T may stand for a type narrower than String, so the pair is not reduced to one operand and
  // stays an intersection of the same objects in operand order.
  auto* kept = dyn_cast<IntersectionType>(both(bounded, s));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->of, (TypeList{bounded, s}));
  TypeParameter* free = tp(u"U");
  EXPECT_EQ(cast<IntersectionType>(both(free, s))->of, (TypeList{free, s}));
  TypeParameter* other = tp(u"V", str());
  // Both bounds are String, so the parameters can overlap; with bounds String and Number the
  // intersection is Nothing.
  EXPECT_EQ(cast<IntersectionType>(both(bounded, other))->of, (TypeList{bounded, other}));

  FunctionType* overload1 = fn({param(s)}, s);
  FunctionType* overload2 = fn({param(num())}, num());
  TarnelType* A = obj({prop(u"a", s)});
  TarnelType* B = obj({prop(u"b", s)});
  // Parameters are intersected position by position (String & "x" is "x"), return types are joined
  // as a union, and the overloads of the left operand come before those of the right.
  auto* f = dyn_cast<FunctionType>(
      both(fn({param(str())}, A, {}, {overload1}), fn({param(str(u"x"))}, B, {}, {overload2})));
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->params.size(), 1u);
  EXPECT_TRUE(f->params[0]->wtype->equals(str(u"x")));
  EXPECT_EQ(cast<UnionType>(f->returnType)->of, (TypeList{A, B}));
  EXPECT_EQ(f->overloads, (FunctionTypeList{overload1, overload2}));
}

TEST_F(TypeRelationsTest, RecursivePairsEndWithTheUnresolvedIntersection) {
  // type T = Array<T>: T & T is a new array of an intersection holding the reference once.
  resolver.types[u"T"] = ArrayType::create(ref(u"T"));
  SimpleReferenceType* t = ref(u"T");
  // Resolving the item type asks for the intersection of the same two references again; the guard
  // stops there and leaves that inner one unresolved.
  auto* array = dyn_cast<ArrayType>(both(t, t));
  ASSERT_NE(array, nullptr);
  auto* inner = dyn_cast<IntersectionType>(array->of);
  ASSERT_NE(inner, nullptr);
  ASSERT_EQ(inner->of.size(), 1u); // the reference inside the target, once
  auto* once = dyn_cast<SimpleReferenceType>(inner->of[0]);
  ASSERT_NE(once, nullptr);
  EXPECT_EQ(once->referenceName(), u"T");

  // type I = {a: String} & I: the fold meets the reference again with an equal merged object.
  resolver.types[u"I"] = IntersectionType::create({obj({prop(u"a", str())}), ref(u"I")});
  auto* i = dyn_cast<IntersectionType>(helper.simplifyIntersections(resolver.types[u"I"]));
  ASSERT_NE(i, nullptr);
  ASSERT_EQ(i->of.size(), 2u);
  const KeyValuePairType* a = onlyProperty(i->of[0]);
  ASSERT_NE(a, nullptr);
  // Joining a with itself marks it repeated, while its value String | String shrinks back to
  // String.
  EXPECT_TRUE(a->repeated);
  EXPECT_TRUE(isa<StringType>(a->value));
  EXPECT_TRUE(isa<SimpleReferenceType>(i->of[1]));
  EXPECT_EQ(i->toString(), u"{ a*: String } & I");

  // type A = Array<A> with Array<Array<String>> still resolves as far as the types go.
  resolver.types[u"A"] = ArrayType::create(ref(u"A"));
  // The first level leaves A & Array<String>, the second A & String; an array and a String
  // contradict, so Nothing ends up inside two arrays.
  TarnelType* r = both(ref(u"A"), ArrayType::create(ArrayType::create(str())));
  expectSame(r, ArrayType::create(ArrayType::create(NothingType::create())));

  // A function recursing through its parameter, merged with itself.
  resolver.types[u"F"] = fn({param(ref(u"F"))}, str());
  TarnelType* merged = both(ref(u"F"), ref(u"F"));
  auto* f = dyn_cast<FunctionType>(merged);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(isa<StringType>(f->returnType));
}

TEST_F(TypeRelationsTest, ChainedUnionsEndWithTheComplexityFailure) {
  TypeList unions;
  // Thirty unions of two alternatives make 2^30, or 1,073,741,824, combinations, so the failure
  // has to come from a limit and not from finishing the work.
  for (int i = 0; i < 30; ++i) {
    // Gives each round its own name: ka0 to kz0 for i from 0 to 25, then ka1 to kd1 for 26 to 29.
    // With distinct names, properties of different unions do not merge.
    const std::u16string n =
        u"k" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + std::u16string(1, u'0' + i / 26);
    names.emplace_back(n, std::nullopt);
    auto* k1 = KeyType::create(NameType::create(&names.back()), {});
    // The alternatives share the key and differ in value type, so neither covers the other and
    // each union keeps both.
    unions.push_back(UnionType::create({obj({KeyValuePairType::create(k1, str(), false, false)}),
                                        obj({KeyValuePairType::create(k1, num(), false, false)})}));
  }
  try {
    helper.resolveIntersection(unions);
    FAIL() << "no failure";
  } catch (const TypeTooComplex& e) {
    EXPECT_EQ(std::string(e.what()), TypeTooComplex::MESSAGE);
  }
}

TEST_F(TypeRelationsTest, SimplifyIntersectionsResolvesEveryIntersectionButFollowsNoReference) {
  auto* array = dyn_cast<ArrayType>(
      helper.simplifyIntersections(ArrayType::create(IntersectionType::create({str(), str(u"a")}))));
  ASSERT_NE(array, nullptr);
  EXPECT_TRUE(array->of->equals(str(u"a")));
  const KeyValuePairType* p =
      onlyProperty(helper.simplifyIntersections(obj({prop(u"x", IntersectionType::create({num(), str()}))})));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(isa<NothingType>(p->value));
  // The target would resolve to Nothing, yet the reference itself comes back, which shows that the
  // definition behind it was not opened.
  SimpleReferenceType* r = ref(u"R");
  resolver.types[u"R"] = IntersectionType::create({str(), num()});
  EXPECT_EQ(helper.simplifyIntersections(r), r);
}

TEST_F(TypeRelationsTest, TheInOrderWalkComparesUnionsAndPropertiesInOrder) {
  struct Case {
    const char* what;
    TarnelType* left;
    TarnelType* right;
    bool equal;
  };
  resolver.types[u"L"] = obj({prop(u"next", ref(u"L"), true)});
  // Unlike in structural equality, the order of union members and properties and the ordered flag
  // count here, while separate type parameters are equal when their lower bounds are. An
  // intersection is resolved before it is compared, so String & "a" equals "a".
  const Case cases[] = {
      {"reordered union", UnionType::create({str(), num()}), UnionType::create({num(), str()}), false},
      {"same union", UnionType::create({str(), num()}), UnionType::create({str(), num()}), true},
      {"reordered properties", obj({prop(u"a", str()), prop(u"b", num())}),
       obj({prop(u"b", num()), prop(u"a", str())}), false},
      {"ordered flags", ObjectType::create({}, false, true), obj({}), false},
      {"parameters by lower bound", tp(u"T", nullptr, str()), tp(u"U", num(), str()), true},
      {"uri values", UriType::create(u"x:a"), UriType::create(u"x:b"), true},
      {"literals", str(u"a"), str(u"b"), false},
      {"resolved intersection", IntersectionType::create({str(), str(u"a")}), str(u"a"), true},
      {"recursive reference", ref(u"L"), ref(u"L"), true},
  };
  for (const Case& c : cases) {
    RecursionDetector<bool> guard = TarnelTypeTraverse::createQueryGuard(true);
    EXPECT_EQ(TarnelTypeTraverse::equalsWith(c.left, c.right, guard), c.equal) << c.what;
  }
  RecursionDetector<bool> guard = TarnelTypeTraverse::createQueryGuard(true);
  // The shorter list matches the start of the longer one, so the lengths have to count as well.
  EXPECT_FALSE(TarnelTypeTraverse::compareSeq({str()}, {str(), str()}, guard));
  EXPECT_TRUE(TarnelTypeTraverse::compareSeq({}, {}, guard));
}

} // namespace
} // namespace korvane::ts
