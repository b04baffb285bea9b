// The marks that record how a node was written where the node itself cannot tell (the form of a
// negation, the quote character of a string, a selector in brackets, an infix or tagged call, a
// brace-less object) or what a phase established about it (internal, labels, since a version).
// Marks never take part in node equality: two nodes that differ only in a mark are equal.
#pragma once

#include <span>
#include <utility>
#include <vector>

#include "parser/annotation/AstNodeAnnotation.h"
#include "utils/Arena.h"
#include "versioncheck/SVersion.h"

namespace korvane::parser {
class Message;
}

namespace korvane::parser::annotation {

// The marks that carry one value. Nothing asks for the value through this class; it only groups them.
class WithValueAstNodeAnnotation : public AstNodeAnnotation {
 protected:
  using AstNodeAnnotation::AstNodeAnnotation;
};

// The written form of a boolean negation.
enum class NotType : uint8_t { Exclamation, Word };
const char16_t* notTypeName(NotType type);

// On a negation node: written "!e" (Exclamation) or "not e" (Word).
class BooleanNotTypeAnnotation final : public WithValueAstNodeAnnotation {
 public:
  KORVANE_MARK_CLASS(BooleanNotTypeAnnotation)
  explicit BooleanNotTypeAnnotation(NotType notType) : WithValueAstNodeAnnotation(KIND), notType(notType) {}
  size_t hash() const override {
    return utils::hashCombine(static_cast<size_t>(KIND), static_cast<size_t>(notType));
  }
  utils::Text toString() const override;
  const NotType notType;

 protected:
  bool fieldsEqual(const AstNodeAnnotation& o) const override {
    return notType == static_cast<const BooleanNotTypeAnnotation&>(o).notType;
  }
};

// On a selector written in square brackets after a value.
class BracketSelectorAnnotation final : public AstNodeAnnotation {
 public:
  KORVANE_MARK_CLASS(BracketSelectorAnnotation)
  BracketSelectorAnnotation() : AstNodeAnnotation(KIND) {}
};

// On the call built from a tagged back-tick string (a name directly followed by a back-tick string).
class CustomInterpolationAnnotation final : public AstNodeAnnotation {
 public:
  KORVANE_MARK_CLASS(CustomInterpolationAnnotation)
  CustomInterpolationAnnotation() : AstNodeAnnotation(KIND) {}
};

// On syntax that is deprecated since a language version (the word form of negation).
class DeprecatedAnnotation final : public WithValueAstNodeAnnotation {
 public:
  KORVANE_MARK_CLASS(DeprecatedAnnotation)
  explicit DeprecatedAnnotation(utils::Text since)
      : WithValueAstNodeAnnotation(KIND), since(std::move(since)) {}
  size_t hash() const override {
    return utils::hashCombine(static_cast<size_t>(KIND), utils::hashText(since));
  }
  utils::Text toString() const override;
  const utils::Text since;

 protected:
  bool fieldsEqual(const AstNodeAnnotation& o) const override {
    return since == static_cast<const DeprecatedAnnotation&>(o).since;
  }
};

// On the descendants node under a selector that follows "..".
class DescendantsIncludeThisAnnotation final : public AstNodeAnnotation {
 public:
  KORVANE_MARK_CLASS(DescendantsIncludeThisAnnotation)
  DescendantsIncludeThisAnnotation() : AstNodeAnnotation(KIND) {}
};

// On a call written infix: "a f b".
class InfixNotationFunctionCallAnnotation final : public AstNodeAnnotation {
 public:
  KORVANE_MARK_CLASS(InfixNotationFunctionCallAnnotation)
  InfixNotationFunctionCallAnnotation() : AstNodeAnnotation(KIND) {}
};

// On a declaration annotated as internal to the library.
class InternalAstNodeAnnotation final : public AstNodeAnnotation {
 public:
  KORVANE_MARK_CLASS(InternalAstNodeAnnotation)
  InternalAstNodeAnnotation() : AstNodeAnnotation(KIND) {}
};

// On an expression interpolated in a string: written "$(e)" (true) or "$name" (false).
class InterpolationExpressionAnnotation final : public WithValueAstNodeAnnotation {
 public:
  KORVANE_MARK_CLASS(InterpolationExpressionAnnotation)
  explicit InterpolationExpressionAnnotation(bool enclosedExpression)
      : WithValueAstNodeAnnotation(KIND), enclosedExpression(enclosedExpression) {}
  size_t hash() const override {
    return utils::hashCombine(static_cast<size_t>(KIND), static_cast<size_t>(enclosedExpression));
  }
  utils::Text toString() const override;
  const bool enclosedExpression;

 protected:
  bool fieldsEqual(const AstNodeAnnotation& o) const override {
    return enclosedExpression == static_cast<const InterpolationExpressionAnnotation&>(o).enclosedExpression;
  }
};

// On a declaration annotated with labels, in the order written.
class LabelsAstNodeAnnotation final : public AstNodeAnnotation {
 public:
  KORVANE_MARK_CLASS(LabelsAstNodeAnnotation)
  explicit LabelsAstNodeAnnotation(std::vector<utils::Text> labels)
      : AstNodeAnnotation(KIND), labels(std::move(labels)) {}
  size_t hash() const override;
  utils::Text toString() const override;
  const std::vector<utils::Text> labels;

 protected:
  bool fieldsEqual(const AstNodeAnnotation& o) const override {
    return labels == static_cast<const LabelsAstNodeAnnotation&>(o).labels;
  }
};

// On a quoted string literal and on each of its text parts: the quote character, one of '"',
// '\'' and '`'. Readers decode the text by the escapes of this quote.
class QuotedStringAnnotation final : public WithValueAstNodeAnnotation {
 public:
  KORVANE_MARK_CLASS(QuotedStringAnnotation)
  explicit QuotedStringAnnotation(char16_t quoteChar)
      : WithValueAstNodeAnnotation(KIND), quoteChar(quoteChar) {}
  size_t hash() const override { return utils::hashCombine(static_cast<size_t>(KIND), quoteChar); }
  utils::Text toString() const override;
  const char16_t quoteChar;

 protected:
  bool fieldsEqual(const AstNodeAnnotation& o) const override {
    return quoteChar == static_cast<const QuotedStringAnnotation&>(o).quoteChar;
  }
};

// On a declaration that exists since a language version. The version is the one field a mark may
// change after it is attached: an overload group takes the earliest version of its members.
class SinceAstNodeAnnotation final : public WithValueAstNodeAnnotation {
 public:
  KORVANE_MARK_CLASS(SinceAstNodeAnnotation)
  explicit SinceAstNodeAnnotation(versioncheck::SVersion version)
      : WithValueAstNodeAnnotation(KIND), version(version) {}
  size_t hash() const override { return utils::hashCombine(static_cast<size_t>(KIND), version.hash()); }
  utils::Text toString() const override;
  // Marks are reached through const pointers; this field is reassigned through them.
  mutable versioncheck::SVersion version;

 protected:
  bool fieldsEqual(const AstNodeAnnotation& o) const override {
    return version == static_cast<const SinceAstNodeAnnotation&>(o).version;
  }
};

// The reasons a variable mark gives, (location, message) pairs, copied into the arena the mark lives
// in, so that the mark holds nothing the arena has to destroy; empty without a block.
using MarkReason = std::pair<location::TarnelLocation, const Message*>;
static_assert(std::is_trivially_destructible_v<MarkReason>);
inline std::span<const MarkReason> keptReasons(utils::Arena& arena, std::span<const MarkReason> reasons) {
  if (reasons.empty())
    return {};
  auto* kept =
      static_cast<MarkReason*>(arena.allocate(sizeof(MarkReason) * reasons.size(), alignof(MarkReason)));
  for (size_t i = 0; i < reasons.size(); ++i)
    new (kept + i) MarkReason(reasons[i]);
  return {kept, reasons.size()};
}

// On the name node that declares a variable, input or parameter: whether its value must be held
// whole (read more than once on one path, read inside a nested function literal, a module's
// variable, or the name an expression pattern binds), with the reasons, each at the declaring name.
// The reasons are empty when the flag is false.
class MaterializeVariableAnnotation final : public AstNodeAnnotation {
 public:
  using Reason = MarkReason;
  KORVANE_MARK_CLASS(MaterializeVariableAnnotation)
  // Made by an arena (`arena.make<MaterializeVariableAnnotation>(flag, reasons)`), the mark keeps a
  // copy of the reasons there.
  using TakesItsArena = void;
  MaterializeVariableAnnotation(utils::Arena& arena, bool needMaterialize, std::span<const Reason> reasons)
      : AstNodeAnnotation(KIND), needMaterialize(needMaterialize), reasons(keptReasons(arena, reasons)) {}
  // The mark without reasons (most variables get one), one shared object per flag: marks are never
  // changed once made, so every name it fits points at the same one.
  static const MaterializeVariableAnnotation& withoutReasons(bool needMaterialize);
  size_t hash() const override;
  utils::Text toString() const override;
  const bool needMaterialize;
  const std::span<const Reason> reasons;

 protected:
  bool fieldsEqual(const AstNodeAnnotation& o) const override;

 private:
  explicit MaterializeVariableAnnotation(bool needMaterialize)
      : AstNodeAnnotation(KIND), needMaterialize(needMaterialize) {}
};

// On the name node that declares an input or a function parameter: whether its value can be consumed
// as a stream (read once, front to back, without being held whole), with the reasons when it
// cannot, each where it arises. A negative mark may come without reasons.
class StreamingCapableVariableAnnotation final : public AstNodeAnnotation {
 public:
  using Reason = MarkReason;
  KORVANE_MARK_CLASS(StreamingCapableVariableAnnotation)
  // Made by an arena, the mark keeps a copy of the reasons there.
  using TakesItsArena = void;
  StreamingCapableVariableAnnotation(utils::Arena& arena, bool canStream, std::span<const Reason> reasons)
      : AstNodeAnnotation(KIND), canStream(canStream), reasons(keptReasons(arena, reasons)) {}
  // The mark without reasons, one shared object per flag.
  static const StreamingCapableVariableAnnotation& withoutReasons(bool canStream);
  size_t hash() const override;
  utils::Text toString() const override;
  const bool canStream;
  const std::span<const Reason> reasons;

 protected:
  bool fieldsEqual(const AstNodeAnnotation& o) const override;

 private:
  explicit StreamingCapableVariableAnnotation(bool canStream)
      : AstNodeAnnotation(KIND), canStream(canStream) {}
};

// On the name node of a `fun`, or of a `var` bound to a function literal, whose body produces its
// value by calling that very declaration in a result position.
class TailRecFunctionAnnotation final : public AstNodeAnnotation {
 public:
  KORVANE_MARK_CLASS(TailRecFunctionAnnotation)
  TailRecFunctionAnnotation() : AstNodeAnnotation(KIND) {}
};

// On an object written as one key-value pair without braces where a value is expected.
class SingleKeyValuePairNodeAnnotation final : public AstNodeAnnotation {
 public:
  KORVANE_MARK_CLASS(SingleKeyValuePairNodeAnnotation)
  SingleKeyValuePairNodeAnnotation() : AstNodeAnnotation(KIND) {}
};

// The marks that record only how a node was written, one object each for the whole process: the
// grammar puts the same mark on every node written the same way (a large script has hundreds of
// thousands of quoted strings), instead of a copy per node.
// `quoteChar` is one of the three quotes a string is written in: '"', '\'' or '`'.
const QuotedStringAnnotation* quotedStringMark(char16_t quoteChar);
const BooleanNotTypeAnnotation* booleanNotMark(NotType notType);
const BracketSelectorAnnotation* bracketSelectorMark();

} // namespace korvane::parser::annotation
