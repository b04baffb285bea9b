// Unions (a value of any member type) and intersections (a value of all member types). Plain
// holders: members are kept as given, never flattened, sorted or deduplicated; normal forms are
// the type relations' business. The member list lives in the store beside the value and is shared
// by its clones, so a clone (one per resolved reference) costs the same for any number of members.
#pragma once

#include "ts/TarnelType.h"

namespace korvane::ts {

class CombinationType : public TarnelType {
 public:
  static bool classof(const TarnelType* t) {
    return t->kind() == TypeKind::UnionType || t->kind() == TypeKind::IntersectionType;
  }
  int productArity() const override { return 1; }
  ProductElement productElement(int index) const override;

  const TypeList& of;

 protected:
  // `of`: a list of the store's, kept as it is; `copyOf`: the value whose list it is, for a clone.
  CombinationType(TypeKind kind, const TypeList& of, const CombinationType* copyOf);
  ~CombinationType() = default;
  bool fieldsEqual(const TarnelType& other) const override;
  int32_t fieldsHash() const override;
};

class UnionType final : public CombinationType {
 public:
  KORVANE_TYPE_CLASS(UnionType)
  static UnionType* create(TypeList of);
  UnionType(const TypeList& of, const UnionType* copyOf) : CombinationType(KIND, of, copyOf) {}
  // TypeHelper::instance().unify of the members' base types.
  TarnelType* baseType() override;
  TarnelType* cloneType() const override;
};

class IntersectionType final : public CombinationType {
 public:
  KORVANE_TYPE_CLASS(IntersectionType)
  static IntersectionType* create(TypeList of);
  IntersectionType(const TypeList& of, const IntersectionType* copyOf) : CombinationType(KIND, of, copyOf) {}
  // A new intersection of the members' base types, in order.
  TarnelType* baseType() override;
  TarnelType* cloneType() const override;
};

} // namespace korvane::ts
