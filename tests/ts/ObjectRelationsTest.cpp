// The merge of the object members of unions.
#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"
#include "ts/Metadata.h"
#include "ts/TypeHelper.h"
#include "ts/TypeWalkSupport.h"

namespace korvane::ts {
namespace {

// Builders for object types and their properties, with two ways to check a merge: structural
// equality in both directions, and a step-by-step fold that gives the expected result.
class ObjectRelationsTest : public test::TypeWalkTest {
 protected:
  const TypeHelper& helper = TypeHelper::instance();

  // The second argument of create sets close and the third ordered, so this object is closed and
  // unordered.
  ObjectType* closed(PropertyList properties) {
    return ObjectType::create(std::move(properties), true, false);
  }
  KeyValuePairType* repeatedProp(const char16_t* text, TarnelType* value) {
    return KeyValuePairType::create(key(text), value, false, true);
  }
  KeyValuePairType* attributed(const char16_t* text, TarnelType* value, AttributeList attrs) {
    return KeyValuePairType::create(key(text, std::move(attrs)), value, false, false);
  }
  NameValuePairType* attr(const char16_t* text, TarnelType* value, bool optional = false) {
    // The name type is given the address of the stored name, so names has to keep its elements in
    // place while it grows and to outlive the types built here.
    names.emplace_back(text, std::nullopt);
    return NameValuePairType::create(NameType::create(&names.back()), value, optional);
  }
  // Asks in both directions, so a comparison that accepts a difference on one side only does not
  // pass. Each direction gets a detector of its own, which keeps pairs noted by the first run from
  // influencing the second.
  bool same(TarnelType* a, TarnelType* b) {
    DoubleRecursionDetector<bool> one = TypeHelper::createEqualityDetector();
    DoubleRecursionDetector<bool> two = TypeHelper::createEqualityDetector();
    return helper.areEqualStructurally(a, b, one, true, false) &&
           helper.areEqualStructurally(b, a, two, true, false);
  }
  // The merge written as the fold it is: each later object merged with everything before it.
  TarnelType* folded(const std::vector<ObjectType*>& objects) {
    RecursionDetector<TarnelType*> guard = TypeHelper::createRecursionDetector();
    // The list must not be empty. A single object is returned as it is, since the loop then has no
    // step to make.
    ObjectType* merged = objects.front();
    // The later object is the left argument and the result so far the right one. This order
    // decides which value leads in a joined property: a String followed by a Number gives Number |
    // String.
    for (size_t i = 1; i < objects.size(); ++i)
      merged = helper.unifyProperties(objects[i], merged, guard);
    return merged;
  }
  TypeList membersOf(const std::vector<ObjectType*>& objects) {
    return TypeList(objects.begin(), objects.end());
  }
};

TEST_F(ObjectRelationsTest, UnionsOfObjectsBecomeOneObject) {
  TarnelType* nul = NullType::create();
  struct Case {
    const char* what;
    TarnelType* input;
    utils::Text printed;
  };
  // A property stays required only if every object has it and none makes it optional, while
  // repeated in one object is enough for repeated in the result. Sorting ignores case, so a comes
  // before B although the code of B (66) is lower than that of a (97). A String with the value x
  // adds nothing to a plain String, so that row keeps a single type instead of a union. In the row
  // with Null, the merged object stands behind the members that are not objects.
  const Case cases[] = {
      {"disjoint properties become optional",
       UnionType::create({obj({prop(u"a", StringType::create())}), obj({prop(u"b", NumberType::create())})}),
       u"{a?: String, b?: Number}"},
      {"a shared property takes the later value first, the other members keep their places",
       UnionType::create(
           {obj({prop(u"a", StringType::create())}), nul, obj({prop(u"a", NumberType::create())})}),
       u"Null | { a: Number | String }"},
      {"sorted ignoring case",
       UnionType::create({obj({prop(u"B", StringType::create()), prop(u"c", StringType::create())}),
                          obj({prop(u"a", StringType::create()), prop(u"c", StringType::create())})}),
       u"{a?: String, B?: String, c: String}"},
      {"optional and repeated in either stay so",
       UnionType::create(
           {obj({prop(u"a", StringType::create(), true), repeatedProp(u"b", StringType::create())}),
            obj({prop(u"a", StringType::create()), prop(u"b", StringType::create())})}),
       u"{a?: String, b*: String}"},
      {"two empty objects", UnionType::create({obj({}), obj({})}), u"Object"},
      {"values that cover each other keep the wider",
       UnionType::create(
           {obj({prop(u"a", StringType::create(u"x"))}), obj({prop(u"a", StringType::create())})}),
       u"{ a: String }"},
      {"object values merge in turn",
       UnionType::create({obj({prop(u"a", obj({prop(u"x", StringType::create())}))}),
                          obj({prop(u"a", obj({prop(u"y", NumberType::create())}))})}),
       u"{a: {x?: String, y?: Number}}"},
      {"unions inside other types are merged too",
       ArrayType::create(UnionType::create({obj({prop(u"a", StringType::create())}), obj({})})),
       u"Array<{ a?: String }>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The text shows the order of the properties, the optional and repeated marks and the order
    // within unions in one comparison.
    EXPECT_EQ(helper.resolveUnion(c.input)->toString(false, false), c.printed);
  }
}

TEST_F(ObjectRelationsTest, AUnionWithFewerThanTwoObjectsIsAnsweredItself) {
  // Two objects that could be merged, but placed below a property of the only object in the outer
  // union. Nothing is merged at the outer level, and the inner union is left alone too.
  TarnelType* inner =
      UnionType::create({obj({prop(u"x", StringType::create())}), obj({prop(u"y", StringType::create())})});
  TarnelType* u = UnionType::create({NullType::create(), obj({prop(u"a", inner)})});
  // Compared by address: the answer is the input itself, not an equal copy.
  EXPECT_EQ(helper.resolveUnion(u), u);
  TarnelType* plain = UnionType::create({StringType::create(), NumberType::create()});
  EXPECT_EQ(helper.resolveUnion(plain), plain);
}

TEST_F(ObjectRelationsTest, ClosedOnlyWhenEveryObjectIsAndNeverOrdered) {
  struct Case {
    const char* what;
    bool firstClosed;
    bool secondClosed;
    bool thirdClosed;
    bool closedResult;
  };
  // One open object opens the result wherever it stands. The last row makes sure that the final
  // object counts as well.
  const Case cases[] = {
      {"all closed", true, true, true, true},
      {"one open", true, false, true, false},
      {"the last open", true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every input is ordered, so the unordered result cannot have been taken over from one of
    // them.
    TarnelType* u =
        UnionType::create({ObjectType::create({prop(u"a", StringType::create())}, c.firstClosed, true),
                           ObjectType::create({prop(u"b", StringType::create())}, c.secondClosed, true),
                           ObjectType::create({prop(u"c", StringType::create())}, c.thirdClosed, true)});
    // The cast gives null if the answer is still a union, and the test stops before reading its
    // fields.
    auto* merged = dyn_cast<ObjectType>(helper.resolveUnion(u));
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->close, c.closedResult);
    EXPECT_FALSE(merged->ordered);
  }
}

TEST_F(ObjectRelationsTest, KeysJoinTheirAttributesAndPropertiesCarryEveryMetadata) {
  // The key a carries y and X here and only y on the right, where y is optional and has another
  // value type. This covers an attribute on both keys and one on a single key.
  auto* left = attributed(u"a", StringType::create(),
                          {attr(u"y", StringType::create()), attr(u"X", NumberType::create())});
  left->withMetadata(Metadata::create(u"first", UnknownMetadataValue::create(at(0, 1))));
  auto* right = attributed(u"a", StringType::create(), {attr(u"y", NumberType::create(), true)});
  right->withMetadata(Metadata::create(u"second", UnknownMetadataValue::create(at(2, 3))));
  auto* alone = attributed(u"b", StringType::create(), {attr(u"z", StringType::create())});
  RecursionDetector<TarnelType*> guard = TypeHelper::createRecursionDetector();
  // Calls the merge of two objects directly, with left first. That is why y reads String | Number
  // below, while in resolveUnion, where the later object leads, the value of the later one comes
  // first.
  ObjectType* merged = helper.unifyProperties(obj({left, alone}), obj({right}), guard);
  ASSERT_EQ(merged->properties.size(), 2u);
  const KeyValuePairType* a = merged->properties[0];
  const auto* aKey = cast<KeyType>(a->key);
  ASSERT_EQ(aKey->attrs.size(), 2u);
  EXPECT_EQ(aKey->attrs[0]->name->toString(), u"X"); // sorted ignoring case
  EXPECT_TRUE(aKey->attrs[0]->optional);             // on one key only
  EXPECT_EQ(aKey->attrs[1]->value->toString(), u"String | Number");
  EXPECT_TRUE(aKey->attrs[1]->optional); // optional on one of them
  // The metadata of both properties is kept side by side, not replaced by that of one side.
  ASSERT_EQ(a->metadata().size(), 2u);
  EXPECT_EQ(a->metadata()[0]->name, u"first"); // the left object's first
  EXPECT_EQ(a->metadata()[1]->name, u"second");
  const auto* bKey = cast<KeyType>(merged->properties[1]->key);
  ASSERT_EQ(bKey->attrs.size(), 1u);
  // The property b exists on the left only, so it becomes optional, and so does the attribute z on
  // its key.
  EXPECT_TRUE(bKey->attrs[0]->optional);
  EXPECT_TRUE(merged->properties[1]->optional);
}

TEST_F(ObjectRelationsTest, MergingManyObjectsGivesWhatTheFoldGives) {
  // Properties come and go across the objects: a property missing from a run of objects and met
  // again, duplicated names in the first object, attributes made optional on the way.
  std::vector<ObjectType*> objects{
      obj({attributed(u"a", StringType::create(), {attr(u"x", StringType::create())}),
           prop(u"d", NullType::create()), prop(u"d", BinaryType::create())}),
      obj({prop(u"b", NumberType::create()),
           attributed(u"a", NumberType::create(), {attr(u"x", NumberType::create())})}),
      obj({prop(u"c", StringType::create())}),
      closed({prop(u"e", StringType::create()), prop(u"e", NumberType::create())}),
      obj({attributed(u"a", BinaryType::create(), {attr(u"w", StringType::create())}),
           prop(u"c", NumberType::create())}),
      obj({prop(u"b", NumberType::create(), true)}),
  };
  // Both results are built from the same object instances, so the comparison also depends on the
  // fold leaving its inputs unchanged. The attribute x is on a in the first two objects and
  // missing from its third appearance, whereas w appears only there; both have to end up optional.
  // The doubled d sits in the object the fold starts from, the doubled e in a later one.
  TarnelType* expected = folded(objects);
  TarnelType* merged = helper.resolveUnion(UnionType::create(membersOf(objects)));
  EXPECT_TRUE(same(merged, expected)) << test::u8(merged->toString()) << "\n"
                                      << test::u8(expected->toString());
  // Equal text is asked for on top of equal structure, so that the order of properties and of
  // union members agrees too.
  EXPECT_EQ(merged->toString(false, false), expected->toString(false, false));
}

TEST_F(ObjectRelationsTest, ReferencesToObjectsTakePartAsTheirTargets) {
  // The target has to be registered under its name before the union is resolved, because the union
  // holds only a reference to it.
  resolver.types[u"O"] = obj({prop(u"b", NumberType::create())});
  TarnelType* u =
      UnionType::create({ref(u"O"), StringType::create(), obj({prop(u"a", StringType::create())})});
  // The reference gives b and the plain object a. They merge although String stands between them,
  // and String then comes first in the result.
  EXPECT_EQ(helper.resolveUnion(u)->toString(false, false), u"String | {a?: String, b?: Number}");
}

TEST_F(ObjectRelationsTest, ObjectsThatReachEachOtherThroughTheirValuesTerminate) {
  // type A = {x: C, y: String}, type C = {x: A, z: Number}: merging A and C merges the values of
  // x, which are C and A again.
  resolver.types[u"A"] = obj({prop(u"x", ref(u"C")), prop(u"y", StringType::create())});
  // A was registered before C had an entry, so its reference can be looked up only when the merge
  // needs it. With both entries in place, following the values of x leads from one object to the
  // other without end unless the merge notices the repetition.
  resolver.types[u"C"] = obj({prop(u"x", ref(u"A")), prop(u"z", NumberType::create())});
  auto* merged = dyn_cast<ObjectType>(helper.resolveUnion(UnionType::create({ref(u"A"), ref(u"C")})));
  ASSERT_NE(merged, nullptr);
  // The merged properties are x, y and z. Both objects have x, so it stays required; y comes from
  // A alone and z from C alone, so these two are optional.
  ASSERT_EQ(merged->properties.size(), 3u);
  EXPECT_EQ(merged->properties[0]->getKeyName(), u"x");
  EXPECT_FALSE(merged->properties[0]->optional);
  EXPECT_TRUE(merged->properties[1]->optional);
  EXPECT_TRUE(merged->properties[2]->optional);

  // type U = {a: U, b: String} | {a: Number}: the union refers back to itself.
  resolver.types[u"U"] = UnionType::create({obj({prop(u"a", ref(u"U")), prop(u"b", StringType::create())}),
                                            obj({prop(u"a", NumberType::create())})});
  // The value of a leads back to the union being resolved, so expanding it would start the same
  // merge again.
  auto* u = dyn_cast<ObjectType>(helper.resolveUnion(resolver.types[u"U"]));
  ASSERT_NE(u, nullptr);
  ASSERT_EQ(u->properties.size(), 2u);
  auto* a = dyn_cast<UnionType>(u->properties[0]->value);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->of.size(), 2u);
  // The second object is the later one, so its Number leads and the reference from the first
  // object follows.
  EXPECT_TRUE(isa<NumberType>(a->of[0]));
  EXPECT_TRUE(isa<SimpleReferenceType>(a->of[1])); // left as it is: its target is no object
  // Only the first object has b.
  EXPECT_TRUE(u->properties[1]->optional);
}

} // namespace
} // namespace korvane::ts
