// The resolver contract of the type graph: every type node carries a resolver that computes the
// node's result type from what arrives on its incoming edges.
//
// A resolver is shared (one stateless object for every node of its kind) or made for one node with
// state of its own. Resolvers compare by identity, except the two value kinds the graph and the
// dump recognise: LiteralTypeResolver (by its type) and RetyperResolver (by branch and variable).
// Resolvers live in the arena of their graph and hold nothing that needs releasing, apart from the
// retyper's scope reference, whose destructor the arena runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scope/Reference.h"

namespace korvane::parser::ast {
class AstNode;
}
namespace korvane::scope {
class ScopesNavigator;
}
namespace korvane::utils {
class Arena;
}

namespace korvane::ts {

class TarnelType;
class TypeNode;
class TarnelTypeResolutionContext;
class TarnelTypeReferenceResolver;
class ReferenceResolver;

class TarnelTypeResolver {
 public:
  // The kinds the graph tells apart; every other resolver is Other.
  enum class Kind : uint8_t { Other, Literal, Retyper };

  // The prefix of the names of the type parameters that stand for the types of function
  // parameters declared without a type ("Undefined0", "Undefined1", ...).
  static constexpr char16_t UNSPECIFIED_PARAMETER_TYPE_PREFIX[] = u"Undefined";

  TarnelTypeResolver(const TarnelTypeResolver&) = delete;
  TarnelTypeResolver& operator=(const TarnelTypeResolver&) = delete;

  Kind kind() const { return kind_; }

  // The resolver of a type node over `node`, picked by the tree node's kind (one switch): the
  // shared resolver of the kind as it is, or a new per-node resolver, made in `arena` (the arena of
  // the graph being built, which the nodes holding the resolvers live in), with what it holds: the
  // resolver of type names for type expressions and function literals, the reference resolver for
  // function literals, the condition subjects of `is`, `==` and `!=` found through the scope graph
  // (made in `arena` too). Literal kinds of a fixed type get a new type value (in the current type
  // store) for every call. A kind that is no node the graph types, and a null node, are a fault of
  // the caller: TypeInternalError naming the kind. Keeps nothing between calls. Defined with the
  // resolvers it names (resolvers/ResolverSelection.cpp).
  static TarnelTypeResolver* apply(const parser::ast::AstNode* node,
                                   TarnelTypeReferenceResolver& typeReferenceResolver,
                                   const scope::ScopesNavigator& scopesNavigator,
                                   const ReferenceResolver& referenceResolver, utils::Arena& arena);

  // The node's result type, or null when the resolver has none to give now. Reads the node's
  // incoming edges and tree node, reports problems through the context, and may add or remove
  // edges. Never throws for a problem of the script.
  virtual TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) = 0;

  // Identity, except for the value kinds.
  virtual bool equals(const TarnelTypeResolver& other) const { return this == &other; }
  virtual size_t hash() const { return std::hash<const void*>()(this); }

 protected:
  explicit TarnelTypeResolver(Kind kind = Kind::Other) : kind_(kind) {}
  ~TarnelTypeResolver() = default;

 private:
  Kind kind_;
};

// The resolver of a node whose type is fixed in advance: it answers its very type object whatever
// arrives, and its node is ready to run even while its incoming edges carry nothing.
class LiteralTypeResolver final : public TarnelTypeResolver {
 public:
  explicit LiteralTypeResolver(TarnelType* tarnelType)
      : TarnelTypeResolver(Kind::Literal), tarnelType(tarnelType) {}

  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;
  // Equal types (TarnelType::equals).
  bool equals(const TarnelTypeResolver& other) const override;
  size_t hash() const override;

  TarnelType* const tarnelType;
};

// The resolver of a retyper node: inside a conditional branch, a read of a variable narrowed by the
// constraints of the branch's condition (true branch: what holds when the condition is true).
// Inputs by label: original_type, the variable's own type; branch_constraint, the condition's
// type. Answers the own type narrowed by the constraints the condition's Boolean records for `ref`
// in the branch's map (VariableConstraints::enhanceWithConstraints): the own type itself when the
// map holds nothing for the variable or the condition is no Boolean; none while either edge is
// missing or untyped. The own type is never written: narrowing makes new types.
class RetyperResolver final : public TarnelTypeResolver {
 public:
  RetyperResolver(bool branch, scope::Reference ref)
      : TarnelTypeResolver(Kind::Retyper), branch(branch), ref(std::move(ref)) {}

  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;
  // The same branch and equal references.
  bool equals(const TarnelTypeResolver& other) const override;
  size_t hash() const override;

  const bool branch;
  const scope::Reference ref;
};

} // namespace korvane::ts
