// The source printer: any syntax tree, or fragment of one, back as Korvane source text.
//
// The text is laid out anew, not copied from the parsed characters: 2 blanks per level, single
// blanks around operators and keywords, one member, element or case per line where the layout
// rules say so. Parentheses appear only where a node carries the mark of having been written in
// them; nodes the compiler injected print nothing (function literals excepted, which print their
// body); the placeholders of error recovery print nothing.
//
// Every child is printed through generate(), which places the node's comments and parentheses
// around it and then dispatches on the node kind. The printer recurses along the tree; the depth
// is bounded by MAX_NESTING_DEPTH (see below), past which printing fails with NestingTooDeepError.
//
// A job (one CodeGenerator and its writer) belongs to one call on one thread; the tree is only
// read. Failures are exceptions of CodeGeneratorError.h and leave no partial text.
#pragma once

#include <cstdint>
#include <vector>

#include "codegen/CodeGeneratorSettings.h"
#include "codegen/StringCodeWriter.h"
#include "parser/ast/AstNode.h"
#include "utils/Text.h"

namespace korvane::parser::ast {
class AstNode;
class AnnotationNode;
class ArrayNode;
class BinaryOpNode;
class CommentNode;
class DirectiveNode;
class FunctionCallNode;
class FunctionNode;
class FunctionParameters;
class HeaderNode;
class InputOutputDirective;
class NameIdentifier;
class NameTypeNode;
class ObjectNode;
class PatternExpressionNode;
class SchemaNode;
class UnaryOpNode;
class UpdateExpressionNode;
} // namespace korvane::parser::ast

namespace korvane::grammar {
class UnaryOpIdentifier;
}

namespace korvane::codegen {

class CodeGenerator {
 public:
  // How deeply one job may nest: every node printed through generate(), and every type printed
  // directly with generateType(), is one level, so the count follows the depth of the tree. A
  // level costs the frames of generate, the dispatch and one printing routine (about 100 to 220
  // bytes in an optimised build), so a print at the bound takes at most about 220 KiB, inside a
  // 512 KiB thread stack that also holds the caller's frames. The pipeline rejects deeper trees
  // before anything is printed; the bound is the printer's own guard for every other caller.
  static constexpr int32_t MAX_NESTING_DEPTH = 1000;

  // The source text of `node` with its comments, printed with 2 blanks per indentation level.
  // No line break is added at the end.
  static utils::Text generate(const parser::ast::AstNode& node, const CodeGeneratorSettings& settings);

  CodeGenerator(StringCodeWriter& printer, const CodeGeneratorSettings& settings)
      : printer_(printer), settings_(settings) {}

  // One node with its comments and parentheses, then its own text (nothing when injected, unless
  // it is a function literal).
  void generate(const parser::ast::AstNode* node);
  // The node's own text, by kind.
  void doGenerateCode(const parser::ast::AstNode* node);

 private:
  using Node = const parser::ast::AstNode*;

  // Counts one level of printing recursion for as long as it lives.
  class DepthGuard {
   public:
    explicit DepthGuard(CodeGenerator& generator) : generator_(generator) {
      if (generator_.depth_ >= MAX_NESTING_DEPTH)
        throwNestingTooDeep();
      ++generator_.depth_;
    }
    ~DepthGuard() { --generator_.depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

   private:
    CodeGenerator& generator_;
  };
  [[noreturn]] static void throwNestingTooDeep();

  // --- core ---
  int32_t openNode(Node node); // comments before and "(" of each parenthesis mark; returns the count
  void printCommentLine(const parser::ast::CommentNode* comment);
  static utils::TextView trimmed(utils::TextView text);

  // --- expressions and values ---
  void generateOpNode(Node node);
  void generateBinaryNode(const parser::ast::BinaryOpNode* node);
  void generateUnaryNode(const grammar::UnaryOpIdentifier* opId, Node operand,
                         const parser::ast::UnaryOpNode* node);
  void generateSelector(const parser::ast::BinaryOpNode* node, utils::TextView prefix);
  static bool isBracketSelector(Node node);
  void generateLiterals(Node node);
  void stringInterpolation(parser::ast::NodeSpan<> parts);
  void printComment(const parser::ast::CommentNode* comment);
  static bool isImplicitParameter(const parser::ast::NameIdentifier* name);
  void generateKeyValueTail(Node cond);
  void generateObject(const parser::ast::ObjectNode* object);
  void generateArray(const parser::ast::ArrayNode* node);

  // --- headers, directives and annotations ---
  void generateHeader(const parser::ast::HeaderNode* header);
  void generateDirectiveNode(const parser::ast::DirectiveNode* directive);
  void generateFormat(const parser::ast::InputOutputDirective* directive, bool output);
  void generateOptions(const parser::ast::InputOutputDirective* directive);
  void printFunctionDirective(const parser::ast::NameIdentifier* name,
                              const parser::ast::FunctionNode* function);
  static bool isNativeFunctionCall(Node node);
  void printAnnotations(parser::ast::NodeSpan<parser::ast::AnnotationNode> annotations,
                        utils::TextView separator);

  // --- type expressions ---
  // A type printed directly (not through generate) counts one level, then prints as printType.
  void generateType(Node node);
  void printType(Node node);
  void generateTypeDeclaration(Node type, bool trailingBlank);
  // "<" the types ">", printed with generateType; object types inside stay on one line.
  template <class List> void generateBracketedTypeList(const List& types) {
    const bool outerList = insideParameterList_;
    insideParameterList_ = true;
    printer_.print(u"<");
    printer_.printForeachWithSeparator(u", ", types,
                                       [this](const parser::ast::AstNode* type) { generateType(type); });
    printer_.print(u">");
    insideParameterList_ = outerList;
  }
  bool closeParenthesisIfMetadataIsOutside(Node schema, bool enclosed, int32_t enclosedEnd);
  void generateSchema(const parser::ast::SchemaNode* schema, bool evenWhenEmpty);
  bool generateTypeSchema(Node schema, bool enclosed, int32_t enclosedEnd);
  void generateTypeName(const parser::ast::NameTypeNode* name);

  // --- match patterns ---
  void generatePattern(const parser::ast::PatternExpressionNode* pattern);

  // --- functions, calls and control forms ---
  void generateFunction(const parser::ast::FunctionNode* function);
  void generateTypeParameters(const parser::ast::FunctionNode* function);
  void generateContainers(Node node);
  void generateParameters(const parser::ast::FunctionParameters* params);
  static bool isImplicitParameters(const parser::ast::FunctionParameters* params);
  void generateCall(const parser::ast::FunctionCallNode* call);
  void generateTypeArguments(const parser::ast::FunctionCallNode* call);
  void generateConditional(Node node, bool unless);
  void generateUpdateCase(const parser::ast::UpdateExpressionNode* node);

  StringCodeWriter& printer_;
  CodeGeneratorSettings settings_;
  // True while a function's parameter list or a bracketed type list is printed: object types
  // then stay on one line.
  bool insideParameterList_ = false;
  // Set by a do block for the header it prints next: a do block takes no version directive.
  bool nextHeaderIsBlockHeader_ = false;
  int32_t depth_ = 0;
};

} // namespace korvane::codegen
