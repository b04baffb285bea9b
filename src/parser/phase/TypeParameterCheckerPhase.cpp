#include "parser/phase/TypeParameterCheckerPhase.h"

#include <algorithm>
#include <cassert>
#include <unordered_set>
#include <vector>

#include "parser/MessageCollector.h"
#include "parser/ScopeMessages.h"
#include "parser/annotation/Marks.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/types/FunctionTypeNode.h"
#include "parser/ast/types/TypeReferenceNode.h"
#include "parser/phase/AnnotationProcessor.h"
#include "parser/phase/ParsingContext.h"
#include "scope/AstNavigator.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"
#include "utils/Arena.h"

namespace korvane::parser::phase {

using ast::NameIdentifier;
using ast::TarnelTypeNode;
using ast::TypeNodeList;
using ast::TypeReferenceNode;
using scope::Reference;
using scope::VariableScope;

namespace {

// A bound's arguments are completed like any reference, and their own types may have bounded
// parameters in turn, so bound completion recurses. It stops nesting (the arguments of the bound
// are then taken as written) when a parameter comes back while its own bound is being completed,
// at a reference whose arguments are being built, past a depth, or past a number of bounds per
// type reference, so that cyclic or explosive declarations cost bounded time and stack.
constexpr size_t MAX_BOUND_DEPTH = 32;
constexpr size_t MAX_BOUNDS_PER_REFERENCE = 1024;

class Checker {
 public:
  // `compiledRoot`: the root scope of the tree being compiled, the only tree this checker writes
  // into.
  Checker(ParsingContext& ctx, const VariableScope& compiledRoot)
      : ctx_(ctx), arena_(ctx.arena()), compiledRoot_(&compiledRoot) {}

  bool inject(const NameIdentifier& unit, const VariableScope& scope, TypeReferenceNode& ref) {
    if (ref.variable == nullptr)
      return false;
    const NameIdentifier& name = *ref.variable;
    std::optional<Reference> decl = scope.resolveVariable(name);
    if (!decl)
      return false;
    const NameIdentifier& module = decl->moduleSource != nullptr ? *decl->moduleSource : unit;
    const ast::AstNode* parent = decl->scope->astNavigator().parentOf(decl->referencedNode);
    if (parent == nullptr)
      return false;

    switch (parent->kind()) {
    case ast::Kind::TypeDirective: {
      const auto& directive = *ast::cast<ast::TypeDirective>(parent);
      if (directive.typeParametersListNode == nullptr) {
        if (ref.typeArguments)
          report(ref, 0);
        return false;
      }
      return applyList(*directive.typeParametersListNode, *decl, module, ref);
    }
    case ast::Kind::TypeParameterNode:
      if (ref.typeArguments)
        report(ref, 0);
      return false;
    default:
      if (name.name != NameIdentifier::INSERTED_FAKE_VARIABLE_NAME)
        ctx_.messageCollector().error(arena_.make<InvalidTypeRef>(&ref, parent), ref.location());
      return false;
    }
  }

 private:
  // A written argument list of the wrong length.
  void report(const TypeReferenceNode& ref, int32_t expected) {
    const auto passed = static_cast<int32_t>(ref.typeArguments->size());
    ctx_.messageCollector().error(arena_.make<InvalidTypeParameterCall>(ref.variable->name, passed, expected),
                                  ref.location());
  }

  // The list rule: absent arguments are built, one per parameter; a written list must have as many.
  bool applyList(const ast::TypeParametersListNode& list, const Reference& decl, const NameIdentifier& module,
                 TypeReferenceNode& ref) {
    const auto& parameters = list.typeParameters;
    if (parameters.empty())
      return false;
    if (ref.typeArguments) {
      if (ref.typeArguments->size() != parameters.size())
        report(ref, static_cast<int32_t>(parameters.size()));
      return false;
    }
    assert(!ref.isFrozen() && "a shared tree is never completed");
    bool requalified = false;
    TypeNodeList arguments;
    arguments.reserve(parameters.size());
    completing_.push_back(&ref);
    for (const ast::TypeParameterNode* parameter : parameters) {
      if (parameter->base == nullptr) {
        arguments.push_back(anyArgument());
        continue;
      }
      TarnelTypeNode* argument = boundArgument(*parameter, decl, module, requalified);
      // A bound that holds this very reference (a type bounded by itself, `A<T <: Array<A>>`)
      // would make the tree cyclic: the argument is `Any` then.
      arguments.push_back(reaches(argument, &ref) ? anyArgument() : argument);
    }
    completing_.pop_back();
    ref.typeArguments.emplace(arena_, arguments);
    return requalified;
  }

  // Whether `target` lies in the subtree of `root` (nodes shared within it walked once).
  static bool reaches(const ast::AstNode* root, const ast::AstNode* target) {
    std::vector<const ast::AstNode*> stack{root};
    std::unordered_set<const ast::AstNode*> seen;
    ast::NodeList children;
    while (!stack.empty()) {
      const ast::AstNode* node = stack.back();
      stack.pop_back();
      if (node == target)
        return true;
      if (!seen.insert(node).second)
        continue;
      children.clear();
      node->appendChildren(children);
      for (const ast::AstNode* child : children)
        if (child != nullptr)
          stack.push_back(child);
    }
    return false;
  }

  // The argument of an unbounded parameter: a new `Any`, marked injected.
  TarnelTypeNode* anyArgument() {
    auto* any =
        arena_.make<TypeReferenceNode>(arena_.make<NameIdentifier>(u"Any"), std::nullopt, nullptr, nullptr);
    appendMark(*any, *arena_.make<annotation::InjectedNodeAnnotation>());
    return any;
  }

  // The argument of a bounded parameter: a copy of the bound; a bound that names a type becomes a
  // new reference qualified with the module declaring that type, whose arguments are the bound's,
  // each completed from the scope declaring the parameter's type.
  TarnelTypeNode* boundArgument(const ast::TypeParameterNode& parameter, const Reference& decl,
                                const NameIdentifier& module, bool& requalified) {
    TarnelTypeNode* copy = parameter.base->cloneAst(arena_);
    auto* bound = ast::dyn_cast<TypeReferenceNode>(copy);
    if (bound == nullptr || bound->variable == nullptr)
      return copy;
    std::optional<Reference> target = decl.scope->resolveVariable(*bound->variable);
    if (!target)
      return copy;
    requalified = true;
    const NameIdentifier& targetModule = target->moduleSource != nullptr ? *target->moduleSource : module;
    NameIdentifier* qualified = targetModule.child(arena_, target->referencedNode->localNameText());

    std::optional<TypeNodeList> arguments;
    if (bound->typeArguments)
      arguments = bound->typeArguments->toVector();
    if (arguments) {
      // The copy shares the bound's argument nodes; those of another tree (a shared module's) are
      // copied before anything is written into them.
      const bool foreign = &decl.scope->rootScope() != compiledRoot_;
      const bool nest = depth_ < MAX_BOUND_DEPTH && bounds_ < MAX_BOUNDS_PER_REFERENCE &&
                        std::find(inProgress_.begin(), inProgress_.end(), &parameter) == inProgress_.end();
      ++bounds_;
      ++depth_;
      inProgress_.push_back(&parameter);
      for (TarnelTypeNode*& element : *arguments) {
        if (foreign)
          element = element->cloneAst(arena_);
        auto* nested = ast::dyn_cast<TypeReferenceNode>(element);
        if (nested != nullptr && nest &&
            std::find(completing_.begin(), completing_.end(), nested) == completing_.end())
          (void)inject(module, *decl.scope, *nested);
      }
      inProgress_.pop_back();
      --depth_;
    }
    return arena_.make<TypeReferenceNode>(qualified, std::move(arguments), bound->maybeSchema,
                                          bound->maybeTypeSchema);
  }

  ParsingContext& ctx_;
  utils::Arena& arena_;
  const VariableScope* compiledRoot_;
  std::vector<const ast::TypeParameterNode*> inProgress_; // parameters whose bound is being completed
  std::vector<const TypeReferenceNode*> completing_;      // references whose arguments are being built
  size_t depth_ = 0;
  size_t bounds_ = 0;
};

} // namespace

bool TypeParameterCheckerPhase::injectTypeParametersOnTypeReferenceNode(const NameIdentifier& unit,
                                                                        const VariableScope& scope,
                                                                        TypeReferenceNode& ref,
                                                                        ParsingContext& ctx) {
  return Checker(ctx, scope.rootScope()).inject(unit, scope, ref);
}

PhaseResult<ScopeGraphResult> TypeParameterCheckerPhase::doCall(ScopeGraphResult& input,
                                                                ParsingContext& ctx) const {
  const scope::ScopesNavigator& navigator = *input.scope;
  const VariableScope& root = navigator.rootScope();
  // Taken once: the references this phase creates are not in the index and are not visited.
  const scope::AstNavigator::NodeSpan references = root.astNavigator().allWithType<TypeReferenceNode>();
  bool requalified = false;
  for (ast::AstNode* node : references) {
    auto* ref = ast::cast<TypeReferenceNode>(node);
    // A node of a published module that stands in this tree was checked when its module loaded.
    if (ref->isFrozen() || ref->variable == nullptr)
      continue;
    const VariableScope* scope = navigator.scopeOf(ref->variable);
    if (scope == nullptr)
      continue;
    if (Checker(ctx, root).inject(ctx.nameIdentifier(), *scope, *ref))
      requalified = true;
  }
  // The re-qualified bounds hold names the phases after this one resolve.
  if (requalified)
    navigator.dropAstNodeToScope();
  return PhaseResult<ScopeGraphResult>::of(input, &ctx.messageCollector());
}

} // namespace korvane::parser::phase
