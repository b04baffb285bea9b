#include "ts/TypeHelper.h"

#include <unordered_set>

#include "parser/ast/NameIdentifier.h"
#include "parser/phase/ParsingNotificationManager.h"
#include "ts/CombinationTypes.h"
#include "ts/FunctionTypes.h"
#include "ts/PlainTypes.h"
#include "ts/ReferenceTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TarnelTypeCloneHelper.h"
#include "ts/TarnelTypeTraverse.h"
#include "ts/TypeLimits.h"
#include "ts/TypeStore.h"

namespace korvane::ts {

namespace {
using ValueSet = std::unordered_set<const TarnelType*, TypeValueHash, TypeValueEqual>;

void inlineInto(const TypeList& types, TypeList& out) {
  TypeDepthGuard guard;
  for (TarnelType* t : types) {
    if (const auto* u = dyn_cast<UnionType>(t)) {
      inlineInto(u->of, out);
    } else {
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

// A reference named `name` whose target is the result of the deferred key, once computed.
TarnelType* placeholderReference(const parser::ast::NameIdentifier* name, const DeferredResult<TarnelType*>& deferred) {
  auto* target = PlaceholderTypeReference::create(deferred.key());
  deferred.fillWhenComputed(target);
  return SimpleReferenceType::create(name, nullptr, target);
}

// Members of an intersection, one level flattened.
void appendMembers(TarnelType* t, TypeList& out) {
  if (const auto* intersection = dyn_cast<IntersectionType>(t)) {
    out.insert(out.end(), intersection->of.begin(), intersection->of.end());
  } else {
    out.push_back(t);
  }
}

}  // namespace

TypeHelper::TypeHelper(std::shared_ptr<const parser::phase::ParsingNotificationManager> notificationManager)
    : notificationManager_(notificationManager ? std::move(notificationManager)
                                               : std::make_shared<const parser::phase::ParsingNotificationManager>()) {}

const TypeHelper& TypeHelper::instance() {
  static const TypeHelper shared(std::make_shared<const parser::phase::ParsingNotificationManager>());
  return shared;
}

void TypeHelper::startTypeResolution() const {
  if (!notificationManager_->listeners().empty()) notificationManager_->startTypeResolution();
}

TarnelType* TypeHelper::simplify(TarnelType* type) const {
  RecursionDetector<TarnelType*> guard = createRecursionDetector();
  return TarnelTypeTraverse::internalTreeMap(
      type,
      [](TarnelType* t) -> TarnelType* {
        if (const auto* u = dyn_cast<UnionType>(t)) return UnionType::create(inlineUnionTypes(u->of));
        if (isa<ReferenceType>(t)) return t;
        return nullptr;
      },
      guard);
}

TypeList TypeHelper::inlineUnionTypes(const TypeList& types) {
  TypeList out;
  out.reserve(types.size());
  inlineInto(types, out);
  return out;
}

TarnelType* TypeHelper::unionWithoutSimplification(TypeList types) {
  if (types.empty()) return AnyType::create();
  if (types.size() == 1) return types.front();
  return UnionType::create(std::move(types));
}

TarnelType* TypeHelper::intersec(TarnelType* left, TarnelType* right) {
  TypeList joined;
  appendMembers(left, joined);
  appendMembers(right, joined);
  TypeList members;
  members.reserve(joined.size());
  ValueSet seen;
  for (TarnelType* t : joined)
    if (seen.insert(t).second) members.push_back(t);
  return IntersectionType::create(std::move(members));
}

TarnelType* TypeHelper::intersec(const TypeList& types) {
  if (types.empty()) throw TypeInternalError(u"An intersection needs at least one type.");
  TarnelType* result = types.front();
  for (size_t i = 1; i < types.size(); ++i) result = intersec(result, types[i]);
  return result;
}

void TypeHelper::copyMetadataTo(const std::vector<KeyValuePairType*>& properties, KeyValuePairType* target) {
  for (const KeyValuePairType* p : properties) TarnelTypeCloneHelper::copyMetadataTo(p, target);
}

RecursionDetector<TarnelType*> TypeHelper::createRecursionDetector() {
  return RecursionDetector<TarnelType*>(placeholderReference);
}

DoubleRecursionDetector<TarnelType*> TypeHelper::createDoubleRecursionDetector() {
  return DoubleRecursionDetector<TarnelType*>(
      [](const TarnelTypePair&, const DeferredResult<TarnelType*>& deferred) {
        const auto* name = TypeStoreScope::currentStore().withArena(
            [](utils::Arena& arena) { return arena.make<parser::ast::NameIdentifier>(u"LazyRecursive"); });
        return placeholderReference(name, deferred);
      },
      true);
}

TypeList TypeHelper::collectTypeParameters(TarnelType* type) {
  return TarnelTypeTraverse::shallowCollectAll<TarnelType*>(type, [](TarnelType* leaf) {
    return isa<TypeParameter>(leaf) ? TypeList{leaf} : TypeList();
  });
}

PropertyList TypeHelper::selectPropertyPairs(TarnelType* type, const parser::ast::QName& name) {
  RecursionDetector<PropertyList> guard([](const parser::ast::NameIdentifier*, DeferredResult<PropertyList>) {
    return PropertyList();
  });
  PropertyList out;
  selectInto(type, name, guard, out);
  return out;
}

}  // namespace korvane::ts
