#include "ts/resolvers/ValueShapes.h"

#include "ts/CombinationTypes.h"
#include "ts/PlainTypes.h"
#include "ts/RecursionDetector.h"
#include "ts/ReferenceTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TypeHelper.h"
#include "ts/TypeLimits.h"

namespace korvane::ts::resolvers::shapes {

namespace {

TarnelType* noObjectOnACycle(const parser::ast::NameIdentifier*, const DeferredResult<TarnelType*>&) {
  return nullptr;
}

TarnelType* objectsOf(TarnelType* type, const TypeHelper& helper, RecursionDetector<TarnelType*>& guard) {
  TypeDepthGuard depth;
  switch (type->kind()) {
  case TypeKind::ObjectType:
    return type;
  case TypeKind::AnyType:
    return ObjectType::create({}, false, false);
  case TypeKind::SimpleReferenceType:
  case TypeKind::TypeSelectorType:
    return guard.resolve(cast<ReferenceType>(type),
                         [&](TarnelType* target) { return objectsOf(target, helper, guard); });
  case TypeKind::UnionType: {
    TypeList objects;
    for (TarnelType* member : cast<UnionType>(type)->of)
      if (TarnelType* object = objectsOf(member, helper, guard))
        objects.push_back(object);
    return objects.empty() ? nullptr : helper.unify(objects);
  }
  case TypeKind::IntersectionType: {
    const TypeList& members = cast<IntersectionType>(type)->of;
    if (members.empty())
      return nullptr;
    TarnelType* resolved = helper.resolveIntersection(members);
    return isa<IntersectionType>(resolved) ? nullptr : objectsOf(resolved, helper, guard);
  }
  default:
    return nullptr;
  }
}

} // namespace

TarnelType* elementsOf(TarnelType* type, const TypeHelper& helper) {
  if (isa<AnyType>(resolveReferenceChain(type)))
    return AnyType::create();
  return helper.getArrayType(type);
}

TarnelType* objectsOf(TarnelType* type, const TypeHelper& helper) {
  RecursionDetector<TarnelType*> guard(noObjectOnACycle);
  return objectsOf(type, helper, guard);
}

std::vector<const ObjectType*> objectMembers(TarnelType* objects) {
  std::vector<const ObjectType*> out;
  if (const auto* object = dyn_cast<ObjectType>(objects)) {
    out.push_back(object);
  } else if (const auto* either = dyn_cast<UnionType>(objects)) {
    for (TarnelType* member : either->of)
      if (const auto* object = dyn_cast<ObjectType>(member))
        out.push_back(object);
  }
  return out;
}

} // namespace korvane::ts::resolvers::shapes
