/*
 * Gives rule traces and their parts equality, hashing and a text form, and computes which leading
 * frames a report can leave out. Equality and hashing descend by content from a trace to its
 * frames and keys, and through the terminal to the base of a negative look-ahead, which may hold
 * another terminal. Both reductions scan from the outermost frame inwards and treat a run of named
 * frames as a unit. Cutting only moves a start index over the shared, immutable frame list.
 */
#include "peg/RuleTrace.h"

namespace korvane::peg {

namespace {
const char16_t* frameKindName(FrameKind kind) {
  switch (kind) {
  case FrameKind::Action:
    return u"Action";
  case FrameKind::AndPredicate:
    return u"AndPredicate";
  case FrameKind::Atomic:
    return u"Atomic";
  case FrameKind::Capture:
    return u"Capture";
  case FrameKind::Cut:
    return u"Cut";
  case FrameKind::FirstOf:
    return u"FirstOf";
  case FrameKind::Named:
    return u"Named";
  case FrameKind::OneOrMore:
    return u"OneOrMore";
  case FrameKind::Optional:
    return u"Optional";
  case FrameKind::Quiet:
    return u"Quiet";
  case FrameKind::RuleCall:
    return u"RuleCall";
  case FrameKind::Run:
    return u"Run";
  case FrameKind::Sequence:
    return u"Sequence";
  case FrameKind::StringMatch:
    return u"StringMatch";
  case FrameKind::Times:
    return u"Times";
  case FrameKind::ZeroOrMore:
    return u"ZeroOrMore";
  }
  return u"?";
}

const char16_t* terminalKindName(TerminalKind kind) {
  switch (kind) {
  case TerminalKind::ANY:
    return u"ANY";
  case TerminalKind::AnyOf:
    return u"AnyOf";
  case TerminalKind::CharMatch:
    return u"CharMatch";
  case TerminalKind::CharPredicateMatch:
    return u"CharPredicateMatch";
  case TerminalKind::Fail:
    return u"Fail";
  case TerminalKind::IgnoreCaseChar:
    return u"IgnoreCaseChar";
  case TerminalKind::NoneOf:
    return u"NoneOf";
  case TerminalKind::NotPredicate:
    return u"NotPredicate";
  case TerminalKind::SemanticPredicate:
    return u"SemanticPredicate";
  }
  return u"?";
}
} // namespace

// ---- keys and frames ----

size_t NonTerminalKey::hash() const {
  // Text and bounds go in even for kinds that leave them at their defaults, because operator==
  // compares them for every kind too.
  size_t h = utils::hashCombine(static_cast<size_t>(kind), utils::hashText(text));
  return utils::hashCombine(h, utils::hashCombine(static_cast<size_t>(min), static_cast<size_t>(max)));
}

utils::Text NonTerminalKey::toString() const {
  utils::Text s = frameKindName(kind);
  if (kind == FrameKind::Named || kind == FrameKind::StringMatch)
    s.append(u"(").append(text).append(u")");
  if (kind == FrameKind::Times) {
    s.append(u"(").append(utils::toText(min)).append(u",").append(utils::toText(max)).append(u")");
  }
  return s;
}

utils::Text NonTerminal::toString() const {
  return key.toString() + u":" + utils::toText(offset);
}

// ---- terminals ----

NotPredicateBase NotPredicateBase::ofTerminal(const Terminal& t) {
  // The copy lives behind a pointer because Terminal holds a NotPredicateBase by value; a by-value
  // member here would make each type contain the other.
  return NotPredicateBase{NotPredicateBaseKind::Terminal, std::make_shared<const Terminal>(t), {}};
}

bool NotPredicateBase::operator==(const NotPredicateBase& o) const {
  if (kind != o.kind || name != o.name)
    return false;
  if (kind != NotPredicateBaseKind::Terminal)
    return true;
  // Compares the terminals themselves, so bases built separately can be equal. Both pointers must
  // be non-null here, which ofTerminal ensures.
  return *terminal == *o.terminal;
}

size_t NotPredicateBase::hash() const {
  size_t h = utils::hashCombine(static_cast<size_t>(kind), utils::hashText(name));
  // The other factories leave the pointer null, which keeps this in step with operator==, where
  // only the Terminal kind looks at it.
  return terminal ? utils::hashCombine(h, terminal->hash()) : h;
}

utils::Text NotPredicateBase::toString() const {
  switch (kind) {
  case NotPredicateBaseKind::Terminal:
    return u"Terminal(" + terminal->toString() + u")";
  case NotPredicateBaseKind::RuleCall:
    return u"RuleCall(" + name + u")";
  case NotPredicateBaseKind::Named:
    return u"Named(" + name + u")";
  case NotPredicateBaseKind::Anonymous:
    return u"Anonymous";
  }
  return {};
}

bool Terminal::operator==(const Terminal& o) const {
  if (kind_ != o.kind_)
    return false;
  switch (kind_) {
  case TerminalKind::ANY:
  case TerminalKind::SemanticPredicate:
    // These kinds carry no payload, so two semantic predicates are equal whatever condition each
    // one tested.
    return true;
  case TerminalKind::AnyOf:
  case TerminalKind::NoneOf:
  case TerminalKind::Fail:
    return text_ == o.text_;
  case TerminalKind::CharMatch:
  case TerminalKind::IgnoreCaseChar:
    return char_ == o.char_;
  case TerminalKind::CharPredicateMatch:
    return predicate_ == o.predicate_;
  case TerminalKind::NotPredicate:
    return baseMatchLength_ == o.baseMatchLength_ && base_ == o.base_;
  }
  // Reached only by a kind without a case above. Such a terminal would not even equal itself, so a
  // new TerminalKind needs a case here as well as in hash() and toString().
  return false;
}

size_t Terminal::hash() const {
  size_t h = static_cast<size_t>(kind_);
  switch (kind_) {
  case TerminalKind::ANY:
  case TerminalKind::SemanticPredicate:
    return h;
  case TerminalKind::AnyOf:
  case TerminalKind::NoneOf:
  case TerminalKind::Fail:
    return utils::hashCombine(h, utils::hashText(text_));
  case TerminalKind::CharMatch:
  case TerminalKind::IgnoreCaseChar:
    return utils::hashCombine(h, char_);
  case TerminalKind::CharPredicateMatch:
    return utils::hashCombine(h, predicate_.hash());
  case TerminalKind::NotPredicate:
    return utils::hashCombine(utils::hashCombine(h, base_.hash()), static_cast<size_t>(baseMatchLength_));
  }
  return h;
}

utils::Text Terminal::toString() const {
  utils::Text s = terminalKindName(kind_);
  switch (kind_) {
  case TerminalKind::ANY:
  case TerminalKind::SemanticPredicate:
    return s;
  case TerminalKind::AnyOf:
  case TerminalKind::NoneOf:
  case TerminalKind::Fail:
    s.append(u"(").append(text_);
    break;
  case TerminalKind::CharMatch:
  case TerminalKind::IgnoreCaseChar:
    s.append(u"(").push_back(char_);
    break;
  case TerminalKind::CharPredicateMatch:
    s.append(u"(").append(predicate_.toString());
    break;
  case TerminalKind::NotPredicate:
    s.append(u"(").append(base_.toString()).append(u",").append(utils::toText(baseMatchLength_));
    break;
  }
  // Closes the parenthesis that each payload case opened, giving for example
  // NotPredicate(Terminal(CharMatch(x)),1).
  s.append(u")");
  return s;
}

// ---- traces ----

RuleTrace::RuleTrace(std::vector<NonTerminal> prefix, Terminal terminal)
    : frames_(std::make_shared<const std::vector<NonTerminal>>(std::move(prefix))),
      terminal_(std::make_shared<const Terminal>(std::move(terminal))) {}

// Counts from the current start, not from the start of the list: with 5 stored frames and begin_
// 2, n = 2 leaves one frame. A larger n is clamped, leaving no frames but still the terminal.
RuleTrace RuleTrace::dropFrames(size_t n) const {
  if (n == 0)
    return *this;
  return RuleTrace(frames_, std::min(begin_ + n, frames_->size()), terminal_);
}

// Finds the first frame worth reporting. With Named(A):-5, Sequence:-5, Named(B):0, RuleCall:0,
// Sequence:0, the first Sequence discards A, the second confirms B, and the cut removes two
// frames.
RuleTrace RuleTrace::dropUnreportedPrefix() const {
  const size_t n = frameCount();
  const size_t none = SIZE_MAX;
  size_t pending = none;
  size_t from = n;
  bool decided = false;
  for (size_t k = 0; k < n && !decided; ++k) {
    const NonTerminal& f = frame(k);
    switch (f.key.kind) {
    case FrameKind::Named:
      if (pending == none)
        pending = k;
      break;
    case FrameKind::RuleCall:
      break;
    case FrameKind::Atomic:
      // Names directly around the atomic part are kept together with it; without them the cut
      // falls just inside, so the atomic frame goes too.
      from = pending != none ? pending : k + 1;
      decided = true;
      break;
    default:
      // The offset tested belongs to the construct inside the names. If it began before the error
      // index, the names cover input already passed and are forgotten.
      if (f.offset >= 0 && pending != none) {
        from = pending;
        decided = true;
      } else {
        pending = none;
      }
      break;
    }
  }
  // No frame settled the cut. A run of names still open here encloses the terminal and is kept;
  // otherwise every frame goes.
  if (!decided)
    from = pending != none ? pending : n;
  return dropFrames(from);
}

int32_t RuleTrace::commonNonAtomicPrefixLength(std::span<const RuleTrace> traces) {
  if (traces.size() < 2)
    return 0;
  const RuleTrace& lead = traces[0];
  const size_t none = SIZE_MAX;
  size_t run = none;
  size_t i = 0;
  for (;; ++i) {
    if (i >= lead.frameCount())
      break;
    const NonTerminal& f = lead.frame(i);
    bool shared = true;
    for (size_t t = 1; t < traces.size() && shared; ++t) {
      // The length test must come first, since frame() does no bounds check and a trace may be
      // shorter than the lead.
      shared = i < traces[t].frameCount() && traces[t].frame(i) == f;
    }
    if (!shared)
      break;
    if (f.key.kind == FrameKind::Named) {
      if (run == none)
        run = i;
    } else if (f.key.kind == FrameKind::RuleCall) {
      // a rule call neither opens nor closes a run of named frames
    } else if (f.key.kind == FrameKind::Atomic) {
      break;
    } else {
      run = none;
    }
  }
  // Without an open run, i is the first frame that differs, the shared atomic frame, or the lead's
  // frame count. If Sequence, Named(X) and RuleCall are shared and the fourth frames differ, the
  // result is 1, so each trace keeps X.
  return static_cast<int32_t>(run != none ? run : i);
}

// Compares visible frames by content and ignores begin_, so a shortened view can equal a freshly
// built trace, unlike with sameAs().
bool RuleTrace::operator==(const RuleTrace& other) const {
  if (frameCount() != other.frameCount() || !(terminal() == other.terminal()))
    return false;
  for (size_t i = 0; i < frameCount(); ++i)
    if (!(frame(i) == other.frame(i)))
      return false;
  return true;
}

size_t RuleTrace::hash() const {
  size_t h = terminal().hash();
  for (const NonTerminal& f : prefix())
    h = utils::hashCombine(h, f.hash());
  return h;
}

utils::Text RuleTrace::toString() const {
  utils::Text s = u"RuleTrace(";
  for (const NonTerminal& f : prefix())
    s += f.toString() + u" / ";
  return s + terminal().toString() + u")";
}

} // namespace korvane::peg
