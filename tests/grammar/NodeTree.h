// A compact text of a whole syntax tree with every node's location and marks, for the rule tests
// of values, selectors and structures (and, one node a line, for the tree dumps of the script cases):
//
//   Class:text@start-end+mark(child, child)
//
// `text` is the name of a NameIdentifier, the text of a string or number, the operator name of an
// operator node, the message of a placeholder; "@?" stands for a node without a location of its
// own. Marks: +enclosed[s-e], +injected, +single, +bracket, +includeThis, +trailing[s-e], +tagged,
// +interpolated.
#pragma once

#include <string>

#include "GrammarHarness.h"
#include "TestSupport.h"
#include "parser/annotation/AstNodeAnnotation.h"
#include "parser/annotation/Marks.h"
#include "parser/ast/AstNode.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/operators/OpNode.h"
#include "peg/Value.h"

namespace korvane::test {

inline std::string span(const parser::location::TarnelLocation& loc) {
  return std::to_string(loc.startPosition.index()) + "-" + std::to_string(loc.endPosition.index());
}

// One node's part of the text: class, text, location and marks, without its children.
inline std::string nodeLabel(const parser::ast::AstNode& node) {
  using namespace parser::ast;
  using namespace parser::annotation;
  const AstNode* n = &node;
  std::string s = n->className();
  if (const auto* op = dyn_cast<OpNode>(n)) {
    s += ":" + u8(op->opId().name());
  } else if (const auto* name = dyn_cast<NameIdentifier>(n)) {
    s += ":" + u8(name->name);
    if (name->loader)
      s += "!" + u8(*name->loader);
  } else if (const utils::Text* message = n->errorMessage()) {
    s += ":" + u8(*message);
  } else if (!n->literalValue().empty()) {
    s += ":" + u8(n->literalValue());
  }
  s += n->storedLocation() != nullptr ? "@" + span(*n->storedLocation()) : "@?";
  for (const auto* mark : n->annotationsBy<EnclosedMarkAnnotation>())
    s += "+enclosed[" + span(mark->location) + "]";
  if (n->hasAnnotation<InjectedNodeAnnotation>())
    s += "+injected";
  if (n->hasAnnotation<SingleKeyValuePairNodeAnnotation>())
    s += "+single";
  if (n->hasAnnotation<BracketSelectorAnnotation>())
    s += "+bracket";
  if (n->hasAnnotation<DescendantsIncludeThisAnnotation>())
    s += "+includeThis";
  for (const auto* mark : n->annotationsBy<TrailingCommaAnnotation>())
    s += "+trailing[" + span(mark->location) + "]";
  if (n->hasAnnotation<CustomInterpolationAnnotation>())
    s += "+tagged";
  if (n->hasAnnotation<InterpolationExpressionAnnotation>())
    s += "+interpolated";
  return s;
}

inline std::string nodeTree(const parser::ast::AstNode* n) {
  if (n == nullptr)
    return "null";
  std::string s = nodeLabel(*n);
  const parser::ast::NodeList children = n->children();
  if (!children.empty()) {
    s += "(";
    for (size_t i = 0; i < children.size(); ++i)
      s += (i > 0 ? ", " : "") + nodeTree(children[i]);
    s += ")";
  }
  return s;
}

// The same text laid out one node a line, each child two blanks deeper than its parent (the tree
// dumps of the script cases, where a change shows as the lines it touches). Past 200 levels a
// subtree prints as "...".
inline std::string nodeOutline(const parser::ast::AstNode* n, size_t depth = 0) {
  const std::string indent(2 * depth, ' ');
  if (n == nullptr)
    return indent + "null";
  if (depth > 200)
    return indent + "...";
  std::string s = indent + nodeLabel(*n);
  for (const parser::ast::AstNode* child : n->children())
    s += "\n" + nodeOutline(child, depth + 1);
  return s;
}

// The tree of the one node a rule left (or "stack: ..." when it left something else).
inline std::string onlyNode(const std::vector<peg::Value>& values) {
  if (values.size() != 1)
    return "stack of " + std::to_string(values.size()) + " values";
  const peg::Value v = values[0].isPresent() ? values[0].unwrap() : values[0];
  if (v.kind() != peg::Value::Kind::Node || v.isOptional())
    return "not a node";
  return nodeTree(v.asNode());
}

// One case of a table of rule runs: the rule from the start of the source, the tree of the one
// node it left (NO_MATCH: the rule does not match), and the input it left unread.
inline const std::string NO_MATCH = "<no match>";
struct TreeCase {
  std::string source;
  std::string tree;
  std::string rest = "";
};

inline void expectTrees(GrammarHarness::RuleFn rule, std::initializer_list<TreeCase> cases) {
  for (const TreeCase& c : cases) {
    GrammarHarness h(c.source);
    RuleRun r = h.run(rule);
    EXPECT_EQ(r.matched, c.tree != NO_MATCH) << c.source;
    if (!r.matched || c.tree == NO_MATCH)
      continue;
    EXPECT_EQ(onlyNode(r.values), c.tree) << c.source;
    EXPECT_EQ(r.rest, c.rest) << c.source;
  }
}

// The syntax error of parsing the whole source with the rule ("" when it parses).
inline std::string errorOf(GrammarHarness::RuleFn rule, const std::string& source) {
  return GrammarHarness(source).syntaxError(rule);
}

} // namespace korvane::test
