/*
 * Finds the arrays and objects that a type's values can be. The array side asks TypeHelper, the
 * object side runs a one-kind test through a general search of the type, and objectMembers
 * flattens the answer of that search.
 */
#include "ts/resolvers/ValueShapes.h"

#include "ts/CombinationTypes.h"
#include "ts/PlainTypes.h"
#include "ts/ReferenceTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TypeHelper.h"
#include "ts/TypeValueSearch.h"

namespace korvane::ts::resolvers::shapes {

namespace {

// The objects a type's value can be, one kind at a time: an object itself; for Any, any object.
TarnelType* objectOf(TarnelType* type) {
  if (isa<ObjectType>(type))
    return type;
  if (isa<AnyType>(type))
    return ObjectType::create({}, false, false);
  return nullptr;
}

} // namespace

TarnelType* elementsOf(TarnelType* type, const TypeHelper& helper) {
  // References are followed for this test only; the helper below gets the type as it came.
  if (isa<AnyType>(resolveReferenceChain(type)))
    return AnyType::create();
  return helper.getArrayType(type);
}

TarnelType* objectsOf(TarnelType* type, const TypeHelper& helper) {
  return findThroughValues(helper, type, objectOf);
}

std::vector<const ObjectType*> objectMembers(TarnelType* objects) {
  std::vector<const ObjectType*> out;
  if (const auto* object = dyn_cast<ObjectType>(objects)) {
    out.push_back(object);
  } else if (const auto* either = dyn_cast<UnionType>(objects)) {
    // Members that are no objects are skipped, and a union nested in this one is not opened.
    for (TarnelType* member : either->of)
      if (const auto* object = dyn_cast<ObjectType>(member))
        out.push_back(object);
  }
  return out;
}

} // namespace korvane::ts::resolvers::shapes
