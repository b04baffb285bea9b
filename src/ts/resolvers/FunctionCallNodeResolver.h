// The typing of calls: the resolver of call nodes, and the typing of a call of a function type that
// the other resolvers share (the custom result types of built-in functions, update typing).
//
// A call of a function type tries the function's options (the function itself, or its overloads)
// that can take the number of arguments and type arguments given. An argument whose type is a
// union is tried member by member: every combination of members (the first argument varying
// slowest) is matched against the options, and the call succeeds only when every combination
// does; its type is then the union of the combinations' results. One combination is matched in up
// to three passes: the arguments as given (the first option that matches wins), then with
// arguments coerced to their parameters' types, then with coercion also while the constraints are
// solved. A matching option's declared return type, with the solution of its type parameters put
// in, is its result, unless the option carries a custom result-type resolver that answers for
// the arguments it matched with (CustomTypeResolver.h). A call that fails records one diagnostic
// on the call node.
//
// Nothing of the callee is written. While an option is tried, the type parameters of its parameter
// types are marked (noImplicitBounds: an unbounded parameter of the option accepts any argument)
// on copies made for that attempt, so a function type shared by every call of the function, or
// published by a module to every thread, stays as it is; the copies' marks are cleared when the
// attempt ends, so results and messages compare equal to the callee's own parameters. Argument
// types are placed at their argument's location on copies too.
//
// Inputs of a call node: the callee on the first incoming edge labelled FUNCTION (the graph builder
// makes it before any other edge into the call); one edge labelled ARGUMENT per argument, in
// order; one edge labelled TYPE_PARAMETER per type argument, in order, whose TypeType gives the
// type argument (any other type gives none).
//
// A result holding the dynamic return type of a function literal (its type computed from its body
// for each call) joins the call node to the sub-graph in which that body is typed: an edge labelled
// DYNAMIC_RETURN_TYPE from the body's node. The call's type takes the body's type in place of the
// dynamic return type, has none while the body is untyped, and takes Any when there is no
// sub-graph. The edges are replaced once per run of the node's resolver, so several calls typed in
// one run (the members of a union callee) each keep theirs.
//
// Stateless; runs on the thread of the type graph. Problems of the script are messages on the call
// node; deep types end in TypeNestingTooDeep, a call node without its FUNCTION edge in
// TypeInternalError.
#pragma once

#include <cstddef>
#include <vector>

#include "parser/Message.h"
#include "parser/TypeMessages.h"
#include "ts/Constraint.h"
#include "ts/TarnelType.h"
#include "ts/TarnelTypeResolver.h"
#include "utils/Text.h"

namespace korvane::ts {
class Edge;
class Substitution;
} // namespace korvane::ts

namespace korvane::ts::resolvers {

// What one option produced when it failed: the option (its function type) and its problems, in
// order; the form InvalidMethodTypesMessage lists them in.
using ProblemGroup = parser::InvalidMethodTypesMessage::Option;

// The outcome of trying options against one combination of argument types.
struct ResolutionResult {
  // An option matched.
  bool success = false;
  // True in every match; in a failure, true when it carries at least one problem group.
  bool typeParametersSuccess = false;
  // The option that matched (the first of several); null in a failure.
  FunctionType* functionType = nullptr;
  // The matched option's result type; null in a failure (or when the option gave none).
  TarnelType* result = nullptr;
  // A failure's problem groups, one per option tried, in option order; empty in a match.
  std::vector<ProblemGroup> messages;

  // All five fields: types by TarnelType::equals, problems by equal locations and messages.
  bool equals(const ResolutionResult& other) const;
};

class FunctionCallNodeResolver final : public TarnelTypeResolver {
 public:
  // The most argument combinations a call is matched with: a call whose union arguments make more
  // has no type and records one warning (TOO_MANY_ARGUMENT_COMBINATIONS_MESSAGE_KIND).
  static constexpr size_t MAX_COMBINATIONS = 256;

  // The one resolver of every call node.
  static FunctionCallNodeResolver& instance();

  // ---- the call node ----

  // The call node's type: the callee, the arguments (each a copy placed at its argument's tree
  // node) and the type arguments read from the node's edges, then resolveFunctionType.
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& ctx) override;

  // The call's type for a callee of type `callee`: a function type is called (resolveReturnType);
  // a type parameter through its upper bound, else its lower bound; a union member by member (none
  // when a member gives none; else the union of the members' results, in member order); a named
  // reference through its chain (an alias cycle gives none); an intersection through its normal
  // form (none when it stays an intersection). Nothing and Any give none without a message. Any
  // other callee cannot be called: a TypeMismatch of the function type the call expects and the
  // callee is recorded at the callee's location, and the call has none.
  static TarnelType* resolveFunctionType(TypeNode& node, TarnelTypeResolutionContext& ctx, TarnelType* callee,
                                         const TypeList& arguments, const TypeList& typeArguments);

  // ---- a call of a function type ----

  // The type of a call of `functionType` with the argument types and type arguments (empty when
  // none are written), reported on `node` (which needs no FUNCTION edge: the count messages then
  // quote `functionType` as the callee). Null when the call fails (its errors recorded), when an
  // argument holds Nothing and more or fewer than one option fits the counts, when the arguments
  // make more than MAX_COMBINATIONS combinations (one warning), or while a body it depends on is
  // untyped.
  static TarnelType* resolveReturnType(FunctionType* functionType, const TypeList& arguments,
                                       const TypeList& typeArguments, TypeNode& node,
                                       TarnelTypeResolutionContext& ctx);

  // A DynamicReturnType, or a union holding one at any depth.
  static bool isDynamicReturnType(const TarnelType* type);

  // The node's first incoming edge labelled FUNCTION; TypeInternalError without one.
  static Edge* getIncomingFunctionEdge(const TypeNode& node);
  // The name a call's messages give an unnamed callee: the variable's name when the call node's
  // tree node is a call whose first incoming edge comes from a variable read, else
  // "AnonymousFunction".
  static utils::Text calculateFunctionName(const TypeNode& node);

  // The counts an option must fit: no more arguments than parameters and no fewer than its
  // required ones; type arguments, when given, exactly as many as its type parameters.
  static bool checkParametersCount(const TypeList& arguments, const FunctionTypeParameterList& params);
  static bool checkTypeParameterCount(const TypeList& typeArguments, const TypeParameterList& typeParams);
  // One error per option, in order, for a call no option fits: too many arguments, too few, or a
  // wrong number of type arguments. The callee quoted is the type on the node's FUNCTION edge, or
  // `calledFunction` when the node has none.
  static void addCardinalityErrors(const TypeList& arguments, const TypeList& typeArguments,
                                   const FunctionTypeList& options, TypeNode& node,
                                   TarnelTypeResolutionContext& ctx, FunctionType* calledFunction);
  // One list per argument: a union's members (nested unions flattened, in order, each a copy
  // placed at the outermost union's location), or the argument alone.
  static std::vector<TypeList> flattenUnion(const TypeList& arguments);
  // The groups left once those whose every problem is a mismatch expecting Null are dropped
  // (groups without problems included).
  static std::vector<ProblemGroup> filterIrrelevantProblems(const std::vector<ProblemGroup>& groups);

  // ---- matching one combination ----

  // The options tried in up to three passes (see the file comment); several matches in a pass
  // with coercion give one record whose result is the union of theirs, in order, and one
  // MultipleValidFunctions warning on the node.
  static ResolutionResult resolve(TypeNode& node, const FunctionTypeList& options,
                                  const TypeList& combination, const TypeList& typeArguments,
                                  TarnelTypeResolutionContext& ctx);
  // Every option tried in order (or up to the first match): the matches, or one failure record
  // holding a problem group per option that failed.
  static std::vector<ResolutionResult>
  collectValidOptions(const FunctionTypeList& options, const TypeList& combination,
                      const TypeList& typeArguments, TypeNode& node, TarnelTypeResolutionContext& ctx,
                      bool coerceArguments, bool coerceConstraints, bool firstMatchOnly);
  // One type per parameter: the arguments themselves when they match the parameters one to one;
  // else they fill the last parameters when the first parameter is optional, the first ones
  // otherwise, and the others take their default value's type (their declared type when none is
  // known).
  static TypeList expandWithDefaultValues(const TypeList& arguments, const FunctionTypeParameterList& params);
  // A matched option's result: the solver's warnings recorded on the node, then the answer of the
  // option's custom resolver for the matched arguments, else its return type with the
  // substitution put in. `substitution` solves the option's own type parameters.
  static TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& ctx, FunctionType* option,
                                       const TypeList& matchedArguments, const Substitution& substitution,
                                       Warnings warnings);
  // The type with the substitution put in, dynamic return types included; the substitution's
  // messages are dropped.
  static TarnelType* substituteResult(const Substitution& substitution, TarnelType* type,
                                      TarnelTypeResolutionContext& ctx);

 private:
  FunctionCallNodeResolver() = default;
};

} // namespace korvane::ts::resolvers
