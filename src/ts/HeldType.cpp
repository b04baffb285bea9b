/*
 * Ties a type pointer to the lifetime of its store: the store's kind decides whether a holder may
 * be made, and a shared_ptr aliasing the store's owner carries the result.
 */
#include "ts/HeldType.h"

#include <stdexcept>

#include "ts/TarnelType.h"
#include "ts/TypeStore.h"

namespace korvane::ts {

HeldType holdType(TarnelType& type) {
  TypeStore& store = type.store();
  switch (store.kind()) {
  case TypeStore::Kind::Static:
    // Never released: the holder needs no share (an alias of an empty owner).
    return HeldType(std::shared_ptr<TarnelType>(std::shared_ptr<void>(), &type));
  case TypeStore::Kind::Request:
    throw std::logic_error(
        "a type of a request's store cannot be held: the store goes with the request's arena; make the type in a "
        "store from TypeStore::makeShared");
  case TypeStore::Kind::Shared:
    break;
  }
  // weak_from_this is empty when no shared_ptr owns the store, so lock() gives null here instead
  // of throwing as shared_from_this would.
  std::shared_ptr<TypeStore> owner = store.weak_from_this().lock();
  if (owner == nullptr)
    throw std::logic_error(
        "a type of a store owned elsewhere cannot be held; make the type in a store from TypeStore::makeShared");
  return HeldType(std::shared_ptr<TarnelType>(std::move(owner), &type));
}

bool HeldType::equals(const HeldType& other) const {
  return type_->equals(other.type_.get());
}

} // namespace korvane::ts
