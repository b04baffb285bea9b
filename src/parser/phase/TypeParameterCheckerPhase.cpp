#include "parser/phase/TypeParameterCheckerPhase.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <optional>
#include <vector>

#include "parser/MessageCollector.h"
#include "parser/ScopeMessages.h"
#include "parser/annotation/Marks.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/NodeTable.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/types/FunctionTypeNode.h"
#include "parser/ast/types/TypeReferenceNode.h"
#include "parser/phase/AnnotationProcessor.h"
#include "parser/phase/DeclaringNodes.h"
#include "parser/phase/ParsingContext.h"
#include "scope/AstNavigator.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"
#include "utils/Arena.h"
#include "utils/PointerMap.h"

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
// are then taken as they stand) when a parameter comes back while its own bound is being completed,
// at a reference whose arguments are being built, past a depth, or past a number of bounds per
// type reference, so that cyclic or explosive declarations cost bounded time and stack.
constexpr size_t MAX_BOUND_DEPTH = 32;
constexpr size_t MAX_BOUNDS_PER_REFERENCE = 1024;
// An argument built from a bound shares the bound's argument nodes, and those may hold arguments
// built from other bounds in turn: written as a tree, the completion of a chain of generic types
// each bounded by the next doubles with every declaration. Every walk over the tree meets a shared
// node once per path to it, so an argument is kept only while a walk meets at most this many nodes
// under it beyond those of the bound as written; past that, a bound that names a type becomes that
// type named without arguments (the type model then takes each of its parameters at its bound), any
// other bound `Any`.
constexpr uint32_t MAX_ADDED_NODES = 64;

// Facts about the nodes the phase built or measured: absent reads as 0. A chain of bounded generics
// builds about as many nodes as the tree has and measures them all, so the facts are a table by
// node number of the tree's arena (a few bytes per node, where a map by address took some forty);
// the table is made at the first fact, so a script without bounds pays nothing.
template <class V> class NodeFacts {
 public:
  explicit NodeFacts(const ast::AstNode* root) : root_(root) {}

  V get(const ast::AstNode* node) const { return table_ ? table_->get(node) : V{}; }
  void set(const ast::AstNode* node, V value) {
    if (!table_)
      table_.emplace(root_);
    table_->insertOrAssign(node, value);
  }

 private:
  const ast::AstNode* root_;
  std::optional<ast::NodeTable<V>> table_;
};

// What the phase built, by node: the arguments whose size is checked once the tree is complete and
// the references whose argument lists it made.
enum Built : uint8_t {
  kRequalified = 1, // a reference built from a bound that names a type, with arguments
  kBoundCopy = 2,   // a copy of a bound that names no type
  kOwner = 4,       // a reference whose argument list the phase made
};

// The nodes a walk meets under each node (the node included), counted without walking a shared
// node twice. Saturates: the count of a tree with shared nodes can be far beyond any integer.
class ExpandedSizes {
 public:
  static constexpr uint32_t kSaturated = UINT32_MAX - 1;

  // `root`: a node of the tree whose arena numbers the nodes measured.
  explicit ExpandedSizes(const ast::AstNode* root) : sizes_(root) {}

  // The count of `root`. `finish(node, *this)` runs once for each node not counted before, children
  // first, and answers the node's count (sumOverChildren, or less after it cut some of the node's
  // children; a child it puts in must be counted already).
  template <class Finish> uint32_t measure(const ast::AstNode* root, Finish&& finish) {
    if (uint32_t known = sizes_.get(root); known != 0 && known != kOnPath)
      return known;
    struct Frame {
      const ast::AstNode* node;
      size_t first; // the node's children are kids_[first, end)
      size_t next;
      size_t end;
    };
    std::vector<Frame> path;
    const size_t base = kids_.size();
    auto enter = [&](const ast::AstNode* node) {
      sizes_.set(node, kOnPath);
      const size_t first = kids_.size();
      node->appendChildren(kids_);
      path.push_back({node, first, first, kids_.size()});
    };
    enter(root);
    uint32_t result = 0;
    while (!path.empty()) {
      Frame& top = path.back();
      if (top.next < top.end) {
        const ast::AstNode* child = kids_[top.next++];
        if (child != nullptr && sizes_.get(child) == 0)
          enter(child); // `top` is not used past this point
        continue;
      }
      const ast::AstNode* node = top.node;
      kids_.resize(top.first);
      path.pop_back();
      result = finish(const_cast<ast::AstNode*>(node), *this);
      sizes_.set(node, result);
    }
    kids_.resize(base);
    return result;
  }

  // The counted children of a node plus one: a child still on the walk's path (a cycle) counts as
  // saturated.
  uint32_t sumOverChildren(const ast::AstNode* node) {
    scratch_.clear();
    node->appendChildren(scratch_);
    uint64_t sum = 1;
    for (const ast::AstNode* child : scratch_) {
      if (child == nullptr)
        continue;
      const uint32_t size = sizes_.get(child);
      sum += size == kOnPath || size == 0 ? kSaturated : size;
      if (sum >= kSaturated)
        return kSaturated;
    }
    return static_cast<uint32_t>(sum);
  }

  uint32_t known(const ast::AstNode* node) const { return sizes_.get(node); }

 private:
  static constexpr uint32_t kOnPath = UINT32_MAX;
  NodeFacts<uint32_t> sizes_;
  ast::NodeList kids_;
  ast::NodeList scratch_;
};

// The argument built from a parameter's bound that names a type without arguments and schemas: a
// reference to that type qualified with its module, the same for every reference the parameter's
// type has in one scope, so one node stands for all of them (a chain of generic types each bounded
// by the next built one per parameter of every reference to a type, a reference and a name each:
// a third of the script's arena). The parameters of one reference keep arguments of their own.
// Kept with the scope and the module it was made for.
struct PlainBound {
  TypeReferenceNode* argument = nullptr;
  const VariableScope* scope = nullptr;
  const NameIdentifier* module = nullptr;
};

// The state of one run of the phase, shared by the completion of every reference in it.
struct Run {
  Run(ParsingContext& ctx, const VariableScope& compiledRoot)
      : ctx(ctx), arena(ctx.arena()), compiledRoot(compiledRoot), treeNodes(arena.nodesNumbered()),
        built(compiledRoot.astNode()), allowed(compiledRoot.astNode()), written(compiledRoot.astNode()),
        sizes(compiledRoot.astNode()), declarers(compiledRoot.astNavigator()) {}

  // The node that declares `reference`'s name: found through the compiled tree's declarations when
  // that tree declares it, else the declaring tree's child-to-parent index (a published module's,
  // made when it was published).
  const ast::AstNode* declaringNode(const Reference& reference) {
    if (&reference.scope->rootScope() == &compiledRoot)
      return declarers.of(*reference.referencedNode, *reference.scope);
    return reference.scope->astNavigator().parentOf(reference.referencedNode);
  }

  // Whether the run built the node.
  bool isBuilt(const ast::AstNode& node) const {
    return node.arena() == &arena && node.nodeNumber() > treeNodes;
  }

  // The nodes of a bound as its declaration writes them: what the run built under it left out.
  uint32_t writtenSize(const ast::AstNode* bound) {
    if (uint32_t known = written.get(bound))
      return known;
    uint32_t count = 0;
    ast::NodeList stack{const_cast<ast::AstNode*>(bound)};
    while (!stack.empty()) {
      const ast::AstNode* node = stack.back();
      stack.pop_back();
      if (node == nullptr || isBuilt(*node))
        continue;
      ++count;
      node->appendChildren(stack);
    }
    written.set(bound, count);
    return count;
  }

  // A node of the compiled tree as it stood when the run began (neither built by the phase nor
  // shared from a published module).
  bool inCompiledTree(const ast::AstNode& node) const {
    return !node.isFrozen() && node.arena() == &arena && node.nodeNumber() != 0 &&
           node.nodeNumber() <= treeNodes;
  }

  ParsingContext& ctx;
  utils::Arena& arena;
  const VariableScope& compiledRoot;
  const uint32_t treeNodes;
  std::vector<const TypeReferenceNode*> completing; // references whose arguments are being built
  bool requalified = false;                         // some bound was re-qualified
  bool shared = false;                              // some argument shares nodes of a bound
  NodeFacts<uint8_t> built;                         // Built flags
  NodeFacts<uint32_t> allowed;                      // of a built argument: the most nodes under it
  NodeFacts<uint32_t> written;                      // of a bound: its nodes as written
  // By parameter (the bounded ones only, not a table over the tree).
  utils::PointerMap<const ast::TypeParameterNode*, PlainBound> plainBounds;
  ExpandedSizes sizes;      // while the run builds (later writes are not seen)
  DeclaringNodes declarers; // of the compiled tree
};

class Checker {
 public:
  // `depth`: the nesting of bound completions this one runs in.
  explicit Checker(Run& run, size_t depth = 0) : run_(run), ctx_(run.ctx), arena_(run.arena), depth_(depth) {}

  bool inject(const NameIdentifier& unit, const VariableScope& scope, TypeReferenceNode& ref) {
    if (ref.variable == nullptr)
      return false;
    const NameIdentifier& name = *ref.variable;
    std::optional<Reference> decl = scope.resolveVariable(name);
    if (!decl)
      return false;
    const NameIdentifier& module = decl->moduleSource != nullptr ? *decl->moduleSource : unit;
    const ast::AstNode* parent = run_.declaringNode(*decl);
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
      return applyList(*directive.typeParametersListNode, *decl, module, scope, ref);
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
                 const VariableScope& scope, TypeReferenceNode& ref) {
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
    run_.completing.push_back(&ref);
    for (const ast::TypeParameterNode* parameter : parameters) {
      if (parameter->base == nullptr) {
        arguments.push_back(anyArgument());
        continue;
      }
      TarnelTypeNode* argument = boundArgument(*parameter, decl, module, scope, requalified);
      // A bound that holds this very reference (a type bounded by itself, `A<T <: Array<A>>`)
      // would make the tree cyclic: the argument is `Any` then.
      arguments.push_back(reaches(argument, &ref) ? anyArgument() : argument);
    }
    run_.completing.pop_back();
    ref.typeArguments.emplace(arena_, arguments);
    mark(ref, kOwner);
    if (requalified)
      run_.requalified = true;
    return requalified;
  }

  // Whether `target` lies in the subtree of `root` (nodes shared within it walked once).
  static bool reaches(const ast::AstNode* root, const ast::AstNode* target) {
    std::vector<const ast::AstNode*> stack{root};
    utils::PointerMap<const ast::AstNode*, bool> seen;
    ast::NodeList children;
    while (!stack.empty()) {
      const ast::AstNode* node = stack.back();
      stack.pop_back();
      if (node == target)
        return true;
      if (seen.contains(node))
        continue;
      seen.insertOrAssign(node, true);
      children.clear();
      node->appendChildren(children);
      for (const ast::AstNode* child : children)
        if (child != nullptr)
          stack.push_back(child);
    }
    return false;
  }

  void mark(const ast::AstNode& node, Built flag) {
    run_.built.set(&node, static_cast<uint8_t>(run_.built.get(&node) | flag));
  }

  uint32_t sizeOf(const ast::AstNode* node) {
    return run_.sizes.measure(node,
                              [](ast::AstNode* n, ExpandedSizes& sizes) { return sizes.sumOverChildren(n); });
  }

  // The argument of an unbounded parameter: a new `Any`, marked injected.
  TarnelTypeNode* anyArgument() {
    auto* any =
        arena_.make<TypeReferenceNode>(arena_.make<NameIdentifier>(u"Any"), std::nullopt, nullptr, nullptr);
    appendMark(*any, *arena_.make<annotation::InjectedNodeAnnotation>());
    return any;
  }

  // The argument of a bounded parameter for a reference in `scope`: a copy of the bound; a bound
  // that names a type becomes a new reference qualified with the module declaring that type, whose
  // arguments are the bound's, each completed from the scope declaring the parameter's type (a
  // bound without arguments and schemas gives the reference the run made for that type in that
  // scope for the parameter before, if any).
  TarnelTypeNode* boundArgument(const ast::TypeParameterNode& parameter, const Reference& decl,
                                const NameIdentifier& module, const VariableScope& scope, bool& requalified) {
    // A bound that names a type is only read (the argument is a new reference): it is copied only
    // where the copy is the argument.
    const auto* bound = ast::dyn_cast<TypeReferenceNode>(parameter.base);
    if (bound == nullptr || bound->variable == nullptr)
      return keptCopy(parameter.base->cloneAst(arena_), parameter);
    std::optional<Reference> target = decl.scope->resolveVariable(*bound->variable);
    if (!target)
      return keptCopy(parameter.base->cloneAst(arena_), parameter);
    requalified = true;
    const NameIdentifier& targetModule = target->moduleSource != nullptr ? *target->moduleSource : module;
    const bool plain =
        !bound->typeArguments && bound->maybeSchema == nullptr && bound->maybeTypeSchema == nullptr;
    if (plain) {
      const PlainBound* made = run_.plainBounds.find(&parameter);
      if (made != nullptr && made->scope == &scope && made->module == &targetModule)
        return made->argument;
    }
    NameIdentifier* qualified = targetModule.child(arena_, target->referencedNode->localNameText());
    if (plain) {
      auto* argument = arena_.make<TypeReferenceNode>(qualified, std::nullopt, nullptr, nullptr);
      run_.plainBounds.insertOrAssign(&parameter, PlainBound{argument, &scope, &targetModule});
      return argument;
    }

    std::optional<TypeNodeList> arguments;
    if (bound->typeArguments)
      arguments = bound->typeArguments->toVector();
    if (arguments) {
      const bool nest = depth_ < MAX_BOUND_DEPTH && bounds_ < MAX_BOUNDS_PER_REFERENCE &&
                        std::find(inProgress_.begin(), inProgress_.end(), &parameter) == inProgress_.end();
      ++bounds_;
      ++depth_;
      inProgress_.push_back(&parameter);
      // Those of another tree (a shared module's) are copied first, and the copies are this
      // argument's own.
      const bool foreign = &decl.scope->rootScope() != &run_.compiledRoot;
      for (TarnelTypeNode*& element : *arguments) {
        if (foreign)
          element = element->cloneAst(arena_);
        auto* nested = ast::dyn_cast<TypeReferenceNode>(element);
        if (nested == nullptr || !nest ||
            std::find(run_.completing.begin(), run_.completing.end(), nested) != run_.completing.end())
          continue;
        element = completedElement(*nested, module, *decl.scope, foreign);
      }
      inProgress_.pop_back();
      --depth_;
    }
    const bool withArguments = arguments.has_value() && !arguments->empty();
    auto* argument = arena_.make<TypeReferenceNode>(qualified, std::move(arguments), bound->maybeSchema,
                                                    bound->maybeTypeSchema);
    if (!withArguments)
      return argument;
    run_.shared = true;
    const uint32_t allowed = MAX_ADDED_NODES + run_.writtenSize(parameter.base);
    if (sizeOf(argument) > allowed) {
      // The bound's arguments as written, else none.
      const uint32_t before = arena_.nodesNumbered();
      TypeNodeList written;
      for (const TarnelTypeNode* element : *bound->typeArguments) {
        TarnelTypeNode* copy = element->cloneAst(arena_);
        withoutBuiltArguments(*copy, before);
        written.push_back(copy);
      }
      argument = arena_.make<TypeReferenceNode>(qualified, std::move(written), bound->maybeSchema,
                                                bound->maybeTypeSchema);
      if (sizeOf(argument) > allowed)
        return arena_.make<TypeReferenceNode>(qualified, std::nullopt, bound->maybeSchema,
                                              bound->maybeTypeSchema);
    }
    mark(*argument, kRequalified);
    run_.allowed.set(argument, allowed);
    return argument;
  }

  // A copy of a bound that names no type (or a name that resolves to nothing): its members are
  // copies, but the references among them share their argument nodes.
  TarnelTypeNode* keptCopy(TarnelTypeNode* copy, const ast::TypeParameterNode& parameter) {
    run_.shared = true;
    const uint32_t allowed = MAX_ADDED_NODES + run_.writtenSize(parameter.base);
    if (sizeOf(copy) > allowed) {
      const uint32_t before = arena_.nodesNumbered();
      copy = parameter.base->cloneAst(arena_);
      withoutBuiltArguments(*copy, before);
      if (sizeOf(copy) > allowed)
        return anyArgument();
    }
    mark(*copy, kBoundCopy);
    run_.allowed.set(copy, allowed);
    return copy;
  }

  // A copy of a bound (its nodes numbered past `before`) as the bound is written: its references
  // lose the arguments the phase built for them (a type named without arguments takes each of its
  // parameters at its bound).
  void withoutBuiltArguments(TarnelTypeNode& copy, uint32_t before) const {
    const auto madeForCopy = [&](const ast::AstNode& node) {
      return node.arena() == &arena_ && node.nodeNumber() > before;
    };
    ast::NodeList stack{&copy};
    while (!stack.empty()) {
      ast::AstNode* node = stack.back();
      stack.pop_back();
      if (node == nullptr || !madeForCopy(*node))
        continue;
      if (auto* ref = ast::dyn_cast<TypeReferenceNode>(node)) {
        if (ref->typeArguments && std::any_of(ref->typeArguments->begin(), ref->typeArguments->end(),
                                              [&](const TarnelTypeNode* a) { return run_.isBuilt(*a); }))
          ref->typeArguments.reset();
        continue;
      }
      node->appendChildren(stack);
    }
  }

  // One argument node of a bound, checked and completed for the argument built from the bound
  // (`own`: a copy made for that argument). Nothing is written into a node that another place
  // holds: a reference without arguments that belongs to the compiled tree is completed in its own
  // right (as the phase completes it when it comes to it, so every place that holds it sees the same
  // arguments); of any other such reference, a copy is completed.
  TarnelTypeNode* completedElement(TypeReferenceNode& element, const NameIdentifier& module,
                                   const VariableScope& scope, bool own) {
    if (own || element.typeArguments) {
      (void)inject(module, scope, element); // only checked when it has arguments
      return &element;
    }
    if (run_.inCompiledTree(element)) {
      completeInOwnRight(element);
      return &element;
    }
    auto* copy = ast::cast<TypeReferenceNode>(element.cloneAst(arena_));
    (void)inject(module, scope, *copy);
    return copy->typeArguments ? copy : &element;
  }

  // A reference of the compiled tree completed from its own scope, as the phase completes every
  // reference of the tree. It nests within this completion's depth, so the stack stays bounded.
  void completeInOwnRight(TypeReferenceNode& element) {
    const VariableScope* scope = run_.compiledRoot.scopesNavigator().scopeOf(element.variable);
    if (scope == nullptr)
      return;
    (void)Checker(run_, depth_ + 1).inject(ctx_.nameIdentifier(), *scope, element);
  }

  Run& run_;
  ParsingContext& ctx_;
  utils::Arena& arena_;
  std::vector<const ast::TypeParameterNode*> inProgress_; // parameters whose bound is being completed
  size_t depth_ = 0;
  size_t bounds_ = 0;
};

// Once every reference is complete, the arguments the run built are measured over the final tree
// (a reference of the tree completed after an argument took it in has grown since): each one over
// the limit is cut as while building, so that no walk meets more than the limit under one of them.
void limitArguments(Run& run, ast::AstNode* root) {
  ExpandedSizes sizes(root);
  auto finish = [&run](ast::AstNode* node, ExpandedSizes& counted) -> uint32_t {
    const uint8_t flags = run.built.get(node);
    if ((flags & kOwner) != 0) {
      auto& arguments = *ast::cast<TypeReferenceNode>(node)->typeArguments;
      for (size_t i = 0; i < arguments.size(); ++i) {
        if ((run.built.get(arguments[i]) & kBoundCopy) == 0 ||
            counted.known(arguments[i]) <= run.allowed.get(arguments[i]))
          continue;
        auto* any = run.arena.make<TypeReferenceNode>(run.arena.make<NameIdentifier>(u"Any"), std::nullopt,
                                                      nullptr, nullptr);
        appendMark(*any, *run.arena.make<annotation::InjectedNodeAnnotation>());
        counted.measure(any, [](ast::AstNode* n, ExpandedSizes& s) { return s.sumOverChildren(n); });
        arguments[i] = any;
      }
    }
    uint32_t size = counted.sumOverChildren(node);
    if ((flags & kRequalified) != 0 && size > run.allowed.get(node)) {
      ast::cast<TypeReferenceNode>(node)->typeArguments.reset();
      size = counted.sumOverChildren(node);
    }
    return size;
  };
  (void)sizes.measure(root, finish);
}

} // namespace

bool TypeParameterCheckerPhase::injectTypeParametersOnTypeReferenceNode(const NameIdentifier& unit,
                                                                        const VariableScope& scope,
                                                                        TypeReferenceNode& ref,
                                                                        ParsingContext& ctx) {
  Run run(ctx, scope.rootScope());
  return Checker(run).inject(unit, scope, ref);
}

PhaseResult<ScopeGraphResult> TypeParameterCheckerPhase::doCall(ScopeGraphResult& input,
                                                                ParsingContext& ctx) const {
  const scope::ScopesNavigator& navigator = *input.scope;
  const VariableScope& root = navigator.rootScope();
  // Taken once: the references this phase creates are not in the index and are not visited.
  const scope::AstNavigator::NodeSpan references = root.astNavigator().allWithType<TypeReferenceNode>();
  Run run(ctx, root);
  for (ast::AstNode* node : references) {
    auto* ref = ast::cast<TypeReferenceNode>(node);
    // A node of a published module that stands in this tree was checked when its module loaded.
    if (ref->isFrozen() || ref->variable == nullptr)
      continue;
    const VariableScope* scope = navigator.scopeOf(ref->variable);
    if (scope == nullptr)
      continue;
    (void)Checker(run).inject(ctx.nameIdentifier(), *scope, *ref);
  }
  if (run.shared)
    limitArguments(run, root.astNode());
  // The re-qualified bounds hold names the phases after this one resolve.
  if (run.requalified)
    navigator.dropAstNodeToScope();
  return PhaseResult<ScopeGraphResult>::of(input, &ctx.messageCollector());
}

} // namespace korvane::parser::phase
