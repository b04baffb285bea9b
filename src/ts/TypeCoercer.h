// The automatic conversions between value kinds: whether a value whose type does not satisfy a
// required type can still stand there once the language converts it (a string read as a number
// or a boolean, a number or a date written as a string, a range used as an array of numbers, a
// namespace seen as an object with a prefix and a uri, an attribute seen as a property, ...), and
// the type of the converted value.
//
// The solver asks it when a constraint fails and coercion is allowed; the type-graph resolvers
// ask it the same way, the required type first. Stateless: it records no message and throws
// nothing for well-formed types. Types it builds are new values of the current store with initial
// attributes; the inputs it answers with, or puts into what it builds, are the same objects.
#pragma once

#include "ts/TarnelType.h"

namespace korvane::ts {

class ObjectType;
class TarnelTypeResolutionContext;

namespace TypeCoercer {

// The type of a value of `actual` converted to stand where `expected` is required; null when no
// conversion applies. An alias cycle (a reference whose chain of references comes back to itself,
// resolveReferenceChain) on either side gives no result. Otherwise, in order: `actual` itself
// when it is assignable already (the check's
// messages are dropped); the members of an actual union one by one (the union normal form of
// those that convert); `expected` itself for an actual Any; an actual reference through its
// target; then the rules of the expected kind, an expected reference through its target. A
// reference met again with the same other side on the current path (an alias cycle, or a
// reference whose target holds it again) gives no result there. `context` is handed to the
// assignability check only. Nested past the depth limit: TypeNestingTooDeep.
TarnelType* coerce(TarnelType* expected, TarnelType* actual, TarnelTypeResolutionContext* context);

// Whether the object has a "prefix" and a "uri" property (names without namespace) whose values
// are both strings.
bool isNamespaceObjectType(const ObjectType& objectType);

// A new object type seen for a namespace: open, unordered, with the required properties
// prefix: String and uri: String, in that order.
ObjectType* namespaceAsObjectType();

} // namespace TypeCoercer
} // namespace korvane::ts
