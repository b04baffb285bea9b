// The roles a type plays when it arrives at a type-graph node: each edge may carry a label that
// tells the target's resolver what the arriving type is (the callee of a call, a branch of a
// condition, the type of a parameter of a given name, ...). Labels are values compared by name:
// the code that makes an edge and the resolver that reads it make the label with the same constant
// or the same label-making function and the same name.
#pragma once

#include <functional>

#include "utils/Text.h"

namespace korvane::ts {

class EdgeLabel {
 public:
  explicit EdgeLabel(utils::Text name) : name_(std::move(name)) {}
  // A label named by a text that lives as long as the process (a literal): edges refer to that text
  // instead of copying the name, in their copies of the label as well.
  template <size_t N>
  explicit EdgeLabel(const char16_t (&literal)[N]) : name_(literal, N - 1), literal_(literal) {}

  const utils::Text& name() const { return name_; }
  // The name in storage that outlives every graph; null for a label named at run time.
  const char16_t* lastingName() const { return literal_; }
  bool operator==(const EdgeLabel& other) const { return name_ == other.name_; }
  size_t hash() const { return std::hash<utils::Text>()(name_); }
  // "EdgeLabel(" name ")".
  utils::Text toString() const { return u"EdgeLabel(" + name_ + u")"; }

 private:
  utils::Text name_;
  const char16_t* literal_ = nullptr;
};

// A fixed label that also makes labels for names: DEFAULT_VALUE is a label, DEFAULT_VALUE(a) the
// label of parameter a's default value.
class LabelFamily : public EdgeLabel {
 public:
  using Maker = EdgeLabel (*)(utils::TextView name);
  template <size_t N>
  LabelFamily(const char16_t (&literal)[N], Maker maker) : EdgeLabel(literal), maker_(maker) {}
  EdgeLabel operator()(utils::TextView name) const { return maker_(name); }

 private:
  Maker maker_;
};

namespace EdgeLabels {

inline constexpr char16_t FUNCTION_PREFIX[] = u"function";
inline constexpr char16_t CONDITION_PREFIX[] = u"condition";
inline constexpr char16_t NAMESPACE_PREFIX_TEXT[] = u"namespace";

// The fixed labels (FUNCTION, DEFAULT_VALUE and CONDITION also make labels, below). The texts are exact:
// "DYNAMIC_RETURN_TYPE" in capitals, "localname" without an underscore.
extern const EdgeLabel DYNAMIC_RETURN_TYPE;
extern const EdgeLabel ARGUMENT;
extern const LabelFamily FUNCTION;
extern const EdgeLabel PATTERN_EXPRESSION;
extern const EdgeLabel CASE_EXPRESSION;
extern const EdgeLabel MATCH_EXPRESSION;
extern const EdgeLabel UPDATE_TO;
extern const EdgeLabel ATTRIBUTE;
extern const EdgeLabel LOCAL_NAME;
extern const EdgeLabel PROPERTY_SELECTOR;
extern const EdgeLabel NAME;
extern const LabelFamily DEFAULT_VALUE;
extern const EdgeLabel VALUE;
extern const EdgeLabel NAMESPACE;
extern const EdgeLabel IF_LABEL;
extern const EdgeLabel ELSE_LABEL;
extern const LabelFamily CONDITION;
extern const EdgeLabel OUTPUT;
extern const EdgeLabel HEAD;
extern const EdgeLabel HEAD_KEY;
extern const EdgeLabel HEAD_VALUE;
extern const EdgeLabel TAIL;
extern const EdgeLabel RETURN_TYPE;
extern const EdgeLabel TYPE_PARAMETER;
extern const EdgeLabel ORIGINAL_TYPE;
extern const EdgeLabel BRANCH_CONSTRAINT;

// Labels made for a name known only at run time.
// "PARAM_TYPE-" name: the type of the function parameter `name`.
EdgeLabel PARAM_TYPE(utils::TextView name);
// DEFAULT_VALUE(name): name "-" and the printed DEFAULT_VALUE label ("a-EdgeLabel(default_value)"),
// the type of the default value of parameter `name`.
// CONDITION(name), FUNCTION(name): "condition-" name and "function-" name, the condition and the
// update function of one case of an update, keyed by the case's name.
// "namespace-" prefix: the namespace declared for a prefix that an update's selectors use.
EdgeLabel NAMESPACE_PREFIX(utils::TextView prefix);

} // namespace EdgeLabels
} // namespace korvane::ts
