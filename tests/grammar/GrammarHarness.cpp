/*
 * Implements the harness by wrapping the rule under test in a start function for the parser
 * runtime. run() hides the rule's failure from the runtime and records the state it left, while
 * syntaxError() lets the failure through so that the runtime can analyse it. Both forms of show()
 * turn the outcome into text, calling each other for nodes held in optional values and lists.
 */
#include "GrammarHarness.h"

#include "parser/annotation/AstNodeAnnotation.h"
#include "peg/ErrorFormatter.h"
#include "peg/Rules.h"

namespace korvane::test {

GrammarHarness::GrammarHarness(std::string_view source, bool attachDocumentation)
    : input_(u16(source)),
      grammar_(std::make_unique<grammar::Grammar>(input_, arena_, &resource_, 5, attachDocumentation)) {}

RuleRun GrammarHarness::run(RuleFn rule) {
  return run([rule](grammar::Grammar& g) { return (g.*rule)(); });
}

RuleRun GrammarHarness::run(const std::function<bool(grammar::Grammar&)>& rule) {
  grammar::Grammar& g = *grammar_;
  RuleRun out;
  // The start function records the state right after the rule and then reports success with a
  // value, so that the runtime neither re-runs it for an error analysis nor complains.
  peg::ParseResult result = g.runStart([&] {
    try {
      out.matched = rule(g);
    } catch (const peg::CutError&) {
      // A cut leaves matched at false, so cut is what tells it from an ordinary mismatch.
      out.cut = true;
    }
    out.cursor = g.cursor();
    for (int32_t i = 0; i < g.valueStack().size(); ++i)
      out.values.push_back(g.valueStack()[i]);
    // Pushed only after the values were copied, so this extra value never shows up in out.values.
    g.valueStack().push(peg::Value());
    return true;
  });
  out.rest = u8(input_.sliceView(out.cursor, input_.length()));
  if (result.isFailure()) {
    // The rule broke the value-stack contract or a limit.
    out.stack = "failure: " + u8(result.failure().message);
    return out;
  }
  out.stack = "[";
  for (size_t i = 0; i < out.values.size(); ++i)
    out.stack += (i > 0 ? ", " : "") + show(out.values[i]);
  out.stack += "]";
  return out;
}

std::string GrammarHarness::syntaxError(RuleFn rule) {
  return syntaxError([rule](grammar::Grammar& g) { return (g.*rule)(); });
}

std::string GrammarHarness::syntaxError(const std::function<bool(grammar::Grammar&)>& rule) {
  grammar::Grammar& g = *grammar_;
  // No named rule around the rule under test, so that the error names what the rule names.
  const auto start = peg::seq(peg::callRule(u"rule", [&] { return rule(g); }), peg::EOI);
  peg::ParseResult r = g.runStart([&] {
    // The same parser serves both passes: a plain one first, then a tracing one when the runtime
    // runs the start function again to explain a failure.
    if (!(g.inErrorAnalysis() ? start.parse<peg::Tracing>(g) : start.parse<peg::Plain>(g)))
      return false;
    g.valueStack().push(peg::Value());
    return true;
  });
  if (r.succeeded())
    return "";
  if (r.isSyntaxError())
    return u8(peg::ErrorFormatter().format(r.error(), input_));
  // Failures that are no syntax errors, such as nesting too deep, have a message but no position
  // to format.
  return "failure: " + u8(r.failure().message);
}

std::string GrammarHarness::show(const parser::ast::AstNode* node) {
  if (node == nullptr)
    return "null";
  const std::string className = node->className();
  std::string s = u8(node->toString());
  // The class name is added only when the text does not already start with it: a name node reads
  // "NameIdentifier abc", while "FunctionNode(...)" stays as it is.
  if (s.rfind(className, 0) != 0)
    s = className + " " + s;
  if (const auto* loc = node->storedLocation())
    s += " @" + std::to_string(loc->startPosition.index()) + "-" + std::to_string(loc->endPosition.index());
  if (node->hasAnnotation<parser::annotation::InjectedNodeAnnotation>())
    s += " +injected";
  return s;
}

std::string GrammarHarness::show(const peg::Value& v) {
  if (v.isAbsent())
    return "None";
  // Optional values are handled before the switch and unwrapped recursively, so a present text m
  // becomes Some("m").
  if (v.isPresent())
    return "Some(" + show(v.unwrap()) + ")";
  switch (v.kind()) {
  case peg::Value::Kind::Node:
    return show(v.asNode());
  case peg::Value::Kind::Text:
    return "\"" + u8(v.asText()) + "\"";
  case peg::Value::Kind::List: {
    std::string s = "[";
    const peg::ValueList& list = v.asList();
    for (uint32_t i = 0; i < list.size(); ++i)
      s += (i > 0 ? ", " : "") + show(list[i]);
    return s + "]";
  }
  default:
    return u8(v.toString());
  }
}

} // namespace korvane::test
