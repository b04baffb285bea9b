/*
 * Defines the fixed labels and the functions that make labels from a name known at run time. A
 * family constant stores a pointer to its maker, and calling the constant runs it, so
 * CONDITION(name) ends in conditionOf. Made labels join a fixed text and the name with a hyphen.
 */
#include "ts/EdgeLabels.h"

namespace korvane::ts::EdgeLabels {
namespace {
// Declared ahead because DEFAULT_VALUE needs its address, while its body reads DEFAULT_VALUE.
EdgeLabel defaultValueOf(utils::TextView name);
EdgeLabel conditionOf(utils::TextView name) {
  return EdgeLabel(utils::Text(CONDITION_PREFIX) + u"-" + utils::Text(name));
}
EdgeLabel functionOf(utils::TextView name) {
  return EdgeLabel(utils::Text(FUNCTION_PREFIX) + u"-" + utils::Text(name));
}
} // namespace

const EdgeLabel DYNAMIC_RETURN_TYPE{u"DYNAMIC_RETURN_TYPE"};
const EdgeLabel ARGUMENT{u"argument"};
const LabelFamily FUNCTION{u"function", &functionOf};
const EdgeLabel PATTERN_EXPRESSION{u"pattern_expression"};
const EdgeLabel CASE_EXPRESSION{u"case_expression"};
const EdgeLabel MATCH_EXPRESSION{u"match_expression"};
const EdgeLabel UPDATE_TO{u"update_to"};
const EdgeLabel ATTRIBUTE{u"attribute"};
const EdgeLabel LOCAL_NAME{u"localname"};
const EdgeLabel PROPERTY_SELECTOR{u"property_selector"};
const EdgeLabel NAME{u"name"};
const LabelFamily DEFAULT_VALUE{u"default_value", &defaultValueOf};
const EdgeLabel VALUE{u"value"};
const EdgeLabel NAMESPACE{u"namespace"};
const EdgeLabel IF_LABEL{u"if"};
const EdgeLabel ELSE_LABEL{u"else"};
const LabelFamily CONDITION{u"condition", &conditionOf};
const EdgeLabel OUTPUT{u"output"};
const EdgeLabel HEAD{u"head"};
const EdgeLabel HEAD_KEY{u"head_key"};
const EdgeLabel HEAD_VALUE{u"head_value"};
const EdgeLabel TAIL{u"tail"};
const EdgeLabel RETURN_TYPE{u"return_type"};
const EdgeLabel TYPE_PARAMETER{u"type_parameter"};
const EdgeLabel ORIGINAL_TYPE{u"original_type"};
const EdgeLabel BRANCH_CONSTRAINT{u"branch_constraint"};

EdgeLabel PARAM_TYPE(utils::TextView name) {
  return EdgeLabel(u"PARAM_TYPE-" + utils::Text(name));
}

namespace {
// The printed form of the label becomes part of the name here, so changing the format of
// EdgeLabel::toString also changes these labels.
EdgeLabel defaultValueOf(utils::TextView name) {
  return EdgeLabel(utils::Text(name) + u"-" + static_cast<const EdgeLabel&>(DEFAULT_VALUE).toString());
}
} // namespace

// An empty prefix still leaves the hyphen, so the result never equals the plain NAMESPACE label.
EdgeLabel NAMESPACE_PREFIX(utils::TextView prefix) {
  return EdgeLabel(utils::Text(NAMESPACE_PREFIX_TEXT) + u"-" + utils::Text(prefix));
}

} // namespace korvane::ts::EdgeLabels
