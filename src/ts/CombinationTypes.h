// Unions (a value of any member type) and intersections (a value of all member types). Plain
// holders: members are kept as given, never flattened, sorted or deduplicated; normal forms are
// the type relations' business.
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

  const TypeList of;

 protected:
  CombinationType(TypeKind kind, TypeList of);
  ~CombinationType() = default;
  bool fieldsEqual(const TarnelType& other) const override;
  int32_t fieldsHash() const override;
};

class UnionType final : public CombinationType {
 public:
  KORVANE_TYPE_CLASS(UnionType)
  static UnionType* create(TypeList of);
  explicit UnionType(TypeList of) : CombinationType(KIND, std::move(of)) {}
  // TypeHelper::instance().unify of the members' base types.
  TarnelType* baseType() override;
  TarnelType* cloneType() const override;
};

class IntersectionType final : public CombinationType {
 public:
  KORVANE_TYPE_CLASS(IntersectionType)
  static IntersectionType* create(TypeList of);
  explicit IntersectionType(TypeList of) : CombinationType(KIND, std::move(of)) {}
  // A new intersection of the members' base types, in order.
  TarnelType* baseType() override;
  TarnelType* cloneType() const override;
};

}  // namespace korvane::ts
