// Small builders shared by the generic walks (TarnelTypeTraverse) and the relations (TypeHelper):
// the unresolved intersection and the guard of a rebuilding walk. They sit below both, so the walks
// never depend on the relations that use them.
#pragma once

#include "ts/RecursionDetector.h"
#include "ts/TarnelType.h"

namespace korvane::ts::TypeBuilders {

// A new intersection of both sides with one level of nesting flattened and repeated (equal)
// members kept once, first first; nothing resolved, the attributes of a new value.
TarnelType* intersec(TarnelType* left, TarnelType* right);
// The list folded from the left; one element is answered itself; an empty list is a
// TypeInternalError.
TarnelType* intersec(const TypeList& types);

// A reference named `name` whose target is the result of the deferred key, once computed.
TarnelType* placeholderReference(const parser::ast::NameIdentifier* name,
                                 const DeferredResult<TarnelType*>& deferred);
// A guard whose short-circuit is such a placeholder reference with the name met again.
RecursionDetector<TarnelType*> createRecursionDetector();

} // namespace korvane::ts::TypeBuilders
