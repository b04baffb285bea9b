#include "ts/resolvers/HeadTailResolvers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../TypeTextSupport.h"
#include "FedNodeTestSupport.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"

namespace korvane::ts::resolvers {
namespace {

const char* const kDeclarations = "type Numbers = Array<Number>\n"
                                  "type Person = {|name: String|}\n"
                                  "type A = B\n"
                                  "type B = A";

class HeadTailTypingTest : public test::FedNodeTest {
 protected:
  // The type of the key `name`, as a key node answers it.
  KeyType* key(const char16_t* name) {
    const auto* qname = arena.make<parser::ast::QName>(name, std::optional<utils::Text>());
    return KeyType::create(NameType::create(qname), {});
  }
};

// `[h ~ t]` fed on HEAD and TAIL.
TEST_F(HeadTailTypingTest, AnArrayOfTheHeadAndTheTailsElements) {
  struct Row {
    const char* head; // null: not joined
    const char* tail; // null: not joined
    const char* expected;
  };
  const std::vector<Row> rows = {
      {"String", "Array<Number>", "Array<String | Number>"},
      {"String", "Array<String>", "Array<String>"},
      {"String", "Numbers", "Array<String | Number>"},
      {"String", "Array<Number> | Array<Boolean> | Null", "Array<String | Number | Boolean>"},
      {"String", "Any", "Array<Any>"},
      // A tail that can be no array adds nothing.
      {"String", "Null", "Array<String>"},
      {"String", "A", "Array<String>"},
      {"String", nullptr, "none"},
      {nullptr, "Array<Number>", "none"},
  };
  std::vector<std::string> texts;
  for (const Row& row : rows)
    for (const char* t : {row.head, row.tail})
      if (t != nullptr)
        texts.emplace_back(t);
  test::TypeTexts types(texts, kDeclarations);
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.head != nullptr ? row.head : "-") + " ~ " +
                 (row.tail != nullptr ? row.tail : "-"));
    std::vector<Input> inputs;
    if (row.head != nullptr)
      inputs.push_back({&EdgeLabels::HEAD, types.typeOf(row.head)});
    if (row.tail != nullptr)
      inputs.push_back({&EdgeLabels::TAIL, types.typeOf(row.tail)});
    EXPECT_EQ(answer(HeadTailArrayTypeResolver::instance(), inputs), row.expected);
  }
}

// `{a: String ~ t}` fed on HEAD_KEY, HEAD_VALUE and TAIL: the head first, then the tail's properties.
TEST_F(HeadTailTypingTest, AnObjectOfTheHeadAndTheTailsProperties) {
  struct Row {
    const char* tail; // null: not joined
    const char* expected;
  };
  const std::vector<Row> rows = {
      {"{|b: Number|}", "{|a: String, b: Number|}"},
      {"{b: Number}", "{a: String, b: Number}"},
      {"Person", "{|a: String, name: String|}"},
      {"{|b: Number|} | {|c: Boolean|} | Null", "{|a: String, b: Number|} | {|a: String, c: Boolean|}"},
      // A tail that can be no object adds nothing and leaves the object open.
      {"Any", "{ a: String }"},
      {"Null", "{ a: String }"},
      {"A", "{ a: String }"},
      {nullptr, "none"},
  };
  std::vector<std::string> texts{"String"};
  for (const Row& row : rows)
    if (row.tail != nullptr)
      texts.emplace_back(row.tail);
  test::TypeTexts types(texts, kDeclarations);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tail != nullptr ? row.tail : "no tail");
    std::vector<Input> inputs = {{&EdgeLabels::HEAD_KEY, key(u"a")},
                                 {&EdgeLabels::HEAD_VALUE, types.typeOf("String")}};
    if (row.tail != nullptr)
      inputs.push_back({&EdgeLabels::TAIL, types.typeOf(row.tail)});
    const TypeNode* object = ran(HeadTailObjectTypeResolver::instance(), inputs);
    EXPECT_EQ(object->incomingType() != nullptr ? test::u8(object->incomingType()->toString(false, false))
                                                : "none",
              row.expected);
  }
}

TEST_F(HeadTailTypingTest, AMissingHeadGivesNone) {
  EXPECT_EQ(
      answer(HeadTailObjectTypeResolver::instance(),
             {{&EdgeLabels::HEAD_KEY, key(u"a")}, {&EdgeLabels::TAIL, ObjectType::create({}, true, false)}}),
      "none");
  EXPECT_EQ(answer(HeadTailObjectTypeResolver::instance(),
                   {{&EdgeLabels::HEAD_VALUE, StringType::create()},
                    {&EdgeLabels::TAIL, ObjectType::create({}, true, false)}}),
            "none");
}

// Joined edges that carry nothing yet give none, never a failure.
TEST_F(HeadTailTypingTest, InputsWithoutTypeGiveNone) {
  EXPECT_EQ(askUntyped(HeadTailArrayTypeResolver::instance(), {&EdgeLabels::HEAD, &EdgeLabels::TAIL}),
            nullptr);
  EXPECT_EQ(askUntyped(HeadTailObjectTypeResolver::instance(),
                       {&EdgeLabels::HEAD_KEY, &EdgeLabels::HEAD_VALUE, &EdgeLabels::TAIL}),
            nullptr);
}

// The head's value goes into the property on a copy: the type that arrived does not take the key.
TEST_F(HeadTailTypingTest, TheHeadValueThatArrivedIsNotWritten) {
  TypeNode* object =
      ran(HeadTailObjectTypeResolver::instance(), {{&EdgeLabels::HEAD_KEY, key(u"a")},
                                                   {&EdgeLabels::HEAD_VALUE, StringType::create()},
                                                   {&EdgeLabels::TAIL, ObjectType::create({}, true, false)}});
  const TarnelType* arrived = object->incomingEdge(EdgeLabels::HEAD_VALUE)->incomingType();
  EXPECT_EQ(arrived->parentKey(), nullptr);
  const auto* answer = cast<ObjectType>(object->originalIncomingType());
  EXPECT_EQ(answer->properties.front()->value->parentKey(), answer->properties.front()->key);
}

} // namespace
} // namespace korvane::ts::resolvers
