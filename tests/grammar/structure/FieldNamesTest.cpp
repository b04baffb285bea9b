/*
 * Runs two small rules, fieldName and ifCondition, on short sources and compares the resulting
 * node tree, or the error text, with a literal. A case holds the source, the expected tree with
 * zero-based, end-exclusive spans, and, where input stays unread, that remainder.
 */
#include "../NodeTree.h"

namespace korvane::test {
namespace {

using grammar::Grammar;

TEST(FieldNames, NameForms) {
  // In "p # n" the namespace covers 0-4, blanks included, so the name begins at 4 while the
  // NameNode still begins at 0.
  expectTrees(&Grammar::fieldName,
              {
                  {"name", "NameNode@0-4(StringNode:name@0-4)"},
                  // The location starts at the prefix.
                  {"ex#name", "NameNode@0-7(StringNode:name@3-7, NamespaceNode@0-3(NameIdentifier:ex@0-2))"},
                  {"p # n", "NameNode@0-5(StringNode:n@4-5, NamespaceNode@0-4(NameIdentifier:p@0-1))"},
                  {"'first name'", "NameNode@0-12(StringNode:first name@0-12)"},
                  // Invalid names are placeholders; a reserved word is no prefix.
                  {"if", "NameNode@0-2(InvalidFieldNameIdentifierError:if@0-2)"},
                  {"1abc", "NameNode@0-4(InvalidFieldNameIdentifierError:1abc@0-4)"},
                  {"ns#name", "NameNode@0-2(InvalidFieldNameIdentifierError:ns@0-2)", "#name"},
                  // No white space of its own.
                  {"a b", "NameNode@0-1(StringNode:a@0-1)", " b"},
                  {" a", NO_MATCH},
                  {"+", NO_MATCH},
                  {"", NO_MATCH},
              });
  // Nothing was consumed, so the error names the rule itself and points at column 1, which is
  // offset 0.
  EXPECT_EQ(errorOf(&Grammar::fieldName, "*"), "Invalid input '*', expected FieldName (line 1, column 1):\n");
}

TEST(FieldNames, IfConditions) {
  // Empty parentheses still match: a zero-width placeholder at 1-1 stands for the condition.
  expectTrees(&Grammar::ifCondition,
              {
                  // The condition keeps its own location, without the parentheses.
                  {"(x)", "VariableReferenceNode@1-2(NameIdentifier:x@1-2)"},
                  {"( x )", "VariableReferenceNode@2-3(NameIdentifier:x@2-3)"},
                  {"()", "MissingExpressionErrorAstNode:Missing If Condition Expression@1-1+injected"},
                  {"x", NO_MATCH},
              });
  // Once "(" and x are read, the error asks for the missing ")" at offset 2, printed as column 3.
  EXPECT_EQ(errorOf(&Grammar::ifCondition, "(x"),
            "Unexpected end of input, expected ')' for if condition. (line 1, column 3):\n");
  EXPECT_EQ(errorOf(&Grammar::ifCondition, "x"),
            "Invalid input 'x', expected Enclosed Expression (line 1, column 1):\n");
}

} // namespace
} // namespace korvane::test
