/*
 * Checks the two lookups that hand out ready-made built-in types, one by written name and one by
 * literal node kind. What they return is shared, so the tests compare pointers as well as kinds. A
 * table entry is not writable, and the clone and property tests show what follows when one is
 * used: the caller ends up with a separate object and the entry itself stays as it was.
 */
#include <atomic>
#include <thread>

#include "TestSupport.h"
#include "parser/ast/AstNode.h"
#include "ts/FlowConstraints.h"
#include "ts/PlainTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/SystemTarnelTypes.h"
#include "ts/TypeStore.h"
#include "ts/TypeTestSupport.h"

namespace korvane::ts {
namespace {

using parser::ast::Kind;
using test::u8;

class SystemTarnelTypesTest : public test::TypeTest {};

TEST_F(SystemTarnelTypesTest, SimpleTypeMap) {
  // Together with the 22 distinct names below this covers the whole table: an added name fails
  // here although each listed case still passes.
  EXPECT_EQ(SystemTarnelTypes::simpleTypeMap().size(), 22u);
  struct Case {
    const char16_t* name;
    TypeKind kind;
  };
  const std::vector<Case> cases = {
      {u"String", TypeKind::StringType},       {u"Boolean", TypeKind::BooleanType},
      {u"Number", TypeKind::NumberType},       {u"Range", TypeKind::RangeType},
      {u"Namespace", TypeKind::NamespaceType}, {u"Uri", TypeKind::UriType},
      {u"DateTime", TypeKind::DateTimeType},   {u"LocalDateTime", TypeKind::LocalDateTimeType},
      {u"Date", TypeKind::LocalDateType},      {u"LocalTime", TypeKind::LocalTimeType},
      {u"Time", TypeKind::TimeType},           {u"TimeZone", TypeKind::TimeZoneType},
      {u"Period", TypeKind::PeriodType},       {u"Binary", TypeKind::BinaryType},
      {u"Null", TypeKind::NullType},           {u"Regex", TypeKind::RegexType},
      {u"Nothing", TypeKind::NothingType},     {u"Any", TypeKind::AnyType},
      {u"Array", TypeKind::ArrayType},         {u"Object", TypeKind::ObjectType},
      {u"Type", TypeKind::TypeType},           {u"Key", TypeKind::KeyType},
  };
  for (const auto& c : cases) {
    TarnelType* t = SystemTarnelTypes::simpleType(c.name);
    ASSERT_NE(t, nullptr) << u8(c.name);
    EXPECT_EQ(t->kind(), c.kind) << u8(c.name);
    EXPECT_FALSE(isWritable(t)) << u8(c.name);
  }
  // The key is the written name, matched by case, not the name of the kind: LocalDateType is found
  // under "Date", so "LocalDate" gives null just as "date" does.
  for (const char16_t* absent : {u"LocalDate", u"date", u"string", u""})
    EXPECT_EQ(SystemTarnelTypes::simpleType(absent), nullptr) << u8(absent);

  auto* object = cast<ObjectType>(SystemTarnelTypes::simpleType(u"Object"));
  EXPECT_TRUE(object->properties.empty());
  EXPECT_FALSE(object->close || object->ordered);
  auto* boolean = cast<BooleanType>(SystemTarnelTypes::simpleType(u"Boolean"));
  EXPECT_FALSE(boolean->value);
  // The constraints object is there even when it holds nothing, so its fields can be read without
  // a null check.
  EXPECT_EQ(boolean->constraints->posConstraints, nullptr);
  // Nested values are objects of their own.
  EXPECT_NE(cast<TypeType>(SystemTarnelTypes::simpleType(u"Type"))->t, SystemTarnelTypes::simpleType(u"Any"));
}

TEST_F(SystemTarnelTypesTest, ClonesShareTheTablesMembers) {
  TarnelType* array = SystemTarnelTypes::simpleType(u"Array");
  auto* first = cast<ArrayType>(array->cloneType());
  auto* second = cast<ArrayType>(array->cloneType());
  EXPECT_NE(first, second);
  // A clone is shallow: the outer object is new, but `of` is the very pointer the table entry
  // holds. A change made through a clone's element would therefore reach the table and the other
  // clones.
  EXPECT_EQ(first->of, second->of);
  EXPECT_EQ(first->of, cast<ArrayType>(array)->of);
  EXPECT_NE(first->of, SystemTarnelTypes::simpleType(u"Nothing"));
}

TEST_F(SystemTarnelTypesTest, ATableValueInAPropertyKeepsNoParentKey) {
  TarnelType* string = SystemTarnelTypes::simpleType(u"String");
  KeyType* key = KeyType::create(NameType::create(), {});
  // A property sets itself up with its key as the value's parent key. The table entry must not
  // take that key, so the property holds another, equal object and the key goes there.
  KeyValuePairType* property = KeyValuePairType::create(key, string, false, false);
  EXPECT_EQ(string->parentKey(), nullptr);
  EXPECT_NE(property->value, string);
  EXPECT_EQ(property->value->parentKey(), key);
  EXPECT_TRUE(property->value->equals(string));
}

TEST_F(SystemTarnelTypesTest, LiteralTypesByNodeKind) {
  struct Case {
    Kind node;
    TypeKind type;
  };
  const std::vector<Case> cases = {
      {Kind::BooleanNode, TypeKind::BooleanType},
      {Kind::DateTimeNode, TypeKind::DateTimeType},
      {Kind::LocalDateNode, TypeKind::LocalDateType},
      {Kind::LocalDateTimeNode, TypeKind::LocalDateTimeType},
      {Kind::LocalTimeNode, TypeKind::LocalTimeType},
      {Kind::NullNode, TypeKind::NullType},
      {Kind::NumberNode, TypeKind::NumberType},
      {Kind::PeriodNode, TypeKind::PeriodType},
      {Kind::RegexNode, TypeKind::RegexType},
      {Kind::StringNode, TypeKind::StringType},
      {Kind::TimeNode, TypeKind::TimeType},
      {Kind::TimeZoneNode, TypeKind::TimeZoneType},
      {Kind::UriNode, TypeKind::UriType},
  };
  for (const auto& c : cases) {
    TarnelType* t = SystemTarnelTypes::getLiteralTypeByNode(c.node);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->kind(), c.type);
    // A repeated lookup must return the identical object, not just an equal one.
    EXPECT_EQ(SystemTarnelTypes::getLiteralTypeByNode(c.node), t);
  }
  EXPECT_FALSE(cast<StringType>(SystemTarnelTypes::getLiteralTypeByNode(Kind::StringNode))->value);
  // The two lookups do not share objects: a string literal's type and the entry named "String"
  // have the same kind but different addresses.
  EXPECT_NE(SystemTarnelTypes::getLiteralTypeByNode(Kind::StringNode),
            SystemTarnelTypes::simpleType(u"String"));
  // Kinds without a literal type give null, so a caller has to test the result before using it.
  for (Kind other : {Kind::ObjectNode, Kind::ArrayNode, Kind::CommentNode, Kind::NameIdentifier})
    EXPECT_EQ(SystemTarnelTypes::getLiteralTypeByNode(other), nullptr);
}

// Eight threads make the first lookups at once; all receive one object per kind.
TEST_F(SystemTarnelTypesTest, ConcurrentFirstLiteralLookups) {
  const std::vector<Kind> kinds = {Kind::BooleanNode, Kind::StringNode, Kind::NumberNode, Kind::UriNode,
                                   Kind::PeriodNode};
  // Sized before the threads start, so that each thread appends only to its own inner vector and
  // no lock is needed.
  std::vector<std::vector<TarnelType*>> seen(8);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // `t` is captured by value because the loop changes it while the threads run; the rest is
    // captured by reference and outlives them through the joins below.
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      // A start barrier: no thread looks anything up until all eight have arrived. The number must
      // match the threads started, or they would wait forever.
      while (ready.load() < 8)
        std::this_thread::yield();
      for (Kind k : kinds)
        seen[t].push_back(SystemTarnelTypes::getLiteralTypeByNode(k));
      seen[t].push_back(SystemTarnelTypes::simpleType(u"Array"));
    });
  }
  for (auto& th : threads)
    th.join();
  for (int t = 1; t < 8; ++t)
    EXPECT_EQ(seen[t], seen[0]);
  // Eight lists of nulls would also compare equal, so the pointers are checked separately.
  for (TarnelType* type : seen[0])
    EXPECT_NE(type, nullptr);
}

} // namespace
} // namespace korvane::ts
