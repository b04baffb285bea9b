// The source printer behind the tree library's NodeSourcePrinter interface: location injection
// prints the nodes it numbers through it, as the line text of their synthetic locations.
#pragma once

#include "parser/ast/NodeSourcePrinter.h"

namespace korvane::codegen {

class CodeGeneratorNodePrinter final : public parser::ast::NodeSourcePrinter {
 public:
  // CodeGenerator::generate with DEFAULT_SETTINGS; a node that cannot be printed raises the
  // printer's error.
  utils::Text print(const parser::ast::AstNode& node) const override;

  // One stateless instance serves every caller.
  static const CodeGeneratorNodePrinter& instance();
};

} // namespace korvane::codegen
