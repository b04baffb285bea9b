// The resolvers of structures: array literals, keys, key-value pairs, names and `match`.
//
// Inputs of each node, by label. Operands are unlabelled, in child order.
//   Array        every element.
//   Key          NAME: the key's name: the written name (a String) and, for a prefixed key, the
//                prefix's Namespace after it; for a computed key, the expression.
//                Unlabelled: the attributes, each a NameValuePair, or an object whose properties
//                become attributes.
//   KeyValuePair the key, the value, then the condition when one is written.
//   Name         the written name (a String) and, for a prefixed name, the prefix's Namespace
//                after it; for a computed name, the expression.
//   match        CASE_EXPRESSION: the result of each case.
//
// What each gives:
//   Array        Array<the union normal form of the elements>; Array<Nothing> without elements.
//   Key          KeyType(name, attributes). The name: a Name arriving is taken as it is; else a
//                String with a literal names the key, in the Namespace's URI when one arrives; any
//                other input (a computed name, an invalid one) gives a name that matches every key.
//                The attributes, in edge order: a NameValuePair itself; each property of an object
//                whose key is a KeyType as a required attribute of the key's name and the
//                property's value (the property's own optional flag is not carried); other types
//                nothing.
//   KeyValuePair KeyValuePairType(key, a copy of the value, optional when a condition is written,
//                not repeated), with the pair node's documentation comment as its "Documentation".
//   Name         the name as for a key.
//   match        the union normal form of the cases that have a type; none while none has.
// References on the inputs are followed through resolveReferenceChain before a kind is tested.
// No input is written: the pair takes its value on a copy, since it points the value's parent key
// at its key. None while an input they need has no type.
//
// All are shared, stateless singletons.
#pragma once

#include <span>

#include "ts/TarnelTypeResolver.h"

namespace korvane::ts::resolvers {

class ArrayTypeResolver final : public TarnelTypeResolver {
 public:
  static ArrayTypeResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;

 private:
  ArrayTypeResolver() = default;
};

class KeyTypeResolver final : public TarnelTypeResolver {
 public:
  static KeyTypeResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;

 private:
  KeyTypeResolver() = default;
};

class KeyValuePairTypeResolver final : public TarnelTypeResolver {
 public:
  static KeyValuePairTypeResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;

 private:
  KeyValuePairTypeResolver() = default;
};

class NameTypeResolver final : public TarnelTypeResolver {
 public:
  static NameTypeResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;
  // The name the types of a name's parts give (see above); a new NameType unless one arrives.
  static TarnelType* nameOf(std::span<TarnelType* const> parts);

 private:
  NameTypeResolver() = default;
};

class PatternMatcherTypeResolver final : public TarnelTypeResolver {
 public:
  static PatternMatcherTypeResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;

 private:
  PatternMatcherTypeResolver() = default;
};

} // namespace korvane::ts::resolvers
