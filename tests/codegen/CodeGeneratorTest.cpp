// The printer core: comments and parentheses around every node, injected and placeholder nodes,
// roots, failures and the nesting bound.
#include <pthread.h>

#include "TestSupport.h"
#include "PrinterTestSupport.h"
#include "codegen/CodeGeneratorNodePrinter.h"
#include "parser/ast/LocationInjectorHelper.h"
#include "utils/ThreadStack.h"

namespace korvane::codegen::test {
namespace {

class CodeGeneratorCore : public PrinterFixture {
 protected:
  // A chain of `levels` nested negations around a number.
  AstNode* negations(int32_t levels) {
    AstNode* node = num(u"1");
    for (int32_t i = 0; i < levels; ++i)
      node = un(grammar::MinusOpId, node);
    return node;
  }
};

TEST_F(CodeGeneratorCore, PrintsParenthesesCommentsInjectedAndPlaceholderNodes) {
  // x at 10..11 inside "(" at 5 and ")" at 12.
  auto commented = [&](std::vector<CommentNode*> comments, bool parenthesised) {
    auto* x = located(ref(u"x"), 10, 11);
    if (parenthesised)
      enclosed(x, 5, 12);
    for (CommentNode* c : comments)
      x->addComment(c);
    return x;
  };
  auto* lineBefore = comment(u" before ", CommentType::LineComment, 0, 4);
  auto* insideParenthesis = comment(u"inside", CommentType::BlockComment, 6, 9);
  auto* after = comment(u"after", CommentType::LineComment, 13, 20);

  // [x, y] whose x carries a comment written after it on its line.
  auto* x = located(ref(u"x"), 1, 2);
  x->addComment(comment(u"c", CommentType::LineComment, 4, 8));
  auto* listWithComment = array({x, ref(u"y")});

  auto* injectedLambda = injected(lambda({param(u"$")}, bin(grammar::AdditionOpId, ref(u"$"), num(u"1"))));
  auto* placeholder = make<parser::MissingExpressionErrorAstNode>(u"Missing Expression");

  expectPrints({
      {"two parenthesis marks", enclosed(enclosed(ref(u"x"))), u"((x))"},
      {"comment before the node", commented({lineBefore}, false), u"// before\nx"},
      // The comments split around the opening parenthesis, sorted by their start.
      {"comments around the parenthesis", commented({insideParenthesis, lineBefore}, true),
       u"// before\n(/* inside */\nx)"},
      {"comment after the node is lost without a line break", commented({after}, false), u"x"},
      {"comment after the node ends its line", listWithComment, u"[\n  x, // c\n  y\n]"},
      {"injected node keeps its parentheses", injected(enclosed(ref(u"x"))), u"()"},
      {"injected function prints its body", injectedLambda, u"$ + 1"},
      {"placeholder prints nothing", array({num(u"1"), placeholder, num(u"3")}), u"[1, , 3]"},
      {"undefined expression", make<UndefinedExpressionNode>(), u"???"},
  });
}

TEST_F(CodeGeneratorCore, PrintsDocumentsAndModules) {
  auto* version =
      make<VersionDirective>(make<VersionMajor>(u"2"), make<VersionMinor>(u"0"), CodeAnnotations{});
  auto* var = make<VarDirective>(name(u"a"), num(u"1"), nullptr, CodeAnnotations{});
  auto* injectedVar = injected(make<VarDirective>(name(u"b"), num(u"2"), nullptr, CodeAnnotations{}));
  auto* module = make<ModuleNode>(name(u"m::M"), std::vector<DirectiveNode*>{var, injectedVar, var});
  expectPrints({
      {"document", make<DocumentNode>(header({version}), ref(u"payload")), u"%zr 2.0\n---\npayload"},
      {"document without header text", make<DocumentNode>(HeaderNode::withVersion(arena), num(u"1")), u"1"},
      // Declarations in order, no "---"; an injected one leaves its line empty.
      {"module", module, u"var a = 1\n\n\nvar a = 1\n\n"},
  });
}

TEST_F(CodeGeneratorCore, NodesPrintedOnlyThroughTheirParentsFailNamingTheNode) {
  auto* annotation = make<AnnotationNode>(name(u"Deprecated"));
  try {
    print(annotation);
    FAIL() << "no error";
  } catch (const UnsupportedNodeError& e) {
    EXPECT_EQ(&e.node(), annotation);
    EXPECT_NE(std::string(e.what()).find("AnnotationNode"), std::string::npos) << e.what();
  }
  // The error reaches the caller from deep inside a tree.
  auto* assignment = make<UsingVariableAssignment>(name(u"a"), num(u"1"));
  EXPECT_THROW(print(array({ref(u"x"), assignment})), UnsupportedNodeError);
}

TEST_F(CodeGeneratorCore, FailsCleanlyPastTheNestingBound) {
  const int32_t limit = CodeGenerator::MAX_NESTING_DEPTH;
  // The number and the negations each take one level.
  const utils::Text text = print(negations(limit - 1));
  EXPECT_EQ(text.size(), static_cast<size_t>(limit));
  EXPECT_THROW(print(negations(limit)), NestingTooDeepError);
  EXPECT_THROW(print(negations(100000)), NestingTooDeepError);

  // Types printed directly count too: a property type whose value nests property types.
  TarnelTypeNode* nested = type(u"String");
  for (int32_t i = 0; i < limit; ++i)
    nested = propertyType(u"a", nested);
  auto* typeDirective = make<TypeDirective>(name(u"T"), nullptr, nested, CodeAnnotations{});
  EXPECT_THROW(print(typeDirective), NestingTooDeepError);
}

// The stack bound is a property of the optimised library; unoptimised and sanitizer builds make
// every frame several times larger.
#ifndef KORVANE_LARGE_FRAMES
struct DeepPrint {
  const AstNode* node;
  bool printed = false;
  bool failedCleanly = false;
};

// Runs the print on a thread with a 512 KiB stack, the smallest a host may give the library.
DeepPrint printOnSmallStack(const AstNode* node) {
  DeepPrint job{node};
  korvane::test::runOnSmallStack([&job] {
    try {
      CodeGenerator::generate(*job.node, DEFAULT_SETTINGS);
      job.printed = true;
    } catch (const NestingTooDeepError&) {
      job.failedCleanly = true;
    }
  });
  return job;
}

TEST_F(CodeGeneratorCore, DeepestPrintableTreesFitA512KiBStack) {
  const int32_t levels = CodeGenerator::MAX_NESTING_DEPTH - 1;
  // The costliest levels: arrays and unions (a union member goes through generate and the type
  // printer).
  AstNode* arrays = num(u"1");
  for (int32_t i = 0; i < levels; ++i)
    arrays = array({arrays});
  TarnelTypeNode* unions = type(u"A");
  for (int32_t i = 0; i < levels; ++i)
    unions = make<UnionTypeNode>(TypeNodeList{unions}, nullptr, nullptr);
  for (const AstNode* tree : std::vector<const AstNode*>{arrays, unions}) {
    EXPECT_TRUE(printOnSmallStack(tree).printed);
  }
  EXPECT_TRUE(printOnSmallStack(negations(1000000)).failedCleanly);
}
#endif

TEST_F(CodeGeneratorCore, LocationInjectionPrintsNodesAsTheirLineText) {
  auto* body = bin(grammar::AdditionOpId, ref(u"a"), num(u"1"));
  auto* function = make<FunctionDirectiveNode>(name(u"f"), lambda({param(u"a")}, body), CodeAnnotations{});
  auto* module = make<ModuleNode>(name(u"m::M"), std::vector<DirectiveNode*>{function});
  LocationInjectorHelper::injectPosition(arena, module, 0, &CodeGeneratorNodePrinter::instance());
  EXPECT_EQ(u8(body->location().startPosition.source()), "a + 1");
  EXPECT_EQ(u8(function->location().startPosition.source()), "fun f(a) =\n  a + 1\n");
}

} // namespace
} // namespace korvane::codegen::test
