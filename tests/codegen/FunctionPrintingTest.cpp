// Functions, calls, conditionals, blocks, match (cases and shell) and update.
#include "PrinterTestSupport.h"

namespace korvane::codegen::test {
namespace {

using namespace grammar;

// Adds builders for calls, match and update cases, plus settings that differ only in how calls are
// written. Tests combine them with the fixture's node builders and compare whole texts.
class FunctionPrinting : public PrinterFixture {
 protected:
  // Records that the call was written infix. The mark alone does not decide the output: the
  // settings can keep it, ignore it or force the form on an unmarked call.
  FunctionCallNode* infix(FunctionCallNode* node) {
    return marked<marks::InfixNotationFunctionCallAnnotation>(node);
  }
  // Only the first setting varies, so a change of notation between cases cannot come from the
  // other four. Zero is expected to give prefix form even for a marked call.
  CodeGeneratorSettings infixNotation(int32_t value) { return {value, false, true, true, false}; }
  PatternMatcherNode* match(AstNode* lhs, std::vector<PatternExpressionNode*> cases) {
    return make<PatternMatcherNode>(lhs, make<PatternExpressionsNode>(std::move(cases)));
  }
  // The new value comes before the force flag and the condition here, so that those two can be
  // left out. The node's constructor wants them in another order: flag, condition, value.
  UpdateExpressionNode* updateCase(NameIdentifier* value, NameIdentifier* index, UpdateSelectorNode* selector,
                                   AstNode* newValue, bool forceCreate = false,
                                   AstNode* condition = nullptr) {
    return make<UpdateExpressionNode>(value, index, selector, forceCreate, condition, newValue);
  }
};

TEST_F(FunctionPrinting, PrintsCallsInTheirNotation) {
  // A function rather than one shared node, because infix() marks its argument in place: a single
  // tree would carry the mark into the cases that need an unmarked call.
  auto fab = [&] { return call(ref(u"f"), {ref(u"a"), ref(u"b")}); };
  // Infix form has room for one operand on each side of the name, so three arguments stay in
  // parentheses even when infix is always asked for.
  auto* threeArguments = infix(call(ref(u"f"), {ref(u"a"), ref(u"b"), ref(u"c")}));
  // The callee is a selector instead of a plain name, which also keeps the call in prefix form
  // under ALWAYS.
  auto* selectorCallee = infix(call(bin(ValueSelectorOpId, ref(u"m"), field(u"f")), {ref(u"a"), ref(u"b")}));
  // An injected function shows only its body: the call reads a map $ + 1, with no parameter list
  // or arrow. Its case gives no settings, so it also pins what the fixture's default does with a
  // marked call.
  auto* injectedLambda = injected(lambda({param(u"$")}, bin(AdditionOpId, ref(u"$"), num(u"1"))));
  auto* typed =
      make<FunctionCallNode>(ref(u"f"), make<FunctionCallParametersNode>(NodeList{ref(u"a")}),
                             make<TypeParametersApplicationListNode>(TypeNodeList{type(u"String")}));
  // In infix form the type arguments stay attached to the name, between the operands.
  auto* typedInfix = infix(
      make<FunctionCallNode>(ref(u"f"), make<FunctionCallParametersNode>(NodeList{ref(u"a"), ref(u"b")}),
                             make<TypeParametersApplicationListNode>(TypeNodeList{type(u"T")})));
  // The first array holds the bare text pieces, the second the embedded expressions, and the
  // printer alternates between them: a, then $b, then c gives a$bc inside back-ticks.
  auto* tagged = marked<marks::CustomInterpolationAnnotation>(
      call(ref(u"f"), {array({str(u"a", 0), str(u"c", 0)}),
                       array({marked<marks::InterpolationExpressionAnnotation>(ref(u"b"), false)})}));
  expectPrints({
      {"written infix, kept", infix(fab()), u"a f b", infixNotation(InfixOptions::KEEP)},
      {"written prefix, kept", fab(), u"f(a, b)", infixNotation(InfixOptions::KEEP)},
      {"written prefix, always infix", fab(), u"a f b", infixNotation(InfixOptions::ALWAYS)},
      {"never infix", infix(fab()), u"f(a, b)", infixNotation(0)},
      {"three arguments", threeArguments, u"f(a, b, c)", infixNotation(InfixOptions::ALWAYS)},
      {"selector callee", selectorCallee, u"m.f(a, b)", infixNotation(InfixOptions::ALWAYS)},
      {"injected function argument", infix(call(ref(u"map"), {ref(u"a"), injectedLambda})), u"a map $ + 1"},
      {"no arguments", call(ref(u"f"), {}), u"f()"},
      {"type arguments", typed, u"f<String>(a)"},
      {"type arguments infix", typedInfix, u"a f<T> b"},
      {"tagged string", tagged, u"f `a$bc`"},
  });
  // The mark promises the two-array shape used above. A lone string does not have it, so printing
  // must throw instead of producing a text, which is why this stands outside the table.
  auto* badTagged = marked<marks::CustomInterpolationAnnotation>(call(ref(u"f"), {str(u"x")}));
  EXPECT_THROW(print(badTagged), UnsupportedNodeError);
}

TEST_F(FunctionPrinting, PrintsFunctionLiterals) {
  // The constructor order is name, default, type, annotations; the text runs annotations, name,
  // type, default.
  auto* annotated = make<FunctionParameter>(
      name(u"a"), str(u"s"), type(u"String"),
      std::vector<AnnotationNode*>{
          make<AnnotationNode>(name(u"A"), make<AnnotationArgumentsNode>(std::vector<AnnotationArgumentNode*>{
                                               make<AnnotationArgumentNode>(name(u"x"), num(u"1"))}))});
  auto* typeParameters = make<TypeParametersListNode>(
      std::vector<TypeParameterNode*>{make<TypeParameterNode>(name(u"T"), nullptr)});
  // Built directly because the type parameters have to be passed to the constructor. With only $
  // and $$ as parameters, the list and the arrow vanish, but <T> must still appear, straight
  // before the body.
  auto* implicitOnly = make<FunctionNode>(params({param(u"$"), param(u"$$")}),
                                          bin(AdditionOpId, ref(u"$"), ref(u"$$")), nullptr, typeParameters);
  auto* usingBody = make<UsingNode>(make<UsingVariableAssignments>(std::vector<UsingVariableAssignment*>{
                                        make<UsingVariableAssignment>(name(u"y"), num(u"1"))}),
                                    ref(u"y"));
  // An object body opens on the arrow's line, while a function or using body moves to the next one
  // and leaves the blank after the arrow behind. An implicit parameter next to a named one loses
  // its name but keeps its comma, so y is still the second parameter in (, y).
  expectPrints({
      {"one line", lambda({param(u"x")}, bin(AdditionOpId, ref(u"x"), num(u"1"))), u"(x) -> x + 1"},
      {"object body at the function's level", lambda({param(u"x")}, object({pair(u"a", ref(u"x"))})),
       u"(x) -> {\n  a: x\n}"},
      {"function body on the next line", lambda({param(u"x")}, lambda({param(u"y")}, ref(u"y"))),
       u"(x) -> \n  (y) -> y"},
      {"using body on the next line", lambda({}, usingBody), u"() -> \n  using (y = 1)\n    y"},
      {"annotated parameter with default", lambda({annotated}, ref(u"a")),
       u"(@A(x = 1) a: String = \"s\") -> a"},
      {"implicit parameters only", implicitOnly, u"<T>$ + $$"},
      {"implicit parameter left out", lambda({param(u"$"), param(u"y")}, ref(u"y")), u"(, y) -> y"},
  });
}

TEST_F(FunctionPrinting, PrintsConditionalsAndBlocks) {
  // The empty header adds no text, so the body follows the opening brace directly.
  auto block = [&](AstNode* body) { return make<DoBlockNode>(HeaderNode::emptyHeader(arena), body); };
  // The else branch is itself an if node. It continues on the else line at the same indent, so a
  // long chain does not drift to the right.
  auto* elseIf = make<IfNode>(num(u"1"), ref(u"a"), make<IfNode>(num(u"2"), ref(u"b"), num(u"3")));
  auto* usingBlock = make<UsingNode>(make<UsingVariableAssignments>(std::vector<UsingVariableAssignment*>{
                                         make<UsingVariableAssignment>(name(u"a"), num(u"1")),
                                         make<UsingVariableAssignment>(name(u"b"), num(u"2"))}),
                                     bin(AdditionOpId, ref(u"a"), ref(u"b")));
  // The texts pin uneven spacing: unless has an empty line after its condition and if has none. A
  // do block as the else branch also changes the first half, keeping the value beside the
  // condition: if (c) 1 else do {.
  expectPrints({
      {"if", make<IfNode>(num(u"1"), ref(u"c"), num(u"2")), u"if (c)\n  1\nelse\n  2"},
      {"else if stays on the line", elseIf, u"if (a)\n  1\nelse if (b)\n  2\nelse\n  3"},
      {"unless", make<UnlessNode>(num(u"1"), ref(u"c"), num(u"2")), u"unless (c)\n\n  1\nelse\n  2"},
      {"do block as else", make<IfNode>(num(u"1"), ref(u"c"), block(num(u"2"))),
       u"if (c) 1 else do {\n  2\n}"},
      {"do block", block(num(u"1")), u"do {\n  1\n}"},
      {"using", usingBlock, u"using (a = 1, b = 2)\n  a + b"},
  });
}

TEST_F(FunctionPrinting, PrintsMatchCases) {
  // Stands for a name that was not written, so cases holding it print none. The case with its own
  // $$ name prints none either, so the printer cannot go by this one node.
  auto* dollar = NameIdentifier::dollar(arena);
  auto* regex = make<RegexNode>(u"a+");
  // The name's place depends on the kind: x: 1 for a literal, s is String for a type, x if for an
  // expression, and after the keyword in else e->, with no blank before the arrow. The word case
  // is absent because the enclosing list adds it.
  expectPrints({
      {"literal", make<LiteralPatternNode>(num(u"1"), dollar, ref(u"a")), u"1 -> a"},
      {"named literal", make<LiteralPatternNode>(num(u"1"), name(u"x"), ref(u"x")), u"x: 1 -> x"},
      {"regex", make<RegexPatternNode>(regex, dollar, num(u"1")), u"matches /a+/ -> 1"},
      {"named regex", make<RegexPatternNode>(regex, name(u"m"), ref(u"m")), u"m matches /a+/ -> m"},
      {"type", make<TypePatternNode>(type(u"String"), dollar, num(u"1")), u"is String -> 1"},
      {"named type", make<TypePatternNode>(type(u"String"), name(u"s"), ref(u"s")), u"s is String -> s"},
      {"written $$ is implicit", make<TypePatternNode>(type(u"String"), name(u"$$"), num(u"1")),
       u"is String -> 1"},
      {"expression",
       make<ExpressionPatternNode>(bin(GreaterThanOpId, ref(u"x"), num(u"1")), name(u"x"), ref(u"x")),
       u"x if x > 1 -> x"},
      {"empty array", make<EmptyArrayPatternNode>(num(u"1")), u"[] -> 1"},
      {"empty object", make<EmptyObjectPatternNode>(num(u"1")), u"{} -> 1"},
      {"deconstructed array", make<DeconstructArrayPatternNode>(name(u"h"), name(u"t"), ref(u"h")),
       u"[h ~ t] -> h"},
      {"deconstructed object",
       make<DeconstructObjectPatternNode>(name(u"k"), name(u"v"), name(u"t"), ref(u"k")), u"{k: v ~ t} -> k"},
      {"default", make<DefaultPatternNode>(num(u"0"), dollar), u"else -> 0"},
      {"named default", make<DefaultPatternNode>(ref(u"e"), name(u"e")), u"else e-> e"},
      {"parenthesised body", make<EmptyArrayPatternNode>(enclosed(num(u"1"))), u"[] -> (1)"},
  });
}

TEST_F(FunctionPrinting, PrintsMatchAndUpdate) {
  auto* dollar = NameIdentifier::dollar(arena);
  // Covers what the list adds around the patterns: the braces, the indent, and the word case
  // before each pattern but not before else. The object body indents from its case line, so a: 1
  // stands at four blanks.
  auto* matcher =
      match(ref(u"x"), {make<TypePatternNode>(type(u"String"), dollar, num(u"1")),
                        make<TypePatternNode>(type(u"Object"), dollar, object({pair(u"a", num(u"1"))})),
                        make<DefaultPatternNode>(num(u"0"), dollar)});
  auto* simple =
      make<UpdateNode>(ref(u"x"), make<UpdateExpressionsNode>(std::vector<UpdateExpressionNode*>{updateCase(
                                      dollar, NameIdentifier::dollarDollar(arena),
                                      make<FieldNameUpdateSelectorNode>(field(u"a")), num(u"1"))}));
  // Steps nest from the outside in: the outer node is the first step and its second argument the
  // next, which gives [0].a.
  auto* indexThenField =
      make<ArrayIndexUpdateSelectorNode>(num(u"0"), make<FieldNameUpdateSelectorNode>(field(u"a")));
  auto* steps =
      make<AttributeNameUpdateSelectorNode>(field(u"b"), make<MultiFieldNameUpdateSelectorNode>(field(u"c")));
  // Both names written give (v, i) at; an implicit index leaves v at without parentheses; both
  // implicit drop the whole part up to the selector. The force mark follows the selector, and the
  // condition is written if(c) with no blank. The update text ends with a line break after the
  // brace, the match text does not.
  expectPrints({
      {"match", matcher,
       u"x match {\n  case is String -> 1\n  case is Object -> {\n    a: 1\n  }\n  else -> 0\n}"},
      {"update", simple, u"x update {\n  case .a -> 1\n}\n"},
      {"value and index names", updateCase(name(u"v"), name(u"i"), indexThenField, ref(u"v")),
       u"case (v, i) at [0].a -> v"},
      {"forced with condition",
       updateCase(name(u"v"), NameIdentifier::dollarDollar(arena),
                  make<FieldNameUpdateSelectorNode>(field(u"a")), num(u"1"), true, ref(u"c")),
       u"case v at .a! if(c) -> 1"},
      {"attribute and multi-value steps",
       updateCase(dollar, NameIdentifier::dollarDollar(arena), steps, num(u"1")), u"case .@b.*c -> 1"},
  });
}

} // namespace
} // namespace korvane::codegen::test
