#include "ts/TypeHelper.h"

#include <unordered_set>

#include "parser/ast/NameIdentifier.h"
#include "ts/CombinationTypes.h"
#include "ts/PlainTypes.h"
#include "ts/RecursionDetector.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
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
bool keyMatches(const KeyValuePairType* property, const parser::ast::QName& name) {
  const auto* key = dyn_cast<KeyType>(property->key);
  const auto* keyName = key != nullptr ? dyn_cast<NameType>(key->name) : nullptr;
  return keyName != nullptr && keyName->value != nullptr && keyName->value->matchesPattern(name);
}

void selectInto(TarnelType* type, const parser::ast::QName& name, RecursionDetector<PropertyList>& guard,
                PropertyList& out) {
  TypeDepthGuard depth;
  if (const auto* object = dyn_cast<ObjectType>(type)) {
    for (KeyValuePairType* p : object->properties)
      if (keyMatches(p, name)) out.push_back(p);
  } else if (const auto* combination = dyn_cast<CombinationType>(type)) {
    for (TarnelType* member : combination->of) selectInto(member, name, guard, out);
  } else if (const auto* reference = dyn_cast<ReferenceType>(type)) {
    const PropertyList found = guard.resolve(reference, [&](TarnelType* target) {
      PropertyList inner;
      selectInto(target, name, guard, inner);
      return inner;
    });
    out.insert(out.end(), found.begin(), found.end());
  }
}

}  // namespace

PropertyList selectPropertyPairs(TarnelType* type, const parser::ast::QName& name) {
  RecursionDetector<PropertyList> guard([](const parser::ast::NameIdentifier*, DeferredResult<PropertyList>) {
    return PropertyList();
  });
  PropertyList out;
  selectInto(type, name, guard, out);
  return out;
}

TarnelType* unify(const TypeList& types) {
  TypeList members;
  std::unordered_set<const TarnelType*, TypeValueHash, TypeValueEqual> seen;
  flattenInto(types, members, seen);
  if (members.empty()) return AnyType::create();
  if (members.size() == 1) return members.front();
  return UnionType::create(std::move(members));
}

}  // namespace korvane::ts::TypeHelper
