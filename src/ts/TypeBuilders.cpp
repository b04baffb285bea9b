#include "ts/TypeBuilders.h"

#include <unordered_set>

#include "ts/CombinationTypes.h"
#include "ts/ReferenceTypes.h"
#include "ts/TypeLimits.h"

namespace korvane::ts::TypeBuilders {

namespace {
using ValueSet = std::unordered_set<const TarnelType*, TypeValueHash, TypeValueEqual>;

// Members of an intersection, one level flattened.
void appendMembers(TarnelType* t, TypeList& out) {
  if (const auto* intersection = dyn_cast<IntersectionType>(t)) {
    out.insert(out.end(), intersection->of.begin(), intersection->of.end());
  } else {
    out.push_back(t);
  }
}
} // namespace

TarnelType* intersec(TarnelType* left, TarnelType* right) {
  TypeList joined;
  appendMembers(left, joined);
  appendMembers(right, joined);
  TypeList members;
  members.reserve(joined.size());
  ValueSet seen;
  // The set decides by value whether a member is new, while the vector keeps the order. Joining A
  // & B with B & C gives A, B, B, C, which leaves A, B, C.
  for (TarnelType* t : joined)
    if (seen.insert(t).second)
      members.push_back(t);
  return IntersectionType::create(std::move(members));
}

TarnelType* intersec(const TypeList& types) {
  if (types.empty())
    throw TypeInternalError(u"An intersection needs at least one type.");
  TarnelType* result = types.front();
  for (size_t i = 1; i < types.size(); ++i)
    result = intersec(result, types[i]);
  return result;
}

TarnelType* placeholderReference(const parser::ast::NameIdentifier* name,
                                 const DeferredResult<TarnelType*>& deferred) {
  auto* target = PlaceholderTypeReference::create(deferred.key());
  // The target is still empty when the reference goes out, so the walk can build it into a type
  // whose own result isn't finished.
  deferred.fillWhenComputed(target);
  return SimpleReferenceType::create(name, nullptr, target);
}

RecursionDetector<TarnelType*> createRecursionDetector() {
  return RecursionDetector<TarnelType*>(placeholderReference);
}

} // namespace korvane::ts::TypeBuilders
