// Every type and every function signature that the core module declares parses with the type,
// schema and function rules, without placeholders: bounds such as <T <: {}>, keys such as
// {(K)?: V}, closed objects, function types, literal types and types with a schema.
#include <fstream>
#include <sstream>
#include <vector>

#include "grammar/structure/TypeRuleSupport.h"
#include "parser/ErrorAstNode.h"

namespace korvane::test {
namespace {

using grammar::Grammar;
using parser::ast::AstNode;

std::vector<std::string> coreLines() {
  std::ifstream in(std::string(KORVANE_TEST_DATA_DIR) + "/../../resources/zr/Core.zrl");
  EXPECT_TRUE(in.good());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

bool startsWith(const std::string& s, const char* prefix) {
  return s.rfind(prefix, 0) == 0;
}

// The placeholders anywhere in a tree (walked with a work list).
int placeholders(const AstNode* root) {
  int found = 0;
  std::vector<const AstNode*> pending{root};
  while (!pending.empty()) {
    const AstNode* n = pending.back();
    pending.pop_back();
    if (parser::ast::isa<parser::ErrorAstNode>(n))
      ++found;
    for (const AstNode* child : n->children())
      pending.push_back(child);
  }
  return found;
}

// Parses the whole text with the rule: matched, nothing left, no placeholder.
void expectWhole(GrammarHarness::RuleFn rule, const std::string& text) {
  GrammarHarness h(text);
  RuleRun r = h.run(rule);
  ASSERT_TRUE(r.matched) << text << "\n" << GrammarHarness(text).syntaxError(rule);
  EXPECT_EQ(r.rest, "") << text;
  ASSERT_EQ(r.values.size(), 1u) << text;
  EXPECT_EQ(placeholders(r.values[0].asNode()), 0) << text << "\n" << r.stack;
}

TEST(CoreTypeForms, EveryTypeDeclaration) {
  const std::vector<std::string> lines = coreLines();
  int declared = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!startsWith(lines[i], "type "))
      continue;
    const std::string& line = lines[i];
    const size_t equals = line.find(" = ");
    ASSERT_NE(equals, std::string::npos) << line;
    // type Name<T, E> = ...: the parameters, then the type (up to a blank line).
    const std::string head = line.substr(5, equals - 5);
    if (const size_t lt = head.find('<'); lt != std::string::npos)
      expectWhole(&Grammar::typeParametersList, head.substr(lt));
    std::string body = line.substr(equals + 3);
    for (size_t j = i + 1; j < lines.size() && !lines[j].empty(); ++j)
      body += "\n" + lines[j];
    if (body == "???")
      continue;
    expectWhole(&Grammar::typeExpression, body);
    ++declared;
  }
  EXPECT_EQ(declared, 10);
}

TEST(CoreTypeForms, EveryFunctionSignature) {
  int signatures = 0;
  for (const std::string& line : coreLines()) {
    if (!startsWith(line, "fun "))
      continue;
    // Everything after the name; the body on the next lines is replaced by a name. Parameter
    // annotations belong to the document rules and are left out here.
    size_t start = 4;
    while (start < line.size() && line[start] != '<' && line[start] != '(')
      ++start;
    std::string signature;
    for (size_t k = start; k < line.size(); ++k) {
      if (line[k] == '@') {
        while (k < line.size() && line[k] != ' ')
          ++k;
        continue;
      }
      signature += line[k];
    }
    ASSERT_EQ(signature.back(), '=') << line;
    expectWhole(&Grammar::functionLiteral, signature + " body");
    ++signatures;
  }
  EXPECT_EQ(signatures, 146);
}

TEST(CoreTypeForms, SelectedTrees) {
  expectRuleCases(
      &Grammar::typeParametersList,
      {{"<T <: {} ,Q <: {} >",
        "[TypeParametersListNode(List(TypeParameterNode(T,ObjectTypeNode(List(),None,None,false,false)),"
        "TypeParameterNode(Q,ObjectTypeNode(List(),None,None,false,false)))) @0-19]"}});
  expectRuleCases(
      &Grammar::typeExpression,
      {
          {"{(K)?: V}",
           "[ObjectTypeNode(List(KeyValueTypeNode(TypeReferenceNode(K,None,None,None),TypeReferenceNode(V,None,None,None),"
           "false,true)),None,None,false,false) @0-9]"},
          {"Array<{|key: Key, value: Any|}>",
           "[TypeReferenceNode(Array,List(ObjectTypeNode(List(KeyValueTypeNode(KeyTypeNode(NameTypeNode(key,None),List()),"
           "TypeReferenceNode(Key,None,None,None),false,false),KeyValueTypeNode(KeyTypeNode(NameTypeNode(value,None),List()),"
           "TypeReferenceNode(Any,None,None,None),false,false)),None,None,true,false)),None,None) @0-31]"},
          {"(item: T, index: Number) -> R",
           "[FunctionTypeNode(List(FunctionParameterTypeNode(item,TypeReferenceNode(T,None,None,None),false),"
           "FunctionParameterTypeNode(index,TypeReferenceNode(Number,None,None,None),false)),TypeReferenceNode(R,None,None,None)"
           ",None,None) @0-29]"},
          {"{ success: true, result: T } | { success: false, error: E }",
           "[UnionTypeNode(List(ObjectTypeNode(List(KeyValueTypeNode(KeyTypeNode(NameTypeNode(success,None),List()),"
           "LiteralTypeNode(BooleanNode(true),None,None),false,false),KeyValueTypeNode(KeyTypeNode(NameTypeNode(result,None),"
           "List()),TypeReferenceNode(T,None,None,None),false,false)),None,None,false,false),ObjectTypeNode(List("
           "KeyValueTypeNode(KeyTypeNode(NameTypeNode(success,None),List()),LiteralTypeNode(BooleanNode(false),None,None),"
           "false,false),KeyValueTypeNode(KeyTypeNode(NameTypeNode(error,None),List()),TypeReferenceNode(E,None,None,None),"
           "false,false)),None,None,false,false)),None,None) @0-59]"},
          {"Array {iterator: true}",
           "[TypeReferenceNode(Array,None,SchemaNode(SchemaPropertyNode(StringNode(iterator),BooleanNode(true),None)),None) "
           "@0-22]"},
          {"Number <~ {unit: \"ms\"}",
           "[TypeReferenceNode(Number,None,None,SchemaNode(SchemaPropertyNode(StringNode(unit),StringNode(ms),None))) @0-22]"},
      });
}

} // namespace
} // namespace korvane::test
