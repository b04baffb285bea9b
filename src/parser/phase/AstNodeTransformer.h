// A check or rewrite of one node, and the phase that applies an array of them to every node of a
// tree. Transformers are stateless shared objects: each names the node kinds it has something to do
// with (the walk hands it only nodes of those kinds), may change the node it is given in place, and
// reports problems through the context's collector.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "parser/ast/AstNode.h"
#include "parser/phase/CompilationPhase.h"
#include "parser/phase/ParsingResult.h"

namespace korvane::parser::phase {

// A set of node kinds, one bit each.
class KindSet {
 public:
  static KindSet every();
  static KindSet of(std::initializer_list<ast::Kind> kinds);
  // The kinds whose classes implement every one of the families.
  static KindSet withFamilies(uint32_t families);
  bool contains(ast::Kind kind) const {
    const auto i = static_cast<size_t>(kind);
    return ((words_[i / 64] >> (i % 64)) & 1u) != 0;
  }
  // The kinds of this set and of `other`.
  KindSet operator|(const KindSet& other) const {
    KindSet both = *this;
    for (size_t i = 0; i < words_.size(); ++i)
      both.words_[i] |= other.words_[i];
    return both;
  }
  // Every kind of this set is in `other`.
  bool within(const KindSet& other) const {
    for (size_t i = 0; i < words_.size(); ++i)
      if ((words_[i] & ~other.words_[i]) != 0)
        return false;
    return true;
  }

 private:
  static constexpr size_t KINDS = 0
#define KORVANE_NODE(Class, Base, Families) +1
#include "parser/ast/NodeKinds.def"
#undef KORVANE_NODE
      ;
  void add(ast::Kind kind) {
    const auto i = static_cast<size_t>(kind);
    words_[i / 64] |= uint64_t{1} << (i % 64);
  }
  std::array<uint64_t, (KINDS + 63) / 64> words_{};
};

class AstNodeTransformer {
 public:
  virtual ~AstNodeTransformer() = default;
  virtual void transform(ast::AstNode* node, ParsingContext& ctx) const = 0;
  // Whether the walk hands nodes of this kind to `transform`.
  bool visits(ast::Kind kind) const { return kinds_.contains(kind); }
  const KindSet& kinds() const { return kinds_; }

 protected:
  // Sees every node.
  AstNodeTransformer() : kinds_(KindSet::every()) {}
  // Has something to do only for nodes of these kinds: the walk passes the others by.
  explicit AstNodeTransformer(const KindSet& kinds) : kinds_(kinds) {}

 private:
  KindSet kinds_;
};

using TransformerArray = std::span<const AstNodeTransformer* const>;

// Applies the transformers to every node of the tree of `root`, parent before children: the
// transformers that visit the node's kind in array order on a node, then the node's children (asked once,
// after the transformers ran: a child a transformer added is visited, one it replaced is not), each child's
// whole subtree before the next child. The walk keeps its own stack, so a tree of any depth costs
// no machine stack. Errors do not stop it.
void applyTransformers(TransformerArray transformers, ast::AstNode* root, ParsingContext& ctx);
// The same where a walk has found what the tree holds of the rare kinds (may be null): when the
// transformers visit only the root kinds and do blocks and the tree has none of them below its
// root, only the root is visited (the root's transformers inject directives, never such nodes).
void applyTransformers(TransformerArray transformers, ast::AstNode* root, ParsingContext& ctx,
                       const TreeFacts::RareKinds* rareKinds);
// The whole walk, recording in `record` (marked parentFirst) what it meets below the root of the
// rare kinds and of the version directives.
void applyTransformersRecording(TransformerArray transformers, ast::AstNode* root, ParsingContext& ctx,
                                TreeFacts::RareKinds& record);
// An empty record in the compilation's arena.
TreeFacts::RareKinds* newRareKinds(ParsingContext& ctx);

// The phase form: walks the result's tree and yields the result object itself, also when a
// transformer recorded errors. R is ParsingResult or one of its richer forms.
template <class R = ParsingResult> class AstNodeTransformationPhase final : public CompilationPhase<R, R> {
 public:
  // `recordsRareKinds`: a tree whose rare kinds are not known gets the record the walk keeps (the
  // validations of a parse, for the version check). `name`: what the array of transformers is to
  // the chain (a literal).
  // `keepsListedKinds`: the transformers add and remove no node of the kinds a tree navigator
  // lists first (scope::AstNavigator::isListedKind), so the listed nodes stay as they were.
  explicit AstNodeTransformationPhase(TransformerArray transformers, bool recordsRareKinds = false,
                                      std::string_view name = "AstNodeTransformationPhase",
                                      bool keepsListedKinds = false)
      : transformers_(transformers), recordsRareKinds_(recordsRareKinds), keepsListedKinds_(keepsListedKinds),
        name_(name) {}
  TransformerArray transformers() const { return transformers_; }
  std::string_view phaseName() const override { return name_; }

  // The transformers may inject nodes (the root's directives), never nodes of the rare kinds; the
  // listed kinds' nodes stay known where the phase was made to keep them.
  static constexpr TreeFactUse kTreeFacts =
      TreeFactUse()
          .reading({TreeFact::RareKinds})
          .recording({TreeFact::RareKinds})
          .rewritingKeeping({TreeFact::RareKinds, TreeFact::ListedKinds});

 protected:
  PhaseResult<R> doCall(R& input, ParsingContext& ctx) const override {
    const TreeFacts::RareKinds* known = input.facts.rareKinds(kTreeFacts);
    if (recordsRareKinds_ && known == nullptr) {
      TreeFacts::RareKinds* record = newRareKinds(ctx);
      applyTransformersRecording(transformers_, input.astNode, ctx, *record);
      input.facts.rewritten(kTreeFacts, lost());
      input.facts.recordRareKinds(kTreeFacts, record);
    } else {
      applyTransformers(transformers_, input.astNode, ctx, known);
      input.facts.rewritten(kTreeFacts, lost());
    }
    return PhaseResult<R>::of(input, detail::contextCollector(ctx));
  }

 private:
  TreeFactSet lost() const { return keepsListedKinds_ ? TreeFactSet{} : TreeFactSet{TreeFact::ListedKinds}; }

  TransformerArray transformers_;
  bool recordsRareKinds_;
  bool keepsListedKinds_;
  std::string_view name_;
};

} // namespace korvane::parser::phase
