/*
 * Each value refers to a member list kept in the type store rather than owning one, which is what
 * lets clones share it. create moves the caller's list into the current store first and then
 * builds the value on it, since a reference to the parameter would dangle. cloneType passes on the
 * same list together with the value that holds it, and equality and hash both work from that list.
 */
#include "ts/CombinationTypes.h"

#include "ts/TypeHash.h"
#include "ts/TypeLimits.h"
#include "ts/TypeStore.h"

namespace korvane::ts {

CombinationType::CombinationType(TypeKind kind, const TypeList& of, const CombinationType* copyOf)
    : TarnelType(kind), of(of) {
  // A clone has the same members, so it takes over their facts and skips the walk below.
  if (copyOf != nullptr) {
    takeFieldFactsOf(*copyOf);
    return;
  }
  for (const TarnelType* t : this->of)
    checkField(t);
}

ProductElement CombinationType::productElement(int index) const {
  if (index != 0)
    throwProductIndex(index);
  return &of;
}

bool CombinationType::fieldsEqual(const TarnelType& other) const {
  // The cast needs the caller to have matched the classes, as the kind is not compared here. Order
  // counts: A, B differs from B, A.
  const TypeList& o = static_cast<const CombinationType&>(other).of;
  if (&of == &o)
    return true; // clones of one value
  if (of.size() != o.size())
    return false;
  for (size_t i = 0; i < of.size(); ++i)
    if (!of[i]->equals(o[i]))
      return false;
  return true;
}

int32_t CombinationType::fieldsHash() const {
  return hashing::ProductHasher()
      .add(hashing::listHash(of, [](const TarnelType* t) { return optionalTypeHash(t); }))
      .finish();
}

namespace {
TypeList baseTypes(const TypeList& of) {
  // A nested intersection's baseType comes back here, so the guard spans the whole loop.
  TypeDepthGuard guard;
  TypeList out;
  out.reserve(of.size());
  for (TarnelType* t : of)
    out.push_back(t->baseType());
  return out;
}
} // namespace

// UnionType::baseType, which unifies, is defined with the relations (TypeRelations.cpp).
UnionType* UnionType::create(TypeList of) {
  TypeStore& store = TypeStoreScope::currentStore();
  return store.make<UnionType>(*store.make<TypeList>(std::move(of)), nullptr);
}
TarnelType* UnionType::cloneType() const {
  return TypeStoreScope::currentStore().make<UnionType>(of, this);
}

IntersectionType* IntersectionType::create(TypeList of) {
  TypeStore& store = TypeStoreScope::currentStore();
  return store.make<IntersectionType>(*store.make<TypeList>(std::move(of)), nullptr);
}
TarnelType* IntersectionType::baseType() {
  return create(baseTypes(of));
}
TarnelType* IntersectionType::cloneType() const {
  return TypeStoreScope::currentStore().make<IntersectionType>(of, this);
}

} // namespace korvane::ts
