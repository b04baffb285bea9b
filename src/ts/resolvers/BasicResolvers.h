// The resolvers of the nodes whose type needs no rule of its own: literals typed from their text,
// nodes that pass on the type arriving at them, and the nodes that stand for something unknown.
//
// Literals (a new type value on every run, so no two nodes share one):
//   StringTypeResolver               a String holding the decoded text (by the literal's own quote;
//                                    a malformed unicode escape keeps the text as written);
//   NumberTypeResolver               a Number holding the literal as written;
//   BooleanTypeResolver              the literal true or false, knowing nothing of any variable;
//   UriTypeResolver                  a Uri holding the literal text;
//   StringInterpolationTypeResolver  a String without literal.
// They read the tree node only; a node of another kind has no type.
//
// Passing on: PassThroughTypeResolver answers the type on the node's first unlabelled incoming
// edge, none without one (or before a type arrived there); PassThroughWithDocs the same with its
// documentation added to a copy (the type that arrives belongs to its sender).
//
// Unknown: UnknownTypeResolver (an input nobody typed) and ErrorAstNodeResolver (a placeholder of
// error recovery, already reported by the parser) answer Any.
//
// TypeNodeTypeResolver: the Type of the written type expression, converted through the resolver of
// type names; a type node the conversion does not accept ends the compilation with its
// conversion error, as everywhere else such a node is converted.
//
// TarnelNamespaceTypeDirectiveResolver: a namespace directive is the Namespace of its prefix and of
// the URI written in it (without URI when the URI is missing).
//
// Inputs by label:
//   PassThroughTypeResolver, PassThroughWithDocs   the passed-on type, unlabelled;
//   every other resolver here                      none (the tree node only).
//
// Shared resolvers are made once per process (instance()); the per-node ones (PassThroughWithDocs,
// TypeNodeTypeResolver, TarnelNamespaceTypeDirectiveResolver) live in the graph's arena and are
// trivially destructible: the texts they hold belong to the tree or to the builder.
#pragma once

#include <optional>

#include "ts/TarnelTypeResolver.h"
#include "utils/Text.h"

namespace korvane::ts {
class TarnelTypeReferenceResolver;
}

namespace korvane::ts::resolvers {

class PassThroughTypeResolver final : public TarnelTypeResolver {
 public:
  static PassThroughTypeResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;

 private:
  PassThroughTypeResolver() = default;
};

class PassThroughWithDocs final : public TarnelTypeResolver {
 public:
  // The documentation text is kept by reference: it lives in the tree (a comment's text).
  explicit PassThroughWithDocs(std::optional<utils::TextView> documentation) : documentation(documentation) {}

  // The passed-on type; with documentation, a copy of it carrying the text as its documentation,
  // placed at the node's tree node.
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;

  const std::optional<utils::TextView> documentation;
};

class UnknownTypeResolver final : public TarnelTypeResolver {
 public:
  static UnknownTypeResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;

 private:
  UnknownTypeResolver() = default;
};

class ErrorAstNodeResolver final : public TarnelTypeResolver {
 public:
  static ErrorAstNodeResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;

 private:
  ErrorAstNodeResolver() = default;
};

class TypeNodeTypeResolver final : public TarnelTypeResolver {
 public:
  explicit TypeNodeTypeResolver(TarnelTypeReferenceResolver& typeReferenceResolver)
      : typeReferenceResolver(typeReferenceResolver) {}

  // Type<t> of the tree node's type expression; none when the tree node is no type expression.
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;

  TarnelTypeReferenceResolver& typeReferenceResolver;
};

class TarnelNamespaceTypeDirectiveResolver final : public TarnelTypeResolver {
 public:
  // The prefix text is kept by reference: it is the directive's own prefix name.
  explicit TarnelNamespaceTypeDirectiveResolver(utils::TextView prefix) : prefix(prefix) {}

  // Namespace(prefix, Uri(the written URI)); the URI is left out when the tree node is no namespace
  // directive or its URI is the missing-URI placeholder.
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;

  const utils::TextView prefix;
};

class StringTypeResolver final : public TarnelTypeResolver {
 public:
  static StringTypeResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;

 private:
  StringTypeResolver() = default;
};

class NumberTypeResolver final : public TarnelTypeResolver {
 public:
  static NumberTypeResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;

 private:
  NumberTypeResolver() = default;
};

class BooleanTypeResolver final : public TarnelTypeResolver {
 public:
  static BooleanTypeResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;

 private:
  BooleanTypeResolver() = default;
};

class UriTypeResolver final : public TarnelTypeResolver {
 public:
  static UriTypeResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;

 private:
  UriTypeResolver() = default;
};

class StringInterpolationTypeResolver final : public TarnelTypeResolver {
 public:
  static StringInterpolationTypeResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;

 private:
  StringInterpolationTypeResolver() = default;
};

} // namespace korvane::ts::resolvers
