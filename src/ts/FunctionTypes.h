// Function types, their parameters, type parameters and the dynamic result type of function
// literals, with the small helper of the function typing.
#pragma once

#include <atomic>
#include <optional>

#include "ts/TarnelType.h"

namespace korvane::parser::ast {
class FunctionNode;
}
namespace korvane::scope {
class ScopesNavigator;
}

namespace korvane::ts {

// Handles owned by the type-graph inference; the type model only holds them and compares them by
// identity.
class TypeGraph;
class TarnelTypeResolutionContext;
class CustomTypeResolver;
class ReferenceResolver;

// One parameter of a function type; a record, not a type value.
class FunctionTypeParameter {
 public:
  static const FunctionTypeParameter* create(utils::TextView name, TarnelType* wtype, bool optional,
                                             TarnelType* defaultValueType);
  FunctionTypeParameter(utils::TextView name, TarnelType* wtype, bool optional, TarnelType* defaultValueType)
      : name(name), wtype(wtype), optional(optional), defaultValueType(defaultValueType) {}

  bool equals(const FunctionTypeParameter* other) const;
  int32_t hashCode() const;
  static utils::TextView productPrefix() { return u"FunctionTypeParameter"; }
  int productArity() const { return 4; }
  ProductElement productElement(int index) const;
  // FunctionTypeParameter(name,wtype,optional,defaultValueType)
  utils::Text toString() const;

  const utils::Text name;
  TarnelType* const wtype;
  const bool optional;                // the parameter has a default
  TarnelType* const defaultValueType; // null when unknown
};

class FunctionType final : public TarnelType {
 public:
  KORVANE_TYPE_CLASS(FunctionType)
  static FunctionType* create(TypeParameterList typeParams, FunctionTypeParameterList params,
                              TarnelType* returnType, FunctionTypeList overloads,
                              std::optional<utils::Text> name,
                              const CustomTypeResolver* customReturnTypeResolver);
  FunctionType(TypeParameterList typeParams, FunctionTypeParameterList params, TarnelType* returnType,
               FunctionTypeList overloads, std::optional<utils::Text> name,
               const CustomTypeResolver* customReturnTypeResolver);
  TarnelType* cloneType() const override;
  int productArity() const override { return 6; }
  ProductElement productElement(int index) const override;

  const TypeParameterList typeParams;
  const FunctionTypeParameterList params;
  TarnelType* const returnType;
  const FunctionTypeList overloads;
  const std::optional<utils::Text> name;
  const CustomTypeResolver* const customReturnTypeResolver; // compared by identity; may be null

 protected:
  bool fieldsEqual(const TarnelType& other) const override;
  int32_t fieldsHash() const override;
};

// A type variable. Its clone is itself. `noImplicitBounds` is the one field that changes after
// construction (the call typing toggles it); it is inside equality and hash, so this kind does not
// cache its hash.
class TypeParameter final : public TarnelType {
 public:
  KORVANE_TYPE_CLASS(TypeParameter)
  static TypeParameter* create(utils::TextView name, TarnelType* top, TarnelType* bottom,
                               std::optional<int32_t> instanceId, bool noImplicitBounds);
  TypeParameter(utils::TextView name, TarnelType* top, TarnelType* bottom, std::optional<int32_t> instanceId,
                bool noImplicitBounds);
  TarnelType* cloneType() const override;
  int productArity() const override { return 5; }
  ProductElement productElement(int index) const override;

  bool noImplicitBounds() const { return noImplicitBounds_.load(std::memory_order_relaxed); }
  // Only on a parameter this thread may write (isWritable); shared ones are copied instead.
  void setNoImplicitBounds(bool value);

  const utils::Text name;
  TarnelType* const top;    // null: unbounded
  TarnelType* const bottom; // null: unbounded
  const std::optional<int32_t> instanceId;

 protected:
  bool fieldsEqual(const TarnelType& other) const override;
  int32_t fieldsHash() const override;

 private:
  std::atomic<bool> noImplicitBounds_;
};

// The result type of a function literal, computed from its body for each call.
class DynamicReturnType final : public TarnelType {
 public:
  KORVANE_TYPE_CLASS(DynamicReturnType)
  static DynamicReturnType* create(FunctionTypeParameterList typeParameters,
                                   const parser::ast::FunctionNode* node, const TypeGraph* typeGraph,
                                   const scope::ScopesNavigator* scope, std::optional<utils::Text> name,
                                   TarnelType* expectedReturnType, const ReferenceResolver* resolver);
  DynamicReturnType(FunctionTypeParameterList typeParameters, const parser::ast::FunctionNode* node,
                    const TypeGraph* typeGraph, const scope::ScopesNavigator* scope,
                    std::optional<utils::Text> name, TarnelType* expectedReturnType,
                    const ReferenceResolver* resolver);
  TarnelType* cloneType() const override;
  int productArity() const override { return 7; }
  ProductElement productElement(int index) const override;

  const FunctionTypeParameterList typeParameters; // the literal's parameters
  const parser::ast::FunctionNode* const node;    // compared structurally
  const TypeGraph* const typeGraph;               // by identity
  const scope::ScopesNavigator* const scope;      // by identity
  const std::optional<utils::Text> name;
  TarnelType* const expectedReturnType;    // null when none is declared
  const ReferenceResolver* const resolver; // by identity

 protected:
  bool fieldsEqual(const TarnelType& other) const override;
  int32_t fieldsHash() const override;
};

namespace FunctionTypeHelper {
inline constexpr char16_t ANONYMOUS_FUNCTION_NAME[] = u"AnonymousFunction";
// A new TypeParameter "Undefined<index>" without bounds: the type of a parameter written
// without one.
TypeParameter* createDynamicParameter(int32_t index);
// A TypeParameter whose name starts with "Undefined".
bool isDynamicTypeParameter(const TarnelType* type);
// hasDynamicReturn and hasNothingType, queries over the walks, are declared with them
// (TarnelTypeTraverse.h); resolveReturnType, a conversion, with the tree's type reference resolver.
// The type sub-graph of the function literal behind the dynamic return type for its parameters'
// types (each parameter's wtype, in order), as the context's sub-graph provider offers it; null
// when the context has no graph or no provider, or the provider has no such sub-graph.
const TypeGraph* getFunctionSubGraphFor(const DynamicReturnType& dynamicReturnType,
                                        TarnelTypeResolutionContext& context);
} // namespace FunctionTypeHelper

} // namespace korvane::ts
