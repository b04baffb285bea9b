// The contract of every header directive: its keyword text and the source annotations written
// before it.
#pragma once

#include <vector>

#include "parser/ast/AstNode.h"
#include "parser/ast/annotation/AnnotationNode.h"

namespace korvane::parser::ast {

using CodeAnnotations = std::vector<AnnotationNode*>;

class DirectiveNode : public AstNode {
 public:
  static bool classof(const AstNode* n) { return n->is(family::Directive); }

  // The directive's keyword text ("%zr", "import", ...). The translator begins its message for a
  // directive it does not accept with it, so the texts are part of the library's output.
  virtual utils::TextView name() const = 0;

  // Replaces the annotations; the grammar calls it once it has read those written before the
  // directive. The list takes part in equality.
  using TakesItsArena = void;
  void setAnnotations(const CodeAnnotations& annotations) { codeAnnotations = annotations; }
  // The first annotation whose name (text and loader) equals the given name, or null.
  AnnotationNode* codeAnnotation(const NameIdentifier& annotationName) const {
    return findCodeAnnotation(codeAnnotations, annotationName);
  }

  // The source annotations written before the directive, in source order. The last constructor
  // field of every directive class.
  NodeSeq<AnnotationNode> codeAnnotations;

 protected:
  DirectiveNode(Kind kind, utils::Arena& arena, NodeSpan<AnnotationNode> codeAnnotations)
      : AstNode(kind), codeAnnotations(arena, codeAnnotations) {}

  // Helpers for the directive classes, which list the annotations after their own fields.
  void appendAnnotations(NodeList& out) const { pushAll(out, codeAnnotations); }
  void appendAnnotationFields(std::vector<const AstNode*>& out) const {
    out.insert(out.end(), codeAnnotations.begin(), codeAnnotations.end());
  }
  bool sameAnnotationCount(const DirectiveNode& other) const {
    return codeAnnotations.size() == other.codeAnnotations.size();
  }
  void appendAnnotationsString(std::vector<utils::Text>& out, int depth) const {
    out.push_back(listFieldString(codeAnnotations, depth));
  }
};

} // namespace korvane::parser::ast
