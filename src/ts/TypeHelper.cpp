/*
 * Flattens unions, picks properties by name out of arbitrary types, answers yes-or-no questions
 * about types and computes what a type selector refers to. The lookups switch on the kind of type
 * and pass through unions, resolved intersections and reference targets until they reach a type
 * that can answer. Cyclic types end because a recursion detector, created per call and handed down
 * the walk, supplies a fixed answer for a reference met again. Type selectors at the end build on
 * the property selection through the shared instance. The helper itself keeps just its
 * notification manager, so its methods need no order of calls.
 */
#include "ts/TypeHelper.h"

#include <initializer_list>

#include "parser/ast/NameIdentifier.h"
#include "parser/location/TarnelLocation.h"
#include "parser/phase/ParsingNotificationManager.h"
#include "ts/CombinationTypes.h"
#include "ts/FlowConstraints.h"
#include "ts/FunctionTypes.h"
#include "ts/PlainTypes.h"
#include "ts/ReferenceTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TarnelTypeCloneHelper.h"
#include "ts/TarnelTypeTraverse.h"
#include "ts/TypeBuilders.h"
#include "ts/TypeLimits.h"
#include "ts/TypeStore.h"
#include "ts/TypeValueSearch.h"

namespace korvane::ts {

namespace {

// Appends depth first and left to right, so a nested union's members take its place: A | (B | (C |
// D)) gives A, B, C, D. A union behind a reference or inside an array is pushed unopened, and
// duplicates stay.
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

} // namespace

// A null manager is replaced by a default one, so the accessors can dereference
// notificationManager_ without a check.
TypeHelper::TypeHelper(std::shared_ptr<const parser::phase::ParsingNotificationManager> notificationManager)
    : notificationManager_(notificationManager
                               ? std::move(notificationManager)
                               : std::make_shared<const parser::phase::ParsingNotificationManager>()) {}

const TypeHelper& TypeHelper::instance() {
  // A function-local static is initialised once, even when several threads make the first call
  // together.
  static const TypeHelper shared(std::make_shared<const parser::phase::ParsingNotificationManager>());
  return shared;
}

void TypeHelper::startTypeResolution() const {
  if (!notificationManager_->listeners().empty())
    notificationManager_->startTypeResolution();
}

TarnelType* TypeHelper::simplify(TarnelType* type) const {
  RecursionDetector<TarnelType*> guard = createRecursionDetector();
  // The callback steers the walk: a type it returns replaces the node and ends that path, while
  // null sends the walk on into the node's parts.
  return TarnelTypeTraverse::internalTreeMap(
      type,
      [](TarnelType* t) -> TarnelType* {
        if (const auto* u = dyn_cast<UnionType>(t))
          return UnionType::create(inlineUnionTypes(u->of));
        // Handing back the reference itself, not null, stops the walk here; null would let it
        // continue into the reference.
        if (isa<ReferenceType>(t))
          return t;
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
  if (types.empty())
    return AnyType::create();
  if (types.size() == 1)
    return types.front();
  return UnionType::create(std::move(types));
}

TarnelType* TypeHelper::intersec(TarnelType* left, TarnelType* right) {
  return TypeBuilders::intersec(left, right);
}

TarnelType* TypeHelper::intersec(const TypeList& types) {
  return TypeBuilders::intersec(types);
}

void TypeHelper::copyMetadataTo(const std::vector<KeyValuePairType*>& properties, KeyValuePairType* target) {
  for (const KeyValuePairType* p : properties)
    TarnelTypeCloneHelper::copyMetadataTo(p, target);
}

RecursionDetector<TarnelType*> TypeHelper::createRecursionDetector() {
  return TypeBuilders::createRecursionDetector();
}

DoubleRecursionDetector<TarnelType*> TypeHelper::createDoubleRecursionDetector() {
  // The short-circuit ignores the pair, which has no single name to offer, and uses a fixed one.
  // The name node is allocated in the arena of the store that is current when the cycle is met.
  return DoubleRecursionDetector<TarnelType*>(
      [](const TarnelTypePair&, const DeferredResult<TarnelType*>& deferred) {
        const auto* name = TypeStoreScope::currentStore().withArena(
            [](utils::Arena& arena) { return arena.make<parser::ast::NameIdentifier>(u"LazyRecursive"); });
        return TypeBuilders::placeholderReference(name, deferred);
      },
      true);
}

TypeList TypeHelper::collectTypeParameters(TarnelType* type) {
  return TarnelTypeTraverse::shallowCollectAll<TarnelType*>(
      type, [](TarnelType* leaf) { return isa<TypeParameter>(leaf) ? TypeList{leaf} : TypeList(); });
}

// ======================= property pairs by name =======================

namespace {

// propQName(property) matchesPattern name, without copying the property's name: the property's
// own matchesAllNs flag does not count.
bool nameTestPasses(const KeyValuePairType* property, const parser::ast::QName& name) {
  // A key of another shape, or the key without a name value, fails here, so a pattern property is
  // not selected by any name; hasPatternProperty has to be asked about it separately.
  const auto* key = dyn_cast<KeyType>(property->key);
  const auto* keyName = key != nullptr ? dyn_cast<NameType>(key->name) : nullptr;
  if (keyName == nullptr || keyName->value == nullptr)
    return false;
  const parser::ast::QName& own = *keyName->value;
  // With matchesAllNs on the requested name the local name alone decides, so `id` passes in any
  // namespace and without one. Otherwise the namespace has to agree too.
  return name.matchesAllNs ? own.name == name.name : own == name;
}

// The answer of a reference met again on the current path: nothing is selected through it.
PropertyList noPropertiesOnACycle(const parser::ast::NameIdentifier*, const DeferredResult<PropertyList>&) {
  return PropertyList();
}

// The walk of selectPropertyPairs; one guard for the whole selection.
class PropertySelection {
 public:
  PropertySelection(const TypeHelper& helper, const parser::ast::QName& name)
      : helper_(helper), name_(name), guard_(noPropertiesOnACycle) {}

  // Appends to the list and does not clear it, which is how the selections of union members add up
  // in member order.
  void select(TarnelType* type, PropertyList& out) {
    TypeDepthGuard depth;
    switch (type->kind()) {
    case TypeKind::ObjectType: {
      const auto* object = cast<ObjectType>(type);
      if (object->properties.size() < ObjectType::INDEXED_FROM) {
        for (KeyValuePairType* p : object->properties)
          if (nameTestPasses(p, name_))
            out.push_back(p);
        return;
      }
      // A large object is selected from many times (a selection per property): by its index.
      for (uint32_t position : object->positionsNamed(name_.name)) {
        KeyValuePairType* p = object->properties[position];
        // The index is asked by local name alone, so its hits can lie in the wrong namespace and
        // still need the full test.
        if (nameTestPasses(p, name_))
          out.push_back(p);
      }
      return;
    }
    case TypeKind::IntersectionType: {
      const TypeList& members = cast<IntersectionType>(type)->of;
      // resolveIntersection treats an empty list as an internal error, so that case has to leave
      // first.
      if (members.empty())
        return;
      TarnelType* resolved = helper_.resolveIntersection(members);
      if (const auto* still = dyn_cast<IntersectionType>(resolved)) {
        // Calling select on a type that is still an intersection would come straight back to this
        // case; folding its members is what makes progress.
        foldMembers(still->of, out);
      } else {
        select(resolved, out);
      }
      return;
    }
    case TypeKind::UnionType:
      for (TarnelType* member : cast<UnionType>(type)->of)
        select(member, out);
      return;
    case TypeKind::SimpleReferenceType:
    case TypeKind::TypeSelectorType: {
      // The target's properties go into a list of their own because the guard deals in whole
      // results and answers a cycle with an empty one. For T = {a: String} | T, selecting `a`
      // finds the object's property, gets nothing from the inner T, and returns one property.
      const PropertyList found = guard_.resolve(cast<ReferenceType>(type), [this](TarnelType* target) {
        PropertyList inner;
        select(target, inner);
        return inner;
      });
      out.insert(out.end(), found.begin(), found.end());
      return;
    }
    case TypeKind::TypeParameter: {
      const auto* parameter = cast<TypeParameter>(type);
      if (parameter->top != nullptr) {
        select(parameter->top, out);
      } else if (parameter->bottom != nullptr) {
        select(parameter->bottom, out);
      }
      return;
    }
    default:
      return;
    }
  }

 private:
  // The members' selections intersected from the first to the last; one member gives its own list.
  void foldMembers(const TypeList& members, PropertyList& out) {
    if (members.empty())
      return;
    // Each member selects into its own list, so that intersectProperties can join same-named
    // properties of the two sides. For two members that each have `a`, the fold gives one repeated
    // `a` with the union of both values, where a union type would give two separate properties.
    PropertyList folded;
    select(members.front(), folded);
    for (size_t i = 1; i < members.size(); ++i) {
      PropertyList next;
      select(members[i], next);
      folded = helper_.intersectProperties(folded, next);
    }
    out.insert(out.end(), folded.begin(), folded.end());
  }

  // The helper and the name are held by reference and must outlive the selection;
  // selectPropertyPairs meets this by keeping the selection local to its call.
  const TypeHelper& helper_;
  const parser::ast::QName& name_;
  // Shared by the nested select calls, so a cycle that runs through several references is still
  // noticed.
  RecursionDetector<PropertyList> guard_;
};

} // namespace

PropertyList TypeHelper::selectPropertyPairs(TarnelType* type, const parser::ast::QName& name) const {
  PropertySelection selection(*this, name);
  PropertyList out;
  selection.select(type, out);
  return out;
}

std::optional<parser::ast::QName> TypeHelper::propQName(const KeyValuePairType* property) {
  const auto* key = dyn_cast<KeyType>(property->key);
  const auto* keyName = key != nullptr ? dyn_cast<NameType>(key->name) : nullptr;
  if (keyName == nullptr || keyName->value == nullptr)
    return std::nullopt;
  return parser::ast::QName(keyName->value->name, keyName->value->ns);
}

bool TypeHelper::hasPatternProperty(const PropertyList& properties) {
  for (const KeyValuePairType* p : properties) {
    const auto* key = dyn_cast<KeyType>(p->key);
    const auto* keyName = key != nullptr ? dyn_cast<NameType>(key->name) : nullptr;
    // A NameType without a value is the pattern key. A key of another shape does not count,
    // although propQName answers none for both.
    if (keyName != nullptr && keyName->value == nullptr)
      return true;
  }
  return false;
}

// ======================= predicates =======================

namespace {

bool isOneOf(TypeKind kind, std::initializer_list<TypeKind> kinds) {
  for (TypeKind k : kinds)
    if (k == kind)
      return true;
  return false;
}

// The answer of a reference met again on the current path: nothing of its own is found there.
TarnelType* nothingOnACycle(const parser::ast::NameIdentifier*, const DeferredResult<TarnelType*>&) {
  return nullptr;
}

} // namespace

bool TypeHelper::isEmptyType(TarnelType* type) const {
  TypeDepthGuard depth;
  if (isa<NothingType>(type))
    return true;
  // Objects are decided here and do not reach the comparison below. {a: Nothing} is empty because
  // `a` must be present, while {a?: Nothing} is not, since an object without `a` fits it.
  if (const auto* object = dyn_cast<ObjectType>(type)) {
    for (const KeyValuePairType* p : object->properties) {
      const auto* key = dyn_cast<KeyType>(p->key);
      if (key == nullptr || p->optional)
        continue;
      if (isEmptyType(p->value))
        return true;
      for (const NameValuePairType* attribute : key->attrs)
        if (!attribute->optional && isEmptyType(attribute->value))
          return true;
    }
    return false;
  }
  DoubleRecursionDetector<bool> detector = createEqualityDetector();
  // The last argument must stay false: in the lenient mode Nothing is accepted against anything,
  // and every type that gets here would count as empty. References are followed by this comparison
  // under the detector, not by the recursion above.
  return areEqualStructurally(NothingType::create(), type, detector, false, false);
}

bool TypeHelper::isSingletonType(TarnelType* type) const {
  TypeDepthGuard depth;
  switch (type->kind()) {
  case TypeKind::StringType:
  case TypeKind::NumberType:
    return cast<LiteralTextType>(type)->value.has_value();
  case TypeKind::BooleanType:
    return cast<BooleanType>(type)->value.has_value();
  case TypeKind::NullType:
    return true;
  case TypeKind::ObjectType: {
    const auto* object = cast<ObjectType>(type);
    // An open object admits further properties, so more than one value fits it.
    if (!object->close)
      return false;
    // An optional property of an empty type can never be present and so does not spoil the answer:
    // a closed object with a: "x" and b?: Nothing passes. A closed object without properties
    // passes as well.
    for (const KeyValuePairType* p : object->properties)
      if (!isSingletonType(p->value) && !(p->optional && isEmptyType(p->value)))
        return false;
    return true;
  }
  case TypeKind::ArrayType:
    // An array whose elements can have no value can only be the empty array.
    return isEmptyType(cast<ArrayType>(type)->of);
  default:
    // References and unions are not looked through, so a reference to a literal answers false
    // here.
    return false;
  }
}

namespace {

// Runs `find` on the types left once references, unions and intersections have been passed
// through. Null means nothing was found, and `find` must use it the same way.
TarnelType* foundThroughValues(const TypeHelper& helper, TarnelType* type,
                               RecursionDetector<TarnelType*>& guard, TarnelType* (*find)(TarnelType*)) {
  TypeDepthGuard depth;
  switch (type->kind()) {
  case TypeKind::SimpleReferenceType:
  case TypeKind::TypeSelectorType:
    return guard.resolve(cast<ReferenceType>(type),
                         [&](TarnelType* target) { return foundThroughValues(helper, target, guard, find); });
  case TypeKind::UnionType: {
    TypeList found;
    // Members without an answer are skipped and do not fail the search: Array<String> | Null gives
    // String, and Array<String> | Number[] style mixes give the normalised union of the element
    // types.
    for (TarnelType* member : cast<UnionType>(type)->of)
      if (TarnelType* one = foundThroughValues(helper, member, guard, find))
        found.push_back(one);
    return found.empty() ? nullptr : helper.unify(found);
  }
  case TypeKind::IntersectionType: {
    const TypeList& members = cast<IntersectionType>(type)->of;
    if (members.empty())
      return nullptr;
    TarnelType* resolved = helper.resolveIntersection(members);
    // An intersection that cannot be reduced gives no answer here, unlike in the property
    // selection, which folds its members.
    return isa<IntersectionType>(resolved) ? nullptr : foundThroughValues(helper, resolved, guard, find);
  }
  default:
    return find(type);
  }
}

TarnelType* elementsOfArray(TarnelType* type) {
  auto* array = dyn_cast<ArrayType>(type);
  return array != nullptr ? array->of : nullptr;
}

} // namespace

TarnelType* findThroughValues(const TypeHelper& helper, TarnelType* type, TarnelType* (*find)(TarnelType*)) {
  // The guard is new for each search and answers null on a cycle, which the union case then skips:
  // T = Array<String> | T gives String.
  RecursionDetector<TarnelType*> guard(nothingOnACycle);
  return foundThroughValues(helper, type, guard, find);
}

TarnelType* TypeHelper::getArrayType(TarnelType* type) const {
  return findThroughValues(*this, type, elementsOfArray);
}

bool TypeHelper::requiredMaterialize(const TarnelType* type) {
  RecursionDetector<bool> guard = TarnelTypeTraverse::createQueryGuard(true);
  // A definite answer from the callback settles a node without visiting its parts; no answer sends
  // the walk into them. Array<{a: String}> is therefore false, while Array<{a: String}> | {b:
  // String} is true through its second member.
  return TarnelTypeTraverse::treeExists(
      type,
      [](const TarnelType* t) -> std::optional<bool> {
        switch (t->kind()) {
        case TypeKind::ArrayType:
        case TypeKind::FunctionType:
          return false;
        case TypeKind::ObjectType:
          // The presence of a property is enough; the values are not examined, and an object
          // without properties answers false.
          return !cast<ObjectType>(t)->properties.empty();
        default:
          break;
        }
        if (isOneOf(t->kind(),
                    {TypeKind::StringType, TypeKind::AnyType, TypeKind::BooleanType, TypeKind::NumberType,
                     TypeKind::RangeType, TypeKind::UriType, TypeKind::DateTimeType,
                     TypeKind::LocalDateTimeType, TypeKind::LocalDateType, TypeKind::LocalTimeType,
                     TypeKind::TimeType, TypeKind::TimeZoneType, TypeKind::PeriodType, TypeKind::BinaryType,
                     TypeKind::TypeType, TypeKind::RegexType, TypeKind::NullType, TypeKind::NothingType}))
          return false;
        // Kinds not named above, such as unions and intersections, depend on what they contain. A
        // new kind added without an entry ends up here too.
        return std::nullopt;
      },
      guard);
}

TarnelType* TypeHelper::removeTypeParameters(TarnelType* type) {
  RecursionDetector<TarnelType*> guard = createRecursionDetector();
  return TarnelTypeTraverse::internalTreeMap(
      type,
      [](TarnelType* t) -> TarnelType* {
        const auto* parameter = dyn_cast<TypeParameter>(t);
        if (parameter == nullptr)
          return nullptr;
        // The walk does not enter a replacement, so the bound is stripped by a call of its own.
        // With T bounded by Array<U> and U unbounded, T becomes Array<Any>.
        return removeTypeParameters(parameter->top != nullptr ? parameter->top : AnyType::create());
      },
      guard);
}

// A type selector stands for the properties of its name that the selection of the referenced type
// finds (in the selector's namespace): a relation of the referenced type, defined with the
// selection.
TypeList TypeSelectorReference::selectedValues(TarnelType* from, const parser::ast::NamespaceNode* nsPrefix,
                                               utils::TextView refName,
                                               TarnelTypeReferenceResolver& resolver) {
  parser::ast::QName selected(utils::Text(refName), std::nullopt);
  // Selects by local name in every namespace first; the loop below then filters by namespace, so
  // the resolver is consulted just for candidates that need it.
  selected.matchesAllNs = true;
  // The outer optional tells whether the resolver was asked, the inner one whether it knew the
  // prefix. Keeping the two apart stops an unknown prefix from being looked up again for each
  // property.
  std::optional<std::optional<utils::Text>> prefixUri; // asked of the resolver once, when needed
  TypeList values;
  for (KeyValuePairType* property : TypeHelper::instance().selectPropertyPairs(from, selected)) {
    const auto* key = dyn_cast<KeyType>(property->key);
    const auto* keyName = key != nullptr ? dyn_cast<NameType>(key->name) : nullptr;
    if (keyName == nullptr || keyName->value == nullptr)
      continue;
    const std::optional<utils::Text>& ns = keyName->value->ns;
    bool keep;
    // When either side lacks a namespace, both must: a selector without prefix does not reach a
    // namespaced property, nor a prefixed selector a plain one.
    if (!ns || nsPrefix == nullptr) {
      keep = !ns && nsPrefix == nullptr;
    } else {
      if (!prefixUri)
        prefixUri = resolver.resolveNamespace(*nsPrefix);
      // Compares the resolved namespace, not the prefix text, so two prefixes bound to the same
      // namespace select the same properties. An unresolved prefix keeps nothing.
      keep = *prefixUri && **prefixUri == *ns;
    }
    if (keep)
      values.push_back(property->value);
  }
  return values;
}

TarnelType* TypeSelectorReference::computeTarget() const {
  TypeList values = selectedValues(referencedType, nsPrefix, refName, *referenceResolver);
  // A selector that finds nothing stands for Any, and no error is raised at this point.
  if (values.empty())
    return AnyType::create();
  // A single value is cloned with the selector's node, or an unknown location when there is none,
  // so the property's own type object is not handed out as the target.
  if (values.size() == 1)
    return refNode != nullptr
               ? TarnelTypeCloneHelper::clone(values.front(), *refNode)
               : TarnelTypeCloneHelper::clone(values.front(), parser::location::TarnelLocation::unknown());
  // Several values are joined as they are, neither cloned nor deduplicated: two union branches
  // that both have a: String give String | String.
  return UnionType::create(std::move(values));
}

} // namespace korvane::ts
