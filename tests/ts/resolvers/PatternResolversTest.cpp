/*
 * Checks which type each kind of match case gives for the matched value, and which types the names
 * of a deconstructing case then receive. A table feeds the resolvers through labelled and
 * unlabelled inputs, and further tests cover edges that carry no type and a pattern input of the
 * wrong sort. The answer of an array or object case is in turn the argument of the static head and
 * tail functions, which are tested on types alone, without nodes. Throughout, "none" means that no
 * type is known, while Nothing is a known type that no value has.
 */
#include "ts/resolvers/PatternResolvers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../TypeTextSupport.h"
#include "FedNodeTestSupport.h"
#include "ts/CombinationTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"

namespace korvane::ts::resolvers {
namespace {

using test::u8;

// A and B refer to each other and never reach a real type, which tests that following a reference
// comes to an end.
const char* const kDeclarations = "type Items = Array<String>\n"
                                  "type Person = {name: String}\n"
                                  "type A = B\n"
                                  "type B = A";

class PatternTypingTest : public test::FedNodeTest {
 protected:
  static std::string text(TarnelType* type) { return u8(type->toString(false, false)); }
  // Keys by their names ("_" for any name), a union's members joined by " | ".
  static std::string keys(TarnelType* type) {
    // A union is taken apart recursively, so the keys a and b print as "a | b".
    if (const auto* either = dyn_cast<UnionType>(type)) {
      std::string out;
      for (TarnelType* member : either->of)
        out += (out.empty() ? "" : " | ") + keys(member);
      return out;
    }
    // What is neither a union nor a key prints as its type text; this is how Nothing appears as
    // the head key of an object without properties.
    const auto* key = dyn_cast<KeyType>(type);
    if (key == nullptr)
      return text(type);
    const auto* name = dyn_cast<NameType>(key->name);
    // A key whose name is not a NameType, or is one without a value, stands for any name. Both
    // conditions are tested before the name is read.
    return name != nullptr && name->value != nullptr ? u8(name->value->name) : "_";
  }
};

// Each pattern kind fed as the builder feeds it: the matched value on PATTERN_EXPRESSION, a type
// case's type (a Type value) or a literal case's literal unlabelled.
TEST_F(PatternTypingTest, EachPatternKindAnswersTheValueItsCaseAdmits) {
  struct Row {
    const char* title;
    TarnelTypeResolver& resolver;
    const char* matched; // null: no matched value joined
    const char* type;    // a type case's type; null: none
    const char* literal; // a literal case's literal type; null: none
    const char* expected;
  };
  // A type case yields what the matched type and the pattern type have in common: String | Number
  // against String leaves String, Any leaves the pattern type, String against Number leaves
  // Nothing. An array case joins the item types of all matched arrays into one array, whereas an
  // object case keeps the objects as separate union members. Both drop members of other kinds and
  // give Nothing if none remains.
  const std::vector<Row> rows = {
      {"type: the member the type admits", TypePatternTypeResolver::instance(), "String | Number", "String",
       nullptr, "String"},
      {"type: Any narrowed to the type", TypePatternTypeResolver::instance(), "Any", "{a: Number}", nullptr,
       "{ a: Number }"},
      {"type: no value is both", TypePatternTypeResolver::instance(), "String", "Number", nullptr, "Nothing"},
      {"type: without the type", TypePatternTypeResolver::instance(), "String", nullptr, nullptr, "none"},
      {"type: without the matched value", TypePatternTypeResolver::instance(), nullptr, "String", nullptr,
       "none"},
      {"literal: the literal's type", LiteralPatternTypeResolver::instance(), "String", nullptr, "\"a\"",
       "\"a\""},
      {"literal: without the literal", LiteralPatternTypeResolver::instance(), "String", nullptr, nullptr,
       "none"},
      {"regex: a String", RegexPatternTypeResolver::instance(), "String", nullptr, nullptr, "String"},
      {"guard: the matched value", ExpressionPatternTypeResolver::instance(), "{a: Number}", nullptr, nullptr,
       "{ a: Number }"},
      {"guard: without the matched value", ExpressionPatternTypeResolver::instance(), nullptr, nullptr,
       nullptr, "none"},
      {"default: the matched value", DefaultPatternTypeResolver::instance(), "String | Null", nullptr,
       nullptr, "String | Null"},
      {"default: without the matched value", DefaultPatternTypeResolver::instance(), nullptr, nullptr,
       nullptr, "none"},
      {"empty array", EmptyArrayPatternTypeResolver::instance(), "Array<String>", nullptr, nullptr,
       "Array<Nothing>"},
      {"empty object", EmptyObjectPatternTypeResolver::instance(), "{a: String}", nullptr, nullptr, "{|  |}"},
      {"array: the arrays of a union", DeconstructArrayPatternTypeResolver::instance(),
       "Array<String> | Array<Number> | Null", nullptr, nullptr, "Array<String | Number>"},
      {"array: a reference followed", DeconstructArrayPatternTypeResolver::instance(), "Items", nullptr,
       nullptr, "Array<String>"},
      {"array: Any", DeconstructArrayPatternTypeResolver::instance(), "Any", nullptr, nullptr, "Array<Any>"},
      {"array: no array", DeconstructArrayPatternTypeResolver::instance(), "String", nullptr, nullptr,
       "Nothing"},
      {"array: an alias cycle", DeconstructArrayPatternTypeResolver::instance(), "A", nullptr, nullptr,
       "Nothing"},
      {"array: without the matched value", DeconstructArrayPatternTypeResolver::instance(), nullptr, nullptr,
       nullptr, "none"},
      {"object: the objects of a union", DeconstructObjectPatternTypeResolver::instance(),
       "{a: String} | String | {|b: Number|}", nullptr, nullptr, "{ a: String } | {| b: Number |}"},
      {"object: a reference followed", DeconstructObjectPatternTypeResolver::instance(), "Person", nullptr,
       nullptr, "{ name: String }"},
      {"object: Any", DeconstructObjectPatternTypeResolver::instance(), "Any", nullptr, nullptr, "Object"},
      {"object: no object", DeconstructObjectPatternTypeResolver::instance(), "Array<String>", nullptr,
       nullptr, "Nothing"},
      {"object: an alias cycle", DeconstructObjectPatternTypeResolver::instance(), "A", nullptr, nullptr,
       "Nothing"},
      {"object: without the matched value", DeconstructObjectPatternTypeResolver::instance(), nullptr,
       nullptr, nullptr, "none"},
  };
  // The null columns are skipped, since a std::string cannot be made from a null pointer. All
  // texts are collected first so that one TypeTexts serves the whole table.
  std::vector<std::string> texts;
  for (const Row& row : rows)
    for (const char* t : {row.matched, row.type, row.literal})
      if (t != nullptr)
        texts.emplace_back(t);
  test::TypeTexts types(texts, kDeclarations);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.title);
    std::vector<Input> inputs;
    // The label is what separates the matched value from the pattern's own input. A type case's
    // type is wrapped as a Type value, while a literal case's literal is passed as the plain type.
    if (row.matched != nullptr)
      inputs.push_back({&EdgeLabels::PATTERN_EXPRESSION, types.typeOf(row.matched)});
    if (row.type != nullptr)
      inputs.push_back({nullptr, TypeType::create(types.typeOf(row.type))});
    if (row.literal != nullptr)
      inputs.push_back({nullptr, types.typeOf(row.literal)});
    EXPECT_EQ(answer(row.resolver, inputs), row.expected);
  }
}

// Joined edges that carry nothing yet (their sources have not run) give none, never a failure.
TEST_F(PatternTypingTest, InputsWithoutTypeGiveNone) {
  // The list gives the labels of the joined edges; its null entries are the unlabelled edges of a
  // type or literal case. An edge being present does not mean it has a type, so the resolvers have
  // to check both.
  const EdgeLabel* matched = &EdgeLabels::PATTERN_EXPRESSION;
  EXPECT_EQ(askUntyped(TypePatternTypeResolver::instance(), {matched, nullptr}), nullptr);
  EXPECT_EQ(askUntyped(LiteralPatternTypeResolver::instance(), {matched, nullptr}), nullptr);
  EXPECT_EQ(askUntyped(ExpressionPatternTypeResolver::instance(), {matched}), nullptr);
  EXPECT_EQ(askUntyped(DefaultPatternTypeResolver::instance(), {matched}), nullptr);
  EXPECT_EQ(askUntyped(DeconstructArrayPatternTypeResolver::instance(), {matched}), nullptr);
  EXPECT_EQ(askUntyped(DeconstructObjectPatternTypeResolver::instance(), {matched}), nullptr);
}

// A type case whose pattern input is a value rather than a type (no Type value) gives none.
TEST_F(PatternTypingTest, ATypeCaseNeedsATypeValue) {
  // The second input is the String type itself and not a Type value holding it, so the case has no
  // type to narrow to.
  EXPECT_EQ(
      answer(TypePatternTypeResolver::instance(),
             {{&EdgeLabels::PATTERN_EXPRESSION, StringType::create()}, {nullptr, StringType::create()}}),
      "none");
}

// The names a deconstructing case binds, from its pattern node's answer.
TEST_F(PatternTypingTest, HeadAndTailOfTheMatchedArrays) {
  test::TypeTexts types({"Array<String | Number>", "Nothing"});
  TarnelType* arrays = types.typeOf("Array<String | Number>");
  // The head is one item, so it has the item type.
  EXPECT_EQ(text(DeconstructArrayPatternTypeResolver::head(arrays)), "String | Number");
  // The length of an array is not part of its type, so the rest after the head has the very same
  // type and the same object is returned.
  EXPECT_EQ(DeconstructArrayPatternTypeResolver::tail(arrays), arrays);
  EXPECT_EQ(text(DeconstructArrayPatternTypeResolver::head(types.typeOf("Nothing"))), "Nothing");
  EXPECT_EQ(text(DeconstructArrayPatternTypeResolver::tail(types.typeOf("Nothing"))), "Nothing");
}

TEST_F(PatternTypingTest, HeadKeyHeadValueAndTailOfTheMatchedObjects) {
  struct Row {
    const char* answer;
    const char* headKey;
    const char* headValue;
    const char* tail;
  };
  // The head may be any one of the properties, so its key and value are unions over all of them.
  // Whichever was taken is missing from the rest, so every property in the tail becomes optional.
  // An open object adds "_" to the keys and Any to the values, and Any absorbs String. For a union
  // of objects the tail is formed per object. The empty object keeps itself as tail although its
  // head is Nothing.
  const std::vector<Row> rows = {
      // A closed object: one of its keys and values; the rest may lack any of them.
      {"{|a: String, b?: Number|}", "a | b", "String | Number", "{|a?: String, b?: Number|}"},
      // An open object may hold any other key with any value.
      {"{a: String}", "a | _", "Any", "{ a?: String }"},
      {"{|a: String|} | {|b: Boolean|}", "a | b", "String | Boolean", "{| a?: String |} | {| b?: Boolean |}"},
      // Nothing to take apart.
      {"{||}", "Nothing", "Nothing", "{|  |}"},
      {"Nothing", "Nothing", "Nothing", "Nothing"},
  };
  std::vector<std::string> texts;
  for (const Row& row : rows)
    texts.emplace_back(row.answer);
  test::TypeTexts types(texts);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.answer);
    TarnelType* objects = types.typeOf(row.answer);
    // Keys go through keys() because a key is compared by its name here; values and tails are
    // compared by their type text.
    EXPECT_EQ(keys(DeconstructObjectPatternTypeResolver::headKey(objects)), row.headKey);
    EXPECT_EQ(text(DeconstructObjectPatternTypeResolver::headValue(objects)), row.headValue);
    EXPECT_EQ(text(DeconstructObjectPatternTypeResolver::tail(objects)), row.tail);
  }
}

// The tail's properties are new ones: the matched object's own stay as they were.
TEST_F(PatternTypingTest, TheTailLeavesTheMatchedObjectAsItWas) {
  test::TypeTexts types({"{|a: String|}"});
  auto* object = cast<ObjectType>(types.typeOf("{|a: String|}"));
  // The property and its value are remembered before the tail is taken, so that a change made in
  // place can be told from a new property.
  KeyValuePairType* property = object->properties.front();
  TarnelType* value = property->value;
  auto* tail = cast<ObjectType>(DeconstructObjectPatternTypeResolver::tail(object));
  EXPECT_NE(tail->properties.front(), property);
  // The tail's a is optional. Setting that flag on the shared property would also make a optional
  // in the matched object.
  EXPECT_FALSE(property->optional);
  EXPECT_EQ(property->value, value);
  // The value's link to its key must also survive; building the tail's property around this same
  // value object could redirect it to the new key.
  EXPECT_EQ(value->parentKey(), property->key);
}

} // namespace
} // namespace korvane::ts::resolvers
