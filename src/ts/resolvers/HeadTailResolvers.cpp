/*
 * Builds the type of a head-tail constructor out of the types on the node's labelled edges. Both
 * resolvers first wait until each input has a type, then have the shapes helpers look into the
 * tail, and last combine what was found with the head. A tail without usable content leaves a
 * result made of the head alone, so only a missing input gives none.
 */
#include "ts/resolvers/HeadTailResolvers.h"

#include "sdk/selectors/BaseValueSelectorCustomTypeResolver.h"
#include "ts/StructureTypes.h"
#include "ts/EdgeLabels.h"
#include "ts/TypeHelper.h"
#include "ts/resolvers/ResolverSupport.h"
#include "ts/resolvers/ValueShapes.h"

namespace korvane::ts::resolvers {

HeadTailArrayTypeResolver& HeadTailArrayTypeResolver::instance() {
  static HeadTailArrayTypeResolver resolver;
  return resolver;
}
TarnelType* HeadTailArrayTypeResolver::resolveReturnType(TypeNode& node,
                                                         TarnelTypeResolutionContext& context) {
  TarnelType* head = labelledType(node, EdgeLabels::HEAD);
  TarnelType* tail = labelledType(node, EdgeLabels::TAIL);
  if (head == nullptr || tail == nullptr)
    return nullptr;
  const TypeHelper& helper = typeHelperOf(context);
  TarnelType* elements = shapes::elementsOf(tail, helper);
  // The head comes first in the union: a Number head with a tail Array of String gives an Array
  // over the unification of Number and String.
  return ArrayType::create(elements != nullptr ? helper.unify({head, elements}) : head);
}

HeadTailObjectTypeResolver& HeadTailObjectTypeResolver::instance() {
  static HeadTailObjectTypeResolver resolver;
  return resolver;
}
TarnelType* HeadTailObjectTypeResolver::resolveReturnType(TypeNode& node,
                                                          TarnelTypeResolutionContext& context) {
  TarnelType* key = labelledType(node, EdgeLabels::HEAD_KEY);
  TarnelType* value = labelledType(node, EdgeLabels::HEAD_VALUE);
  TarnelType* tail = labelledType(node, EdgeLabels::TAIL);
  if (key == nullptr || value == nullptr || tail == nullptr)
    return nullptr;
  // The value goes into the property on a copy: a property points its value at its key.
  KeyValuePairType* head = KeyValuePairType::create(key, sdk::copyWithAttributes(value), false, false);
  const TypeHelper& helper = typeHelperOf(context);
  TarnelType* objects = shapes::objectsOf(tail, helper);
  const std::vector<const ObjectType*> members = shapes::objectMembers(objects);
  if (members.empty())
    return ObjectType::create({head}, false, false);
  // Each member of a union tail gets its own object with its own closed flag, while the head
  // property is shared by all of them. For a head `a`, the tail `{b} | {c}` gives `{a, b} | {a,
  // c}`. Keys are not compared, so a tail property under the head's key stays, behind the head.
  TypeList made;
  made.reserve(members.size());
  for (const ObjectType* object : members) {
    PropertyList properties;
    properties.reserve(object->properties.size() + 1);
    properties.push_back(head);
    properties.insert(properties.end(), object->properties.begin(), object->properties.end());
    made.push_back(ObjectType::create(std::move(properties), object->close, false));
  }
  return made.size() == 1 ? made.front() : helper.unify(made);
}

} // namespace korvane::ts::resolvers
