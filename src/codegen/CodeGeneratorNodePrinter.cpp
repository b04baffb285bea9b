/*
 * Turns a syntax tree node into source text with one call to the code generator, through a shared
 * printer built on first request.
 */
#include "codegen/CodeGeneratorNodePrinter.h"

#include "codegen/CodeGenerator.h"

namespace korvane::codegen {

utils::Text CodeGeneratorNodePrinter::print(const parser::ast::AstNode& node) const {
  return CodeGenerator::generate(node, DEFAULT_SETTINGS);
}

const CodeGeneratorNodePrinter& CodeGeneratorNodePrinter::instance() {
  static const CodeGeneratorNodePrinter printer;
  return printer;
}

} // namespace korvane::codegen
