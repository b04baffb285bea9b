/*
 * Rewrites the type of an updated value along a tree of updaters. dispatchUpdate takes references,
 * unions, intersections and type parameters apart, types the cases that end at the value, and
 * leaves the deeper steps to doUpdate, which goes into objects, keys and arrays and dispatches
 * again for each selected part. Where a forced step matched nothing, create and its helpers build
 * the missing part from the updaters alone. Cases are typed only through the branchType callback.
 * Changed levels are built as new types, while properties and attributes that no updater takes are
 * shared with the input.
 */
#include "ts/updaters/UpdaterDispatcher.h"

#include <type_traits>
#include <unordered_map>
#include <vector>

#include "parser/ast/NameIdentifier.h"
#include "parser/location/TarnelLocation.h"
#include "ts/CombinationTypes.h"
#include "ts/FunctionTypes.h"
#include "ts/PlainTypes.h"
#include "ts/ReferenceTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TarnelTypeCloneHelper.h"
#include "ts/TypeHelper.h"
#include "ts/TypeLimits.h"
#include "ts/TypeStore.h"

namespace korvane::ts::updaters {

// Giving an updater a member that owns heap memory, such as a std::vector in place of an
// UpdaterList, stops the build here.
static_assert(std::is_trivially_destructible_v<RootFieldUpdater> &&
              std::is_trivially_destructible_v<ObjectFieldUpdater> &&
              std::is_trivially_destructible_v<AttributeFieldUpdater> &&
              std::is_trivially_destructible_v<IndexFieldUpdater> &&
              std::is_trivially_destructible_v<TerminalNodeUpdater>);

using parser::ast::QName;

// ---- factories ----

void ObjectFieldUpdater::addChild(TypeUpdater* child) {
  // The split lets update walk the key with one list and the value with the other: in `.a.@b` the
  // step `.@b` lands among the attribute updaters and is not applied to the value of a.
  if (child->kind() == UpdaterKind::AttributeField)
    attributeUpdaters_.push_back(child);
  else
    children_.push_back(child);
}

// The updater made here hangs under no parent; until it is added to one, a walk from the root does
// not reach it.
ObjectFieldUpdater* ObjectFieldUpdater::create(utils::Arena& arena, const QName* maybeQName,
                                               bool multiSelection) {
  return arena.make<ObjectFieldUpdater>(arena, maybeQName, multiSelection);
}

ObjectFieldUpdater* ObjectFieldUpdater::create(utils::Arena& arena, const QName* maybeQName,
                                               TypeUpdater& parent, bool multiSelection) {
  ObjectFieldUpdater* updater = create(arena, maybeQName, multiSelection);
  parent.addChild(updater);
  return updater;
}

AttributeFieldUpdater* AttributeFieldUpdater::create(utils::Arena& arena, const QName& attributeName) {
  return arena.make<AttributeFieldUpdater>(arena, attributeName);
}

AttributeFieldUpdater* AttributeFieldUpdater::create(utils::Arena& arena, const QName& attributeName,
                                                     TypeUpdater& parent) {
  AttributeFieldUpdater* updater = create(arena, attributeName);
  // The call is virtual, so a property parent files this updater with its attribute updaters and
  // other parents file it with their children.
  parent.addChild(updater);
  return updater;
}

IndexFieldUpdater* IndexFieldUpdater::create(utils::Arena& arena) {
  return arena.make<IndexFieldUpdater>(arena);
}

IndexFieldUpdater* IndexFieldUpdater::create(utils::Arena& arena, TypeUpdater& parent) {
  IndexFieldUpdater* updater = create(arena);
  parent.addChild(updater);
  return updater;
}

// The forced mark given here covers this leaf alone. create skips an updater that is not forced,
// so the steps above the leaf need the mark too before a missing path is built down to it.
TerminalNodeUpdater* TerminalNodeUpdater::create(utils::Arena& arena, int32_t branchIndex, bool conditional,
                                                 bool forceCreate) {
  return arena.make<TerminalNodeUpdater>(arena, branchIndex, conditional, forceCreate);
}

TerminalNodeUpdater* TerminalNodeUpdater::create(utils::Arena& arena, int32_t branchIndex, bool conditional,
                                                 bool forceCreate, TypeUpdater& parent) {
  TerminalNodeUpdater* updater = create(arena, branchIndex, conditional, forceCreate);
  parent.addChild(updater);
  return updater;
}

namespace {

const TypeHelper& helper() {
  return TypeHelper::instance();
}

// The name of a key as the property updaters read it: `known` false when the key is no KeyType
// named by a NameType (no updater takes it); `name` null for a key of unknown name (every updater
// takes it).
struct KeyName {
  bool known = false;
  const QName* name = nullptr;
};

KeyName keyNameOf(const KeyValuePairType& property) {
  const auto* key = dyn_cast<KeyType>(property.key);
  if (key == nullptr)
    return {};
  const auto* name = dyn_cast<NameType>(key->name);
  if (name == nullptr)
    return {};
  // A NameType holding no name ends here as known with a null name, which is the key every
  // property updater takes, unlike the two unknown results above.
  return {true, name->value};
}

// Null covers both a name that is no NameType and a NameType without a name. Unlike a key of
// unknown name, such an attribute is taken by no updater.
const QName* attributeNameOf(const NameValuePairType& attribute) {
  const auto* name = dyn_cast<NameType>(attribute.name);
  return name != nullptr ? name->value : nullptr;
}

// The candidates of one rewrite (the property or attribute updaters of a list, in list order) and
// the search for the first of them that selects a name. Past a few candidates the search goes
// through an index by local name, with the nameless candidates (which take every name) in a list
// of their own; the two are merged in list order, so the first accepting candidate is the one a
// scan in list order finds, and n names against n candidates cost n lookups rather than n².
class CandidateIndex {
 public:
  // With 7 candidates the map and the lists stay empty and firstSelecting scans; with 8 they are
  // filled and it uses them.
  static constexpr size_t INDEXED_FROM = 8;

  // `names`: the candidates' names in list order, null for a nameless candidate.
  explicit CandidateIndex(std::vector<const QName*> names) : names_(std::move(names)) {
    if (names_.size() < INDEXED_FROM)
      return;
    indexed_ = true;
    next_.assign(names_.size(), -1);
    byName_.reserve(names_.size());
    for (size_t i = 0; i < names_.size(); ++i) {
      const auto position = static_cast<int32_t>(i);
      if (names_[i] == nullptr) {
        nameless_.push_back(position);
        continue;
      }
      // The map's keys are views into the candidates' names, so those names have to outlive the
      // index.
      auto [it, fresh] = byName_.try_emplace(utils::TextView(names_[i]->name), position, position);
      // A local name met again is linked behind the last candidate of its chain, which keeps each
      // chain in list order. With the same name at 0, 3 and 5, next_[0] becomes 3, next_[3]
      // becomes 5, and next_[5] stays -1 and ends the chain.
      if (!fresh) {
        next_[static_cast<size_t>(it->second.last)] = position;
        it->second.last = position;
      }
    }
  }

  bool empty() const { return names_.empty(); }

  // The position of the first candidate that selects `name` (QName::selectedBy with the name as
  // receiver); -1 when none does.
  int32_t firstSelecting(const QName& name) const {
    if (!indexed_) {
      for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == nullptr || name.selectedBy(*names_[i]))
          return static_cast<int32_t>(i);
      return -1;
    }
    // The map only narrows the search to candidates of the same local name; selectedBy still
    // decides on each. The answer equals that of the plain scan only as long as selectedBy refuses
    // candidates whose local name differs.
    auto found = byName_.find(utils::TextView(name.name));
    int32_t named = found != byName_.end() ? found->second.first : -1;
    size_t nameless = 0;
    // Each round looks at the lower of the next named and the first nameless position. With
    // same-named candidates at 2 and 6 and a nameless one at 4, 2 is tried first; if it is
    // refused, the chain moves to 6 and 4 is answered. `nameless` is not advanced, because a
    // nameless candidate ends the search at once.
    while (named >= 0 || nameless < nameless_.size()) {
      if (named < 0 || (nameless < nameless_.size() && nameless_[nameless] < named))
        return nameless_[nameless];
      if (name.selectedBy(*names_[static_cast<size_t>(named)]))
        return named;
      named = next_[static_cast<size_t>(named)];
    }
    return -1;
  }

 private:
  // Still needed once the index is built, since the indexed search also compares whole names.
  std::vector<const QName*> names_;
  bool indexed_ = false;
  // The first and the last candidate of each local name; each links to the next of its name.
  struct Chain {
    // try_emplace builds the value with parentheses from two positions, which an aggregate without
    // this constructor accepts only from C++20 on.
    Chain(int32_t first, int32_t last) : first(first), last(last) {}
    int32_t first;
    int32_t last;
  };
  std::unordered_map<utils::TextView, Chain> byName_;
  // By candidate position, the next candidate of the same local name, or -1 at the end of a chain;
  // filled only when indexed.
  std::vector<int32_t> next_;
  std::vector<int32_t> nameless_; // the nameless candidates, in order
};

// List order is kept because the first match wins and because callers use positions in this
// result.
template <class T> std::vector<T*> updatersOfKind(const UpdaterList& updaters) {
  std::vector<T*> found;
  for (TypeUpdater* updater : updaters)
    if (T* typed = updaterAs<T>(updater))
      found.push_back(typed);
  return found;
}

// Each property goes to at most one candidate, the first that selects it, while one candidate may
// take several properties. Forced candidates left without a property are appended in list order:
// an object with a and b under a forced `.c` gets c as its third property. Updaters of other kinds
// have no effect on an object.
ObjectType* updateObject(const ObjectType& object, const UpdaterList& updaters, BranchTyping branchType) {
  const std::vector<ObjectFieldUpdater*> candidates = updatersOfKind<ObjectFieldUpdater>(updaters);
  std::vector<const QName*> names;
  names.reserve(candidates.size());
  for (const ObjectFieldUpdater* candidate : candidates)
    names.push_back(candidate->maybeQName);
  // Built in candidate order, so a position it answers is valid in `candidates` and `matched` as
  // well.
  const CandidateIndex index(std::move(names));
  std::vector<bool> matched(candidates.size(), false);

  PropertyList properties;
  properties.reserve(object.properties.size());
  for (KeyValuePairType* property : object.properties) {
    int32_t chosen = -1;
    const KeyName key = keyNameOf(*property);
    // A key of unknown name would be accepted by any candidate, so the first one takes it; the
    // check for an empty index keeps that 0 from pointing into an empty list.
    if (key.known && !index.empty())
      chosen = key.name == nullptr ? 0 : index.firstSelecting(*key.name);
    if (chosen < 0) {
      properties.push_back(property);
      continue;
    }
    const auto at = static_cast<size_t>(chosen);
    properties.push_back(UpdaterDispatcher::update(*candidates[at], *property, branchType));
    // This also holds for a key of unknown name: a forced first candidate that took it creates no
    // property of its own.
    matched[at] = true;
  }
  // Has to wait until all properties are seen, since a later one could still match a forced
  // candidate.
  for (size_t i = 0; i < candidates.size(); ++i)
    if (!matched[i] && candidates[i]->forceCreate())
      properties.push_back(UpdaterDispatcher::createKVP(*candidates[i], branchType));
  ObjectType* rewritten = ObjectType::create(std::move(properties), object.close, object.ordered);
  TarnelTypeCloneHelper::copyAdditionalTypeInformation(&object, rewritten);
  return rewritten;
}

// Works on attributes as updateObject works on properties, and is reached when update dispatches a
// property's key. The key's own name is carried over, and a new key is made even when there are no
// candidates.
KeyType* updateKey(const KeyType& key, const UpdaterList& updaters, BranchTyping branchType) {
  const std::vector<AttributeFieldUpdater*> candidates = updatersOfKind<AttributeFieldUpdater>(updaters);
  std::vector<const QName*> names;
  names.reserve(candidates.size());
  for (const AttributeFieldUpdater* candidate : candidates)
    names.push_back(&candidate->attributeName);
  const CandidateIndex index(std::move(names));
  std::vector<bool> matched(candidates.size(), false);

  AttributeList attributes;
  attributes.reserve(key.attrs.size());
  for (NameValuePairType* attribute : key.attrs) {
    const QName* name = attributeNameOf(*attribute);
    const int32_t chosen = name != nullptr ? index.firstSelecting(*name) : -1;
    if (chosen < 0) {
      attributes.push_back(attribute);
      continue;
    }
    const auto at = static_cast<size_t>(chosen);
    attributes.push_back(UpdaterDispatcher::update(*candidates[at], *attribute, branchType));
    matched[at] = true;
  }
  for (size_t i = 0; i < candidates.size(); ++i)
    if (!matched[i] && candidates[i]->forceCreate())
      attributes.push_back(UpdaterDispatcher::createNameValuePair(*candidates[i], branchType));
  return KeyType::create(key.name, std::move(attributes));
}

ArrayType* updateArray(const ArrayType& array, const UpdaterList& updaters, BranchTyping branchType) {
  TypeList elements;
  for (TypeUpdater* updater : updaters)
    if (updater->kind() == UpdaterKind::IndexField)
      elements.push_back(UpdaterDispatcher::dispatchUpdate(array.of, updater->children(), branchType));
  // An index updater does not tell which element changes, so the old element type has to stay
  // possible: an array of Number whose `[0]` is set to String becomes an array of String or
  // Number. Without an index updater the old type is the only entry.
  elements.push_back(array.of);
  return ArrayType::create(helper().unify(elements));
}

// The union of the terminals' types for the value; `allConditional` tells whether every terminal
// has a condition.
TarnelType* terminalTypes(const std::vector<TerminalNodeUpdater*>& terminals, TarnelType* selected,
                          BranchTyping branchType, bool& allConditional) {
  TypeList types;
  types.reserve(terminals.size());
  // An empty list would leave this true, but both callers come here with at least one terminal.
  allConditional = true;
  for (const TerminalNodeUpdater* terminal : terminals) {
    // A created value is typed as if the old value were a plain Null, one of its own per case.
    TarnelType* value = selected != nullptr ? selected : NullType::create();
    types.push_back(UpdaterDispatcher::update(*terminal, value, branchType));
    allConditional = allConditional && terminal->conditional;
  }
  return helper().unify(types);
}

} // namespace

TarnelType* UpdaterDispatcher::dispatchUpdate(TarnelType* type, const UpdaterList& updaters,
                                              BranchTyping branchType) {
  TypeDepthGuard depth;
  if (isa<ReferenceType>(type)) {
    // An alias cycle has no type to follow to: it is rewritten as it is.
    if (TarnelType* resolved = resolveReferenceChain(type))
      type = resolved;
  }
  // Members are rewritten one by one, so a case that ends at a value of type String or Number is
  // typed twice, first for String and then for Number, and the two results are unified.
  if (const auto* union_ = dyn_cast<UnionType>(type)) {
    TypeList members;
    members.reserve(union_->of.size());
    for (TarnelType* member : union_->of)
      members.push_back(dispatchUpdate(member, updaters, branchType));
    TarnelType* unified = helper().unify(members);
    // A union is new; a single member left may be a type the walk did not make, so the union's
    // information goes onto a copy of it.
    if (!isa<UnionType>(unified)) {
      unified = TarnelTypeCloneHelper::clone(unified, parser::location::TarnelLocation::unknown());
      // When even the clone may not be written to, it is returned without the union's information.
      if (!isWritable(unified))
        return unified;
    }
    TarnelTypeCloneHelper::copyAdditionalTypeInformation(union_, unified);
    return unified;
  }
  // An intersection that reduces to another kind of type is dispatched again as that type, which
  // may itself be a union or an object. Only one that stays an intersection is rewritten member by
  // member.
  if (const auto* intersection = dyn_cast<IntersectionType>(type)) {
    TarnelType* resolved = helper().resolveIntersection(intersection->of);
    const auto* still = dyn_cast<IntersectionType>(resolved);
    if (still == nullptr)
      return dispatchUpdate(resolved, updaters, branchType);
    TypeList members;
    members.reserve(still->of.size());
    for (TarnelType* member : still->of)
      members.push_back(dispatchUpdate(member, updaters, branchType));
    IntersectionType* rewritten = IntersectionType::create(std::move(members));
    TarnelTypeCloneHelper::copyAdditionalTypeInformation(still, rewritten);
    return rewritten;
  }
  // The answer is the rewritten `top`, not the parameter, and cases ending here are typed with
  // `top` as the selected type. A parameter without a `top` goes on as a plain type.
  if (const auto* parameter = dyn_cast<TypeParameter>(type);
      parameter != nullptr && parameter->top != nullptr)
    return dispatchUpdate(parameter->top, updaters, branchType);

  const std::vector<TerminalNodeUpdater*> terminals = updatersOfKind<TerminalNodeUpdater>(updaters);
  if (terminals.empty())
    return doUpdate(type, updaters, branchType);
  bool allConditional = true;
  TarnelType* cases = terminalTypes(terminals, type, branchType, allConditional);
  // A case without a condition leaves no way for the old value to survive, so the deeper steps are
  // not walked and their cases are not typed for this value. If each case has a condition, all may
  // fail, and the value as the deeper steps leave it joins the union: a Number whose only,
  // conditional case gives String becomes Number or String.
  if (!allConditional)
    return cases;
  return helper().unify({doUpdate(type, updaters, branchType), cases});
}

// Steps that do not fit the type's shape change nothing: `.name` on a String answers the same
// type, even when forced, because this walk starts creating parts only from updateObject and
// updateKey.
TarnelType* UpdaterDispatcher::doUpdate(TarnelType* type, const UpdaterList& updaters,
                                        BranchTyping branchType) {
  TypeDepthGuard depth;
  if (const auto* object = dyn_cast<ObjectType>(type))
    return updateObject(*object, updaters, branchType);
  if (const auto* key = dyn_cast<KeyType>(type))
    return updateKey(*key, updaters, branchType);
  if (const auto* array = dyn_cast<ArrayType>(type))
    return updateArray(*array, updaters, branchType);
  return type;
}

// Types a value that is not there yet, using forced updaters only. It calls itself through
// doCreate until a terminal ends the path: a forced `.a.b` missing from an object gives a property
// a whose value is an object with the property b.
TarnelType* UpdaterDispatcher::create(const UpdaterList& updaters, BranchTyping branchType) {
  TypeDepthGuard depth;
  std::vector<TypeUpdater*> forced;
  std::vector<TerminalNodeUpdater*> terminals;
  for (TypeUpdater* updater : updaters) {
    if (!updater->forceCreate())
      continue;
    forced.push_back(updater);
    if (auto* terminal = updaterAs<TerminalNodeUpdater>(updater))
      terminals.push_back(terminal);
  }
  if (terminals.empty())
    return doCreate(updaters, branchType);
  bool allConditional = true;
  TarnelType* cases = terminalTypes(terminals, nullptr, branchType, allConditional);
  // Deeper steps count only if each terminal has a condition and some forced updater is not a
  // terminal. Without the size test, doCreate would find nothing to build for a list of terminals
  // and add its fallback Null to the union.
  if (!allConditional || terminals.size() == forced.size())
    return cases;
  return helper().unify({doCreate(updaters, branchType), cases});
}

TarnelType* UpdaterDispatcher::doCreate(const UpdaterList& updaters, BranchTyping branchType) {
  TypeDepthGuard depth;
  PropertyList properties;
  TypeList elements;
  for (TypeUpdater* updater : updaters) {
    // Only forced updaters create: the caller's list is the forced part of a list.
    if (!updater->forceCreate())
      continue;
    if (const auto* property = updaterAs<ObjectFieldUpdater>(updater))
      properties.push_back(createKVP(*property, branchType));
    else if (updater->kind() == UpdaterKind::IndexField)
      elements.push_back(create(updater->children(), branchType));
  }
  // The two false arguments leave the created object neither closed nor ordered.
  TarnelType* object = properties.empty() ? nullptr : ObjectType::create(std::move(properties), false, false);
  TarnelType* array = elements.empty() ? nullptr : ArrayType::create(helper().unify(elements));
  // One value cannot be both, so property and index steps side by side give a union of the object
  // and the array.
  if (object != nullptr && array != nullptr)
    return helper().unify({object, array});
  if (object != nullptr)
    return object;
  if (array != nullptr)
    return array;
  // Reached when the list holds no forced property or index step; terminals and attribute updaters
  // add nothing here.
  return NullType::create();
}

// Attribute steps that are not forced are left out, so a created key carries only attributes that
// a forced path names.
AttributeList UpdaterDispatcher::createAttributes(const UpdaterList& updaters, BranchTyping branchType) {
  AttributeList attributes;
  for (TypeUpdater* updater : updaters)
    if (const auto* attribute = updaterAs<AttributeFieldUpdater>(updater);
        attribute != nullptr && updater->forceCreate())
      attributes.push_back(createNameValuePair(*attribute, branchType));
  return attributes;
}

// Gives for a single pair the rule that updateObject applies through CandidateIndex: a null name
// on either side matches. A change to the rule has to be made in both places, or they disagree on
// who takes a key.
bool UpdaterDispatcher::accepts(const ObjectFieldUpdater& updater, const KeyValuePairType& property) {
  const KeyName key = keyNameOf(property);
  if (!key.known)
    return false;
  if (updater.maybeQName == nullptr || key.name == nullptr)
    return true;
  return key.name->selectedBy(*updater.maybeQName);
}

// There is no nameless match here: the updater holds its name by reference, and an attribute
// without a readable name is refused.
bool UpdaterDispatcher::accepts(const AttributeFieldUpdater& updater, const NameValuePairType& attribute) {
  const QName* name = attributeNameOf(attribute);
  return name != nullptr && name->selectedBy(updater.attributeName);
}

KeyValuePairType* UpdaterDispatcher::update(const ObjectFieldUpdater& updater,
                                            const KeyValuePairType& property, BranchTyping branchType) {
  TarnelType* value = dispatchUpdate(property.value, updater.valueUpdaters(), branchType);
  // This list holds attribute updaters only, so no case is typed for the key itself; the key just
  // has its attributes rewritten.
  TarnelType* key = dispatchUpdate(property.key, updater.attributeUpdaters(), branchType);
  // A forced step makes sure the property is there, so its optional mark is dropped.
  const bool optional = updater.forceCreate() ? false : property.optional;
  // A repeated property can occur more than once and `.name` does not select all occurrences, so
  // the old value type stays beside the new one. A repeated Number set to String becomes String or
  // Number through `.name`, but String alone through `.*name`.
  if (property.repeated && !updater.multiSelection)
    value = helper().unify({value, property.value});
  return KeyValuePairType::create(key, value, optional, property.repeated);
}

NameValuePairType* UpdaterDispatcher::update(const AttributeFieldUpdater& updater,
                                             const NameValuePairType& attribute, BranchTyping branchType) {
  return NameValuePairType::create(
      attribute.name, dispatchUpdate(attribute.value, updater.children(), branchType), attribute.optional);
}

TarnelType* UpdaterDispatcher::update(const TerminalNodeUpdater& terminal, TarnelType* selected,
                                      BranchTyping branchType) {
  // The callback knows a case by its position written as text, "0" for the first one.
  const utils::Text branchId = utils::toText(terminal.branchIndex);
  TarnelType* type = branchType(branchId, selected);
  // A case that gets no type leaves the selected type standing, so terminalTypes does not put a
  // null into its union. For a created value that is the Null made there.
  return type != nullptr ? type : selected;
}

KeyValuePairType* UpdaterDispatcher::createKVP(const ObjectFieldUpdater& updater, BranchTyping branchType) {
  KeyType* key = KeyType::create(NameType::create(updater.maybeQName),
                                 createAttributes(updater.attributeUpdaters(), branchType));
  // A forced step creates one property that is certain to be there, hence neither optional nor
  // repeated.
  return KeyValuePairType::create(key, create(updater.valueUpdaters(), branchType), false, false);
}

// The children go through create, so a case ending at a missing attribute is typed with Null as
// the old value, as for a missing property.
NameValuePairType* UpdaterDispatcher::createNameValuePair(const AttributeFieldUpdater& updater,
                                                          BranchTyping branchType) {
  return NameValuePairType::create(NameType::create(&updater.attributeName),
                                   create(updater.children(), branchType), false);
}

} // namespace korvane::ts::updaters
