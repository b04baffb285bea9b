// The type graph builder's headers, `match` cases and annotation arguments: the nodes and joins
// of each directive kind, the expected output of a document, the pattern nodes of the cases and
// the case functions that bind a case's names around its result.
#include <vector>

#include "parser/ErrorAstNode.h"
#include "parser/ast/CommentNode.h"
#include "parser/ast/annotation/AnnotationNode.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/header/HeaderNode.h"
#include "parser/ast/header/directives/AnnotationDirectiveNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/header/directives/ErrorDirectiveNode.h"
#include "parser/ast/header/directives/ImportDirective.h"
#include "parser/ast/header/directives/InputOutputDirectives.h"
#include "parser/ast/header/directives/NamespaceDirective.h"
#include "parser/ast/header/directives/VersionDirective.h"
#include "parser/ast/patterns/PatternNodes.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/ast/structure/LiteralNodes.h"
#include "ts/EdgeLabels.h"
#include "ts/ScalarTypes.h"
#include "ts/TarnelType.h"
#include "ts/TarnelTypeCloneHelper.h"
#include "ts/TypeGraphBuilder.h"
#include "ts/TypeLimits.h"
#include "ts/TypeNode.h"
#include "ts/WrappedResolver.h"
#include "ts/resolvers/BasicResolvers.h"
#include "ts/resolvers/PatternResolvers.h"

namespace korvane::ts {

namespace ast = parser::ast;

namespace {

// The resolver of a name that a deconstructing case binds: the part of the pattern node's answer
// (the matched arrays or objects) that the name stands for. Its one input is the pattern node's
// answer, on an edge labelled with the part (HEAD, TAIL, HEAD_KEY, HEAD_VALUE). Shared: one per
// part.
class PatternPartResolver final : public TarnelTypeResolver {
 public:
  using Part = TarnelType* (*)(TarnelType* answer);
  explicit PatternPartResolver(Part part) : part_(part) {}

  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext&) override {
    for (const Edge* edge : node.incomingEdges())
      if (edge->hasIncomingType())
        return part_(edge->incomingTypeOrNull());
    return nullptr;
  }

 private:
  Part part_;
};

PatternPartResolver& arrayHead() {
  static PatternPartResolver one(&resolvers::DeconstructArrayPatternTypeResolver::head);
  return one;
}
PatternPartResolver& arrayTail() {
  static PatternPartResolver one(&resolvers::DeconstructArrayPatternTypeResolver::tail);
  return one;
}
PatternPartResolver& objectHeadKey() {
  static PatternPartResolver one(&resolvers::DeconstructObjectPatternTypeResolver::headKey);
  return one;
}
PatternPartResolver& objectHeadValue() {
  static PatternPartResolver one(&resolvers::DeconstructObjectPatternTypeResolver::headValue);
  return one;
}
PatternPartResolver& objectTail() {
  static PatternPartResolver one(&resolvers::DeconstructObjectPatternTypeResolver::tail);
  return one;
}

// One name a case binds: the label of its edge from the pattern node and the resolver that takes
// its part of the pattern node's answer (the whole answer: pass-through, unlabelled).
struct Binding {
  ast::NameIdentifier* name;
  const EdgeLabel* label = nullptr;
  TarnelTypeResolver* part = nullptr;
};

[[noreturn]] void noRule(const char16_t* what, const ast::AstNode& node) {
  throw TypeInternalError(utils::Text(u"The type graph builder has no rule for the ") + what + u" " +
                          utils::ascii(ast::kindName(node.kind())));
}

std::optional<utils::TextView> documentationOf(const ast::CommentNode* doc) {
  if (doc == nullptr)
    return std::nullopt;
  return doc->literalValue();
}

// The pattern node of a case, fed by the matched value.
TypeNode* patternNode(TypeGraphBuilder& builder, const ast::PatternExpressionNode& pattern, TypeNode* matched,
                      const ReferenceResolver& referenceResolver, TarnelType* expected = nullptr) {
  TypeNode* node = builder.createNode(&pattern, referenceResolver);
  builder.join(matched, node, &EdgeLabels::PATTERN_EXPRESSION, expected);
  return node;
}

// A case function made for a case: the literal's node, the nodes of the names it binds (fed by the
// pattern node; made before the body, whose reads find them), then the body's node, its walk
// scheduled. The body is not joined to the literal: the caller joins it where the case's result
// goes. Answers the body's node.
TypeNode* caseFunction(TypeGraphBuilder& builder, ast::FunctionNode* function, TypeNode* pattern,
                       std::span<const Binding> bindings, const ReferenceResolver& referenceResolver) {
  builder.createNode(function, referenceResolver);
  for (const Binding& binding : bindings) {
    TarnelTypeResolver* resolver =
        binding.part != nullptr ? binding.part : &resolvers::PassThroughTypeResolver::instance();
    builder.join(pattern, builder.createNode(binding.name, resolver), binding.label);
  }
  TypeNode* body = builder.createNode(function->body, referenceResolver);
  builder.traverseNode(*body, referenceResolver);
  return body;
}

} // namespace

// ---- the header ----

TypeGraphBuilder::DirectivesResult
TypeGraphBuilder::DirectivesResult::mergeWith(const DirectivesResult& other) const {
  return DirectivesResult(*builder_, output_ != nullptr ? output_ : other.output_);
}

bool TypeGraphBuilder::DirectivesResult::operator==(const DirectivesResult& other) const {
  if (builder_ != other.builder_)
    return false;
  if (output_ == nullptr || other.output_ == nullptr)
    return output_ == other.output_;
  return output_->equals(other.output_);
}

TypeGraphBuilder::DirectivesResult
TypeGraphBuilder::processDirectives(std::span<ast::DirectiveNode* const> directives,
                                    const ReferenceResolver& referenceResolver) {
  DirectivesResult result(*this);
  for (const ast::DirectiveNode* directive : directives)
    result = result.mergeWith(processDirective(*directive, referenceResolver));
  return result;
}

TypeGraphBuilder::DirectivesResult
TypeGraphBuilder::processDirective(const ast::DirectiveNode& directive,
                                   const ReferenceResolver& referenceResolver) {
  processAnnotationsNodes(directive.codeAnnotations, referenceResolver);
  switch (directive.kind()) {
  case ast::Kind::FunctionDirectiveNode: {
    // The literal's node sends its type to the declared name: a function's name is found by
    // following the literal's outgoing edges.
    const auto& fun = static_cast<const ast::FunctionDirectiveNode&>(directive);
    TypeNode* literal = createNode(fun.literal, referenceResolver);
    traverseNode(*literal, referenceResolver);
    join(literal, createNode(fun.variable, referenceResolver));
    return DirectivesResult(*this);
  }
  case ast::Kind::VarDirective: {
    const auto& var = static_cast<const ast::VarDirective&>(directive);
    processVarDirective(*var.variable, *var.value, var.wtype, var.tarnelDoc(), referenceResolver);
    return DirectivesResult(*this);
  }
  case ast::Kind::TypeDirective: {
    // The type parameters take no part.
    const auto& type = static_cast<const ast::TypeDirective&>(directive);
    processTypeNodeDirective(*type.variable, *type.typeExpression, type.tarnelDoc(), referenceResolver);
    return DirectivesResult(*this);
  }
  case ast::Kind::NamespaceDirective: {
    const auto& ns = static_cast<const ast::NamespaceDirective&>(directive);
    processNamespaceDirective(*ns.prefix, *ns.uri, referenceResolver);
    return DirectivesResult(*this);
  }
  case ast::Kind::InputDirective: {
    // A declared type wins over the host's; a name the host gave no type is unknown. The data
    // format and the options take no part.
    const auto& input = static_cast<const ast::InputDirective&>(directive);
    TarnelType* type = input.wtype != nullptr ? typeOf(*input.wtype) : hostInputType(input.variable->name);
    if (type != nullptr)
      createNode(input.variable, literalResolver(type));
    else
      createNode(input.variable, &resolvers::UnknownTypeResolver::instance());
    return DirectivesResult(*this);
  }
  case ast::Kind::OutputDirective: {
    const auto& output = static_cast<const ast::OutputDirective&>(directive);
    return DirectivesResult(*this, output.wtype != nullptr ? typeOf(*output.wtype) : nullptr);
  }
  case ast::Kind::AnnotationDirectiveNode:
  case ast::Kind::ImportDirective:
  case ast::Kind::VersionDirective:
  case ast::Kind::ErrorDirectiveNode:
    return DirectivesResult(*this);
  default:
    noRule(u"directive", directive);
  }
}

Edge* TypeGraphBuilder::processVarDirective(const ast::NameIdentifier& name, const ast::AstNode& value,
                                            const ast::AstNode* wtype, const ast::CommentNode* doc,
                                            const ReferenceResolver& referenceResolver) {
  TarnelType* declared = nullptr;
  if (wtype != nullptr) {
    declared = typeOf(*wtype); // a new value: the documentation goes onto it
    if (doc != nullptr)
      declared->withDocumentation(doc->literalValue(), doc->location());
  }
  TypeNode* nameNode = createNode(
      &name, declared != nullptr ? literalResolver(declared)
                                 : arena().make<resolvers::PassThroughWithDocs>(documentationOf(doc)));
  TypeNode* valueNode = createNode(&value, referenceResolver);
  traverseNode(*valueNode, referenceResolver);
  // The declared type is what the value must satisfy: a value that does not fit is reported on the
  // value, and the name keeps its declared type.
  return join(valueNode, nameNode, nullptr, declared);
}

Edge* TypeGraphBuilder::processTypeNodeDirective(const ast::NameIdentifier& name,
                                                 const ast::AstNode& typeExpression,
                                                 const ast::CommentNode* doc,
                                                 const ReferenceResolver& referenceResolver) {
  TypeNode* type = createNode(&typeExpression, referenceResolver);
  TypeNode* nameNode = createNode(&name, arena().make<resolvers::PassThroughWithDocs>(documentationOf(doc)));
  return join(type, nameNode);
}

Edge* TypeGraphBuilder::processNamespaceDirective(const ast::NameIdentifier& prefix, const ast::UriNode& uri,
                                                  const ReferenceResolver& referenceResolver) {
  // The prefix stands for its Namespace (without URI when the URI is missing); the written URI
  // must be a Uri.
  UriType* written =
      ast::isa<parser::ErrorAstNode>(&uri) ? nullptr : UriType::create(utils::Text(uri.literalValue()));
  TypeNode* prefixNode =
      createNode(&prefix, literalResolver(NamespaceType::create(utils::Text(prefix.name), written)));
  UriType* expected = UriType::create();
  TarnelTypeCloneHelper::copyLocation(expected, uri.location());
  TypeNode* uriNode = createNode(&uri, referenceResolver);
  traverseNode(*uriNode, referenceResolver);
  return join(uriNode, prefixNode, nullptr, expected);
}

void TypeGraphBuilder::processAnnotationsNodes(std::span<ast::AnnotationNode* const> annotations,
                                               const ReferenceResolver& referenceResolver) {
  // Argument values are typed as expressions of their own; names get no node.
  for (const ast::AnnotationNode* annotation : annotations) {
    if (annotation->args == nullptr)
      continue;
    for (const ast::AnnotationArgumentNode* argument : annotation->args->args)
      traverseNode(*createNode(argument->value, referenceResolver), referenceResolver);
  }
}

TarnelType* TypeGraphBuilder::expectedOutputFor(const DirectivesResult& header) const {
  return expectedOutput() != nullptr ? expectedOutput() : header.output();
}

void TypeGraphBuilder::traverseDocument(TypeNode* document, const ast::DocumentNode& node,
                                        const ReferenceResolver& referenceResolver) {
  DirectivesResult header(*this);
  if (node.header != nullptr)
    header = processDirectives(node.header->directives, referenceResolver);
  TypeNode* root = createNode(node.root, referenceResolver);
  traverseNode(*root, referenceResolver);
  join(root, document, nullptr, expectedOutputFor(header));
}

// ---- match ----

void TypeGraphBuilder::traverseMatch(TypeNode* match, const ast::PatternMatcherNode& node,
                                     const ReferenceResolver& referenceResolver) {
  // The matched value feeds the pattern nodes only: the match node takes the cases' results.
  TypeNode* matched = createNode(node.lhs, referenceResolver);
  traverseNode(*matched, referenceResolver);
  if (node.patterns == nullptr)
    return;
  for (const ast::PatternExpressionNode* pattern : node.patterns->patterns)
    traverseCase(*pattern, matched, match, referenceResolver);
}

TypeNode* TypeGraphBuilder::traverseCase(const ast::PatternExpressionNode& pattern, TypeNode* matched,
                                         TypeNode* match, const ReferenceResolver& referenceResolver) {
  using ast::Kind;
  TypeNode* result = nullptr;
  switch (pattern.kind()) {
  case Kind::TypePatternNode:
  case Kind::LiteralPatternNode: {
    const auto& p = static_cast<const ast::TestPatternNode&>(pattern);
    ast::NameIdentifier* const names[] = {p.name};
    result = buildPattern(p, matched, *p.pattern, makeFunctionLiteral(names, p.onMatch),
                          pattern.kind() == Kind::TypePatternNode, referenceResolver);
    break;
  }
  case Kind::RegexPatternNode: {
    // Only a String can match a regular expression.
    const auto& p = static_cast<const ast::RegexPatternNode&>(pattern);
    TypeNode* node = patternNode(*this, p, matched, referenceResolver, StringType::create());
    ast::NameIdentifier* const names[] = {p.name};
    const Binding bindings[] = {{p.name}};
    result = caseFunction(*this, makeFunctionLiteral(names, p.onMatch), node, bindings, referenceResolver);
    break;
  }
  case Kind::ExpressionPatternNode: {
    // The guard is a function of the case's name, typed on its own; the result is typed through a
    // case function of its own over the same name node, its reads narrowed by the guard holding.
    const auto& p = static_cast<const ast::ExpressionPatternNode&>(pattern);
    TypeNode* node = patternNode(*this, p, matched, referenceResolver);
    ast::NameIdentifier* const names[] = {p.name};
    const Binding bindings[] = {{p.name}};
    TypeNode* guard =
        caseFunction(*this, makeFunctionLiteral(names, p.pattern), node, bindings, referenceResolver);
    result = caseFunction(*this, makeFunctionLiteral(names, p.onMatch), node, {},
                          wrapResolver(true, referenceResolver, guard));
    break;
  }
  case Kind::DefaultPatternNode: {
    const auto& p = static_cast<const ast::DefaultPatternNode&>(pattern);
    TypeNode* node = patternNode(*this, p, matched, referenceResolver);
    ast::NameIdentifier* const names[] = {p.name};
    const Binding bindings[] = {{p.name}};
    result = caseFunction(*this, makeFunctionLiteral(names, p.onMatch), node, bindings, referenceResolver);
    break;
  }
  case Kind::DeconstructArrayPatternNode: {
    const auto& p = static_cast<const ast::DeconstructArrayPatternNode&>(pattern);
    TypeNode* node = patternNode(*this, p, matched, referenceResolver);
    ast::NameIdentifier* const names[] = {p.head, p.tail};
    const Binding bindings[] = {{p.head, &EdgeLabels::HEAD, &arrayHead()},
                                {p.tail, &EdgeLabels::TAIL, &arrayTail()}};
    result = caseFunction(*this, makeFunctionLiteral(names, p.onMatch), node, bindings, referenceResolver);
    break;
  }
  case Kind::DeconstructObjectPatternNode: {
    const auto& p = static_cast<const ast::DeconstructObjectPatternNode&>(pattern);
    TypeNode* node = patternNode(*this, p, matched, referenceResolver);
    ast::NameIdentifier* const names[] = {p.headKey, p.headValue, p.tail};
    const Binding bindings[] = {{p.headKey, &EdgeLabels::HEAD_KEY, &objectHeadKey()},
                                {p.headValue, &EdgeLabels::HEAD_VALUE, &objectHeadValue()},
                                {p.tail, &EdgeLabels::TAIL, &objectTail()}};
    result = caseFunction(*this, makeFunctionLiteral(names, p.onMatch), node, bindings, referenceResolver);
    break;
  }
  case Kind::EmptyArrayPatternNode:
  case Kind::EmptyObjectPatternNode: {
    TypeNode* node = patternNode(*this, pattern, matched, referenceResolver);
    result = caseFunction(*this, makeFunctionLiteral({}, pattern.onMatch), node, {}, referenceResolver);
    break;
  }
  default:
    noRule(u"case", pattern);
  }
  join(result, match, &EdgeLabels::CASE_EXPRESSION);
  return result;
}

TypeNode* TypeGraphBuilder::buildPattern(const ast::PatternExpressionNode& pattern, TypeNode* matched,
                                         const ast::AstNode& patternExpression,
                                         ast::FunctionNode* caseFunctionLiteral, bool isType,
                                         const ReferenceResolver& referenceResolver) {
  if (pattern.kind() != ast::Kind::TypePatternNode && pattern.kind() != ast::Kind::LiteralPatternNode)
    noRule(u"pattern of a type or literal case", pattern);
  TypeNode* node = patternNode(*this, pattern, matched, referenceResolver);
  // The pattern's own type: a type expression's Type (nothing below it to walk), or the literal's
  // type.
  TypeNode* own = createNode(&patternExpression, referenceResolver);
  if (!isType)
    traverseNode(*own, referenceResolver);
  join(own, node);
  const Binding bindings[] = {{static_cast<const ast::TestPatternNode&>(pattern).name}};
  return caseFunction(*this, caseFunctionLiteral, node, bindings, referenceResolver);
}

TarnelType* TypeGraphBuilder::hostInputType(utils::TextView name) const {
  if (!hostInputsIndexed_) {
    for (const auto& [input, type] : implicitInputs())
      hostInputIndex_.try_emplace(std::u16string_view(input), type);
    hostInputsIndexed_ = true;
  }
  const auto found = hostInputIndex_.find(std::u16string_view(name));
  return found != hostInputIndex_.end() ? found->second : nullptr;
}

} // namespace korvane::ts
