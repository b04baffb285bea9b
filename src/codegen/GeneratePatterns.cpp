// Printing of one case of a match: the pattern, the name it binds when the source wrote one, the
// arrow and the body. The case list around it ("case ", braces, line breaks) is printed by the
// dispatch.
#include "codegen/CodeGenerator.h"
#include "codegen/CodeGeneratorNodes.h"

namespace korvane::codegen {

using namespace parser::ast;

void CodeGenerator::generatePattern(const PatternExpressionNode* pattern) {
  // The name a case binds, unless it is the implicit "$" the grammar gives an unnamed case.
  auto writtenName = [this](const NameIdentifier* name, utils::TextView after) {
    if (isImplicitParameter(name))
      return;
    generate(name);
    printer_.print(after);
  };

  switch (pattern->kind()) {
  case Kind::LiteralPatternNode:
  case Kind::RegexPatternNode:
  case Kind::TypePatternNode: {
    const auto* test = cast<TestPatternNode>(pattern);
    if (pattern->kind() == Kind::LiteralPatternNode) {
      writtenName(test->name, u": ");
    } else {
      writtenName(test->name, u" ");
      printer_.printSpace(pattern->kind() == Kind::RegexPatternNode ? u"matches" : u"is");
    }
    generate(test->pattern);
    break;
  }
  case Kind::ExpressionPatternNode: {
    const auto* test = cast<ExpressionPatternNode>(pattern);
    generate(test->name);
    printer_.print(u" if ");
    generate(test->pattern);
    break;
  }
  case Kind::EmptyArrayPatternNode:
    printer_.print(u"[]");
    break;
  case Kind::EmptyObjectPatternNode:
    printer_.print(u"{}");
    break;
  case Kind::DeconstructArrayPatternNode: {
    const auto* array = cast<DeconstructArrayPatternNode>(pattern);
    printer_.print(u"[");
    generate(array->head);
    printer_.print(u" ~ ");
    generate(array->tail);
    printer_.print(u"]");
    break;
  }
  case Kind::DeconstructObjectPatternNode: {
    const auto* object = cast<DeconstructObjectPatternNode>(pattern);
    printer_.print(u"{");
    generate(object->headKey);
    printer_.printSpace(u":");
    generate(object->headValue);
    printer_.print(u" ~ ");
    generate(object->tail);
    printer_.print(u"}");
    break;
  }
  default: {
    // The default case writes its own "else"; a written name stands right before the arrow.
    const auto* fallback = cast<DefaultPatternNode>(pattern);
    printer_.printSpace(u"else");
    writtenName(fallback->name, u"");
    printer_.printSpace(u"->");
    generate(pattern->onMatch);
    return;
  }
  }
  printer_.printSpace(u" ->");
  generate(pattern->onMatch);
}

} // namespace korvane::codegen
