/*
 * Checks how hand-built syntax trees are translated into QXL text, a bracketed form where a node
 * writes a tag or operator, a "start-end" location, then its text or operands. The fixture's
 * builders make located nodes, and expectQxl and expectFailure hand a body and its header
 * directives to translate, then compare the full text or the single error message. Tests of the
 * compiler's own contract build a navigator themselves and call IsmeralCompiler or translateScript
 * with it. The function mappings and host inputs are fixture state read during a translation, so a
 * test changes them before it calls a helper.
 */
#include "TestSupport.h"
#include "qxl/IsmeralCompiler.h"

#include <pthread.h>

#include <functional>

#include "codegen/CodeGenerator.h"
#include "codegen/CodeGeneratorNodes.h"
#include "parser/ast/header/directives/ErrorDirectiveNode.h"
#include "scope/ScopeFactory.h"
#include "scope/ScopeTestSupport.h"
#include "scope/ScopesNavigator.h"

namespace korvane::qxl {
namespace {

using namespace parser::ast;
using namespace grammar;
namespace marks = parser::annotation;
using korvane::test::u8;
using parser::MissingExpressionErrorAstNode;

// Hand-built script trees with locations, translated the way the compile driver does: a fresh scope
// tree over the document, names resolved through a module provider that knows a small zr::Core.
class IsmeralCompilerTest : public scope::test::ScopeFixture {
 protected:
  // The module and the mappings differ on purpose: lower is defined but has no mapping. A call to
  // upper translates, a call to lower resolves and is then refused as not allowed, and a call to
  // nope does not resolve at all, so the two failure messages can be told apart.
  IsmeralCompilerTest() {
    modules.define(u"zr::Core",
                   {coreFunction(u"upper", 1), coreFunction(u"lower", 1), coreFunction(u"now", 0)});
    mappings.put(u"zr::Core::upper", u"toUpper");
    mappings.put(u"zr::Core::now", u"qxlNow");
  }

  // Gives the module a complete function to resolve against. The body never reaches the expected
  // QXL, because a call writes the mapped name and its arguments and nothing of the definition.
  FunctionDirectiveNode* coreFunction(const char16_t* text, int arity) {
    std::vector<FunctionParameter*> params;
    // Any arity above zero yields one parameter, s, so passing 2 would still define a
    // one-parameter function. The callers here pass 0 or 1.
    if (arity > 0)
      params.push_back(param(u"s"));
    // The body is s when there is a parameter and the literal 0 otherwise. The cast gives both
    // branches of the conditional the type AstNode*; a reference pointer and a number pointer have
    // no common type of their own.
    return fun(text, lambda(std::move(params), arity > 0 ? static_cast<AstNode*>(ref(u"s")) : lit(u"0")));
  }

  // ---- located builders ----
  template <class T> T* at(T* node, int32_t start, int32_t end) { return located(node, start, end); }
  // An overload declared here hides the inherited ref, so the using-declaration below brings the
  // one without a location back. References made through that one come out as "0-0".
  VariableReferenceNode* ref(const char16_t* text, int32_t start, int32_t end) {
    return at(make<VariableReferenceNode>(name(text)), start, end);
  }
  using NodeFixture::ref;
  // The number keeps its source text: num(u"1.50", 2, 6) is expected as "1.50", not as a
  // normalized value.
  NumberNode* num(const char16_t* text, int32_t start, int32_t end) { return at(lit(text), start, end); }
  // A string literal as the grammar leaves it: the text between the quotes, with its quote mark.
  StringNode* str(const char16_t* text, int32_t start, int32_t end, char16_t quote = u'"') {
    // The range counts the quotes although the text leaves them out: the three characters abc in
    // quotes span 0-5.
    auto* node = at(make<StringNode>(text), start, end);
    // The quote mark changes how escapes are read. For a backslash followed by a single quote,
    // single quotes drop the backslash and double quotes keep it, so a string node needs the right
    // mark to be translated as expected.
    node->annotate(make<marks::QuotedStringAnnotation>(quote));
    return node;
  }
  // The field name of a selection: a name node around the bare string of the name.
  NameNode* field(const char16_t* text, int32_t start, int32_t end) {
    // The location sits on the inner string and the name node has none. The expected [":str",
    // "8-9", "a"] of a selection takes its range from that string.
    return make<NameNode>(at(make<StringNode>(text), start, end), nullptr);
  }
  // The range is that of the whole operation, from the start of the left operand to the end of the
  // right one. It is the location a refused operator reports, so it has to differ from the
  // operands' ranges for a test to tell them apart.
  BinaryOpNode* bin(const BinaryOpIdentifier& id, AstNode* lhs, AstNode* rhs, int32_t start, int32_t end) {
    return at(make<BinaryOpNode>(id, lhs, rhs), start, end);
  }
  // a.b (or a[x]) closed by the null-safe wrapper, as the grammar wraps every chain.
  NullSafeNode* select(const BinaryOpIdentifier& id, AstNode* lhs, AstNode* rhs, int32_t start, int32_t end) {
    // Only the operator inside gets a location. The wrapper leaves no trace in the QXL, so the
    // expected text of a selection is the text of its operator.
    return make<NullSafeNode>(bin(id, lhs, rhs, start, end));
  }
  // The range covers the callee and the closing parenthesis. The callee has its own range, which
  // is the one quoted when the function is unknown or not mapped.
  FunctionCallNode* call(AstNode* callee, NodeList args, int32_t start, int32_t end) {
    return at(make<FunctionCallNode>(callee, make<FunctionCallParametersNode>(std::move(args))), start, end);
  }
  // QXL has no form for objects, so this builder serves as an operand that is certain to fail.
  // With no members it prints as {}, which keeps the expected messages short.
  ObjectNode* object(NodeList members, int32_t start, int32_t end) {
    return at(make<ObjectNode>(std::move(members)), start, end);
  }
  KeyValuePairNode* pair(const char16_t* key, AstNode* value) {
    return make<KeyValuePairNode>(make<KeyNode>(make<StringNode>(key), nullptr, nullptr), value);
  }
  // The directive gets the location and the name inside it does not, since the header error quotes
  // the directive's range. Whether the directive is accepted depends on its name being in the
  // inputs list.
  InputDirective* input(const char16_t* text, int32_t start, int32_t end) {
    return at(make<InputDirective>(name(text), nullptr, nullptr, std::nullopt, nullptr, CodeAnnotations{}),
              start, end);
  }

  // Written in parentheses spanning start..end.
  template <class T> T* enclosed(T* node, int32_t start, int32_t end) {
    // The parentheses' range is stored apart from the node's own. An addition at 2-7 in
    // parentheses at 1-8 is still reported at 2-7, while the source printer uses the mark to write
    // the parentheses back, as in ((x) -> x)(1).
    node->annotate(make<marks::EnclosedMarkAnnotation>(*loc(start, end)));
    return node;
  }

  // ---- translation ----
  // The script: the given directives after the import of zr::Core that the pipeline injects.
  IsmeralCompilationResult translate(AstNode* body, std::vector<DirectiveNode*> directives = {}) {
    // The vector is a copy, so adding the import leaves the caller's list as it was and a table
    // row can be used again. Imports are accepted in the header, so this one adds no line to the
    // invalid directive message.
    directives.insert(directives.begin(), importStar(u"zr::Core"));
    return translateScript(*doc(std::move(directives), body), mappings, inputs, script, arena);
  }

  // The comparison covers the whole text, so spacing, order of operands and locations all count.
  // The assertion that stops this helper does not stop the test that called it: a loop over a
  // table goes on with its next row.
  void expectQxl(AstNode* body, const std::string& expected, std::vector<DirectiveNode*> directives = {}) {
    IsmeralCompilationResult result = translate(body, std::move(directives));
    // Success has to be established before the expression is read, because qxlExpression throws on
    // a failed result. The streamed message is evaluated only when the assertion fails, which is
    // when there is an error to take the front of.
    ASSERT_TRUE(result.success()) << u8(result.errors().front().message);
    EXPECT_EQ(u8(result.qxlExpression()), expected);
  }
  // A failure holds exactly one error: the message, with the unknown location.
  void expectFailure(AstNode* body, const std::string& message, std::vector<DirectiveNode*> directives = {}) {
    IsmeralCompilationResult result = translate(body, std::move(directives));
    // The mirror image of the check in expectQxl: the expression is read for the message only if
    // the translation unexpectedly succeeded, so the read cannot throw.
    ASSERT_FALSE(result.success()) << u8(result.qxlExpression());
    // Fatal, because the next lines index the first error and would read past the end of an empty
    // list.
    ASSERT_EQ(result.errors().size(), 1u);
    EXPECT_EQ(u8(result.errors()[0].message), message);
    // The position appears only within the message text. The error's own location field stays
    // unknown even for nodes that have a range.
    EXPECT_EQ(result.errors()[0].location, parser::location::TarnelLocation::unknown());
  }

  // Keyed by fully qualified name. The test framework builds a new fixture for each test, so
  // entries a test adds or replaces do not reach the others.
  FunctionMappings mappings;
  // The names an input directive may declare. References in the body are not checked against it:
  // a, b or x translate although only payload is listed.
  std::vector<utils::Text> inputs{u"payload"};
};

// Every operator identity: the nine QXL has come out under their QXL operator, after both operands;
// every other one fails naming its display name and the operator node's location.
TEST_F(IsmeralCompilerTest, OperatorTable) {
  // One row holds an operator identity by reference and its QXL spelling. The null pointer selects
  // the failure branch of the loop, so a newly supported operator needs only its spelling here.
  struct BinaryCase {
    const BinaryOpIdentifier& id;
    const char* qxl; // null: not allowed
  };
  // Seven distinct spellings would not be enough to tell the rows apart by output alone: the value
  // selector and the dynamic selector both come out as ".". Rows with null must fail even though
  // both of their operands can be translated.
  const BinaryCase binaries[] = {
      {AdditionOpId, nullptr},
      {SubtractionOpId, nullptr},
      {MultiplicationOpId, nullptr},
      {DivisionOpId, nullptr},
      {RightShiftOpId, nullptr},
      {LeftShiftOpId, nullptr},
      {EqOpId, "=="},
      {NotEqOpId, "!="},
      {SimilarOpId, nullptr},
      {GreaterThanOpId, ">"},
      {LessThanOpId, "<"},
      {GreaterOrEqualThanOpId, ">="},
      {LessOrEqualThanOpId, "<="},
      {IsOpId, nullptr},
      {AsOpId, nullptr},
      {MetadataInjectorOpId, nullptr},
      {ValueSelectorOpId, "."},
      {MultiValueSelectorOpId, nullptr},
      {AttributeValueSelectorOpId, nullptr},
      {MultiAttributeValueSelectorOpId, nullptr},
      {SchemaValueSelectorOpId, nullptr},
      {ObjectKeyValueSelectorOpId, nullptr},
      {DynamicSelectorOpId, "."},
      {FilterSelectorOpId, nullptr},
      {RangeSelectorOpId, nullptr},
  };
  for (const BinaryCase& c : binaries) {
    // A failed check is reported inside the shared helper, at the same place for each row. The
    // trace adds the operator's name, which says which row it was.
    SCOPED_TRACE(u8(c.id.name()));
    // Both operands are plain references that translate, so a failure can come only from the
    // operator. The gap between 7 and 11 gives the three ranges 0-7, 11-12 and 0-12, and a mix-up
    // among them would show.
    AstNode* node = bin(c.id, ref(u"payload", 0, 7), ref(u"b", 11, 12), 0, 12);
    if (c.qxl != nullptr) {
      expectQxl(node, "[\"" + std::string(c.qxl) +
                          R"(", "0-12", [":ref", "0-7", "payload"], [":ref", "11-12", "b"]])");
    } else {
      expectFailure(node, "Operation `" + u8(c.id.name()) + "` is not allowed. Error at location 0-12");
    }
  }

  struct UnaryCase {
    const UnaryOpIdentifier& id;
    const char* qxl;
  };
  // Of these six only the logical not has a QXL form. Numeric negation is refused, so a negative
  // number written with a unary minus does not translate.
  const UnaryCase unaries[] = {
      {MinusOpId, nullptr},
      {NotOpId, "!"},
      {AllAttributesSelectorOpId, nullptr},
      {AllSchemaSelectorOpId, nullptr},
      {NamespaceSelectorOpId, nullptr},
      {DescendantsSelectorOpId, nullptr},
  };
  for (const UnaryCase& c : unaries) {
    SCOPED_TRACE(u8(c.id.name()));
    // The ranges match source such as "not a": the operator starts at 0 and its operand at 4, so
    // the expected text is ["!", "0-5", [":ref", "4-5", "a"]].
    AstNode* node = at(make<UnaryOpNode>(c.id, ref(u"a", 4, 5)), 0, 5);
    if (c.qxl != nullptr) {
      expectQxl(node, "[\"" + std::string(c.qxl) + R"(", "0-5", [":ref", "4-5", "a"]])");
    } else {
      expectFailure(node, "Operation `" + u8(c.id.name()) + "` is not allowed. Error at location 0-5");
    }
  }
}

TEST_F(IsmeralCompilerTest, IdentityQueries) {
  // Operators are looked up by their display names, which for the selectors are words. Both
  // selector names lead to the same QXL operator.
  EXPECT_EQ(u8(IsmeralCompiler::qxlOperationId(u"Value Selector")), ".");
  EXPECT_EQ(u8(IsmeralCompiler::qxlOperationId(u"Dynamic Selector")), ".");
  EXPECT_EQ(u8(IsmeralCompiler::qxlOperationId(u"not")), "!");
  EXPECT_EQ(u8(IsmeralCompiler::qxlOperationId(u">=")), ">=");
  // An operator without a QXL spelling comes back unchanged instead of failing. The result
  // therefore says nothing about whether the operation is permitted; that is what
  // isAllowedOperation answers.
  EXPECT_EQ(u8(IsmeralCompiler::qxlOperationId(u"+")), "+");
  // The question is put in display names, not QXL spellings, which is why "." is refused below
  // although two selectors are written that way.
  EXPECT_TRUE(IsmeralCompiler::isAllowedOperation(u"<="));
  EXPECT_FALSE(IsmeralCompiler::isAllowedOperation(u"Not")); // exact, case-sensitive
  EXPECT_FALSE(IsmeralCompiler::isAllowedOperation(u"."));
}

// Leaves write a tag, a location and their text. References and numbers keep the source text
// untouched, so even a qualified name that no module defines passes; only a call's callee is
// resolved. Strings are the exception: their escapes are read and then written again by QXL's
// rules.
TEST_F(IsmeralCompilerTest, LiteralsAndReferences) {
  struct Case {
    const char* label;
    AstNode* node;
    const char* qxl;
  };
  const Case cases[] = {
      {"input reference", ref(u"payload", 3, 10), R"([":ref", "3-10", "payload"])"},
      {"qualified name as written, not resolved", ref(u"zr::Core::nothing", 0, 17),
       R"([":ref", "0-17", "zr::Core::nothing"])"},
      {"implicit parameter", ref(u"$", 0, 1), R"([":ref", "0-1", "$"])"},
      {"no location", ref(u"payload"), R"([":ref", "0-0", "payload"])"},
      {"number", num(u"1.50", 2, 6), R"([":nbr", "2-6", "1.50"])"},
      {"true", at(make<BooleanNode>(u"true"), 0, 4), R"([":bool", "0-4", "true"])"},
      {"false", at(make<BooleanNode>(u"false"), 0, 5), R"([":bool", "0-5", "false"])"},
      {"local date", at(make<LocalDateNode>(u"2020-01-31"), 0, 12), R"([":ldate", "0-12", "2020-01-31"])"},
      {"local time", at(make<LocalTimeNode>(u"10:15:00"), 0, 10), R"([":ltime", "0-10", "10:15:00"])"},
      {"time", at(make<TimeNode>(u"10:15:00Z"), 0, 11), R"([":time", "0-11", "10:15:00Z"])"},
      {"local date-time", at(make<LocalDateTimeNode>(u"2020-01-31T10:15:00"), 0, 21),
       R"([":ldatetime", "0-21", "2020-01-31T10:15:00"])"},
      {"date-time", at(make<DateTimeNode>(u"2020-01-31T10:15:00+01:00"), 0, 27),
       R"([":datetime", "0-27", "2020-01-31T10:15:00+01:00"])"},
      {"string", str(u"abc", 0, 5), R"([":str", "0-5", "abc"])"},
      {"empty string", str(u"", 0, 2), R"([":str", "0-2", ""])"},
      {"escaped tab", str(u"a\\tb", 0, 6), R"([":str", "0-6", "a\tb"])"},
      {"typed tab", str(u"a\tb", 0, 5), R"([":str", "0-5", "a\tb"])"},
      {"accented letter unchanged", str(u"caf\u00e9", 0, 6), "[\":str\", \"0-6\", \"caf\u00e9\"]"},
      {"escaped double quote stays escaped", str(u"a\\\"b", 0, 6), R"([":str", "0-6", "a\"b"])"},
      {"bare double quote in single quotes", str(u"a\"b", 0, 5, u'\''), R"([":str", "0-5", "a\"b"])"},
      {"escaped single quote loses its backslash", str(u"a\\'b", 0, 6, u'\''), R"([":str", "0-6", "a'b"])"},
      {"backslash before a single quote in double quotes", str(u"a\\'b", 0, 6),
       R"([":str", "0-6", "a\\'b"])"},
      {"invisible character by escape", str(u"\\u00AD", 0, 8), R"([":str", "0-8", "\u00ad"])"},
      {"printable character by escape", str(u"\\u0041", 0, 8), R"([":str", "0-8", "A"])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    expectQxl(c.node, c.qxl);
  }
}

// Location texts at every digit count an offset can have, the digits written in one piece with
// the tag.
TEST_F(IsmeralCompilerTest, LocationsOfEveryMagnitude) {
  // The pairs cross powers of ten, where a wrong digit count would cut or pad the text: 9-10 goes
  // from one digit to two, 999-1000 from three to four. The last row ends at the largest int32_t,
  // 2147483647, so counting digits must not overflow.
  const struct {
    int32_t start;
    int32_t end;
    const char* text;
  } cases[] = {{0, 9, "0-9"},
               {9, 10, "9-10"},
               {99, 100, "99-100"},
               {999, 1000, "999-1000"},
               {9999, 10000, "9999-10000"},
               {99999, 1000000, "99999-1000000"},
               {12345678, 123456789, "12345678-123456789"},
               {1000000000, 2147483647, "1000000000-2147483647"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Checks the location behind a literal's tag; the comparison after it checks the same range
    // behind an operator.
    expectQxl(num(u"7", c.start, c.end), std::string(R"([":nbr", ")") + c.text + R"(", "7"])");
    // The right operand has the empty range end-end, so both of its numbers have the same width.
    // For 9 and 10 the operands are [":nbr", "9-10", "1"] and [":nbr", "10-10", "2"].
    expectQxl(bin(EqOpId, num(u"1", c.start, c.end), num(u"2", c.end, c.end), c.start, c.end),
              std::string(R"(["==", ")") + c.text + R"(", [":nbr", ")" + c.text + R"(", "1"], [":nbr", ")" +
                  std::to_string(c.end) + "-" + std::to_string(c.end) + R"(", "2"]])");
  }
}

// An operator met again in the same translation comes out the same, and one QXL does not have
// fails at its first occurrence even after allowed ones.
TEST_F(IsmeralCompilerTest, OperatorsMetAgainInOneTranslation) {
  // Two comparisons and two negations under one array, so each operator is met a second time
  // within one translation. Differing operands and ranges show that only the operator is shared
  // between the occurrences.
  auto* allowed = at(make<ArrayNode>(NodeList{bin(EqOpId, ref(u"a", 1, 2), num(u"1", 6, 7), 1, 7),
                                              bin(EqOpId, ref(u"b", 9, 10), num(u"2", 14, 15), 9, 15),
                                              at(make<UnaryOpNode>(NotOpId, ref(u"c", 18, 19)), 17, 19),
                                              at(make<UnaryOpNode>(NotOpId, ref(u"d", 22, 23)), 21, 23)}),
                     0, 24);
  expectQxl(
      allowed,
      R"([":array", "0-24", ["==", "1-7", [":ref", "1-2", "a"], [":nbr", "6-7", "1"]], )"
      R"(["==", "9-15", [":ref", "9-10", "b"], [":nbr", "14-15", "2"]], ["!", "17-19", [":ref", "18-19", "c"]], )"
      R"(["!", "21-23", [":ref", "22-23", "d"]]])");
  // The allowed comparison comes first and two additions follow. The message must name 9-14, the
  // first addition, and not 16-21.
  auto* refused =
      at(make<ArrayNode>(NodeList{bin(EqOpId, ref(u"a", 1, 2), num(u"1", 6, 7), 1, 7),
                                  bin(AdditionOpId, ref(u"b", 9, 10), num(u"2", 13, 14), 9, 14),
                                  bin(AdditionOpId, ref(u"c", 16, 17), num(u"3", 20, 21), 16, 21)}),
         0, 22);
  expectFailure(refused, "Operation `+` is not allowed. Error at location 9-14");
}

// Below an operator QXL does not have, the operands are still translated in order: the first
// failure among them comes before the operator's own, an inner refused operator fails before the
// outer one, and conditionals, strings and calls inside it (or around it) end the same way.
TEST_F(IsmeralCompilerTest, RefusedOperatorsFailAfterTheirOperands) {
  struct Case {
    const char* label;
    AstNode* node;
    const char* message;
  };
  // Start of a sum as it would be typed on one line, "0 + 1 + 1 ...": each further term takes four
  // characters.
  AstNode* longLine = num(u"0", 0, 1);
  // Term i sits at 4i, and the sum up to it spans 0 to 4i + 1. The tree leans left, so the first
  // addition, at 0-5, is the innermost node, and the last one spans 0-40001. Since operands are
  // translated before their operator is refused, the error names 0-5.
  for (int32_t i = 1; i <= 10000; ++i)
    longLine = bin(AdditionOpId, longLine, num(u"1", 4 * i, 4 * i + 1), 0, 4 * i + 1);
  // Wherever two things could fail, the row pins which one wins. The bad escape and the unmapped
  // lower are reported instead of the addition around them; in the negated sum, the addition at
  // 2-7 is reported instead of the minus at 0-8. In the first row both conditionals translate, so
  // the addition itself is left to fail.
  const Case cases[] = {
      {"conditionals in both operands",
       bin(AdditionOpId, at(make<IfNode>(str(u"a", 7, 10), ref(u"c", 4, 5), str(u"b", 16, 19)), 0, 19),
           at(make<IfNode>(num(u"1", 29, 30), ref(u"d", 26, 27), num(u"2", 36, 37)), 22, 37), 0, 37),
       "Operation `+` is not allowed. Error at location 0-37"},
      {"an operand's bad escape first", bin(AdditionOpId, ref(u"x", 0, 1), str(u"\\ug", 4, 8), 0, 8),
       "Invalid 'Unicode' escape expression `\\ug` at text `\\ug`."},
      {"an operand's unmapped call first",
       bin(AdditionOpId, call(ref(u"lower", 0, 5), {str(u"x", 6, 9)}, 0, 10), num(u"1", 13, 14), 0, 14),
       "Function `lower` is not allowed. Error at location 0-5"},
      {"the inner refused operator first",
       at(make<UnaryOpNode>(MinusOpId,
                            enclosed(bin(AdditionOpId, ref(u"a", 2, 3), ref(u"b", 6, 7), 2, 7), 1, 8)),
          0, 8),
       "Operation `+` is not allowed. Error at location 2-7"},
      {"in the branch of a conditional",
       at(make<IfNode>(bin(MultiplicationOpId, ref(u"a", 7, 8), num(u"2", 11, 12), 7, 12), ref(u"c", 4, 5),
                       num(u"1", 18, 19)),
          0, 19),
       "Operation `*` is not allowed. Error at location 7-12"},
      {"after an allowed sibling, in an array",
       at(make<ArrayNode>(
              NodeList{at(make<IfNode>(num(u"1", 7, 8), ref(u"c", 4, 5), num(u"2", 14, 15)), 1, 15),
                       bin(SubtractionOpId, str(u"s", 17, 20), num(u"1", 23, 24), 17, 24)}),
          0, 25),
       "Operation `-` is not allowed. Error at location 17-24"},
      {"the first of a long line", longLine, "Operation `+` is not allowed. Error at location 0-5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    expectFailure(c.node, c.message);
  }
}

TEST_F(IsmeralCompilerTest, MalformedUnicodeEscapeFailsWithTheEscapeMessage) {
  expectFailure(str(u"ab\\uzz12", 0, 10),
                "Invalid 'Unicode' escape expression `\\uzz12` at text `ab\\uzz12`.");
  // Inside an array it is a failure of an operand: the same one message.
  expectFailure(at(make<ArrayNode>(NodeList{num(u"1", 1, 2), str(u"\\ug", 4, 8)}), 0, 9),
                "Invalid 'Unicode' escape expression `\\ug` at text `\\ug`.");
}

TEST_F(IsmeralCompilerTest, ConnectivesConditionalsDefaultAndArrays) {
  // The expected text shows what the tree does not: "and" and "or" become && and ||, and a
  // conditional moves its condition to the front.
  struct Case {
    const char* label;
    AstNode* node;
    const char* qxl;
  };
  // The constructor takes the branch, the condition and the else part, in that order, while the
  // offsets follow the source, where the condition comes first. With c1 at 4-6 and the inner
  // conditionals at 11-28 and 36-53, an operand written in the wrong place is visible from its
  // range alone.
  auto* nestedIf =
      at(make<IfNode>(at(make<IfNode>(ref(u"x", 20, 21), ref(u"c2", 15, 17), ref(u"y", 27, 28)), 11, 28),
                      ref(u"c1", 4, 6),
                      at(make<IfNode>(num(u"1", 45, 46), ref(u"c3", 40, 42), num(u"2", 52, 53)), 36, 53)),
         0, 53);
  // An empty array is a tag and a location with no comma after them, and the one nested in another
  // array, built without a location, gets "0-0". The last row shows a comparison written whole
  // inside the negation, with no mark for parentheses.
  const Case cases[] = {
      {"and", at(make<AndNode>(ref(u"a", 0, 1), ref(u"b", 6, 7)), 0, 7),
       R"(["&&", "0-7", [":ref", "0-1", "a"], [":ref", "6-7", "b"]])"},
      {"or", at(make<OrNode>(ref(u"a", 0, 1), ref(u"b", 5, 6)), 0, 6),
       R"(["||", "0-6", [":ref", "0-1", "a"], [":ref", "5-6", "b"]])"},
      {"default", at(make<DefaultNode>(ref(u"a", 0, 1), num(u"1", 10, 11)), 0, 11),
       R"([":default", "0-11", [":ref", "0-1", "a"], [":nbr", "10-11", "1"]])"},
      {"if lists the condition first",
       at(make<IfNode>(ref(u"b", 7, 8), ref(u"a", 4, 5), ref(u"c", 14, 15)), 0, 15),
       R"([":if", "0-15", [":ref", "4-5", "a"], [":ref", "7-8", "b"], [":ref", "14-15", "c"]])"},
      {"ifs nested in both branches", nestedIf,
       R"([":if", "0-53", [":ref", "4-6", "c1"], [":if", "11-28", [":ref", "15-17", "c2"], [":ref", "20-21", "x"], )"
       R"([":ref", "27-28", "y"]], [":if", "36-53", [":ref", "40-42", "c3"], [":nbr", "45-46", "1"], [":nbr", "52-53", "2"]]])"},
      {"empty array", at(make<ArrayNode>(NodeList{}), 0, 2), R"([":array", "0-2"])"},
      {"array",
       at(make<ArrayNode>(NodeList{num(u"1", 1, 2), str(u"x", 4, 7), make<ArrayNode>(NodeList{})}), 0, 12),
       R"([":array", "0-12", [":nbr", "1-2", "1"], [":str", "4-7", "x"], [":array", "0-0"]])"},
      {"not over a comparison",
       at(make<UnaryOpNode>(NotOpId, bin(EqOpId, ref(u"a", 4, 5), num(u"1", 9, 10), 4, 10)), 0, 10),
       R"(["!", "0-10", ["==", "4-10", [":ref", "4-5", "a"], [":nbr", "9-10", "1"]]])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    expectQxl(c.node, c.qxl);
  }
}

TEST_F(IsmeralCompilerTest, Selections) {
  // Field names come out as strings, whereas an index keeps the form of its expression, so a.b
  // holds a :str and a[i] a :ref.
  struct Case {
    const char* label;
    AstNode* node;
    const char* qxl;
  };
  // payload.a.b: the chain nests to the left, the wrapper closes it once.
  auto* chain = make<NullSafeNode>(bin(ValueSelectorOpId,
                                       bin(ValueSelectorOpId, ref(u"payload", 0, 7), field(u"a", 8, 9), 0, 9),
                                       field(u"b", 10, 11), 0, 11));
  // Only the local name carries a range, 11-12. The prefix is dropped from the output without an
  // error.
  auto* namespaced = make<NameNode>(at(make<StringNode>(u"a"), 11, 12), make<NamespaceNode>(name(u"ns")));
  // A chain ending in ! comes out like any other selection. The missing field name is the
  // surprising row: the selection succeeds with an empty string at "0-0", whereas a missing
  // expression elsewhere is a failure.
  const Case cases[] = {
      {"field", select(ValueSelectorOpId, ref(u"payload", 0, 7), field(u"a", 8, 9), 0, 9),
       R"([".", "0-9", [":ref", "0-7", "payload"], [":str", "8-9", "a"]])"},
      {"chain", chain,
       R"([".", "0-11", [".", "0-9", [":ref", "0-7", "payload"], [":str", "8-9", "a"]], [":str", "10-11", "b"]])"},
      {"index", select(DynamicSelectorOpId, ref(u"a", 0, 1), num(u"0", 2, 3), 0, 4),
       R"([".", "0-4", [":ref", "0-1", "a"], [":nbr", "2-3", "0"]])"},
      {"index by expression", select(DynamicSelectorOpId, ref(u"a", 0, 1), ref(u"i", 2, 3), 0, 4),
       R"([".", "0-4", [":ref", "0-1", "a"], [":ref", "2-3", "i"]])"},
      {"chain ending in !",
       make<NullUnSafeNode>(bin(ValueSelectorOpId, ref(u"a", 0, 1), field(u"b", 2, 3), 0, 3)),
       R"([".", "0-3", [":ref", "0-1", "a"], [":str", "2-3", "b"]])"},
      {"namespace prefix ignored", select(ValueSelectorOpId, ref(u"a", 0, 1), namespaced, 0, 12),
       R"([".", "0-12", [":ref", "0-1", "a"], [":str", "11-12", "a"]])"},
      {"missing field name",
       select(ValueSelectorOpId, ref(u"a", 0, 1), make<MissingKeySelector>(u"Missing key"), 0, 2),
       R"([".", "0-2", [":ref", "0-1", "a"], [":str", "0-0", ""]])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    expectQxl(c.node, c.qxl);
  }
}

TEST_F(IsmeralCompilerTest, Calls) {
  mappings.put(u"upper", u"byWrittenName"); // never matches: keys are fully qualified names
  // Maps lower for this test alone, to a name holding a quote and a backslash. Both must be
  // escaped in the output, which reads to\"Lower\\, or the QXL string would end early.
  mappings.put(u"zr::Core::lower", u"to\"Lower\\");
  struct Case {
    const char* label;
    AstNode* node;
    const char* qxl;
  };
  // Built as an ordinary call, then given type parameters, as the builder has no argument for
  // them. The result has to equal that of a plain upper call.
  auto* typed = call(ref(u"upper", 0, 5), {str(u"x", 12, 15)}, 0, 16);
  typed->typeParameters = make<TypeParametersApplicationListNode>(TypeNodeList{typeRef(u"String")});
  // The callee keeps its source range and loses its source text: zr::Core::upper at 0-15 is
  // written as [":ref", "0-15", "toUpper"]. Short and qualified spellings reach the same mapping
  // because the lookup uses the resolved name.
  const Case cases[] = {
      {"mapped call", call(ref(u"upper", 0, 5), {str(u"x", 6, 9)}, 0, 10),
       R"([":apply", "0-10", [":ref", "0-5", "toUpper"], [":str", "6-9", "x"]])"},
      {"no arguments", call(ref(u"now", 0, 3), {}, 0, 5), R"([":apply", "0-5", [":ref", "0-3", "qxlNow"]])"},
      {"fully qualified callee", call(ref(u"zr::Core::upper", 0, 15), {ref(u"payload", 16, 23)}, 0, 24),
       R"([":apply", "0-24", [":ref", "0-15", "toUpper"], [":ref", "16-23", "payload"]])"},
      {"mapped name written as stored, escaped", call(ref(u"lower", 0, 5), {str(u"x", 6, 9)}, 0, 10),
       R"([":apply", "0-10", [":ref", "0-5", "to\"Lower\\"], [":str", "6-9", "x"]])"},
      {"type arguments ignored", typed,
       R"([":apply", "0-16", [":ref", "0-5", "toUpper"], [":str", "12-15", "x"]])"},
      {"nested calls", call(ref(u"upper", 0, 5), {call(ref(u"now", 6, 9), {}, 6, 11)}, 0, 12),
       R"([":apply", "0-12", [":ref", "0-5", "toUpper"], [":apply", "6-11", [":ref", "6-9", "qxlNow"]]])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    expectQxl(c.node, c.qxl);
  }
}

// A call put into the tree after its node-to-scope map was built (as the phases after the scope
// phase may add nodes) still resolves: the map is built again over the tree as it stands.
TEST_F(IsmeralCompilerTest, ACallAddedAfterTheScopeMapWasBuiltResolves) {
  // Starts with two numbers, so nothing in the first tree needs resolving. Its range stays 0-6
  // after the right side is replaced by a call ending at 15, and the expected text shows the
  // stored range, not a recomputed one.
  BinaryOpNode* comparison = bin(EqOpId, num(u"1", 0, 1), num(u"2", 5, 6), 0, 6);
  // The import is written out because this test bypasses translate, which would otherwise add it.
  // Without it the short name upper would not resolve.
  DocumentNode* document = doc({importStar(u"zr::Core")}, comparison);
  scope::VariableScope* root = scope::ScopeFactory(script, arena).create(document);
  const scope::ScopesNavigator navigator(*root);
  // Asking for a scope forces the map into existence before the tree changes. Without this call
  // the map might first be built after the change, and the test would pass without proving
  // anything.
  ASSERT_NE(navigator.scopeOf(comparison), nullptr); // the map is built now
  // The new call and its callee are unknown to the map just built, so looking up the callee's
  // scope has to cope with a node it has not seen.
  comparison->rhs = call(ref(u"upper", 5, 10), {str(u"x", 11, 14)}, 5, 15);
  // Uses the overload that takes a ready navigator, so the translation works with the outdated map
  // and not with a new scope tree.
  IsmeralCompilationResult result = translateScript(*document, mappings, inputs, navigator);
  ASSERT_TRUE(result.success()) << u8(result.errors().front().message);
  EXPECT_EQ(
      u8(result.qxlExpression()),
      R"(["==", "0-6", [":nbr", "0-1", "1"], [":apply", "5-15", [":ref", "5-10", "toUpper"], [":str", "11-14", "x"]]])");
}

TEST_F(IsmeralCompilerTest, CallFailures) {
  // Present to show that an entry under the short name does no harm: upper still passes through
  // its qualified entry, and only its second argument fails.
  mappings.put(u"upper", u"byWrittenName");
  struct Case {
    const char* label;
    AstNode* node;
    const char* message;
  };
  // Callee errors quote the name as written and the callee's range, 2-7 and not the call's 2-12.
  // When the callee is not a plain reference there is no name to look up, so the whole call is
  // printed and located instead. In the row with three arguments, a translates, {} at 9-11 fails,
  // and the null after it is never reported.
  const Case cases[] = {
      {"resolves, not mapped", call(ref(u"lower", 2, 7), {str(u"x", 8, 11)}, 2, 12),
       "Function `lower` is not allowed. Error at location 2-7"},
      {"does not resolve", call(ref(u"nope", 0, 4), {num(u"1", 5, 6)}, 0, 7),
       "Unable to resolve reference of: `nope`. Error at location 0-4"},
      {"unknown module", call(ref(u"zr::Nothing::f", 0, 14), {}, 0, 16),
       "Unable to resolve reference of: `zr::Nothing::f`. Error at location 0-14"},
      // The callee is checked before any argument is translated...
      {"callee before arguments", call(ref(u"nope", 0, 4), {object({}, 5, 7)}, 0, 8),
       "Unable to resolve reference of: `nope`. Error at location 0-4"},
      // ...and the arguments, once it passed, left to right.
      {"first bad argument",
       call(ref(u"upper", 0, 5), {ref(u"a", 6, 7), object({}, 9, 11), make<NullNode>()}, 0, 18),
       "Unable to compile: {} to QXL. Error at location 9-11"},
      {"callee that is a selection",
       call(select(ValueSelectorOpId, ref(u"m", 0, 1), field(u"f", 2, 3), 0, 3), {num(u"1", 4, 5)}, 0, 6),
       "Unable to compile: m.f(1) to QXL. Error at location 0-6"},
      {"callee that is a lambda in parentheses",
       call(enclosed(at(lambda({param(u"x")}, ref(u"x")), 1, 9), 0, 10), {num(u"1", 11, 12)}, 0, 13),
       "Unable to compile: ((x) -> x)(1) to QXL. Error at location 0-13"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    expectFailure(c.node, c.message);
  }
}

// Constructs QXL has no form for fail quoting the fragment as the source printer writes it.
TEST_F(IsmeralCompilerTest, UntranslatableConstructsQuoteTheirSource) {
  // A string with an embedded expression; the annotation on b makes the printer write it as $(b).
  auto* interpolated = at(
      make<StringInterpolationNode>(NodeList{
          make<StringNode>(u"a"), ref(u"b")->annotate(make<marks::InterpolationExpressionAnnotation>(true))}),
      0, 7);
  // The printer takes the surrounding quote from this mark: a double quote here, a back-tick for
  // the next string.
  interpolated->annotate(make<marks::QuotedStringAnnotation>(u'"'));
  // Holds plain text only and is refused all the same, so it is the kind of node that decides, not
  // whether an expression is embedded.
  auto* backTick = at(make<StringInterpolationNode>(NodeList{make<StringNode>(u"x")}), 0, 3);
  backTick->annotate(make<marks::QuotedStringAnnotation>(u'`'));
  struct Case {
    const char* label;
    AstNode* node;
    const char* message;
  };
  // The messages contain the printer's exact layout, line breaks included, so a change in how
  // objects or unless are printed shows up here. A refused construct is not entered first: the
  // lambda's body holds an addition, yet the lambda at 0-12 is named. A missing expression prints
  // as nothing, which leaves two spaces in a row in the message.
  const Case cases[] = {
      {"null", at(make<NullNode>(), 3, 7), "Unable to compile: null to QXL. Error at location 3-7"},
      {"object", object({pair(u"a", num(u"1", 4, 5))}, 0, 6),
       "Unable to compile: {\n  a: 1\n} to QXL. Error at location 0-6"},
      {"lambda",
       at(lambda({param(u"x")}, bin(AdditionOpId, ref(u"x", 7, 8), num(u"1", 11, 12), 7, 12)), 0, 12),
       "Unable to compile: (x) -> x + 1 to QXL. Error at location 0-12"},
      {"unless", at(make<UnlessNode>(num(u"1", 12, 13), ref(u"c", 8, 9), num(u"2", 19, 20)), 0, 20),
       "Unable to compile: unless (c)\n\n  1\nelse\n  2 to QXL. Error at location 0-20"},
      {"interpolation", interpolated, "Unable to compile: \"a$(b)\" to QXL. Error at location 0-7"},
      {"back-tick string", backTick, "Unable to compile: `x` to QXL. Error at location 0-3"},
      {"time zone", at(make<TimeZoneNode>(u"-03:00"), 0, 8),
       "Unable to compile: |-03:00| to QXL. Error at location 0-8"},
      {"period", at(make<PeriodNode>(u"P1D"), 0, 5),
       "Unable to compile: |P1D| to QXL. Error at location 0-5"},
      {"regex", at(make<RegexNode>(u"a+"), 0, 4), "Unable to compile: /a+/ to QXL. Error at location 0-4"},
      {"chain ending in ?",
       at(make<ExistsSelectorNode>(bin(ValueSelectorOpId, ref(u"a", 0, 1), field(u"b", 2, 3), 0, 3)), 0, 4),
       "Unable to compile: a.b? to QXL. Error at location 0-4"},
      {"conditional element",
       at(make<ArrayNode>(NodeList{at(make<ConditionalNode>(num(u"1", 2, 3), ref(u"c", 9, 10)), 1, 11)}), 0,
          12),
       "Unable to compile: (1) if (c) to QXL. Error at location 1-11"},
      {"placeholder of a missing expression",
       at(make<MissingExpressionErrorAstNode>(u"Missing expression"), 5, 5),
       "Unable to compile:  to QXL. Error at location 5-5"},
      // Operands first: x + {} names the object, not the operator.
      {"operand before operator", bin(AdditionOpId, ref(u"x", 0, 1), object({}, 4, 6), 0, 6),
       "Unable to compile: {} to QXL. Error at location 4-6"},
      // The branch is translated before the condition.
      {"branch before condition",
       at(make<IfNode>(at(make<NullNode>(), 7, 11), object({}, 4, 6), num(u"1", 17, 18)), 0, 18),
       "Unable to compile: null to QXL. Error at location 7-11"},
      {"no location", make<NullNode>(), "Unable to compile: null to QXL. Error at location 0-0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    expectFailure(c.node, c.message);
  }
}

TEST_F(IsmeralCompilerTest, HeaderDirectives) {
  // Builds a new version directive on each use, because it appears in several headers within this
  // test.
  auto version = [&] {
    return at(make<VersionDirective>(make<VersionMajor>(u"2"), make<VersionMinor>(u"0"), CodeAnnotations{}),
              0, 7);
  };
  // A var is refused whatever it holds, so its value does not matter; the range passed in is what
  // the expected lines check.
  auto varDirective = [&](int32_t start, int32_t end) { return at(var(u"v", lit(u"1")), start, end); };
  // A body that translates, so the failures in the table can come only from the header.
  auto* body = ref(u"payload", 60, 67);
  // Ends with a line break, and the directive lines follow it. Several lines are separated by line
  // breaks with none after the last.
  const char* prefix = "Directives are not supported in Ismeral Expression Language. Invalid directives:\n";

  // Allowed: the version, imports (also the injected one) and inputs the host provides.
  expectQxl(body, R"([":ref", "60-67", "payload"])", {version(), input(u"payload", 8, 21), importStar(u"m")});
  // A version directive made by default, without a range given here, is accepted like a written
  // one.
  expectQxl(body, R"([":ref", "60-67", "payload"])", {VersionDirective::createDefault(arena)});

  // Here lines holds only the part after the common prefix, one line per refused directive.
  struct Case {
    const char* label;
    std::vector<DirectiveNode*> directives;
    std::string lines;
  };
  // Refused directives are collected, not reported one at a time: in the last row the two vars and
  // the input other share a single error. The version and the input payload at 18-31 stand between
  // them and are left out.
  const Case cases[] = {
      {"var", {version(), varDirective(8, 17)}, "var. Invalid directive at location 8-17."},
      {"input the host does not provide",
       {input(u"other", 8, 19)},
       "input. Invalid directive at location 8-19."},
      {"fun", {at(fun(u"f", lambda({}, lit(u"1"))), 0, 12)}, "fun. Invalid directive at location 0-12."},
      {"type",
       {at(make<TypeDirective>(name(u"T"), nullptr, typeRef(u"String"), CodeAnnotations{}), 0, 15)},
       "type. Invalid directive at location 0-15."},
      {"ns",
       {at(make<NamespaceDirective>(name(u"x"), make<UriNode>(u"http://x"), CodeAnnotations{}), 0, 14)},
       "ns. Invalid directive at location 0-14."},
      {"output",
       {at(make<OutputDirective>(nullptr, nullptr, std::nullopt, nullptr, CodeAnnotations{}), 0, 6)},
       "output. Invalid directive at location 0-6."},
      {"annotation",
       {at(make<AnnotationDirectiveNode>(
               name(u"A"), make<AnnotationParametersNode>(std::vector<AnnotationParameterNode*>{}),
               CodeAnnotations{}),
           0, 16)},
       "annotation. Invalid directive at location 0-16."},
      {"error directive of error recovery",
       {at(make<ErrorDirectiveNode>(NodeList{}, CodeAnnotations{}), 3, 9)},
       "Error directive node. Invalid directive at location 3-9."},
      {"directive without location", {var(u"v", lit(u"1"))}, "var. Invalid directive at location 0-0."},
      {"every invalid one in header order",
       {version(), varDirective(8, 17), input(u"payload", 18, 31), input(u"other", 32, 43),
        varDirective(44, 53)},
       "var. Invalid directive at location 8-17.\ninput. Invalid directive at location 32-43.\n"
       "var. Invalid directive at location 44-53."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The directive list is copied into the call, so the added import does not end up in the row.
    expectFailure(body, prefix + c.lines, c.directives);
  }
  // The header is checked before the body is looked at.
  expectFailure(at(make<NullNode>(), 60, 64),
                std::string(prefix) + "var. Invalid directive at location 8-17.", {varDirective(8, 17)});
}

TEST_F(IsmeralCompilerTest, InputNamesCompareExactly) {
  // Both host names are near misses, one by its capital and one by a trailing space. The lookup
  // neither folds case nor trims, so the declared payload is refused.
  inputs = {u"Payload", u"payload "};
  expectFailure(ref(u"payload", 20, 27),
                "Directives are not supported in Ismeral Expression Language. Invalid directives:\n"
                "input. Invalid directive at location 0-13.",
                {input(u"payload", 0, 13)});
  // A match in second place counts as well; the assignment replaces the default list completely.
  inputs = {u"a", u"payload"};
  expectQxl(ref(u"payload", 20, 27), R"([":ref", "20-27", "payload"])", {input(u"payload", 0, 13)});
}

// Long input lists are looked up through a set, short ones in place: both compare names exactly.
TEST_F(IsmeralCompilerTest, InputListsOfEveryLengthCompareExactly) {
  for (const size_t length : {size_t{1}, size_t{16}, size_t{17}, size_t{64}}) {
    SCOPED_TRACE(length);
    inputs.clear();
    // Adds length - 1 filler names, in1 onwards, so that with payload the list has exactly the
    // wanted length. For 17 that is in1 to in16 and payload; for 1 there is no filler.
    for (size_t i = 1; i < length; ++i)
      inputs.push_back(u"in" + utils::toText(static_cast<int64_t>(i)));
    // Placed last, so a search that stops short of the end would miss it.
    inputs.push_back(u"payload");
    expectQxl(ref(u"payload", 40, 47), R"([":ref", "40-47", "payload"])", {input(u"payload", 0, 13)});
    // The header declares both spellings. Only Payload at 14-22 is reported, which shows that the
    // exact name is still accepted next to the wrong one.
    expectFailure(ref(u"payload", 40, 47),
                  "Directives are not supported in Ismeral Expression Language. Invalid directives:\n"
                  "input. Invalid directive at location 14-22.",
                  {input(u"payload", 0, 13), input(u"Payload", 14, 22)});
  }
}

// The node translation starts from fails by returning; a failure below one of its operands is
// thrown, carrying the one message to the driver.
TEST_F(IsmeralCompilerTest, OwnFailureReturnsOperandFailureThrows) {
  // The wrapper is translated as if it were the null inside it, so the failure counts as the
  // starting node's own and not as an operand's.
  auto* ownFailure = make<NullSafeNode>(at(make<NullNode>(), 0, 4)); // reached through a wrapper
  auto* operandFailure = at(make<ArrayNode>(NodeList{at(make<NullNode>(), 1, 5)}), 0, 6);
  auto* fine = at(make<ArrayNode>(NodeList{num(u"1", 1, 2)}), 0, 3);
  // Puts the three trees into one document so that a single navigator covers them; compile is then
  // started at each of them separately.
  ArrayNode* all = make<ArrayNode>(NodeList{ownFailure, operandFailure, fine});
  const scope::ScopesNavigator* navigator = scopes(doc({}, all));
  const IsmeralCompiler compiler;

  // The caller sees an ordinary failed result. Reading its expression is an error in its own right
  // and throws std::logic_error.
  IsmeralCompilationResult own = compiler.compile(*ownFailure, mappings, inputs, *navigator);
  ASSERT_FALSE(own.success());
  EXPECT_EQ(u8(own.errors()[0].message), "Unable to compile: null to QXL. Error at location 0-4");
  EXPECT_THROW(own.qxlExpression(), std::logic_error);

  try {
    // The array is the starting node and could be translated; its element cannot. The exception
    // carries the element's range, 1-5, not the array's 0-6.
    compiler.compile(*operandFailure, mappings, inputs, *navigator);
    FAIL() << "expected a CompilationException";
  } catch (const CompilationException& e) {
    EXPECT_EQ(u8(e.message()), "Unable to compile: null to QXL. Error at location 1-5");
  }
  try {
    // The same node that compile answered with a failed result: compileUnsafe returns bare text,
    // so an exception is its only way to report the failure.
    compiler.compileUnsafe(*ownFailure, mappings, inputs, *navigator);
    FAIL() << "expected a CompilationException";
  } catch (const CompilationException& e) {
    EXPECT_EQ(u8(e.message()), "Unable to compile: null to QXL. Error at location 0-4");
  }
  EXPECT_EQ(u8(compiler.compileUnsafe(*fine, mappings, inputs, *navigator)),
            R"([":array", "0-3", [":nbr", "1-2", "1"]])");
}

using korvane::test::runOnSmallStack;

// The walk keeps its own stack: trees 100,000 levels deep translate, or fail at their deepest
// node, on a small thread stack.
TEST_F(IsmeralCompilerTest, DeepTreesOnASmallStack) {
  // Recursion with one call frame per level would run out of a small stack long before this depth.
  constexpr int kDepth = 100000;
  // The expected text is built from two halves: open once per level, the innermost reference, then
  // close once per level. Both must account for whatever a level writes on its side of the nested
  // operand.
  struct Shape {
    const char* what;
    std::function<AstNode*(AstNode*)> wrap;
    std::string open; // what each level writes before its operand
    std::string close;
  };
  // Where the nested node sits decides how the text is split. In the else-if chain it is the last
  // operand, so the condition and the branch belong to open. In the selection chain it is the left
  // operand, so the field name belongs to close.
  const Shape shapes[] = {
      {"not", [&](AstNode* inner) { return make<UnaryOpNode>(NotOpId, inner); }, R"(["!", "0-0", )", "]"},
      {"arrays", [&](AstNode* inner) { return make<ArrayNode>(NodeList{inner}); }, R"([":array", "0-0", )",
       "]"},
      {"else-if chain", [&](AstNode* inner) { return make<IfNode>(lit(u"1"), ref(u"c"), inner); },
       R"([":if", "0-0", [":ref", "0-0", "c"], [":nbr", "0-0", "1"], )", "]"},
      {"selection chain",
       [&](AstNode* inner) {
         return make<BinaryOpNode>(ValueSelectorOpId, inner, make<NameNode>(make<StringNode>(u"f"), nullptr));
       },
       R"([".", "0-0", )", R"(, [":str", "0-0", "f"]])"},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    AstNode* tree = ref(u"payload");
    // The tree is wrapped from the inside out in a loop on the normal stack, so building it needs
    // no depth of its own.
    for (int i = 0; i < kDepth; ++i)
      tree = shape.wrap(tree);
    std::string expected;
    for (int i = 0; i < kDepth; ++i)
      expected += shape.open;
    expected += R"([":ref", "0-0", "payload"])";
    for (int i = 0; i < kDepth; ++i)
      expected += shape.close;
    // Only the translation has to run on the small stack; the expected text is ready beforehand.
    runOnSmallStack([&] {
      IsmeralCompilationResult result = translate(tree);
      ASSERT_TRUE(result.success()) << u8(result.errors().front().message);
      // Compares inside EXPECT_TRUE so that a mismatch does not print both strings. The shortest
      // shape writes 14 characters per level, about 1.4 million in total.
      EXPECT_TRUE(u8(result.qxlExpression()) == expected);
    });
  }

  // A failure at the bottom of a deep tree.
  AstNode* failing = at(make<NullNode>(), 3, 7);
  // The arrays around the null have no location, so the 3-7 in the message can come only from the
  // deepest node.
  for (int i = 0; i < kDepth; ++i)
    failing = make<ArrayNode>(NodeList{failing});
  runOnSmallStack([&] { expectFailure(failing, "Unable to compile: null to QXL. Error at location 3-7"); });
}

// A fragment deeper than the source printer's bound still fails cleanly, naming its location.
TEST_F(IsmeralCompilerTest, FragmentTooDeepToPrint) {
  AstNode* inner = lit(u"1");
  // Goes past the printer's bound by a few levels. Arrays this deep would translate by themselves,
  // so they are placed inside an object below: the object is refused, and printing it for the
  // message is what meets the bound.
  for (int i = 0; i < codegen::CodeGenerator::MAX_NESTING_DEPTH + 5; ++i)
    inner = make<ArrayNode>(NodeList{inner});
  IsmeralCompilationResult result = translate(object({pair(u"a", inner)}, 2, 9));
  ASSERT_FALSE(result.success());
  ASSERT_EQ(result.errors().size(), 1u);
  // With no source to quote, the message names the location first and then the printer's reason.
  // The 1000 is written out here while the loop uses the constant, so the two have to be kept in
  // step.
  EXPECT_EQ(
      u8(result.errors()[0].message),
      "Unable to compile the construct at location 2-9 to QXL: The tree is nested too deeply to be printed as "
      "source (more than 1000 levels)");
}

} // namespace
} // namespace korvane::qxl
