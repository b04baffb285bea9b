#include "parser/phase/StreamingCapableVariableMarkerPhase.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "grammar/OpIdentifier.h"
#include "parser/MessageCollector.h"
#include "parser/ScopeMessages.h"
#include "parser/StreamingReasons.h"
#include "parser/annotation/Marks.h"
#include "parser/ast/AstNodeHelper.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/NodeTable.h"
#include "parser/ast/annotation/AnnotationNode.h"
#include "parser/ast/functions/DoBlockNode.h"
#include "parser/ast/functions/FunctionCallNode.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/functions/OverloadedFunctionNode.h"
#include "parser/ast/header/HeaderNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/header/directives/InputOutputDirectives.h"
#include "parser/ast/module/ModuleNode.h"
#include "parser/ast/operators/OpNode.h"
#include "parser/ast/patterns/PatternNodes.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/ast/structure/LiteralNodes.h"
#include "parser/ast/types/TarnelTypeNode.h"
#include "parser/ast/updates/UpdateNodes.h"
#include "parser/ast/variables/VariableReferenceNode.h"
#include "parser/phase/AnnotationProcessor.h"
#include "parser/phase/DeclaringNodes.h"
#include "parser/phase/MaterializeVariableMarkerPhase.h"
#include "parser/phase/ModuleParsingPhasesManager.h"
#include "parser/phase/ParsingContext.h"
#include "scope/AstNavigator.h"
#include "scope/ScopeContext.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"
#include "ts/MaterializeQuery.h"
#include "ts/ScopeGraphTypeReferenceResolver.h"
#include "ts/TarnelType.h"
#include "ts/TypeHelper.h"
#include "ts/TypeStore.h"
#include "utils/Arena.h"
#include "utils/LargePages.h"
#include "utils/PointerMap.h"

namespace korvane::parser::phase {

using annotation::MaterializeVariableAnnotation;
using annotation::StreamingCapableVariableAnnotation;
using ast::AstNode;
using ast::FunctionNode;
using ast::Kind;
using ast::NameIdentifier;

bool StreamingCapableVariableMarkerPhase::isPositiveNumber(utils::TextView text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
    negative = text[i++] == u'-';
  if (i == text.size())
    return false;
  // The magnitude, stopped just past what an int64 can hold (-0 is 0 and passes).
  constexpr uint64_t kMax = static_cast<uint64_t>(INT64_MAX);
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < u'0' || c > u'9')
      return false;
    value = value * 10 + static_cast<uint64_t>(c - u'0');
    if (value > kMax + 1)
      return false;
  }
  if (negative)
    return value == 0;
  return value <= kMax;
}

namespace {

// From this many nodes on, the indexes let go of after the markers hold half a MiB or more.
constexpr uint32_t kHandBackFreeHeapFromNodes = uint32_t{1} << 16;

// The tree a decision looks at: the one being compiled, or, for a callee declared elsewhere, the
// (published) tree that declares it. Marks are stored only in the first.
struct Tree {
  const scope::AstNavigator& navigator;
  const scope::ScopesNavigator& scopes;
  const NameIdentifier& unitName; // the compilation unit's name, for names resolved without a module
  bool own;
};

// The function literals under analysis (`stack`) and those whose parameters are all decided
// (`processed`), both in order, with one identity table telling which holds a function.
class FunctionCallStack {
 public:
  bool isRecursive(const FunctionNode* f) const { return stateOf(f) == State::OnStack; }
  bool alreadyProcessed(const FunctionNode* f) const { return stateOf(f) == State::Processed; }
  void push(const FunctionNode* f) {
    stack_.push_back(f);
    states_.insertOrAssign(f, State::OnStack);
  }
  void pop() {
    const FunctionNode* f = stack_.back();
    stack_.pop_back();
    processed_.push_back(f);
    states_.insertOrAssign(f, State::Processed);
  }

 private:
  enum class State : uint8_t { None, OnStack, Processed };
  State stateOf(const FunctionNode* f) const {
    const State* s = states_.find(f);
    return s == nullptr ? State::None : *s;
  }
  std::vector<const FunctionNode*> stack_;
  std::vector<const FunctionNode*> processed_;
  utils::PointerMap<const FunctionNode*, State> states_;
};

// An argument's answer: `Undecided` when the callee could not be decided within the nesting limit
// (no, and nothing to say why).
enum class Answer : uint8_t { Yes, No, Undecided };

class StreamingMarker {
 public:
  StreamingMarker(const ScopeGraphResult& input, ParsingContext& ctx)
      : input_(input), ctx_(ctx), arena_(ctx.arena()), own_{input.scope->rootScope().astNavigator(),
                                                            *input.scope, ctx.nameIdentifier(), true} {}

  void run() {
    if (const auto* document = ast::dyn_cast<ast::DocumentNode>(input_.astNode)) {
      if (document->header != nullptr)
        for (AstNode* directive : document->header->directives)
          if (auto* in = ast::dyn_cast<ast::InputDirective>(directive))
            decideInput(in->variable, document);
    }
    for (AstNode* node : own_.navigator.allWithType<FunctionNode>())
      functionStep(ast::cast<FunctionNode>(node), own_);
  }

 private:
  // ---- marks ----

  // The decision already made for the name in this run or an earlier one.
  std::optional<bool> decided(const NameIdentifier* name) const {
    if (const auto* mark = name->annotation<StreamingCapableVariableAnnotation>())
      return mark->canStream;
    if (const bool* flag = unstored_.find(name))
      return *flag;
    return std::nullopt;
  }

  void store(NameIdentifier* name, bool flag,
             std::span<const StreamingCapableVariableAnnotation::Reason> reasons, const Tree& tree) {
    if (tree.own && !name->isFrozen())
      appendMark(*name, reasons.empty() ? StreamingCapableVariableAnnotation::withoutReasons(flag)
                                        : *arena_.make<StreamingCapableVariableAnnotation>(flag, reasons));
    else
      unstored_.insertOrAssign(name, flag);
  }

  // The name's own decision: the materialize marker's "held whole" settles it, else its uses.
  // `function`: the literal whose parameter the name is, if it is one.
  void decideName(NameIdentifier* name, const AstNode* searchRoot, const Tree& tree,
                  const FunctionNode* function = nullptr) {
    if (name == nullptr || decided(name))
      return;
    const auto* materialize = name->annotation<MaterializeVariableAnnotation>();
    if (materialize != nullptr && materialize->needMaterialize) {
      store(name, false, materialize->reasons, tree);
      return;
    }
    MessageCollector reasons;
    const scope::VariableScope* scope = function != nullptr ? tree.scopes.scopeOfParameter(name, *function)
                                                            : scopeOfDecided(name, searchRoot, tree);
    const bool flag = canStreamVariable(*name, scope, searchRoot, tree, reasons);
    store(name, flag, reasons.errorMessages(), tree);
  }

  // The scope of a name being decided; a script's inputs are found without the node-to-scope map.
  static const scope::VariableScope* scopeOfDecided(const NameIdentifier* name, const AstNode* searchRoot,
                                                    const Tree& tree) {
    if (tree.own && searchRoot != nullptr && searchRoot->kind() == Kind::DocumentNode)
      return headerVariableScope(tree.scopes, *ast::cast<ast::DocumentNode>(searchRoot), *name);
    return tree.scopes.scopeOf(name);
  }

  void decideInput(NameIdentifier* name, const AstNode* document) { decideName(name, document, own_); }

  // ---- functions ----

  void functionStep(const FunctionNode* function, const Tree& tree) {
    if (function->params == nullptr)
      return;
    if (ast::AstNodeHelper::isNativeCall(function->body, tree.scopes.asReferenceResolver())) {
      for (ast::FunctionParameter* param : function->params->paramList) {
        NameIdentifier* name = param->variable;
        if (name == nullptr || decided(name))
          continue;
        if (writtenStreamCapable(*param)) {
          store(name, true, {}, tree);
        } else {
          const StreamingCapableVariableAnnotation::Reason reason{
              name->location(), arena_.make<NativeFunctionParameterNotAnnotated>()};
          store(name, false, {&reason, 1}, tree);
        }
      }
      return;
    }
    markWithStreamingFunctionNode(function, tree);
  }

  // `@StreamCapable` or `@StreamCapable()` as written; a qualified name does not count.
  static bool writtenStreamCapable(const ast::FunctionParameter& param) {
    for (const ast::AnnotationNode* annotation : param.codeAnnotations)
      if (annotation != nullptr && annotation->name != nullptr && annotation->name->name == u"StreamCapable")
        return true;
    return false;
  }

  void markWithStreamingFunctionNode(const FunctionNode* function, const Tree& tree) {
    if (calls_.alreadyProcessed(function))
      return;
    calls_.push(function);
    for (ast::FunctionParameter* param : function->params->paramList)
      if (param != nullptr)
        decideName(param->variable, function->body, tree, function);
    calls_.pop();
  }

  // ---- uses ----

  bool canStreamVariable(const NameIdentifier& name, const AstNode* searchRoot, const Tree& tree,
                         MessageCollector& reasons) {
    return canStreamVariable(name, tree.scopes.scopeOf(&name), searchRoot, tree, reasons);
  }
  bool canStreamVariable(const NameIdentifier& name, const scope::VariableScope* scope,
                         const AstNode* searchRoot, const Tree& tree, MessageCollector& reasons) {
    if (scope == nullptr)
      return true;
    for (const scope::Reference& use : scope->resolveLocalReferenceTo(name))
      if (!canStream(*use.referencedNode, searchRoot, tree, reasons))
        return false;
    return true;
  }

  // A nested decision (of a `var`, a `using` name, a case's name, a callee): within the limit, the
  // decision; past it, no without a reason.
  template <class F> bool nested(F&& decide) {
    if (depth_ >= StreamingCapableVariableMarkerPhase::MAX_NESTED_DECISIONS)
      return false;
    ++depth_;
    const bool answer = decide();
    --depth_;
    return answer;
  }

  // The walk from one use up to the search root; every node on the way decides.
  bool canStream(const NameIdentifier& use, const AstNode* searchRoot, const Tree& tree,
                 MessageCollector& reasons) {
    const AstNode* child = &use;
    while (true) {
      AstNode* parent = parentOf(child, tree);
      // A use that is not below its search root: nothing tells that it streams.
      if (parent == nullptr)
        return false;
      if (!decide(parent, child, tree, reasons))
        return false;
      if (parent == searchRoot)
        return true;
      child = parent;
    }
  }

  bool decide(AstNode* parent, const AstNode* child, const Tree& tree, MessageCollector& reasons) {
    switch (parent->kind()) {
    case Kind::FunctionCallParametersNode: {
      const auto* call = ast::dyn_cast<ast::FunctionCallNode>(parentOf(parent, tree));
      if (call == nullptr)
        return false;
      const ast::NodeSeq<>& args = ast::cast<ast::FunctionCallParametersNode>(parent)->args;
      for (size_t i = 0; i < args.size(); ++i)
        if (args[i] == child)
          return handleFunctionCallNode(*call, i, tree, reasons);
      return false;
    }
    case Kind::PatternMatcherNode: {
      const auto* matcher = ast::cast<ast::PatternMatcherNode>(parent);
      return matcher->lhs != child || isPatternStream(*matcher, tree, reasons);
    }
    case Kind::UpdateNode: {
      const auto* update = ast::cast<ast::UpdateNode>(parent);
      if (update->matchers != nullptr)
        for (const ast::UpdateExpressionNode* c : update->matchers->expressions)
          if (c != nullptr && c->forceCreate) {
            reasons.error(arena_.make<UsingUpsert>(), c->location());
            return false;
          }
      return true;
    }
    case Kind::VarDirective: {
      const NameIdentifier* name = ast::cast<ast::VarDirective>(parent)->variable;
      const AstNode* scopeRoot = parentOf(parentOf(parent, tree), tree);
      return assignedName(name, scopeRoot, tree, reasons);
    }
    case Kind::UsingVariableAssignment: {
      const NameIdentifier* name = ast::cast<ast::UsingVariableAssignment>(parent)->name;
      const AstNode* scopeRoot = parent;
      do
        scopeRoot = parentOf(scopeRoot, tree);
      while (scopeRoot != nullptr && !ast::isa<ast::UsingNode>(scopeRoot));
      return assignedName(name, scopeRoot, tree, reasons);
    }
    case Kind::FunctionNode:
      return false;
    case Kind::BinaryOpNode:
      return binaryOperator(*ast::cast<ast::BinaryOpNode>(parent), child, tree, reasons);
    case Kind::UnaryOpNode:
      if (&ast::cast<ast::UnaryOpNode>(parent)->opId() == &grammar::DescendantsSelectorOpId) {
        reasons.error(arena_.make<NotStreamableOperator>(u"Descendant Selector"), parent->location());
        return false;
      }
      return true;
    default:
      return true;
    }
  }

  // A value given to a `var` or a `using` name streams when that name does and is not held whole.
  bool assignedName(const NameIdentifier* name, const AstNode* scopeRoot, const Tree& tree,
                    MessageCollector& reasons) {
    if (name == nullptr)
      return false;
    const auto* materialize = name->annotation<MaterializeVariableAnnotation>();
    if (materialize != nullptr && materialize->needMaterialize)
      return false;
    return nested([&] { return canStreamVariable(*name, scopeRoot, tree, reasons); });
  }

  // ---- parents ----

  // The parent of a node, as the tree navigator answers it. In the compiled tree, the nodes the
  // upward walks meet (a value reference and the nodes above it) are answered from a table of
  // their own, made on the first question: only those nodes get a slot, where the navigator's
  // child-to-parent index holds one for every node of the tree (type expressions, literals and
  // declared names are most of a typed header's nodes). Any other node asks the navigator.
  AstNode* parentOf(const AstNode* node, const Tree& tree) {
    // A navigator whose index an earlier phase made (the annotation phases ask it) answers alone.
    if (node == nullptr || !tree.own || (!walkParents_ && tree.navigator.hasChildParent()))
      return tree.navigator.parentOf(node);
    if (!walkParents_)
      listWalkedNodes();
    if (onWalks_->contains(node))
      return walkParents_->get(node);
    return tree.navigator.parentOf(node);
  }

  // Marks every node with a value reference below it (the reference's name and the nodes above
  // it), then records the parent of each marked node. Both walks go as the navigator's index is
  // built (a node before its subtree, children in their order), so a node reached twice keeps the
  // parent it was reached under last, as there. A node whose parent is marked already is not
  // marked again up the path: the marks above it are there.
  void listWalkedNodes() {
    const AstNode* root = own_.navigator.documentNode();
    onWalks_.emplace(root);
    ast::SparseNodeTable<AstNode*> parents(root);
    struct Step {
      const AstNode* node;
      AstNode* parent;
      size_t depth;
    };
    std::vector<Step> stack;
    std::vector<const AstNode*> path; // the nodes above the popped one, the root first
    ast::NodeList kids;
    const auto pushChildren = [&](const AstNode* node, size_t depth) {
      kids.clear();
      node->appendChildren(kids);
      for (size_t i = kids.size(); i-- > 0;)
        if (kids[i] != nullptr)
          stack.push_back({kids[i], const_cast<AstNode*>(node), depth});
    };
    const auto mark = [&](const AstNode* node) {
      onWalks_->insert(node);
      parents.mark(node);
    };
    pushChildren(root, 1);
    path.push_back(root);
    while (!stack.empty()) {
      const Step step = stack.back();
      stack.pop_back();
      path.resize(step.depth);
      if (const auto* reference = ast::dyn_cast<ast::VariableReferenceNode>(step.node)) {
        if (reference->variable != nullptr)
          mark(reference->variable);
        mark(step.node);
        for (size_t i = path.size(); i-- > 1 && !onWalks_->contains(path[i]);)
          mark(path[i]);
      }
      path.push_back(step.node);
      pushChildren(step.node, step.depth + 1);
    }
    parents.seal();
    pushChildren(root, 1);
    while (!stack.empty()) {
      const Step step = stack.back();
      stack.pop_back();
      if (onWalks_->contains(step.node))
        parents.insertOrAssign(step.node, step.parent);
      pushChildren(step.node, step.depth + 1);
    }
    walkParents_.emplace(std::move(parents));
  }

  // ---- operators and indexes ----

  bool binaryOperator(const ast::BinaryOpNode& op, const AstNode* child, const Tree& tree,
                      MessageCollector& reasons) {
    const grammar::BinaryOpIdentifier* id = &op.opId();
    const auto refuse = [&](utils::TextView name) {
      reasons.error(arena_.make<NotStreamableOperator>(utils::Text(name)), op.location());
      return false;
    };
    if (id == &grammar::GreaterThanOpId || id == &grammar::SimilarOpId ||
        id == &grammar::MetadataInjectorOpId || id == &grammar::RangeSelectorOpId)
      return refuse(id->name());
    if (id == &grammar::AsOpId || id == &grammar::IsOpId) {
      if (!typeNeedsMaterialize(op.rhs, tree))
        return true;
      reasons.error(arena_.make<ComplexType>(), op.rhs->location());
      return false;
    }
    if (id == &grammar::DynamicSelectorOpId) {
      if (op.lhs != child)
        return refuse(id->name());
      return index(op, tree, reasons);
    }
    return true;
  }

  bool index(const ast::BinaryOpNode& selector, const Tree& tree, MessageCollector& reasons) {
    const AstNode* e = selector.rhs;
    if (const auto* number = ast::dyn_cast<ast::NumberNode>(e)) {
      if (StreamingCapableVariableMarkerPhase::isPositiveNumber(number->text()))
        return true;
      reasons.error(arena_.make<NegativeIndexAccess>(utils::Text(number->text())), selector.location());
      return false;
    }
    const auto* call = ast::dyn_cast<ast::FunctionCallNode>(e);
    const auto* callee =
        call != nullptr ? ast::dyn_cast<ast::VariableReferenceNode>(call->function) : nullptr;
    const ast::NumberNode* from = nullptr;
    const ast::NumberNode* to = nullptr;
    if (callee != nullptr && call->args != nullptr && call->args->args.size() == 2) {
      from = ast::dyn_cast<ast::NumberNode>(call->args->args[0]);
      to = ast::dyn_cast<ast::NumberNode>(call->args->args[1]);
    }
    if (from == nullptr || to == nullptr) {
      reasons.error(arena_.make<DynamicAccess>(), selector.location());
      return false;
    }
    if (!isCoreRange(*callee, tree)) {
      reasons.error(arena_.make<DynamicAccess>(), e->location());
      return false;
    }
    const bool fromPasses = StreamingCapableVariableMarkerPhase::isPositiveNumber(from->text());
    if (fromPasses && StreamingCapableVariableMarkerPhase::isPositiveNumber(to->text())) {
      if (parseNonNegative(from->text()) <= parseNonNegative(to->text()))
        return true;
      reasons.error(arena_.make<RevertSelection>(), e->location());
      return false;
    }
    reasons.error(arena_.make<NegativeIndexAccess>(utils::Text(fromPasses ? to->text() : from->text())),
                  e->location());
    return false;
  }

  // The callee is the function `to` of the core module.
  static bool isCoreRange(const ast::VariableReferenceNode& callee, const Tree& tree) {
    if (callee.variable == nullptr)
      return false;
    const std::optional<scope::Reference> reference = tree.scopes.resolveVariable(*callee.variable);
    if (!reference)
      return false;
    const NameIdentifier& module =
        reference->moduleSource != nullptr ? *reference->moduleSource : tree.unitName;
    const NameIdentifier& core = *NameIdentifier::CORE_MODULE();
    return module.name == core.name && module.loader == core.loader &&
           reference->referencedNode->name == u"to";
  }

  // The value of a text isPositiveNumber accepts.
  static int64_t parseNonNegative(utils::TextView text) {
    int64_t value = 0;
    for (char16_t c : text)
      if (c >= u'0' && c <= u'9')
        value = value * 10 + (c - u'0');
    return value;
  }

  // ---- calls ----

  bool handleFunctionCallNode(const ast::FunctionCallNode& call, size_t position, const Tree& tree,
                              MessageCollector& reasons) {
    const auto* callee = ast::dyn_cast<ast::VariableReferenceNode>(call.function);
    if (callee == nullptr || callee->variable == nullptr)
      return false;
    const std::optional<scope::Reference> reference = tree.scopes.resolveVariable(*callee->variable);
    if (!reference || reference->scope == nullptr)
      return false;
    const scope::AstNavigator& calleeNavigator = reference->scope->astNavigator();
    const auto* directive = ast::dyn_cast<ast::FunctionDirectiveNode>(
        &calleeNavigator == &own_.navigator ? declaring_.of(*reference->referencedNode, *reference->scope)
                                            : calleeNavigator.parentOf(reference->referencedNode));
    if (directive == nullptr) {
      reasons.error(arena_.make<DynamicFunctionsCanNotBeChecked>(), callee->location());
      return false;
    }
    if (&calleeNavigator == &tree.navigator)
      return canStreamFunctionNode(directive->literal, position, call, tree, reasons);
    // Declared in another tree: decided with that tree's graph, never marked there.
    const scope::VariableScope& root = reference->scope->rootScope();
    const Tree other{calleeNavigator, root.scopesNavigator(), root.parsingContext().nameIdentifier(),
                     &calleeNavigator == &own_.navigator};
    return canStreamFunctionNode(directive->literal, position, call, other, reasons);
  }

  bool canStreamFunctionNode(const AstNode* literal, size_t position, const ast::FunctionCallNode& call,
                             const Tree& calleeTree, MessageCollector& reasons) {
    Answer answer = Answer::No;
    if (const auto* function = ast::dyn_cast<FunctionNode>(literal)) {
      if (calls_.isRecursive(function))
        return true;
      answer = canStreamArgument(position, *function, calleeTree);
    } else if (const auto* overloads = ast::dyn_cast<ast::OverloadedFunctionNode>(literal)) {
      answer = Answer::Yes;
      for (const FunctionNode* overload : overloads->functions()) {
        if (calls_.isRecursive(overload))
          continue;
        answer = canStreamArgument(position, *overload, calleeTree);
        if (answer != Answer::Yes)
          break;
      }
    }
    if (answer == Answer::No && call.args != nullptr && position < call.args->args.size())
      reasons.error(arena_.make<NonStreamableParameter>(), call.args->args[position]->location());
    return answer == Answer::Yes;
  }

  Answer canStreamArgument(size_t position, const FunctionNode& function, const Tree& calleeTree) {
    if (function.params == nullptr || position >= function.params->paramList.size())
      return Answer::Yes;
    const ast::FunctionParameter* param = function.params->paramList[position];
    if (param == nullptr || param->variable == nullptr)
      return Answer::No;
    std::optional<bool> flag = decided(param->variable);
    if (!flag) {
      // Decided now, before the main loop reaches the function; too deep, left to the main loop.
      if (depth_ >= StreamingCapableVariableMarkerPhase::MAX_NESTED_DECISIONS)
        return Answer::Undecided;
      nested([&] {
        functionStep(&function, calleeTree);
        return true;
      });
      flag = decided(param->variable);
    }
    return flag.value_or(false) ? Answer::Yes : Answer::No;
  }

  // ---- match cases ----

  bool isPatternStream(const ast::PatternMatcherNode& matcher, const Tree& tree, MessageCollector& reasons) {
    if (matcher.patterns == nullptr)
      return true;
    for (const ast::PatternExpressionNode* c : matcher.patterns->patterns) {
      if (c == nullptr)
        continue;
      switch (c->kind()) {
      case Kind::TypePatternNode: {
        const auto* typed = ast::cast<ast::TypePatternNode>(c);
        if (typeNeedsMaterialize(typed->pattern, tree)) {
          reasons.error(arena_.make<ComplexType>(), c->location());
          return false;
        }
        if (!canStreamVariableInScope(typed->name, c->onMatch, tree, reasons))
          return false;
        break;
      }
      case Kind::DefaultPatternNode:
        if (!canStreamVariableInScope(ast::cast<ast::DefaultPatternNode>(c)->name, c->onMatch, tree, reasons))
          return false;
        break;
      case Kind::DeconstructArrayPatternNode:
        if (!canStreamVariableInScope(ast::cast<ast::DeconstructArrayPatternNode>(c)->tail, c->onMatch, tree,
                                      reasons))
          return false;
        break;
      case Kind::DeconstructObjectPatternNode:
        if (!canStreamVariableInScope(ast::cast<ast::DeconstructObjectPatternNode>(c)->tail, c->onMatch, tree,
                                      reasons))
          return false;
        break;
      case Kind::EmptyArrayPatternNode:
      case Kind::EmptyObjectPatternNode:
        break;
      default:
        reasons.error(arena_.make<ExpressionPatternForceMaterialize>(), c->location());
        return false;
      }
    }
    return true;
  }

  // A case's name held whole (or never marked) leaves the matched value alone; a name read as a
  // stream passes it on, so its own uses decide.
  bool canStreamVariableInScope(const NameIdentifier* name, const AstNode* body, const Tree& tree,
                                MessageCollector& reasons) {
    if (name == nullptr)
      return true;
    const auto* materialize = name->annotation<MaterializeVariableAnnotation>();
    if (materialize == nullptr || materialize->needMaterialize)
      return true;
    return nested([&] { return canStreamVariable(*name, body, tree, reasons); });
  }

  // ---- types ----

  bool typeNeedsMaterialize(const AstNode* node, const Tree& tree) {
    const auto* typeNode = node != nullptr ? ast::dyn_cast<ast::TarnelTypeNode>(node) : nullptr;
    if (typeNode == nullptr)
      return true;
    ts::MaterializeQuery& query = queryFor(tree);
    // A request converts in its own store; without one open (a module loaded outside a request),
    // in a store of the compilation's arena, which outlives every value a resolver keeps.
    std::optional<ts::TypeStoreScope> open;
    if (ts::TypeStoreScope::currentSerial() == 0) {
      if (fallbackStore_ == nullptr)
        fallbackStore_ = arena_.make<ts::TypeStore>(arena_);
      open.emplace(*fallbackStore_);
    }
    return query.requiredMaterialize(*typeNode);
  }

  ts::MaterializeQuery& queryFor(const Tree& tree) {
    for (const TreeTypes& types : resolvers_)
      if (types.scopes == &tree.scopes)
        return *types.query;
    // A module's own types belong to its shared resolver, which is made before anything of this
    // module names them.
    if (tree.own && ast::isa<ast::ModuleNode>(input_.astNode) && ctx_.moduleParserManager() != nullptr)
      if (ts::TypeResolutionLock* lock = ctx_.moduleParserManager()->typeResolutionLock())
        ts::prepareModuleReferenceResolver(tree.scopes.rootScope(), *lock);
    TreeTypes& types = resolvers_.emplace_back();
    types.scopes = &tree.scopes;
    types.resolver = std::make_unique<ts::ScopeGraphTypeReferenceResolver>(tree.scopes);
    types.query = std::make_unique<ts::MaterializeQuery>(*types.resolver);
    return *types.query;
  }

  const ScopeGraphResult& input_;
  ParsingContext& ctx_;
  utils::Arena& arena_;
  const Tree own_;
  DeclaringNodes declaring_{own_.navigator};
  // The nodes the upward walks over the compiled tree meet, and their parents (listWalkedNodes).
  std::optional<ast::NodeSet> onWalks_;
  std::optional<ast::SparseNodeTable<AstNode*>> walkParents_;
  FunctionCallStack calls_;
  // Decisions about names of other trees, which are never marked.
  utils::PointerMap<const NameIdentifier*, bool> unstored_;
  int32_t depth_ = 0;
  ts::TypeStore* fallbackStore_ = nullptr;
  // Per tree whose types are asked about: its resolver and the query answering over it.
  struct TreeTypes {
    const scope::ScopesNavigator* scopes = nullptr;
    std::unique_ptr<ts::ScopeGraphTypeReferenceResolver> resolver;
    std::unique_ptr<ts::MaterializeQuery> query;
  };
  std::vector<TreeTypes> resolvers_;
};

} // namespace

PhaseResult<ScopeGraphResult> StreamingCapableVariableMarkerPhase::doCall(ScopeGraphResult& input,
                                                                          ParsingContext& ctx) const {
  StreamingMarker(input, ctx).run();
  // The two markers are the last phases of a script that ask for these indexes (a module's are all
  // built again for sharing). Those of a large tree are several bytes per node: their memory is
  // handed back, so that it does not stay resident while the tree's later phases grow the arena.
  if (ast::isa<ast::DocumentNode>(input.astNode) && !input.scope->prepared()) {
    input.scope->dropMarkerIndexes();
    if (const utils::Arena* arena = input.astNode->arena();
        arena != nullptr && arena->nodesNumbered() >= kHandBackFreeHeapFromNodes)
      utils::handBackFreeHeap();
  }
  return PhaseResult<ScopeGraphResult>::of(input, &ctx.messageCollector());
}

// ---- the check of @StreamCapable ----

const StreamValidatorAnnotationProcessor& StreamValidatorAnnotationProcessor::instance() {
  static const StreamValidatorAnnotationProcessor processor;
  return processor;
}

void StreamValidatorAnnotationProcessor::run(ast::AstNode& node, const scope::AstNavigator&,
                                             const scope::ScopesNavigator*,
                                             MessageCollector& messageCollector, const ast::AnnotationNode&,
                                             utils::Arena& arena) const {
  const NameIdentifier* name = nullptr;
  if (const auto* param = ast::dyn_cast<ast::FunctionParameter>(&node))
    name = param->variable;
  else if (const auto* var = ast::dyn_cast<ast::VarDirective>(&node))
    name = var->variable;
  else if (const auto* in = ast::dyn_cast<ast::InputDirective>(&node))
    name = in->variable;
  if (name == nullptr)
    return;
  const auto* mark = name->annotation<StreamingCapableVariableAnnotation>();
  if (mark == nullptr || mark->canStream)
    return;
  messageCollector.error(arena.make<ParameterIsNotStreamCapable>(
                             name, std::vector<MessageEntry>(mark->reasons.begin(), mark->reasons.end())),
                         name->location());
}

} // namespace korvane::parser::phase
