// The arrays and objects among the values of a type, for the resolvers that take values apart or
// put them together (patterns, head-tail constructors). References are followed under a guard: a
// reference met again on the current path contributes nothing, so a type that reaches itself ends.
#pragma once

#include <vector>

#include "ts/TarnelType.h"

namespace korvane::ts {
class ObjectType;
class TypeHelper;
} // namespace korvane::ts

namespace korvane::ts::resolvers::shapes {

// The element type of the arrays among the values: TypeHelper::getArrayType, and Any for Any
// (through references); null when the type has no arrays.
TarnelType* elementsOf(TarnelType* type, const TypeHelper& helper);

// The objects among the values: an object itself; the union (TypeHelper::unify) of the objects of
// a union's members; a new open empty object for Any; the objects of a reference's target and of
// an intersection's normal form (none while it stays an intersection). Null when there are none.
TarnelType* objectsOf(TarnelType* type, const TypeHelper& helper);

// The objects of such an answer: the object itself, or the object members of a union.
std::vector<const ObjectType*> objectMembers(TarnelType* objects);

} // namespace korvane::ts::resolvers::shapes
