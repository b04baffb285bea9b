// Rule traces: one path from the start rule down to a primitive that failed to match, recorded
// during the error analysis of a failed parse. A trace is a list of frames (the rule constructs
// that were active, outermost first, each with where it began relative to the reported error
// index) and the failing terminal. Two reductions pick the part of each trace that the syntax
// error reports.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "peg/CharPredicate.h"
#include "utils/Text.h"

namespace korvane::peg {

// The kinds of frame keys.
enum class FrameKind : uint8_t {
  Action,
  AndPredicate,
  Atomic,
  Capture,
  Cut,
  FirstOf,
  Named,
  OneOrMore,
  Optional,
  Quiet,
  RuleCall,
  Run,
  Sequence,
  StringMatch,
  Times,
  ZeroOrMore,
};

// Which construct a frame stands for.
struct NonTerminalKey {
  FrameKind kind = FrameKind::Sequence;
  utils::Text text; // the name of Named, the string of StringMatch
  int32_t min = 0;  // bounds of Times
  int32_t max = 0;

  static NonTerminalKey of(FrameKind kind) { return NonTerminalKey{kind, {}, 0, 0}; }
  static NonTerminalKey named(utils::Text name) {
    return NonTerminalKey{FrameKind::Named, std::move(name), 0, 0};
  }
  static NonTerminalKey stringMatch(utils::Text s) {
    return NonTerminalKey{FrameKind::StringMatch, std::move(s), 0, 0};
  }
  static NonTerminalKey times(int32_t min, int32_t max) {
    return NonTerminalKey{FrameKind::Times, {}, min, max};
  }

  bool operator==(const NonTerminalKey& o) const {
    return kind == o.kind && text == o.text && min == o.min && max == o.max;
  }
  size_t hash() const;
  utils::Text toString() const;
};

// One frame: a key and where the construct began, minus the reported error index.
struct NonTerminal {
  NonTerminalKey key;
  int32_t offset = 0;

  bool operator==(const NonTerminal& o) const { return offset == o.offset && key == o.key; }
  size_t hash() const { return utils::hashCombine(key.hash(), static_cast<size_t>(offset)); }
  utils::Text toString() const;
};

enum class TerminalKind : uint8_t {
  ANY,
  AnyOf,
  CharMatch,
  CharPredicateMatch,
  Fail,
  IgnoreCaseChar,
  NoneOf,
  NotPredicate,
  SemanticPredicate,
};

// What a failed negative look-ahead forbade.
enum class NotPredicateBaseKind : uint8_t { Terminal, RuleCall, Named, Anonymous };

class Terminal;

struct NotPredicateBase {
  NotPredicateBaseKind kind = NotPredicateBaseKind::Anonymous;
  std::shared_ptr<const Terminal> terminal; // of Terminal
  utils::Text name;                         // target of RuleCall, name of Named

  static NotPredicateBase ofTerminal(const Terminal& t);
  static NotPredicateBase ruleCall(utils::Text target) {
    return NotPredicateBase{NotPredicateBaseKind::RuleCall, nullptr, std::move(target)};
  }
  static NotPredicateBase named(utils::Text name) {
    return NotPredicateBase{NotPredicateBaseKind::Named, nullptr, std::move(name)};
  }
  static NotPredicateBase anonymous() { return NotPredicateBase{}; }

  bool operator==(const NotPredicateBase& o) const;
  size_t hash() const;
  utils::Text toString() const;
};

// The primitive that failed.
class Terminal {
 public:
  static Terminal any() { return Terminal(TerminalKind::ANY); }
  static Terminal anyOf(utils::Text s) { return withText(TerminalKind::AnyOf, std::move(s)); }
  static Terminal noneOf(utils::Text s) { return withText(TerminalKind::NoneOf, std::move(s)); }
  static Terminal charMatch(char16_t c) { return withChar(TerminalKind::CharMatch, c); }
  static Terminal ignoreCaseChar(char16_t c) { return withChar(TerminalKind::IgnoreCaseChar, c); }
  static Terminal charPredicateMatch(CharPredicate p) {
    Terminal t(TerminalKind::CharPredicateMatch);
    t.predicate_ = std::move(p);
    return t;
  }
  static Terminal fail(utils::Text expected) { return withText(TerminalKind::Fail, std::move(expected)); }
  static Terminal notPredicate(NotPredicateBase base, int32_t baseMatchLength) {
    Terminal t(TerminalKind::NotPredicate);
    t.base_ = std::move(base);
    t.baseMatchLength_ = baseMatchLength;
    return t;
  }
  static Terminal semanticPredicate() { return Terminal(TerminalKind::SemanticPredicate); }

  TerminalKind kind() const { return kind_; }
  char16_t character() const { return char_; }
  // The set of AnyOf and NoneOf, the expected text of Fail.
  const utils::Text& text() const { return text_; }
  const CharPredicate& predicate() const { return predicate_; }
  const NotPredicateBase& base() const { return base_; }
  int32_t baseMatchLength() const { return baseMatchLength_; }

  bool operator==(const Terminal& o) const;
  size_t hash() const;
  utils::Text toString() const;

 private:
  explicit Terminal(TerminalKind kind) : kind_(kind) {}
  static Terminal withText(TerminalKind kind, utils::Text s) {
    Terminal t(kind);
    t.text_ = std::move(s);
    return t;
  }
  static Terminal withChar(TerminalKind kind, char16_t c) {
    Terminal t(kind);
    t.char_ = c;
    return t;
  }

  TerminalKind kind_;
  char16_t char_ = 0;
  int32_t baseMatchLength_ = 0;
  utils::Text text_;
  CharPredicate predicate_;
  NotPredicateBase base_;
};

// An immutable trace. Frame lists are shared: dropping leading frames makes a view of the same
// list.
class RuleTrace {
 public:
  RuleTrace(std::vector<NonTerminal> prefix, Terminal terminal);

  size_t frameCount() const { return frames_->size() - begin_; }
  std::span<const NonTerminal> prefix() const {
    return std::span<const NonTerminal>(frames_->data() + begin_, frames_->size() - begin_);
  }
  const NonTerminal& frame(size_t i) const { return (*frames_)[begin_ + i]; }
  const Terminal& terminal() const { return *terminal_; }

  // The trace without its first n frames (a view of the same list).
  RuleTrace dropFrames(size_t n) const;
  // The part of the trace that is reported: a suffix of its frames, or the trace itself.
  RuleTrace dropUnreportedPrefix() const;
  // How many leading frames all traces share and may be removed from each (0 for fewer than two
  // traces); never passes a shared atomic frame, and backs up to the start of a run of named
  // frames.
  static int32_t commonNonAtomicPrefixLength(std::span<const RuleTrace> traces);

  // True when both are views of one frame list from the same frame, with the same terminal: the
  // reductions return their input this way when they cut nothing.
  bool sameAs(const RuleTrace& other) const {
    return frames_ == other.frames_ && begin_ == other.begin_ && terminal_ == other.terminal_;
  }

  bool operator==(const RuleTrace& other) const;
  size_t hash() const;
  utils::Text toString() const;

 private:
  RuleTrace(std::shared_ptr<const std::vector<NonTerminal>> frames, size_t begin,
            std::shared_ptr<const Terminal> terminal)
      : frames_(std::move(frames)), begin_(begin), terminal_(std::move(terminal)) {}

  std::shared_ptr<const std::vector<NonTerminal>> frames_;
  size_t begin_ = 0;
  std::shared_ptr<const Terminal> terminal_;
};

} // namespace korvane::peg
