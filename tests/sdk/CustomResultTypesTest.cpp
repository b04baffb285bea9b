// The registry of custom result types and the resolvers of keys removed from objects, of `not`
// and of the key-value pair picked by position.
#include <string>
#include <vector>

#include "TestSupport.h"
#include "sdk/CustomFunctionTypeResolver.h"
#include "sdk/CustomTypeResolvers.h"
#include "sdk/SelectorTestSupport.h"
#include "ts/FlowConstraints.h"
#include "ts/FunctionTypes.h"
#include "ts/PlainTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/TypeCoercer.h"
#include "ts/TypeTextSupport.h"

namespace korvane::sdk {
namespace {

using namespace ts;
namespace kt = ::korvane::test;

class CustomResultTypesTest : public kt::ResolutionFixture {
 protected:
  // The result is the expected text's type, compared as values, with the flags of an object.
  static void expectType(TarnelType* actual, TarnelType* expected) {
    // Null is ruled out first because resolvers use it for having no answer, and the message below
    // calls toString on both types.
    ASSERT_NE(actual, nullptr);
    ASSERT_NE(expected, nullptr);
    EXPECT_TRUE(actual->equals(expected))
        << kt::u8(actual->toString()) << " is not " << kt::u8(expected->toString());
  }
};

TEST_F(CustomResultTypesTest, TheRegistryFindsResolversByNameAndParameters) {
  struct Case {
    const char* what;
    const char* name; // null: the function has no name
    const char* function;
    // Null when the registry should find no resolver for the function.
    const ts::CustomTypeResolver* expected;
  };
  const ts::CustomTypeResolver* removeKeys = &RemoveKeysObjectCustomTypeResolver::instance();
  // The name `--` alone is not enough: it needs exactly two parameters, an object and an array of
  // strings or keys. `mapObject` and `reduce` are found by name alone, even with parameters they
  // could not work on.
  const std::vector<Case> cases = {
      {"-- of an object and strings", "--", "(o: Object, k: Array<String>) -> Object", removeKeys},
      {"-- of an object and keys", "--", "(o: Object, k: Array<Key>) -> Object", removeKeys},
      {"-- whose first parameter is no object", "--", "(o: Array<String>, k: Array<String>) -> Object",
       nullptr},
      {"-- whose second parameter is no array", "--", "(o: Object, k: Object) -> Object", nullptr},
      {"-- of three parameters", "--", "(o: Object, k: Array<String>, x: String) -> Object", nullptr},
      {"mapObject whatever its parameters", "mapObject", "(a: Number) -> Number",
       &MapObjectCustomTypeResolver::instance()},
      {"reduce whatever its parameters", "reduce", "() -> Number", &ReduceCustomTypeResolver::instance()},
      {"a name that differs in case", "MapObject", "(a: Number) -> Number", nullptr},
      {"no name", nullptr, "(a: Number) -> Number", nullptr},
  };
  kt::TypeTexts types(kt::TypeTexts::of(cases, &Case::function));
  const auto& registry = CustomFunctionTypeResolver::instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* function = cast<FunctionType>(types.typeOf(c.function));
    std::optional<utils::TextView> name;
    // Owns the characters that the view in `name` points to, so it has to live until the lookup is
    // done.
    const utils::Text text = c.name != nullptr ? kt::u16(c.name) : utils::Text();
    if (c.name != nullptr)
      name = text;
    // Compared by pointer: the registry must return the shared instance itself.
    EXPECT_EQ(registry.findRegisteredCustomTypeResolver(name, function->params, ctx), c.expected);
  }
}

TEST_F(CustomResultTypesTest, KeysRemovedFromObjects) {
  struct Case {
    const char* what;
    const char* object;
    const char* keys; // the element type of the keys array
    const char* expected;
  };
  // Only keys with a literal remove anything. In `"a" | String` the first member removes `a` and
  // the second nothing, which leaves `{b: Number}`. A source that is no object gives `{}`, and a
  // union is reduced member by member.
  const std::vector<Case> cases = {
      {"one key", "{a: String, b: Number}", "\"a\"", "{b: Number}"},
      {"closed as the source, never ordered", "{-| a: String, b: Number |-}", "\"a\"", "{| b: Number |}"},
      {"a key without literal removes nothing", "{a: String, b: Number}", "String", "{a: String, b: Number}"},
      {"a union of keys removes all of them", "{a: String, b: Number, c: Boolean}", "\"a\" | \"b\"",
       "{c: Boolean}"},
      {"a String without literal among the keys removes nothing itself", "{a: String, b: Number}",
       "\"a\" | String", "{b: Number}"},
      {"a union of objects gives the union of both reduced",
       "{a: String, b: Number} | {a: Number, c: String}", "\"a\"", "{b: Number} | {c: String}"},
      {"no object gives {}", "Number", "\"a\"", "{}"},
      {"a type parameter is not looked through", "U", "\"a\"", "{}"},
  };
  std::vector<std::string> texts = kt::TypeTexts::of(cases, &Case::object, &Case::keys, &Case::expected);
  // Used only by the last check of this test, so it is in none of the table's columns.
  texts.emplace_back("Array<String>");
  // The third argument declares the type parameters, with U bound to an object that has `a` and
  // `b`. The row for U would give `{b: Number}` if the bound were read.
  kt::TypeTexts types(texts, "", "T, U <: {a: String, b: Number}");
  const auto& removeKeys = RemoveKeysObjectCustomTypeResolver::instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TarnelType* object = types.typeOf(c.object);
    const std::string before = kt::attributeSnapshot(object);
    // The table holds only the element type; the resolver expects an array of keys, so it is
    // wrapped here.
    TarnelType* result = removeKeys.resolve({object, ArrayType::create(types.typeOf(c.keys))}, *node, ctx);
    expectType(result, types.typeOf(c.expected));
    // The row with a union of objects gives a union, so the flag checks are passed over for it.
    if (const auto* reduced = dyn_cast<ObjectType>(result)) {
      EXPECT_FALSE(reduced->ordered);
      EXPECT_EQ(reduced->close, cast<ObjectType>(types.typeOf(c.expected))->close);
    }
    EXPECT_EQ(kt::attributeSnapshot(object), before);
  }
  // Removing nothing is no reason for a warning, and neither is a source that is no object.
  EXPECT_TRUE(messages.nodeWarnings().empty());

  // The union of keys is coerced member by member; coerced whole it gives the same names.
  TarnelType* mixed = types.typeOf("\"a\" | String");
  TarnelType* wholeCoerced = TypeCoercer::coerce(NameType::create(), mixed, &ctx);
  ASSERT_TRUE(isa<UnionType>(wholeCoerced)) << kt::u8(wholeCoerced->toString());
  // Both members survive the coercion: the literal name does not merge into the one without
  // literal.
  EXPECT_EQ(cast<UnionType>(wholeCoerced)->of.size(), 2u);

  // The keys argument must be an array.
  expectType(removeKeys.resolve(types.typeOf("{a: String, b: Number}"), types.typeOf("\"a\""), ctx),
             types.typeOf("{}"));
  // The subtraction of one key reads a type parameter through its bound, and answers none for a
  // key that names nothing.
  const auto& subtraction = ObjectSubtractionTypeResolver::instance();
  // U gives `{b: Number}` here and `{}` in the table above, because only this resolver reads the
  // type parameter's bound.
  expectType(subtraction.resolve(types.typeOf("U"), types.typeOf("\"a\""), ctx), types.typeOf("{b: Number}"));
  expectType(subtraction.resolve(types.typeOf("Number"), types.typeOf("\"a\""), ctx), types.typeOf("{}"));
  // Null means that the key names nothing, which is kept apart from the `{}` given for a source
  // that is no object.
  EXPECT_EQ(subtraction.resolve(types.typeOf("{a: String, b: Number}"), types.typeOf("Array<String>"), ctx),
            nullptr);
}

TEST_F(CustomResultTypesTest, KeyValuePairByIndex) {
  kt::TypeTexts types({"{a: String, b: Number}", "{a: String}", "{| a: String |}", "{| b: Number |}", "{}",
                       "{a: String} | {b: Number}", "{| a: String |} | {| b: Number |}"});
  const auto& selector = ObjectKeyValuePairIndexSelector::instance();
  TarnelType* two = types.typeOf("{a: String, b: Number}");
  struct Case {
    const char* what;
    TarnelType* object;
    const char* index; // a Number literal, or null for a Number without literal
    const char* expected;
  };
  // A negative index has the number of properties added: with two, -1 becomes 1 and picks `b`,
  // while -3 becomes -1 and picks nothing. 4294967296 cut to 32 bits would be 0 and pick `a`, so
  // the expected `{}` shows that it is not cut. An index without literal picks a pair only when
  // there is just one to pick. The picked pair comes in a closed object even from an open source.
  const Case cases[] = {
      {"index 0", two, "0", "{| a: String |}"},
      {"index -1 counts from the end", two, "-1", "{| b: Number |}"},
      {"index 2 is past the end", two, "2", "{}"},
      {"index -3 is before the start", two, "-3", "{}"},
      {"an index outside 32 bits reads as no index", two, "4294967296", "{}"},
      {"no literal: one property", types.typeOf("{a: String}"), nullptr, "{| a: String |}"},
      {"no literal: two properties", two, nullptr, "{}"},
      {"a union member by member", types.typeOf("{a: String} | {b: Number}"), "0",
       "{| a: String |} | {| b: Number |}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = kt::attributeSnapshot(c.object);
    TarnelType* index = c.index != nullptr ? NumberType::create(kt::u16(c.index)) : NumberType::create();
    TarnelType* result = selector.resolve({c.object, index}, *node, ctx);
    expectType(result, types.typeOf(c.expected));
    EXPECT_EQ(kt::attributeSnapshot(c.object), before);
  }
  // The picked property's value keeps its parent key.
  TarnelType* first = selector.resolveSelection(two, 0);
  // Compared by pointer, since an equal copy would not have to lead back to the same key.
  EXPECT_EQ(cast<ObjectType>(first)->properties[0]->value, cast<ObjectType>(two)->properties[0]->value);

  struct Text {
    const char* text;
    std::optional<int32_t> value;
  };
  // Both ends of the 32-bit range are read, and one step past either end gives no value. A leading
  // plus is accepted. A fraction or an exponent is refused even when the number is whole, as in
  // `1.0` and `1e3`.
  const Text texts[] = {{"0", 0},
                        {"+7", 7},
                        {"-2147483648", INT32_MIN},
                        {"2147483647", INT32_MAX},
                        {"2147483648", std::nullopt},
                        {"-2147483649", std::nullopt},
                        {"1.0", std::nullopt},
                        {"", std::nullopt},
                        {"-", std::nullopt},
                        {"1e3", std::nullopt}};
  for (const Text& t : texts) {
    SCOPED_TRACE(t.text);
    EXPECT_EQ(ObjectKeyValuePairIndexSelector::readIndex(kt::u16(t.text)), t.value);
  }
}

TEST_F(CustomResultTypesTest, NotNegatesALiteralAndSwapsTheConstraintMaps) {
  kt::TypeTexts types({"String"});
  // Both maps are left empty because only their addresses matter: the checks below tell them apart
  // by pointer.
  const auto* positive = arena.make<ConstraintMap>();
  const auto* negative = arena.make<ConstraintMap>();
  const VariableConstraints* constraints = VariableConstraints::create(positive, negative);
  const auto& resolver = NotTypeResolver::instance();
  struct Case {
    const char* what;
    std::optional<bool> value;
    std::optional<bool> expected;
  };
  const Case cases[] = {
      {"not true", true, false},
      {"not false", false, true},
      {"not Boolean", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* result =
        dyn_cast<BooleanType>(resolver.resolve({BooleanType::create(c.value, constraints)}, *node, ctx));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->value, c.expected);
    // What was known when the operand is true now holds when the result is false, and the other
    // way round. The swap also happens without a literal, as the third case shows.
    EXPECT_EQ(result->constraints->posConstraints, negative);
    EXPECT_EQ(result->constraints->negConstraints, positive);
  }
  auto* other = dyn_cast<BooleanType>(resolver.resolve({types.typeOf("String")}, *node, ctx));
  // An operand that is no Boolean still gives a Boolean, one without a literal.
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(other->value.has_value());
}

} // namespace
} // namespace korvane::sdk
