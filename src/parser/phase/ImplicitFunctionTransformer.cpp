#include "parser/phase/ImplicitFunctionTransformer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "parser/MessageCollector.h"
#include "parser/ModuleMessages.h"
#include "parser/annotation/Marks.h"
#include "parser/ast/AstNodeHelper.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/functions/DoBlockNode.h"
#include "parser/ast/functions/FunctionCallNode.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/functions/OverloadedFunctionNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/structure/ArrayNode.h"
#include "parser/ast/types/FunctionTypeNode.h"
#include "parser/ast/types/TypeReferenceNode.h"
#include "parser/ast/variables/VariableReferenceNode.h"
#include "parser/phase/AnnotationProcessor.h"
#include "parser/phase/ParsingContext.h"
#include "scope/AstNavigator.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"
#include "utils/Arena.h"

namespace korvane::parser::phase {

using ast::AstNode;
using ast::Kind;

namespace {

// The declaration a name resolves to through the navigator: the parent of the declaring name node
// in the declaring tree (for an imported name, the module's tree, only read); null when the name
// does not resolve. `here` tells whether that tree is the navigator's own.
AstNode* declarationOf(const scope::ScopesNavigator& navigator, const ast::NameIdentifier& name,
                       bool* here = nullptr) {
  std::optional<scope::Reference> reference = navigator.resolveVariable(name);
  if (!reference || reference->scope == nullptr)
    return nullptr;
  if (here != nullptr)
    *here = &reference->scope->rootScope() == &navigator.rootScope();
  return reference->scope->astNavigator().parentOf(reference->referencedNode);
}

// The type directive a type reference names, or null; with no navigator (the reference lies in
// another tree) null too. `navigator` becomes null when the directive lies in another tree.
const ast::TypeDirective* typeDirectiveOf(const scope::ScopesNavigator*& navigator,
                                          const ast::TypeReferenceNode& reference) {
  if (navigator == nullptr || reference.variable == nullptr)
    return nullptr;
  bool here = false;
  AstNode* parent = declarationOf(*navigator, *reference.variable, &here);
  if (parent == nullptr || parent->kind() != Kind::TypeDirective)
    return nullptr;
  if (!here)
    navigator = nullptr;
  return ast::cast<ast::TypeDirective>(parent);
}

// The directives a walk through a chain of aliases has passed, to end it on a cycle. Chains are
// short, so a list does.
class AliasWalk {
 public:
  // The next directive of the chain, or null when the reference names none or the chain closes;
  // `navigator` as typeDirectiveOf leaves it.
  const ast::TypeDirective* next(const scope::ScopesNavigator*& navigator,
                                 const ast::TypeReferenceNode& reference) {
    const ast::TypeDirective* directive = typeDirectiveOf(navigator, reference);
    if (directive == nullptr || std::find(passed_.begin(), passed_.end(), directive) != passed_.end())
      return nullptr;
    passed_.push_back(directive);
    return directive;
  }

 private:
  std::vector<const ast::TypeDirective*> passed_;
};

const ast::TypeReferenceNode* asTypeReference(const AstNode* node) {
  return node != nullptr && node->kind() == Kind::TypeReferenceNode ? ast::cast<ast::TypeReferenceNode>(node)
                                                                    : nullptr;
}

bool isExactly(const AstNode* node, Kind kind) {
  return node != nullptr && node->kind() == kind;
}

// The declared type of a function literal's second parameter (null when it has none); the literal
// must have at least two parameters.
const AstNode* secondParameterType(const ast::FunctionNode& function) {
  return function.params->paramList[1]->wtype;
}

bool hasTwoParameters(const ast::FunctionNode* function) {
  return function != nullptr && function->params != nullptr && function->params->paramList.size() >= 2;
}

// "$" repeated `count` times, then `suffix`.
utils::Text dollars(size_t count, const utils::Text& suffix = {}) {
  return utils::Text(count, u'$') + suffix;
}

// A new parameter named `name`, its name located with zero width at the start of `at`.
ast::FunctionParameter* newParameter(utils::Arena& arena, utils::Text name,
                                     const location::TarnelLocation& at, bool injected) {
  auto* variable = arena.make<ast::NameIdentifier>(std::move(name));
  variable->setLocation(
      arena.make<location::TarnelLocation>(at.startPosition, at.startPosition, at.resourceName));
  auto* parameter = arena.make<ast::FunctionParameter>(variable);
  if (injected)
    appendMark(*parameter, *arena.make<annotation::InjectedNodeAnnotation>());
  return parameter;
}

// Appends to the literal the parameters of the function type it lacks, named by `nameOf(i, k)` for
// the i-th new parameter of a literal of k parameters.
template <class NameOf>
void appendMissingParameters(utils::Arena& arena, ast::FunctionNode& literal, size_t arity, bool injected,
                             NameOf nameOf) {
  ast::FunctionParameters* params = literal.params;
  if (params == nullptr || literal.isFrozen() || params->isFrozen())
    return;
  const size_t k = params->paramList.size();
  if (arity <= k)
    return;
  const location::TarnelLocation& at = literal.location();
  for (size_t i = 0; i < arity - k; ++i)
    params->paramList.push_back(newParameter(arena, nameOf(i, k), at, injected));
}

// The wrapped node inside a new injected literal of `arity` parameters named by `nameOf(i)`, their
// names located at the start of `at`. The literal stands where the wrapped node stood.
template <class NameOf>
ast::FunctionNode* wrap(utils::Arena& arena, AstNode* wrapped, size_t arity,
                        const location::TarnelLocation& at, bool injected, NameOf nameOf) {
  std::vector<ast::FunctionParameter*> params;
  params.reserve(arity);
  for (size_t i = 0; i < arity; ++i)
    params.push_back(newParameter(arena, nameOf(i), at, injected));
  auto* literal =
      arena.make<ast::FunctionNode>(arena.make<ast::FunctionParameters>(std::move(params)), wrapped);
  // The wrapped node's location object when it is a lasting one (the unknown location keeps its
  // identity, which spans of containers rely on); a computed span is copied.
  const location::TarnelLocation& own = wrapped->location();
  const bool lasting = own.isUnknownSingleton() || wrapped->storedLocation() == &own;
  literal->setLocation(lasting ? &own : arena.make<location::TarnelLocation>(own));
  appendMark(*literal, *arena.make<annotation::InjectedNodeAnnotation>());
  return literal;
}

} // namespace

PhaseResult<ParsingResultWithDummyScopeNavigator>
ImplicitFunctionTransformer::doCall(ParsingResultWithDummyScopeNavigator& input, ParsingContext& ctx) const {
  const Navigator& navigator = *input.dummyScopesNavigator;
  // The version check's walk saw every call of the tree: without an infix one there is nothing to
  // look for.
  const TreeFacts::RareKinds* rare = input.facts.rareKinds(kTreeFacts);
  if (rare != nullptr && !rare->infixCalls)
    return PhaseResult<ParsingResultWithDummyScopeNavigator>::of(input, &ctx.messageCollector());
  // All qualifying calls first: the literals made below are never visited, and a call inside an
  // operand that gets wrapped is still found.
  const ast::NodeList calls = ast::AstNodeHelper::collectChildren(input.astNode, [](const AstNode* node) {
    if (node->kind() != Kind::FunctionCallNode || !ast::AstNodeHelper::isInfixFunctionCall(node))
      return false;
    const auto* call = ast::cast<ast::FunctionCallNode>(node);
    return call->args != nullptr && call->args->args.size() >= 2 && call->args->args[1] != nullptr;
  });
  for (AstNode* node : calls) {
    auto* call = ast::cast<ast::FunctionCallNode>(node);
    if (!isExactly(call->function, Kind::VariableReferenceNode))
      continue;
    const auto* callee = ast::cast<ast::VariableReferenceNode>(call->function);
    if (callee->variable == nullptr)
      continue;
    bool here = false;
    AstNode* declaration = declarationOf(navigator, *callee->variable, &here);
    if (isExactly(declaration, Kind::FunctionDirectiveNode)) {
      // Every change below makes nodes (a wrapping literal, added parameters): when the arena made
      // none, the tree was not rewritten.
      const uint32_t numbered = ctx.arena().nodesNumbered();
      injectFunctionOnInfixCallTo(here ? &navigator : nullptr, *call,
                                  *ast::cast<ast::FunctionDirectiveNode>(declaration), ctx);
      if (numbered == UINT32_MAX || ctx.arena().nodesNumbered() != numbered)
        input.facts.rewritten(kTreeFacts);
    }
  }
  return PhaseResult<ParsingResultWithDummyScopeNavigator>::of(input, &ctx.messageCollector());
}

void ImplicitFunctionTransformer::injectFunctionOnInfixCallTo(const Navigator* navigator,
                                                              ast::FunctionCallNode& call,
                                                              const ast::FunctionDirectiveNode& declaration,
                                                              ParsingContext& ctx) {
  AstNode* argument = call.args->args[1];
  if (isExactly(declaration.literal, Kind::FunctionNode)) {
    const auto* function = ast::cast<ast::FunctionNode>(declaration.literal);
    if (!hasTwoParameters(function))
      return;
    const AstNode* type = secondParameterType(*function);
    if (isExactly(argument, Kind::ArrayNode)) {
      if (const ast::FunctionTypeNode* element = collectArrayFunctionType(navigator, type)) {
        injectArrayFunctions(ctx.arena(), *element, *ast::cast<ast::ArrayNode>(argument));
        return;
      }
    }
    // An array literal for a plain function type is wrapped as a whole.
    if (const ast::FunctionTypeNode* functionType = collectFunctionType(navigator, type))
      injectFunction(ctx.arena(), call, *functionType, argument);
  } else if (isExactly(declaration.literal, Kind::OverloadedFunctionNode)) {
    injectInOverloadedFunction(navigator, call, declaration, ctx, argument,
                               *ast::cast<ast::OverloadedFunctionNode>(declaration.literal));
  }
}

void ImplicitFunctionTransformer::injectInOverloadedFunction(const Navigator* navigator,
                                                             ast::FunctionCallNode& call,
                                                             const ast::FunctionDirectiveNode& declaration,
                                                             ParsingContext& ctx, AstNode* argument,
                                                             const ast::OverloadedFunctionNode& overloads) {
  // Each member's second parameter: its declared type, and what that type is, worked out once.
  struct Member {
    const AstNode* type;
    const ast::FunctionTypeNode* function;     // the type is a function type
    const ast::FunctionTypeNode* arrayElement; // the type is an array of functions
  };
  std::vector<Member> members;
  bool anyArray = false;
  bool anyFunction = false;
  for (const ast::FunctionNode* function : overloads.functions()) {
    if (!hasTwoParameters(function))
      continue;
    const AstNode* type = secondParameterType(*function);
    Member member{type, collectFunctionType(navigator, type), collectArrayFunctionType(navigator, type)};
    anyArray |= member.arrayElement != nullptr;
    anyFunction |= member.function != nullptr;
    members.push_back(member);
  }
  if (!anyArray && !anyFunction)
    return;

  utils::Arena& arena = ctx.arena();
  const utils::Text name = declaration.variable != nullptr ? declaration.variable->name : utils::Text();
  if (anyArray) {
    if (ast::ArrayNode* array = getArrayNodeExpression(argument)) {
      const bool blocked = std::any_of(members.begin(), members.end(), [](const Member& m) {
        const ast::TypeReferenceNode* reference = asTypeReference(m.type);
        return reference != nullptr && reference->variable != nullptr &&
               reference->variable->name == u"Array" && m.arrayElement == nullptr;
      });
      if (blocked) {
        ctx.messageCollector().warning(arena.make<ArrayFunctionInjectionNotPossible>(name),
                                       argument->location());
        return;
      }
      for (const Member& m : members)
        if (m.arrayElement != nullptr) {
          injectArrayFunctions(arena, *m.arrayElement, *array);
          break;
        }
      return;
    }
  }

  if (std::any_of(members.begin(), members.end(),
                  [](const Member& m) { return m.function == nullptr && m.arrayElement == nullptr; })) {
    ctx.messageCollector().warning(arena.make<FunctionInjectionNotPossible>(name), argument->location());
    return;
  }
  if (!anyFunction)
    return;
  const ast::FunctionTypeNode* fewest = nullptr;
  for (const Member& m : members)
    if (m.function != nullptr && (fewest == nullptr || m.function->args.size() < fewest->args.size()))
      fewest = m.function;
  injectFunction(arena, call, *fewest, call.args->args[1]);
}

void ImplicitFunctionTransformer::injectFunction(utils::Arena& arena, ast::FunctionCallNode& call,
                                                 const ast::FunctionTypeNode& functionType,
                                                 AstNode* argument) {
  const size_t arity = functionType.args.size();
  if (isExactly(argument, Kind::FunctionNode)) {
    appendMissingParameters(arena, *ast::cast<ast::FunctionNode>(argument), arity, true,
                            [](size_t i, size_t k) { return dollars(k + i + 1); });
    return;
  }
  if (call.isFrozen() || call.args->isFrozen())
    return;
  call.args->args[1] =
      wrap(arena, argument, arity, call.location(), true, [](size_t i) { return dollars(i + 1); });
}

void ImplicitFunctionTransformer::injectArrayFunctions(utils::Arena& arena,
                                                       const ast::FunctionTypeNode& functionType,
                                                       ast::ArrayNode& array) {
  if (array.isFrozen())
    return;
  const size_t arity = functionType.args.size();
  for (AstNode*& element : array.elements) {
    if (element == nullptr)
      continue;
    if (isExactly(element, Kind::FunctionNode)) {
      appendMissingParameters(arena, *ast::cast<ast::FunctionNode>(element), arity, false,
                              [](size_t i, size_t k) {
                                const std::string digits = std::to_string(k);
                                return dollars(i + 1, utils::Text(digits.begin(), digits.end()));
                              });
    } else {
      element =
          wrap(arena, element, arity, element->location(), false, [](size_t i) { return dollars(i + 1); });
    }
  }
}

const ast::FunctionTypeNode* ImplicitFunctionTransformer::collectFunctionType(const Navigator* navigator,
                                                                              const AstNode* type) {
  if (isExactly(type, Kind::FunctionTypeNode))
    return ast::cast<ast::FunctionTypeNode>(type);
  const ast::TypeReferenceNode* reference = asTypeReference(type);
  AliasWalk walk;
  while (reference != nullptr) {
    const ast::TypeDirective* directive = walk.next(navigator, *reference);
    if (directive == nullptr)
      return nullptr;
    if (isExactly(directive->typeExpression, Kind::FunctionTypeNode))
      return ast::cast<ast::FunctionTypeNode>(directive->typeExpression);
    reference = asTypeReference(directive->typeExpression);
  }
  return nullptr;
}

bool ImplicitFunctionTransformer::isArrayOfFunction(const Navigator* navigator,
                                                    const ast::TypeReferenceNode& reference) {
  return reference.variable != nullptr && reference.variable->name == u"Array" && reference.typeArguments &&
         !reference.typeArguments->empty() && isFunctionType(navigator, reference.typeArguments->front());
}

const ast::FunctionTypeNode* ImplicitFunctionTransformer::collectArrayFunctionType(const Navigator* navigator,
                                                                                   const AstNode* type) {
  const ast::TypeReferenceNode* reference = asTypeReference(type);
  AliasWalk walk;
  while (reference != nullptr) {
    if (isArrayOfFunction(navigator, *reference))
      return collectFunctionType(navigator, reference->typeArguments->front());
    const ast::TypeDirective* directive = walk.next(navigator, *reference);
    if (directive == nullptr)
      return nullptr;
    reference = asTypeReference(directive->typeExpression);
  }
  return nullptr;
}

ast::ArrayNode* ImplicitFunctionTransformer::getArrayNodeExpression(AstNode* node) {
  while (node != nullptr) {
    switch (node->kind()) {
    case Kind::ArrayNode:
      return ast::cast<ast::ArrayNode>(node);
    case Kind::UsingNode:
      node = ast::cast<ast::UsingNode>(node)->expr;
      break;
    case Kind::DoBlockNode:
      node = ast::cast<ast::DoBlockNode>(node)->body;
      break;
    default:
      return nullptr;
    }
  }
  return nullptr;
}

} // namespace korvane::parser::phase
