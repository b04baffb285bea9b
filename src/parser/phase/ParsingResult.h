// The records that carry a source through the pipeline: the input of a parse, and the results of
// the phases after it (the tree, later also the navigator of its scope graph). They live in the
// arena of the compilation that made them.
#pragma once

#include <vector>

#include "parser/SafeStringBasedParserInput.h"
#include "parser/phase/TarnelResource.h"
#include "scope/ScopeFactory.h"

namespace korvane::parser::ast {
class AstNode;
class DoBlockNode;
class VersionDirective;
class NameIdentifier;
}  // namespace korvane::parser::ast
namespace korvane::scope {
class ScopesNavigator;
}

namespace korvane::parser::phase {

class ParsingContext;

// What a parse reads: the resource, the name under which it is compiled (the compiling context's
// name, not the resource's locator: it names the resource of every location in the tree) and the
// parser input over the resource's text (read in place: the resource outlives this input).
struct ParsingContentInput {
  ParsingContentInput(const TarnelResource& resource, const ast::NameIdentifier& nameIdentifier)
      : resource(&resource), nameIdentifier(&nameIdentifier), input(resource.content, SafeStringBasedParserInput::InPlace{}) {}
  ParsingContentInput(const ParsingContentInput&) = delete;
  ParsingContentInput& operator=(const ParsingContentInput&) = delete;

  // Equal resources, names and texts.
  bool operator==(const ParsingContentInput& other) const;

  const TarnelResource* resource;
  const ast::NameIdentifier* nameIdentifier;
  SafeStringBasedParserInput input;
};

// What one walk of a tree found below its root of the kinds that most trees lack, for the phases
// after it that look for the same kinds: the do blocks (in that walk's order), whether a document
// or module node stands below the root, and whether any function call is written infix (only the
// parser writes one; the phases up to the implicit-function transformer make none).
//
// The validations' walk keeps a record too, in its own order (each node's subtree before the next
// child), which is not the version check's: it also counts the version directives and keeps the
// first it met. Where that walk met at most one version directive and no do block, the two orders
// give the same record, and the version check takes it instead of walking the tree again.
struct RareKindsBelowRoot {
  std::vector<ast::DoBlockNode*> doBlocks;
  bool unitRoots = false;
  bool infixCalls = false;
  bool parentFirst = false;  // kept by the validations' walk, of this root
  const ast::AstNode* walkedRoot = nullptr;
  size_t versionDirectives = 0;
  const ast::VersionDirective* firstVersion = nullptr;
};

// The parsed tree and what it was parsed from; the value of the parsing phase and of the phases up
// to the provisional scope graph. Phases typed on "any result with a tree" take a ParsingResult;
// the two richer forms below derive from it.
class ParsingResult {
 public:
  ParsingResult(ParsingContentInput& input, ast::AstNode& astNode) : input(&input), astNode(&astNode) {}
  ParsingResult(const ParsingResult&) = delete;
  ParsingResult& operator=(const ParsingResult&) = delete;
  virtual ~ParsingResult() = default;

  // Equal inputs and structurally equal trees; the navigators of the richer forms take no part.
  bool operator==(const ParsingResult& other) const;

  ParsingContentInput* input;
  ast::AstNode* astNode;  // a DocumentNode for a script, a ModuleNode for a module
  // Set by the version check's walk; passed on by the phases that neither add nor remove such
  // nodes (the function aggregation only regroups directives); null where unknown.
  const RareKindsBelowRoot* rareKinds = nullptr;
};

// The tree with the navigator of a provisional scope graph, built in the middle of the canonical
// phases for the phases after it that resolve names.
//
// The phase that builds the graph also records the context it was built under, whether the tree is
// still the one the graph was built over (`graphCurrent`) and which modules the build asked for. A
// phase that changes the tree (or may have) clears `graphCurrent`; while it is set, a scope-graph
// phase under the same context keeps this graph instead of building the same one again. A result
// made elsewhere never has it set.
class ParsingResultWithDummyScopeNavigator final : public ParsingResult {
 public:
  ParsingResultWithDummyScopeNavigator(ParsingContentInput& input, ast::AstNode& astNode,
                                       const scope::ScopesNavigator& dummyScopesNavigator)
      : ParsingResult(input, astNode), dummyScopesNavigator(&dummyScopesNavigator) {}

  const scope::ScopesNavigator* dummyScopesNavigator;
  bool graphCurrent = false;
  const ParsingContext* graphContext = nullptr;
  scope::AskedModules askedModules;
};

// The tree with the navigator of its scope graph: the value of the scope phases.
class ScopeGraphResult final : public ParsingResult {
 public:
  ScopeGraphResult(ParsingContentInput& input, ast::AstNode& astNode, const scope::ScopesNavigator& scope)
      : ParsingResult(input, astNode), scope(&scope) {}

  const scope::ScopesNavigator* scope;
};

}  // namespace korvane::parser::phase
