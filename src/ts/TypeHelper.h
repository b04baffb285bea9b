// Operations of the type relations over type values.
#pragma once

#include "ts/TarnelType.h"

namespace korvane::ts::TypeHelper {

// The union of the types in normal form: nested unions flattened (also inside members),
// structurally equal members kept once; then no member gives a new Any, one member is answered
// itself, and more give a new UnionType of them.
TarnelType* unify(const TypeList& types);

}  // namespace korvane::ts::TypeHelper
