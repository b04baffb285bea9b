// The resolver of an `update` expression (`value update { case ... at .a.b! if (c) -> e }`): its
// type is the updated value's type rewritten by the cases.
//
// Each run merges the paths of the cases into a fresh tree of updaters (updaters/TypeUpdater.h)
// and walks the updated value's type along it (UpdaterDispatcher). A case is typed by calling its
// update expression, which arrives as a function type of (value, index), with the selected type
// and Number; a condition, called the same way first, is checked against Boolean.
//
// Inputs of the update node, by label:
//   UPDATE_TO                the updated value's type (the answer is none until it arrives);
//   FUNCTION(i)              case i's update expression, a function type;
//   CONDITION(i)             case i's condition, a function type (cases with a condition only);
//   NAMESPACE_PREFIX(prefix) the Namespace declared for a prefix a step's name is written with.
// A FUNCTION or CONDITION edge whose type is not a function type counts as a call that gives no
// type. A condition that is neither Boolean nor assignable to it records a coercion warning when
// a coercion exists, else a TypeMismatch error, on the condition's source node; the case is typed
// all the same. Nothing else is recorded here: the calls record their own problems.
//
// Made for one node; holds only that node. Lives in the graph's arena, trivially destructible.
#pragma once

#include <cstdint>
#include <optional>

#include "ts/TarnelTypeResolver.h"
#include "utils/Text.h"

namespace korvane::parser::ast {
class AstNode;
class UpdateNode;
class UpdateSelectorNode;
} // namespace korvane::parser::ast

namespace korvane::ts::updaters {
class TypeUpdater;
class UpdaterTree;
} // namespace korvane::ts::updaters

namespace korvane::ts::resolvers {

class UpdateInputs;

class UpdateNodeResolver final : public TarnelTypeResolver {
 public:
  explicit UpdateNodeResolver(const parser::ast::UpdateNode& un) : un(un) {}

  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;

  // The tree of the cases, in case order, under the tree's root: each case's path is added step by
  // step, a step sharing the first updater of its kind and name under the same parent (`.name` and
  // `.*name` share one; an attribute step right under a property step always makes its own), a
  // forced case forcing every updater on its path, and a terminal ending the path. A property step
  // whose name is not a name node, or an attribute step whose name is not a written string, ends
  // its case there without a terminal; a case whose selector is no step adds nothing.
  void buildTree(TypeNode& node, updaters::UpdaterTree& tree) const;
  // The URI of the namespace a name's prefix declares: the literal Uri of the Namespace on the
  // edge labelled NAMESPACE_PREFIX(prefix); none without a prefix, an edge or a literal URI.
  static std::optional<utils::TextView> resolveNamespaceUri(const TypeNode& node,
                                                            const parser::ast::AstNode* ns);
  // Case `branchId`'s type for the selected type: its condition first, then its update expression
  // (not called when the condition is the literal false: the case is then Nothing).
  static TarnelType* resolveUpdateReturnType(utils::TextView branchId, TarnelType* selected, TypeNode& node,
                                             TarnelTypeResolutionContext& context);

  const parser::ast::UpdateNode& un;

 private:
  // The same, over the node's inputs read once for the run.
  void buildTree(const UpdateInputs& inputs, updaters::UpdaterTree& tree) const;
  static TarnelType* resolveUpdateReturnType(const UpdateInputs& inputs, utils::TextView branchId,
                                             TarnelType* selected, TypeNode& node,
                                             TarnelTypeResolutionContext& context);
};

} // namespace korvane::ts::resolvers
