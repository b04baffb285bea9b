// The type graph of a syntax tree: one type node per tree node that carries a type, with the
// resolver its kind selects, joined by edges along which types flow from the node that produces a
// value to the node that consumes it.
//
// A builder makes one graph from one root: a document (header, then body), a module (its elements
// as a header), or a function literal built against the argument types of one call (a sub-graph
// below the literal's graph; its lookups fall back to the parent graphs). The walk keeps its own
// stack: a node's step makes the nodes of its children and their joins at once, in child order,
// and schedules the children's own steps, which run in the same order (preorder), so the depth of
// the tree never reaches the thread's stack.
//
// Reads of variables become joins from the declaration's node. A declaration whose node is not
// made when the read is walked becomes a pending ReferenceEdge, settled after the walk; a
// declaration in another tree (an import, a qualified name) gets a node of its declared type,
// converted with the declaring tree's resolver (cached in that module's store).
//
// The builder writes no tree node: the function literals it makes for the cases of `match` and
// `update` live in its arena and are never attached. Everything it makes (nodes, edges, resolvers,
// the graph) lives in that arena, the request's. One thread; nothing is reported anywhere: type
// problems are found when the graph is propagated. Node or directive kinds the builder has no rule
// for are faults of the caller (TypeInternalError).
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "parser/ast/AstNode.h"
#include "parser/ast/NodeTable.h"
#include "ts/EdgeLabels.h"
#include "ts/SourceReference.h"
#include "utils/Arena.h"
#include "utils/Text.h"

namespace korvane::parser::ast {
class AnnotationNode;
class CommentNode;
class DirectiveNode;
class DocumentNode;
class FunctionNode;
class ModuleNode;
class NameIdentifier;
class PatternExpressionNode;
class PatternMatcherNode;
class UriNode;
} // namespace korvane::parser::ast
namespace korvane::scope {
class ScopesNavigator;
}

namespace korvane::ts {

class Edge;
class ScopeGraphTypeReferenceResolver;
class TarnelType;
class TarnelTypeReferenceResolver;
class TarnelTypeResolver;
class TypeGraph;
class TypeHelperProvider;
class TypeNode;
class WrappedResolver;

class TypeGraphBuilder {
 public:
  // The types of the inputs the host supplies, by name; a null type is a name held without one.
  using InputTypes = std::vector<std::pair<utils::Text, TarnelType*>>;

  // The resolver of a tree node by its kind (TarnelTypeResolver::apply's form).
  using ResolverSelection = TarnelTypeResolver* (*)(const parser::ast::AstNode* node,
                                                    TarnelTypeReferenceResolver& typeReferenceResolver,
                                                    const scope::ScopesNavigator& scopesNavigator,
                                                    const ReferenceResolver& referenceResolver,
                                                    utils::Arena& arena);

  // One pending join: a read's node waits for the node of the declaration it resolves to.
  struct ReferenceEdge {
    const parser::ast::NameIdentifier* declaration;
    TypeNode* read;
    std::optional<EdgeLabel> label; // the join's label; none for a plain read
  };

  // The value of a header: the output type a directive declares (the first that declares one).
  class DirectivesResult {
   public:
    DirectivesResult(const TypeGraphBuilder& builder, TarnelType* output = nullptr)
        : builder_(&builder), output_(output) {}
    TarnelType* output() const { return output_; }
    // This result's output if it has one, else the other's.
    DirectivesResult mergeWith(const DirectivesResult& other) const;
    // The same builder and equal outputs (both absent, or TarnelType::equals).
    bool operator==(const DirectivesResult& other) const;

   private:
    const TypeGraphBuilder* builder_;
    TarnelType* output_;
  };

  // `typeReferenceResolver` is the tree's one resolver (referenceResolverOf(scope)); `selection`
  // picks the resolver of a node by its kind (TarnelTypeResolver::apply unless a test hands in
  // another). Everything made goes into `arena`, the types into the current type store.
  TypeGraphBuilder(utils::Arena& arena, TypeHelperProvider& parsingContext,
                   const scope::ScopesNavigator& scope, TypeGraph* parentGraph = nullptr,
                   InputTypes implicitInputs = {}, TarnelType* expectedOutput = nullptr,
                   ResolverSelection selection = nullptr);
  TypeGraphBuilder(const TypeGraphBuilder&) = delete;
  TypeGraphBuilder& operator=(const TypeGraphBuilder&) = delete;
  ~TypeGraphBuilder();

  // The working storage of the builds of function literals, kept by its owner from one build to
  // the next (the run's provider of sub-graphs): the walk's lists keep their room, and the first
  // node of each tree node goes into one table by the node numbers of the literal's tree instead of
  // a map made for each build. A build borrows it and gives it back when it ends, the table cleared
  // again of what the build recorded. One build at a time.
  class Scratch;

  // ---- fields ----
  utils::Arena& arena() const { return arena_; }
  TypeHelperProvider& parsingContext() const { return parsingContext_; }
  const scope::ScopesNavigator& scope() const { return scope_; }
  TypeGraph* parentGraph() const { return parentGraph_; }
  const InputTypes& implicitInputs() const { return implicitInputs_; }
  TarnelType* expectedOutput() const { return expectedOutput_; }
  ScopeGraphTypeReferenceResolver& typeReferenceResolver() const { return typeReferenceResolver_; }
  // Every node made, in creation order.
  const std::vector<TypeNode*>& nodes() const { return nodes_; }
  // The joins still pending (empty once build has returned).
  const std::vector<ReferenceEdge>& referenceEdges() const { return referenceEdges_; }
  // The resolver in force outside conditional branches: the declaration's node (findNode), a
  // declaration in another tree through its literal node, a pending ReferenceEdge otherwise.
  const ReferenceResolver& defaultReferenceResolver() const;

  // ---- nodes and edges ----
  // A new node over the tree node with the given resolver (a second call makes a second node).
  TypeNode* createNode(const parser::ast::AstNode* astNode, TarnelTypeResolver* resolver);
  // A new node with the resolver its kind selects.
  TypeNode* createNode(const parser::ast::AstNode* astNode, const ReferenceResolver& referenceResolver);
  // The first node made for the tree node (by identity); else the parent graph's findLocalNode;
  // null when neither has one. O(1).
  TypeNode* findNode(const parser::ast::AstNode* astNode) const;
  // A new edge from `source` to `target` that allows coercion, with an optional label and expected
  // type.
  Edge* join(TypeNode* source, TypeNode* target, const EdgeLabel* label = nullptr,
             TarnelType* expected = nullptr);
  Edge* join(TypeNode* source, TypeNode* target, const EdgeLabel& label, TarnelType* expected = nullptr) {
    return join(source, target, &label, expected);
  }
  // The type of a type expression, converted with typeReferenceResolver (TarnelType::apply).
  TarnelType* typeOf(const parser::ast::AstNode& typeExpression) const;
  // A fixed-type resolver in the builder's arena.
  TarnelTypeResolver* literalResolver(TarnelType* type);

  // ---- the walk ----
  // The graph of a document (traverseDocument).
  TypeGraph* build(const parser::ast::DocumentNode& document);
  // The graph of a module: its elements as a header.
  TypeGraph* build(const parser::ast::ModuleNode& module);
  // The sub-graph of a function literal typed against argument types: each parameter's name gets
  // the argument's type, or (beyond the list) its resolver by kind and its default value's join;
  // the literal and its body are walked with `referenceResolver` (the one in force where the
  // literal is written; the default one when null). The graph enters the parent graph's sub-graphs.
  // With `scratch`, the build works in it and gives it back at its end: findNode and nodes() are
  // then empty.
  TypeGraph* build(const parser::ast::FunctionNode& function, std::span<TarnelType* const> argumentTypes,
                   const ReferenceResolver* referenceResolver = nullptr, Scratch* scratch = nullptr);
  // Schedules the step of the node's tree node with the reference resolver in force: the nodes of
  // its children and their joins. Steps run in the order they are scheduled, after the step that
  // scheduled them; a step run inside build's loop.
  void traverseNode(TypeNode& node, const ReferenceResolver& referenceResolver);
  // A function literal of the builder's own (no location, never attached to the tree): one
  // parameter per name, in order, none with a default value, type or annotations; no return type.
  parser::ast::FunctionNode* makeFunctionLiteral(std::span<parser::ast::NameIdentifier* const> parameters,
                                                 parser::ast::AstNode* body);
  // The node of the function literal with the resolver its kind selects, its walk scheduled.
  TypeNode* functionLiteralNode(parser::ast::FunctionNode* function,
                                const ReferenceResolver& referenceResolver);
  // The node standing for the value of the declaration `name` resolves to (through
  // `referenceResolver`), joined to `read` with the label; a pending ReferenceEdge when the
  // declaration has no node yet; a node of Any when the name resolves nowhere.
  void joinReference(const parser::ast::NameIdentifier& name, TypeNode* read,
                     const ReferenceResolver& referenceResolver, const EdgeLabel* label = nullptr);
  // `declaration` (the node a reference resolver answered for `reference`) joined to `read` with
  // the label; a pending ReferenceEdge when the resolver answered none.
  void joinDeclaration(TypeNode* declaration, const scope::Reference& reference, TypeNode* read,
                       const EdgeLabel* label = nullptr);

  // ---- conditional branches ----
  // A new resolver for one branch of the condition whose node is `condition`, around which
  // `referenceResolver` is in force (true: the branch taken when the condition holds).
  const WrappedResolver& wrapResolver(bool branch, const ReferenceResolver& referenceResolver,
                                      TypeNode* condition);
  // The retyper node the branch's resolver made for the variable; null before the first read.
  TypeNode* retyperNode(const WrappedResolver& branch, const scope::Reference& variable) const;
  void recordRetyperNode(const WrappedResolver& branch, const scope::Reference& variable, TypeNode* node);

  // ---- header directives, match cases, annotations ----
  // The directives in order, each with processDirective, results merged left to right; the empty
  // result without directives.
  DirectivesResult processDirectives(std::span<parser::ast::DirectiveNode* const> directives,
                                     const ReferenceResolver& referenceResolver);
  DirectivesResult processDirective(const parser::ast::DirectiveNode& directive,
                                    const ReferenceResolver& referenceResolver);
  Edge* processVarDirective(const parser::ast::NameIdentifier& name, const parser::ast::AstNode& value,
                            const parser::ast::AstNode* wtype, const parser::ast::CommentNode* doc,
                            const ReferenceResolver& referenceResolver);
  Edge* processTypeNodeDirective(const parser::ast::NameIdentifier& name,
                                 const parser::ast::AstNode& typeExpression,
                                 const parser::ast::CommentNode* doc,
                                 const ReferenceResolver& referenceResolver);
  Edge* processNamespaceDirective(const parser::ast::NameIdentifier& prefix, const parser::ast::UriNode& uri,
                                  const ReferenceResolver& referenceResolver);
  void processAnnotationsNodes(std::span<parser::ast::AnnotationNode* const> annotations,
                               const ReferenceResolver& referenceResolver);
  // The host's expected output, else the header's.
  TarnelType* expectedOutputFor(const DirectivesResult& header) const;
  // The header, then the root expression's node, its walk and its join into the document's node
  // with the expected output as the expected type.
  void traverseDocument(TypeNode* document, const parser::ast::DocumentNode& node,
                        const ReferenceResolver& referenceResolver);
  // The matched value's node and walk, then every case.
  void traverseMatch(TypeNode* match, const parser::ast::PatternMatcherNode& node,
                     const ReferenceResolver& referenceResolver);
  // One case of a `match` whose matched value has the node `matched`.
  TypeNode* traverseCase(const parser::ast::PatternExpressionNode& pattern, TypeNode* matched,
                         TypeNode* match, const ReferenceResolver& referenceResolver);
  // A type case (isType) or a literal case: the pattern node and the case function's node.
  TypeNode* buildPattern(const parser::ast::PatternExpressionNode& pattern, TypeNode* matched,
                         const parser::ast::AstNode& patternExpression,
                         parser::ast::FunctionNode* caseFunction, bool isType,
                         const ReferenceResolver& referenceResolver);
  // ---- end of header directives, match cases, annotations ----

 private:
  class DefaultReferenceResolver;
  struct Step {
    TypeNode* node;
    const ReferenceResolver* referenceResolver;
  };

  void runWalk();
  void step(TypeNode& node, const ReferenceResolver& referenceResolver);
  // The node of a child expression, its step scheduled, joined to `parent`.
  TypeNode* child(const parser::ast::AstNode* astNode, TypeNode* parent,
                  const ReferenceResolver& referenceResolver, const EdgeLabel* label = nullptr,
                  TarnelType* expected = nullptr);
  // A declaration in another tree (an import, a module-qualified name).
  bool isForeign(const scope::Reference& reference) const;
  // The node standing for a declaration in another tree: a literal node of its declared type.
  TypeNode* importedDeclarationNode(const scope::Reference& reference);
  void settleReferenceEdges();
  TypeGraph* finish(const parser::ast::AstNode* root);
  void borrow(Scratch& scratch, const parser::ast::FunctionNode& function);
  void giveBack(Scratch& scratch);

  utils::Arena& arena_;
  TypeHelperProvider& parsingContext_;
  const scope::ScopesNavigator& scope_;
  TypeGraph* parentGraph_;
  InputTypes implicitInputs_;
  TarnelType* expectedOutput_;
  std::vector<TypeNode*> nodes_;
  std::vector<ReferenceEdge> referenceEdges_;
  ScopeGraphTypeReferenceResolver& typeReferenceResolver_;
  ResolverSelection selection_;
  // The first node made per tree node; made when the root is known.
  std::optional<parser::ast::NodeTable<TypeNode*>> firstNodes_;
  // Steps scheduled by the running step, moved onto the stack in reverse when it ends.
  std::vector<Step> scheduled_;
  std::vector<Step> stack_;
  DefaultReferenceResolver* defaultReferenceResolver_;
  // The graph the nodes being made belong to (made with the first of them), and how many of
  // nodes_ were made before it (by an earlier build of this builder).
  TypeGraph* graph_ = nullptr;
  size_t graphStart_ = 0;

  // The retyper nodes made in this graph, one per branch resolver and variable, but for the first
  // variable of each branch, which its resolver holds (WrappedResolver).
  struct RetyperKey {
    const WrappedResolver* branch;
    scope::Reference variable;
    bool operator==(const RetyperKey& other) const {
      return branch == other.branch && variable == other.variable;
    }
  };
  struct RetyperKeyHash {
    size_t operator()(const RetyperKey& key) const;
  };
  std::unordered_map<RetyperKey, TypeNode*, RetyperKeyHash> retyperNodes_;

  // ---- header directives (private) ----
  // The type the host gives the input of this name; null for a name it gives without a type or
  // does not give. The index by name is made on the first lookup.
  TarnelType* hostInputType(utils::TextView name) const;
  mutable std::unordered_map<std::u16string_view, TarnelType*> hostInputIndex_;
  mutable bool hostInputsIndexed_ = false;
};

class TypeGraphBuilder::Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

 private:
  friend class TypeGraphBuilder;
  std::vector<TypeNode*> nodes_;
  std::vector<Step> scheduled_;
  std::vector<Step> stack_;
  std::vector<ReferenceEdge> referenceEdges_;
  std::optional<parser::ast::NodeTable<TypeNode*>> firstNodes_;
};

} // namespace korvane::ts
