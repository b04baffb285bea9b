// The resolvers of the steps of an update path (`.name`, `.*name`, `.@name`, `[index]`): a step's
// type is what it selects from the type arriving at it.
//
// FieldBasedUpdateSelectorResolver holds the selector of its step kind (the value selector for
// `.name` and `.*name`, the attribute selector for `.@name`) and answers what that selector gives
// for the arriving type and the step's name, as the selection operators do: a certain miss is a
// Null marked as a selection miss (the selector records PropertyNotDefined on the node for a
// closed object), an open miss an optional Any, a type it cannot select from Any.
// ArrayIndexUpdateSelectorResolver answers the element type of an array (references followed),
// Any for anything else; the index is not read.
//
// Inputs of a step node, by label:
//   (unlabelled)  the type arriving at the step (the updated value, or the previous step's type);
//   NAME          the step's name, as a Name type (or a String literal), field steps only.
// The answer is none until the arriving type (and, for a field step, the name) is there.
//
// FieldBasedUpdateSelectorResolver is made for one node and holds only its selector (a
// process-wide constant); it lives in the graph's arena, trivially destructible.
// ArrayIndexUpdateSelectorResolver is shared.
#pragma once

#include "ts/TarnelTypeResolver.h"

namespace korvane::ts {
class CustomTypeResolver;
}

namespace korvane::ts::resolvers {

class FieldBasedUpdateSelectorResolver final : public TarnelTypeResolver {
 public:
  explicit FieldBasedUpdateSelectorResolver(const CustomTypeResolver& resolver) : resolver(resolver) {}

  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;

  const CustomTypeResolver& resolver;
};

class ArrayIndexUpdateSelectorResolver final : public TarnelTypeResolver {
 public:
  static ArrayIndexUpdateSelectorResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;

 private:
  ArrayIndexUpdateSelectorResolver() = default;
};

} // namespace korvane::ts::resolvers
