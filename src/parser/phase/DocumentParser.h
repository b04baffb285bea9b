// The narrow interface through which the parsing phase runs a start rule of the grammar: the whole
// text of a script (or a module) in, its tree or the reason it has none out. The grammar provides
// one implementation per start rule; the pipeline never sees the parser class itself.
#pragma once

#include <optional>
#include <utility>

#include "peg/ParseError.h"
#include "parser/phase/TreeDepthCheck.h"
#include "peg/Parser.h"

namespace korvane::parser::ast {
class AstNode;
}

namespace korvane::parser::phase {

class ParsingContext;
struct ParsingContentInput;

class DocumentParser {
 public:
  // The outcome of one parse: exactly one of the three is set.
  struct Outcome {
    static Outcome tree(ast::AstNode* root, int32_t maxTreeDepth = MAX_TREE_DEPTH) {
      return Outcome{root, std::nullopt, std::nullopt, maxTreeDepth};
    }
    static Outcome syntaxError(peg::ParseError error) {
      return Outcome{nullptr, std::move(error), std::nullopt, MAX_TREE_DEPTH};
    }
    static Outcome failure(peg::ParseFailure failure) {
      return Outcome{nullptr, std::nullopt, std::move(failure), MAX_TREE_DEPTH};
    }

    ast::AstNode* root;                              // the root node (a DocumentNode or a ModuleNode)
    std::optional<peg::ParseError> syntaxErrorValue; // an error that recovery could not absorb
    std::optional<peg::ParseFailure> failureValue;   // the parse hit one of the runtime's limits
    // The depth the tree may have: what the stack that the parse had left allows the walkers after
    // it. A parser whose nesting does not follow the stack leaves the fixed default.
    int32_t maxTreeDepth = MAX_TREE_DEPTH;
  };

  virtual ~DocumentParser() = default;

  // Parses `input.input` on a fresh parser: nodes are allocated in `ctx.arena()`, locations name
  // the resource `*input.nameIdentifier`, a syntax error collects `ctx.errorTrace()` rule traces,
  // and comments are attached to the tree when `ctx.attachDocumentation()`. Never records a
  // message: the parsing phase turns the outcome into messages.
  virtual Outcome parse(ParsingContentInput& input, ParsingContext& ctx) const = 0;
};

} // namespace korvane::parser::phase
