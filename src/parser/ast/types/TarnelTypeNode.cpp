#include "parser/ast/types/TarnelTypeNode.h"

#include "utils/Arena.h"

namespace korvane::parser::ast {

TarnelTypeNode* TarnelTypeNode::copyWithAttributes(utils::Arena& arena) const {
  TarnelTypeNode* copy = copyFields(arena);
  copyAnnotationsAndCommentsTo(copy);
  copyStoredLocationTo(*copy);
  return copy;
}

TarnelTypeNode* TarnelTypeNode::doClone(utils::Arena& arena) const {
  // Every new node starts with its fields pointing at the members of the node it copies; a
  // worklist then replaces the owned members by their copies, level by level.
  struct Copier final : MemberCopier {
    explicit Copier(utils::Arena& arena) : arena(arena) {}
    TarnelTypeNode* copy(const TarnelTypeNode* member) override {
      if (member == nullptr)
        return nullptr; // an unset field stays unset
      TarnelTypeNode* c = member->copyWithAttributes(arena);
      pending.push_back(c);
      return c;
    }
    utils::Arena& arena;
    std::vector<TarnelTypeNode*> pending;
  } copier(arena);

  TarnelTypeNode* root = copyFields(arena);
  copier.pending.push_back(root);
  while (!copier.pending.empty()) {
    TarnelTypeNode* next = copier.pending.back();
    copier.pending.pop_back();
    next->replaceOwnedMembers(copier);
  }
  return root;
}

TarnelTypeNode* TarnelTypeNode::cloneAst(utils::Arena& arena) const {
  TarnelTypeNode* copy = doClone(arena);
  copyAnnotationsAndCommentsTo(copy);
  copyStoredLocationTo(*copy);
  return copy;
}

} // namespace korvane::parser::ast
