/*
 * Checks how arrays, objects, properties, attributes, unions and intersections hash, compare,
 * clone, reduce to a base type and expose their parts by index. The fixture builds keys and
 * properties from names it keeps alive, and the tests inspect the created types, often by pointer.
 * Two questions are kept apart: structural equality, which ignores labels and the optional marker,
 * and object identity, which tells whether a call shared or rebuilt a node. A value's parent key
 * is mutable state that creating a property overwrites, so the order of creation matters wherever
 * it is checked.
 */
#include <deque>
#include <stdexcept>

#include "TestSupport.h"
#include "parser/ast/NameIdentifier.h"
#include "ts/CombinationTypes.h"
#include "ts/PlainTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TypeStore.h"
#include "ts/TypeTestSupport.h"

namespace korvane::ts {
namespace {

class StructureTypesTest : public test::TypeTest {
 protected:
  // The name type receives the address of the stored name, so that name has to stay in place for
  // as long as the type is used.
  KeyType* key(const char16_t* name) {
    names.emplace_back(name, std::nullopt);
    return KeyType::create(NameType::create(&names.back()), {});
  }
  KeyValuePairType* property(const char16_t* name, TarnelType* value, bool optional = false,
                             bool repeated = false) {
    return KeyValuePairType::create(key(name), value, optional, repeated);
  }
  // A deque does not move its elements when it grows at the end, so the pointers handed out by
  // key() stay valid. A vector could move them.
  std::deque<parser::ast::QName> names;
};

// Exact numbers are pinned, so a change to the hash formula fails here even if equal types still
// hash alike. Different kinds may collide: an array and a type-of over Any share one hash, and
// equals has to tell them apart.
TEST_F(StructureTypesTest, KnownHashValues) {
  TarnelType* array = ArrayType::create(AnyType::create());
  TarnelType* typeOfAny = TypeType::create(AnyType::create());
  EXPECT_EQ(array->hashCode(), 729111307);
  EXPECT_EQ(typeOfAny->hashCode(), 729111307);
  EXPECT_FALSE(array->equals(typeOfAny));
  EXPECT_EQ(KeyValuePairType::create(AnyType::create(), NothingType::create(), true, false)->hashCode(),
            -8021131);

  TypeList members = {StringType::create(u"a"), NumberType::create()};
  TarnelType* u = UnionType::create(members);
  TarnelType* i = IntersectionType::create(members);
  EXPECT_EQ(u->hashCode(), i->hashCode());
  EXPECT_FALSE(u->equals(i));
}

// Member order and duplicates count: {a, b} differs from {b, a}, and a union of two A differs from
// one of three. The flags close, ordered, optional and repeated count as well, while a label or
// markOptional on the outer type does not.
TEST_F(StructureTypesTest, Equality) {
  TarnelType* a = StringType::create(u"a");
  TarnelType* b = NumberType::create();
  KeyValuePairType* pa = property(u"a", StringType::create());
  KeyValuePairType* pb = property(u"b", NumberType::create());
  const std::vector<test::EqualityCase<TarnelType>> cases = {
      {"objects with properties in two orders", ObjectType::create({pa, pb}, false, true),
       ObjectType::create({pb, pa}, false, true), false},
      {"objects differing in close", ObjectType::create({pa}, true, false),
       ObjectType::create({pa}, false, false), false},
      {"objects differing in ordered", ObjectType::create({pa}, false, true),
       ObjectType::create({pa}, false, false), false},
      {"decorated and plain object", ObjectType::create({pa}, false, false)->label(u"x")->markOptional(),
       ObjectType::create({property(u"a", StringType::create())}, false, false), true},
      {"properties differing in optional", property(u"a", a, true), property(u"a", a, false), false},
      {"properties differing in repeated", property(u"a", a, false, true), property(u"a", a), false},
      {"keys with other attributes",
       KeyType::create(NameType::create(), {NameValuePairType::create(NameType::create(), a, false)}),
       KeyType::create(NameType::create(), {}), false},
      {"attributes differing in optional", NameValuePairType::create(NameType::create(), a, true),
       NameValuePairType::create(NameType::create(), a, false), false},
      {"arrays of equal items", ArrayType::create(StringType::create(u"a")), ArrayType::create(a), true},
      {"unions in two orders", UnionType::create({a, b}), UnionType::create({b, a}), false},
      {"union and intersection", UnionType::create({a, b}), IntersectionType::create({a, b}), false},
      {"union of A, A and of A, A, A", UnionType::create({a, a}), UnionType::create({a, a, a}), false},
      {"decorated and plain union", UnionType::create({a, b})->label(u"U")->markOptional(),
       UnionType::create({StringType::create(u"a"), NumberType::create()}), true},
  };
  test::expectEqualityTable(cases);
}

// The key is written into the value object itself, so a value shared by two properties remembers
// only the key of the property created last.
TEST_F(StructureTypesTest, APropertySetsItsValuesParentKey) {
  KeyType* k1 = key(u"a");
  KeyType* k2 = key(u"b");
  TarnelType* value = StringType::create();
  KeyValuePairType* first = KeyValuePairType::create(k1, value, false, false);
  EXPECT_EQ(value->parentKey(), k1);
  KeyValuePairType::create(k2, value, false, false);
  EXPECT_EQ(value->parentKey(), k2);
  // Cloning the first property re-points the shared value.
  TarnelType* clone = first->cloneType();
  // The clone is shallow: it holds the same value object, which is why cloning can change the
  // parent key seen through the other property.
  EXPECT_EQ(cast<KeyValuePairType>(clone)->value, value);
  EXPECT_EQ(value->parentKey(), k1);
  // A key of another kind leaves the value without a parent key.
  KeyValuePairType::create(NameType::create(), value, false, false);
  EXPECT_EQ(value->parentKey(), nullptr);
  // An attribute does not touch its value.
  value->setParentKey(k1);
  NameValuePairType::create(NameType::create(), value, false);
  EXPECT_EQ(value->parentKey(), k1);
}

// Setting a parent key changes the value, and a type from the shared store must not change under
// its other users. The property therefore stores a clone and sets the key on that.
TEST_F(StructureTypesTest, APropertyOverAPublishedValueHoldsAClone) {
  TypeStore shared(TypeStore::Kind::Shared);
  TarnelType* published;
  {
    TypeStoreScope s(shared);
    published = StringType::create(u"s")->label(u"L")->markOptional();
  }
  KeyType* k = key(u"a");
  KeyValuePairType* p = KeyValuePairType::create(k, published, false, false);
  EXPECT_NE(p->value, published);
  EXPECT_TRUE(p->value->equals(published));
  EXPECT_EQ(p->value->parentKey(), k);
  // This copy keeps the label and the optional marker, unlike cloneType(), which drops both in
  // BaseTypesAndClones.
  EXPECT_EQ(*p->value->label(), u"L");
  EXPECT_TRUE(p->value->isOptional());
  EXPECT_EQ(published->parentKey(), nullptr);
}

// For an object, baseType() rebuilds the properties with widened values but keeps keys and flags,
// while cloneType() reuses the properties unchanged. Both drop the label and the optional marker.
TEST_F(StructureTypesTest, BaseTypesAndClones) {
  KeyType* k = key(u"a");
  KeyValuePairType* p = KeyValuePairType::create(k, StringType::create(u"lit"), true, true);
  auto* object = cast<ObjectType>(ObjectType::create({p}, true, false)->label(u"O")->markOptional());

  auto* base = cast<ObjectType>(object->baseType());
  ASSERT_EQ(base->properties.size(), 1u);
  KeyValuePairType* bp = base->properties[0];
  EXPECT_EQ(bp->key, k);
  EXPECT_TRUE(bp->optional);
  EXPECT_TRUE(bp->repeated);
  // The literal "lit" has become plain String, although the key object beside it is reused.
  EXPECT_TRUE(bp->value->equals(StringType::create()));
  EXPECT_EQ(bp->value->parentKey(), k);
  EXPECT_TRUE(base->close);
  EXPECT_FALSE(base->label());
  EXPECT_FALSE(base->isOptional());

  auto* clone = cast<ObjectType>(object->cloneType());
  EXPECT_EQ(clone->properties, object->properties);
  EXPECT_FALSE(clone->label());
  EXPECT_FALSE(clone->isOptional());
  EXPECT_TRUE(clone->equals(object));

  auto* empty = cast<ObjectType>(ObjectType::create({}, true, true)->baseType());
  EXPECT_TRUE(empty->properties.empty());
  EXPECT_TRUE(empty->close && empty->ordered);

  EXPECT_EQ(k->baseType(), k);
  TarnelType* attribute = NameValuePairType::create(NameType::create(), StringType::create(), false);
  EXPECT_EQ(attribute->baseType(), attribute);
  TarnelType* array = ArrayType::create(AnyType::create());
  // There is nothing to widen in Array<Any>, yet a new object comes back, so identity does not
  // tell whether an array changed.
  EXPECT_NE(array->baseType(), array);
  EXPECT_TRUE(array->baseType()->equals(array));
}

// Unions are simplified and intersections are not: an empty union becomes Any and a union of one
// member becomes that member's base, while an intersection keeps its kind and its number of
// members.
TEST_F(StructureTypesTest, CombinationBaseTypes) {
  TarnelType* a = StringType::create(u"a");
  TarnelType* b = StringType::create(u"b");
  TarnelType* one = NumberType::create(u"1");

  EXPECT_TRUE(isa<AnyType>(UnionType::create({})->baseType()));
  auto* emptyInter = dyn_cast<IntersectionType>(IntersectionType::create({})->baseType());
  ASSERT_NE(emptyInter, nullptr);
  EXPECT_TRUE(emptyInter->of.empty());

  TarnelType* single = UnionType::create({a})->baseType();
  EXPECT_TRUE(isa<StringType>(single));
  EXPECT_FALSE(cast<StringType>(single)->value);
  auto* singleInter = cast<IntersectionType>(IntersectionType::create({a})->baseType());
  ASSERT_EQ(singleInter->of.size(), 1u);
  EXPECT_TRUE(singleInter->of[0]->equals(StringType::create()));

  // "a" and "b" both widen to String and are merged, and "1" widens to Number, so three members
  // leave two, in order of first appearance.
  auto* two = dyn_cast<UnionType>(UnionType::create({a, b, one})->baseType());
  ASSERT_NE(two, nullptr);
  ASSERT_EQ(two->of.size(), 2u);
  EXPECT_TRUE(two->of[0]->equals(StringType::create()));
  EXPECT_TRUE(two->of[1]->equals(NumberType::create()));

  auto* kept = cast<IntersectionType>(IntersectionType::create({a, a})->baseType());
  EXPECT_EQ(kept->of.size(), 2u);

  auto* clone = cast<IntersectionType>(IntersectionType::create({a, b})->label(u"I")->cloneType());
  EXPECT_FALSE(clone->label());
  EXPECT_EQ(clone->of, (TypeList{a, b}));
}

TEST_F(StructureTypesTest, ProductViews) {
  KeyType* k = key(u"a");
  TarnelType* v = AnyType::create();
  KeyValuePairType* p = KeyValuePairType::create(k, v, true, false);
  EXPECT_EQ(p->productArity(), 4);
  EXPECT_EQ(std::get<TarnelType*>(p->productElement(0)), k);
  // The property was made with optional true and repeated false, so reading true at index 2 shows
  // which of the two flags is there.
  EXPECT_EQ(std::get<bool>(p->productElement(2)), true);
  ObjectType* o = ObjectType::create({p}, false, true);
  EXPECT_EQ(std::get<const PropertyList*>(o->productElement(0)), &o->properties);
  for (TarnelType* t : {static_cast<TarnelType*>(UnionType::create({v})),
                        static_cast<TarnelType*>(IntersectionType::create({v})),
                        static_cast<TarnelType*>(ArrayType::create(v))}) {
    EXPECT_EQ(t->productArity(), 1);
    EXPECT_FALSE(t->defaultLabel());
    // With one element the only valid index is 0, which makes 1 the first index out of range.
    test::expectProductIndexFailure(t, 1);
  }
}

} // namespace
} // namespace korvane::ts
