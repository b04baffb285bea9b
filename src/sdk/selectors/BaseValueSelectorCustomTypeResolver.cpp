/*
 * Drives a selection from operand types to result type. The two-argument `resolve` starts a chain
 * with a new detector; the recursive `resolve` then takes the value type apart, handing arrays to
 * resolveSelectionOverArray and plain types to the member's `select`, and merges the partial
 * answers on the way back. Recursion is cut off in two places: the detector of the current chain,
 * and a per-thread stack of referenced types that spans chains, since each array step begins a new
 * one. The free helpers copy types before changing flags and read literal key names.
 */
#include "sdk/selectors/BaseValueSelectorCustomTypeResolver.h"

#include "parser/MessageCollector.h"
#include "parser/TypeMessages.h"
#include "parser/ast/NameIdentifier.h"
#include "ts/CombinationTypes.h"
#include "ts/FunctionTypes.h"
#include "ts/PlainTypes.h"
#include "ts/ReferenceTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TarnelTypeCloneHelper.h"
#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TypeHelper.h"
#include "ts/TypeLimits.h"
#include "ts/TypeStore.h"

namespace korvane::sdk {

using namespace ts;

// ---- helpers ----

TarnelType* copyWithAttributes(const TarnelType* type) {
  if (const auto* parameter = dyn_cast<TypeParameter>(type)) {
    // A type parameter is its own clone; an equal new parameter takes the attributes instead.
    TarnelType* copy = TypeParameter::create(parameter->name, parameter->top, parameter->bottom,
                                             parameter->instanceId, parameter->noImplicitBounds());
    // `create` takes no label, so it is set separately, before the remaining information is
    // copied.
    copy->label(type->label());
    TarnelTypeCloneHelper::doCopyAdditionalTypeInformation(type, copy, type->location());
    return copy;
  }
  return TarnelTypeCloneHelper::clone(type, type->location());
}

TarnelType* withOptionalOnCopy(TarnelType* type, bool optional) {
  // The result may be the argument itself, so callers must not write to it as if it were a new
  // type.
  if (type->isOptional() == optional)
    return type;
  return copyWithAttributes(type)->withOptional(optional);
}

const parser::ast::QName* literalKeyName(const KeyValuePairType* property) {
  // Null covers three cases: the key is no KeyType, its name is no NameType, or the name is the
  // any-name. isPatternProperty singles out the last.
  const auto* key = dyn_cast<KeyType>(property->key);
  if (key == nullptr)
    return nullptr;
  const auto* name = dyn_cast<NameType>(key->name);
  return name != nullptr ? name->value : nullptr;
}

bool isPatternProperty(const KeyValuePairType* property) {
  const auto* key = dyn_cast<KeyType>(property->key);
  if (key == nullptr)
    return false;
  const auto* name = dyn_cast<NameType>(key->name);
  return name != nullptr && name->value == nullptr;
}

std::vector<utils::Text> literalKeyNames(const PropertyList& properties) {
  // The result can be shorter than the property list, so its indexes do not line up with the
  // properties; namespaces are dropped.
  std::vector<utils::Text> names;
  names.reserve(properties.size());
  for (const KeyValuePairType* property : properties)
    if (const parser::ast::QName* name = literalKeyName(property))
      names.push_back(name->name);
  return names;
}

void warnPropertyNotDefined(const parser::ast::QName& name, const PropertyList& properties,
                            TarnelTypeResolutionContext& ctx, const TypeNode& node) {
  // The message is made in the current store's arena rather than as a local, because the context
  // is handed a bare pointer to it.
  const auto* message = TypeStoreScope::currentStore().withArena([&](utils::Arena& arena) {
    return arena.make<parser::PropertyNotDefined>(name.name, literalKeyNames(properties));
  });
  ctx.warning(message, node);
}

// ---- the family ----

namespace {

// The referenced types whose selection is under way on this thread, in every chain.
class TargetsUnderSelection {
 public:
  static bool contains(const TarnelType* target) {
    for (const TarnelType* t : targets_)
      if (t == target)
        return true;
    return false;
  }
  // Pushes a target for the length of a scope. The destructor pops the last element, so entries
  // must end in reverse order of creation, which block scope ensures; a copy would pop twice and
  // is therefore deleted.
  class Entry {
   public:
    explicit Entry(const TarnelType* target) { targets_.push_back(target); }
    ~Entry() { targets_.pop_back(); }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
  };

 private:
  // Thread-local, so selections on different threads do not see each other's targets and no lock
  // is needed.
  static thread_local std::vector<const TarnelType*> targets_;
};
thread_local std::vector<const TarnelType*> TargetsUnderSelection::targets_;

} // namespace

bool BaseValueSelectorCustomTypeResolver::appliesTo(const FunctionTypeParameterList& /*parameters*/,
                                                    TarnelTypeResolutionContext& /*ctx*/) const {
  return true;
}

TarnelType* BaseValueSelectorCustomTypeResolver::resolve(const TypeList& argumentTypes, TypeNode& node,
                                                         TarnelTypeResolutionContext& ctx) const {
  // Both operands are needed: the selected-from type and the selector's type.
  if (argumentTypes.size() < 2)
    return nullptr;
  const SelectionResult result = resolve(argumentTypes[0], argumentTypes[1], ctx, node, false);
  switch (result.kind()) {
  case SelectionResult::Kind::Matched:
    return result.maybeResult();
  case SelectionResult::Kind::NoMatch:
    if (result.closed()) {
      // The mark goes on a Null created for this miss, which lets it be told apart from a Null
      // that was really selected.
      NullType* miss = NullType::create();
      miss->setSelectionMiss(true);
      return miss;
    }
    return AnyType::create()->markOptional();
  case SelectionResult::Kind::Unknown:
    break;
  }
  // Unknown gives a plain Any, whereas an open miss above gives an optional one.
  return AnyType::create();
}

const NameType* BaseValueSelectorCustomTypeResolver::getSelectorNameType(TarnelType* selectorType) const {
  TypeDepthGuard depth;
  switch (selectorType->kind()) {
  case TypeKind::StringType: {
    const auto& literal = cast<StringType>(selectorType)->value;
    // A String without literal could be any key, so it becomes a NameType without value, which the
    // selectors test for as the any-name.
    if (!literal)
      return NameType::create();
    const auto* name = TypeStoreScope::currentStore().withArena(
        [&](utils::Arena& arena) { return arena.make<parser::ast::QName>(*literal, std::nullopt); });
    return NameType::create(name);
  }
  case TypeKind::NameType:
    return cast<NameType>(selectorType);
  case TypeKind::TypeParameter: {
    // Just the upper bound counts here; a lower bound is not consulted. The recursion is a virtual
    // call, so a member's own override also applies to the bound.
    TarnelType* top = cast<TypeParameter>(selectorType)->top;
    return top != nullptr ? getSelectorNameType(top) : nullptr;
  }
  default:
    return nullptr;
  }
}

std::unique_ptr<SelectionDetector> BaseValueSelectorCustomTypeResolver::defaultRecursionDetector() const {
  // Members can override this function to choose another short-circuit value, so other code should
  // not assume it is Unknown.
  return std::make_unique<SelectionDetector>(
      [](const parser::ast::NameIdentifier*, const SelectionDetector::Deferred&) {
        return SelectionResult::unknown();
      });
}

SelectionResult BaseValueSelectorCustomTypeResolver::resolve(TarnelType* valueType, TarnelType* selectorType,
                                                             TarnelTypeResolutionContext& ctx,
                                                             const TypeNode& node, bool overArray) const {
  // The detector lives for this one selection, so its stored results do not carry over to the
  // next.
  std::unique_ptr<SelectionDetector> detector = defaultRecursionDetector();
  return resolve(valueType, selectorType, ctx, node, overArray, *detector);
}

SelectionResult BaseValueSelectorCustomTypeResolver::resolve(TarnelType* valueType, TarnelType* selectorType,
                                                             TarnelTypeResolutionContext& ctx,
                                                             const TypeNode& node, bool overArray,
                                                             SelectionDetector& detector) const {
  TypeDepthGuard depth;
  const TypeHelper& helper = TypeHelper::instance();
  switch (valueType->kind()) {
  case TypeKind::ArrayType:
    // Neither `detector` nor `overArray` is passed on: the array step starts a new detector and
    // sets the flag itself.
    return resolveSelectionOverArray(selectorType, ctx, node, cast<ArrayType>(valueType)->of);
  case TypeKind::IntersectionType: {
    const TypeList& members = cast<IntersectionType>(valueType)->of;
    if (members.empty())
      return SelectionResult::unknown();
    TarnelType* resolved = helper.resolveIntersection(members);
    // Once merged into another kind, the type goes through the whole switch again, as it may now
    // be an object, a union or a reference.
    if (!isa<IntersectionType>(resolved))
      return resolve(resolved, selectorType, ctx, node, overArray, detector);
    // Every member is resolved (each records its own warnings) before the first answer is taken.
    std::optional<SelectionResult> first;
    for (TarnelType* member : cast<IntersectionType>(resolved)->of) {
      SelectionResult r = resolve(member, selectorType, ctx, node, overArray, detector);
      if (!first && r.hasResult())
        first = r;
    }
    // Without a result from any member the miss is open, even if each member missed for certain.
    return first ? *first : SelectionResult::noMatch(false);
  }
  case TypeKind::UnionType: {
    TarnelType* normal;
    // Over an array, members that cannot be objects are dropped first: for elements of type `{a:
    // String} | Number` the Number takes no part and cannot turn the outcome into an open miss.
    if (overArray) {
      TypeList objects;
      for (TarnelType* member : cast<UnionType>(valueType)->of) {
        // A new detector per member keeps the search in one member from influencing the next. The
        // short-circuit value is false, so a reference that leads back to itself does not count as
        // an object by that route.
        RecursionDetector<bool> objectDetector(
            [](const parser::ast::NameIdentifier*, const RecursionDetector<bool>::Deferred&) {
              return false;
            });
        if (isObjectType(member, objectDetector))
          objects.push_back(member);
      }
      normal = helper.resolveUnion(helper.simplify(helper.unify(objects)));
    } else {
      normal = helper.resolveUnion(helper.simplify(valueType));
    }
    // Normalising can leave a single type, which is then resolved as if no union had been written.
    if (!isa<UnionType>(normal))
      return resolve(normal, selectorType, ctx, node, overArray, detector);
    TypeList matched;
    // Matters only when nothing matched. A closed miss beside an Unknown clears it, giving an open
    // miss; two closed misses keep it set. As soon as one member matches, the misses of the others
    // leave no trace in the result.
    bool allClosed = true;
    for (TarnelType* member : cast<UnionType>(normal)->of) {
      SelectionResult r = resolve(member, selectorType, ctx, node, overArray, detector);
      if (r.isMatched())
        matched.push_back(r.maybeResult());
      else if (!(r.isNoMatch() && r.closed()))
        allClosed = false;
    }
    if (!matched.empty())
      return SelectionResult::matched(helper.unify(matched));
    return SelectionResult::noMatch(allClosed);
  }
  case TypeKind::TypeParameter: {
    const auto* parameter = cast<TypeParameter>(valueType);
    // The upper bound wins over the lower one; with neither, the selection runs on Any, which
    // `.&a` for example answers with Unknown.
    TarnelType* bound = parameter->top != nullptr      ? parameter->top
                        : parameter->bottom != nullptr ? parameter->bottom
                                                       : AnyType::create();
    return resolve(bound, selectorType, ctx, node, overArray, detector);
  }
  case TypeKind::SimpleReferenceType:
  case TypeKind::TypeSelectorType: {
    // A selection over an array starts a new detector, so a type that reaches itself through an
    // array (`type R = Array<R>`) would start one at every turn; a target under selection further
    // up on this thread, in an outer chain, answers Unknown as the chain's own detector would.
    const auto* reference = cast<ReferenceType>(valueType);
    TarnelType* target = reference->resolveType();
    // The chain's own detector comes first: a stored result is reused, and a target on its stack
    // gets the detector's short-circuit value, which a member may have changed. Only a target
    // unknown to this chain but active in an outer one stops here. For `type R = Array<R>`, R is
    // entered, the array starts a new detector, R turns up again and answers Unknown, and the
    // array step passes that on.
    if (detector.storedResult(target) == nullptr && !detector.alreadyInStack(target) &&
        TargetsUnderSelection::contains(target))
      return SelectionResult::unknown();
    return detector.resolve(reference, [&](TarnelType* reached) {
      // The entry must last as long as the nested `resolve`, so that array steps below can see the
      // target; it is removed when the lambda returns.
      TargetsUnderSelection::Entry entry(reached);
      return resolve(reached, selectorType, ctx, node, overArray, detector);
    });
  }
  default:
    return select(valueType, selectorType, ctx, node, overArray);
  }
}

SelectionResult BaseValueSelectorCustomTypeResolver::resolveElement(TarnelType* selectorType,
                                                                    TarnelTypeResolutionContext& ctx,
                                                                    const TypeNode& node,
                                                                    TarnelType* elementType) const {
  // With a new detector, results stored by the outer chain for overArray false are not mistaken
  // for results over an array.
  std::unique_ptr<SelectionDetector> detector = defaultRecursionDetector();
  return resolve(elementType, selectorType, ctx, node, true, *detector);
}

SelectionResult BaseValueSelectorCustomTypeResolver::resolveSelectionOverArray(
    TarnelType* selectorType, TarnelTypeResolutionContext& ctx, const TypeNode& node,
    TarnelType* elementType) const {
  const SelectionResult r = resolveElement(selectorType, ctx, node, elementType);
  switch (r.kind()) {
  case SelectionResult::Kind::NoMatch:
    // A certain miss is returned unwrapped, so the selection ends as a marked Null and not as an
    // array of misses.
    if (r.closed())
      return r;
    return SelectionResult::matched(ArrayType::create(AnyType::create())->markOptional());
  case SelectionResult::Kind::Matched:
    // The flag is written on the array just created, and the element keeps its own. With `.&a`
    // over an array of open objects lacking `a`, the element result is an optional empty object,
    // so the array is optional too.
    return SelectionResult::matched(
        ArrayType::create(r.maybeResult())->withOptional(r.maybeResult()->isOptional()));
  case SelectionResult::Kind::Unknown:
    break;
  }
  return r;
}

bool BaseValueSelectorCustomTypeResolver::isObjectType(TarnelType* type,
                                                       RecursionDetector<bool>& detector) const {
  TypeDepthGuard depth;
  switch (type->kind()) {
  case TypeKind::ObjectType:
    return true;
  case TypeKind::IntersectionType: {
    const TypeList& members = cast<IntersectionType>(type)->of;
    if (members.empty())
      return false;
    TarnelType* resolved = TypeHelper::instance().resolveIntersection(members);
    if (isa<ObjectType>(resolved))
      return true;
    // One object among the members that could not be merged is enough, as with a union.
    if (const auto* remaining = dyn_cast<IntersectionType>(resolved)) {
      for (TarnelType* member : remaining->of)
        if (isObjectType(member, detector))
          return true;
    }
    return false;
  }
  case TypeKind::UnionType:
    for (TarnelType* member : cast<UnionType>(type)->of)
      if (isObjectType(member, detector))
        return true;
    return false;
  case TypeKind::SimpleReferenceType:
  case TypeKind::TypeSelectorType:
    // All nested calls share the caller's detector, which is what ends the search on a reference
    // that contains itself.
    return detector.resolve(cast<ReferenceType>(type),
                            [&](TarnelType* target) { return isObjectType(target, detector); });
  // Arrays land here as well, so an array of objects does not count as an object. Neither does a
  // type parameter, whatever its bound.
  default:
    return false;
  }
}

} // namespace korvane::sdk
