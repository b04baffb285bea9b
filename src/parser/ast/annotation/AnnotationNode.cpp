/*
 * Finds the first source annotation with an equal name by scanning a list already typed as
 * annotation nodes.
 */
#include "parser/ast/annotation/AnnotationNode.h"

namespace korvane::parser::ast {

AnnotationNode* findCodeAnnotation(const std::vector<AnnotationNode*>& codeAnnotations, const NameIdentifier& name) {
  for (AnnotationNode* annotation : codeAnnotations)
    if (annotation->name->equals(&name)) return annotation;
  return nullptr;
}

}  // namespace korvane::parser::ast
