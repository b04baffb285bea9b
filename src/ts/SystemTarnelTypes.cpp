/*
 * Keeps two process-wide tables of shared types, one found by name and one by the kind of a
 * literal node. Each is built on the first lookup through a function-local static, with a scope on
 * the static store open while its types are created. After that a lookup only reads, and hands out
 * the shared object itself or null.
 */
#include "ts/SystemTarnelTypes.h"

#include <array>

#include "parser/ast/AstNode.h"
#include "ts/FlowConstraints.h"
#include "ts/PlainTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TypeStore.h"

namespace korvane::ts::SystemTarnelTypes {

namespace {

using parser::ast::Kind;

// No value means either true or false is possible; subtracting true from such a type leaves false.
BooleanType* plainBoolean() {
  return BooleanType::create(std::nullopt, VariableConstraints::createEmpty());
}

SimpleTypeMap buildSimpleTypes() {
  // Must be open before the first create: the TarnelType constructor takes its store from the
  // current scope. Element types such as the Nothing inside Array are created under it too, so no
  // entry points into a request store.
  TypeStoreScope scope(TypeStore::staticStore());
  return {
      {u"String", StringType::create()},
      {u"Boolean", plainBoolean()},
      {u"Number", NumberType::create()},
      {u"Range", RangeType::create()},
      {u"Namespace", NamespaceType::create()},
      {u"Uri", UriType::create()},
      {u"DateTime", DateTimeType::create()},
      {u"LocalDateTime", LocalDateTimeType::create()},
      {u"Date", LocalDateType::create()},
      {u"LocalTime", LocalTimeType::create()},
      {u"Time", TimeType::create()},
      {u"TimeZone", TimeZoneType::create()},
      {u"Period", PeriodType::create()},
      {u"Binary", BinaryType::create()},
      {u"Null", NullType::create()},
      {u"Regex", RegexType::create()},
      {u"Nothing", NothingType::create()},
      {u"Any", AnyType::create()},
      {u"Array", ArrayType::create(NothingType::create())},
      {u"Object", ObjectType::create({}, false, false)},
      {u"Type", TypeType::create(AnyType::create())},
      {u"Key", KeyType::create(NameType::create(), {})},
  };
}

// Each entry of the list expands to +1, so three entries would give 0 +1 +1 +1 = 3.
constexpr size_t NODE_KIND_COUNT = 0
#define KORVANE_NODE(Class, Base, Families) +1
#include "parser/ast/NodeKinds.def"
#undef KORVANE_NODE
    ;

using LiteralTable = std::array<TarnelType*, NODE_KIND_COUNT>;

LiteralTable buildLiteralTypes() {
  TypeStoreScope scope(TypeStore::staticStore());
  // The braces set all slots to null, so a kind without a put below is answered with null.
  LiteralTable table{};
  auto put = [&](Kind kind, TarnelType* type) { table[static_cast<size_t>(kind)] = type; };
  put(Kind::BooleanNode, plainBoolean());
  put(Kind::DateTimeNode, DateTimeType::create());
  put(Kind::LocalDateNode, LocalDateType::create());
  put(Kind::LocalDateTimeNode, LocalDateTimeType::create());
  put(Kind::LocalTimeNode, LocalTimeType::create());
  put(Kind::NullNode, NullType::create());
  put(Kind::NumberNode, NumberType::create());
  put(Kind::PeriodNode, PeriodType::create());
  put(Kind::RegexNode, RegexType::create());
  put(Kind::StringNode, StringType::create());
  put(Kind::TimeNode, TimeType::create());
  put(Kind::TimeZoneNode, TimeZoneType::create());
  put(Kind::UriNode, UriType::create());
  return table;
}

} // namespace

const SimpleTypeMap& simpleTypeMap() {
  static const SimpleTypeMap map = buildSimpleTypes();
  return map;
}

TarnelType* simpleType(utils::TextView name) {
  const SimpleTypeMap& map = simpleTypeMap();
  // The map is keyed by owning text, so the view is copied for the search.
  auto it = map.find(utils::Text(name));
  return it == map.end() ? nullptr : it->second;
}

TarnelType* getLiteralTypeByNode(parser::ast::Kind nodeKind) {
  // Built by the first caller; concurrent first callers wait for it and all see the same table.
  static const LiteralTable table = buildLiteralTypes();
  // The bound check keeps a kind value at or past the table's size from reading outside the array.
  const auto index = static_cast<size_t>(nodeKind);
  return index < table.size() ? table[index] : nullptr;
}

} // namespace korvane::ts::SystemTarnelTypes
