// Custom result types reached through call typing: an option that carries a resolver takes its
// answer as the call's type; the operator definitions typed as calls; `mapObject` and `reduce`,
// whose callbacks are typed as calls.
#include <string>
#include <vector>

#include "TestSupport.h"
#include "sdk/CustomTypeResolvers.h"
#include "sdk/SelectorTestSupport.h"
#include "sdk/SystemFunctionDefinitions.h"
#include "ts/FlowConstraints.h"
#include "ts/FunctionTypes.h"
#include "ts/PlainTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/TypeTextSupport.h"
#include "ts/resolvers/FunctionCallNodeResolver.h"

namespace korvane::sdk {
namespace {

using namespace ts;
namespace kt = ::korvane::test;
using resolvers::FunctionCallNodeResolver;

// Answers a fixed type (none when it holds none) and keeps the arguments it was given.
class FixedAnswer final : public CustomTypeResolver {
 public:
  explicit FixedAnswer(TarnelType* answer) : answer_(answer) {}
  // Accepts any function, so the answer alone decides what the call gives.
  bool appliesTo(const FunctionTypeParameterList&, TarnelTypeResolutionContext&) const override {
    return true;
  }
  TarnelType* resolve(const TypeList& argumentTypes, TypeNode&, TarnelTypeResolutionContext&) const override {
    // Replaced on each call and not appended to, so the list holds the arguments of the latest
    // call only.
    given = argumentTypes;
    return answer_;
  }
  // Mutable because `resolve` is const in the interface and still has to record what it received.
  mutable TypeList given;

 private:
  // Not owned; the test gets it from its type texts or passes null.
  TarnelType* answer_;
};

class CallTypedResultTypesTest : public kt::ResolutionFixture {
 protected:
  TarnelType* call(FunctionType* function, const TypeList& arguments) {
    return FunctionCallNodeResolver::resolveReturnType(function, arguments, {}, *node, ctx);
  }
  // Builds a second function with the same type parameters, parameters, return type and name, plus
  // the resolver, and leaves the parsed function as it was. The resolver is passed by pointer, so
  // it has to outlive the calls made on the result.
  static FunctionType* carrying(TarnelType* type, const CustomTypeResolver* resolver) {
    auto* f = cast<FunctionType>(type);
    return FunctionType::create(f->typeParams, f->params, f->returnType, {}, f->name, resolver);
  }
  // Returns void because the fatal checks need it. When one fails it leaves only this helper, and
  // the calling test goes on.
  static void expectType(TarnelType* actual, TarnelType* expected) {
    ASSERT_NE(actual, nullptr);
    ASSERT_NE(expected, nullptr);
    EXPECT_TRUE(actual->equals(expected))
        << kt::u8(actual->toString()) << " is not " << kt::u8(expected->toString());
  }
};

TEST_F(CallTypedResultTypesTest, AnOptionsResolverAnswersForTheCall) {
  kt::TypeTexts types({"(a: Number) -> String", "Number", "\"1\"", "Boolean", "String"});
  // Boolean differs from the declared return type String, so the result shows which of the two the
  // call took.
  FixedAnswer answering(types.typeOf("Boolean"));
  FixedAnswer silent(nullptr);
  expectType(call(carrying(types.typeOf("(a: Number) -> String"), &answering), {types.typeOf("Number")}),
             types.typeOf("Boolean"));
  ASSERT_EQ(answering.given.size(), 1u);
  EXPECT_TRUE(answering.given[0]->equals(types.typeOf("Number")));

  // Matched through coercion: the resolver sees the coerced argument.
  expectType(call(carrying(types.typeOf("(a: Number) -> String"), &answering), {types.typeOf("\"1\"")}),
             types.typeOf("Boolean"));
  // Still one argument after the second call. The literal `"1"` was passed, but the resolver
  // received a Number.
  ASSERT_EQ(answering.given.size(), 1u);
  EXPECT_TRUE(isa<NumberType>(answering.given[0]));

  // No answer: the declared return type stands.
  expectType(call(carrying(types.typeOf("(a: Number) -> String"), &silent), {types.typeOf("Number")}),
             types.typeOf("String"));
}

TEST_F(CallTypedResultTypesTest, OperatorsTypedThroughTheirDefinitions) {
  kt::TypeTexts types({"{a: String, b: Number}", "{| a: String |}", "\"a\"", "\"c\"", "String", "{b: Number}",
                       "Number", "Array<{a: String}>", "Array<String>"});
  const SystemFunctionDefinitions& d = SystemFunctionDefinitions::instance();
  TarnelType* object = types.typeOf("{a: String, b: Number}");
  // Taken before the object goes through the selector and the minus operator. The comparison below
  // shows that neither changed an optional flag on it or on the types it holds.
  const std::string before = kt::attributeSnapshot(object);
  expectType(call(d.valueSelectorOps(), {object, types.typeOf("\"a\"")}), types.typeOf("String"));
  // Over an array the key is selected from the element, and the result is an array again:
  // `Array<{a: String}>` gives `Array<String>`.
  expectType(call(d.valueSelectorOps(), {types.typeOf("Array<{a: String}>"), types.typeOf("\"a\"")}),
             types.typeOf("Array<String>"));
  expectType(call(d.minusOps(), {object, types.typeOf("\"a\"")}), types.typeOf("{b: Number}"));
  expectType(call(d.addition(), {types.typeOf("Number"), types.typeOf("Number")}), types.typeOf("Number"));
  EXPECT_EQ(kt::attributeSnapshot(object), before);

  TarnelType* miss = call(d.valueSelectorOps(), {types.typeOf("{| a: String |}"), types.typeOf("\"c\"")});
  // As a call, the closed miss becomes a Null type and not a null pointer. Its selectionMiss flag
  // tells it apart from an ordinary Null.
  ASSERT_TRUE(isa<NullType>(miss));
  EXPECT_TRUE(cast<NullType>(miss)->selectionMiss());
  // An exact comparison, so the calls made before the miss must have recorded no warning.
  EXPECT_EQ(warnings(),
            std::vector<std::u16string>{u"Property: `c` was not found. Similar options are: \n\t- a"});

  auto* negated = dyn_cast<BooleanType>(
      call(d.notUnary(), {BooleanType::create(true, VariableConstraints::createEmpty())}));
  ASSERT_NE(negated, nullptr);
  // The literal is carried through the call: `not` of a literal true is typed as a literal false,
  // not as plain Boolean.
  EXPECT_EQ(negated->value, std::optional<bool>(false));
  EXPECT_TRUE(messages.nodeErrors().empty());
}

TEST_F(CallTypedResultTypesTest, MapObjectTypesTheCallbackPerProperty) {
  kt::TypeTexts types({"{a: String}", "{a: String, b: Number}", "(v: Any, k: Key, i: Number) -> {x: Number}",
                       "(v: Any, k: Key, i: Number) -> String", "(v: T, k: Key, i: Number) -> {y: T}",
                       "{x: Number}", "{}", "{y: String, y: Number}", "Number"});
  const auto& mapObject = MapObjectCustomTypeResolver::instance();
  // The result is built from what the callback returns, so the source key `a` disappears and `x`
  // takes its place.
  expectType(mapObject.resolve(
                 {types.typeOf("{a: String}"), types.typeOf("(v: Any, k: Key, i: Number) -> {x: Number}")},
                 *node, ctx),
             types.typeOf("{x: Number}"));
  // A callback that returns no object contributes no properties, which leaves `{}`.
  expectType(
      mapObject.resolve({types.typeOf("{a: String}"), types.typeOf("(v: Any, k: Key, i: Number) -> String")},
                        *node, ctx),
      types.typeOf("{}"));
  // A generic callback is typed per property: each value gives its own object.
  auto* generic = cast<FunctionType>(types.abstractOf("(v: T, k: Key, i: Number) -> {y: T}"));
  // The callback must declare T itself for each call to bind it anew. The list is cut to one entry
  // because T is the only type parameter in the text.
  TypeParameterList own = TypeHelper::collectAbstractTypeParameters(generic);
  own.resize(1);
  FunctionType* callback =
      FunctionType::create(own, generic->params, generic->returnType, {}, std::nullopt, nullptr);
  // T is String for `a` and Number for `b`, which gives `{y: String}` and `{y: Number}`. The two
  // are joined with both `y` properties kept. One binding shared by both properties could not give
  // this result.
  expectType(mapObject.resolve({types.typeOf("{a: String, b: Number}"), callback}, *node, ctx),
             types.typeOf("{y: String, y: Number}"));
  // With no function as second argument the resolver gives no answer, and it records no error
  // either.
  EXPECT_EQ(mapObject.resolve({types.typeOf("{a: String}"), types.typeOf("Number")}, *node, ctx), nullptr);
  EXPECT_TRUE(messages.nodeErrors().empty());
}

TEST_F(CallTypedResultTypesTest, ReduceJoinsTheAccumulatorsInitialValueAndTheCallbacksResult) {
  kt::TypeTexts types({"Array<Number>", "Number", "String", "\"x\"", "String | Number", "\"x\" | Number"});
  const auto& reduce = ReduceCustomTypeResolver::instance();
  // Builds `(item: Number, acc: String) -> result`. A non-null `initial` makes `acc` optional with
  // that default, and null makes it required.
  const auto callback = [&](TarnelType* initial, TarnelType* result) {
    return FunctionType::create(
        {},
        {FunctionTypeParameter::create(u"item", types.typeOf("Number"), false, nullptr),
         FunctionTypeParameter::create(u"acc", types.typeOf("String"), initial != nullptr, initial)},
        result, {}, std::nullopt, nullptr);
  };
  // The join uses the type of the initial value, the literal `"x"`, and not the declared type
  // String of `acc`.
  expectType(
      reduce.resolve({types.typeOf("Array<Number>"), callback(types.typeOf("\"x\""), types.typeOf("Number"))},
                     *node, ctx),
      types.typeOf("\"x\" | Number"));
  // Without an initial value the resolver gives no answer, even though `acc` has a declared type.
  EXPECT_EQ(
      reduce.resolve({types.typeOf("Array<Number>"), callback(nullptr, types.typeOf("Number"))}, *node, ctx),
      nullptr)
      << "no initial value";
}

} // namespace
} // namespace korvane::sdk
