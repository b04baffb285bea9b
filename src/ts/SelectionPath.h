// Where inside a type a mismatch lies: a chain of steps (a property, the items of an array, the
// return type of a function) and, for calls, the argument the chain runs through.
//
// Paths are immutable values shared by pointer: every step returns a new path and leaves the
// receiver unchanged. Two paths are equal when they hold equal steps.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "utils/Text.h"

namespace korvane::ts {

class SelectionPath;
using SelectionPathPtr = std::shared_ptr<const SelectionPath>;

class SelectionPath : public std::enable_shared_from_this<SelectionPath> {
 public:
  // The kinds of step, in this order.
  enum class Kind : uint8_t { RETURN_TYPE, FIELD, ARRAY };

  SelectionPath(const SelectionPath&) = delete;
  SelectionPath& operator=(const SelectionPath&) = delete;
  virtual ~SelectionPath() = default;

  // The path into the argument `name` of a call made at the end of this path.
  virtual SelectionPathPtr arg(utils::TextView name) const = 0;
  virtual SelectionPathPtr field(utils::TextView name) const = 0;
  virtual bool isEmpty() const = 0;
  virtual SelectionPathPtr itemArray() const = 0;
  virtual SelectionPathPtr returnType() const = 0;
  virtual utils::Text toString() const = 0;
  virtual bool equals(const SelectionPath& other) const = 0;
  virtual size_t hash() const = 0;

  bool operator==(const SelectionPath& other) const { return equals(other); }

 protected:
  SelectionPath() = default;
};

// A chain of steps, each a text and its kind.
class ObjectSelectionPath final : public SelectionPath {
 public:
  using Step = std::pair<utils::Text, Kind>;

  explicit ObjectSelectionPath(std::vector<Step> elements) : elements(std::move(elements)) {}
  static std::shared_ptr<const ObjectSelectionPath> of(std::vector<Step> elements);
  // The path without steps.
  static std::shared_ptr<const ObjectSelectionPath> empty();

  SelectionPathPtr arg(utils::TextView name) const override;
  SelectionPathPtr field(utils::TextView name) const override { return with(utils::Text(name), Kind::FIELD); }
  bool isEmpty() const override { return elements.empty(); }
  SelectionPathPtr itemArray() const override;
  SelectionPathPtr returnType() const override;
  utils::Text toString() const override;
  bool equals(const SelectionPath& other) const override;
  size_t hash() const override;

  // These steps and one more at the end.
  std::shared_ptr<const ObjectSelectionPath> with(utils::Text text, Kind kind) const;

  const std::vector<Step> elements;
};

// The path up to a call, the argument's name and the path inside the argument's type.
class ArgumentSelectionPath final : public SelectionPath {
 public:
  ArgumentSelectionPath(SelectionPathPtr previousPath, utils::Text name,
                        std::shared_ptr<const ObjectSelectionPath> childExpression)
      : previousPath(std::move(previousPath)), name(std::move(name)),
        childExpression(std::move(childExpression)) {}

  SelectionPathPtr arg(utils::TextView name) const override;
  SelectionPathPtr field(utils::TextView name) const override;
  bool isEmpty() const override { return false; }
  SelectionPathPtr itemArray() const override;
  SelectionPathPtr returnType() const override;
  utils::Text toString() const override;
  bool equals(const SelectionPath& other) const override;
  size_t hash() const override;

  const SelectionPathPtr previousPath;
  const utils::Text name;
  const std::shared_ptr<const ObjectSelectionPath> childExpression;

 private:
  // The same call and argument with another path inside the argument.
  SelectionPathPtr withChild(SelectionPathPtr child) const;
};

} // namespace korvane::ts
