#include "parser/ast/functions/OverloadedFunctionNode.h"

#include "parser/ast/functions/FunctionNode.h"

namespace korvane::parser::ast {

std::vector<FunctionNode*> OverloadedFunctionNode::functions() const {
  std::vector<FunctionNode*> out;
  out.reserve(functionDirectives.size());
  NodeList kids;
  for (const AstNode* directive : functionDirectives) {
    // A function declaration lists its name, then its literal, then its annotations.
    kids.clear();
    directive->appendChildren(kids);
    out.push_back(kids.size() >= 2 ? dyn_cast<FunctionNode>(kids[1]) : nullptr);
  }
  return out;
}

}  // namespace korvane::parser::ast
