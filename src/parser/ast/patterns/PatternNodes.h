// «lhs match { case ... -> e else -> e }»: the matcher, its braces with the list of cases, and one
// class per form of case. Every case keeps its result in `onMatch`; the children of every class
// are exactly its fields in constructor order.
#pragma once

#include <vector>

#include "parser/ast/NameIdentifier.h"

namespace korvane::parser::ast {

// The kind of one case.
class PatternExpressionNode : public AstNode {
 public:
  static bool classof(const AstNode* n) { return n->is(family::PatternExpression); }
  AstNode* onMatch; // the case's result when it matches

 protected:
  PatternExpressionNode(Kind kind, AstNode* onMatch) : AstNode(kind), onMatch(onMatch) {}
};

// The cases with a test and one binding name: pattern, name, onMatch.
class TestPatternNode : public PatternExpressionNode {
 public:
  void appendChildren(NodeList& out) const override {
    out.push_back(pattern);
    out.push_back(name);
    out.push_back(onMatch);
  }
  AstNode* pattern;
  NameIdentifier* name; // an injected `$` of its own when the case names nothing

 protected:
  TestPatternNode(Kind kind, AstNode* pattern, NameIdentifier* name, AstNode* onMatch)
      : PatternExpressionNode(kind, onMatch), pattern(pattern), name(name) {}
};

// «case x matches /re/ -> e»: `pattern` is a RegexNode.
class RegexPatternNode final : public TestPatternNode {
 public:
  KORVANE_NODE_CLASS(RegexPatternNode)
  RegexPatternNode(AstNode* pattern, NameIdentifier* name, AstNode* onMatch)
      : TestPatternNode(KIND, pattern, name, onMatch) {}
};

// «case x is T -> e»: `pattern` is a type-expression node that may carry a schema.
class TypePatternNode final : public TestPatternNode {
 public:
  KORVANE_NODE_CLASS(TypePatternNode)
  TypePatternNode(AstNode* pattern, NameIdentifier* name, AstNode* onMatch)
      : TestPatternNode(KIND, pattern, name, onMatch) {}
};

// «case x: lit -> e»: `pattern` is a literal node.
class LiteralPatternNode final : public TestPatternNode {
 public:
  KORVANE_NODE_CLASS(LiteralPatternNode)
  LiteralPatternNode(AstNode* pattern, NameIdentifier* name, AstNode* onMatch)
      : TestPatternNode(KIND, pattern, name, onMatch) {}
};

// «case x if (c) -> e»: `pattern` is the guard condition.
class ExpressionPatternNode final : public TestPatternNode {
 public:
  KORVANE_NODE_CLASS(ExpressionPatternNode)
  ExpressionPatternNode(AstNode* pattern, NameIdentifier* name, AstNode* onMatch)
      : TestPatternNode(KIND, pattern, name, onMatch) {}
};

// «case [h ~ t] -> e»
class DeconstructArrayPatternNode final : public PatternExpressionNode {
 public:
  KORVANE_NODE_CLASS(DeconstructArrayPatternNode)
  DeconstructArrayPatternNode(NameIdentifier* head, NameIdentifier* tail, AstNode* onMatch)
      : PatternExpressionNode(KIND, onMatch), head(head), tail(tail) {}
  void appendChildren(NodeList& out) const override {
    out.push_back(head);
    out.push_back(tail);
    out.push_back(onMatch);
  }
  NameIdentifier* head;
  NameIdentifier* tail;
};

// «case {k: v ~ t} -> e»
class DeconstructObjectPatternNode final : public PatternExpressionNode {
 public:
  KORVANE_NODE_CLASS(DeconstructObjectPatternNode)
  DeconstructObjectPatternNode(NameIdentifier* headKey, NameIdentifier* headValue, NameIdentifier* tail,
                               AstNode* onMatch)
      : PatternExpressionNode(KIND, onMatch), headKey(headKey), headValue(headValue), tail(tail) {}
  void appendChildren(NodeList& out) const override {
    out.push_back(headKey);
    out.push_back(headValue);
    out.push_back(tail);
    out.push_back(onMatch);
  }
  NameIdentifier* headKey;
  NameIdentifier* headValue;
  NameIdentifier* tail;
};

// «else x -> e». The body comes first: in the constructor, the children and the text form.
class DefaultPatternNode final : public PatternExpressionNode {
 public:
  KORVANE_NODE_CLASS(DefaultPatternNode)
  DefaultPatternNode(AstNode* onMatch, NameIdentifier* name)
      : PatternExpressionNode(KIND, onMatch), name(name) {}
  void appendChildren(NodeList& out) const override {
    out.push_back(onMatch);
    out.push_back(name);
  }
  NameIdentifier* name;
};

// «case [] -> e»
class EmptyArrayPatternNode final : public PatternExpressionNode {
 public:
  KORVANE_NODE_CLASS(EmptyArrayPatternNode)
  explicit EmptyArrayPatternNode(AstNode* onMatch) : PatternExpressionNode(KIND, onMatch) {}
  void appendChildren(NodeList& out) const override { out.push_back(onMatch); }
};

// «case {} -> e»
class EmptyObjectPatternNode final : public PatternExpressionNode {
 public:
  KORVANE_NODE_CLASS(EmptyObjectPatternNode)
  explicit EmptyObjectPatternNode(AstNode* onMatch) : PatternExpressionNode(KIND, onMatch) {}
  void appendChildren(NodeList& out) const override { out.push_back(onMatch); }
};

// The braces with the cases. Without a location of its own it spans its cases.
class PatternExpressionsNode final : public ContainerAstNode {
 public:
  KORVANE_NODE_CLASS(PatternExpressionsNode)
  using TakesItsArena = void;
  PatternExpressionsNode(utils::Arena& arena, NodeSpan<PatternExpressionNode> patterns)
      : ContainerAstNode(KIND), patterns(arena, patterns) {}
  void appendChildren(NodeList& out) const override { pushAll(out, patterns); }
  NodeSeq<PatternExpressionNode> patterns;
};

// «lhs match { ... }»
class PatternMatcherNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(PatternMatcherNode)
  PatternMatcherNode(AstNode* lhs, PatternExpressionsNode* patterns)
      : AstNode(KIND), lhs(lhs), patterns(patterns) {}
  void appendChildren(NodeList& out) const override {
    out.push_back(lhs);
    out.push_back(patterns);
  }
  AstNode* lhs;
  PatternExpressionsNode* patterns;
};

} // namespace korvane::parser::ast
