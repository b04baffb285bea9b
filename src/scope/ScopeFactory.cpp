#include "scope/ScopeFactory.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "parser/ast/AstNodeHelper.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/annotation/AnnotationNode.h"
#include "parser/ast/functions/DoBlockNode.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/functions/OverloadedFunctionNode.h"
#include "parser/ast/header/HeaderNode.h"
#include "parser/ast/header/directives/AnnotationDirectiveNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/header/directives/ImportDirective.h"
#include "parser/ast/header/directives/InputOutputDirectives.h"
#include "parser/ast/header/directives/NamespaceDirective.h"
#include "parser/ast/module/ModuleNode.h"
#include "parser/ast/patterns/PatternNodes.h"
#include "parser/ast/structure/KeyNodes.h"
#include "parser/ast/types/FunctionTypeNode.h"
#include "parser/ast/types/TypeReferenceNode.h"
#include "parser/ast/updates/UpdateNodes.h"
#include "parser/ast/variables/VariableReferenceNode.h"
#include "scope/ScopeContext.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"
#include "utils/Arena.h"
#include "utils/InlineList.h"

namespace korvane::scope {

using namespace parser::ast;

namespace {

// The kinds of the pattern family: the test isa<PatternExpressionNode> makes, read from a table in
// this unit instead of a call per node of the walk.
namespace families {
using namespace parser::ast::family;
constexpr bool kPatternKind[] = {
#define KORVANE_NODE(Class, Base, Families) (((Families)&PatternExpression) != 0),
#include "parser/ast/NodeKinds.def"
#undef KORVANE_NODE
};
} // namespace families

// One pending step of the walk.
enum class Op : uint8_t {
  Visit,        // apply the rules to a node in a scope
  Declare,      // append a name to the scope's declarations
  Record,       // append a name to the scope's references
  RecordListed, // the same for a name an import lists
  FunctionBody, // open a function's body scope below its signature scope and walk the body
  UsingStep,    // open the scope of the next assignment of a using block (or of its body)
  VisitStack,   // visit the nodes waiting in the child stack above a mark, the last first
};

struct Step {
  Op op;
  uint32_t next = 0; // UsingStep: the index of the next assignment; VisitStack: the mark
  AstNode* node;
  VariableScope* scope;
};

// Steps a small tree's walk holds at most at once (the header's directives and their names): in
// the lists themselves.
constexpr size_t kInlineSteps = 32;
using StepList = utils::InlineList<Step, kInlineSteps>;

// The walk. Expanding a node appends the steps of its rule, in the order the rule lists them, to
// `pending`; they are then moved onto the stack reversed, so they run in that order and each runs
// to completion (with everything it expands to) before the next. Scopes that a rule opens before
// any of its visits are opened while expanding; a scope opened after some visit (a function's
// body scope, the next scope of a using block) is a step of its own, so the children of every
// scope are created in the same order as in a recursive walk.
class Walker {
 public:
  Walker(const ScopeContext& context, utils::Arena& arena, AskedModules* asked)
      : context_(context), arena_(arena), asked_(asked) {}

  // Runs the steps queued by visit() and everything they expand to.
  void run() {
    flush();
    while (!stack_.empty()) {
      Step step = stack_.back();
      stack_.pop_back();
      execute(step);
      flush();
    }
  }

  void visit(AstNode* node, VariableScope* scope) {
    if (node != nullptr)
      pending_.push_back({Op::Visit, 0, node, scope});
  }
  template <class List> void visitAll(const List& nodes, VariableScope* scope) {
    for (auto* n : nodes)
      visit(n, scope);
  }

 private:
  void declare(NameIdentifier* name, VariableScope* scope) {
    if (name != nullptr)
      pending_.push_back({Op::Declare, 0, name, scope});
  }
  void record(NameIdentifier* name, VariableScope* scope) {
    if (name != nullptr)
      pending_.push_back({Op::Record, 0, name, scope});
  }
  void recordListed(NameIdentifier* name, VariableScope* scope) {
    if (name != nullptr)
      pending_.push_back({Op::RecordListed, 0, name, scope});
  }
  void visitChildren(const AstNode* node, VariableScope* scope) {
    kids_.clear();
    node->appendChildren(kids_);
    for (AstNode* child : kids_)
      visit(child, scope);
  }
  // The same when nothing else is pending: the children are visited one after the other, each
  // with all it expands to, from the child stack (reversed there, so the first is taken first). A
  // step on the stack works off the nodes above its mark; while it runs, the children of the nodes
  // it takes land above them and are taken first, so that a subtree of nodes that only walk their
  // children in their scope (most of a tree) is walked in one loop, without a step per node. A
  // node with a great many children (a long array, a long header) so costs a pointer per child
  // while it is walked, not a step.
  void visitChildrenOnly(const AstNode* node, VariableScope* scope) {
    if (!pending_.empty())
      return visitChildren(node, scope);
    const size_t begin = children_.size();
    node->appendChildren(children_);
    if (children_.size() == begin)
      return;
    std::reverse(children_.data() + begin, children_.data() + children_.size());
    if (!inStack_)
      stack_.push_back({Op::VisitStack, static_cast<uint32_t>(begin), nullptr, scope});
  }
  // Takes the nodes above `mark` one at a time, in the scope of the step. A node whose rule leaves
  // steps pending stops the loop: the step goes back on the stack below them, so they run (with
  // all they expand to) before the nodes after that one.
  void visitStack(VariableScope* scope, uint32_t mark) {
    inStack_ = true;
    while (children_.size() > mark) {
      AstNode* node = children_.back();
      children_.pop_back();
      if (node == nullptr)
        continue;
      visitNode(node, scope);
      if (!pending_.empty()) {
        if (children_.size() > mark)
          stack_.push_back({Op::VisitStack, mark, nullptr, scope});
        break;
      }
    }
    inStack_ = false;
  }
  void flush() {
    for (size_t i = pending_.size(); i-- > 0;)
      stack_.push_back(pending_[i]);
    pending_.clear();
  }

  void execute(const Step& step) {
    switch (step.op) {
    case Op::Visit:
      visitNode(step.node, step.scope);
      break;
    case Op::Declare:
      step.scope->addDeclaration(cast<NameIdentifier>(step.node));
      break;
    case Op::Record:
      step.scope->addReference(cast<NameIdentifier>(step.node));
      break;
    case Op::RecordListed:
      step.scope->addReference(cast<NameIdentifier>(step.node), true);
      break;
    case Op::FunctionBody:
      functionBody(cast<FunctionNode>(step.node), step.scope);
      break;
    case Op::UsingStep:
      usingStep(cast<UsingNode>(step.node), step.scope, step.next);
      break;
    case Op::VisitStack:
      visitStack(step.scope, step.next);
      break;
    }
  }

  // The rules, by the node's exact class (patterns by their family).
  void visitNode(AstNode* node, VariableScope* scope) {
    if (families::kPatternKind[static_cast<size_t>(node->kind())])
      return pattern(static_cast<PatternExpressionNode*>(node), scope);
    switch (node->kind()) {
    case Kind::VersionDirective:
      return;
    case Kind::VarDirective: {
      auto* n = cast<VarDirective>(node);
      // The value is walked before the name is declared; lookups ignore the order.
      visitChildren(n, scope);
      return declare(n->variable, scope);
    }
    case Kind::ImportDirective:
      return import(cast<ImportDirective>(node), scope);
    case Kind::TypeDirective: {
      auto* n = cast<TypeDirective>(node);
      declare(n->variable, scope);
      VariableScope* typeScope = scope->createChild(arena_, n->typeExpression);
      if (n->typeParametersListNode != nullptr) {
        for (TypeParameterNode* p : n->typeParametersListNode->typeParameters) {
          declare(p->name, typeScope);
          // The bound's type references belong to the enclosing scope.
          visit(p, scope);
        }
      }
      visit(n->typeExpression, typeScope);
      return visitAll(n->codeAnnotations, scope);
    }
    case Kind::TypeReferenceNode: {
      auto* n = cast<TypeReferenceNode>(node);
      record(n->variable, scope);
      if (n->typeArguments)
        visitAll(*n->typeArguments, scope);
      visit(n->maybeSchema, scope);
      return visit(n->maybeTypeSchema, scope);
    }
    case Kind::InputDirective: {
      auto* n = cast<InputDirective>(node);
      declare(n->variable, scope);
      return visitChildren(n, scope);
    }
    case Kind::AnnotationDirectiveNode: {
      auto* n = cast<AnnotationDirectiveNode>(node);
      declare(n->nameIdentifier, scope);
      return visitChildren(n, scope);
    }
    case Kind::AnnotationNode: {
      auto* n = cast<AnnotationNode>(node);
      record(n->name, scope);
      return visit(n->args, scope);
    }
    case Kind::NamespaceDirective: {
      auto* n = cast<NamespaceDirective>(node);
      declare(n->prefix, scope);
      return visitAll(n->codeAnnotations, scope); // the URI is not walked
    }
    case Kind::NamespaceNode:
      return record(cast<NamespaceNode>(node)->prefix, scope);
    case Kind::UpdateExpressionNode: {
      // The selector chain is not walked.
      auto* n = cast<UpdateExpressionNode>(node);
      VariableScope* caseScope = scope->createChild(arena_, n);
      declare(n->name, caseScope);
      declare(n->indexId, caseScope);
      visit(n->updateExpression, caseScope);
      return visit(n->condition, caseScope);
    }
    case Kind::FunctionDirectiveNode: {
      auto* n = cast<FunctionDirectiveNode>(node);
      declare(n->variable, scope);
      visitAll(n->codeAnnotations, scope);
      return visit(n->literal, scope);
    }
    case Kind::ModuleNode: {
      auto* n = cast<ModuleNode>(node);
      VariableScope* moduleScope = scope->createChild(arena_, n->name->name, n);
      return visitAll(n->elements, moduleScope);
    }
    case Kind::OverloadedFunctionNode: {
      // Each overload's literal gets its own pair of function scopes; the name is declared once,
      // by the directive that holds the group.
      for (AstNode* d : cast<OverloadedFunctionNode>(node)->functionDirectives)
        if (auto* directive = dyn_cast<FunctionDirectiveNode>(d))
          visit(directive->literal, scope);
      return;
    }
    case Kind::FunctionNode:
      return function(cast<FunctionNode>(node), scope);
    case Kind::UsingNode:
      pending_.push_back({Op::UsingStep, 0, node, scope});
      return;
    case Kind::DoBlockNode: {
      auto* n = cast<DoBlockNode>(node);
      VariableScope* blockScope = scope->createChild(arena_, n);
      if (auto* header = dyn_cast<HeaderNode>(n->header)) {
        visitAll(header->directives, blockScope);
      } else {
        visit(n->header, blockScope);
      }
      return visit(n->body, blockScope);
    }
    case Kind::VariableReferenceNode:
      // A node is visited with nothing pending, so the record would be the next step to run: it
      // is made at once.
      if (NameIdentifier* name = cast<VariableReferenceNode>(node)->variable; name != nullptr)
        scope->addReference(name);
      return;
    default:
      return visitChildrenOnly(node, scope);
    }
  }

  // An import attaches the imported module's root scope (unless it is the compilation's own module
  // or cannot be had) and records the listed names, which the navigator checks against the module.
  void import(ImportDirective* n, VariableScope* scope) {
    const NameIdentifier* module = n->importedModule != nullptr ? n->importedModule->elementName : nullptr;
    const NameIdentifier& own = context_.nameIdentifier();
    // An import of the compilation's own module only has its annotations walked.
    const bool selfImport = module == nullptr || (module->name == own.name && module->loader == own.loader);
    if (!selfImport) {
      const ScopesNavigator* graph = context_.getScopeGraphForModule(*module);
      if (asked_ != nullptr)
        asked_->push_back({module, graph});
      if (graph != nullptr)
        scope->addImportedModule(n, &graph->rootScope());
      if (n->subElements != nullptr) {
        for (ImportedElement* element : n->subElements->elements) {
          NameIdentifier* name = element->elementName;
          if (!(name->name == u"*" && !name->loader))
            recordListed(name, scope); // aliases are not recorded
        }
      }
    }
    visitAll(n->codeAnnotations, scope);
  }

  void pattern(PatternExpressionNode* node, VariableScope* scope) {
    VariableScope* p = scope->createChild(arena_, node);
    switch (node->kind()) {
    case Kind::RegexPatternNode:
    case Kind::ExpressionPatternNode: {
      // The name first: an expression guard may use it.
      auto* n = static_cast<TestPatternNode*>(node);
      declare(n->name, p);
      visit(n->pattern, p);
      break;
    }
    case Kind::TypePatternNode:
    case Kind::LiteralPatternNode: {
      auto* n = static_cast<TestPatternNode*>(node);
      visit(n->pattern, p);
      declare(n->name, p);
      break;
    }
    case Kind::DeconstructArrayPatternNode: {
      auto* n = cast<DeconstructArrayPatternNode>(node);
      declare(n->head, p);
      declare(n->tail, p);
      break;
    }
    case Kind::DeconstructObjectPatternNode: {
      auto* n = cast<DeconstructObjectPatternNode>(node);
      declare(n->headKey, p);
      declare(n->headValue, p);
      declare(n->tail, p);
      break;
    }
    case Kind::DefaultPatternNode:
      declare(cast<DefaultPatternNode>(node)->name, p);
      break;
    default: // the empty array and empty object patterns bind nothing
      break;
    }
    visit(node->onMatch, p);
  }

  // A function owns two scopes: its signature scope (type parameters, parameter types and
  // annotations, return type, default values) and below it the body scope (parameters, body).
  void function(FunctionNode* n, VariableScope* scope) {
    VariableScope* signature = scope->createChild(arena_, n);
    if (auto* typeParameters = dyn_cast<TypeParametersListNode>(n->typeParameterList)) {
      for (TypeParameterNode* p : typeParameters->typeParameters)
        declare(p->name, signature);
    }
    const NodeSeq<FunctionParameter>& params = parameters(n);
    for (FunctionParameter* p : params)
      visit(p->wtype, signature);
    for (FunctionParameter* p : params)
      visitAll(p->codeAnnotations, signature);
    visit(n->returnType, signature);
    // Default values see the type parameters but not the value parameters.
    for (FunctionParameter* p : params)
      visit(p->defaultValue, signature);
    pending_.push_back({Op::FunctionBody, 0, n, signature});
  }

  void functionBody(FunctionNode* n, VariableScope* signature) {
    if (n->body == nullptr)
      return;
    VariableScope* body = signature->createChild(arena_, n->body);
    for (FunctionParameter* p : parameters(n))
      declare(p->variable, body);
    visit(n->body, body);
  }

  static const NodeSeq<FunctionParameter>& parameters(const FunctionNode* n) {
    static const NodeSeq<FunctionParameter> none;
    return n->params != nullptr ? n->params->paramList : none;
  }

  // The assignments of a using block form a chain of nested scopes, each value seeing the names
  // before it; the body's scope hangs below the last one.
  void usingStep(UsingNode* n, VariableScope* scope, size_t next) {
    const auto* assignments = n->assignments;
    if (assignments != nullptr && next < assignments->assignmentSeq.size()) {
      UsingVariableAssignment* a = assignments->assignmentSeq[next];
      VariableScope* s = scope->createChild(arena_, a);
      visit(a->value, s);
      declare(a->name, s);
      pending_.push_back({Op::UsingStep, static_cast<uint32_t>(next + 1), n, s});
      return;
    }
    if (n->expr == nullptr)
      return;
    VariableScope* body = scope->createChild(arena_, n->expr);
    visit(n->expr, body);
  }

  const ScopeContext& context_;
  utils::Arena& arena_;
  AskedModules* asked_;
  StepList stack_;
  StepList pending_;
  // The child buffers are lists the thread keeps: a walk of a small tree asks the allocator for
  // none of them.
  parser::ast::AstNodeHelper::ScratchNodes kidsScratch_;
  NodeList& kids_ = kidsScratch_.nodes();
  // Whether a VisitStack step runs: the children of a node that only walks its children go on the
  // child stack above that step's mark, without a step of their own.
  bool inStack_ = false;
  parser::ast::AstNodeHelper::ScratchNodes childrenScratch_;
  NodeList& children_ = childrenScratch_.nodes();
};

} // namespace

VariableScope* ScopeFactory::create(AstNode* node) const {
  return create(node, nullptr);
}

VariableScope* ScopeFactory::create(AstNode* node, AskedModules* asked) const {
  Walker walker(context_, arena_, asked);
  VariableScope* root;
  if (node->kind() == Kind::ModuleNode) {
    // The module node itself is not visited: its elements are, in the root named after it.
    auto* module = cast<ModuleNode>(node);
    root = arena_.make<VariableScope>(context_, nullptr, module->name->name, node, 0);
    walker.visitAll(module->elements, root);
  } else {
    root = arena_.make<VariableScope>(context_, nullptr, std::nullopt, node, 0);
    walker.visit(node, root);
  }
  walker.run();
  return root;
}

} // namespace korvane::scope
