// A check or rewrite of one node, and the phase that applies an array of them to every node of a
// tree. Transformers are stateless shared objects: each looks at the node it is given (deciding by
// its kind whether it has anything to do), may change that node in place, and reports problems
// through the context's collector.
#pragma once

#include <span>
#include <vector>

#include "parser/phase/CompilationPhase.h"
#include "parser/phase/ParsingResult.h"

namespace korvane::parser::ast {
class AstNode;
}

namespace korvane::parser::phase {

class AstNodeTransformer {
 public:
  virtual ~AstNodeTransformer() = default;
  virtual void transform(ast::AstNode* node, ParsingContext& ctx) const = 0;
};

using TransformerArray = std::span<const AstNodeTransformer* const>;

// Applies the transformers to every node of the tree of `root`, parent before children: all
// transformers in array order on a node, then the node's children (asked once, after the
// transformers ran: a child a transformer added is visited, one it replaced is not), each child's
// whole subtree before the next child. The walk keeps its own stack, so a tree of any depth costs
// no machine stack. Errors do not stop it.
void applyTransformers(TransformerArray transformers, ast::AstNode* root, ParsingContext& ctx);

// The phase form: walks the result's tree and yields the result object itself, also when a
// transformer recorded errors. R is ParsingResult or one of its richer forms.
template <class R = ParsingResult>
class AstNodeTransformationPhase final : public CompilationPhase<R, R> {
 public:
  explicit AstNodeTransformationPhase(TransformerArray transformers) : transformers_(transformers) {}
  TransformerArray transformers() const { return transformers_; }

 protected:
  PhaseResult<R> doCall(R& input, ParsingContext& ctx) const override {
    applyTransformers(transformers_, input.astNode, ctx);
    return PhaseResult<R>::of(input, detail::contextCollector(ctx));
  }

 private:
  TransformerArray transformers_;
};

}  // namespace korvane::parser::phase
