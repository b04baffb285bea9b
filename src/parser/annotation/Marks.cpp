/*
 * Gives marks that carry fields their text, and supplies the hashing and comparison too long for
 * the header. The two variable marks delegate to common helpers over their flag and reasons, so
 * hash and equality must change together there. Marks that many nodes can share come from
 * function-local statics, built on the first call and owned by no arena, so their pointers outlast
 * the arena of the tree they are attached to.
 */
#include "parser/annotation/Marks.h"

#include <cassert>

#include "parser/Message.h"

namespace korvane::parser::annotation {

namespace {
utils::Text withField(MarkKind kind, const utils::Text& field) {
  return utils::ascii(markKindName(kind)) + u"(" + field + u")";
}
} // namespace

const char16_t* notTypeName(NotType type) {
  switch (type) {
  case NotType::Exclamation:
    return u"Exclamation";
  case NotType::Word:
    return u"Word";
  }
  return u"?";
}

utils::Text BooleanNotTypeAnnotation::toString() const {
  return withField(KIND, notTypeName(notType));
}

utils::Text DeprecatedAnnotation::toString() const {
  return withField(KIND, since);
}

utils::Text InterpolationExpressionAnnotation::toString() const {
  return withField(KIND, enclosedExpression ? u"true" : u"false");
}

// Folds the labels in list order, starting from the kind, as equality also compares them position
// by position. Without labels the hash is just the kind's number.
size_t LabelsAstNodeAnnotation::hash() const {
  size_t h = static_cast<size_t>(KIND);
  for (const utils::Text& label : labels)
    h = utils::hashCombine(h, utils::hashText(label));
  return h;
}

utils::Text LabelsAstNodeAnnotation::toString() const {
  utils::Text list;
  for (size_t i = 0; i < labels.size(); ++i) {
    if (i > 0)
      list += u",";
    list += labels[i];
  }
  return withField(KIND, u"List(" + list + u")");
}

namespace {
using Reasons = std::span<const MarkReason>;

// Asks each message for its own hash instead of using its address, because sameReasons() accepts
// distinct message objects that are equal.
size_t hashWithReasons(MarkKind kind, bool flag, Reasons reasons) {
  size_t h = utils::hashCombine(static_cast<size_t>(kind), static_cast<size_t>(flag));
  for (const auto& reason : reasons)
    h = utils::hashCombine(utils::hashCombine(h, reason.first.hash()), reason.second->hash());
  return h;
}

// "flag,List(first reason's text,...)"
utils::Text flagAndReasons(bool flag, Reasons reasons) {
  // Locations are left out, so marks that are unequal only in a reason's location print the same.
  utils::Text list;
  for (size_t i = 0; i < reasons.size(); ++i) {
    if (i > 0)
      list += u",";
    list += reasons[i].second->message();
  }
  return utils::Text(flag ? u"true" : u"false") + u",List(" + list + u")";
}

// The same reasons in another order count as different. Comparing the sizes first keeps b[i] in
// range.
bool sameReasons(Reasons a, Reasons b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!(a[i].first == b[i].first) || !a[i].second->equals(*b[i].second))
      return false;
  return true;
}
} // namespace

const MaterializeVariableAnnotation& MaterializeVariableAnnotation::withoutReasons(bool needMaterialize) {
  // The one-argument constructor leaves the reasons span empty, so these shared objects never
  // point into an arena.
  static const MaterializeVariableAnnotation held(true);
  static const MaterializeVariableAnnotation notHeld(false);
  return needMaterialize ? held : notHeld;
}

const StreamingCapableVariableAnnotation& StreamingCapableVariableAnnotation::withoutReasons(bool canStream) {
  static const StreamingCapableVariableAnnotation streams(true);
  static const StreamingCapableVariableAnnotation heldWhole(false);
  return canStream ? streams : heldWhole;
}

size_t MaterializeVariableAnnotation::hash() const {
  return hashWithReasons(KIND, needMaterialize, reasons);
}

utils::Text MaterializeVariableAnnotation::toString() const {
  return withField(KIND, flagAndReasons(needMaterialize, reasons));
}

bool MaterializeVariableAnnotation::fieldsEqual(const AstNodeAnnotation& o) const {
  // The cast relies on equals(), which compares the kinds before it calls this.
  const auto& other = static_cast<const MaterializeVariableAnnotation&>(o);
  return needMaterialize == other.needMaterialize && sameReasons(reasons, other.reasons);
}

size_t StreamingCapableVariableAnnotation::hash() const {
  return hashWithReasons(KIND, canStream, reasons);
}

utils::Text StreamingCapableVariableAnnotation::toString() const {
  return withField(KIND, flagAndReasons(canStream, reasons));
}

bool StreamingCapableVariableAnnotation::fieldsEqual(const AstNodeAnnotation& o) const {
  const auto& other = static_cast<const StreamingCapableVariableAnnotation&>(o);
  return canStream == other.canStream && sameReasons(reasons, other.reasons);
}

utils::Text QuotedStringAnnotation::toString() const {
  // The count comes first, then the character: a single quote prints as QuotedStringAnnotation(').
  return withField(KIND, utils::Text(1, quoteChar));
}

utils::Text SinceAstNodeAnnotation::toString() const {
  return withField(KIND, version.toString());
}

const QuotedStringAnnotation* quotedStringMark(char16_t quoteChar) {
  static const QuotedStringAnnotation doubleQuote(u'"'), singleQuote(u'\''), backTick(u'`');
  switch (quoteChar) {
  case u'\'':
    return &singleQuote;
  case u'`':
    return &backTick;
  default:
    // Where assertions are compiled out, any other character also gets the double-quote mark.
    assert(quoteChar == u'"');
    return &doubleQuote;
  }
}

const BooleanNotTypeAnnotation* booleanNotMark(NotType notType) {
  static const BooleanNotTypeAnnotation exclamation(NotType::Exclamation), word(NotType::Word);
  return notType == NotType::Word ? &word : &exclamation;
}

const BracketSelectorAnnotation* bracketSelectorMark() {
  static const BracketSelectorAnnotation mark;
  return &mark;
}

} // namespace korvane::parser::annotation
