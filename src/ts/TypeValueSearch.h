// A search among the values a type denotes, for the questions that look through references, unions
// and intersections the same way ("which arrays?", "which objects?") and differ only in what they
// take from one plain kind.
#pragma once

namespace korvane::ts {

class TarnelType;
class TypeHelper;

// What `find` finds among the values of `type`: `find` answers every kind but references, unions
// and intersections (null: nothing there). References are followed (under a guard: a target met
// again on the current path gives nothing); a union gives the union normal form (helper.unify) of
// what its members give, nothing when none gives anything; an intersection is resolved first and
// gives nothing while it stays an intersection. Each level goes through TypeDepthGuard.
TarnelType* findThroughValues(const TypeHelper& helper, TarnelType* type, TarnelType* (*find)(TarnelType*));

} // namespace korvane::ts
