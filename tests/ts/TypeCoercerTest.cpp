// The automatic coercions: one table of required and given types in type text with the type each
// converts to (or none), the inputs answered as the same objects, the shapes type text cannot
// write, the namespace object, and the cycles and depths that must end.
#include "ts/TypeCoercer.h"

#include <string>
#include <vector>

#include "TestSupport.h"
#include "parser/ast/NameIdentifier.h"
#include "ts/CombinationTypes.h"
#include "ts/FlowConstraints.h"
#include "ts/FunctionTypes.h"
#include "ts/PlainTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TypeLimits.h"
#include "ts/TypeStore.h"
#include "ts/TypeTestSupport.h"
#include "ts/TypeTextSupport.h"

namespace korvane::ts {
namespace {

using test::u8;

// Gives null a text of its own, so a missing answer can be compared and shown like a printed type.
std::string printed(const TarnelType* type) {
  return type == nullptr ? "no result" : u8(type->toString());
}

// The answer a row expects: a type written as text, or one of the inputs itself.
enum class Same { No, Expected, Actual };

// {"Number", "Boolean", nullptr} demands no result, while {"Any", "Null", nullptr, Same::Actual}
// demands the very object given. With Same::Expected or Same::Actual the result text is not
// compared.
struct Row {
  const char* expected;
  const char* actual;
  const char* result; // null: no result (unless the row answers an input itself)
  Same same = Same::No;
};

// Converts the texts of the whole table in one go, then coerces row by row. The declarations
// supply the aliases that rows name, such as Num, and the parameters supply type variables such as
// T.
void expectRows(const std::vector<Row>& rows, const std::string& declarations = "",
                const std::string& parameters = "T, U") {
  test::TypeTexts types(test::TypeTexts::of(rows, &Row::expected, &Row::actual, &Row::result), declarations,
                        parameters);
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.expected) + " from " + row.actual);
    TarnelType* expected = types.typeOf(row.expected);
    TarnelType* actual = types.typeOf(row.actual);
    TarnelType* coerced = TypeCoercer::coerce(expected, actual, nullptr);
    // Two outcomes are checked by pointer, since returning an input unchanged is part of the
    // contract. The third is checked by content, and there a pointer to an input would be wrong.
    switch (row.same) {
    case Same::Expected:
      EXPECT_EQ(coerced, expected) << printed(coerced);
      break;
    case Same::Actual:
      EXPECT_EQ(coerced, actual) << printed(coerced);
      break;
    case Same::No:
      if (row.result == nullptr) {
        EXPECT_EQ(coerced, nullptr) << printed(coerced);
        break;
      }
      // Ends the whole table when it fails, not just this row, because the checks below
      // dereference the result.
      ASSERT_NE(coerced, nullptr);
      EXPECT_EQ(printed(coerced), printed(types.typeOf(row.result)));
      // Checked besides the text, which alone could not tell apart two kinds that print alike.
      EXPECT_EQ(coerced->kind(), types.typeOf(row.result)->kind());
      // A converted type must be a new object even when it prints like an input: Number from
      // String prints "Number" but may not be the expected object itself.
      EXPECT_NE(coerced, expected);
      EXPECT_NE(coerced, actual);
      break;
    }
  }
}

TEST(TypeCoercerTest, ValuesConvertBetweenKinds) {
  // In a given union one convertible member is enough and the rest drop out: "3" | Boolean becomes
  // 3 for Number. In an expected union a member that converts answers, so "true" for Number |
  // Boolean gives true. Range yields Array<String> but not Array<Boolean>, in line with Boolean
  // refusing Number. An open empty object satisfies {a: String} and returns the expected type; the
  // closed {||} does not.
  expectRows(
      {
          // numbers from strings, compared by value, kept as written
          {"Number", "\"12\"", "12"},
          {"Number", "\"abc\"", nullptr},
          {"Number", "\"1e1\"", "1e1"},
          {"Number", "\"9e99999999999999999999\"", nullptr},
          {"1.0", "\"1.00\"", "1.0"},
          {"10", "\"1e1\"", "10"},
          {"1", "\"2\"", nullptr},
          {"Number", "String", "Number"},
          {"Number", "DateTime", "Number"},
          {"Number", "Boolean", nullptr},
          // booleans from strings, in any ASCII case and nothing else
          {"Boolean", "\"TRUE\"", "true"},
          {"Boolean", "\"fAlSe\"", "false"},
          {"Boolean", "\" true\"", nullptr},
          {"Boolean", "\"yes\"", nullptr},
          {"false", "\"True\"", nullptr},
          {"true", "\"true\"", "true"},
          {"true", "String", "Boolean"},
          {"Boolean", "Number", nullptr},
          // strings from other kinds
          {"String", "false", "\"false\""},
          {"\"yes\"", "Boolean", "\"yes\""},
          {"\"yes\"", "true", nullptr},
          {"\"true\"", "true", "\"true\""},
          {"String", "1.0", "\"1.0\""},
          {"\"1\"", "1.0", nullptr},
          {"\"1\"", "Number", nullptr},
          {"String", "Date", "String"},
          {"\"d\"", "Binary", "\"d\""},
          {"String", "Null", nullptr},
          // arrays from ranges, objects from namespaces and empty open objects
          {"Array<String>", "Range", "Array<String>"},
          {"Array<Boolean>", "Range", nullptr},
          {"{a: String}", "Namespace", "{prefix: String, uri: String}"},
          {"{a: String}", "{}", nullptr, Same::Expected},
          {"{a: String}", "{||}", nullptr},
          {"Namespace", "{prefix: Number, uri: \"u\"}", nullptr},
          {"Namespace", "{uri: \"u\"}", nullptr},
          // the date, time and other scalar kinds
          {"Date", "String", "Date"},
          {"DateTime", "Number", "DateTime"},
          {"LocalTime", "Time", "LocalTime"},
          {"Time", "Period", nullptr},
          {"TimeZone", "DateTime", "TimeZone"},
          {"Binary", "\"x\"", "Binary"},
          {"Regex", "String", "Regex"},
          {"Type<String>", "String", "Type<Any>"},
          {"Range", "String", nullptr},
          {"Null", "String", nullptr},
          // unions on either side, Any, references
          {"Number", "\"3\" | Boolean", "3"},
          {"Number", "Boolean | Null", nullptr},
          {"Number | Boolean", "\"1\"", "1"},
          {"Number | Boolean", "\"true\"", "true"},
          {"Any", "Null", nullptr, Same::Actual},
          {"String", "Any", nullptr, Same::Expected},
          {"String | Number", "Any", nullptr, Same::Expected},
          {"Obj", "Any", nullptr, Same::Expected},
          {"Num", "\"3\"", "3"},
          {"Number", "Text", "Number"},
          {"String", "\"already a string\"", nullptr, Same::Actual},
      },
      "type Obj = {a: String}\ntype Num = Number\ntype Text = String");
}

TEST(TypeCoercerTest, AnExpectedParameterTriesItsBoundsThenTakesTheGivenType) {
  // T is bounded by Number here, replacing the default parameters. "3" converts through the bound
  // to 3; Boolean does not convert to Number, so the given Boolean itself comes back. U has no
  // bound and takes "x" as it is. For Array<T> the elements of the range settle as Number.
  expectRows(
      {
          {"T", "\"3\"", "3"},
          {"T", "Boolean", nullptr, Same::Actual},
          {"U", "\"x\"", nullptr, Same::Actual},
          {"Array<T>", "Range", "Array<Number>"},
      },
      "", "T <: Number, U");
}

class TypeCoercerShapesTest : public test::TypeTest {
 protected:
  TarnelType* coerce(TarnelType* expected, TarnelType* actual) {
    return TypeCoercer::coerce(expected, actual, nullptr);
  }
  // Leaving out ns gives a name without a namespace. The flag for all namespaces is set on the
  // QName before the type is created around it; the name is made in the fixture's arena, so tests
  // do not free it.
  NameType* name(const char16_t* local, std::optional<utils::Text> ns = std::nullopt, bool all = false) {
    auto* q = arena.make<parser::ast::QName>(local, std::move(ns));
    q->matchesAllNs = all;
    return NameType::create(q);
  }
};

TEST_F(TypeCoercerShapesTest, BuiltTypesCarryOnlyInitialAttributes) {
  // Location, label and the optional mark are all put on the given type, so that a coercion
  // copying one of them would be noticed below.
  TarnelType* given = StringType::create(u"12")->withLocation(at(4, 8))->label(u"given");
  given->markOptional();
  TarnelType* coerced = coerce(NumberType::create(), given);
  ASSERT_NE(coerced, nullptr);
  // The value is the one thing taken over from the given string.
  EXPECT_EQ(cast<NumberType>(coerced)->value, std::optional<utils::Text>(u"12"));
  EXPECT_TRUE(coerced->location().isUnknownSingleton());
  EXPECT_EQ(coerced->rawLabel(), nullptr);
  EXPECT_FALSE(coerced->isOptional());
  EXPECT_EQ(coerced->parentKey(), nullptr);

  // An unparsable expected literal is kept as it is.
  auto* abc = cast<NumberType>(coerce(NumberType::create(u"abc"), StringType::create(u"5")));
  // The given "5" neither replaces the literal nor makes the coercion fail, unlike the table's row
  // of 1 from "2", where both sides are numbers that differ.
  EXPECT_EQ(abc->value, std::optional<utils::Text>(u"abc"));

  // A Boolean from a string has empty flow constraints; one from a Boolean keeps its constraints.
  auto* fromString = cast<BooleanType>(coerce(
      BooleanType::create(std::nullopt, VariableConstraints::createEmpty()), StringType::create(u"True")));
  EXPECT_EQ(fromString->value, std::optional<bool>(true));
  // Empty constraints are an object whose two sides are null, so the object itself can be
  // dereferenced here.
  EXPECT_EQ(fromString->constraints->posConstraints, nullptr);
  EXPECT_EQ(fromString->constraints->negConstraints, nullptr);
  // Each side contributes one part: the value true comes from the expected type, and the
  // constraints come from the given one by pointer, not as an equal copy.
  const VariableConstraints* flow = VariableConstraints::createEmpty();
  auto* fromBoolean = cast<BooleanType>(coerce(BooleanType::create(true, VariableConstraints::createEmpty()),
                                               BooleanType::create(std::nullopt, flow)));
  EXPECT_EQ(fromBoolean->value, std::optional<bool>(true));
  EXPECT_EQ(fromBoolean->constraints, flow);
}

TEST_F(TypeCoercerShapesTest, NamesKeysAndAttributes) {
  // Strings from names: the local name, unless the name stands for every namespace.
  EXPECT_EQ(cast<StringType>(coerce(StringType::create(), name(u"n", u"urn:x")))->value,
            std::optional<utils::Text>(u"n"));
  // An expected literal must equal the local name, so "m" from n has no result. When the name
  // matches every namespace, the next check gets the expected "m" although the local name is still
  // n.
  EXPECT_EQ(coerce(StringType::create(u"m"), name(u"n")), nullptr);
  EXPECT_EQ(cast<StringType>(coerce(StringType::create(u"m"), name(u"n", std::nullopt, true)))->value,
            std::optional<utils::Text>(u"m"));
  // A key is read through its name; its attributes play no part in this string.
  EXPECT_EQ(cast<StringType>(coerce(StringType::create(), KeyType::create(name(u"k"), {})))->value,
            std::optional<utils::Text>(u"k"));
  auto* namespaceType = NamespaceType::create(u"p", UriType::create(u"urn:p"));
  // The string made from a namespace is its URI, not its prefix p, which is why the expected
  // "urn:q" finds no match.
  EXPECT_EQ(cast<StringType>(coerce(StringType::create(), namespaceType))->value,
            std::optional<utils::Text>(u"urn:p"));
  EXPECT_EQ(coerce(StringType::create(u"urn:q"), namespaceType), nullptr);

  // Names and keys from strings and numbers.
  auto* fromNumber = cast<NameType>(coerce(name(u"ignored"), NumberType::create(u"7")));
  // The expected name is not compared: "ignored" gives way to the number's text, "7", without a
  // namespace.
  ASSERT_NE(fromNumber->value, nullptr);
  EXPECT_EQ(fromNumber->value->name, u"7");
  EXPECT_FALSE(fromNumber->value->ns.has_value());
  // A string without a literal offers no text to make a name of, so the result is a name type
  // without a value, not the expected x.
  EXPECT_EQ(cast<NameType>(coerce(name(u"x"), StringType::create()))->value, nullptr);
  NameType* n = name(u"n");
  auto* key = cast<KeyType>(coerce(KeyType::create(name(u"k"), {}), n));
  // The key is built around the given name object itself, with no attributes. The string "s" below
  // takes one step more: it first becomes a name and then the key's name.
  EXPECT_EQ(key->name, n);
  EXPECT_TRUE(key->attrs.empty());
  EXPECT_EQ(
      cast<NameType>(
          cast<KeyType>(coerce(KeyType::create(NameType::create(), {}), StringType::create(u"s")))->name)
          ->value->name,
      u"s");

  // A property from an attribute and back: the parts are the same objects.
  TarnelType* value = StringType::create();
  // Made optional on purpose: the property built from it must not be optional, so the flag is not
  // carried across.
  auto* attribute = NameValuePairType::create(n, value, true);
  auto* property = cast<KeyValuePairType>(
      coerce(KeyValuePairType::create(KeyType::create(name(u"p"), {}), NumberType::create(), false, false),
             attribute));
  EXPECT_EQ(cast<KeyType>(property->key)->name, n);
  // The expected property asks for a Number, yet the String value passes through as the same
  // object: the parts of a pair are moved over, not coerced.
  EXPECT_EQ(property->value, value);
  EXPECT_FALSE(property->isOptional());
  auto* back = cast<NameValuePairType>(
      coerce(NameValuePairType::create(name(u"q"), NumberType::create(), false), property));
  EXPECT_EQ(back->name, n);
  EXPECT_EQ(back->value, value);
  EXPECT_FALSE(back->optional);
  // This property has a plain String as its key instead of a key type, so there is no name for the
  // attribute to take.
  EXPECT_EQ(coerce(NameValuePairType::create(name(u"q"), NumberType::create(), false),
                   KeyValuePairType::create(StringType::create(), value, false, false)),
            nullptr);
}

TEST_F(TypeCoercerShapesTest, NamespacesAndTheirObjects) {
  test::TypeTexts types({"{prefix: \"p\", uri: \"u\"}", "{prefix: String, uri: String}",
                         "{prefix: \"p\", uri: Number}", "Namespace"});
  auto* fromObject =
      cast<NamespaceType>(coerce(types.typeOf("Namespace"), types.typeOf("{prefix: \"p\", uri: \"u\"}")));
  // Both literals move over: "p" becomes the prefix and "u" the value of the namespace's URI type.
  ASSERT_NE(fromObject, nullptr);
  EXPECT_EQ(fromObject->prefix, std::optional<utils::Text>(u"p"));
  ASSERT_NE(fromObject->ns, nullptr);
  EXPECT_EQ(fromObject->ns->value, std::optional<utils::Text>(u"u"));
  auto* open =
      cast<NamespaceType>(coerce(types.typeOf("Namespace"), types.typeOf("{prefix: String, uri: String}")));
  // Strings without literals still make a namespace, but one with neither prefix nor URI known.
  // That differs from the case below, where a Number as the uri gives no result at all.
  EXPECT_EQ(open->prefix, std::nullopt);
  EXPECT_EQ(open->ns, nullptr);
  EXPECT_EQ(coerce(types.typeOf("Namespace"), types.typeOf("{prefix: \"p\", uri: Number}")), nullptr);

  ObjectType* object = TypeCoercer::namespaceAsObjectType();
  EXPECT_TRUE(TypeCoercer::isNamespaceObjectType(*object));
  EXPECT_FALSE(object->close);
  EXPECT_FALSE(object->ordered);
  // A new object on each call, so two namespace objects must be compared with equals or
  // isNamespaceObjectType, not by pointer.
  EXPECT_NE(TypeCoercer::namespaceAsObjectType(), object);
  EXPECT_TRUE(TypeCoercer::namespaceAsObjectType()->equals(object));
  EXPECT_EQ(printed(object), printed(types.typeOf("{prefix: String, uri: String}")));
  // Having the two property names is not enough to be recognised: their types count as well.
  EXPECT_FALSE(
      TypeCoercer::isNamespaceObjectType(*cast<ObjectType>(types.typeOf("{prefix: \"p\", uri: Number}"))));
}

// Alias cycles, and a reference whose target holds it again, end without a result (also on the
// stack a host thread may give a compile); types nested past the limit end with
// TypeNestingTooDeep.
TEST(TypeCoercerTest, CyclesEndWithoutResultAndDeepTypesAreNestedTooDeeply) {
  // A and B refer to each other, C to itself, and L holds itself as a union member beside Number.
  test::TypeTexts types({"A", "B", "C", "L", "String", "Boolean", "\"x\"", "Any", "Array<A>", "Range"},
                        "type A = B\ntype B = A\ntype C = C\ntype L = Number | L");
  struct Case {
    const char* expected;
    const char* actual;
  };
  // Any gives no result here, though the table answers Any from Null and String from Any with an
  // input: an alias that never resolves overrides that. Boolean from L tries Number, which does
  // not convert, and then meets L again. Array<A> reaches the cycle through the element type.
  const std::vector<Case> cases = {{"String", "A"}, {"A", "String"},       {"A", "B"},
                                   {"C", "\"x\""},  {"\"x\"", "C"},        {"Any", "C"},
                                   {"C", "Any"},    {"Array<A>", "Range"}, {"Boolean", "L"}};
  // Wrapped in a loop before the small stack is entered, so that only the coercion has to cope
  // with the 100000 levels.
  TarnelType* deep = types.typeOf("String");
  for (int i = 0; i < 100000; ++i)
    deep = ArrayType::create(deep);
  // Filled inside the lambda and compared after it, so the assertions run outside the small stack.
  std::vector<std::string> answers;
  std::string deepFailure;
  test::runOnSmallStack([&] {
    // Opened inside the lambda so that the types' store is the open one where the coercions run.
    TypeStoreScope open(types.store());
    for (const Case& c : cases)
      answers.push_back(
          printed(TypeCoercer::coerce(types.typeOf(c.expected), types.typeOf(c.actual), nullptr)));
    // The expected Array<Number> makes the coercion descend into the nested arrays. If nothing
    // were thrown, deepFailure would stay empty and the last check would fail.
    try {
      (void)TypeCoercer::coerce(ArrayType::create(NumberType::create()), deep, nullptr);
    } catch (const TypeNestingTooDeep& e) {
      deepFailure = e.what();
    }
  });
  // One "no result" for each of the nine cases, so a single coercion that answered a type would
  // show up at its position in the list.
  EXPECT_EQ(answers, std::vector<std::string>(cases.size(), "no result"));
  EXPECT_EQ(deepFailure, TypeNestingTooDeep::MESSAGE);
}

} // namespace
} // namespace korvane::ts
