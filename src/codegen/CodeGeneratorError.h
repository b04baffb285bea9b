// Failures of source printing. They are internal errors, never problems of the user's source: the
// grammar and the phases build no tree that fails to print, and the C boundary turns any of them
// into a failure result.
#pragma once

#include <string>

#include "parser/exception/Exceptions.h"
#include "utils/Text.h"

namespace korvane::parser::ast {
class AstNode;
}

namespace korvane::codegen {

class CodeGeneratorError : public parser::exception::TarnelException {
 public:
  explicit CodeGeneratorError(utils::Text message);
  const utils::Text& message() const { return message_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  utils::Text message_;
  std::string what_;
};

// A node the printer has no text for: a kind that is only printed through its parent's fields
// (annotations, using assignments, formats, ...), or a node of a shape the printing rules do not
// cover (an operator identity outside the tables, a filter selector without a function, ...).
// The message names the node's class and shows its text form.
class UnsupportedNodeError : public CodeGeneratorError {
 public:
  explicit UnsupportedNodeError(const parser::ast::AstNode& node, utils::TextView reason = {});
  const parser::ast::AstNode& node() const { return *node_; }

 private:
  const parser::ast::AstNode* node_;
};

// The tree is nested deeper than the printer's recursion bound.
class NestingTooDeepError : public CodeGeneratorError {
 public:
  explicit NestingTooDeepError(int32_t limit);
};

} // namespace korvane::codegen
