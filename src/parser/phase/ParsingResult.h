// The records that carry a source through the pipeline: the input of a parse, and the results of
// the phases after it (the tree, later also the navigator of its scope graph). They live in the
// arena of the compilation that made them.
#pragma once

#include <vector>

#include "parser/SafeStringBasedParserInput.h"
#include "parser/phase/TarnelResource.h"
#include "parser/phase/TreeFacts.h"
#include "scope/ScopeFactory.h"

namespace korvane::parser::ast {
class AstNode;
class NameIdentifier;
} // namespace korvane::parser::ast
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
      : resource(&resource), nameIdentifier(&nameIdentifier),
        input(resource.content, SafeStringBasedParserInput::InPlace{}) {}
  ParsingContentInput(const ParsingContentInput&) = delete;
  ParsingContentInput& operator=(const ParsingContentInput&) = delete;

  // Equal resources, names and texts.
  bool operator==(const ParsingContentInput& other) const;

  const TarnelResource* resource;
  const ast::NameIdentifier* nameIdentifier;
  SafeStringBasedParserInput input;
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
  ast::AstNode* astNode; // a DocumentNode for a script, a ModuleNode for a module
  // What the phases know about the tree (TreeFacts.h); a phase that makes a new result for the same
  // tree passes it on. A result made elsewhere knows nothing.
  TreeFacts facts;
};

// The tree with the navigator of a provisional scope graph, built in the middle of the canonical
// phases for the phases after it that resolve names.
//
// The phase that builds the graph records it in the tree's facts with the context it was built
// under, and keeps here which modules the build asked for. While the fact is current (no phase
// rewrote the tree since), a scope-graph phase under the same context keeps this graph instead of
// building the same one again.
class ParsingResultWithDummyScopeNavigator final : public ParsingResult {
 public:
  ParsingResultWithDummyScopeNavigator(ParsingContentInput& input, ast::AstNode& astNode,
                                       const scope::ScopesNavigator& dummyScopesNavigator)
      : ParsingResult(input, astNode), dummyScopesNavigator(&dummyScopesNavigator) {}

  const scope::ScopesNavigator* dummyScopesNavigator;
  scope::AskedModules askedModules;
};

// The tree with the navigator of its scope graph: the value of the scope phases.
class ScopeGraphResult final : public ParsingResult {
 public:
  ScopeGraphResult(ParsingContentInput& input, ast::AstNode& astNode, const scope::ScopesNavigator& scope)
      : ParsingResult(input, astNode), scope(&scope) {}

  const scope::ScopesNavigator* scope;
};

} // namespace korvane::parser::phase
