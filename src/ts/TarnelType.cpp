/*
 * Holds what type values have in common: identity, cached hash, text and attributes. A value
 * remembers the store and scope it was created in; attribute setters check against them that it
 * may still be written, and allocate labels and metadata holders in that same store. Equality and
 * hashing settle plain kinds here and leave the others to fieldsEqual and fieldsHash. References
 * differ in metadata: without a holder of their own, they answer from the types they lead to.
 */
#include "ts/TarnelType.h"

#include <stdexcept>
#include <string>

#include "parser/ast/AstNode.h"
#include "parser/location/TarnelLocation.h"
#include "ts/TypeHash.h"
#include "ts/TypeLimits.h"
#include "ts/TypeStore.h"
#include "utils/TarnelTypeEmitter.h"

namespace korvane::ts {

namespace {

// Indexed by the numeric value of TypeKind without a bound check, so the order of entries here and
// in KIND_FAMILIES must match the enum.
constexpr utils::TextView KIND_NAMES[] = {
#define KORVANE_TYPE(Class, Families) u## #Class,
#include "ts/TypeKinds.def"
#undef KORVANE_TYPE
};

using namespace typefamily;
constexpr uint32_t KIND_FAMILIES[] = {
#define KORVANE_TYPE(Class, Families) (Families),
#include "ts/TypeKinds.def"
#undef KORVANE_TYPE
};

const MetadataList EMPTY_METADATA;
const MetadataConstraintList EMPTY_CONSTRAINTS;

// Marks a stored hash as present, above its 32 bits. A hash of 0 is stored as 0x100000000 and
// stays distinct from 0, which means not computed yet.
constexpr uint64_t HASH_PRESENT = uint64_t{1} << 32;

} // namespace

utils::TextView typeKindName(TypeKind kind) {
  return KIND_NAMES[static_cast<size_t>(kind)];
}
uint32_t typeKindFamilies(TypeKind kind) {
  return KIND_FAMILIES[static_cast<size_t>(kind)];
}

void throwProductIndex(int index) {
  throw std::out_of_range(std::to_string(index));
}

// The store and serial are fixed here, so the right TypeStoreScope must be open before a value is
// created. The location starts as the shared unknown one, which lets location() return a reference
// without a null check.
TarnelType::TarnelType(TypeKind kind)
    : store_(&TypeStoreScope::currentStore()), scopeSerial_(TypeStoreScope::currentSerial()),
      location_(reinterpret_cast<uintptr_t>(&parser::location::TarnelLocation::unknown())), kind_(kind) {}

namespace {
// Set in location_ when it holds a node (nodes and locations are at least 8-byte aligned).
constexpr uintptr_t kNodeLocation = 1;
// Alignment above 1 leaves the lowest address bit free for the tag: a node at 0x1000 is held as
// 0x1001, and location() masks the bit off before it uses the pointer.
static_assert(alignof(parser::ast::AstNode) > kNodeLocation &&
              alignof(parser::location::TarnelLocation) > kNodeLocation);
} // namespace

const parser::location::TarnelLocation& TarnelType::location() const {
  if ((location_ & kNodeLocation) == 0)
    return *reinterpret_cast<const parser::location::TarnelLocation*>(location_);
  // A published tree has made its nodes' location objects already, so a value read by several
  // threads only reads its node here.
  return reinterpret_cast<const parser::ast::AstNode*>(location_ & ~kNodeLocation)->location();
}

// ---- identity ----

bool TarnelType::equals(const TarnelType* other) const {
  if (other == this)
    return true;
  if (other == nullptr || other->kind_ != kind_)
    return false;
  // Plain types have no fields to compare, so the same kind is enough.
  if (is(Plain))
    return true;
  TypeDepthGuard guard;
  return fieldsEqual(*other);
}

int32_t TarnelType::hashCode() const {
  if (cachesHash_) {
    // Relaxed order is enough because the hash and its presence bit travel in one word; nothing
    // else is read on the strength of it.
    uint64_t cached = hash_.load(std::memory_order_relaxed);
    if (cached != 0)
      return static_cast<int32_t>(static_cast<uint32_t>(cached));
  }
  int32_t h;
  if (is(Plain)) {
    h = static_cast<int32_t>(hashing::textHash(productPrefix()));
  } else {
    TypeDepthGuard guard;
    h = fieldsHash();
  }
  // Every thread computes the same value, so a race only repeats the work.
  if (cachesHash_)
    hash_.store(HASH_PRESENT | static_cast<uint32_t>(h), std::memory_order_relaxed);
  return h;
}

// The default looks at the product prefix alone. Values that differ only in fields then share a
// hash, and equals has to tell them apart.
int32_t TarnelType::fieldsHash() const {
  return static_cast<int32_t>(hashing::textHash(productPrefix()));
}

// Two nulls are equal; a null and a type are not, whichever side the null is on, since equals
// answers false for null.
bool optionalTypeEquals(const TarnelType* a, const TarnelType* b) {
  return a == nullptr ? b == nullptr : a->equals(b);
}
// Null hashes to a fixed 0, which keeps the hash in step with optionalTypeEquals.
uint32_t optionalTypeHash(const TarnelType* t) {
  return t == nullptr ? 0u : static_cast<uint32_t>(t->hashCode());
}

// ---- product view and text ----

ProductElement TarnelType::productElement(int index) const {
  // The default has no element to give, so every index throws.
  throwProductIndex(index);
}

// productArity and productElement must agree, because an index that productElement rejects throws
// out of this loop.
std::vector<ProductElement> TarnelType::productIterator() const {
  std::vector<ProductElement> out;
  const int n = productArity();
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    out.push_back(productElement(i));
  return out;
}

utils::Text TarnelType::toString() const {
  return toString(utils::TarnelTypeEmitterConfig::defaultText());
}

utils::Text TarnelType::toString(const utils::TarnelTypeEmitterConfig& config) const {
  return utils::TarnelTypeEmitter(config).toString(*this, false);
}

utils::Text TarnelType::toString(bool prettyPrint, bool nameOnly) const {
  return utils::TarnelTypeEmitter::toString(*this, prettyPrint, nameOnly, true);
}

// ---- attributes ----

void TarnelType::checkWritable() const {
#ifndef NDEBUG
  if (!isWritable(this))
    throw std::logic_error("a published type value of a shared store was written");
#endif
}

void TarnelType::checkField(const TarnelType* field) {
  // A hash depends on the hashes of its fields, so one field that may not cache stops its holder
  // from caching too. The flag is only ever cleared here; a later field that caches does not set
  // it again.
  if (field != nullptr && !field->cachesHash_)
    cachesHash_ = false;
#ifndef NDEBUG
  // Only this direction is refused: a value in a request store may point at shared ones.
  if (field != nullptr && !store_->isRequest() && field->store_->isRequest())
    throw std::logic_error("a type value of a shared store points into a request store");
#endif
}

// For a copy that has the same fields as the source, so the caching flag and the hash hold for
// both. If the source has not computed its hash, the copied 0 makes this value compute its own on
// first use.
void TarnelType::takeFieldFactsOf(const TarnelType& source) {
#ifndef NDEBUG
  // The copy shares the source's field lists, which live in the source's store.
  if (!store_->isRequest() && source.store_->isRequest())
    throw std::logic_error("a type value of a shared store points into a request store");
#endif
  cachesHash_ = source.cachesHash_;
  if (cachesHash_)
    hash_.store(source.hash_.load(std::memory_order_acquire), std::memory_order_relaxed);
}

std::optional<utils::TextView> TarnelType::label() const {
  if (label_ != nullptr)
    return utils::TextView(*label_);
  return defaultLabel();
}

// A value without a holder answers with a shared empty list, so callers cannot tell it from one
// with an empty holder. References do make that difference, through rawMetadata.
const MetadataList& TarnelType::metadata() const {
  return metadata_ != nullptr ? *metadata_ : EMPTY_METADATA;
}

const MetadataConstraintList& TarnelType::metadataConstraints() const {
  return metadataConstraints_ != nullptr ? *metadataConstraints_ : EMPTY_CONSTRAINTS;
}

TarnelType* TarnelType::label(utils::TextView text) {
  checkWritable();
  // The text is copied into the value's own store, so the caller's view may end after the call.
  label_ = store_->make<utils::Text>(text);
  return this;
}

TarnelType* TarnelType::label(std::optional<utils::TextView> text) {
  if (text)
    return label(*text);
  checkWritable();
  // Clearing the own label makes label() fall back to defaultLabel().
  label_ = nullptr;
  return this;
}

TarnelType* TarnelType::withOptional(bool optional) {
  checkWritable();
  optional_ = optional;
  return this;
}

// Keeps the address, not a copy, so the location must outlive this value.
TarnelType* TarnelType::withLocation(const parser::location::TarnelLocation& location) {
  checkWritable();
  location_ = reinterpret_cast<uintptr_t>(&location);
  return this;
}

// Keeps the tagged node address; the node is asked for its location only when location() is
// called, so it must outlive this value.
TarnelType* TarnelType::withLocationOf(const parser::ast::AstNode& node) {
  checkWritable();
  location_ = reinterpret_cast<uintptr_t>(&node) | kNodeLocation;
  return this;
}

TarnelType* TarnelType::withMetadata(const Metadata* entry) {
  checkWritable();
  if (metadata_ == nullptr)
    metadata_ = store_->make<MetadataList>();
  metadata_->push_back(entry);
  return this;
}

TarnelType* TarnelType::withMetadataConstraint(const MetadataConstraint* entry) {
  checkWritable();
  if (metadataConstraints_ == nullptr)
    metadataConstraints_ = store_->make<MetadataConstraintList>();
  metadataConstraints_->push_back(entry);
  return this;
}

// Replaces the holder, dropping entries it had. On a reference an empty holder still counts as its
// own, so metadata() answers with no entries instead of going on to the referenced type.
void TarnelType::markWithEmptyMetadata() {
  checkWritable();
  metadata_ = store_->make<MetadataList>();
}

void TarnelType::markWithEmptyMetadataConstraint() {
  checkWritable();
  metadataConstraints_ = store_->make<MetadataConstraintList>();
}

// Appends to what the target already has. The count is read once, so copying a list of two entries
// onto itself ends with four. An empty holder copies nothing and gives the target no holder.
void TarnelType::copyMetadataTo(TarnelType* target) const {
  if (metadata_ == nullptr)
    return;
  // Index loop: the target may be the receiver itself.
  for (size_t i = 0, n = metadata_->size(); i < n; ++i)
    target->withMetadata((*metadata_)[i]);
}

void TarnelType::copyMetadataConstraintsTo(TarnelType* target) const {
  if (metadataConstraints_ == nullptr)
    return;
  // Index and fixed count matter here as well, since the target may be this value and its list
  // grow during the loop.
  for (size_t i = 0, n = metadataConstraints_->size(); i < n; ++i)
    target->withMetadataConstraint((*metadataConstraints_)[i]);
}

void TarnelType::setParentKey(TarnelType* key) {
  checkWritable();
  // Runs before the assignment, so when a debug build throws, the old key is still in place.
  checkField(key);
  parentKey_ = key;
}

// Takes the list itself, not a copy: if two values hold the same list, withMetadata on one shows
// on both. Null removes the holder.
void TarnelType::setRawMetadata(MetadataList* list) {
  checkWritable();
  metadata_ = list;
}

void TarnelType::setRawMetadataConstraints(MetadataConstraintList* list) {
  checkWritable();
  metadataConstraints_ = list;
}

// ---- references ----

namespace {

// The type that answers for the metadata (or the metadata constraints) of a reference without a
// holder of its own: the first reference along its chain that has one, or the first type that is
// no reference; null on an alias cycle.
template <class Holder> TarnelType* referenceMetadataSource(const ReferenceType& reference, Holder holder) {
  // The walk starts behind the reference, as callers have already found its own holder null. For
  // R1 -> R2 -> Object it stops at R2 if R2 has a holder, otherwise at Object.
  return ReferenceType::followChain(reference.resolveType(), [&](const TarnelType* t) {
    return !isa<ReferenceType>(t) || (t->*holder)() != nullptr;
  });
}

const MetadataList kReferenceWithoutMetadata;
const MetadataConstraintList kReferenceWithoutMetadataConstraints;

} // namespace

void throwChainTooLong() {
  throw TypeNestingTooDeep();
}

const MetadataList& ReferenceType::metadata() const {
  if (rawMetadata() != nullptr)
    return *rawMetadata();
  const TarnelType* source = referenceMetadataSource(*this, &TarnelType::rawMetadata);
  if (source == nullptr)
    return kReferenceWithoutMetadata;
  // A reference is returned here only because it has a holder, so that can be read directly;
  // another type may have none, and metadata() covers that case.
  return isa<ReferenceType>(source) ? *source->rawMetadata() : source->metadata();
}

const MetadataConstraintList& ReferenceType::metadataConstraints() const {
  if (rawMetadataConstraints() != nullptr)
    return *rawMetadataConstraints();
  const TarnelType* source = referenceMetadataSource(*this, &TarnelType::rawMetadataConstraints);
  if (source == nullptr)
    return kReferenceWithoutMetadataConstraints;
  return isa<ReferenceType>(source) ? *source->rawMetadataConstraints() : source->metadataConstraints();
}

// Without an own holder, the entries are copied only to a target that is no reference. A reference
// as target is left alone, since a holder on it would stop it from answering through its own
// chain. The qualified calls to TarnelType::copyMetadataTo bypass this override and copy just the
// holder.
void ReferenceType::copyMetadataTo(TarnelType* target) const {
  if (rawMetadata() != nullptr) {
    TarnelType::copyMetadataTo(target);
  } else if (!isa<ReferenceType>(target)) {
    if (const TarnelType* source = referenceMetadataSource(*this, &TarnelType::rawMetadata)) {
      // A reference with a holder of its own copies that holder, as it would copying itself.
      if (isa<ReferenceType>(source))
        source->TarnelType::copyMetadataTo(target);
      else
        source->copyMetadataTo(target);
    }
  }
}

// Decided apart from the metadata: a reference can have its own metadata and still take its
// constraints from further along the chain.
void ReferenceType::copyMetadataConstraintsTo(TarnelType* target) const {
  if (rawMetadataConstraints() != nullptr) {
    TarnelType::copyMetadataConstraintsTo(target);
  } else if (!isa<ReferenceType>(target)) {
    if (const TarnelType* source = referenceMetadataSource(*this, &TarnelType::rawMetadataConstraints)) {
      if (isa<ReferenceType>(source))
        source->TarnelType::copyMetadataConstraintsTo(target);
      else
        source->copyMetadataConstraintsTo(target);
    }
  }
}

// Values in a request store stay writable. A value in a shared store is writable only while the
// scope it was created in is open, so the entries of the built-in type table are closed to writing
// once their builder has returned.
bool isWritable(const TarnelType* type) {
  return type->store_->isRequest() || TypeStoreScope::isOpen(type->scopeSerial_);
}

} // namespace korvane::ts
