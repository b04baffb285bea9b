/*
 * Unwraps a group of declarations into their function literals by means of checked casts.
 */
#include "parser/ast/functions/OverloadedFunctionNode.h"

#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"

namespace korvane::parser::ast {

std::vector<FunctionNode*> OverloadedFunctionNode::functions() const {
  std::vector<FunctionNode*> out;
  out.reserve(functionDirectives.size());
  for (AstNode* directive : functionDirectives) {
    auto* declaration = dyn_cast<FunctionDirectiveNode>(directive);
    // Null is pushed rather than skipped, so out[i] still belongs to functionDirectives[i].
    out.push_back(declaration != nullptr ? dyn_cast<FunctionNode>(declaration->literal) : nullptr);
  }
  return out;
}

} // namespace korvane::parser::ast
