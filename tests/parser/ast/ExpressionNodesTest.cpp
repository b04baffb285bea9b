// Children orders, equality, hashing and text forms of the expression and structure node classes.
#include <functional>

#include "NodeTestSupport.h"
#include "parser/annotation/Marks.h"
#include "parser/ast/annotation/AnnotationNode.h"
#include "parser/ast/conditional/IfNode.h"
#include "parser/ast/functions/DoBlockNode.h"
#include "parser/ast/functions/FunctionCallNode.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/functions/MissingFunctionParameter.h"
#include "parser/ast/functions/OverloadedFunctionNode.h"
#include "parser/ast/header/HeaderNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/logical/LogicalNodes.h"
#include "parser/ast/operators/OpNode.h"
#include "parser/ast/patterns/PatternNodes.h"
#include "parser/ast/selectors/SelectorNodes.h"
#include "parser/ast/structure/ArrayNode.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/ast/structure/ObjectNode.h"
#include "parser/ast/structure/schema/MissingSchemaNode.h"
#include "parser/ast/structure/schema/SchemaNode.h"
#include "parser/ast/updates/UpdateNodes.h"

namespace korvane::parser::ast {
namespace {

using namespace grammar;
using test::NodeFixture;

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class ExpressionNodes : public NodeFixture {};

// One row of the children table. The expected list holds the very pointers handed to the
// constructors, so a row passes only when children() returns those same nodes in that order, not
// equal copies of them.
struct ChildrenCase {
  const char* label;
  AstNode* node;
  NodeList expected;
};

// The building blocks are shared between many parents, since each row looks only one level down
// through children(). The slots of a row hold distinct objects, so two swapped children cannot go
// unnoticed.
TEST_F(ExpressionNodes, ChildrenComeInTheOrderOfEachClass) {
  auto *a = ref(u"a"), *b = ref(u"b"), *c = ref(u"c");
  auto *x = name(u"x"), *i = name(u"i");
  auto* one = lit(u"1");
  auto* typeNode = lit(u"Number"); // stands for a type-expression node
  auto* annotation = make<AnnotationNode>(name(u"A"));
  auto* param = make<FunctionParameter>(x, one, typeNode, std::vector<AnnotationNode*>{annotation});
  auto* params = make<FunctionParameters>(std::vector<FunctionParameter*>{param});
  auto* typeParams = lit(u"<T>");
  auto* callArgs = make<FunctionCallParametersNode>(NodeList{a, b});
  // The second step is built first because the first one takes its successor as a constructor
  // argument. It has no successor itself, so its row expects just the index.
  auto* step2 = make<ArrayIndexUpdateSelectorNode>(one);
  auto* step1 = make<FieldNameUpdateSelectorNode>(lit(u"a"), step2);
  auto* header = HeaderNode::emptyHeader(arena);
  auto* assignment = make<UsingVariableAssignment>(x, one);
  auto* assignments = make<UsingVariableAssignments>(std::vector<UsingVariableAssignment*>{assignment});
  auto* body = lit(u"body");
  auto* dollar = NameIdentifier::dollar(arena);
  auto* typeCase = make<TypePatternNode>(typeNode, dollar, body);
  auto* cases = make<PatternExpressionsNode>(std::vector<PatternExpressionNode*>{typeCase});
  auto* key = lit(u"key");
  auto* prop = make<SchemaPropertyNode>(key, one, c);
  auto* matchers = make<UpdateExpressionsNode>(std::vector<UpdateExpressionNode*>{});
  // Takes no name; the class supplies one, which the last row reads back through variable.
  auto* missingParam = make<MissingFunctionParameter>();
  auto* argsNode = make<AnnotationArgumentsNode>(
      std::vector<AnnotationArgumentNode*>{make<AnnotationArgumentNode>(x, one)});

  // Absent optional parts leave no gap: a plain pair yields {key, one}, without a null for the
  // condition. Children order need not follow constructor order either. An update case is built
  // from (x, i, step1, flag, c, body) but lists {step1, i, body, x, c}, and its flag, being no
  // node, does not appear. Anything that reads children by position has to allow for both rules.
  const std::vector<ChildrenCase> cases_ = {
      {"binary operator", make<BinaryOpNode>(AdditionOpId, a, b), {a, b}},
      {"unary operator", make<UnaryOpNode>(MinusOpId, a), {a}},
      {"and", make<AndNode>(a, b), {a, b}},
      {"or", make<OrNode>(a, b), {a, b}},
      {"default", make<DefaultNode>(a, b), {a, b}},
      {"if: condition second", make<IfNode>(a, c, b), {a, c, b}},
      {"unless: condition second", make<UnlessNode>(a, c, b), {a, c, b}},
      {"null-safe wrapper", make<NullSafeNode>(a), {a}},
      {"null-unsafe wrapper", make<NullUnSafeNode>(a), {a}},
      {"exists wrapper", make<ExistsSelectorNode>(a), {a}},
      {"reference: its name", a, {a->variable}},
      {"parameter: name, default, type, annotations", param, {x, one, typeNode, annotation}},
      {"parameter without default and type", make<FunctionParameter>(x), {x}},
      {"function: type parameters last",
       make<FunctionNode>(params, body, typeNode, typeParams),
       {params, body, typeNode, typeParams}},
      {"function without types", make<FunctionNode>(params, body), {params, body}},
      {"call: type arguments last",
       make<FunctionCallNode>(a, callArgs, typeParams),
       {a, callArgs, typeParams}},
      {"call arguments", callArgs, {a, b}},
      {"do block", make<DoBlockNode>(header, body), {header, body}},
      {"using", make<UsingNode>(assignments, body), {assignments, body}},
      {"using assignments", assignments, {assignment}},
      {"using assignment", assignment, {x, one}},
      {"update", make<UpdateNode>(a, matchers), {a, matchers}},
      {"update step with next step", step1, {step1->selector, step2}},
      {"last update step", step2, {one}},
      {"update case: selector, index, value, name, condition",
       make<UpdateExpressionNode>(x, i, step1, true, c, body),
       {step1, i, body, x, c}},
      {"update case without condition",
       make<UpdateExpressionNode>(x, i, step1, false, nullptr, body),
       {step1, i, body, x}},
      {"match", make<PatternMatcherNode>(a, cases), {a, cases}},
      {"match cases", cases, {typeCase}},
      {"type case", typeCase, {typeNode, dollar, body}},
      {"deconstruct array", make<DeconstructArrayPatternNode>(x, i, body), {x, i, body}},
      {"deconstruct object", make<DeconstructObjectPatternNode>(x, i, dollar, body), {x, i, dollar, body}},
      {"default case: body first", make<DefaultPatternNode>(body, x), {body, x}},
      {"empty array case", make<EmptyArrayPatternNode>(body), {body}},
      {"document", make<DocumentNode>(header, body), {header, body}},
      {"object", make<ObjectNode>(NodeList{a, b}), {a, b}},
      {"conditional pair", make<KeyValuePairNode>(key, one, c), {key, one, c}},
      {"plain pair", make<KeyValuePairNode>(key, one), {key, one}},
      {"head-tail object", make<HeadTailObjectNode>(key, one, c), {key, one, c}},
      {"array", make<ArrayNode>(NodeList{}), {}},
      {"conditional element", make<ConditionalNode>(one, c), {one, c}},
      {"head-tail array", make<HeadTailArrayNode>(one, c), {one, c}},
      {"schema", make<SchemaNode>(std::vector<SchemaPropertyNode*>{prop}), {prop}},
      {"conditional schema property", prop, {key, one, c}},
      {"annotation without arguments", annotation, {annotation->name}},
      {"annotation with arguments", make<AnnotationNode>(x, argsNode), {x, argsNode}},
      {"missing parameter: its name only", missingParam, {missingParam->variable}},
  };
  for (const ChildrenCase& c_ : cases_)
    EXPECT_EQ(c_.node->children(), c_.expected) << c_.label;
}

// One row of the equality table. In each row a and b are separate objects, so a result of true has
// to come from comparing content, not from comparing a pointer with itself.
struct EqualityCase {
  const char* label;
  AstNode* a;
  AstNode* b;
  bool equal;
};

TEST_F(ExpressionNodes, EqualityIsStructuralPerClass) {
  // The lambdas build a fresh subtree on each call, so two operands made by the same one must be
  // compared in depth.
  auto params = [&] {
    return make<FunctionParameters>(std::vector<FunctionParameter*>{make<FunctionParameter>(name(u"a"))});
  };
  auto typeCase = [&](const char16_t* binding) {
    return make<TypePatternNode>(lit(u"String"), name(binding), lit(u"1"));
  };
  auto path = [&] { return make<FieldNameUpdateSelectorNode>(lit(u"a")); };
  // Null is a valid cond and means an unconditional pair, which must differ from a pair whose
  // condition is c.
  auto pair = [&](AstNode* cond) { return make<KeyValuePairNode>(lit(u"k"), lit(u"1"), cond); };
  auto call = [&] {
    return make<FunctionCallNode>(ref(u"f"),
                                  make<FunctionCallParametersNode>(NodeList{ref(u"a"), ref(u"b")}));
  };
  auto infix = call();
  // The mark is attached after construction and takes no part in equality or hash: the row pairing
  // this node with an unmarked call() expects both to agree.
  infix->annotate(make<annotation::InfixNotationFunctionCallAnnotation>());
  // Made by dollar() instead of from the text $. Inside a type case it must still equal the
  // written name, so its origin does not count.
  auto* injectedDollar = NameIdentifier::dollar(arena);

  // The class usually counts: "and" and "or" over the same operands differ. The missing nodes are
  // exceptions, equal to a plain parameter with the inserted name or to an empty schema. Comparing
  // children lists is not enough: a function with T as return type and one with T as type
  // parameter list both list {params, a, T}, yet they differ by the slot T fills. The upsert flag
  // is no child and still counts, as does a name's loader, while the location on the document row
  // does not.
  const std::vector<EqualityCase> table = {
      {"same operator and operands", make<BinaryOpNode>(LessThanOpId, ref(u"a"), ref(u"b")),
       make<BinaryOpNode>(LessThanOpId, ref(u"a"), ref(u"b")), true},
      {"operators differ", make<BinaryOpNode>(LessThanOpId, ref(u"a"), ref(u"b")),
       make<BinaryOpNode>(LessOrEqualThanOpId, ref(u"a"), ref(u"b")), false},
      {"minus is no subtraction", make<UnaryOpNode>(MinusOpId, ref(u"a")),
       make<BinaryOpNode>(SubtractionOpId, ref(u"a"), ref(u"a")), false},
      {"and is no or", make<AndNode>(ref(u"a"), ref(u"b")), make<OrNode>(ref(u"a"), ref(u"b")), false},
      {"if is no unless", make<IfNode>(ref(u"a"), ref(u"c"), ref(u"b")),
       make<UnlessNode>(ref(u"a"), ref(u"c"), ref(u"b")), false},
      {"loader counts", ref(u"x"), make<VariableReferenceNode>(make<NameIdentifier>(u"x", u"loader")), false},
      {"infix and plain call", infix, call(), true},
      {"return type is no type parameter list", make<FunctionNode>(params(), ref(u"a"), lit(u"T")),
       make<FunctionNode>(params(), ref(u"a"), nullptr, lit(u"T")), false},
      {"missing parameter equals plain parameter", make<MissingFunctionParameter>(),
       make<FunctionParameter>(name(NameIdentifier::INSERTED_FAKE_VARIABLE_NAME)), true},
      {"plain parameter equals missing parameter",
       make<FunctionParameter>(name(NameIdentifier::INSERTED_FAKE_VARIABLE_NAME)),
       make<MissingFunctionParameter>(), true},
      {"missing parameter is no parameter with a type", make<MissingFunctionParameter>(),
       make<FunctionParameter>(name(NameIdentifier::INSERTED_FAKE_VARIABLE_NAME), nullptr, lit(u"T")), false},
      {"missing schema equals an empty schema", make<MissingSchemaNode>(),
       make<SchemaNode>(std::vector<SchemaPropertyNode*>{}), true},
      {"empty schema equals missing schema", make<SchemaNode>(std::vector<SchemaPropertyNode*>{}),
       make<MissingSchemaNode>(), true},
      {"missing schema is no schema with properties", make<MissingSchemaNode>(),
       make<SchemaNode>(std::vector<SchemaPropertyNode*>{make<SchemaPropertyNode>(lit(u"a"), lit(u"1"))}),
       false},
      {"property order counts",
       make<SchemaNode>(std::vector<SchemaPropertyNode*>{make<SchemaPropertyNode>(lit(u"a"), lit(u"1")),
                                                         make<SchemaPropertyNode>(lit(u"b"), lit(u"2"))}),
       make<SchemaNode>(std::vector<SchemaPropertyNode*>{make<SchemaPropertyNode>(lit(u"b"), lit(u"2")),
                                                         make<SchemaPropertyNode>(lit(u"a"), lit(u"1"))}),
       false},
      {"conditional property", make<SchemaPropertyNode>(lit(u"a"), lit(u"1"), ref(u"c")),
       make<SchemaPropertyNode>(lit(u"a"), lit(u"1")), false},
      {"upsert flag counts",
       make<UpdateExpressionNode>(name(u"$"), name(u"$$"), path(), true, nullptr, lit(u"1")),
       make<UpdateExpressionNode>(name(u"$"), name(u"$$"), path(), false, nullptr, lit(u"1")), false},
      {"same update case",
       make<UpdateExpressionNode>(name(u"$"), name(u"$$"), path(), true, nullptr, lit(u"1")),
       make<UpdateExpressionNode>(name(u"$"), name(u"$$"), path(), true, nullptr, lit(u"1")), true},
      {"update step kinds", make<FieldNameUpdateSelectorNode>(lit(u"a")),
       make<AttributeNameUpdateSelectorNode>(lit(u"a")), false},
      {"injected and written $", make<TypePatternNode>(lit(u"String"), injectedDollar, lit(u"1")),
       typeCase(u"$"), true},
      {"binding names differ", typeCase(u"x"), typeCase(u"y"), false},
      {"type case is no literal case", typeCase(u"x"),
       make<LiteralPatternNode>(lit(u"String"), name(u"x"), lit(u"1")), false},
      {"empty array case is no empty object case", make<EmptyArrayPatternNode>(lit(u"1")),
       make<EmptyObjectPatternNode>(lit(u"1")), false},
      {"pair with and without condition", pair(ref(u"c")), pair(nullptr), false},
      {"documents", located(make<DocumentNode>(HeaderNode::withVersion(arena), ref(u"a")), 0, 5),
       make<DocumentNode>(HeaderNode::withVersion(arena), ref(u"a")), true},
      {"empty header is no header with a directive",
       make<DoBlockNode>(HeaderNode::emptyHeader(arena), ref(u"a")),
       make<DoBlockNode>(HeaderNode::withVersion(arena), ref(u"a")), false},
      {"array lengths", make<ArrayNode>(NodeList{lit(u"1")}), make<ArrayNode>(NodeList{lit(u"1"), lit(u"1")}),
       false},
      {"annotation with and without argument list", make<AnnotationNode>(name(u"A")),
       make<AnnotationNode>(name(u"A"),
                            make<AnnotationArgumentsNode>(std::vector<AnnotationArgumentNode*>{})),
       false},
  };
  for (const EqualityCase& c : table) {
    // Asked from both sides because each class can bring its own equals: a schema and its missing
    // subclass, for instance, could otherwise disagree about each other.
    EXPECT_EQ(c.a->equals(c.b), c.equal) << c.label;
    EXPECT_EQ(c.b->equals(c.a), c.equal) << c.label;
    // Equal nodes must share a hash to work as keys in hashed containers. The reverse is not
    // required, so unequal pairs may collide and their hashes are not compared.
    if (c.equal) {
      EXPECT_EQ(c.a->hash(), c.b->hash()) << c.label;
    }
  }
}

TEST_F(ExpressionNodes, TextForms) {
  // The underscore is needed because "not" is an operator keyword in C++.
  auto* not_ = make<UnaryOpNode>(NotOpId, ref(u"x"));
  // Operator nodes print just the operator, without operands, also when nested, as in
  // NullSafeNode(Value Selector). The other nodes print their class name with their parts in
  // brackets, None for an absent optional part and bare text for a name. An update case prints in
  // constructor order, not in the order of its children. The loader is left out, so unequal
  // references can print alike. lit makes a number node whatever its text, hence NumberNode(k).
  const std::vector<std::pair<AstNode*, utils::Text>> table = {
      {make<BinaryOpNode>(AdditionOpId, ref(u"a"), ref(u"b")), u"+"},
      {not_, u"not"},
      {make<UnaryOpNode>(MinusOpId, ref(u"x")), u"-"},
      {make<AndNode>(ref(u"a"), ref(u"b")), u"AndNode(VariableReferenceNode(a),VariableReferenceNode(b))"},
      {make<NullSafeNode>(make<BinaryOpNode>(ValueSelectorOpId, ref(u"a"), lit(u"b"))),
       u"NullSafeNode(Value Selector)"},
      {make<VariableReferenceNode>(make<NameIdentifier>(u"m::x", u"loader")), u"VariableReferenceNode(m::x)"},
      {make<MissingSchemaNode>(), u"SchemaNode()"},
      {make<DefaultPatternNode>(lit(u"1"), name(u"x")), u"DefaultPatternNode(NumberNode(1),x)"},
      {make<KeyValuePairNode>(lit(u"k"), lit(u"1")), u"KeyValuePairNode(NumberNode(k),NumberNode(1),None)"},
      {make<UpdateExpressionNode>(name(u"v"), name(u"$$"), make<ArrayIndexUpdateSelectorNode>(lit(u"0")),
                                  true, nullptr, lit(u"1")),
       u"UpdateExpressionNode(v,$$,ArrayIndexUpdateSelectorNode(NumberNode(0),None),true,None,NumberNode(1))"},
  };
  for (const auto& [node, text] : table)
    EXPECT_EQ(node->toString(), text) << korvane::test::u8(text);
}

TEST_F(ExpressionNodes, KindsOfEachClass) {
  auto* binary = make<BinaryOpNode>(IsOpId, ref(u"a"), lit(u"String"));
  EXPECT_TRUE(isa<OpNode>(binary));
  // Addresses are compared, so opId() must refer to the one shared IsOpId object; a reference to
  // an equal copy would fail.
  EXPECT_EQ(&cast<OpNode>(binary)->opId(), &IsOpId);
  EXPECT_TRUE(binary->is(family::Expression | family::Mutable));
  EXPECT_FALSE(make<UnaryOpNode>(NotOpId, ref(u"a"))->is(family::Mutable));

  // Held as AstNode*, so the isa checks start from the base class and not from a static type that
  // already gives the answer.
  AstNode* wrapper = make<NullSafeNode>(ref(u"a"));
  EXPECT_TRUE(isa<SelectorWrapperNode>(wrapper));
  EXPECT_TRUE(isa<ContainerAstNode>(wrapper));
  EXPECT_TRUE(wrapper->is(family::Expression));
  // An exists wrapper has a single child just like a null-safe one, but is neither a selector
  // wrapper nor in the expression family.
  EXPECT_FALSE(make<ExistsSelectorNode>(ref(u"a"))->is(family::Expression));
  EXPECT_FALSE(isa<SelectorWrapperNode>(make<ExistsSelectorNode>(ref(u"a"))));

  auto* params = make<FunctionParameters>(std::vector<FunctionParameter*>{});
  // The function node itself is outside the expression family while a call is inside it, so a test
  // for that family does not catch function literals.
  EXPECT_FALSE(make<FunctionNode>(params, ref(u"a"))->is(family::Expression));
  EXPECT_TRUE(make<FunctionCallNode>(ref(u"f"), make<FunctionCallParametersNode>(NodeList{}))
                  ->is(family::Expression));

  // The placeholder remains a FunctionParameter, so code that handles parameters also accepts it.
  // Use isa on the subclass or the error message to tell it apart; equals treats it like a plain
  // parameter with the inserted name.
  AstNode* missing = make<MissingFunctionParameter>();
  EXPECT_TRUE(isa<FunctionParameter>(missing));
  EXPECT_TRUE(isa<ContainerAstNode>(missing));
  EXPECT_TRUE(missing->is(family::Named | family::LiteralValue | family::Placeholder));
  EXPECT_EQ(missing->literalValue(), u"Missing function parameter e.g name: String");
  // ASSERT stops the test here on null, because the next line dereferences the pointer.
  ASSERT_NE(missing->errorMessage(), nullptr);
  EXPECT_EQ(*missing->errorMessage(), u"Missing function parameter e.g name: String");
  EXPECT_TRUE(cast<FunctionParameter>(missing)->variable->annotations().empty());
  EXPECT_FALSE(isa<MissingFunctionParameter>(make<FunctionParameter>(name(u"a"))));

  AstNode* missingSchema = make<MissingSchemaNode>();
  EXPECT_TRUE(isa<SchemaNode>(missingSchema));
  EXPECT_EQ(missingSchema->literalValue(), u"Missing Schema");
  EXPECT_EQ(*missingSchema->errorMessage(), u"Missing Schema");
  // An empty schema equals a missing one, so equals cannot separate the two; a null error message
  // marks the real schema.
  EXPECT_EQ(make<SchemaNode>(std::vector<SchemaPropertyNode*>{})->errorMessage(), nullptr);

  AstNode* step = make<MultiFieldNameUpdateSelectorNode>(lit(u"a"));
  EXPECT_TRUE(isa<UpdateSelectorNode>(step));
  // A step built without a successor ends its path, marked by a null child that code walking the
  // path has to test for.
  EXPECT_EQ(cast<UpdateSelectorNode>(step)->child, nullptr);

  // One body shared by all nine cases lets the loop check onMatch by address, although its
  // constructor position varies: first in the default case, alone in the empty cases, last in the
  // others.
  auto* body = lit(u"1");
  const std::vector<PatternExpressionNode*> everyCase = {
      make<RegexPatternNode>(lit(u"/a/"), name(u"$"), body),
      make<TypePatternNode>(lit(u"T"), name(u"$"), body),
      make<LiteralPatternNode>(lit(u"1"), name(u"$"), body),
      make<ExpressionPatternNode>(ref(u"c"), name(u"x"), body),
      make<DeconstructArrayPatternNode>(name(u"h"), name(u"t"), body),
      make<DeconstructObjectPatternNode>(name(u"k"), name(u"v"), name(u"t"), body),
      make<DefaultPatternNode>(body, name(u"$")),
      make<EmptyArrayPatternNode>(body),
      make<EmptyObjectPatternNode>(body),
  };
  for (PatternExpressionNode* c : everyCase) {
    // The cast drops the static type, which would already say that c is a pattern expression, and
    // makes isa test the node itself.
    EXPECT_TRUE(isa<PatternExpressionNode>(static_cast<AstNode*>(c))) << c->className();
    EXPECT_EQ(c->onMatch, body) << c->className();
  }
  EXPECT_TRUE(isa<ContainerAstNode>(make<PatternExpressionsNode>(everyCase)));
  EXPECT_FALSE(isa<PatternExpressionNode>(make<PatternExpressionsNode>(everyCase)));
}

TEST_F(ExpressionNodes, ContainersSpanTheirChildrenOnce) {
  // The argument list of an infix call has no location of its own.
  auto* args = make<FunctionCallParametersNode>(NodeList{located(ref(u"a"), 0, 1), located(ref(u"b"), 4, 5)});
  // With no location set, the container takes the start of its first child and the end of its
  // last: 0 to 1 and 4 to 5 give 0 to 5, gap included.
  EXPECT_EQ(args->location().startPosition.index(), 0);
  EXPECT_EQ(args->location().endPosition.index(), 5);

  // A wrapper without location around a chain without location stays unknown once asked.
  auto* chain = ref(u"a");
  auto* wrapper = make<NullSafeNode>(chain);
  // This first query has to come before setLocation below, because its unknown result is what the
  // wrapper keeps.
  EXPECT_TRUE(wrapper->location().isUnknownSingleton());
  // If the span were worked out anew on each call, the wrapper would now report 3 to 4. Children
  // therefore need their locations before their container is first asked for its own.
  chain->setLocation(loc(3, 4));
  EXPECT_TRUE(wrapper->location().isUnknownSingleton());

  // Plain nodes never derive a span.
  EXPECT_TRUE(
      make<UsingVariableAssignments>(std::vector<UsingVariableAssignment*>{located(
                                         make<UsingVariableAssignment>(name(u"a"), lit(u"1")), 7, 12)})
          ->location()
          .isUnknownSingleton());
}

TEST_F(ExpressionNodes, OverloadGroupListsTheLiteralsOfItsDeclarations) {
  // Each call yields a separate node with equal content, and the comparisons below go by pointer,
  // so they tell f1, f2 and f3 apart.
  auto function = [&] {
    return make<FunctionNode>(make<FunctionParameters>(std::vector<FunctionParameter*>{}), lit(u"1"));
  };
  FunctionNode *f1 = function(), *f2 = function(), *f3 = function();
  auto* group =
      make<OverloadedFunctionNode>(NodeList{make<FunctionDirectiveNode>(name(u"f"), f1, CodeAnnotations{}),
                                            make<FunctionDirectiveNode>(name(u"f"), f2, CodeAnnotations{})});
  EXPECT_EQ(group->functions(), (std::vector<FunctionNode*>{f1, f2}));
  // The group grows after functions() has already been called once. The third literal must show up
  // in the next call, so the result may not be cached from the first.
  group->functionDirectives.push_back(make<FunctionDirectiveNode>(name(u"f"), f3, CodeAnnotations{}));
  EXPECT_EQ(group->functions(), (std::vector<FunctionNode*>{f1, f2, f3}));
  EXPECT_TRUE(group->is(family::Virtual | family::Container));
}

} // namespace
} // namespace korvane::parser::ast
