// Tree builders and the table runner shared by the source printer's tests.
#pragma once

#include <optional>
#include <vector>

#include "TestSupport.h"
#include "codegen/CodeGenerator.h"
#include "codegen/CodeGeneratorError.h"
#include "codegen/CodeGeneratorNodes.h"
#include "parser/SafeStringBasedParserInput.h"
#include "utils/Arena.h"

namespace korvane::codegen::test {

using namespace parser::ast;
namespace marks = parser::annotation;
using korvane::test::u8;

// One printed example: a tree, the settings, and the exact text.
struct PrintCase {
  // Passed to SCOPED_TRACE, so a failed comparison names its row in the table.
  std::string label;
  // Not owned: the tree lives in the fixture's arena, so a case must not outlive the test that
  // built it.
  const AstNode* node;
  // Compared as a whole, so a trailing line break belongs here too, as in "String\n" for a native
  // type.
  utils::Text expected;
  // Comes last with a default, so a row in braces can stop after the expected text.
  CodeGeneratorSettings settings = DEFAULT_SETTINGS;
};

// Builds trees by hand, without running a parser. Nodes come from one arena and point at one
// another with raw pointers. GoogleTest creates a new fixture for each test, so neither nodes nor
// marks carry over from one test to the next.
class PrinterFixture : public ::testing::Test {
 protected:
  // The arena owns the result, so callers pass the pointer on freely and must not delete it.
  template <class T, class... Args> T* make(Args&&... args) {
    return arena.make<T>(std::forward<Args>(args)...);
  }

  // ---- locations and marks ----
  const parser::location::TarnelLocation* loc(int32_t start, int32_t end) {
    // Both positions keep the address of the input member and an index into it, so keep the
    // offsets within its 400 characters.
    return make<parser::location::TarnelLocation>(parser::location::Position::indexed(start, &input),
                                                  parser::location::Position::indexed(end, &input),
                                                  NameIdentifier::ANONYMOUS_NAME());
  }
  // Changes the node in place and returns it with its own type, so the call can be nested inside a
  // larger tree expression.
  template <class T> T* located(T* node, int32_t start, int32_t end) {
    node->setLocation(loc(start, end));
    return node;
  }
  // One pair of parentheses spanning start..end.
  template <class T> T* enclosed(T* node, int32_t start = 0, int32_t end = 0) {
    // Adds a mark on top of those already there: enclosed(enclosed(x)) leaves two marks on x. The
    // default span 0..0 suits cases where the position of the parentheses plays no part; pass real
    // offsets when it is compared with another node's location.
    node->annotate(make<marks::EnclosedMarkAnnotation>(*loc(start, end)));
    return node;
  }
  template <class T> T* injected(T* node) {
    node->annotate(make<marks::InjectedNodeAnnotation>());
    return node;
  }
  // Mark comes first because it must be named at the call, while T and Args are deduced:
  // marked<SomeMark>(node, args).
  template <class Mark, class T, class... Args> T* marked(T* node, Args&&... args) {
    node->annotate(make<Mark>(std::forward<Args>(args)...));
    return node;
  }
  CommentNode* comment(const char16_t* text, CommentType type, int32_t start, int32_t end) {
    return located(make<CommentNode>(text, type), start, end);
  }

  // ---- names, values and operators ----
  NameIdentifier* name(const char16_t* text) { return make<NameIdentifier>(text); }
  VariableReferenceNode* ref(const char16_t* text) { return make<VariableReferenceNode>(name(text)); }
  NumberNode* num(const char16_t* text) { return make<NumberNode>(text); }
  // A string as the grammar leaves it: quoted (with the quote mark) or bare (quote 0).
  StringNode* str(const char16_t* text, char16_t quote = u'"') {
    auto* node = make<StringNode>(text);
    // Without this annotation the node is a bare string, which is what field, key and
    // schemaProperty ask for by passing 0.
    if (quote != 0)
      node->annotate(make<marks::QuotedStringAnnotation>(quote));
    return node;
  }
  NameNode* field(const char16_t* text) { return make<NameNode>(str(text, 0), nullptr); }
  KeyNode* key(const char16_t* text) { return make<KeyNode>(str(text, 0), nullptr, nullptr); }
  KeyValuePairNode* pair(const char16_t* keyText, AstNode* value) {
    return make<KeyValuePairNode>(key(keyText), value);
  }
  BinaryOpNode* bin(const grammar::BinaryOpIdentifier& id, AstNode* lhs, AstNode* rhs) {
    return make<BinaryOpNode>(id, lhs, rhs);
  }
  UnaryOpNode* un(const grammar::UnaryOpIdentifier& id, AstNode* rhs) { return make<UnaryOpNode>(id, rhs); }
  ArrayNode* array(NodeList elements) { return make<ArrayNode>(std::move(elements)); }
  ObjectNode* object(NodeList elements) { return make<ObjectNode>(std::move(elements)); }

  // ---- functions and calls ----
  FunctionParameter* param(const char16_t* text, AstNode* type = nullptr, AstNode* defaultValue = nullptr) {
    // The order differs from the constructor: the helper takes the type before the default value,
    // the node takes the default value first. Swapping them would still compile, since both are
    // AstNode pointers.
    return make<FunctionParameter>(name(text), defaultValue, type);
  }
  FunctionParameters* params(std::vector<FunctionParameter*> list) {
    return make<FunctionParameters>(std::move(list));
  }
  FunctionNode* lambda(std::vector<FunctionParameter*> list, AstNode* body, AstNode* returnType = nullptr) {
    return make<FunctionNode>(params(std::move(list)), body, returnType);
  }
  FunctionCallNode* call(AstNode* function, NodeList args) {
    return make<FunctionCallNode>(function, make<FunctionCallParametersNode>(std::move(args)));
  }
  HeaderNode* header(std::vector<DirectiveNode*> directives) {
    return make<HeaderNode>(std::move(directives));
  }

  // ---- types ----
  TypeReferenceNode* type(const char16_t* text) {
    // std::nullopt means that there is no type-argument list at all. The two null pointers are the
    // schema, printed right after the name, and the type schema, printed after "<~".
    return make<TypeReferenceNode>(name(text), std::nullopt, nullptr, nullptr);
  }
  SchemaNode* schema(std::vector<SchemaPropertyNode*> properties) {
    return make<SchemaNode>(std::move(properties));
  }
  SchemaPropertyNode* schemaProperty(const char16_t* nameText, AstNode* value) {
    return make<SchemaPropertyNode>(str(nameText, 0), value);
  }
  KeyValueTypeNode* propertyType(const char16_t* keyText, TarnelTypeNode* value, bool repeated = false,
                                 bool optional = false) {
    // The key gets neither a namespace nor attributes; build a KeyTypeNode directly for those.
    auto* keyType = make<KeyTypeNode>(make<NameTypeNode>(utils::Text(keyText), nullptr), TypeNodeList{});
    return make<KeyValueTypeNode>(keyType, value, repeated, optional);
  }

  // Dereferences the node, so it must not be null. Exceptions from the generator pass through,
  // which lets a test check them with EXPECT_THROW.
  utils::Text print(const AstNode* node, const CodeGeneratorSettings& settings = DEFAULT_SETTINGS) {
    return CodeGenerator::generate(*node, settings);
  }

  // Prints every case and compares the text exactly.
  void expectPrints(const std::vector<PrintCase>& cases) {
    // EXPECT_EQ does not stop the test, so rows after a mismatch are still checked. An exception
    // from print does end the loop.
    for (const PrintCase& c : cases) {
      // The trace lasts until the end of this iteration, so a label never appears on a later row's
      // failure.
      SCOPED_TRACE(c.label);
      EXPECT_EQ(u8(print(c.node, c.settings)), u8(c.expected));
    }
  }

  utils::Arena arena;
  // Filler that gives positions something to index; tests choose offsets for their order relative
  // to each other, not for the characters found there.
  parser::SafeStringBasedParserInput input{utils::Text(400, u'x')};
};

} // namespace korvane::codegen::test
