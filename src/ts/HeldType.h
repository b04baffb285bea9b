// A type value held together with a share in the store it lives in.
//
// Type values are plain pointers into their TypeStore. Where a type is handed to something that
// may outlive the computation that made it (a parsing context: the context of a module is cached
// with the module for the life of the runtime context), a plain pointer could outlive its store.
// A HeldType cannot: it co-owns the store, so the store goes only when the last holder goes.
//
// Only holdType makes one, and only for a store whose life it can extend: a store made by
// TypeStore::makeShared, or the static store (never released). A request's store lives over the
// request's arena, which goes when the call returns whoever points into it, and a store owned
// by something else (a module resolver's) has its own fixed owner: holdType refuses both. The
// held type's parts are plain pointers as everywhere: make them in the same store (or take them
// from the static store), never from a request's (debug builds refuse a shared value that points
// into a request's store).
#pragma once

#include <memory>
#include <utility>

namespace korvane::ts {

class TarnelType;
class HeldType;

// A holder of `type` that keeps its store; std::logic_error for a store that cannot be held.
HeldType holdType(TarnelType& type);

class HeldType {
 public:
  TarnelType* get() const { return type_.get(); }
  TarnelType& operator*() const { return *type_; }
  TarnelType* operator->() const { return type_.get(); }

  // The types are equal values (TarnelType::equals); which holder holds them does not matter.
  bool equals(const HeldType& other) const;

 private:
  friend HeldType holdType(TarnelType& type);
  // `type` aliases the owner of its store.
  explicit HeldType(std::shared_ptr<TarnelType> type) : type_(std::move(type)) {}

  std::shared_ptr<TarnelType> type_;
};

} // namespace korvane::ts
