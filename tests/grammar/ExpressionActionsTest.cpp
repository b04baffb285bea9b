// The node actions of the selector, variable, function and value rules: which fields each
// argument lands in, and that they locate nothing (the brace-less objects locate their pair).
#include "GrammarHarness.h"
#include "TreeText.h"
#include "parser/annotation/Marks.h"
#include "parser/ast/annotation/AnnotationNode.h"
#include "parser/ast/functions/DoBlockNode.h"
#include "parser/ast/functions/FunctionCallNode.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/selectors/SelectorNodes.h"
#include "parser/ast/structure/ArrayNode.h"
#include "parser/ast/structure/LiteralNodes.h"
#include "parser/ast/structure/ObjectNode.h"

namespace korvane::test {
namespace {

using namespace parser::ast;
using grammar::Grammar;

// The tests call the actions directly on g, so the text given to h is not parsed for them; those
// that need real positions build a harness of their own.
class ExpressionActions : public ::testing::Test {
 protected:
  // Declared first because members are initialised in this order: g refers into h, and value and
  // key are made through g.
  GrammarHarness h{"value key"};
  Grammar& g = h.grammar();
  // Two separate nodes, compared by pointer below, so that an action which swapped its arguments
  // would be caught.
  AstNode* value = g.make<NumberNode>(u"1");
  AstNode* key = g.make<NumberNode>(u"2");
};

TEST_F(ExpressionActions, SelectorsTakeTheSelectedValueFirst) {
  struct Case {
    BinaryOpNode* node;
    const char* identity;
  };
  const Case binaries[] = {
      {g.createValueSelectorNode(value, key), "Value Selector"},
      {g.createArrayValueSelectorNode(value, key), "MultiValue Selector (.*)"},
      {g.createDynamicArrayValueSelectorNode(value, key), "MultiValue Selector (.*)"},
      {g.createAttributeSelectorNode(value, key), "Attribute selector (.@)"},
      {g.createArrayAttributeSelectorNode(value, key), ".*@"},
      {g.createSchemaSelectorNode(value, key), "Schema Value Selector (.^)"},
      {g.createObjectKeyFilterNode(value, key), "Object Key Filter (.&)"},
      {g.createDynamicSelectorNode(value, key), "Dynamic Selector"},
  };
  for (const Case& c : binaries) {
    EXPECT_EQ(u8(c.node->opId().name()), c.identity);
    EXPECT_EQ(c.node->lhs, value);
    EXPECT_EQ(c.node->rhs, key);
    EXPECT_EQ(c.node->storedLocation(), nullptr);
  }
  // A unary selector keeps the selected value in rhs, its sole operand, although the binary forms
  // above keep it in lhs.
  for (UnaryOpNode* node : {g.createDescendantsSelectorNode(value), g.createAllAttributeSelectorNode(value),
                            g.createAllSchemaSelectorNode(value), g.createNamespaceSelectorNode(value)})
    EXPECT_EQ(node->rhs, value);
  EXPECT_EQ(u8(g.createNamespaceSelectorNode(value)->opId().name()), "Namespace Selector (.#)");
  // The two calls return different nodes, so this compares structure and not pointers: both array
  // actions use one operator identity and must build equal trees from the same arguments.
  EXPECT_TRUE(
      g.createArrayValueSelectorNode(value, key)->equals(g.createDynamicArrayValueSelectorNode(value, key)));
  EXPECT_EQ(g.createNullSafeNode(value)->selector, value);
  EXPECT_EQ(g.createNullUnSafeNode(value)->selector, value);
  EXPECT_EQ(g.createExistsSelectorNode(value)->selectable, value);
}

TEST_F(ExpressionActions, MarksAccumulateOnTheSameNode) {
  EXPECT_EQ(g.markBracketSelector(value), value);
  EXPECT_EQ(g.markBracketSelector(value), value);
  EXPECT_EQ(value->annotationsBy<parser::annotation::BracketSelectorAnnotation>().size(), 2u);

  UnaryOpNode* descendants = g.createDescendantsSelectorNode(key);
  EXPECT_EQ(g.markDescendantIncludeThisSelector(descendants), descendants);
  // The call returns the descendants node, but the mark goes on that node's operand, here key;
  // code that looks for it on the selector itself finds nothing.
  EXPECT_TRUE(key->hasAnnotation<parser::annotation::DescendantsIncludeThisAnnotation>());
  EXPECT_FALSE(descendants->hasAnnotation<parser::annotation::DescendantsIncludeThisAnnotation>());
}

TEST_F(ExpressionActions, FunctionsAndParameters) {
  auto* annotation = g.make<AnnotationNode>(g.createNameIdentifier(u"a"));
  NameIdentifier* name = g.createNameIdentifier(u"p");
  // The arguments are annotations, name, type and default value. With value third and key fourth,
  // an exchange of type and default would show in the checks below.
  FunctionParameter* p = g.createFunctionParameter({annotation}, name, value, key);
  EXPECT_EQ(p->variable, name);
  EXPECT_EQ(p->defaultValue, key);
  EXPECT_EQ(p->wtype, value);
  ASSERT_EQ(p->codeAnnotations.size(), 1u);
  EXPECT_EQ(p->codeAnnotations[0], annotation);

  // An absent optional becomes a null pointer in the node, so readers of wtype have to test for
  // null.
  FunctionParameter* trailing =
      g.createFunctionParameter({}, g.createNameIdentifier(u"q"), std::nullopt, std::nullopt);
  EXPECT_EQ(trailing->wtype, nullptr);
  // The separate last parameter is appended after the list: {p} with trailing gives {p, trailing},
  // and without it just {p}.
  EXPECT_EQ(g.createFunctionParameters({p}, trailing)->paramList,
            (std::vector<FunctionParameter*>{p, trailing}));
  FunctionParameters* params = g.createFunctionParameters({p}, std::nullopt);
  EXPECT_EQ(params->paramList.size(), 1u);

  AstNode* typeParameters = g.make<NumberNode>(u"3");
  FunctionNode* f = g.createFunctionNode(typeParameters, params, key, value);
  EXPECT_EQ(f->params, params);
  EXPECT_EQ(f->body, value);
  EXPECT_EQ(f->returnType, key);
  EXPECT_EQ(f->typeParameterList, typeParameters);
  EXPECT_EQ(g.createFunctionNode(std::nullopt, params, std::nullopt, value)->returnType, nullptr);

  EXPECT_EQ(g.createFunctionCallParametersNode({value}, key)->args, (NodeList{value, key}));
  EXPECT_EQ(g.createFunctionCallParametersNode({value}, std::nullopt)->args, (NodeList{value}));
  // The first argument is followed by "!", then the list and the last name are joined with "::".
  EXPECT_EQ(u8(g.createFullQualifiedNameIdentifier(u"l", {u"a", u"b"}, u"c")->fullQualifiedName()),
            "l!a::b::c");
  EXPECT_EQ(g.createVariableAssignmentNode(name, value)->value, value);
}

// N embedded values need N + 1 strings around them: `$x$y` has two values and so three strings,
// all empty, while the empty string has one string and no value.
TEST_F(ExpressionActions, TaggedStringCallFillsTheGapsBetweenEmbeddedValues) {
  struct Case {
    const char* source;
    const char* call;
  };
  // The fillers and an empty expression array sit at the end of the string, zero wide.
  const Case cases[] = {
      {"`a$(x)b`",
       "FunctionCallNode(tag@0-3, FunctionCallParametersNode@3-11(ArrayNode(\"a\"@4-5, \"b\"@9-10), "
       "ArrayNode@7-8(x@7-8)))"},
      {"`$x$y`",
       "FunctionCallNode(tag@0-3, FunctionCallParametersNode@3-9(ArrayNode(\"\"@9-9, \"\"@9-9, \"\"@9-9), "
       "ArrayNode@4-8(x@4-6, y@6-8)))"},
      {"``", "FunctionCallNode(tag@0-3, FunctionCallParametersNode@3-5(ArrayNode(\"\"@5-5), ArrayNode@5-5))"},
  };
  for (const Case& c : cases) {
    // The prefix takes three code units, so the expected offsets count from the tag and the
    // opening back-tick is at 3.
    GrammarHarness th(std::string("tag") + c.source);
    // pushPosition before the string and injectPosition after it give the string its range. The
    // position is off the stack again afterwards, which leaves the tag at 0 and the string at 1.
    RuleRun r = th.run([](Grammar& gr) {
      return gr.variable() && gr.pushPosition() && gr.backTickString() && gr.injectPosition();
    });
    ASSERT_TRUE(r.matched) << c.source;
    Grammar& tg = th.grammar();
    auto [start, call] = tg.createCustomInterpolationNode(
        r.values.at(0).asNode(), cast<StringInterpolationNode>(r.values.at(1).asNode()));
    EXPECT_EQ(tg.positionOf(start).index(), 0);
    EXPECT_EQ(treeText(call), c.call) << c.source;
    EXPECT_TRUE(call->hasAnnotation<parser::annotation::CustomInterpolationAnnotation>());
    // Child 1 of the call is its parameters node, whose children are the array of strings and the
    // array of values; both are generated and must be marked so.
    for (const AstNode* array : call->children().at(1)->children())
      EXPECT_TRUE(array->hasAnnotation<parser::annotation::InjectedNodeAnnotation>());
  }
}

TEST_F(ExpressionActions, BraceLessObjectsOfOnePair) {
  GrammarHarness vh("k v c");
  Grammar& vg = vh.grammar();
  // The rules run first so that k, v and c have locations. The run also leaves the cursor at 5,
  // and the pair of k and v below ends there although v ends at 3.
  RuleRun r = vh.run(
      [](Grammar& gr) { return gr.variable() && gr.ws() && gr.variable() && gr.ws() && gr.variable(); });
  ASSERT_TRUE(r.matched);
  AstNode* k = r.values.at(0).asNode();
  AstNode* v = r.values.at(1).asNode();
  AstNode* c = r.values.at(2).asNode();
  ObjectNode* dynamic = vg.createDynamicSingleKeyValuePairObject(k, v);
  EXPECT_EQ(treeText(dynamic), "ObjectNode(KeyValuePairNode@0-5(k@0-1, v@2-3))");
  EXPECT_TRUE(dynamic->hasAnnotation<parser::annotation::SingleKeyValuePairNodeAnnotation>());
  // Takes the finished object instead of a key and a value; the resulting pair has the condition
  // as its third child.
  ObjectNode* conditional = vg.createConditionalSingleKeyValuePairObject(dynamic, c);
  EXPECT_EQ(treeText(conditional), "ObjectNode(KeyValuePairNode@0-5(k@0-1, v@2-3, c@4-5))");
  EXPECT_TRUE(conditional->hasAnnotation<parser::annotation::SingleKeyValuePairNodeAnnotation>());
}

} // namespace
} // namespace korvane::test
