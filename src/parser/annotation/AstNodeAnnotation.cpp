/*
 * Prints marks for display; markKindName() expands the same MarkKinds.def list that declares the
 * enumerators, so a class added there gets its name without an edit here.
 */
#include "parser/annotation/AstNodeAnnotation.h"

namespace korvane::parser::annotation {

const char* markKindName(MarkKind kind) {
  switch (kind) {
#define KORVANE_MARK(Class)                                                                                  \
  case MarkKind::Class:                                                                                      \
    return #Class;
#include "parser/annotation/MarkKinds.def"
#undef KORVANE_MARK
  }
  // Reached only by a value outside the enumerators, since the switch has no default.
  return "?";
}

utils::Text AstNodeAnnotation::toString() const {
  return utils::ascii(markKindName(kind_)) + u"()";
}

utils::Text EnclosedMarkAnnotation::toString() const {
  return u"EnclosedMarkAnnotation(" + location.toString() + u")";
}

utils::Text TrailingCommaAnnotation::toString() const {
  return u"TrailingCommaAnnotation(" + location.toString() + u")";
}

} // namespace korvane::parser::annotation
