// Directive lists as short lines, so that a test states a whole header at once: "input a
// internal/internal (injected)" ("input a: <type> ..." when it has a type), "import * from zr::Core
// (injected)", "fun f[2]" for a declaration grouping two overloads.
#pragma once

#include <string>
#include <vector>

#include "TestSupport.h"
#include "parser/annotation/AstNodeAnnotation.h"
#include "parser/ast/functions/OverloadedFunctionNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/header/directives/ImportDirective.h"
#include "parser/ast/header/directives/InputOutputDirectives.h"
#include "parser/ast/header/directives/NamespaceDirective.h"

namespace korvane::parser::phase::test {

inline std::string directiveLine(const ast::DirectiveNode* d) {
  using ast::Kind;
  using korvane::test::u8;
  auto nameOf = [](const ast::NameIdentifier* n) {
    return n != nullptr ? u8(n->name) : std::string("<none>");
  };
  std::string s;
  switch (d->kind()) {
  case Kind::InputDirective: {
    const auto* input = ast::cast<ast::InputDirective>(d);
    // A type is shown merely as present, so a test cannot tell two types apart by this line; the
    // mime text is written out.
    s = "input " + nameOf(input->variable) + (input->wtype != nullptr ? ": <type>" : "") +
        (input->mime != nullptr ? " " + u8(input->mime->mime) : "");
    break;
  }
  case Kind::OutputDirective: {
    const auto* output = ast::cast<ast::OutputDirective>(d);
    s = "output" + (output->mime != nullptr ? " " + u8(output->mime->mime) : "");
    break;
  }
  case Kind::ImportDirective: {
    const auto* import = ast::cast<ast::ImportDirective>(d);
    s = "import";
    // Names are joined by blanks without commas, so importing a and b from M reads "import a b
    // from M".
    for (const ast::ImportedElement* e : import->subElements->elements)
      s += " " + nameOf(e->elementName);
    s += " from " + nameOf(import->importedModule->elementName);
    break;
  }
  case Kind::VarDirective:
    s = "var " + nameOf(ast::cast<ast::VarDirective>(d)->variable);
    break;
  case Kind::TypeDirective:
    s = "type " + nameOf(ast::cast<ast::TypeDirective>(d)->variable);
    break;
  case Kind::NamespaceDirective:
    s = "ns " + nameOf(ast::cast<ast::NamespaceDirective>(d)->prefix);
    break;
  case Kind::FunctionDirectiveNode: {
    const auto* fun = ast::cast<ast::FunctionDirectiveNode>(d);
    s = "fun " + nameOf(fun->variable);
    // Without an overload group the line is the bare name, whether the value is a function literal
    // or something else: both "fun f = 1" and "fun f(a) = 1" read "fun f".
    if (const auto* group = ast::dyn_cast<ast::OverloadedFunctionNode>(fun->literal))
      s += "[" + std::to_string(group->functionDirectives.size()) + "]";
    break;
  }
  default:
    s = u8(d->name());
  }
  // Added after the switch, so that the mark shows on a directive of whatever kind, including
  // those listed by name.
  if (d->hasAnnotation<annotation::InjectedNodeAnnotation>())
    s += " (injected)";
  return s;
}

inline std::vector<std::string> directiveLines(ast::NodeSpan<ast::DirectiveNode> directives) {
  std::vector<std::string> out;
  // Keeps the order of the directives, which lets a test check positions by comparing lists.
  for (const ast::DirectiveNode* d : directives)
    out.push_back(directiveLine(d));
  return out;
}

} // namespace korvane::parser::phase::test
