/*
 * Makes references to named types and property selections, and finds their targets only when
 * asked. resolveType calls the value's TypeRef, which returns its cached target or computes one
 * and publishes it; typeName and nameIdentifier follow the same steps of load, compute and
 * publish. New values go to the current store, while results computed later go to the store of the
 * value that caches them. Equality and hashing take the TypeRef by identity, so they don't follow
 * it to the target.
 */
#include "ts/ReferenceTypes.h"

#include <type_traits>
#include <vector>

#include "parser/ast/NameIdentifier.h"
#include "parser/ast/structure/KeyNodes.h"
#include "parser/location/TarnelLocation.h"
#include "ts/CombinationTypes.h"
#include "ts/PlainTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TarnelTypeCloneHelper.h"
#include "ts/TypeHash.h"
#include "ts/TypeLimits.h"
#include "ts/TypeStore.h"
#include "utils/TarnelTypeEmitter.h"

namespace korvane::ts {

using parser::ast::NameIdentifier;
using parser::ast::NamespaceNode;
using parser::location::TarnelLocation;

namespace {

// Publishes a value computed on first use: the first one stored wins and every caller gets it.
template <class T> T* publish(std::atomic<T*>& slot, std::type_identity_t<T>* computed) {
  // The exchange succeeds only while the slot is null, so a slot changes at most once. Release
  // order on success lets a thread that loads the pointer with acquire see the finished object
  // behind it.
  T* expected = nullptr;
  if (slot.compare_exchange_strong(expected, computed, std::memory_order_acq_rel, std::memory_order_acquire))
    return computed;
  // The failed exchange has put the winner's pointer into expected. If two threads compute A and B
  // and A is stored first, both return A.
  return expected;
}

// A prefix written `ns` gives `ns#`; no prefix gives empty text, so callers can append the result
// without a test.
utils::Text prefixText(const NamespaceNode* prefix) {
  return prefix != nullptr ? prefix->prefix->name + u"#" : utils::Text();
}

bool optionalTypeListEquals(const TypeList* a, const TypeList* b) {
  // A null list equals only another null list. A name written without brackets therefore differs
  // from one with an empty `<>`.
  if (a == nullptr || b == nullptr)
    return a == b;
  if (a->size() != b->size())
    return false;
  for (size_t i = 0; i < a->size(); ++i)
    if (!optionalTypeEquals((*a)[i], (*b)[i]))
      return false;
  return true;
}

// Hashes element by element, matching optionalTypeListEquals, so that lists that compare equal
// also hash equal.
uint32_t optionalTypeListHash(const TypeList* list) {
  return list == nullptr ? 0u
                         : hashing::listHash(*list, [](const TarnelType* t) { return optionalTypeHash(t); });
}

} // namespace

TarnelType* resolveReferenceChain(TarnelType* type) {
  return ReferenceType::followChain(type, [](const TarnelType* t) { return !isa<ReferenceType>(t); });
}

// ---- TypeRef ----

TypeRef::TypeRef() : store_(&TypeStoreScope::currentStore()) {}

TarnelType* CachedTypeRef::ref() const {
  // Once the target is published, this load is the whole cost of a call.
  if (TarnelType* target = target_.load(std::memory_order_acquire))
    return target;
  // Several threads may get here together, so computeTarget can run more than once for one
  // TypeRef; the publish below settles which result is kept.
  TarnelType* computed;
  {
    // Computing a target may ask other references for theirs, which nests these calls; the guard
    // covers that nesting.
    TypeDepthGuard depth;
    // The create functions allocate in the current store. Without this scope the target would land
    // in the store the caller has open, which may not live as long as this TypeRef.
    TypeStoreScope scope(store());
    computed = computeTarget();
  }
  return publish(target_, computed);
}

DefaultTypeReference* DefaultTypeReference::create(const NameIdentifier* refName,
                                                   const TypeList* maybeTypeArguments,
                                                   TarnelTypeReferenceResolver* referenceResolver) {
  return TypeStoreScope::currentStore().make<DefaultTypeReference>(refName, maybeTypeArguments,
                                                                   referenceResolver);
}

TarnelType* DefaultTypeReference::computeTarget() const {
  TarnelType* declared = referenceResolver->resolveType(*refName, maybeTypeArguments);
  // The cache uses null for "not computed yet", so an unknown name must still yield an object; a
  // null result would be computed again on every call.
  if (declared == nullptr)
    return AnyType::create();
  // The declared value is never handed out: attributes set on the target stay off it.
  return TarnelTypeCloneHelper::clone(declared, *refName);
}

TypeSelectorReference* TypeSelectorReference::create(const NamespaceNode* nsPrefix, utils::TextView refName,
                                                     ReferenceType* referencedType,
                                                     const parser::ast::AstNode* refNode,
                                                     TarnelTypeReferenceResolver* referenceResolver) {
  return TypeStoreScope::currentStore().make<TypeSelectorReference>(nsPrefix, refName, referencedType,
                                                                    refNode, referenceResolver);
}

PlaceholderTypeReference* PlaceholderTypeReference::create(const TarnelTypePair& key) {
  return TypeStoreScope::currentStore().make<PlaceholderTypeReference>(key);
}

TarnelType* PlaceholderTypeReference::ref() const {
  // Nothing is computed here, unlike in CachedTypeRef: the target is there only after fill has
  // run.
  TarnelType* target = target_.load(std::memory_order_acquire);
  // The key's text is chosen by its shape: a null right side prints the single type, otherwise the
  // pair is printed.
  if (target == nullptr)
    recursion::throwMissingResult(key_.right == nullptr ? key_.left->toString() : key_.toString());
  return target;
}

// ---- SimpleReferenceType ----

SimpleReferenceType::SimpleReferenceType(const NameIdentifier* refName, const TypeList* typeParams,
                                         TypeRef* typeRef)
    : ReferenceType(KIND), refName(refName), typeParams(typeParams), typeRef(typeRef) {
  if (typeParams != nullptr)
    for (const TarnelType* t : *typeParams)
      checkField(t);
}

SimpleReferenceType* SimpleReferenceType::create(const NameIdentifier* refName, const TypeList* typeParams,
                                                 TypeRef* typeRef) {
  return TypeStoreScope::currentStore().make<SimpleReferenceType>(refName, typeParams, typeRef);
}

// The clone starts with an empty name cache, but a target found through either value is seen by
// both because they share the TypeRef.
TarnelType* SimpleReferenceType::cloneType() const {
  return create(refName, typeParams, typeRef);
}

ProductElement SimpleReferenceType::productElement(int index) const {
  switch (index) {
  case 0:
    return static_cast<const parser::ast::AstNode*>(refName);
  case 1:
    // An absent list is reported as monostate, which keeps it distinct from a present but empty
    // one.
    return typeParams != nullptr ? ProductElement(typeParams) : ProductElement(std::monostate{});
  case 2:
    return static_cast<const void*>(typeRef);
  default:
    throwProductIndex(index);
  }
}

const utils::Text& SimpleReferenceType::typeName() const {
  if (const utils::Text* name = typeName_.load(std::memory_order_acquire))
    return *name;
  // Starts from the bare name; the loader is added only in referenceName. `Pair` with arguments
  // String and Number becomes `Pair<String, Number>`.
  utils::Text text = refName->name;
  if (typeParams != nullptr) {
    // Printing an argument can lead back here when it is itself a reference with arguments, as in
    // `List<List<String>>`, so the depth is guarded.
    TypeDepthGuard depth;
    text += u"<";
    for (size_t i = 0; i < typeParams->size(); ++i) {
      if (i > 0)
        text += u", ";
      text += (*typeParams)[i]->toString(utils::TarnelTypeEmitterConfig::referenceArgument());
    }
    text += u">";
  }
  // Kept where the value lives, so a shared value's name is made once for every thread.
  return *publish(typeName_, store().make<utils::Text>(std::move(text)));
}

utils::Text SimpleReferenceType::referenceName() const {
  // A name `Foo` with loader `java` gives `java!Foo`.
  return refName->loader ? *refName->loader + u"!" + typeName() : typeName();
}

bool SimpleReferenceType::fieldsEqual(const TarnelType& other) const {
  // The cast needs the caller to have established that both values have this class.
  const auto& o = static_cast<const SimpleReferenceType&>(other);
  // Two references with the same name and arguments are still unequal when their TypeRefs are
  // different objects. The cheap pointer test comes first and the walk over the arguments last.
  return typeRef == o.typeRef && refName->name == o.refName->name && refName->loader == o.refName->loader &&
         optionalTypeListEquals(typeParams, o.typeParams);
}

// Covers the same fields as fieldsEqual; a field added to one must be considered in the other, or
// equal values could hash differently.
int32_t SimpleReferenceType::fieldsHash() const {
  return hashing::ProductHasher()
      .add(31u * hashing::textHash(refName->name) + hashing::optionalTextHash(refName->loader))
      .add(optionalTypeListHash(typeParams))
      .add(hashing::identityHash(typeRef))
      .finish();
}

// ---- TypeSelectorType ----

static_assert(std::is_trivially_destructible_v<TypeSelectorType> &&
              std::is_trivially_destructible_v<TypeSelectorReference>);

TypeSelectorType::TypeSelectorType(const NamespaceNode* refPrefix, utils::TextView refName,
                                   ReferenceType* referencedType, TypeRef* referenceResolver)
    : ReferenceType(KIND), refPrefix(refPrefix), refName(refName), referencedType(referencedType),
      referenceResolver(referenceResolver) {
  checkField(referencedType);
}

TypeSelectorType* TypeSelectorType::create(const NamespaceNode* refPrefix, utils::TextView refName,
                                           ReferenceType* referencedType, TypeRef* referenceResolver) {
  return TypeStoreScope::currentStore().make<TypeSelectorType>(refPrefix, refName, referencedType,
                                                               referenceResolver);
}

TarnelType* TypeSelectorType::cloneType() const {
  return create(refPrefix, refName, referencedType, referenceResolver);
}

ProductElement TypeSelectorType::productElement(int index) const {
  switch (index) {
  case 0:
    return refPrefix != nullptr ? ProductElement(static_cast<const parser::ast::AstNode*>(refPrefix))
                                : ProductElement(std::monostate{});
  case 1:
    // Copies the viewed characters, so the element does not depend on the lifetime of the text
    // behind refName.
    return utils::Text(refName);
  case 2:
    return static_cast<TarnelType*>(referencedType);
  case 3:
    return static_cast<const void*>(referenceResolver);
  default:
    throwProductIndex(index);
  }
}

// Prefix `ns` and name `name` give `.ns#name`; without a prefix the result is `.name`.
utils::Text TypeSelectorType::stepText() const {
  utils::Text text = u"." + prefixText(refPrefix);
  text += refName;
  return text;
}

// Both names below walk down to the first value that is not a selection (or, for the type name,
// to a selection whose name is made already) and append the steps back up: a chain of any length
// is named in one pass, without a call per step.
namespace {

// The selections from `top` down, and the value below the last one.
template <class StopAt>
const ReferenceType* collectSteps(const TypeSelectorType* top, std::vector<const TypeSelectorType*>& steps,
                                  StopAt&& stopAt) {
  const TypeSelectorType* at = top;
  while (true) {
    // Steps are stored from the top down and at least `top` is stored. For `a.b.c` the list holds
    // the steps for `c`, then `b`, and the result is the value for `a`, so callers must append in
    // reverse.
    steps.push_back(at);
    const auto* below = dyn_cast<TypeSelectorType>(static_cast<const TarnelType*>(at->referencedType));
    // With a stop test that holds, the returned value may itself be a selection; it is then left
    // out of the steps.
    if (below == nullptr || stopAt(below))
      return at->referencedType;
    at = below;
  }
}

} // namespace

utils::Text TypeSelectorType::referenceName() const {
  std::vector<const TypeSelectorType*> steps;
  // The test never stops early because typeName_ lacks the loader and cannot serve as the start of
  // this name. The base is thus no selection, and the call below does not re-enter this method.
  const ReferenceType* base = collectSteps(this, steps, [](const TypeSelectorType*) { return false; });
  utils::Text text = base->referenceName();
  for (auto step = steps.rbegin(); step != steps.rend(); ++step)
    text += (*step)->stepText();
  return text;
}

const utils::Text& TypeSelectorType::typeName() const {
  if (const utils::Text* name = typeName_.load(std::memory_order_acquire))
    return *name;
  std::vector<const TypeSelectorType*> steps;
  // If `a.b` is already named, naming `a.b.c.d` stops there and appends only `.c` and `.d`. Only
  // the value asked gets its name cached, not the steps between.
  const ReferenceType* base = collectSteps(this, steps, [](const TypeSelectorType* below) {
    return below->typeName_.load(std::memory_order_acquire) != nullptr;
  });
  // For a selection this returns the cached text the stop test has just seen, so it does not
  // recurse down the chain.
  utils::Text text = base->referenceTypeName();
  for (auto step = steps.rbegin(); step != steps.rend(); ++step)
    text += (*step)->stepText();
  // Kept where the value lives, so a shared value's name is made once for every thread.
  return *publish(typeName_, store().make<utils::Text>(std::move(text)));
}

const NameIdentifier* TypeSelectorType::nameIdentifier() const {
  if (const NameIdentifier* name = nameIdentifier_.load(std::memory_order_acquire))
    return name;
  // Uses the name with the loader, which typeName would drop.
  const utils::Text fqn = referenceName();
  // The node is built in the arena of this value's own store, so the cached pointer does not
  // outlive it.
  const NameIdentifier* made =
      store().withArena([&fqn](utils::Arena& arena) { return NameIdentifier::fromFQN(arena, fqn); });
  return publish(nameIdentifier_, made);
}

bool TypeSelectorType::fieldsEqual(const TarnelType& other) const {
  const auto& o = static_cast<const TypeSelectorType&>(other);
  // Prefixes match when both are absent, or when both are present and equal.
  const bool prefixesEqual = refPrefix == nullptr ? o.refPrefix == nullptr
                                                  : o.refPrefix != nullptr && refPrefix->equals(o.refPrefix);
  // The referenced type is compared last because that comparison can run down a whole chain of
  // selections.
  return referenceResolver == o.referenceResolver && prefixesEqual && refName == o.refName &&
         referencedType->equals(o.referencedType);
}

int32_t TypeSelectorType::fieldsHash() const {
  return hashing::ProductHasher()
      .add(refPrefix != nullptr ? hashing::fold(refPrefix->hash()) : 0u)
      .add(hashing::textHash(refName))
      .add(static_cast<uint32_t>(referencedType->hashCode()))
      .add(hashing::identityHash(referenceResolver))
      .finish();
}

} // namespace korvane::ts
