// The resolvers of function literals and of the overload groups that function aggregation makes.
//
// A literal's type is a function type: each parameter's type arrives on the literal's node on the
// edge labelled PARAM_TYPE-<name> (a parameter written without a type gets the type parameter
// Undefined<i> of its position), its default value's type on DEFAULT_VALUE(<name>), and a declared
// result type on RETURN_TYPE. The result is the declared type, else the body's type when every
// parameter is typed and the body can be typed for those types, else a DynamicReturnType: the body
// is typed again at each call, in a sub-graph, for the call's argument types. Bodies are typed
// through FunctionTypeHelper::getFunctionSubGraphFor; without a sub-graph provider nothing is
// validated and the result stays dynamic.
//
// A group's type lists its members' function types as overloads; its own parameters ("arg0",
// "arg1", ...) and result unify the members' types, so the group reads as one function where a
// single signature is asked for.
//
// FunctionTypeResolver is made for one node and holds the resolver of type names and the
// reference resolver in force at the literal (both the builder's, which outlives the graph's
// run); it lives in the graph's arena, trivially destructible. OverloadedFunctionTypeResolver is
// shared.
#pragma once

#include <optional>

#include "ts/FunctionTypes.h"
#include "ts/TarnelTypeResolver.h"
#include "utils/Text.h"

namespace korvane::parser::ast {
class FunctionNode;
}
namespace korvane::parser::location {
class TarnelLocation;
}

namespace korvane::ts {
class ReferenceResolver;
class TarnelTypeReferenceResolver;
} // namespace korvane::ts

namespace korvane::ts::resolvers {

class FunctionTypeResolver final : public TarnelTypeResolver {
 public:
  FunctionTypeResolver(TarnelTypeReferenceResolver& typeReferenceResolver,
                       const ReferenceResolver& referenceResolver)
      : typeReferenceResolver(typeReferenceResolver), referenceResolver(referenceResolver) {}

  // The literal's function type; none while a parameter or result type has not arrived, and none
  // for a literal with a parameter that error recovery inserted.
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;

  // The name of the function as the graph shows it: the first name node the literal's node flows
  // into, else the name of the first overload group it flows into (whatever that answers), else
  // none. A literal passed as an argument has none.
  static std::optional<utils::Text> getFunctionName(const TypeNode& node);

  // The placeholder result of the literal on `node`: typed per call from `parameters` (the
  // literal's parameters, whose types the call's argument types replace), in the graph of `node`,
  // with the scope in force and this resolver's reference resolver.
  DynamicReturnType* createDynamicReturnType(const TypeNode& node, TarnelTypeResolutionContext& context,
                                             std::optional<utils::Text> name,
                                             const parser::ast::FunctionNode& functionNode,
                                             FunctionTypeParameterList parameters,
                                             TarnelType* expectedReturnType) const;

  // The body's type for the parameter types the dynamic return type carries (the declared ones),
  // or none when there is no sub-graph or the body has no type yet. When the dynamic return type
  // expects a result type, a body type that cannot be assigned to it is reported as warnings on
  // `node`, at `hint` (the declared result type) when given.
  static TarnelType* validateFunctionBody(TypeNode& node, TarnelTypeResolutionContext& context,
                                          const DynamicReturnType& dynamicReturnType,
                                          const parser::location::TarnelLocation* hint);

  // The type with the documentation of the literal, else of the `fun` directive that declares it.
  static TarnelType* setDocumentationAnnotation(FunctionType* type,
                                                const parser::ast::FunctionNode& functionNode,
                                                const TarnelTypeResolutionContext& context);

  TarnelTypeReferenceResolver& typeReferenceResolver;
  const ReferenceResolver& referenceResolver;
};

class OverloadedFunctionTypeResolver final : public TarnelTypeResolver {
 public:
  static OverloadedFunctionTypeResolver& instance();
  // The group's function type over the member function types arriving on its incoming edges, in
  // edge order; a member of another type is reported and left out. None until every member has
  // arrived, and none when no member is a function type.
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;

  // One parameter per position up to the most parameters a member has: "arg<i>", typed by the
  // union of the members' types there, optional when no member requires it.
  static FunctionTypeParameterList getFunctionParams(const FunctionTypeList& members,
                                                     TarnelTypeResolutionContext& context);

 private:
  OverloadedFunctionTypeResolver() = default;
};

} // namespace korvane::ts::resolvers
