// What a condition speaks about: a variable (`x is String`) or a chain of value selections with
// written names starting at a variable (`x.kind == "a"`). Flow typing records the constraints a
// condition implies under the subject's variable (its scope Reference) and narrows that variable
// inside the branches.
//
// Subjects are immutable values compared by their fields, made in the arena the caller names.
//
// Also here: the contract through which the graph builder turns a read of a variable into the type
// node that stands for the variable's value.
#pragma once

#include <optional>

#include "scope/Reference.h"
#include "utils/Arena.h"
#include "utils/Text.h"

namespace korvane::parser::ast {
class AstNode;
class NameIdentifier;
} // namespace korvane::parser::ast
namespace korvane::scope {
class ScopesNavigator;
}

namespace korvane::ts {

class TypeNode;
class TypeGraphBuilder;
class WrappedResolver;

class SourceReference {
 public:
  enum class Kind : uint8_t { Variable, Selector };

  SourceReference(const SourceReference&) = delete;
  SourceReference& operator=(const SourceReference&) = delete;

  // The subject an expression denotes, or null: a read of a declared variable, or a chain of
  // `.name` selections with written names on one, each as the grammar wraps it in null-safe
  // wrappers. A chain ending in `!` or `?`, other selectors, names given by expressions, literals
  // and calls give none, and so does an undeclared variable. A selected name written with a
  // prefix carries the URI of the namespace directive that declares the prefix, when there is one.
  // Never fails; the subjects are made in `arena`.
  static const SourceReference* apply(const parser::ast::AstNode* node,
                                      const scope::ScopesNavigator& navigator, utils::Arena& arena);

  Kind kind() const { return kind_; }
  // The variable the subject's constraints are about (the root variable of a selection chain).
  virtual const scope::Reference& reference() const = 0;
  virtual bool equals(const SourceReference& other) const = 0;
  virtual size_t hash() const = 0;
  virtual utils::Text toString() const = 0;

 protected:
  explicit SourceReference(Kind kind) : kind_(kind) {}
  ~SourceReference() = default;

 private:
  Kind kind_;
};

class VariableReference final : public SourceReference {
 public:
  explicit VariableReference(scope::Reference varRef)
      : SourceReference(Kind::Variable), varRef(std::move(varRef)) {}

  const scope::Reference& reference() const override { return varRef; }
  bool equals(const SourceReference& other) const override;
  size_t hash() const override { return varRef.hash(); }
  // "VariableReference(" the reference's text ")".
  utils::Text toString() const override;

  const scope::Reference varRef;
};

class SelectorReference final : public SourceReference {
 public:
  SelectorReference(const SourceReference* sourceReference, utils::Text name, std::optional<utils::Text> ns)
      : SourceReference(Kind::Selector), sourceReference(sourceReference), name(std::move(name)),
        ns(std::move(ns)) {}

  // The root variable's reference, found once and kept.
  const scope::Reference& reference() const override;
  bool equals(const SourceReference& other) const override;
  size_t hash() const override;
  // "SelectorReference(" subject "," name "," namespace or "None" ")".
  utils::Text toString() const override;

  const SourceReference* const sourceReference;
  const utils::Text name;              // the selected name as written
  const std::optional<utils::Text> ns; // the namespace URI written before the name

 private:
  mutable const scope::Reference* reference_ = nullptr;
};

// Turns a read of a variable into the type node that stands for the variable's value: given the
// graph builder, the read's name node and the scope reference it resolves to.
class ReferenceResolver {
 public:
  virtual TypeNode* resolveVariable(TypeGraphBuilder& builder, const parser::ast::NameIdentifier& name,
                                    const scope::Reference& reference) const = 0;
  // This resolver as the one in force inside a conditional branch; null for any other.
  virtual const WrappedResolver* asWrapped() const { return nullptr; }

 protected:
  ReferenceResolver() = default;
  ~ReferenceResolver() = default;
};

} // namespace korvane::ts
