// The types of function literals and overload groups: scripts typed through the harness, and
// hand-built literal and group nodes for what no script that compiles holds (recovery
// placeholders, members that are no functions, missing edges) and for bodies typed in a sub-graph.
#include "ts/resolvers/FunctionLiteralResolvers.h"

#include <string>
#include <vector>

#include "../TypeCheckHarness.h"
#include "../TypeTextSupport.h"
#include "ResolverTestSupport.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/types/NativeTypeNode.h"
#include "ts/FunctionTypes.h"
#include "ts/Metadata.h"
#include "ts/PlainTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/TarnelTypePropagator.h"

namespace korvane::ts::resolvers {
namespace {

namespace ast = parser::ast;
using test::TypeCheckRun;
using test::u8;

// Null stands for a missing node as well as for a node whose type is no function. The tests
// therefore assert on the result before they read it, and several print what was typed instead.
const FunctionType* functionTypeOf(const TypeNode* node) {
  return node != nullptr ? dyn_cast<FunctionType>(node->incomingType()) : nullptr;
}

// "name: type", with "?" after the name when optional and " = default type" when one is known.
std::string describe(const FunctionTypeParameter* p) {
  std::string out = u8(p->name) + (p->optional ? "?" : "") + ": " + u8(p->wtype->toString());
  // Being optional and having a known default type are separate facts. A parameter can print as
  // "a?: Undefined0", without the " = " part, when its default has no type yet.
  if (p->defaultValueType != nullptr)
    out += " = " + u8(p->defaultValueType->toString());
  return out;
}
// Comparing these texts checks the order, names, optionality, types and defaults of the parameters
// in one expectation, and a failure prints all of them.
std::vector<std::string> describe(const FunctionTypeParameterList& params) {
  std::vector<std::string> out;
  for (const FunctionTypeParameter* p : params)
    out.push_back(describe(p));
  return out;
}

// The first node the given node flows into.
const TypeNode* next(const TypeNode* node) {
  // Only the first outgoing edge is followed. Null in gives null out, so calls can be nested to
  // walk several steps without a check after each one.
  return node == nullptr || node->outgoingEdges().empty() ? nullptr : node->outgoingEdges()[0]->target();
}

// The number in a placeholder is the parameter's position, not a count of the untyped ones. Here
// `a` at position 0 gives Undefined0 and `c` at position 2 gives Undefined2, as the typed `b`
// between them still takes up position 1.
TEST(FunctionLiteralTyping, UntypedParametersGetTheTypeParameterOfTheirPosition) {
  TypeCheckRun run("fun f(a, b: Number, c = \"x\", d: String = \"y\") = a\n---\n1");
  ASSERT_TRUE(run.ok()) << run.failure();
  // The literal is looked up by its source text, which begins at the parameter list. `fun f`
  // belongs to the directive and must stay out of the text.
  const TypeNode* node = run.nodeOf("(a, b: Number, c = \"x\", d: String = \"y\") = a");
  const FunctionType* type = functionTypeOf(node);
  ASSERT_NE(type, nullptr) << run.typeOf("(a, b: Number, c = \"x\", d: String = \"y\") = a");
  EXPECT_EQ(describe(type->params),
            (std::vector<std::string>{"a: Undefined0", "b: Number", "c?: Undefined2 = \"x\"",
                                      "d?: String = \"y\""}));
  EXPECT_TRUE(FunctionTypeHelper::isDynamicTypeParameter(type->params[0]->wtype));
  // The placeholders of `a` and `c` are type parameters by kind, yet they are not listed here: the
  // list is for declared ones such as `<T>`.
  EXPECT_TRUE(type->typeParams.empty());
  EXPECT_TRUE(type->overloads.empty());
  // An untyped parameter leaves the result to each call: the literal, its graph and the
  // reference resolver travel in the dynamic return type.
  const auto* dynamic = dyn_cast<DynamicReturnType>(type->returnType);
  ASSERT_NE(dynamic, nullptr) << u8(type->returnType->toString());
  EXPECT_EQ(dynamic->node, node->astNode());
  EXPECT_EQ(dynamic->typeGraph, node->parentGraph());
  EXPECT_NE(dynamic->resolver, nullptr);
  // The literal declares no result type, so there is nothing to hold a call's result against. With
  // a declared one, this field carries it to the body check.
  EXPECT_EQ(dynamic->expectedReturnType, nullptr);
  EXPECT_EQ(dynamic->name, std::optional<utils::Text>(u"f"));
  EXPECT_EQ(describe(dynamic->typeParameters), describe(type->params));
}

TEST(FunctionLiteralTyping, ResultTypes) {
  // Each row is a header directive that is never called, so the type comes from the declaration
  // alone. The script's own body is just `1`.
  struct Case {
    const char* script;
    const char* literal;
    const char* type;
    bool dynamic;
    // The range in a warning is that of the declared result type, with an exclusive end. In `fun
    // f(a: String): Number = a` the word Number fills characters 18 to 23, hence 18-24.
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      // `?` asks for the result per call, declared parameter types or not.
      {"fun f(a): ? = a", "(a): ? = a", "(a) -> ?", true, {}},
      {"fun f(a: String): ? = a", "(a: String): ? = a", "(a: String) -> ?", true, {}},
      // A declared result type stands, whatever the body gives; the body's type for the declared
      // parameter types is checked against it.
      {"fun f(a: String): Number = a",
       "(a: String): Number = a",
       "(a: String) -> Number",
       false,
       {"18-24: Expecting Type: `Number`, but got: `String`."}},
      {"fun f(a, b: String): Number = b",
       "(a, b: String): Number = b",
       "(a, b: String) -> Number",
       false,
       {}},
      // Every parameter typed: the body's type for them, from a sub-graph, is the result.
      {"fun f(a: String) = a", "(a: String) = a", "(a: String) -> String", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    TypeCheckRun run(std::string(c.script) + "\n---\n1");
    // This holds for the row with a mismatch too: a body that doesn't fit its declared result is a
    // warning and doesn't fail the run.
    ASSERT_TRUE(run.ok()) << run.failure();
    EXPECT_EQ(run.typeOf(c.literal), c.type);
    const FunctionType* type = functionTypeOf(run.nodeOf(c.literal));
    ASSERT_NE(type, nullptr);
    // Checked apart from the printed type, so that the `?` in the text is tied to the dynamic
    // return type behind it.
    EXPECT_EQ(isa<DynamicReturnType>(type->returnType), c.dynamic);
    EXPECT_EQ(run.warnings(), c.warnings);
  }
}

TEST(FunctionLiteralTyping, TypeParametersAreTheScopesConcreteCopies) {
  // `a` and the result use the declared T while `b` is untyped, so one literal holds a declared
  // type parameter and a placeholder side by side.
  TypeCheckRun run("fun f<T>(a: T, b): T = a\n---\n1");
  ASSERT_TRUE(run.ok()) << run.failure();
  const FunctionType* type = functionTypeOf(run.nodeOf("<T>(a: T, b): T = a"));
  ASSERT_NE(type, nullptr) << run.typeOf("<T>(a: T, b): T = a");
  // Only T is listed. The placeholder made for `b` is left out.
  ASSERT_EQ(type->typeParams.size(), 1u);
  const TypeParameter* t = type->typeParams[0];
  EXPECT_EQ(u8(t->name), "T");
  EXPECT_TRUE(t->instanceId.has_value());
  // The parameter and the result name the very parameter the function type lists.
  EXPECT_TRUE(type->params[0]->wtype->equals(t));
  EXPECT_TRUE(type->returnType->equals(t));
  EXPECT_TRUE(FunctionTypeHelper::isDynamicTypeParameter(type->params[1]->wtype));
}

TEST(FunctionLiteralTyping, NamesAndCustomResultRulesComeFromWhereTheLiteralFlows) {
  struct Case {
    const char* script;
    const char* literal;
    const char* name; // null: none
    // Whether a custom result rule was attached. A name alone does not settle this: within the
    // group `--`, the member `(x)` gets no rule and the member `(a: Object, b: Array<String>)`
    // does, so a lookup has to take the parameters into account.
    bool custom;
  };
  const Case cases[] = {
      {"fun f(a) = a\n---\n1", "(a) = a", "f", false},
      {"var g = (a) -> a\n---\n1", "(a) -> a", "g", false},
      // An argument is nobody's declaration.
      {"[1] map ((x) -> x)", "(x) -> x", nullptr, false},
      // The registry's rules go by name, asked with the literal's parameters.
      {"fun mapObject(o, f) = o\n---\n1", "(o, f) = o", "mapObject", true},
      {"fun reduce(a, b) = a\n---\n1", "(a, b) = a", "reduce", true},
      // Members of a group take its name.
      {"fun --(x) = x\nfun --(a: Object, b: Array<String>) = a\n---\n1", "(x) = x", "--", false},
      {"fun --(x) = x\nfun --(a: Object, b: Array<String>) = a\n---\n1", "(a: Object, b: Array<String>) = a",
       "--", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.script) + " / " + c.literal);
    TypeCheckRun run(c.script);
    ASSERT_TRUE(run.ok()) << run.failure();
    const FunctionType* type = functionTypeOf(run.nodeOf(c.literal));
    ASSERT_NE(type, nullptr) << run.typeOf(c.literal);
    // A missing name reads "none" on both sides, so an unnamed literal matches just those rows
    // whose expected name is null.
    EXPECT_EQ(type->name ? u8(*type->name) : "none", c.name != nullptr ? c.name : "none");
    EXPECT_EQ(type->customReturnTypeResolver != nullptr, c.custom);
  }
}

TEST(FunctionLiteralTyping, DocumentationOfTheDeclaringDirective) {
  // The comment stands between two directives, and the body holds a literal that no directive
  // declares. That shows the text reaching `f` and not spreading to the argument of `map`.
  TypeCheckRun run("var z = 1\n/** Adds one. */\nfun f(a) = a + 1\n---\n[1] map ((x) -> x)");
  ASSERT_TRUE(run.ok()) << run.failure();
  const FunctionType* declared = functionTypeOf(run.nodeOf("(a) = a + 1"));
  ASSERT_NE(declared, nullptr);
  ASSERT_EQ(declared->metadata().size(), 1u);
  // The comment marks and the blanks around the text are gone from the value; the quotes are added
  // by the printing.
  EXPECT_EQ(u8(declared->metadata()[0]->toString()), "\"Documentation\": \"Adds one.\"");
  const FunctionType* argument = functionTypeOf(run.nodeOf("(x) -> x"));
  ASSERT_NE(argument, nullptr);
  EXPECT_TRUE(argument->metadata().empty());
}

TEST(OverloadGroupTyping, TheGroupUnifiesItsMembersPositionByPosition) {
  // The members differ in length and in their first type. At position 0 the placeholder of the
  // untyped `x` and String are joined to `Undefined0 | String`, and both members require that
  // argument, so it is not optional.
  TypeCheckRun run("fun --(x) = x\nfun --(x: String, y = 1) = y\n---\n1");
  ASSERT_TRUE(run.ok()) << run.failure();
  const TypeNode* first = run.nodeOf("(x) = x");
  const TypeNode* second = run.nodeOf("(x: String, y = 1) = y");
  // literal -> its directive's name -> the group.
  const TypeNode* groupNode = next(next(first));
  ASSERT_NE(groupNode, nullptr);
  // Guards the two steps taken above: if the wiring between literal and group changed, this fails
  // here and not in a confusing comparison further down.
  ASSERT_EQ(groupNode->astNode()->kind(), ast::Kind::OverloadedFunctionNode);
  const FunctionType* group = functionTypeOf(groupNode);
  ASSERT_NE(group, nullptr) << run.dot();
  ASSERT_EQ(group->overloads.size(), 2u);
  // The overloads keep the order in which the members are declared, and each one equals the type
  // found on the literal itself.
  EXPECT_TRUE(group->overloads[0]->equals(functionTypeOf(first)));
  EXPECT_TRUE(group->overloads[1]->equals(functionTypeOf(second)));
  EXPECT_EQ(group->name, std::optional<utils::Text>(u"--"));
  EXPECT_TRUE(group->typeParams.empty());
  // Position 1 only the second member has, and it has a default there.
  EXPECT_EQ(describe(group->params),
            (std::vector<std::string>{"arg0: Undefined0 | String", "arg1?: Undefined1"}));
  // Compared as types, not just as text: position 1 keeps the placeholder of the second member's
  // `y` and does not get a new one that happens to print alike.
  EXPECT_TRUE(group->params[1]->wtype->equals(functionTypeOf(second)->params[1]->wtype));
  EXPECT_TRUE(run.errors().empty());
}

// Hand-built literal and group nodes, fed by literal nodes on labelled edges.
class FunctionNodeTest : public test::ResolverTest {
 protected:
  // Answers null to each lookup. The literal resolver must be given a reference resolver, but the
  // hand-built bodies hold no variable for it to find.
  class NoReferences final : public ReferenceResolver {
   public:
    TypeNode* resolveVariable(TypeGraphBuilder&, const ast::NameIdentifier&,
                              const scope::Reference&) const override {
      return nullptr;
    }
  };

  void SetUp() override {
    // The compile has to come first, since the literal resolver takes its type reference resolver
    // from this script. The two `--` directives also supply the group node that the overload test
    // looks up.
    script = compile("fun --(x) = x\nfun --(y) = y", "1");
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on both the
    // script and the resolver being there.
    ASSERT_NE(script.navigator, nullptr);
    literalResolver = arena.make<FunctionTypeResolver>(script.typeReferenceResolver(), references);
  }

  // The flags only put a default or a type expression into the tree. The types themselves arrive
  // over PARAM_TYPE and DEFAULT_VALUE edges that a test adds on its own, so a flag set without its
  // edge builds the missing-edge case.
  ast::FunctionParameter* parameter(const char16_t* name, bool typed = false, bool defaulted = false) {
    return arena.make<ast::FunctionParameter>(arena.make<ast::NameIdentifier>(name),
                                              defaulted ? tree("default") : nullptr,
                                              typed ? tree("Type") : nullptr);
  }
  // A literal spanning [0, 1000) with its body at [500, 501) and the result type, when given, at
  // [300, 310).
  ast::FunctionNode* literalOf(std::vector<ast::FunctionParameter*> parameters,
                               ast::AstNode* returnType = nullptr) {
    auto* params = arena.make<ast::FunctionParameters>(ast::NodeSpan<ast::FunctionParameter>(parameters));
    // The literal starts at 0, the result type at 300 and the body at 500, so the position in a
    // message tells which of the three it was reported at.
    if (returnType != nullptr)
      returnType->setLocation(&at(300, 310));
    auto* function = arena.make<ast::FunctionNode>(params, tree("body", 500), returnType);
    function->setLocation(&at(0, 1000));
    return function;
  }

  Script script;
  const NoReferences references{};
  FunctionTypeResolver* literalResolver = nullptr;
};

TEST_F(FunctionNodeTest, ARecoveryPlaceholderParameterLeavesTheLiteralUntyped) {
  ast::FunctionNode* function =
      literalOf({parameter(u"a"), parameter(ast::NameIdentifier::INSERTED_FAKE_VARIABLE_NAME)});
  // One placeholder is enough to withhold the type of the whole literal, although `a` is a proper
  // parameter.
  EXPECT_EQ(answer(*literalResolver, {}, function), "none");
  // The same literal with a proper name is typed.
  EXPECT_EQ(answer(*literalResolver, {}, literalOf({parameter(u"a"), parameter(u"b")})), "(a, b) -> ?");
  EXPECT_TRUE(messages().empty());
}

TEST_F(FunctionNodeTest, ADefaultWithoutItsEdgeStillMakesTheParameterOptional) {
  // The default is in the tree, but no DEFAULT_VALUE edge brings its type. Optionality is thus
  // read from the tree, and the default's type stays unknown.
  const TypeNode* node = ran(*literalResolver, {}, literalOf({parameter(u"a", false, true)}));
  const FunctionType* type = functionTypeOf(node);
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(describe(type->params), std::vector<std::string>{"a?: Undefined0"});
}

TEST_F(FunctionNodeTest, TheLiteralWaitsForItsParameterAndResultTypes) {
  ast::FunctionNode* function = literalOf({parameter(u"a", true, true)}, tree("Number"));
  const EdgeLabel paramType = EdgeLabels::PARAM_TYPE(u"a");
  const EdgeLabel defaultValue = EdgeLabels::DEFAULT_VALUE(u"a");
  TarnelTypePropagator propagator(context);
  // The resolver is asked directly below, not through a propagator run, so the executor frame is
  // set up by hand.
  TarnelTypeResolutionContext::ExecutorFrame frame(context, frameOf(nullptr, &propagator));
  // Each round leaves one of the three edges without a type while the other two carry Number. Null
  // in every round shows that each edge holds the literal back by itself.
  for (const EdgeLabel* pending : {&paramType, &defaultValue, &EdgeLabels::RETURN_TYPE}) {
    SCOPED_TRACE(u8(pending->name()));
    // A new target per round, so that no edge from the round before can supply the type that
    // should be pending.
    TypeNode* target = node(literalResolver, function);
    for (const EdgeLabel* label : {&paramType, &defaultValue, &EdgeLabels::RETURN_TYPE}) {
      // The labels are compared by address, which works because both loops list the same three
      // objects.
      TypeNode* source = label == pending ? node(passOn()) : literal(NumberType::create());
      edge(source, target, label);
      // The pending source is joined but not resolved: its edge exists and carries nothing, which
      // differs from having no edge at all.
      if (label != pending)
        source->resolve(context);
    }
    EXPECT_EQ(literalResolver->resolveReturnType(*target, context), nullptr);
  }
}

TEST_F(FunctionNodeTest, MembersThatAreNoFunctionsAreReportedAndLeftOut) {
  const ast::AstNode* group = script.first(ast::Kind::OverloadedFunctionNode);
  ASSERT_NE(group, nullptr);
  test::TypeTexts t({"(a: String) -> Number"});
  TarnelType* function = t.typeOf("(a: String) -> Number");
  OverloadedFunctionTypeResolver& resolver = OverloadedFunctionTypeResolver::instance();

  // The one function sits between two other types, so the resolver must go on after the first bad
  // member and still report the one behind the function.
  const TypeNode* node =
      ran(resolver, {{nullptr, NumberType::create()}, {nullptr, function}, {nullptr, StringType::create()}},
          group);
  const FunctionType* type = functionTypeOf(node);
  ASSERT_NE(type, nullptr);
  ASSERT_EQ(type->overloads.size(), 1u);
  EXPECT_TRUE(type->overloads[0]->equals(function));
  // Even a single remaining member loses its own parameter name: `a` is given as arg0.
  EXPECT_EQ(describe(type->params), std::vector<std::string>{"arg0: String"});
  EXPECT_EQ(u8(type->returnType->toString()), "Number");
  EXPECT_EQ(type->name, std::optional<utils::Text>(u"--"));
  const std::string prefix = "error: All members of an overloaded function should be functions, but found ";
  // Both messages are placed at the start of the group, not at the member concerned, and follow
  // the order of the inputs.
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            prefix + "Number @" + std::to_string(group->location().startPosition.index()),
                            prefix + "String @" + std::to_string(group->location().startPosition.index())}));

  // Nothing callable: no type, each member reported.
  collector = NodeBaseMessageCollector();
  EXPECT_EQ(answer(resolver, {{nullptr, NumberType::create()}}, group), "none");
  EXPECT_EQ(messages().size(), 1u);

  // A member still on its way: no type and nothing reported yet.
  collector = NodeBaseMessageCollector();
  TarnelTypeResolutionContext::ExecutorFrame frame(context, frameOf(nullptr, nullptr));
  // An edge without a type is not taken for a member that is no function. Reporting it here would
  // give a false error for a member that is typed later.
  EXPECT_EQ(askUntyped(resolver, {nullptr}), nullptr);
  EXPECT_TRUE(messages().empty());
}

// Bodies typed in a sub-graph: the context's provider answers a graph whose node over the body
// carries a fixed type, and counts the requests.
class BodyValidationTest : public FunctionNodeTest {
 protected:
  // A nested class has no link to the fixture object, so it records its requests through the
  // static `current`.
  class Provider final : public FunctionSubGraphProvider {
   public:
    const TypeGraph* functionSubGraphFor(const DynamicReturnType& function, const TypeList& parameterTypes,
                                         TarnelTypeResolutionContext&) override {
      current->requests.push_back(parameterTypes);
      current->askedWith = &function;
      // The same graph is given for any parameter types, so the answer says nothing about what was
      // asked. Tests that care about that look at `requests`.
      return current->subGraph;
    }
  };

  // The literal's node fed with the given parameter and result types, run with sub-graphs whose
  // body is typed `body`.
  const FunctionType* typed(ast::FunctionNode* function, TarnelType* body,
                            const std::vector<std::pair<EdgeLabel, TarnelType*>>& inputs) {
    // The node is made over the literal's own body, which ties the type given here to that body in
    // the sub-graph.
    TypeNode* bodyNode = literal(body, function->body);
    subGraph = graph({bodyNode});
    TypeNode* target = node(literalResolver, function);
    std::vector<TypeNode*> nodes;
    // As the builder wires them: the result type from the node of the declared type expression.
    for (const auto& [label, type] : inputs) {
      nodes.push_back(literal(type, label == EdgeLabels::RETURN_TYPE ? function->returnType : nullptr));
      edge(nodes.back(), target, &label);
    }
    nodes.push_back(target);
    TypeGraph* g = arena.make<TypeGraph>(std::span<TypeNode* const>(nodes), nullptr);
    // Must be set before the runs below, because the provider writes through it as soon as a body
    // is requested.
    current = this;
    Provider subGraphFor;
    TarnelTypeResolutionContext withSubGraphs(g, &subGraphFor);
    // The sub-graph runs first, so that its body node already carries its type when the literal,
    // typed in the second run, asks for it. Both runs report into the fixture's collector.
    TarnelTypePropagator(withSubGraphs).run(*subGraph, nullptr, &parsingContext, collector);
    TarnelTypePropagator(withSubGraphs).run(*g, nullptr, &parsingContext, collector);
    return functionTypeOf(target);
  }

  static inline BodyValidationTest* current = nullptr;
  const TypeGraph* subGraph = nullptr;
  // Grows across calls of typed(), so a test that calls it more than once clears this before it
  // counts again.
  std::vector<TypeList> requests;
  const DynamicReturnType* askedWith = nullptr;
};

TEST_F(BodyValidationTest, TheBodysTypeBecomesTheResultWhenEveryParameterIsTyped) {
  // The body has the literal type "x", and the result keeps it as it is: it is not widened to
  // String.
  const FunctionType* type = typed(literalOf({parameter(u"a", true)}), StringType::create(u"x"),
                                   {{EdgeLabels::PARAM_TYPE(u"a"), NumberType::create()}});
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(u8(type->toString()), "(a: Number) -> \"x\"");
  // The body is typed for the declared parameter types.
  ASSERT_EQ(requests.size(), 1u);
  ASSERT_EQ(requests[0].size(), 1u);
  EXPECT_EQ(u8(requests[0][0]->toString()), "Number");
  EXPECT_TRUE(messages().empty());
}

TEST_F(BodyValidationTest, ADeclaredResultStandsAndTheBodysMismatchIsAWarningAtIt) {
  const FunctionType* type = typed(literalOf({parameter(u"a", true)}, tree("Number")), StringType::create(),
                                   {{EdgeLabels::PARAM_TYPE(u"a"), StringType::create()},
                                    {EdgeLabels::RETURN_TYPE, NumberType::create()}});
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(u8(type->toString()), "(a: String) -> Number");
  ASSERT_NE(askedWith, nullptr);
  // The declared type travels with the request, so whoever types the body can know what is
  // expected of it.
  ASSERT_NE(askedWith->expectedReturnType, nullptr);
  EXPECT_EQ(u8(askedWith->expectedReturnType->toString()), "Number");
  ASSERT_EQ(messages().size(), 1u);
  // Searching backwards from position 0 can match only at the very start, which makes this a test
  // for the prefix.
  EXPECT_EQ(messages()[0].rfind("warning: ", 0), 0u) << messages()[0];
  EXPECT_NE(messages()[0].find("Number"), std::string::npos) << messages()[0];
  // What follows the last blank is the position. 300 is the start of the declared result type; the
  // body would give 500.
  EXPECT_EQ(messages()[0].substr(messages()[0].rfind(' ') + 1), "@300");

  // A body that fits leaves nothing to say.
  collector = NodeBaseMessageCollector();
  requests.clear();
  // The literal type 1 is a Number, so it fits the declared result without being equal to it.
  typed(literalOf({parameter(u"a", true)}, tree("Number")), NumberType::create(u"1"),
        {{EdgeLabels::PARAM_TYPE(u"a"), StringType::create()},
         {EdgeLabels::RETURN_TYPE, NumberType::create()}});
  // The body was still requested, so the silence comes from a check that passed and not from one
  // that was skipped.
  EXPECT_EQ(requests.size(), 1u);
  EXPECT_TRUE(messages().empty());
}

TEST_F(BodyValidationTest, NoBodyIsTypedForAnUntypedParameterOrAPerCallResult) {
  struct Case {
    const char* what;
    ast::FunctionNode* function;
    std::vector<std::pair<EdgeLabel, TarnelType*>> inputs;
    const char* type;
  };
  // The last row has a result type node but no RETURN_TYPE edge, and the literal is typed all the
  // same: a per-call result is nothing to wait for.
  const std::vector<Case> cases = {
      {"untyped parameter, declared result",
       literalOf({parameter(u"a"), parameter(u"b", true)}, tree("Number")),
       {{EdgeLabels::PARAM_TYPE(u"b"), StringType::create()},
        {EdgeLabels::RETURN_TYPE, NumberType::create()}},
       "(a, b: String) -> Number"},
      {"untyped parameter", literalOf({parameter(u"a")}), {}, "(a) -> ?"},
      {"result asked per call",
       literalOf({parameter(u"a", true)}, arena.make<ast::DynamicReturnTypeNode>()),
       {{EdgeLabels::PARAM_TYPE(u"a"), StringType::create()}},
       "(a: String) -> ?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    requests.clear();
    // The body is String in each row. In the first row that would clash with the declared Number,
    // so a body check made there by mistake would also show up as a warning.
    const FunctionType* type = typed(c.function, StringType::create(), c.inputs);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(u8(type->toString()), c.type);
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(messages().empty());
  }
}

} // namespace
} // namespace korvane::ts::resolvers
