// The type graph builder's headers, `match` cases and annotation arguments, on graphs built from
// small scripts run through the whole script chain.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "TypeTestSupport.h"
#include "parser/ast/CommentNode.h"
#include "parser/ast/annotation/AnnotationNode.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/header/HeaderNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/header/directives/InputOutputDirectives.h"
#include "parser/ast/header/directives/NamespaceDirective.h"
#include "parser/ast/patterns/PatternNodes.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/phase/LibraryPipelineSupport.h"
#include "scope/AstNavigator.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"
#include "ts/FlowConstraints.h"
#include "ts/Metadata.h"
#include "ts/NodeBaseMessageCollector.h"
#include "ts/PlainTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/TarnelTypePropagator.h"
#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TarnelTypeResolver.h"
#include "ts/TypeGraph.h"
#include "ts/TypeGraphBuilder.h"
#include "ts/TypeNode.h"
#include "ts/resolvers/BasicResolvers.h"

namespace korvane::ts {
namespace {

namespace ast = parser::ast;
using ast::Kind;

class TypeGraphBuilderDirectivesTest : public test::TypeTest {
 protected:
  // The script compiled through the script chain, and a builder over its tree (not built yet).
  void compile(const std::string& source, TypeGraphBuilder::InputTypes inputs = {},
               TarnelType* expectedOutput = nullptr) {
    auto result = pipeline().compile(source);
    ASSERT_TRUE(result.hasResult()) << source << "\n" << ::testing::PrintToString(pipeline().messages());
    document = ast::cast<ast::DocumentNode>(result.getResult().astNode);
    navigator = result.getResult().scope;
    builder.emplace(arena, pipeline().last(), *navigator, nullptr, std::move(inputs), expectedOutput,
                    &TarnelTypeResolver::apply);
  }
  // The same, built.
  void build(const std::string& source, TypeGraphBuilder::InputTypes inputs = {},
             TarnelType* expectedOutput = nullptr) {
    compile(source, std::move(inputs), expectedOutput);
    if (builder)
      graph = builder->build(*document);
  }

  // The tree nodes of exactly this kind, in discovery order.
  std::vector<const ast::AstNode*> all(Kind kind) const {
    std::vector<const ast::AstNode*> out;
    for (const ast::AstNode* n : navigator->rootScope().astNavigator().allWithType(kind))
      out.push_back(n);
    return out;
  }
  template <class T> const T& first(Kind kind) const {
    const auto found = all(kind);
    EXPECT_FALSE(found.empty()) << ast::kindName(kind);
    return *ast::cast<T>(found.at(0));
  }
  // Every type node made for the tree node, in creation order.
  std::vector<TypeNode*> nodesOf(const ast::AstNode* astNode) const {
    std::vector<TypeNode*> out;
    for (TypeNode* n : builder->nodes())
      if (n->astNode() == astNode)
        out.push_back(n);
    return out;
  }
  TypeNode* onlyNodeOf(const ast::AstNode* astNode) const {
    const auto found = nodesOf(astNode);
    EXPECT_EQ(found.size(), 1u) << (astNode != nullptr ? astNode->className() : "null");
    return found.empty() ? nullptr : found[0];
  }
  size_t creationIndex(const TypeNode* node) const {
    const auto& list = builder->nodes();
    return static_cast<size_t>(std::find(list.begin(), list.end(), node) - list.begin());
  }
  // The function literal the builder made for a case around `body`; null without one.
  const ast::FunctionNode* caseFunctionOf(const ast::AstNode* body) const {
    for (const TypeNode* n : builder->nodes())
      if (const auto* function = ast::dyn_cast<ast::FunctionNode>(n->astNode()))
        if (function->body == body)
          return function;
    return nullptr;
  }
  static std::string text(const TarnelType* type) {
    return type == nullptr ? "none" : test::u8(type->toString());
  }
  static std::string names(const ast::FunctionNode& function) {
    std::string out;
    for (const ast::FunctionParameter* p : function.params->paramList)
      out += (out.empty() ? "" : ",") + test::u8(utils::Text(p->variable->name));
    return out;
  }
  static std::string documentationOf(const TarnelType& type) {
    for (const Metadata* entry : type.metadata())
      if (entry->name == Metadata::DOCUMENTATION_ANNOTATION)
        if (const auto* value = dyn_cast<LiteralMetadataValue>(entry->value))
          return test::u8(value->value);
    return "none";
  }

  // The built graph propagated; the result of the tree node's first node.
  std::string propagatedType(const ast::AstNode* astNode) {
    TarnelTypeResolutionContext context;
    TarnelTypePropagator propagator(context);
    propagator.run(*graph, navigator, &pipeline().last(), collector);
    TypeNode* node = builder->findNode(astNode);
    return node == nullptr ? "no node" : text(node->incomingType());
  }
  // The errors the propagation recorded: the start offset, ": " and the message.
  std::vector<std::string> errors() const {
    std::vector<std::string> out;
    for (const auto& e : collector.nodeErrors())
      out.push_back(std::to_string(e.location->startPosition.index()) + ": " +
                    test::u8(e.message->message()));
    return out;
  }

  NodeBaseMessageCollector collector;
  const ast::DocumentNode* document = nullptr;
  const scope::ScopesNavigator* navigator = nullptr;
  std::optional<TypeGraphBuilder> builder;
  TypeGraph* graph = nullptr;

 private:
  static parser::phase::test::LibraryPipeline& pipeline() {
    static auto* const shared = new parser::phase::test::LibraryPipeline();
    return *shared;
  }
};

// The body's join into the document expects the host's output type, else the one the header
// declares: the first output directive that declares a type.
TEST_F(TypeGraphBuilderDirectivesTest, ExpectedOutputOfTheDocument) {
  struct Case {
    const char* header;
    bool hostString;
    const char* expected;
  } cases[] = {
      {"output : Number json\noutput : String json", false, "Number"},
      {"output json\noutput : String json", false, "String"},
      {"output json", false, "none"},
      {"var a = 1", false, "none"},
      {"output : Number json", true, "String"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    build(std::string("%zr 2.0\n") + c.header + "\n---\n1", {},
          c.hostString ? StringType::create() : nullptr);
    ASSERT_NE(graph, nullptr);
    TypeNode* root = graph->findLocalNode(document);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->incomingEdges().size(), 1u);
    EXPECT_EQ(root->incomingEdges()[0]->source()->astNode(), document->root);
    EXPECT_EQ(text(root->incomingEdges()[0]->expected()), c.expected);
  }
}

TEST_F(TypeGraphBuilderDirectivesTest, MergingResultsKeepsTheFirstOutput) {
  compile("1");
  ASSERT_TRUE(builder);
  using Result = TypeGraphBuilder::DirectivesResult;
  TarnelType* number = NumberType::create();
  TarnelType* string = StringType::create();
  const Result empty(*builder);
  EXPECT_EQ(empty.mergeWith(Result(*builder)).output(), nullptr);
  EXPECT_TRUE(empty.mergeWith(Result(*builder)) == empty);
  EXPECT_EQ(Result(*builder, number).mergeWith(Result(*builder, string)).output(), number);
  EXPECT_EQ(empty.mergeWith(Result(*builder, string)).output(), string);
  EXPECT_EQ(Result(*builder, number).mergeWith(empty).output(), number);
  EXPECT_TRUE(Result(*builder, number) == Result(*builder, NumberType::create()));
  EXPECT_FALSE(Result(*builder, number) == Result(*builder, string));
  EXPECT_FALSE(Result(*builder, number) == empty);
}

// An input's name node: its declared type wins over the host's; a name the host gave no type, or
// did not give, is unknown.
TEST_F(TypeGraphBuilderDirectivesTest, InputsAreTypedByDeclarationThenByTheHost) {
  struct Case {
    const char* directive;
    const char* host; // "String", "untyped" or "absent"
    const char* expected;
  } cases[] = {
      {"input payload json", "String", "String"},
      {"input payload json", "untyped", "unknown"},
      {"input payload json", "absent", "unknown"},
      {"input payload: Number json", "String", "Number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.directive) + " / " + c.host);
    TypeGraphBuilder::InputTypes inputs;
    if (std::string(c.host) != "absent")
      inputs.emplace_back(u"payload", std::string(c.host) == "String" ? StringType::create() : nullptr);
    build(std::string("%zr 2.0\n") + c.directive + "\n---\npayload", std::move(inputs));
    ASSERT_NE(graph, nullptr);
    TypeNode* name = onlyNodeOf(first<ast::InputDirective>(Kind::InputDirective).variable);
    ASSERT_NE(name, nullptr);
    if (std::string(c.expected) == "unknown") {
      EXPECT_EQ(name->typeResolver(), &resolvers::UnknownTypeResolver::instance());
    } else {
      ASSERT_EQ(name->typeResolver()->kind(), TarnelTypeResolver::Kind::Literal);
      EXPECT_EQ(text(static_cast<const LiteralTypeResolver*>(name->typeResolver())->tarnelType), c.expected);
    }
  }
}

// A declared variable has its declared type, documented by the directive's comment, and its
// value's join expects that type; an undeclared one passes its value's type on, documented.
TEST_F(TypeGraphBuilderDirectivesTest, VariablesWithAndWithoutDeclaredTypes) {
  build("%zr 2.0\n/** The count. */\nvar x: Number = 1\n---\nx");
  ASSERT_NE(graph, nullptr);
  const auto& typed = first<ast::VarDirective>(Kind::VarDirective);
  ASSERT_NE(typed.tarnelDoc(), nullptr);
  TypeNode* name = onlyNodeOf(typed.variable);
  ASSERT_NE(name, nullptr);
  ASSERT_EQ(name->typeResolver()->kind(), TarnelTypeResolver::Kind::Literal);
  const TarnelType* declared = static_cast<const LiteralTypeResolver*>(name->typeResolver())->tarnelType;
  EXPECT_EQ(text(declared), "Number");
  EXPECT_EQ(documentationOf(*declared), test::u8(utils::Text(typed.tarnelDoc()->literalValue())));
  EXPECT_NE(documentationOf(*declared), "none");
  ASSERT_EQ(name->incomingEdges().size(), 1u);
  EXPECT_EQ(name->incomingEdges()[0]->source()->astNode(), typed.value);
  EXPECT_EQ(name->incomingEdges()[0]->expected(), declared);
  EXPECT_FALSE(name->incomingEdges()[0]->hasLabel());

  build("%zr 2.0\n/** The count. */\nvar x = 1\nvar y = 2\n---\nx");
  ASSERT_NE(graph, nullptr);
  const auto vars = all(Kind::VarDirective);
  ASSERT_EQ(vars.size(), 2u);
  for (const ast::AstNode* var : vars) {
    const auto& directive = *ast::cast<ast::VarDirective>(var);
    TypeNode* passing = onlyNodeOf(directive.variable);
    ASSERT_NE(passing, nullptr);
    const auto* resolver = dynamic_cast<const resolvers::PassThroughWithDocs*>(passing->typeResolver());
    ASSERT_NE(resolver, nullptr);
    if (directive.tarnelDoc() != nullptr)
      EXPECT_EQ(resolver->documentation, std::optional(directive.tarnelDoc()->literalValue()));
    else
      EXPECT_EQ(resolver->documentation, std::nullopt);
    ASSERT_EQ(passing->incomingEdges().size(), 1u);
    EXPECT_EQ(passing->incomingEdges()[0]->expected(), nullptr);
  }
  EXPECT_NE(ast::cast<ast::VarDirective>(vars[0])->tarnelDoc(), nullptr);
}

// A type declaration: one edge, from the type expression's node to the name's, without label or
// expected type; the name passes the type on with the directive's documentation.
TEST_F(TypeGraphBuilderDirectivesTest, TypeDeclarationIsOneUnlabelledEdge) {
  build("%zr 2.0\n/** A name. */\ntype T = String\n---\n1");
  ASSERT_NE(graph, nullptr);
  const auto& type = first<ast::TypeDirective>(Kind::TypeDirective);
  TypeNode* name = onlyNodeOf(type.variable);
  TypeNode* expression = onlyNodeOf(type.typeExpression);
  ASSERT_NE(name, nullptr);
  ASSERT_NE(expression, nullptr);
  ASSERT_EQ(name->incomingEdges().size(), 1u);
  const Edge* edge = name->incomingEdges()[0];
  EXPECT_EQ(edge->source(), expression);
  EXPECT_FALSE(edge->hasLabel());
  EXPECT_EQ(edge->expected(), nullptr);
  EXPECT_TRUE(expression->incomingEdges().empty());
  const auto* resolver = dynamic_cast<const resolvers::PassThroughWithDocs*>(name->typeResolver());
  ASSERT_NE(resolver, nullptr);
  ASSERT_NE(type.tarnelDoc(), nullptr);
  EXPECT_EQ(resolver->documentation, std::optional(type.tarnelDoc()->literalValue()));
}

// A namespace declaration: the prefix has the fixed Namespace of its prefix and URI; the URI's
// join into it expects a Uri, at the URI.
TEST_F(TypeGraphBuilderDirectivesTest, NamespaceDeclarationExpectsAUri) {
  build("%zr 2.0\nns a http://example.com/a\n---\n1");
  ASSERT_NE(graph, nullptr);
  const auto& ns = first<ast::NamespaceDirective>(Kind::NamespaceDirective);
  TypeNode* prefix = onlyNodeOf(ns.prefix);
  ASSERT_NE(prefix, nullptr);
  ASSERT_EQ(prefix->typeResolver()->kind(), TarnelTypeResolver::Kind::Literal);
  const auto* namespaceType =
      dyn_cast<NamespaceType>(static_cast<const LiteralTypeResolver*>(prefix->typeResolver())->tarnelType);
  ASSERT_NE(namespaceType, nullptr);
  EXPECT_EQ(namespaceType->prefix, std::optional<utils::Text>(u"a"));
  ASSERT_NE(namespaceType->ns, nullptr);
  EXPECT_EQ(namespaceType->ns->value, std::optional<utils::Text>(u"http://example.com/a"));
  ASSERT_EQ(prefix->incomingEdges().size(), 1u);
  const Edge* uri = prefix->incomingEdges()[0];
  EXPECT_EQ(uri->source()->astNode(), ns.uri);
  const auto* expected = dyn_cast<UriType>(uri->expected());
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(expected->value, std::nullopt);
  EXPECT_EQ(expected->location().startPosition.index(), ns.uri->location().startPosition.index());
}

// An annotation's argument values get a node each, in argument order; an annotation without
// arguments, and the annotations' names, get none.
TEST_F(TypeGraphBuilderDirectivesTest, AnnotationArgumentsAreTypedOnTheirOwn) {
  build("%zr 2.0\nannotation Pair(a: Number, b: String)\nannotation Flag()\n@Pair(a = 1, b = \"x\")\n@Flag\n"
        "var x = 1\n---\nx");
  ASSERT_NE(graph, nullptr);
  const auto& var = first<ast::VarDirective>(Kind::VarDirective);
  ASSERT_EQ(var.codeAnnotations.size(), 2u);
  const ast::AnnotationNode* pair = var.codeAnnotations[0];
  ASSERT_NE(pair->args, nullptr);
  ASSERT_EQ(pair->args->args.size(), 2u);
  TypeNode* a = onlyNodeOf(pair->args->args[0]->value);
  TypeNode* b = onlyNodeOf(pair->args->args[1]->value);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_LT(creationIndex(a), creationIndex(b));
  EXPECT_TRUE(a->outgoingEdges().empty());
  EXPECT_TRUE(nodesOf(pair->args->args[0]->name).empty());
  EXPECT_TRUE(nodesOf(pair->name).empty());
  const ast::AnnotationNode* flag = var.codeAnnotations[1];
  EXPECT_EQ(flag->args, nullptr);
  EXPECT_TRUE(nodesOf(flag->name).empty());
  // The arguments come before the directive's own nodes.
  EXPECT_LT(creationIndex(b), creationIndex(onlyNodeOf(var.variable)));
}

// Each case: a pattern node fed by the matched value on pattern_expression; a function literal
// made for the case binding the case's names, in order, each fed by the pattern node; the case's
// result joined to the match node on case_expression.
TEST_F(TypeGraphBuilderDirectivesTest, CasesOfAMatch) {
  struct Case {
    const char* script;
    Kind pattern;
    const char* parameters;
    std::vector<const char*> bindingLabels; // "" for an unlabelled binding
    const char* patternExpected;            // the pattern_expression join's expected type
    size_t patternInputs;                   // incoming edges of the pattern node
  } cases[] = {
      {"\"abc\" match { case s matches /a/ -> s }", Kind::RegexPatternNode, "s", {""}, "String", 1},
      {"[] match { case [] -> 1 }", Kind::EmptyArrayPatternNode, "", {}, "none", 1},
      {"{} match { case {} -> 1 }", Kind::EmptyObjectPatternNode, "", {}, "none", 1},
      {"[1] match { case [h ~ t] -> h }",
       Kind::DeconstructArrayPatternNode,
       "h,t",
       {"head", "tail"},
       "none",
       1},
      {"{a: 1} match { case {k: v ~ t} -> v }",
       Kind::DeconstructObjectPatternNode,
       "k,v,t",
       {"head_key", "head_value", "tail"},
       "none",
       1},
      {"1 match { case n is Number -> n }", Kind::TypePatternNode, "n", {""}, "none", 2},
      {"1 match { case n: 1 -> n }", Kind::LiteralPatternNode, "n", {""}, "none", 2},
      {"1 match { else n -> n }", Kind::DefaultPatternNode, "n", {""}, "none", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    build(std::string("%zr 2.0\n---\n") + c.script);
    ASSERT_NE(graph, nullptr);
    const auto& matcher = first<ast::PatternMatcherNode>(Kind::PatternMatcherNode);
    TypeNode* match = onlyNodeOf(&matcher);
    TypeNode* matched = onlyNodeOf(matcher.lhs);
    const auto& pattern = first<ast::PatternExpressionNode>(c.pattern);
    TypeNode* patternNode = onlyNodeOf(&pattern);
    ASSERT_NE(match, nullptr);
    ASSERT_NE(matched, nullptr);
    ASSERT_NE(patternNode, nullptr);

    // The matched value feeds the pattern node only.
    EXPECT_TRUE(matched->outgoingEdges().size() == 1 && matched->outgoingEdges()[0]->target() == patternNode);
    ASSERT_EQ(patternNode->incomingEdges().size(), c.patternInputs);
    const Edge* fed = patternNode->incomingEdge(EdgeLabels::PATTERN_EXPRESSION);
    ASSERT_NE(fed, nullptr);
    EXPECT_EQ(fed->source(), matched);
    EXPECT_EQ(text(fed->expected()), c.patternExpected);

    const ast::FunctionNode* function = caseFunctionOf(pattern.onMatch);
    ASSERT_NE(function, nullptr);
    EXPECT_TRUE(function->location().isUnknownSingleton());
    EXPECT_EQ(names(*function), c.parameters);
    ASSERT_EQ(function->params->paramList.size(), c.bindingLabels.size());
    for (size_t i = 0; i < c.bindingLabels.size(); ++i) {
      TypeNode* name = onlyNodeOf(function->params->paramList[i]->variable);
      ASSERT_NE(name, nullptr);
      ASSERT_EQ(name->incomingEdges().size(), 1u);
      EXPECT_EQ(name->incomingEdges()[0]->source(), patternNode);
      EXPECT_EQ(test::u8(name->incomingEdges()[0]->labelName()), c.bindingLabels[i]);
      EXPECT_LT(creationIndex(name), creationIndex(onlyNodeOf(pattern.onMatch)));
    }

    ASSERT_EQ(match->incomingEdges().size(), 1u);
    EXPECT_TRUE(match->incomingEdges()[0]->hasLabel(EdgeLabels::CASE_EXPRESSION));
    EXPECT_EQ(match->incomingEdges()[0]->source(), onlyNodeOf(pattern.onMatch));
  }
}

// A guard case: the guard is the body of a function of the case's name, and the result the body
// of another over the same name node; only the result reaches the match node, after the cases
// before it.
TEST_F(TypeGraphBuilderDirectivesTest, GuardCaseTypesItsResultThroughAFunctionOfItsOwn) {
  build("%zr 2.0\n---\n1 match { case n if (n == 1) -> n else -> 2 }");
  ASSERT_NE(graph, nullptr);
  const auto& guard = first<ast::ExpressionPatternNode>(Kind::ExpressionPatternNode);
  TypeNode* patternNode = onlyNodeOf(&guard);
  ASSERT_NE(patternNode, nullptr);
  ASSERT_EQ(patternNode->incomingEdges().size(), 1u);
  EXPECT_TRUE(patternNode->incomingEdges()[0]->hasLabel(EdgeLabels::PATTERN_EXPRESSION));

  const ast::FunctionNode* test = caseFunctionOf(guard.pattern);
  const ast::FunctionNode* result = caseFunctionOf(guard.onMatch);
  ASSERT_NE(test, nullptr);
  ASSERT_NE(result, nullptr);
  EXPECT_NE(test, result);
  EXPECT_EQ(names(*test), "n");
  EXPECT_EQ(names(*result), "n");
  TypeNode* name = onlyNodeOf(guard.name);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->incomingEdges()[0]->source(), patternNode);
  // The guard feeds nothing but the narrowing of the result's read of n (the branch where it holds).
  const auto& fromGuard = onlyNodeOf(guard.pattern)->outgoingEdges();
  ASSERT_EQ(fromGuard.size(), 1u);
  EXPECT_TRUE(fromGuard[0]->hasLabel(EdgeLabels::BRANCH_CONSTRAINT));
  const TarnelTypeResolver* retyper = fromGuard[0]->target()->typeResolver();
  ASSERT_EQ(retyper->kind(), TarnelTypeResolver::Kind::Retyper);
  EXPECT_TRUE(static_cast<const RetyperResolver*>(retyper)->branch);
  EXPECT_EQ(fromGuard[0]->target()->incomingEdge(EdgeLabels::ORIGINAL_TYPE)->source(), name);

  TypeNode* match = onlyNodeOf(&first<ast::PatternMatcherNode>(Kind::PatternMatcherNode));
  ASSERT_NE(match, nullptr);
  const auto cases = match->incomingEdges(EdgeLabels::CASE_EXPRESSION);
  ASSERT_EQ(cases.size(), 2u);
  EXPECT_EQ(cases[0]->source(), onlyNodeOf(guard.onMatch));
  EXPECT_EQ(cases[1]->source()->astNode(), first<ast::DefaultPatternNode>(Kind::DefaultPatternNode).onMatch);
}

// The names a case binds take their part of the matched value through the pattern node, and the
// match gives the union of its cases' results.
TEST_F(TypeGraphBuilderDirectivesTest, CasesTypeTheirNamesFromTheMatchedValue) {
  struct Case {
    const char* script;
    const char* type;
  } cases[] = {
      {"[1, 2] match { case [h ~ t] -> h }", "1 | 2"},
      {"[1, 2] match { case [h ~ t] -> t }", "Array<1 | 2>"},
      {"{a: 1} match { case {k: v ~ t} -> v }", "1"},
      {"\"abc\" match { case s matches /a/ -> s }", "String"},
      {"1 match { case n is Number -> n }", "1"},
      {"1 match { case n: 1 -> n else -> \"x\" }", "1 | \"x\""},
      {"1 match { case n if (n == 1) -> [n] }", "Array<1>"},
      {"[] match { case [] -> \"empty\" }", "\"empty\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    build(std::string("%zr 2.0\n---\n") + c.script);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(propagatedType(&first<ast::PatternMatcherNode>(Kind::PatternMatcherNode)), c.type);
  }
}

// Only a String can match a regular expression: another matched value is reported where it is
// written; the case's name is a String all the same.
TEST_F(TypeGraphBuilderDirectivesTest, RegexCaseExpectsAString) {
  build("%zr 2.0\n---\n1 match { case s matches /a/ -> s }");
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(propagatedType(&first<ast::PatternMatcherNode>(Kind::PatternMatcherNode)), "String");
  EXPECT_EQ(errors(), (std::vector<std::string>{"12: Expecting Type: `String`, but got: `1`."}));
}

} // namespace
} // namespace korvane::ts
