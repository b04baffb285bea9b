// Printing of operators, selectors, literals, interpolated strings, objects, arrays and comments.
#include <utility>

#include "codegen/CodeGenerator.h"
#include "codegen/CodeGeneratorError.h"
#include "codegen/CodeGeneratorNodes.h"

namespace korvane::codegen {

using namespace parser::ast;
namespace marks = parser::annotation;

namespace {

// The binary operators printed as "lhs text rhs".
struct InfixOperator {
  // Operators are recognised by the address of their identifier object, here and in the two tables
  // below, so the tree has to refer to these same global objects.
  const grammar::BinaryOpIdentifier* id;
  // The text carries its own spacing. The schema selector has none because it attaches to its
  // operand, as in a.^b, while addition gives "a + b".
  const char16_t* text;
};
constexpr InfixOperator INFIX_OPERATORS[] = {
    {&grammar::GreaterOrEqualThanOpId, u" >= "},
    {&grammar::AdditionOpId, u" + "},
    {&grammar::IsOpId, u" is "},
    {&grammar::SubtractionOpId, u" - "},
    {&grammar::DivisionOpId, u" / "},
    {&grammar::MultiplicationOpId, u" * "},
    {&grammar::LeftShiftOpId, u" << "},
    {&grammar::RightShiftOpId, u" >> "},
    {&grammar::EqOpId, u" == "},
    {&grammar::NotEqOpId, u" != "},
    {&grammar::GreaterThanOpId, u" > "},
    {&grammar::SchemaValueSelectorOpId, u".^"},
    {&grammar::SimilarOpId, u" ~= "},
    {&grammar::LessThanOpId, u" < "},
    {&grammar::LessOrEqualThanOpId, u" <= "},
    {&grammar::AsOpId, u" as "},
    {&grammar::MetadataInjectorOpId, u" <~ "},
};

// The named selectors and the prefix written before their name.
struct NamedSelector {
  const grammar::BinaryOpIdentifier* id;
  // The dot or bracket comes from generateSelector, so the prefix holds only what follows it:
  // a.@b, a.*b, a.*@b, a.&b, and an empty prefix for the plain a.b.
  const char16_t* prefix;
};
constexpr NamedSelector NAMED_SELECTORS[] = {
    {&grammar::AttributeValueSelectorOpId, u"@"},       {&grammar::MultiValueSelectorOpId, u"*"},
    {&grammar::MultiAttributeValueSelectorOpId, u"*@"}, {&grammar::ValueSelectorOpId, u""},
    {&grammar::ObjectKeyValueSelectorOpId, u"&"},
};

// The one-operand selectors printed as "operand suffix".
struct SuffixOperator {
  const grammar::UnaryOpIdentifier* id;
  const char16_t* suffix;
};
constexpr SuffixOperator SUFFIX_OPERATORS[] = {
    {&grammar::AllSchemaSelectorOpId, u".^"},
    {&grammar::DescendantsSelectorOpId, u".."},
    {&grammar::AllAttributesSelectorOpId, u".@"},
    {&grammar::NamespaceSelectorOpId, u".#"},
};

} // namespace

// ---- operators and selectors ----

void CodeGenerator::generateOpNode(Node node) {
  // Anything that is not unary is cast to a binary node, so callers may pass only these two
  // families.
  if (const auto* unary = dyn_cast<UnaryOpNode>(node)) {
    generateUnaryNode(&unary->opId(), unary->rhs, unary);
  } else {
    generateBinaryNode(cast<BinaryOpNode>(node));
  }
}

void CodeGenerator::generateBinaryNode(const BinaryOpNode* node) {
  const grammar::BinaryOpIdentifier* id = &node->opId();
  // The named selectors have a table of their own because their form depends on the node's
  // annotation and on the left operand, which fixed text between two operands cannot express. An
  // operator belongs in exactly one table, as the first match ends the search.
  for (const NamedSelector& selector : NAMED_SELECTORS) {
    if (selector.id == id) {
      generateSelector(node, selector.prefix);
      return;
    }
  }
  for (const InfixOperator& op : INFIX_OPERATORS) {
    if (op.id == id) {
      generate(node->lhs);
      printer_.print(op.text);
      generate(node->rhs);
      return;
    }
  }
  // Both selectors share one form, a[b]; what tells an index from a range is the right operand,
  // which prints itself.
  if (id == &grammar::DynamicSelectorOpId || id == &grammar::RangeSelectorOpId) {
    generate(node->lhs);
    printer_.print(u"[");
    generate(node->rhs);
    printer_.print(u"]");
    return;
  }
  if (id == &grammar::FilterSelectorOpId) {
    // The filter's condition is a function literal; only its body is written.
    const auto* function = dyn_cast<FunctionNode>(node->rhs);
    // The function's parameters are dropped without a trace, so the body has to be reached through
    // a real function node; any other condition is an error, not a guess.
    if (function == nullptr)
      throw UnsupportedNodeError(*node, u"A filter selector whose condition is no function");
    generate(node->lhs);
    printer_.print(u"[?(");
    generate(function->body);
    printer_.print(u")]");
    return;
  }
  throw UnsupportedNodeError(*node, u"An operator the source printer does not know");
}

void CodeGenerator::generateSelector(const BinaryOpNode* node, utils::TextView prefix) {
  generate(node->lhs);
  // The annotation on the node records that brackets were used. The prefix then goes inside them
  // and no dot is written: an attribute selector prints "a[@", the name and "]".
  if (isBracketSelector(node)) {
    printer_.print(u"[").print(prefix);
    generate(node->rhs);
    printer_.print(u"]");
    return;
  }
  // The descendants selector already ends in "..", so a..b keeps its form.
  const auto* lhs = dyn_cast<UnaryOpNode>(node->lhs);
  // The left side a.. followed by b gives a..b, and with the multi-value prefix a..*b. A further
  // dot would turn it into a...b.
  if (lhs == nullptr || &lhs->opId() != &grammar::DescendantsSelectorOpId)
    printer_.print(u".");
  printer_.print(prefix);
  generate(node->rhs);
}

bool CodeGenerator::isBracketSelector(Node node) {
  return node->hasAnnotation<marks::BracketSelectorAnnotation>();
}

void CodeGenerator::generateUnaryNode(const grammar::UnaryOpIdentifier* opId, Node operand,
                                      const UnaryOpNode* node) {
  if (opId == &grammar::MinusOpId) {
    printer_.print(u"-");
    generate(operand);
    return;
  }
  if (opId == &grammar::NotOpId) {
    // Both spellings are the same operator in the tree, and only the annotation tells them apart.
    // A node without it prints the word form, followed by a space to keep it apart from its
    // operand.
    const auto* notType = node->annotation<marks::BooleanNotTypeAnnotation>();
    if (notType != nullptr && notType->notType == marks::NotType::Exclamation) {
      printer_.print(u"!");
    } else {
      printer_.printSpace(u"not");
    }
    generate(operand);
    return;
  }
  // The suffix is the last thing printed, so a descendants selector ends in its two dots.
  // generateSelector counts on this when it leaves out its own dot.
  for (const SuffixOperator& op : SUFFIX_OPERATORS) {
    if (op.id == opId) {
      generate(operand);
      printer_.print(op.suffix);
      return;
    }
  }
  throw UnsupportedNodeError(*node, u"An operator the source printer does not know");
}

// ---- literals and strings ----

void CodeGenerator::generateLiterals(Node node) {
  switch (node->kind()) {
  case Kind::DateTimeNode:
  case Kind::TimeNode:
  case Kind::LocalDateTimeNode:
  case Kind::PeriodNode:
  case Kind::LocalTimeNode:
  case Kind::TimeZoneNode:
  case Kind::LocalDateNode:
    printer_.print(u"|").print(node->literalValue()).print(u"|");
    return;
  case Kind::UriNode:
  case Kind::NumberNode:
  case Kind::BooleanNode:
    printer_.print(node->literalValue());
    return;
  case Kind::RegexNode: {
    utils::Text escaped;
    // The slash delimits the literal, so a value a/b is written /a\/b/. Left bare, the inner slash
    // would end the expression early.
    for (char16_t c : node->literalValue()) {
      if (c == u'/')
        escaped += u'\\';
      escaped += c;
    }
    printer_.print(u"/").print(escaped).print(u"/");
    return;
  }
  case Kind::NullNode:
    printer_.print(u"null");
    return;
  case Kind::StringNode: {
    // As written: escapes stay undecoded, so the text goes back between its own quotes.
    const auto* string = cast<StringNode>(node);
    // The recorded quote character is written on both sides, so a text that contains the other
    // kind of quote needs no new escapes. A string without a recorded quote is printed bare.
    const std::optional<char16_t> quote = string->quotedBy();
    if (quote)
      printer_.print(*quote);
    printer_.print(string->value);
    if (quote)
      printer_.print(*quote);
    return;
  }
  default:
    return; // a comment handed to generate prints nothing of its own
  }
}

void CodeGenerator::stringInterpolation(NodeSpan<> parts) {
  for (const AstNode* part : parts) {
    const auto* interpolation = part->annotation<marks::InterpolationExpressionAnnotation>();
    // Only a string without the annotation is literal text. A string that carries it is an
    // embedded expression and goes through generate, quotes included. Any other part without the
    // annotation takes the enclosed form, so x + 1 becomes $(x + 1).
    if (interpolation == nullptr && part->kind() == Kind::StringNode) {
      printer_.print(cast<StringNode>(part)->value);
    } else if (interpolation == nullptr || interpolation->enclosedExpression) {
      printer_.print(u"$(");
      generate(part);
      printer_.print(u")");
    } else {
      // $name; the implicit parameters $ and $$ are written as themselves.
      const auto* reference = dyn_cast<VariableReferenceNode>(part);
      // A reference to name needs the mark and becomes $name. The parameter $ already is one, and
      // a second mark would turn it into $$, which names a different parameter.
      if (reference == nullptr || !isImplicitParameter(reference->variable))
        printer_.print(u"$");
      generate(part);
    }
  }
}

bool CodeGenerator::isImplicitParameter(const NameIdentifier* name) {
  // Without this test an empty name would pass the loop and count as implicit. The names $, $$ and
  // longer runs qualify; $a does not.
  if (name->name.empty())
    return false;
  for (char16_t c : name->name)
    if (c != u'$')
      return false;
  return true;
}

// ---- comments ----

void CodeGenerator::printComment(const CommentNode* comment) {
  // Outer white space is removed first, so the single spaces around the text come from the printer
  // alone and do not pile up when printed source is parsed and printed again.
  const utils::TextView text = trimmed(comment->literalValue());
  switch (comment->commentType) {
  case CommentType::BlockComment:
    printer_.printSpace(u"/*").printSpace(text).print(u"*/");
    return;
  case CommentType::DocComment: {
    printer_.println(u"/**");
    // One "* " line per line of the text: lines end at a line feed (with a carriage return
    // before it) or a form feed.
    size_t start = 0;
    // The bound includes the size so that an empty text still gives one star line. For "a", CR,
    // LF, "b" the first pass stops at index 2, drops the carriage return and prints "a"; the
    // second starts at 3, reaches the size 4, prints "b" and leaves.
    while (start <= text.size()) {
      size_t end = start;
      while (end < text.size() && text[end] != u'\n' && text[end] != u'\f')
        ++end;
      size_t lineEnd = end;
      // A carriage return is dropped only in front of a line feed. The comparison with start keeps
      // an empty line from looking at a character that belongs to the line before it.
      if (end < text.size() && text[end] == u'\n' && lineEnd > start && text[lineEnd - 1] == u'\r')
        --lineEnd;
      printer_.printSpace(u"*").println(text.substr(start, lineEnd - start));
      if (end == text.size())
        break;
      start = end + 1;
    }
    printer_.print(u"**/");
    return;
  }
  case CommentType::LineComment:
    printer_.printSpace(u"//").print(text);
    return;
  }
  // Reached only by a value outside the three enumerators, since each case above returns.
  throw UnsupportedNodeError(*comment, u"A comment of a kind the source printer does not know");
}

// ---- keys, objects and arrays ----

// The end of a conditional member or element: ") if (" cond ")".
void CodeGenerator::generateKeyValueTail(Node cond) {
  // The matching opening parenthesis is not written here: whoever prints the member must have
  // opened it before. The whole then reads "(k: v) if (cond)".
  printer_.printSpace(u")").printSpace(u"if").print(u"(");
  generate(cond);
  printer_.print(u")");
}

void CodeGenerator::generateObject(const ObjectNode* object) {
  // Handled before the brace annotation is looked at, because an empty object needs its braces to
  // be visible at all.
  if (object->elements.empty()) {
    printer_.print(u"{}");
    return;
  }
  // One member per line, one level deeper than the braces; a pair written without braces keeps
  // them off.
  const bool braces = !object->hasAnnotation<marks::SingleKeyValuePairNodeAnnotation>();
  if (braces)
    printer_.print(u"{");
  printer_.indent();
  bool first = true;
  for (const AstNode* element : object->elements) {
    if (first) {
      printer_.println();
    } else {
      // The comma is written ahead of the next member instead of after the current one, so the
      // last member has none.
      printer_.println(u",");
    }
    first = false;
    generate(element);
  }
  // The level drops before the line break, which puts the closing brace at the depth of the line
  // that opened the object.
  printer_.dedent().println();
  if (braces)
    printer_.print(u"}");
}

void CodeGenerator::generateArray(const ArrayNode* array) {
  printer_.print(u"[").indent();
  // An array whose first element is a literal stays on one line; any other goes one element per
  // line.
  const bool multiline = !array->elements.empty() && !array->elements.front()->is(family::LiteralValue);
  bool first = true;
  for (const AstNode* element : array->elements) {
    if (!first)
      printer_.print(multiline ? u"," : u", ");
    first = false;
    if (multiline)
      printer_.println();
    generate(element);
  }
  // Written before the closing line break, so in the multi-line form the comma stays on the last
  // element's line.
  if (array->hasAnnotation<parser::annotation::TrailingCommaAnnotation>())
    printer_.print(u",");
  printer_.dedent();
  if (multiline)
    printer_.println();
  printer_.print(u"]");
}

} // namespace korvane::codegen
