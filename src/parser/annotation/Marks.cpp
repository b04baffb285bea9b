#include "parser/annotation/Marks.h"

#include "parser/Message.h"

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

size_t MaterializeVariableAnnotation::hash() const {
  size_t h = utils::hashCombine(static_cast<size_t>(KIND), static_cast<size_t>(needMaterialize));
  for (const Reason& reason : reasons) h = utils::hashCombine(utils::hashCombine(h, reason.first.hash()), reason.second->hash());
  return h;
}

utils::Text MaterializeVariableAnnotation::toString() const {
  utils::Text list;
  for (size_t i = 0; i < reasons.size(); ++i) {
    if (i > 0) list += u",";
    list += reasons[i].second->message();
  }
  return withField(KIND, utils::Text(needMaterialize ? u"true" : u"false") + u",List(" + list + u")");
}

bool MaterializeVariableAnnotation::fieldsEqual(const AstNodeAnnotation& o) const {
  const auto& other = static_cast<const MaterializeVariableAnnotation&>(o);
  if (needMaterialize != other.needMaterialize || reasons.size() != other.reasons.size()) return false;
  for (size_t i = 0; i < reasons.size(); ++i)
    if (!(reasons[i].first == other.reasons[i].first) || !reasons[i].second->equals(*other.reasons[i].second))
      return false;
  return true;
}

utils::Text QuotedStringAnnotation::toString() const { return withField(KIND, utils::Text(1, quoteChar)); }

utils::Text SinceAstNodeAnnotation::toString() const { return withField(KIND, version.toString()); }

}  // namespace korvane::parser::annotation
