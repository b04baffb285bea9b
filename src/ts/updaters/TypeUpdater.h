// The tree of type updaters that types an `update` expression.
//
// The paths of all cases of one `update` are merged into one tree: one updater per distinct
// selection step under its parent, and one terminal leaf per case at the end of its path. The
// dispatcher (UpdaterDispatcher.h) walks the type of the updated value along the tree and builds
// the rewritten type.
//
// Updaters live in the arena of one UpdaterTree, which is made for one typing of one `update`
// and dropped after it; they are trivially destructible and their lists grow in that arena. Names
// are shared with their owner (a QName of a type store), never copied.
#pragma once

#include <cstdint>

#include "utils/Arena.h"
#include "utils/ArenaList.h"

namespace korvane::parser::ast {
class QName;
}

namespace korvane::ts::updaters {

class TypeUpdater;
using UpdaterList = utils::ArenaList<TypeUpdater*>;

enum class UpdaterKind : uint8_t { RootField, ObjectField, AttributeField, IndexField, TerminalNode };

class TypeUpdater {
 public:
  TypeUpdater(const TypeUpdater&) = delete;
  TypeUpdater& operator=(const TypeUpdater&) = delete;

  UpdaterKind kind() const { return kind_; }

  // Appends the child to the list that children() answers.
  virtual void addChild(TypeUpdater* child) { children_.push_back(child); }
  // The child updaters, in the order they were added.
  virtual const UpdaterList& children() const { return children_; }
  virtual bool forceCreate() const { return forceCreate_; }
  virtual void forceCreate(bool force) { forceCreate_ = force; }

 protected:
  TypeUpdater(UpdaterKind kind, utils::Arena& arena) : children_(arena), kind_(kind) {}
  ~TypeUpdater() = default;

  UpdaterList children_;
  bool forceCreate_ = false;

 private:
  UpdaterKind kind_;
};

// The updated value itself: the root of a tree.
class RootFieldUpdater final : public TypeUpdater {
 public:
  static constexpr UpdaterKind KIND = UpdaterKind::RootField;
  explicit RootFieldUpdater(utils::Arena& arena) : TypeUpdater(KIND, arena) {}
};

// A property selection: `.name` (multiSelection false) or `.*name` (true). A null name selects
// every key. Attribute updaters added to it are kept apart from the others: children() answers
// the updaters of the property's value only.
class ObjectFieldUpdater final : public TypeUpdater {
 public:
  static constexpr UpdaterKind KIND = UpdaterKind::ObjectField;
  static ObjectFieldUpdater* create(utils::Arena& arena, const parser::ast::QName* maybeQName,
                                    bool multiSelection);
  static ObjectFieldUpdater* create(utils::Arena& arena, const parser::ast::QName* maybeQName,
                                    TypeUpdater& parent, bool multiSelection);

  ObjectFieldUpdater(utils::Arena& arena, const parser::ast::QName* maybeQName, bool multiSelection)
      : TypeUpdater(KIND, arena), maybeQName(maybeQName), multiSelection(multiSelection),
        attributeUpdaters_(arena) {}

  void addChild(TypeUpdater* child) override;
  const UpdaterList& children() const override { return children_; }
  const UpdaterList& valueUpdaters() const { return children_; }
  const UpdaterList& attributeUpdaters() const { return attributeUpdaters_; }

  const parser::ast::QName* const maybeQName;
  const bool multiSelection;

 private:
  UpdaterList attributeUpdaters_;
};

// An attribute selection `.@name`.
class AttributeFieldUpdater final : public TypeUpdater {
 public:
  static constexpr UpdaterKind KIND = UpdaterKind::AttributeField;
  static AttributeFieldUpdater* create(utils::Arena& arena, const parser::ast::QName& attributeName);
  static AttributeFieldUpdater* create(utils::Arena& arena, const parser::ast::QName& attributeName,
                                       TypeUpdater& parent);

  AttributeFieldUpdater(utils::Arena& arena, const parser::ast::QName& attributeName)
      : TypeUpdater(KIND, arena), attributeName(attributeName) {}

  const parser::ast::QName& attributeName;
};

// An element selection `[index]`. It holds no index: one index updater stands for every element.
class IndexFieldUpdater final : public TypeUpdater {
 public:
  static constexpr UpdaterKind KIND = UpdaterKind::IndexField;
  static IndexFieldUpdater* create(utils::Arena& arena);
  static IndexFieldUpdater* create(utils::Arena& arena, TypeUpdater& parent);

  explicit IndexFieldUpdater(utils::Arena& arena) : TypeUpdater(KIND, arena) {}
};

// The end of one case's path: the case's 0-based position among the cases, whether it has a
// condition and whether it is marked `!`.
class TerminalNodeUpdater final : public TypeUpdater {
 public:
  static constexpr UpdaterKind KIND = UpdaterKind::TerminalNode;
  static TerminalNodeUpdater* create(utils::Arena& arena, int32_t branchIndex, bool conditional,
                                     bool forceCreate);
  static TerminalNodeUpdater* create(utils::Arena& arena, int32_t branchIndex, bool conditional,
                                     bool forceCreate, TypeUpdater& parent);

  TerminalNodeUpdater(utils::Arena& arena, int32_t branchIndex, bool conditional, bool forceCreate)
      : TypeUpdater(KIND, arena), branchIndex(branchIndex), conditional(conditional) {
    forceCreate_ = forceCreate;
  }

  const int32_t branchIndex;
  const bool conditional;
};

// The updater as the kind, or null when it is of another kind.
template <class T> T* updaterAs(TypeUpdater* updater) {
  return updater != nullptr && updater->kind() == T::KIND ? static_cast<T*>(updater) : nullptr;
}

// One tree: its arena and its root. Made for one typing and dropped after it.
class UpdaterTree {
 public:
  UpdaterTree() : root_(arena_.make<RootFieldUpdater>(arena_)) {}
  UpdaterTree(const UpdaterTree&) = delete;
  UpdaterTree& operator=(const UpdaterTree&) = delete;

  utils::Arena& arena() { return arena_; }
  RootFieldUpdater& root() { return *root_; }

 private:
  utils::Arena arena_;
  RootFieldUpdater* root_;
};

} // namespace korvane::ts::updaters
