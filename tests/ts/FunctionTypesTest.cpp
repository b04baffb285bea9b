/*
 * Checks function types, type parameters, dynamic return types and function parameter records as
 * values: when two are equal, how hashes follow, what a clone keeps and how fields are read by
 * index. The cases mostly compare objects built by separate calls, so equality by content is told
 * apart from sharing one pointer. Custom resolvers and type graphs enter only as addresses to be
 * compared. One test changes a type parameter in place, then checks that function types already
 * built over it change their equality and hash with it.
 */
#include <stdexcept>

#include "TestSupport.h"
#include "ts/FunctionTypes.h"
#include "ts/PlainTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TypeStore.h"
#include "ts/TypeTestSupport.h"

namespace korvane::ts {
namespace {

using test::u8;

class FunctionTypesTest : public test::TypeTest {
 protected:
  // The single parameter, a required String named a, is the same on every call, so two results can
  // differ only in what the caller passes.
  FunctionType* function(TarnelType* result, std::optional<utils::Text> name = std::nullopt,
                         const CustomTypeResolver* custom = nullptr, FunctionTypeList overloads = {}) {
    return FunctionType::create({},
                                {FunctionTypeParameter::create(u"a", StringType::create(), false, nullptr)},
                                result, std::move(overloads), std::move(name), custom);
  }
  // Both bounds are null and the flag is off, so two parameters made here can differ only in name
  // and id.
  TypeParameter* param(const char16_t* name, std::optional<int32_t> id = std::nullopt) {
    return TypeParameter::create(name, nullptr, nullptr, id, false);
  }
};

TEST_F(FunctionTypesTest, DynamicParameters) {
  TypeParameter* p0 = FunctionTypeHelper::createDynamicParameter(0);
  TypeParameter* p12 = FunctionTypeHelper::createDynamicParameter(12);
  EXPECT_EQ(u8(p0->name), "Undefined0");
  EXPECT_EQ(u8(p12->name), "Undefined12");
  // Apart from its name, a dynamic parameter is empty: no bounds, no id, flag off. Two requests
  // for index 12 therefore give separate objects that are equal.
  EXPECT_FALSE(p12->top || p12->bottom || p12->instanceId || p12->noImplicitBounds());
  TypeParameter* again = FunctionTypeHelper::createDynamicParameter(12);
  EXPECT_NE(again, p12);
  EXPECT_TRUE(again->equals(p12));
  EXPECT_EQ(u8(FunctionTypeHelper::ANONYMOUS_FUNCTION_NAME), "AnonymousFunction");

  struct Case {
    TarnelType* type;
    bool dynamic;
  };
  // The answer depends on the kind of type and on how its name begins. Anything may follow the
  // prefix, so UndefinedX counts, but case matters, so undefined1 does not. A String literal with
  // the same text is no type parameter, and an id changes nothing.
  const std::vector<Case> cases = {
      {param(u"Undefined"), true},   {param(u"Undefined7"), true},
      {param(u"UndefinedX"), true},  {param(u"undefined1"), false},
      {param(u"T"), false},          {StringType::create(u"Undefined"), false},
      {StringType::create(), false}, {param(u"Undefined", 3), true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FunctionTypeHelper::isDynamicTypeParameter(c.type), c.dynamic) << u8(c.type->productPrefix());
}

TEST_F(FunctionTypesTest, TypeParameterIdentityAndFlag) {
  TypeParameter* t = param(u"T");
  // A type parameter is its own clone, unlike the function types below, whose clone is a new
  // object.
  EXPECT_EQ(t->cloneType(), t);
  EXPECT_TRUE(param(u"T")->equals(param(u"T")));
  // The id is part of identity: 1 differs from 2, and no id differs from 1.
  EXPECT_FALSE(param(u"T", 1)->equals(param(u"T", 2)));
  EXPECT_FALSE(param(u"T")->equals(param(u"T", 1)));
  EXPECT_FALSE(param(u"T")->equals(param(u"t")));
  EXPECT_FALSE(
      TypeParameter::create(u"T", AnyType::create(), nullptr, std::nullopt, false)->equals(param(u"T")));

  TypeParameter* twin = param(u"T");
  EXPECT_TRUE(t->equals(twin));
  // The hash is taken before the flag changes, so the checks can show it move with the flag and
  // return to the same number once the flag is off again.
  const int32_t before = t->hashCode();
  t->setNoImplicitBounds(true);
  EXPECT_FALSE(t->equals(twin));
  EXPECT_NE(t->hashCode(), before);
  t->setNoImplicitBounds(false);
  EXPECT_TRUE(t->equals(twin));
  EXPECT_EQ(t->hashCode(), before);
  EXPECT_EQ(std::get<bool>(t->productElement(4)), false);

  // A value over a type parameter follows the flag too: its hash is never stale.
  FunctionType* over = FunctionType::create({t}, {}, ArrayType::create(t), {}, std::nullopt, nullptr);
  FunctionType* overTwin =
      FunctionType::create({twin}, {}, ArrayType::create(twin), {}, std::nullopt, nullptr);
  // Both hashes are read while the flag is still off. If a function type kept its first hash, the
  // comparison after the change would still find the two equal and fail.
  EXPECT_EQ(over->hashCode(), overTwin->hashCode());
  t->setNoImplicitBounds(true);
  EXPECT_FALSE(over->equals(overTwin));
  EXPECT_NE(over->hashCode(), overTwin->hashCode());
  t->setNoImplicitBounds(false);
}

TEST_F(FunctionTypesTest, FunctionTypeEqualityCloneAndBase) {
  // These are addresses of two unrelated fixture objects cast to the resolver type. They serve
  // only to be the same or different, so nothing run here may call through them.
  const auto* custom = reinterpret_cast<const CustomTypeResolver*>(&arena);
  const auto* otherCustom = reinterpret_cast<const CustomTypeResolver*>(&store);
  FunctionType* f = function(StringType::create(u"lit"));
  // Each unequal row changes one thing: the name, the resolver, the overloads or a parameter's
  // optional flag. A change in any one of them is enough to make two signatures differ.
  const std::vector<test::EqualityCase<TarnelType>> cases = {
      {"equal signatures", f, function(StringType::create(u"lit")), true},
      {"named and unnamed", function(AnyType::create(), u"f"), function(AnyType::create()), false},
      {"other custom resolvers", function(AnyType::create(), std::nullopt, custom),
       function(AnyType::create(), std::nullopt, otherCustom), false},
      {"one custom resolver", function(AnyType::create(), std::nullopt, custom),
       function(AnyType::create(), std::nullopt, custom), true},
      {"with and without overloads", function(AnyType::create(), std::nullopt, nullptr, {f}),
       function(AnyType::create()), false},
      {"parameters differing in optional",
       FunctionType::create({}, {FunctionTypeParameter::create(u"a", AnyType::create(), true, nullptr)},
                            AnyType::create(), {}, std::nullopt, nullptr),
       FunctionType::create({}, {FunctionTypeParameter::create(u"a", AnyType::create(), false, nullptr)},
                            AnyType::create(), {}, std::nullopt, nullptr),
       false},
  };
  test::expectEqualityTable(cases);

  EXPECT_EQ(f->baseType(), f);
  // The label is set before cloning so that the clone has something to drop. It comes back
  // unlabelled yet equal, so a label takes no part in equality.
  f->label(u"F");
  auto* clone = cast<FunctionType>(f->cloneType());
  EXPECT_NE(clone, f);
  EXPECT_FALSE(clone->label());
  EXPECT_TRUE(clone->equals(f));
  EXPECT_EQ(clone->params, f->params);
  EXPECT_FALSE(f->defaultLabel());
  EXPECT_EQ(f->productArity(), 6);
  test::expectProductIndexFailure(f, 6);
}

TEST_F(FunctionTypesTest, DynamicReturnTypesCompareGraphsByIdentity) {
  const auto* g1 = reinterpret_cast<const TypeGraph*>(&arena);
  const auto* g2 = reinterpret_cast<const TypeGraph*>(&store);
  // Each call makes a new parameter record, so two results over one graph are equal only if
  // parameters compare by content. The graph is the one input that varies.
  auto make = [&](const TypeGraph* g) {
    return DynamicReturnType::create({FunctionTypeParameter::create(u"x", AnyType::create(), false, nullptr)},
                                     nullptr, g, nullptr, u"f", nullptr, nullptr);
  };
  EXPECT_TRUE(make(g1)->equals(make(g1)));
  EXPECT_EQ(make(g1)->hashCode(), make(g1)->hashCode());
  EXPECT_FALSE(make(g1)->equals(make(g2)));
  DynamicReturnType* d = make(g1);
  EXPECT_EQ(d->baseType(), d);
  EXPECT_NE(d->cloneType(), d);
  EXPECT_EQ(d->productArity(), 7);
}

TEST_F(FunctionTypesTest, FunctionTypeParameterRecord) {
  const auto* a = FunctionTypeParameter::create(u"a", StringType::create(), false, nullptr);
  EXPECT_TRUE(a->equals(FunctionTypeParameter::create(u"a", StringType::create(), false, nullptr)));
  EXPECT_FALSE(a->equals(FunctionTypeParameter::create(u"a", StringType::create(), true, nullptr)));
  // An absent fourth field differs from one holding Any; null is not read as a default.
  EXPECT_FALSE(
      a->equals(FunctionTypeParameter::create(u"a", StringType::create(), false, AnyType::create())));
  EXPECT_EQ(a->productArity(), 4);
  // Index 2 is the optional flag, third in the order of creation. With four fields the last valid
  // index is 3, so 4 is the first that must fail.
  EXPECT_EQ(std::get<bool>(a->productElement(2)), false);
  test::expectProductIndexFailure(a, 4);
}

} // namespace
} // namespace korvane::ts
