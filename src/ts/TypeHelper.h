// Operations of the type relations over type values.
#pragma once

#include "ts/TarnelType.h"

namespace korvane::parser::ast {
class QName;
}

namespace korvane::ts::TypeHelper {

// The union of the types in normal form: nested unions flattened (also inside members),
// structurally equal members kept once; then no member gives a new Any, one member is answered
// itself, and more give a new UnionType of them.
TarnelType* unify(const TypeList& types);

// The properties of the type whose key name matches the name (QName::matchesPattern, so a name
// marked matchesAllNs matches it in every namespace), in order: object types are searched,
// references followed to their targets (each target once), union and intersection members
// looked into.
PropertyList selectPropertyPairs(TarnelType* type, const parser::ast::QName& name);

}  // namespace korvane::ts::TypeHelper
