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

namespace korvane::ts {

class TarnelType;
class TypeNode;
class TarnelTypeResolutionContext;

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
// Until flow typing narrows, it answers none.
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
