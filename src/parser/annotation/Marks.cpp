#include "parser/annotation/Marks.h"

namespace korvane::parser::annotation {

namespace {
utils::Text withField(MarkKind kind, const utils::Text& field) {
  return utils::ascii(markKindName(kind)) + u"(" + field + u")";
}
}  // namespace

const char16_t* notTypeName(NotType type) {
  switch (type) {
    case NotType::Exclamation:
      return u"Exclamation";
    case NotType::Word:
      return u"Word";
  }
  return u"?";
}

utils::Text BooleanNotTypeAnnotation::toString() const { return withField(KIND, notTypeName(notType)); }

utils::Text DeprecatedAnnotation::toString() const { return withField(KIND, since); }

utils::Text InterpolationExpressionAnnotation::toString() const {
  return withField(KIND, enclosedExpression ? u"true" : u"false");
}

size_t LabelsAstNodeAnnotation::hash() const {
  size_t h = static_cast<size_t>(KIND);
  for (const utils::Text& label : labels) h = utils::hashCombine(h, utils::hashText(label));
  return h;
}

utils::Text LabelsAstNodeAnnotation::toString() const {
  utils::Text list;
  for (size_t i = 0; i < labels.size(); ++i) {
    if (i > 0) list += u",";
    list += labels[i];
  }
  return withField(KIND, u"List(" + list + u")");
}

utils::Text QuotedStringAnnotation::toString() const { return withField(KIND, utils::Text(1, quoteChar)); }

utils::Text SinceAstNodeAnnotation::toString() const { return withField(KIND, version.toString()); }

}  // namespace korvane::parser::annotation
