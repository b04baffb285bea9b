// The built-in type table (the 22 names that need no declaration) and the base type of each kind of
// literal node. Both are built once per process, in the static type store, and never change:
// users clone an entry (cloneType) before they change anything on it, and a property built over
// an entry holds a clone of it.
#pragma once

#include <string>
#include <unordered_map>

#include "ts/TarnelType.h"

namespace korvane::parser::ast {
enum class Kind : uint16_t;
}

namespace korvane::ts::SystemTarnelTypes {

using SimpleTypeMap = std::unordered_map<utils::Text, TarnelType*>;

// Name -> built-in type, by exact, case-sensitive name ("Date" is LocalDateType).
const SimpleTypeMap& simpleTypeMap();
// The entry of the name, or null.
TarnelType* simpleType(utils::TextView name);

// The shared base type of a literal node of exactly this kind (the same object on every call), or
// null for any other kind.
TarnelType* getLiteralTypeByNode(parser::ast::Kind nodeKind);

} // namespace korvane::ts::SystemTarnelTypes
