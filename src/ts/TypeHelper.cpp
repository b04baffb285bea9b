#include "ts/TypeHelper.h"

#include <unordered_set>

#include "ts/CombinationTypes.h"
#include "ts/PlainTypes.h"
#include "ts/TypeLimits.h"

namespace korvane::ts::TypeHelper {

namespace {
void flattenInto(const TypeList& types, TypeList& out,
                 std::unordered_set<const TarnelType*, TypeValueHash, TypeValueEqual>& seen) {
  TypeDepthGuard guard;
  for (TarnelType* t : types) {
    if (const auto* u = dyn_cast<UnionType>(t)) {
      flattenInto(u->of, out, seen);
    } else if (seen.insert(t).second) {
      out.push_back(t);
    }
  }
}
}  // namespace

TarnelType* unify(const TypeList& types) {
  TypeList members;
  std::unordered_set<const TarnelType*, TypeValueHash, TypeValueEqual> seen;
  flattenInto(types, members, seen);
  if (members.empty()) return AnyType::create();
  if (members.size() == 1) return members.front();
  return UnionType::create(std::move(members));
}

}  // namespace korvane::ts::TypeHelper
