// A compact text of a parsed tree for rule tests: each node as its label and stored location,
// then its children in parentheses. Labels: a variable's name, a literal's text (strings in
// quotes), a placeholder's message after '!', an operator's name, a type reference's name after
// "Type ", else the class name. "^" after a label marks a node that carries parenthesis marks:
// "^(0-3)" lists their locations, innermost first.
#pragma once

#include <string>

#include "GrammarHarness.h"
#include "TestSupport.h"
#include "parser/annotation/AstNodeAnnotation.h"
#include "parser/ast/AstNode.h"
#include "parser/ast/operators/OpNode.h"
#include "parser/ast/structure/StringNodes.h"
#include "parser/ast/types/TypeReferenceNode.h"
#include "parser/ast/variables/VariableReferenceNode.h"

namespace korvane::test {

inline std::string treeText(const parser::ast::AstNode* node, int depth = 0) {
  using namespace parser::ast;
  if (node == nullptr)
    return "null";
  if (depth > 200)
    return "...";
  std::string label;
  bool leaf = false;
  if (const auto* ref = dyn_cast<VariableReferenceNode>(node)) {
    label = u8(ref->variable->name);
    leaf = true;
  } else if (const auto* type = dyn_cast<TypeReferenceNode>(node)) {
    label = "Type " + u8(type->variable->name);
    leaf = true;
  } else if (node->errorMessage() != nullptr) {
    label = "!" + u8(*node->errorMessage());
  } else if (const auto* s = dyn_cast<StringNode>(node)) {
    label = "\"" + u8(s->value) + "\"";
  } else if (node->is(family::LiteralValue)) {
    label = u8(node->literalValue());
  } else if (const auto* op = dyn_cast<OpNode>(node)) {
    label = u8(op->opId().name());
  } else {
    label = node->className();
  }
  if (const auto* loc = node->storedLocation())
    label +=
        "@" + std::to_string(loc->startPosition.index()) + "-" + std::to_string(loc->endPosition.index());
  const auto enclosed = node->annotationsBy<parser::annotation::EnclosedMarkAnnotation>();
  if (!enclosed.empty()) {
    label += "^";
    for (const auto* mark : enclosed)
      label += "(" + std::to_string(mark->location.startPosition.index()) + "-" +
               std::to_string(mark->location.endPosition.index()) + ")";
  }
  const NodeList children = node->children();
  if (leaf || children.empty())
    return label;
  label += "(";
  for (size_t i = 0; i < children.size(); ++i)
    label += (i > 0 ? ", " : "") + treeText(children[i], depth + 1);
  return label + ")";
}

// Runs `rule` from the start of `source`: "tree" when it matched and read everything, "tree |rest"
// when it left input, "no match" or "cut" otherwise (more than one value shows all of them).
inline std::string parseTree(std::string_view source, GrammarHarness::RuleFn rule = &grammar::Grammar::expr) {
  GrammarHarness h(source);
  RuleRun r = h.run(rule);
  if (r.cut)
    return "cut";
  if (!r.matched)
    return "no match";
  if (r.stack.rfind("failure", 0) == 0)
    return r.stack;
  std::string out;
  for (const peg::Value& v : r.values) {
    if (!out.empty())
      out += " ; ";
    out += v.kind() == peg::Value::Kind::Node && !v.isOptional() ? treeText(v.asNode())
                                                                 : GrammarHarness::show(v);
  }
  if (!r.rest.empty())
    out += " |" + r.rest;
  return out;
}

} // namespace korvane::test
