// What location injection needs of the source printer: a node printed back as source text. The
// source printer implements it; the tree library depends on this interface only.
#pragma once

#include "utils/Text.h"

namespace korvane::parser::ast {

class AstNode;

class NodeSourcePrinter {
 public:
  virtual ~NodeSourcePrinter() = default;
  // The node with its subtree and attached comments as source text, printed with a new writer on
  // each call (the injector expects: notation of the source kept, no forced version, a blank line
  // between functions, directives ordered, types on one line).
  virtual utils::Text print(const AstNode& node) const = 0;
};

} // namespace korvane::parser::ast
