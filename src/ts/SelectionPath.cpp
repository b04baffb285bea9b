/*
 * Extends, prints, compares and hashes immutable selection paths. An object path grows by copying
 * its steps into a new vector. An argument path keeps the path before the call as it is and grows
 * only its child path, so later steps land inside the argument. Equality and hash use the same
 * fields, and both recurse through the previous path.
 */
#include "ts/SelectionPath.h"

namespace korvane::ts {

namespace {

constexpr utils::TextView kArrayStep = u"[*]";
constexpr utils::TextView kReturnTypeStep = u"() -> <ReturnType>";

} // namespace

std::shared_ptr<const ObjectSelectionPath> ObjectSelectionPath::of(std::vector<Step> elements) {
  return std::make_shared<const ObjectSelectionPath>(std::move(elements));
}

// Makes a new object on each call, so test for emptiness with `isEmpty` or `equals`, not by
// comparing pointers.
std::shared_ptr<const ObjectSelectionPath> ObjectSelectionPath::empty() {
  return of({});
}

std::shared_ptr<const ObjectSelectionPath> ObjectSelectionPath::with(utils::Text text, Kind kind) const {
  std::vector<Step> steps;
  steps.reserve(elements.size() + 1);
  steps.insert(steps.end(), elements.begin(), elements.end());
  steps.emplace_back(std::move(text), kind);
  return of(std::move(steps));
}

// `shared_from_this` needs this path to be owned by a shared_ptr already; on a stack object it
// throws `std::bad_weak_ptr`.
SelectionPathPtr ObjectSelectionPath::arg(utils::TextView name) const {
  return std::make_shared<const ArgumentSelectionPath>(shared_from_this(), utils::Text(name), empty());
}

SelectionPathPtr ObjectSelectionPath::itemArray() const {
  return with(utils::Text(kArrayStep), Kind::ARRAY);
}

SelectionPathPtr ObjectSelectionPath::returnType() const {
  return with(utils::Text(kReturnTypeStep), Kind::RETURN_TYPE);
}

utils::Text ObjectSelectionPath::toString() const {
  utils::Text out;
  for (size_t i = 0; i < elements.size(); ++i) {
    // Only a field after the first step gets a dot; the other kinds bring their own punctuation.
    // Field `a`, array, field `b` gives `a[*].b`.
    if (i > 0 && elements[i].second == Kind::FIELD)
      out += u'.';
    out += elements[i].first;
  }
  return out;
}

// Kinds count as well as texts: a field named `[*]` differs from an array step.
bool ObjectSelectionPath::equals(const SelectionPath& other) const {
  const auto* path = dynamic_cast<const ObjectSelectionPath*>(&other);
  return path != nullptr && path->elements == elements;
}

size_t ObjectSelectionPath::hash() const {
  size_t h = 0x0b1ec7;
  for (const Step& step : elements)
    h = utils::hashCombine(utils::hashCombine(h, utils::hashText(step.first)),
                           static_cast<size_t>(step.second));
  return h;
}

SelectionPathPtr ArgumentSelectionPath::arg(utils::TextView name) const {
  return std::make_shared<const ArgumentSelectionPath>(shared_from_this(), utils::Text(name),
                                                       ObjectSelectionPath::empty());
}

// The unchecked downcast holds because the callers pass results of the child's `field`,
// `itemArray` or `returnType`, which all come from `ObjectSelectionPath::with`. A result of `arg`
// must not be passed here.
SelectionPathPtr ArgumentSelectionPath::withChild(SelectionPathPtr child) const {
  return std::make_shared<const ArgumentSelectionPath>(
      previousPath, name, std::static_pointer_cast<const ObjectSelectionPath>(std::move(child)));
}

SelectionPathPtr ArgumentSelectionPath::field(utils::TextView fieldName) const {
  return withChild(childExpression->field(fieldName));
}
SelectionPathPtr ArgumentSelectionPath::itemArray() const {
  return withChild(childExpression->itemArray());
}
SelectionPathPtr ArgumentSelectionPath::returnType() const {
  return withChild(childExpression->returnType());
}

// Array step `[*]` inside argument `x` of a call at `f` prints as `f(argument = x[*])`.
utils::Text ArgumentSelectionPath::toString() const {
  utils::Text out = previousPath->toString();
  out += u"(argument = ";
  out += name;
  if (!childExpression->isEmpty())
    out += childExpression->toString();
  out += u')';
  return out;
}

bool ArgumentSelectionPath::equals(const SelectionPath& other) const {
  const auto* path = dynamic_cast<const ArgumentSelectionPath*>(&other);
  return path != nullptr && path->name == name && path->previousPath->equals(*previousPath) &&
         path->childExpression->equals(*childExpression);
}

size_t ArgumentSelectionPath::hash() const {
  return utils::hashCombine(utils::hashCombine(previousPath->hash(), utils::hashText(name)),
                            childExpression->hash());
}

} // namespace korvane::ts
