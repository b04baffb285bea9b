/*
 * Turns a syntax tree, or one function body for one call, into a graph of type nodes joined by
 * edges along which types flow from a part to the whole that needs it. A walk with an explicit
 * stack visits the nodes, and a step for a node makes, schedules and joins the nodes of its
 * children. A read of a variable is joined to its declaration when that has a node, and otherwise
 * waits in a list that is settled after the walk. The order is therefore fixed: make the first
 * nodes, run the walk, settle the waiting reads, then hand the nodes to the graph. Builds for
 * function bodies can borrow their buffers from a scratch object to save making them again.
 */
#include "ts/TypeGraphBuilder.h"

#include <algorithm>

#include "parser/ast/AstNodeHelper.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/conditional/IfNode.h"
#include "parser/ast/functions/DoBlockNode.h"
#include "parser/ast/functions/FunctionCallNode.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/functions/OverloadedFunctionNode.h"
#include "parser/ast/header/HeaderNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/header/directives/InputOutputDirectives.h"
#include "parser/ast/logical/LogicalNodes.h"
#include "parser/ast/module/ModuleNode.h"
#include "parser/ast/operators/OpNode.h"
#include "parser/ast/patterns/PatternNodes.h"
#include "parser/ast/selectors/SelectorNodes.h"
#include "parser/ast/structure/ArrayNode.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/ast/structure/KeyNodes.h"
#include "parser/ast/structure/ObjectNode.h"
#include "parser/ast/structure/StringNodes.h"
#include "parser/ast/structure/schema/SchemaNode.h"
#include "parser/ast/types/FunctionTypeNode.h"
#include "parser/ast/types/NativeTypeNode.h"
#include "parser/ast/types/TarnelTypeNode.h"
#include "parser/ast/updates/UpdateNodes.h"
#include "parser/ast/variables/VariableReferenceNode.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"
#include "sdk/CustomFunctionTypeResolver.h"
#include "ts/CombinationTypes.h"
#include "ts/FunctionTypes.h"
#include "ts/PlainTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/ScopeGraphTypeReferenceResolver.h"
#include "ts/StructureTypes.h"
#include "ts/TarnelTypeCloneHelper.h"
#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TarnelTypeResolver.h"
#include "ts/TypeGraph.h"
#include "ts/TypeLimits.h"
#include "ts/TypeNode.h"
#include "ts/WrappedResolver.h"

namespace korvane::ts {

using namespace parser::ast;

// Reads outside conditional branches: the declaration's own node. A declaration in another tree
// gets its literal node; one of this tree without a node yet answers none, and the read becomes a
// pending ReferenceEdge.
class TypeGraphBuilder::DefaultReferenceResolver final : public ReferenceResolver {
 public:
  TypeNode* resolveVariable(TypeGraphBuilder& builder, const NameIdentifier&,
                            const scope::Reference& reference) const override {
    // Tested first because a foreign declaration has no step in this walk that would make its
    // node, so waiting for one would not help.
    if (builder.isForeign(reference))
      return builder.importedDeclarationNode(reference);
    return builder.findNode(reference.referencedNode);
  }
};

// A null `selection` falls back to TarnelTypeResolver::apply. The type references are resolved in
// the given scope, while declarations in other trees use the resolver of their own root scope.
TypeGraphBuilder::TypeGraphBuilder(utils::Arena& arena, TypeHelperProvider& parsingContext,
                                   const scope::ScopesNavigator& scope, TypeGraph* parentGraph,
                                   InputTypes implicitInputs, TarnelType* expectedOutput,
                                   ResolverSelection selection)
    : arena_(arena), parsingContext_(parsingContext), scope_(scope), parentGraph_(parentGraph),
      implicitInputs_(std::move(implicitInputs)), expectedOutput_(expectedOutput),
      typeReferenceResolver_(referenceResolverOf(scope)),
      selection_(selection != nullptr ? selection : &TarnelTypeResolver::apply),
      defaultReferenceResolver_(arena.make<DefaultReferenceResolver>()) {}

TypeGraphBuilder::~TypeGraphBuilder() = default;

const ReferenceResolver& TypeGraphBuilder::defaultReferenceResolver() const {
  return *defaultReferenceResolver_;
}

// ---- nodes and edges ----

TypeNode* TypeGraphBuilder::createNode(const AstNode* astNode, TarnelTypeResolver* resolver) {
  // Stops a missing child here, at the point where it is asked for, and not later in a lookup by a
  // null tree node.
  if (astNode == nullptr)
    throw TypeInternalError(u"TypeGraphBuilder: a node for no tree node");
  // The build methods set up the table beforehand, each with the anchor that suits it; this covers
  // a node made without them.
  if (!firstNodes_)
    firstNodes_.emplace(astNode);
  auto* node = arena_.make<TypeNode>(arena_, astNode, resolver);
  // The graph is made along with its first node, since a node must know its graph before edges
  // reach it. graphStart_ counts the nodes listed earlier, whose parent graph adoptNodes still has
  // to set.
  if (graph_ == nullptr) {
    graph_ = arena_.make<TypeGraph>(parentGraph_, TypeGraph::BuiltLater{});
    graphStart_ = nodes_.size();
  }
  // Set before any edge is joined: the node counts its edges from other graphs as they come.
  node->setParentGraph(graph_);
  // The position must equal the node's index in nodes_, because the start list finds nodes by it.
  // Entering and listing the node therefore go together.
  node->startPosition_ = graph_->enterNode();
  nodes_.push_back(node);
  // The first node of a tree node wins in this table. In the sub-graph of a call, a parameter with
  // a declared type gets two nodes: one with the argument's type, then one with the declared type
  // from the literal's step. Reads in the body must find the one with the argument's type.
  if (firstNodes_->find(astNode) == nullptr)
    firstNodes_->insertOrAssign(astNode, node);
  return node;
}

TypeNode* TypeGraphBuilder::createNode(const AstNode* astNode, const ReferenceResolver& referenceResolver) {
  if (astNode == nullptr)
    throw TypeInternalError(u"TypeGraphBuilder: a node for no tree node");
  // The resolver depends on the reference resolver too, so the same tree node can be typed
  // differently inside a conditional branch.
  return createNode(astNode, selection_(astNode, typeReferenceResolver_, scope_, referenceResolver, arena_));
}

TypeNode* TypeGraphBuilder::findNode(const AstNode* astNode) const {
  // The builder's own nodes come before those of the parent graphs, so a call's parameter hides a
  // node that an outer graph has for it.
  if (firstNodes_)
    if (TypeNode* const* found = firstNodes_->find(astNode))
      return *found;
  return parentGraph_ != nullptr ? parentGraph_->findLocalNode(astNode) : nullptr;
}

// `source` is the node whose type is supplied and `target` the one that receives it. A null label
// makes a plain edge, and a null `expected` sets no required type on it.
Edge* TypeGraphBuilder::join(TypeNode* source, TypeNode* target, const EdgeLabel* label,
                             TarnelType* expected) {
  return arena_.make<Edge>(arena_, source, target, label, expected, true);
}

TarnelType* TypeGraphBuilder::typeOf(const AstNode& typeExpression) const {
  const auto* type = dyn_cast<TarnelTypeNode>(&typeExpression);
  // An expression that is not a type node puts no limit on the value.
  if (type == nullptr)
    return AnyType::create();
  return TarnelType::apply(*type, typeReferenceResolver_);
}

TarnelTypeResolver* TypeGraphBuilder::literalResolver(TarnelType* type) {
  return arena_.make<LiteralTypeResolver>(type);
}

// ---- the walk ----

void TypeGraphBuilder::traverseNode(TypeNode& node, const ReferenceResolver& referenceResolver) {
  // Only queued here: runWalk moves the steps to the stack once the current step has ended, so a
  // step joins its own children before any of them is walked.
  scheduled_.push_back({&node, &referenceResolver});
}

TypeNode* TypeGraphBuilder::child(const AstNode* astNode, TypeNode* parent,
                                  const ReferenceResolver& referenceResolver, const EdgeLabel* label,
                                  TarnelType* expected) {
  // The edges into the parent are joined in the order of these calls, so reordering the calls in a
  // step reorders the parent's incoming edges.
  TypeNode* node = createNode(astNode, referenceResolver);
  traverseNode(*node, referenceResolver);
  join(node, parent, label, expected);
  return node;
}

void TypeGraphBuilder::runWalk() {
  // The steps a step schedules go onto the stack in reverse, so they run in the order scheduled and
  // before anything scheduled earlier: a preorder walk in child order.
  auto flush = [this] {
    // With X on the stack and a step that schedules A and then B, B is pushed first and A last. A
    // runs next, whatever A schedules follows, then B, and X after them.
    for (auto it = scheduled_.rbegin(); it != scheduled_.rend(); ++it)
      stack_.push_back(*it);
    scheduled_.clear();
  };
  // Takes in what the caller scheduled before the walk, such as the root or a module's directives;
  // without it the stack would be empty and the loop would end at once.
  flush();
  while (!stack_.empty()) {
    // Copied out before the pop, which destroys the entry.
    Step next = stack_.back();
    stack_.pop_back();
    step(*next.node, *next.referenceResolver);
    flush();
  }
}

// Wraps an expression of the tree in a new literal. The parameters point to the tree's own name
// nodes and the body is the tree's own expression; the literal and its parameter list are new.
FunctionNode* TypeGraphBuilder::makeFunctionLiteral(std::span<NameIdentifier* const> parameters,
                                                    AstNode* body) {
  std::vector<FunctionParameter*> params;
  params.reserve(parameters.size());
  for (NameIdentifier* name : parameters)
    params.push_back(arena_.make<FunctionParameter>(arena_, name));
  auto* list = arena_.make<FunctionParameters>(arena_, NodeSpan<FunctionParameter>(params));
  return arena_.make<FunctionNode>(list, body);
}

TypeNode* TypeGraphBuilder::functionLiteralNode(FunctionNode* function,
                                                const ReferenceResolver& referenceResolver) {
  // Leaves the join to the caller, which puts its own label on the edge.
  TypeNode* node = createNode(function, referenceResolver);
  traverseNode(*node, referenceResolver);
  return node;
}

bool TypeGraphBuilder::isForeign(const scope::Reference& reference) const {
  // A reference is foreign when it names a module source or when its scope hangs below another
  // root scope. Roots are compared by identity, so two scope trees of the same text count as
  // different.
  return reference.moduleSource != nullptr ||
         (reference.scope != nullptr && &reference.scope->rootScope() != &scope_.rootScope());
}

void TypeGraphBuilder::joinReference(const NameIdentifier& name, TypeNode* read,
                                     const ReferenceResolver& referenceResolver, const EdgeLabel* label) {
  std::optional<scope::Reference> reference = scope_.resolveVariable(name);
  if (!reference || reference->referencedNode == nullptr) {
    // A name that resolves nowhere reads as Any.
    join(createNode(&name, literalResolver(AnyType::create())), read, label);
    return;
  }
  // The resolver chooses the node to read from: the default one gives the declaration's node,
  // while one made by wrapResolver can give another for a branch.
  joinDeclaration(referenceResolver.resolveVariable(*this, name, *reference), *reference, read, label);
}

void TypeGraphBuilder::joinDeclaration(TypeNode* declaration, const scope::Reference& reference,
                                       TypeNode* read, const EdgeLabel* label) {
  if (declaration != nullptr) {
    join(declaration, read, label);
    return;
  }
  // The label is copied because the caller's may be a local of its loop, gone by the time the edge
  // is joined.
  referenceEdges_.push_back(
      {reference.referencedNode, read, label != nullptr ? std::optional<EdgeLabel>(*label) : std::nullopt});
}

void TypeGraphBuilder::settleReferenceEdges() {
  // A declaration no step gave a node (a parameter without a declared type, outside a call's
  // sub-graph) gets a node of its kind with nothing flowing in: its reads stay untyped.
  for (const ReferenceEdge& pending : referenceEdges_) {
    // Looked up again because the walk may have made the node since the read was queued. For two
    // reads of one declaration without a node, the first makes it and the second finds it here.
    TypeNode* declaration = findNode(pending.declaration);
    if (declaration == nullptr)
      declaration = createNode(pending.declaration, *defaultReferenceResolver_);
    join(declaration, pending.read, pending.label ? &*pending.label : nullptr);
  }
  referenceEdges_.clear();
}

// Gives `node` its incoming edges by the kind of its tree node. The node exists already; what is
// made here are its children. `rr` is passed down unchanged except into conditional branches and
// the right operand of a connective.
void TypeGraphBuilder::step(TypeNode& node, const ReferenceResolver& rr) {
  const AstNode* ast = node.astNode();
  TypeNode* self = &node;
  switch (ast->kind()) {
  case Kind::DocumentNode:
    traverseDocument(self, *cast<DocumentNode>(ast), rr);
    return;
  case Kind::VariableReferenceNode:
    joinReference(*cast<VariableReferenceNode>(ast)->variable, self, rr);
    return;
  case Kind::NamespaceNode:
    joinReference(*cast<NamespaceNode>(ast)->prefix, self, rr);
    return;
  case Kind::FunctionNode: {
    const auto* function = cast<FunctionNode>(ast);
    for (const FunctionParameter* param : function->params->paramList) {
      const utils::Text& name = param->variable->name;
      // A parameter without a declared type gets no node here. A read of it then waits in
      // referenceEdges_ unless build has already made a node for the call's argument.
      if (param->wtype != nullptr)
        join(createNode(param->variable, literalResolver(typeOf(*param->wtype))), self,
             EdgeLabels::PARAM_TYPE(name));
      if (param->defaultValue != nullptr) {
        const EdgeLabel label = EdgeLabels::DEFAULT_VALUE(name);
        child(param->defaultValue, self, rr, &label);
      }
    }
    // A return type left to be inferred has no edge, so it does not act as a declared one.
    if (function->returnType != nullptr && !isa<DynamicReturnTypeNode>(function->returnType))
      join(createNode(function->returnType, literalResolver(typeOf(*function->returnType))), self,
           EdgeLabels::RETURN_TYPE);
    // The body is typed per call, in a sub-graph; here it is only walked.
    if (function->body != nullptr) {
      // No edge leads from the body to the literal, so the type of the body does not flow into the
      // literal's node.
      TypeNode* body = createNode(function->body, rr);
      traverseNode(*body, rr);
    }
    return;
  }
  case Kind::OverloadedFunctionNode:
    for (const AstNode* element : cast<OverloadedFunctionNode>(ast)->functionDirectives) {
      const auto* directive = cast<FunctionDirectiveNode>(element);
      // Types flow in two stages: from the overload's literal to its name, and from the name to
      // the group.
      TypeNode* name = createNode(directive->variable, rr);
      processAnnotationsNodes(directive->codeAnnotations, rr);
      TypeNode* literal = createNode(directive->literal, rr);
      traverseNode(*literal, rr);
      join(literal, name);
      join(name, self);
    }
    return;
  case Kind::UsingNode: {
    const auto* usingNode = cast<UsingNode>(ast);
    for (const UsingVariableAssignment* assignment : usingNode->assignments->assignmentSeq) {
      // The name takes the type of its value. The nodes of these names exist before the expression
      // is walked, so reads of them in the expression join at once. The value has no edge to the
      // form itself, whose type comes from the expression.
      TypeNode* name = createNode(assignment->name, rr);
      TypeNode* value = createNode(assignment->value, rr);
      traverseNode(*value, rr);
      join(value, name);
    }
    child(usingNode->expr, self, rr);
    return;
  }
  case Kind::DoBlockNode: {
    const auto* block = cast<DoBlockNode>(ast);
    // Processed before the body is scheduled, so that the header's declarations come first in the
    // walk.
    if (block->header != nullptr)
      processDirectives(block->header->directives, rr);
    child(block->body, self, rr);
    return;
  }
  case Kind::FunctionCallNode: {
    const auto* call = cast<FunctionCallNode>(ast);
    // The called function is joined first, then the arguments in written order. The arguments
    // share one label, so their edges differ in order and not in name.
    child(call->function, self, rr, &EdgeLabels::FUNCTION);
    if (call->args != nullptr)
      for (const AstNode* argument : call->args->args)
        child(argument, self, rr, &EdgeLabels::ARGUMENT);
    if (const auto* typeArguments = dyn_cast<TypeParametersApplicationListNode>(call->typeParameters))
      for (const AstNode* typeArgument : typeArguments->typeParameters)
        child(typeArgument, self, rr, &EdgeLabels::TYPE_PARAMETER);
    return;
  }
  case Kind::ObjectNode:
    for (const AstNode* element : cast<ObjectNode>(ast)->elements) {
      // A written pair is joined without a required type, since it is one property and spreads
      // nothing.
      if (isa<KeyValuePairNode>(element)) {
        child(element, self, rr);
        continue;
      }
      // An enclosed element spreads its members: it must be an array of objects, an object or
      // null.
      const parser::location::TarnelLocation& at = element->location();
      // The expected type is built anew for each enclosed element, because every part of it is
      // given that element's location.
      auto* array = ArrayType::create(ObjectType::create({}, false, false));
      TarnelTypeCloneHelper::copyLocation(array, at);
      auto* object = ObjectType::create({}, false, false);
      TarnelTypeCloneHelper::copyLocation(object, at);
      auto* union_ = UnionType::create({array, object, NullType::create()});
      TarnelTypeCloneHelper::copyLocation(union_, at);
      child(element, self, rr, nullptr, union_);
    }
    return;
  case Kind::KeyNode: {
    const auto* key = cast<KeyNode>(ast);
    // The written name and its namespace share a label, so the name must be joined before the
    // namespace for the two to be told apart by order.
    child(key->keyName, self, rr, &EdgeLabels::NAME);
    if (key->ns != nullptr)
      child(key->ns, self, rr, &EdgeLabels::NAME);
    if (key->attr != nullptr)
      for (const AstNode* attribute : key->attr->attrs)
        child(attribute, self, rr);
    return;
  }
  case Kind::DynamicKeyNode: {
    const auto* key = cast<DynamicKeyNode>(ast);
    child(key->keyName, self, rr, &EdgeLabels::NAME);
    if (key->attr != nullptr)
      for (const AstNode* attribute : key->attr->attrs)
        child(attribute, self, rr);
    return;
  }
  case Kind::NameValuePairNode: {
    const auto* pair = cast<NameValuePairNode>(ast);
    child(pair->key, self, rr, &EdgeLabels::NAME);
    child(pair->value, self, rr);
    if (pair->cond != nullptr)
      child(pair->cond, self, rr, &EdgeLabels::CONDITION);
    return;
  }
  case Kind::SchemaPropertyNode: {
    const auto* property = cast<SchemaPropertyNode>(ast);
    child(property->name, self, rr, &EdgeLabels::NAME);
    child(property->value, self, rr);
    if (property->condition != nullptr)
      child(property->condition, self, rr, &EdgeLabels::CONDITION);
    return;
  }
  case Kind::IfNode:
  case Kind::UnlessNode: {
    // Each branch reads its variables narrowed by what the condition implies: `if` takes its first
    // branch when the condition holds, `unless` when it fails. The condition's node is made first,
    // for the branches' resolvers; it is still walked and joined last.
    const auto* form = cast<ConditionalFormNode>(ast);
    const bool firstWhenTrue = ast->kind() == Kind::IfNode;
    // Made with the plain resolver, because the condition itself is read before anything it
    // implies can be assumed.
    TypeNode* condition = createNode(form->condition, rr);
    // For `if` the first branch is wrapped with true and the second with false. For `unless`
    // firstWhenTrue is false, so the first branch gets false and the second true.
    child(form->ifExpr, self, wrapResolver(firstWhenTrue, rr, condition), &EdgeLabels::IF_LABEL);
    child(form->elseExpr, self, wrapResolver(!firstWhenTrue, rr, condition), &EdgeLabels::ELSE_LABEL);
    traverseNode(*condition, rr);
    join(condition, self, &EdgeLabels::CONDITION);
    return;
  }
  case Kind::AndNode:
  case Kind::OrNode: {
    // The right operand runs only when the left one holds (`and`) or fails (`or`).
    const auto* connective = cast<BinaryConnectiveNode>(ast);
    // The left operand must have its node before wrapResolver can use it to narrow the reads on
    // the right. Its own reads stay as they were outside.
    TypeNode* left = child(connective->lhs, self, rr);
    child(connective->rhs, self, wrapResolver(ast->kind() == Kind::AndNode, rr, left));
    return;
  }
  case Kind::ConditionalNode: {
    const auto* conditional = cast<ConditionalNode>(ast);
    child(conditional->value, self, rr);
    child(conditional->cond, self, rr, &EdgeLabels::CONDITION);
    return;
  }
  case Kind::HeadTailArrayNode: {
    const auto* array = cast<HeadTailArrayNode>(ast);
    child(array->head, self, rr, &EdgeLabels::HEAD);
    child(array->tail, self, rr, &EdgeLabels::TAIL);
    return;
  }
  case Kind::HeadTailObjectNode: {
    const auto* object = cast<HeadTailObjectNode>(ast);
    child(object->headKey, self, rr, &EdgeLabels::HEAD_KEY);
    child(object->headValue, self, rr, &EdgeLabels::HEAD_VALUE);
    child(object->tail, self, rr, &EdgeLabels::TAIL);
    return;
  }
  case Kind::PatternMatcherNode:
    traverseMatch(self, *cast<PatternMatcherNode>(ast), rr);
    return;
  case Kind::UpdateNode: {
    const auto* update = cast<UpdateNode>(ast);
    child(update->expression, self, rr, &EdgeLabels::UPDATE_TO);
    // Without matchers the node depends on the updated expression alone.
    if (update->matchers == nullptr)
      return;
    int32_t index = 0;
    std::vector<utils::TextView> prefixes; // joined (or pending) on this node
    for (UpdateExpressionNode* matcher : update->matchers->expressions) {
      // The position serves as the branch name in the labels, so the condition and the function of
      // the first matcher both carry "0" and can be paired again.
      const utils::Text branch = utils::toText(index++);
      NameIdentifier* const parameters[] = {matcher->name, matcher->indexId};
      // The condition and the update expression get a literal each, both with the matcher's two
      // names as parameters, so each is typed as a function of its own.
      if (matcher->condition != nullptr)
        join(functionLiteralNode(makeFunctionLiteral(parameters, matcher->condition), rr), self,
             EdgeLabels::CONDITION(branch));
      for (const NamespaceNode* prefix :
           AstNodeHelper::collectChildrenWith<NamespaceNode>(matcher->selector)) {
        const utils::Text& name = prefix->prefix->name;
        // The list is needed beside containsEdge: a prefix whose declaration has no node yet waits
        // in referenceEdges_, so the node shows no edge for it. The views stay valid because they
        // point at names held by the tree.
        if (std::find(prefixes.begin(), prefixes.end(), utils::TextView(name)) != prefixes.end())
          continue;
        const EdgeLabel label = EdgeLabels::NAMESPACE_PREFIX(name);
        if (self->containsEdge(label))
          continue;
        prefixes.push_back(name);
        joinReference(*prefix->prefix, self, rr, &label);
      }
      join(functionLiteralNode(makeFunctionLiteral(parameters, matcher->updateExpression), rr), self,
           EdgeLabels::FUNCTION(branch));
    }
    return;
  }
  case Kind::ExistsSelectorNode:
    child(cast<ExistsSelectorNode>(ast)->selectable, self, rr);
    return;
  default:
    break;
  }
  // Type expressions are typed by conversion, not walked; literals, names and placeholders have
  // nothing below them that is typed on its own.
  if (isa<TarnelTypeNode>(ast) || ast->is(family::Placeholder))
    return;
  // Every other kind joins its typed children unlabelled, in child order: operators and
  // connectives their operands, arrays their elements, strings their parts, key-value pairs key,
  // value and condition, names their written name and prefix, selector wrappers their chain,
  // schemas their properties.
  switch (ast->kind()) {
  case Kind::BinaryOpNode:
  case Kind::UnaryOpNode:
  case Kind::DefaultNode:
  case Kind::ArrayNode:
  case Kind::StringInterpolationNode:
  case Kind::KeyValuePairNode:
  case Kind::NameNode:
  case Kind::DynamicNameNode:
  case Kind::NullSafeNode:
  case Kind::NullUnSafeNode:
  case Kind::SchemaNode:
    for (const AstNode* operand : ast->children())
      child(operand, self, rr);
    return;
  // A kind not listed in either switch is a leaf, and its children get no nodes. A new kind of
  // tree node with typed children needs a case in one of them.
  default:
    return;
  }
}

// ---- roots ----

TypeGraph* TypeGraphBuilder::finish(const AstNode* root) {
  // Must come before the nodes are handed over, since it can make nodes for declarations that the
  // walk did not reach.
  settleReferenceEdges();
  // A tree that gave no nodes, such as a module without directives, still gets a graph, an empty
  // one.
  TypeGraph* graph =
      graph_ != nullptr ? graph_ : arena_.make<TypeGraph>(parentGraph_, TypeGraph::BuiltLater{});
  graph->adoptNodes(std::span<TypeNode* const>(nodes_), graph_ != nullptr ? graphStart_ : nodes_.size(),
                    root);
  // Cleared so that a node made later starts a new graph and does not enter one whose node list is
  // already complete.
  graph_ = nullptr;
  return graph;
}

TypeGraph* TypeGraphBuilder::build(const DocumentNode& document) {
  // The table is set up with the root as its anchor before the first node is made, so createNode
  // finds it ready.
  firstNodes_.emplace(&document);
  TypeNode* root = createNode(&document, *defaultReferenceResolver_);
  traverseNode(*root, *defaultReferenceResolver_);
  runWalk();
  return finish(&document);
}

TypeGraph* TypeGraphBuilder::build(const ModuleNode& module) {
  firstNodes_.emplace(&module);
  // The module gets no node of its own: its graph consists of what the directives bring in, and
  // the module is recorded as the graph's root.
  processDirectives(module.elements, *defaultReferenceResolver_);
  runWalk();
  return finish(&module);
}

TypeGraphBuilder::Scratch::Scratch() = default;
TypeGraphBuilder::Scratch::~Scratch() = default;

void TypeGraphBuilder::borrow(Scratch& scratch, const FunctionNode& function) {
  // By the numbers of the tree the body belongs to (the literal of a case is the builder's own);
  // made again only when a literal of another tree comes.
  const AstNode* anchor = function.body != nullptr ? function.body : &function;
  // The scratch has no table at first, and none after a build that threw before giveBack; a new
  // one is then made.
  if (!scratch.firstNodes_ || !scratch.firstNodes_->isDenseFor(anchor))
    scratch.firstNodes_.emplace(anchor);
  firstNodes_ = std::move(scratch.firstNodes_);
  // An optional that was moved from still counts as having a value, so it is reset to keep the
  // next borrow from taking the emptied table for a usable one.
  scratch.firstNodes_.reset();
  if (nodes_.empty())
    nodes_.swap(scratch.nodes_);
  scheduled_.swap(scratch.scheduled_);
  stack_.swap(scratch.stack_);
  referenceEdges_.swap(scratch.referenceEdges_);
  // The swapped buffers are wanted for their capacity, not their content, so they are emptied
  // before use.
  nodes_.clear();
  scheduled_.clear();
  stack_.clear();
  referenceEdges_.clear();
}

void TypeGraphBuilder::giveBack(Scratch& scratch) {
  // Takes out just the entries of this build, at a cost that follows the size of the body and not
  // of the tree. Entries left behind would make the next build find nodes of this finished graph.
  // It needs nodes_, so it runs before the list is cleared.
  for (const TypeNode* node : nodes_)
    firstNodes_->reset(node->astNode());
  scratch.firstNodes_ = std::move(firstNodes_);
  firstNodes_.reset();
  nodes_.clear();
  nodes_.swap(scratch.nodes_);
  scheduled_.swap(scratch.scheduled_);
  stack_.swap(scratch.stack_);
  referenceEdges_.swap(scratch.referenceEdges_);
}

TypeGraph* TypeGraphBuilder::build(const FunctionNode& function, std::span<TarnelType* const> argumentTypes,
                                   const ReferenceResolver* referenceResolver, Scratch* scratch) {
  // A sub-graph holds the nodes of one body, not of the whole tree: without a scratch kept from
  // build to build, a table by node number would cost the size of the whole tree for each, so the
  // nodes are keyed in a map.
  if (scratch != nullptr)
    borrow(*scratch, function);
  else
    firstNodes_.emplace(nullptr);
  // The caller can pass its own resolver for the reads in the body; it is used for the default
  // values and the whole walk as well.
  const ReferenceResolver& rr =
      referenceResolver != nullptr ? *referenceResolver : *defaultReferenceResolver_;
  size_t index = 0;
  // The parameters get their nodes before the literal is walked, so that reads in the body find
  // the types of this call. With three parameters and two arguments, the first two take the
  // argument types and the third its default value. Arguments beyond the parameters are ignored.
  for (const FunctionParameter* param : function.params->paramList) {
    if (index < argumentTypes.size()) {
      createNode(param->variable, literalResolver(argumentTypes[index]));
    } else {
      TypeNode* name = createNode(param->variable, rr);
      // Beyond the arguments a parameter takes its default value, when it has one.
      if (param->defaultValue != nullptr)
        child(param->defaultValue, name, rr);
    }
    ++index;
  }
  // The literal's own node carries the walk of its parameters and body, and nothing runs on it: its
  // type would be the literal's once more, which nothing here reads (the literal is typed where it
  // is written; this graph types its body for one call).
  TypeNode* literal = createNode(&function, static_cast<TarnelTypeResolver*>(nullptr));
  // The step for a function literal makes the node of the body and schedules it, which is how the
  // body enters this graph.
  traverseNode(*literal, rr);
  runWalk();
  TypeGraph* graph = finish(&function);
  // Comes after finish, which still reads the waiting edges and the node list that giveBack takes
  // away.
  if (scratch != nullptr)
    giveBack(*scratch);
  return graph;
}

// ---- references into other trees ----

namespace {

const DirectiveNode* declaringDirective(const AstNode* root, const NameIdentifier* declaration) {
  // Stays empty for a document without a header or a root of another kind, and the search then
  // ends in null.
  NodeSpan<DirectiveNode> directives;
  if (const auto* module = dyn_cast<ModuleNode>(root))
    directives = module->elements;
  else if (const auto* document = dyn_cast<DocumentNode>(root); document != nullptr && document->header)
    directives = document->header->directives;
  for (const DirectiveNode* directive : directives) {
    // Stays null for directives that declare no name, so they do not match the declaration looked
    // for.
    const NameIdentifier* name = nullptr;
    switch (directive->kind()) {
    case Kind::VarDirective:
      name = cast<VarDirective>(directive)->variable;
      break;
    case Kind::FunctionDirectiveNode:
      name = cast<FunctionDirectiveNode>(directive)->variable;
      break;
    case Kind::TypeDirective:
      name = cast<TypeDirective>(directive)->variable;
      break;
    case Kind::InputDirective:
      name = cast<InputDirective>(directive)->variable;
      break;
    default:
      break;
    }
    // Compared by identity and not by text, so overloads or repeated names do not get mixed up.
    if (name == declaration)
      return directive;
  }
  return nullptr;
}

TarnelType* converted(ScopeGraphTypeReferenceResolver& resolver, const AstNode* typeExpression) {
  const auto* type = dyn_cast<TarnelTypeNode>(typeExpression);
  // Null stands for "no type was written". The callers choose what to put in its place: Any, or a
  // dynamic parameter type.
  if (type == nullptr)
    return nullptr;
  return resolver.resolveType(*type, std::nullopt, std::nullopt);
}

// The signature of a declared function literal: declared parameter types (Undefined<i> for
// untyped ones), the declared return type else Any, the custom result type registered under the
// name.
FunctionType* signatureOf(ScopeGraphTypeReferenceResolver& resolver, const FunctionNode& function,
                          const utils::Text& name) {
  // Keeps those declared type parameters that resolve to a TypeParameter and passes over the rest.
  TypeParameterList typeParams;
  if (const auto* list = dyn_cast<TypeParametersListNode>(function.typeParameterList))
    for (const AstNode* parameter : list->typeParameters)
      if (auto* declared =
              dyn_cast<TypeParameter>(resolver.resolveTypeParameter(*cast<TypeParameterNode>(parameter))))
        typeParams.push_back(declared);
  FunctionTypeParameterList params;
  int32_t index = 0;
  for (const FunctionParameter* param : function.params->paramList) {
    // The index counts typed parameters too: when the first of two parameters has a type and the
    // second has none, the second becomes Undefined<1>.
    TarnelType* declared = converted(resolver, param->wtype);
    if (declared == nullptr)
      declared = FunctionTypeHelper::createDynamicParameter(index);
    // A parameter with a default value may be left out of a call, so the flag follows from that
    // value's presence.
    params.push_back(FunctionTypeParameter::create(param->variable->name, declared,
                                                   param->defaultValue != nullptr, nullptr));
    ++index;
  }
  TarnelType* returnType =
      isa<DynamicReturnTypeNode>(function.returnType) ? nullptr : converted(resolver, function.returnType);
  if (returnType == nullptr)
    returnType = AnyType::create();
  TarnelTypeResolutionContext context;
  // Must run before the return below, which moves `params` away.
  const CustomTypeResolver* custom =
      sdk::CustomFunctionTypeResolver::instance().findRegisteredCustomTypeResolver(name, params, context);
  return FunctionType::create(std::move(typeParams), std::move(params), returnType, {}, name, custom);
}

} // namespace

TypeNode* TypeGraphBuilder::importedDeclarationNode(const scope::Reference& reference) {
  const NameIdentifier* declaration = reference.referencedNode;
  // A declaration read from several places gets one node: createNode at the end enters it in the
  // table, and the next read finds it here.
  if (TypeNode* made = findNode(declaration))
    return made;
  TarnelType* type = nullptr;
  if (reference.scope != nullptr) {
    const scope::VariableScope& root = reference.scope->rootScope();
    // The type names in the declaration belong to the other tree, so they are resolved in its root
    // scope and not in the scope of this builder.
    ScopeGraphTypeReferenceResolver& resolver = referenceResolverOf(root);
    const DirectiveNode* directive = declaringDirective(root.astNode(), declaration);
    // NameIdentifier is not a kind of directive, so a declaration that was not found falls to the
    // default case and reads as Any.
    switch (directive != nullptr ? directive->kind() : Kind::NameIdentifier) {
    case Kind::VarDirective:
      // Relies on the written type alone: the value of a variable in another tree is not typed
      // here, so one without a declared type reads as Any.
      type = converted(resolver, cast<VarDirective>(directive)->wtype);
      break;
    case Kind::InputDirective:
      type = converted(resolver, cast<InputDirective>(directive)->wtype);
      break;
    case Kind::TypeDirective:
      // The name of a declared type stands for the type itself as a value, hence the TypeType
      // around it.
      if (TarnelType* declared = converted(resolver, cast<TypeDirective>(directive)->typeExpression))
        type = TypeType::create(declared);
      break;
    case Kind::FunctionDirectiveNode: {
      const auto* function = cast<FunctionDirectiveNode>(directive);
      if (const auto* literal = dyn_cast<FunctionNode>(function->literal)) {
        type = signatureOf(resolver, *literal, function->variable->name);
      } else if (const auto* group = dyn_cast<OverloadedFunctionNode>(function->literal)) {
        // The group becomes a function type with no parameters of its own and the result Any; the
        // signatures that count are in its overloads, each under the name of the group.
        FunctionTypeList overloads;
        for (const AstNode* member : group->functionDirectives) {
          const auto* memberDirective = cast<FunctionDirectiveNode>(member);
          if (const auto* memberLiteral = dyn_cast<FunctionNode>(memberDirective->literal))
            overloads.push_back(signatureOf(resolver, *memberLiteral, function->variable->name));
        }
        type = FunctionType::create({}, {}, AnyType::create(), std::move(overloads), function->variable->name,
                                    nullptr);
      }
      break;
    }
    default:
      break;
    }
  }
  // Catches the cases left open above: a reference without a scope, a declaration that no
  // directive makes, and one without a usable type.
  if (type == nullptr)
    type = AnyType::create();
  return createNode(declaration, literalResolver(type));
}

} // namespace korvane::ts
