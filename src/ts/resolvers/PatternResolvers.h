// The resolvers of the cases of `match`: one per pattern kind. A pattern node answers the matched
// value as its case admits it, the type the names the case binds take from it.
//
// Inputs of a pattern node, by label:
//   PATTERN_EXPRESSION  the matched value: an edge from the node of the value before `match` into
//                       every pattern node (the match node itself takes the cases' results, on
//                       edges labelled CASE_EXPRESSION);
//   unlabelled          for a type case, the type expression's type (a TypeType, as type-expression
//                       nodes answer); for a literal case, the literal's type.
// The names a case binds take their types from the answer:
//   x is T        TypePatternTypeResolver           x: the matched value intersected with T;
//   x: lit        LiteralPatternTypeResolver        x: the literal's type;
//   x matches re  RegexPatternTypeResolver          x: String;
//   x if (c)      ExpressionPatternTypeResolver     x: the matched value;
//   else x        DefaultPatternTypeResolver        x: the matched value;
//   []            EmptyArrayPatternTypeResolver     nothing bound; answers Array<Nothing>;
//   {}            EmptyObjectPatternTypeResolver    nothing bound; answers the closed empty object;
//   [h ~ t]       DeconstructArrayPatternTypeResolver   answers the matched value's arrays,
//                                                    h: head(answer), t: tail(answer);
//   {k: v ~ t}    DeconstructObjectPatternTypeResolver  answers the matched value's objects,
//                                                    k: headKey(answer), v: headValue(answer),
//                                                    t: tail(answer).
// A resolver that needs the matched value answers none while it is missing or untyped. Nothing is
// recorded; no type read is written.
//
// Shared and stateless: instance() is made once per process.
#pragma once

#include "ts/TarnelTypeResolver.h"

namespace korvane::ts::resolvers {

// `x is T`: the intersection of the matched value with T, in its normal form (Nothing when no
// value is both); none without either input, or when the pattern's input is no TypeType.
class TypePatternTypeResolver final : public TarnelTypeResolver {
 public:
  static TypePatternTypeResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;
};

// `x matches /re/`: a new String (the builder's join expects the matched value to be one).
class RegexPatternTypeResolver final : public TarnelTypeResolver {
 public:
  static RegexPatternTypeResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;
};

// `x: "a"`: the type of the literal, from the node's unlabelled input; none without it.
class LiteralPatternTypeResolver final : public TarnelTypeResolver {
 public:
  static LiteralPatternTypeResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;
};

// `x if (c)`: the matched value.
class ExpressionPatternTypeResolver final : public TarnelTypeResolver {
 public:
  static ExpressionPatternTypeResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;
};

// `else x`: the matched value.
class DefaultPatternTypeResolver final : public TarnelTypeResolver {
 public:
  static DefaultPatternTypeResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;
};

// `[]`: a new Array<Nothing>, the type of the one value the case admits.
class EmptyArrayPatternTypeResolver final : public TarnelTypeResolver {
 public:
  static EmptyArrayPatternTypeResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;
};

// `{}`: a new closed object without properties.
class EmptyObjectPatternTypeResolver final : public TarnelTypeResolver {
 public:
  static EmptyObjectPatternTypeResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;
};

// `[h ~ t]`: a new Array of the element type of the matched value's arrays (references followed,
// the arrays of a union unified, Any for Any); Nothing when the matched value can be no array.
class DeconstructArrayPatternTypeResolver final : public TarnelTypeResolver {
 public:
  static DeconstructArrayPatternTypeResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;

  // The types of the bound names, from the pattern node's answer: the element type, and the
  // array itself. Nothing for an answer that is no array.
  static TarnelType* head(TarnelType* answer);
  static TarnelType* tail(TarnelType* answer);
};

// `{k: v ~ t}`: the matched value's objects: an object as it is, the object members of a union
// (their union when several), a new open empty object for Any, references followed and
// intersections resolved; Nothing when the matched value can be no object.
class DeconstructObjectPatternTypeResolver final : public TarnelTypeResolver {
 public:
  static DeconstructObjectPatternTypeResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;

  // The types of the bound names, from the pattern node's answer (an object or a union of
  // objects), over every object:
  //   headKey    the union of the properties' keys, with any key (a Key of no name) for an open
  //              object;
  //   headValue  the union of the properties' values, with Any for an open object;
  //   tail       the object with every property optional (a union of such objects for a union).
  // Nothing when no object gives one (an answer that is no object, closed empty objects).
  static TarnelType* headKey(TarnelType* answer);
  static TarnelType* headValue(TarnelType* answer);
  static TarnelType* tail(TarnelType* answer);
};

} // namespace korvane::ts::resolvers
