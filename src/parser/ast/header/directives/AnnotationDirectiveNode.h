// The declaration of an annotation: `annotation Name(param: Type [= default], ...)`.
#pragma once

#include "parser/ast/NameIdentifier.h"
#include "parser/ast/header/DirectiveNode.h"
#include "parser/ast/types/TarnelTypeNode.h"

namespace korvane::parser::ast {

// One parameter. Its name and default value may also stand in the annotation uses that the
// defaults phase completes (shared, not copied).
class AnnotationParameterNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(AnnotationParameterNode)
  AnnotationParameterNode(NameIdentifier* nameIdentifier, TarnelTypeNode* tarnelType, AstNode* defaultValue)
      : AstNode(KIND), nameIdentifier(nameIdentifier), tarnelType(tarnelType), defaultValue(defaultValue) {}

  // Gives two children without a default and three with one, unlike appendFieldNodes, which gives
  // three either way.
  void appendChildren(NodeList& out) const override {
    out.push_back(nameIdentifier);
    out.push_back(tarnelType);
    pushOpt(out, defaultValue);
  }

  NameIdentifier* nameIdentifier;
  TarnelTypeNode* tarnelType;
  AstNode* defaultValue; // optional

 protected:
  // Looks only at whether a default is present: `a: T` differs from `a: T = 1`, while `a: T = 1`
  // and `a: T = 2` pass this check. The cast is unchecked, so `other` must already be known to be
  // of this class.
  bool shallowEquals(const AstNode& other) const override {
    return (defaultValue == nullptr) ==
           (static_cast<const AnnotationParameterNode&>(other).defaultValue == nullptr);
  }
  // Pushes the default even when it is null, so each field keeps its position and index 2 is the
  // default in both cases.
  void appendFieldNodes(std::vector<const AstNode*>& out) const override {
    out.push_back(nameIdentifier);
    out.push_back(tarnelType);
    out.push_back(defaultValue);
  }
};

// The parameter list, always present on the directive (empty for "()").
class AnnotationParametersNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(AnnotationParametersNode)
  using TakesItsArena = void;
  AnnotationParametersNode(utils::Arena& arena, NodeSpan<AnnotationParameterNode> paramList)
      : AstNode(KIND), paramList(arena, paramList) {}

  void appendChildren(NodeList& out) const override { pushAll(out, paramList); }

  NodeSeq<AnnotationParameterNode> paramList;

 protected:
  bool shallowEquals(const AstNode& other) const override {
    return paramList.size() == static_cast<const AnnotationParametersNode&>(other).paramList.size();
  }
  // Must agree with shallowEquals: lists of the same length hash alike here, so two lists of three
  // parameters both give 3, whatever the parameters are.
  size_t shallowHash() const override { return paramList.size(); }
  void appendFieldStrings(std::vector<utils::Text>& out, int depth) const override {
    out.push_back(listFieldString(paramList, depth));
  }
};

class AnnotationDirectiveNode final : public DirectiveNode {
 public:
  KORVANE_NODE_CLASS(AnnotationDirectiveNode)
  AnnotationDirectiveNode(utils::Arena& arena, NameIdentifier* nameIdentifier,
                          AnnotationParametersNode* params, NodeSpan<AnnotationNode> codeAnnotations)
      : DirectiveNode(KIND, arena, codeAnnotations), nameIdentifier(nameIdentifier), params(params) {}

  utils::TextView name() const override { return u"annotation"; }
  // Name and parameter list are pushed without pushOpt, so they hold positions 0 and 1 and the
  // annotations start at 2, even when the parameter list is empty.
  void appendChildren(NodeList& out) const override {
    out.push_back(nameIdentifier);
    out.push_back(params);
    appendAnnotations(out);
  }

  NameIdentifier* nameIdentifier; // the declared name, or a placeholder name
  AnnotationParametersNode* params;

 protected:
  // The annotations are the one part of the child list that varies in length, so only their number
  // is compared here; neither the name nor the parameters are looked at.
  bool shallowEquals(const AstNode& other) const override {
    return sameAnnotationCount(static_cast<const AnnotationDirectiveNode&>(other));
  }
  // Adds three strings in the order of the constructor's node arguments; the annotations form a
  // single entry however many there are.
  void appendFieldStrings(std::vector<utils::Text>& out, int depth) const override {
    out.push_back(fieldString(nameIdentifier, depth));
    out.push_back(fieldString(params, depth));
    appendAnnotationsString(out, depth);
  }
};

} // namespace korvane::parser::ast
