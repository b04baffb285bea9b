/*
 * Looks up annotation arguments and turns their literal values into text copies. The lookups by
 * name share firstArgument, so the first match decides even when its value has no text; a missing
 * argument list is treated as an empty one.
 */
#include "parser/ast/annotation/AnnotationNodeHelper.h"

#include "parser/ast/annotation/AnnotationNode.h"
#include "parser/ast/structure/ArrayNode.h"

namespace korvane::parser::ast::AnnotationNodeHelper {

namespace {

std::optional<utils::Text> literalText(const AstNode* value) {
  if (value == nullptr || !value->is(family::LiteralValue))
    return std::nullopt;
  return utils::Text(value->literalValue());
}

const AnnotationArgumentNode* firstArgument(utils::TextView argName, const AnnotationNode& annotation) {
  if (annotation.args == nullptr)
    return nullptr;
  for (const AnnotationArgumentNode* arg : annotation.args->args)
    if (arg->name->name == argName)
      return arg;
  return nullptr;
}

} // namespace

std::optional<utils::Text> argString(utils::TextView argName, const AnnotationNode& annotation) {
  const AnnotationArgumentNode* arg = firstArgument(argName, annotation);
  return arg != nullptr ? literalText(arg->value) : std::nullopt;
}

std::optional<std::vector<utils::Text>> argStringSeq(utils::TextView argName,
                                                     const AnnotationNode& annotation) {
  const AnnotationArgumentNode* arg = firstArgument(argName, annotation);
  if (arg == nullptr || arg->value == nullptr || arg->value->kind() != Kind::ArrayNode)
    return std::nullopt;
  std::vector<utils::Text> texts;
  for (const AstNode* element : cast<ArrayNode>(arg->value)->elements)
    if (auto text = literalText(element))
      texts.push_back(std::move(*text));
  // An array without any literal element gives an empty vector here, which callers can tell from
  // the nothing returned for a missing argument.
  return texts;
}

std::map<utils::Text, utils::Text> argsAsMap(const AnnotationNode& annotation) {
  std::map<utils::Text, utils::Text> out;
  if (annotation.args == nullptr)
    return out;
  // An argument without a literal text is skipped and leaves the map as it was: a = "x" followed
  // by a = [1] keeps the first text for a.
  for (const AnnotationArgumentNode* arg : annotation.args->args)
    if (auto text = literalText(arg->value))
      out[arg->name->name] = std::move(*text);
  return out;
}

} // namespace korvane::parser::ast::AnnotationNodeHelper
