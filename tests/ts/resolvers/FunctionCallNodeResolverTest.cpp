/*
 * Checks how a call gets its type from the callee's type, the arguments and the type arguments,
 * and which messages it leaves behind. Most tests build one call as a small graph of literal
 * nodes, run it, and compare the resulting type as text and the collected messages, whose trailing
 * @ number is the position they are recorded at. Tests that use the static resolveReturnType
 * directly open an executor frame first. The tests of dynamic return types run a call graph and a
 * body graph in turn over one resolution context, because the edges joined in one run matter in
 * the next. Messages add up from run to run, so tests reset the collector between calls whose
 * messages they compare.
 */
#include "ts/resolvers/FunctionCallNodeResolver.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "../TypeGraphTestSupport.h"
#include "../TypeTextSupport.h"
#include "parser/ast/functions/FunctionCallNode.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/variables/VariableReferenceNode.h"
#include "ts/CombinationTypes.h"
#include "ts/FunctionTypes.h"
#include "ts/PlainTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TypeLimits.h"

namespace korvane::ts::resolvers {
namespace {

namespace ast = parser::ast;
using test::u8;

// Calls built as the graph builder makes them: a literal node carrying the callee's type over the
// callee's tree node, joined first by an edge labelled function; a literal node per argument (edge
// labelled argument) and per type argument (a Type value on an edge labelled type_parameter). The
// call's tree node spans [0, 1000); the callee sits at [1, 2), the arguments at 100, 200, ...
class CallTypingTest : public test::TypeGraphTest {
 protected:
  // The nodes are kept apart from any graph, so a test can either hand them to typeOfCall or make
  // the graph itself, as the dynamic return tests do when a second graph has to refer to it.
  struct Call {
    TypeNode* node = nullptr;
    TypeNode* callee = nullptr;
    std::vector<TypeNode*> nodes; // every node of the call, the call last
  };

  // `calleeName`: the callee is a read of that variable; null: a lambda written in place.
  Call call(TarnelType* calleeType, const TypeList& arguments, const TypeList& typeArguments = {},
            const char* calleeName = "f") {
    // The positions set below are what tell messages apart in the expected texts: @0 is the call,
    // @1 the callee, @100 the first argument.
    Call out;
    ast::AstNode* calleeTree = nullptr;
    if (calleeName != nullptr) {
      // The variable's name is what error texts call the function when its type has no name of its
      // own.
      calleeTree = arena.make<ast::VariableReferenceNode>(tree(calleeName, 1));
    } else {
      // A lambda offers no name to read, so messages about an unnamed type called this way say
      // AnonymousFunction.
      calleeTree = arena.make<ast::FunctionNode>(
          arena.make<ast::FunctionParameters>(ast::NodeSpan<ast::FunctionParameter>()), tree("body", 2));
    }
    // Set for both kinds of callee, so that an error about the callee is recorded at @1 whichever
    // way it was written.
    calleeTree->setLocation(&at(1, 2));
    std::vector<ast::AstNode*> argumentTrees;
    for (size_t i = 0; i < arguments.size(); ++i)
      argumentTrees.push_back(tree("a", 100 * static_cast<int32_t>(i + 1)));
    auto* parameters = arena.make<ast::FunctionCallParametersNode>(ast::NodeSpan<>(argumentTrees));
    auto* callTree = arena.make<ast::FunctionCallNode>(calleeTree, parameters);
    callTree->setLocation(&at(0, 1000));

    out.node = node(&FunctionCallNodeResolver::instance(), callTree);
    out.callee = literal(calleeType, calleeTree);
    edge(out.callee, out.node, &EdgeLabels::FUNCTION);
    out.nodes.push_back(out.callee);
    // The edges carry a label but no index, so they are joined in argument order: that order is
    // all that ties an argument to its parameter.
    for (size_t i = 0; i < arguments.size(); ++i) {
      TypeNode* argument = literal(arguments[i], argumentTrees[i]);
      edge(argument, out.node, &EdgeLabels::ARGUMENT);
      out.nodes.push_back(argument);
    }
    for (TarnelType* typeArgument : typeArguments) {
      // Wrapped because the node's value is a type: a plain String here would mean a string is
      // passed, not the type String. The type arguments share position 900, away from the
      // positions of the arguments they are used with.
      TypeNode* argument = literal(TypeType::create(typeArgument), tree("t", 900));
      edge(argument, out.node, &EdgeLabels::TYPE_PARAMETER);
      out.nodes.push_back(argument);
    }
    out.nodes.push_back(out.node);
    return out;
  }

  // The call run in a graph of its own; its type as text ("none" without one).
  std::string typeOfCall(const Call& c) {
    // The graph needs the callee and argument nodes too, not just the call: until they have run,
    // their edges carry no type for the call to read.
    run(arena.make<TypeGraph>(std::span<TypeNode* const>(c.nodes)));
    return typeText(c.node);
  }
  // Makes new nodes on each use, so one callee type can be called several times in a test without
  // edges or answers left over from the call before.
  std::string typeOfCall(TarnelType* callee, const TypeList& arguments, const TypeList& typeArguments = {},
                         const char* calleeName = "f") {
    return typeOfCall(call(callee, arguments, typeArguments, calleeName));
  }

  // The function type with its abstract type parameters as its own, in order of appearance.
  static FunctionType* generic(TarnelType* type, std::optional<utils::Text> name = std::nullopt) {
    // Turns a function type that merely mentions type parameters into one that declares them,
    // which is what lets a call infer them or take type arguments for them. Parameters and return
    // type are the same objects as in the given type.
    auto* f = cast<FunctionType>(type);
    TypeParameterList own;
    // Each parameter is kept once, compared by pointer, at its first appearance: if T, U, T is
    // collected, the function declares T, U. Without this a repeated T would raise the number of
    // type arguments the function accepts.
    for (TypeParameter* p : TypeHelper::collectAbstractTypeParameters(f))
      if (std::find(own.begin(), own.end(), p) == own.end())
        own.push_back(p);
    return FunctionType::create(std::move(own), f->params, f->returnType, {}, std::move(name), nullptr);
  }
  // A copy that differs in its name and carries no overloads. The name goes ahead of the one read
  // from the callee's tree.
  static FunctionType* named(TarnelType* type, const char* name) {
    auto* f = cast<FunctionType>(type);
    return FunctionType::create(f->typeParams, f->params, f->returnType, {}, utils::Text(test::u16(name)),
                                nullptr);
  }
  // The options are the overloads alone. The function around them has no parameters and returns
  // Any, and neither shows in the results expected below: three overloads give three count errors,
  // not four. Pass nullopt as the name to have it taken from the callee.
  static FunctionType* overloaded(const FunctionTypeList& overloads, std::optional<utils::Text> name = u"f") {
    return FunctionType::create({}, {}, AnyType::create(), overloads, std::move(name), nullptr);
  }
  static FunctionType* fn(TarnelType* type) { return cast<FunctionType>(type); }
};

// ---- options and counts ----

TEST_F(CallTypingTest, NoOptionFittingTheCountsGivesOneErrorPerOptionInOrder) {
  // Each text looked up below through typeOf or abstractOf is also in the list given here; the
  // other tests keep to this as well.
  test::TypeTexts t({"(a: String) -> String", "(a: String, b: String, c: String) -> String",
                     "(a: Number, b: Number, c: Number) -> Number", "String"});
  FunctionType* f = overloaded({fn(t.typeOf("(a: String) -> String")),
                                fn(t.typeOf("(a: String, b: String, c: String) -> String")),
                                fn(t.typeOf("(a: Number, b: Number, c: Number) -> Number"))});
  // With two arguments, the first option is one over and the other two are one short. The third
  // option reports its count too, and not that String does not fit Number, so the count is settled
  // before the types.
  EXPECT_EQ(typeOfCall(f, {t.typeOf("String"), t.typeOf("String")}), "none");
  EXPECT_EQ(messages(),
            (std::vector<std::string>{
                "error: Expects `1` argument but got `2`. Expecting: (String), but got: (String, String). @0",
                "error: Expects `3` argument but got `2`. Expecting: (String, String, String), but got: "
                "(String, String). @0",
                "error: Expects `3` argument but got `2`. Expecting: (Number, Number, Number), but got: "
                "(String, String). @0"}));
}

// The fitting counts run from the required parameters up to the whole list. For `(a: String, b?:
// Number)` one argument and two arguments fit, three do not, and the error then quotes 2, the
// upper end.
TEST_F(CallTypingTest, CountsOfArgumentsAndTypeArguments) {
  test::TypeTexts t({"(a: String, b?: Number) -> String", "(a: String, b: Number) -> String", "(a: T) -> T",
                     "String", "Number"});
  // `messages` is the complete list for the case, so an empty one also demands that no warning is
  // given.
  struct Case {
    const char* what;
    FunctionType* callee;
    TypeList arguments;
    TypeList typeArguments;
    std::string type;
    std::vector<std::string> messages;
  };
  TarnelType* s = t.typeOf("String");
  TarnelType* n = t.typeOf("Number");
  // Type arguments are counted separately from arguments: `(a: T) -> T` with one String but two
  // type arguments is refused for the latter, while with none T is inferred as String and the call
  // answers String.
  const std::vector<Case> cases = {
      {"an optional second parameter may be left out",
       fn(t.typeOf("(a: String, b?: Number) -> String")),
       {s},
       {},
       "String",
       {}},
      {"more arguments than parameters",
       fn(t.typeOf("(a: String, b?: Number) -> String")),
       {s, n, n},
       {},
       "none",
       {"error: Expects `2` argument but got `3`. Expecting: (String, Number), but got: (String, Number, Number). @0"}},
      {"fewer arguments than required parameters list every required type",
       fn(t.typeOf("(a: String, b: Number) -> String")),
       {s},
       {},
       "none",
       {"error: Expects `2` argument but got `1`. Expecting: (String, Number), but got: (String). @0"}},
      {"more type arguments than type parameters",
       generic(t.abstractOf("(a: T) -> T")),
       {s},
       {s, n},
       "none",
       {"error: Function expects 1 type parameters but got 2 @0"}},
      {"no type arguments leave the type parameters to inference",
       generic(t.abstractOf("(a: T) -> T")),
       {s},
       {},
       "String",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh collector per case, since the comparison below is with the whole list and errors of
    // earlier cases would still be in it.
    collector = NodeBaseMessageCollector();
    EXPECT_EQ(typeOfCall(c.callee, c.arguments, c.typeArguments), c.type);
    EXPECT_EQ(messages(), c.messages);
  }
}

TEST_F(CallTypingTest, WithoutAFunctionEdgeTheCountMessagesQuoteTheCalledFunction) {
  test::TypeTexts t({"(a: String) -> String", "String"});
  FunctionType* f = fn(t.typeOf("(a: String) -> String"));
  // No edge is joined to this node, so there is no callee node to take a type from, and the
  // message can only quote the function passed in.
  TypeNode* n = node(&FunctionCallNodeResolver::instance());
  TarnelTypePropagator propagator(context);
  // No graph is run here, so the test opens the frame itself. It has to stay open while the
  // resolver works, as the errors read below are recorded during that call.
  TarnelTypeResolutionContext::ExecutorFrame frame(context, frameOf(nullptr, &propagator));
  EXPECT_EQ(FunctionCallNodeResolver::resolveReturnType(f, {t.typeOf("String"), t.typeOf("String")}, {}, *n,
                                                        context),
            nullptr);
  // The message is read as an object and not as text because the point is which type it refers to:
  // the very function passed in, compared by pointer.
  const NodeBaseMessageCollector::EntryList errors = collector.nodeErrors();
  ASSERT_EQ(errors.size(), 1u);
  const auto* tooMany = parser::dyn_cast<parser::TooManyArgumentMessage>(errors[0].message);
  ASSERT_NE(tooMany, nullptr);
  EXPECT_EQ(tooMany->actualType(), f);
}

// ---- argument combinations ----

TEST_F(CallTypingTest, EveryCombinationOfUnionMembersMustMatch) {
  test::TypeTexts t(
      {"(a: String) -> Boolean", "(a: Number) -> Array<Number>", "String | {x: String}", "String | Number"});
  // A String-only function fails for the object member although the String member matches.
  EXPECT_EQ(typeOfCall(fn(t.typeOf("(a: String) -> Boolean")), {t.typeOf("String | {x: String}")}), "none");
  ASSERT_EQ(messages().size(), 1u);
  // The error names the failing member and not the whole union, because each member is tried as an
  // argument type of its own.
  EXPECT_NE(messages()[0].find("but got: `{ x: String }`"), std::string::npos) << messages()[0];

  // Overloads for each member: each combination matches its own, the results in member order.
  collector = NodeBaseMessageCollector();
  // `String | Number` makes two combinations: String takes the first overload and gives Boolean,
  // Number takes the second and gives Array<Number>. Neither overload could answer for the whole
  // union.
  FunctionType* f =
      overloaded({fn(t.typeOf("(a: String) -> Boolean")), fn(t.typeOf("(a: Number) -> Array<Number>"))});
  EXPECT_EQ(typeOfCall(f, {t.typeOf("String | Number")}), "Boolean | Array<Number>");
  EXPECT_TRUE(messages().empty());
}

TEST_F(CallTypingTest, UnionMembersArePlacedAtTheArgumentOnCopies) {
  // A declared union whose members carry their own locations: every copy of the union shares them.
  TarnelType* string = StringType::create()->withLocation(at(50, 51));
  TarnelType* number = NumberType::create()->withLocation(at(60, 61));
  // One option per member, so that both members are matched in a combination of their own and
  // neither is left out of the check.
  FunctionType* f = overloaded(
      {FunctionType::create({}, {FunctionTypeParameter::create(u"a", StringType::create(), false, nullptr)},
                            StringType::create(), {}, std::nullopt, nullptr),
       FunctionType::create({}, {FunctionTypeParameter::create(u"a", NumberType::create(), false, nullptr)},
                            NumberType::create(), {}, std::nullopt, nullptr)});
  EXPECT_EQ(typeOfCall(f, {UnionType::create({string, number})}), "String | Number");
  // The argument sits at 100. Had the call moved the members themselves, these would read 100
  // instead of 50 and 60, and other holders of the same union would see the change.
  EXPECT_EQ(string->location().startPosition.index(), 50);
  EXPECT_EQ(number->location().startPosition.index(), 60);
}

TEST_F(CallTypingTest, CombinationsRunWithTheLastArgumentVaryingFastest) {
  test::TypeTexts t({"(a: T, b: U) -> (x: T) -> U", "\"a1\" | \"a2\"", "1 | 2 | 3"});
  // T ends up in the parameter and U in the result, so each member of the answer shows the
  // combination it came from. Two members times three give six, ordered as in nested loops with
  // the first argument outside: a1 with 1, 2, 3, then a2 with 1, 2, 3.
  EXPECT_EQ(
      typeOfCall(generic(t.abstractOf("(a: T, b: U) -> (x: T) -> U")),
                 {t.typeOf("\"a1\" | \"a2\""), t.typeOf("1 | 2 | 3")}),
      "(x: \"a1\") -> 1 | (x: \"a1\") -> 2 | (x: \"a1\") -> 3 | (x: \"a2\") -> 1 | (x: \"a2\") -> 2 | (x: \"a2\") -> 3");
}

TEST_F(CallTypingTest, AnArgumentOfTypeNothingEndsACallWithSeveralFittingOptions) {
  test::TypeTexts t({"(a: String) -> Boolean", "(a: Number) -> Number", "Nothing"});
  FunctionType* two =
      overloaded({fn(t.typeOf("(a: String) -> Boolean")), fn(t.typeOf("(a: Number) -> Number"))});
  // Nothing fits the String and the Number option alike. With two options left the call ends
  // without a type and without a message; with a single option, as in the second call, the same
  // argument still gets that option's return type.
  EXPECT_EQ(typeOfCall(two, {t.typeOf("Nothing")}), "none");
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(typeOfCall(fn(t.typeOf("(a: String) -> Boolean")), {t.typeOf("Nothing")}), "Boolean");
  EXPECT_TRUE(messages().empty());
}

TEST_F(CallTypingTest, TooManyCombinationsEndTheCallWithOneWarning) {
  test::TypeTexts t({"(a: String | Number) -> String", "String | Number"});
  FunctionType* one = fn(t.typeOf("(a: String | Number) -> String"));
  // Twelve arguments of two members make 2^12 = 4096 combinations. Eight would make 256, which is
  // not yet more than the limit. Each parameter takes the whole union, so the count is the only
  // thing that can stop this call.
  FunctionTypeParameterList params(12, one->params[0]);
  FunctionType* twelve = FunctionType::create({}, params, one->returnType, {}, std::nullopt, nullptr);
  EXPECT_EQ(typeOfCall(twelve, TypeList(12, t.typeOf("String | Number"))), "none");
  EXPECT_EQ(messages(),
            std::vector<std::string>{"warning: The call is not typed: its arguments make 4096 combinations "
                                     "of union members, more than the 256 that are checked. @0"});
}

// ---- passes ----

TEST_F(CallTypingTest, WithoutCoercionTheFirstMatchingOptionWins) {
  test::TypeTexts t({"(a: String) -> Boolean", "(a: Any) -> Number", "String"});
  FunctionType* f = overloaded({fn(t.typeOf("(a: String) -> Boolean")), fn(t.typeOf("(a: Any) -> Number"))});
  // String fits both options as it is, so the order of the overloads decides. If later matches
  // were added as well, the answer would be Boolean | Number.
  EXPECT_EQ(typeOfCall(f, {t.typeOf("String")}), "Boolean");
  EXPECT_TRUE(messages().empty());
}

TEST_F(CallTypingTest, AnArgumentCoercedToItsParameterMatchesInTheSecondPass) {
  test::TypeTexts t({"(a: Number) -> Boolean", "String"});
  // String does not match Number in the first pass, so the argument is coerced in a second one.
  // The warning is recorded at the call, @0, not at the argument.
  EXPECT_EQ(typeOfCall(fn(t.typeOf("(a: Number) -> Boolean")), {t.typeOf("String")}), "Boolean");
  EXPECT_EQ(messages(),
            std::vector<std::string>{"warning: Auto-Coercing type from: `String` to: `Number`. @0"});
}

TEST_F(CallTypingTest, OptionsMatchingOnlyAfterCoercionAreAllTaken) {
  test::TypeTexts t({"(a: Number) -> Boolean", "(a: Boolean) -> Number", "String"});
  FunctionType* f =
      overloaded({fn(t.typeOf("(a: Number) -> Boolean")), fn(t.typeOf("(a: Boolean) -> Number"))});
  // Unlike in the pass without coercion, the first match does not win: both options are reached by
  // coercing the String, and both results are joined in the order of the options.
  EXPECT_EQ(typeOfCall(f, {t.typeOf("String")}), "Boolean | Number");
  const std::vector<std::string> warnings = messages();
  // One coercion warning per option, in their order, then one that several options were possible.
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_EQ(warnings[0], "warning: Auto-Coercing type from: `String` to: `Number`. @0");
  EXPECT_EQ(warnings[1], "warning: Auto-Coercing type from: `String` to: `Boolean`. @0");
  // rfind with position 0 is a test for how the text starts; what follows the phrase is left open.
  EXPECT_EQ(warnings[2].rfind("warning: Multiple valid coercion functions: ", 0), 0u) << warnings[2];
}

TEST_F(CallTypingTest, AnArgumentThatCannotBeCoercedStopsCoercionForTheRest) {
  test::TypeTexts t({"(a: Number, b: Number) -> Boolean", "{x: String}", "String"});
  FunctionType* f = fn(t.typeOf("(a: Number, b: Number) -> Boolean"));
  // The object cannot be coerced, so the String after it is not either: both arguments fail.
  EXPECT_EQ(typeOfCall(f, {t.typeOf("{x: String}"), t.typeOf("String")}), "none");
  // Two arguments fail but one error holds both mismatches. Finding the String in it proves that
  // the second argument was not coerced, though alone it would have been.
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("got: `String`"), std::string::npos) << messages()[0];
  // The other way round the String is coerced and only the object fails.
  collector = NodeBaseMessageCollector();
  EXPECT_EQ(typeOfCall(f, {t.typeOf("String"), t.typeOf("{x: String}")}), "none");
  // Still a single message: the String was coerced on the way, but no coercion warning remains
  // from a call that fails.
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].find("got: `String`"), std::string::npos) << messages()[0];
}

TEST_F(CallTypingTest, DefaultValuesFillTheParametersNoArgumentReaches) {
  test::TypeTexts t({"String", "Number", "Boolean", "Null"});
  TarnelType* s = t.typeOf("String");
  TarnelType* n = t.typeOf("Number");
  TarnelType* b = t.typeOf("Boolean");
  TarnelType* null = t.typeOf("Null");
  // Without the last argument the parameter is optional with no default type known, a case of its
  // own in the table below.
  const auto param = [](const char16_t* name, TarnelType* type, bool optional,
                        TarnelType* defaultValue = nullptr) {
    return FunctionTypeParameter::create(name, type, optional, defaultValue);
  };
  struct Case {
    const char* what;
    FunctionTypeParameterList params;
    TypeList arguments;
    TypeList expanded;
  };
  // With fewer arguments than parameters, whether the first parameter is optional decides which
  // end is filled. One argument for two parameters becomes (Null, b) if the first is optional and
  // (b, Null) otherwise. The gap takes the default value's type, or the declared type if that is
  // not known.
  const std::vector<Case> cases = {
      {"an optional first parameter: the arguments fill the last ones",
       {param(u"a", s, true, null), param(u"b", n, false)},
       {b},
       {null, b}},
      {"an optional last parameter: the arguments fill the first ones",
       {param(u"a", s, false), param(u"b", n, true, null)},
       {b},
       {b, null}},
      {"no default value type known: the declared type",
       {param(u"a", s, false), param(u"b", n, true)},
       {b},
       {b, n}},
      {"as many arguments as parameters",
       {param(u"a", s, true, null), param(u"b", n, true, null)},
       {b, b},
       {b, b}},
      {"no parameters", {}, {b}, {b}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only positions are settled in this step, not types: a Boolean is placed at a Number
    // parameter without objection. The lists hold type pointers, so the expected entries are the
    // same objects, not equal copies.
    EXPECT_EQ(FunctionCallNodeResolver::expandWithDefaultValues(c.arguments, c.params), c.expanded);
  }
  // In a call: the one argument goes to the required second parameter, with no coercion.
  FunctionType* f =
      FunctionType::create({}, {param(u"a", s, true), param(u"b", n, false)}, b, {}, std::nullopt, nullptr);
  // Had the Number gone to `a: String`, a coercion warning or an error would follow, so the empty
  // message list shows where it went. The gap at `a` is filled with its declared String, which
  // fits.
  EXPECT_EQ(typeOfCall(f, {n}), "Boolean");
  EXPECT_TRUE(messages().empty());
}

TEST_F(CallTypingTest, ExplicitTypeArgumentsThatContradictTheArgumentsFail) {
  test::TypeTexts t({"(a: T) -> T", "Number", "{x: String}"});
  FunctionType* f = generic(t.abstractOf("(a: T) -> T"));
  // The type argument fixes T to Number, so a Number agrees and an object does not. Without it, T
  // would be inferred from the argument and there would be nothing to contradict.
  EXPECT_EQ(typeOfCall(f, {t.typeOf("Number")}, {t.typeOf("Number")}), "Number");
  EXPECT_EQ(typeOfCall(f, {t.typeOf("{x: String}")}, {t.typeOf("Number")}), "none");
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("Number"), std::string::npos) << messages()[0];
}

// ---- failures ----

TEST_F(CallTypingTest, AFailureIsReportedOnce) {
  test::TypeTexts t(
      {"(a: Number) -> Boolean", "(a: Boolean) -> Boolean", "(a: Null) -> Boolean", "{x: String}", "String"});
  FunctionType* number = fn(t.typeOf("(a: Number) -> Boolean"));
  FunctionType* boolean = fn(t.typeOf("(a: Boolean) -> Boolean"));
  FunctionType* null = fn(t.typeOf("(a: Null) -> Boolean"));
  TarnelType* object = t.typeOf("{x: String}");
  struct Case {
    const char* what;
    FunctionType* callee;
    TypeList arguments;
    // Pieces of the one error, in order, and where it is recorded.
    std::vector<std::string> pieces;
    std::string at;
  };
  // The callees here have no name of their own, so the `f` in the expected texts comes from the
  // variable read in the callee's tree. One option with one mismatch gives that mismatch directly;
  // two failing options are gathered into one error with a group for each.
  const std::vector<Case> cases = {
      {"a single mismatch is recorded itself, at the argument, traced with the function name",
       number,
       {object},
       {"Expecting Type: `Number`, but got: `{ x: String }`.\n\t|-- From: `Number`\n\t|---- From: f(a: Number) -> "
        "Boolean"},
       "@100"},
      {"every option failing gives one group each, at the span of the problems",
       overloaded({number, boolean}, std::nullopt),
       {object},
       {"Unable to call: `f` with arguments: (`{ x: String }`).\n Reasons:\n\t- Expecting Type: `Number`",
        "From: f(a: Number) -> Boolean", "- Expecting Type: `Boolean`", "From: f(a: Boolean) -> Boolean"},
       "@100"},
      {"mismatches expecting Null are dropped: no reasons, at the call",
       null,
       {t.typeOf("String")},
       {"Unable to call: `f` with arguments: (`String`).\n \t"},
       "@0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    collector = NodeBaseMessageCollector();
    EXPECT_EQ(typeOfCall(c.callee, c.arguments), "none");
    ASSERT_EQ(messages().size(), 1u);
    const std::string message = messages()[0];
    size_t from = 0;
    for (const std::string& piece : c.pieces) {
      // Each piece is searched from the end of the one before, so their order is checked while the
      // text between them is free. `from` moves on only after a find: adding to npos would wrap
      // around and spoil the search for the next piece.
      const size_t found = message.find(piece, from);
      EXPECT_NE(found, std::string::npos) << piece << "\nin: " << message;
      if (found != std::string::npos)
        from = found + piece.size();
    }
    // The position is the last word of a message, so cutting after the last space leaves for
    // example @100.
    EXPECT_EQ(message.substr(message.rfind(' ') + 1), c.at);
  }
  // The mismatch expecting Null alone leaves nothing to list.
  EXPECT_EQ(messages()[0], "error: Unable to call: `f` with arguments: (`String`).\n \t @0");
}

TEST_F(CallTypingTest, TheFunctionNameComesFromTheTypeOrTheCallee) {
  test::TypeTexts t({"(a: Number) -> Boolean", "{x: String}"});
  FunctionType* unnamed = fn(t.typeOf("(a: Number) -> Boolean"));
  TarnelType* object = t.typeOf("{x: String}");
  struct Case {
    const char* what;
    FunctionType* callee;
    const char* calleeName;
    const char* name;
  };
  // The name is looked for in a fixed order: the function type's own name, then the variable that
  // is read, then AnonymousFunction. The last row has both a type name and a variable name, and
  // the type's wins.
  const std::vector<Case> cases = {
      {"a read of a variable", unnamed, "myFunction", "myFunction"},
      {"a lambda written in place", unnamed, nullptr, "AnonymousFunction"},
      {"the function type's own name", named(unnamed, "declared"), "myFunction", "declared"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    collector = NodeBaseMessageCollector();
    EXPECT_EQ(typeOfCall(c.callee, {object}, {}, c.calleeName), "none");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find(c.name), std::string::npos) << messages()[0];
  }
}

// ---- callees ----

TEST_F(CallTypingTest, CalleesOfEveryKind) {
  // The second text declares the aliases. A and B name each other and lead to no function, so a
  // call through A has to end by itself, without a type.
  test::TypeTexts t({"(a: String) -> Boolean", "(a: String) -> Number", "String", "Any", "Nothing", "T & U",
                     "F", "A", "((a: String) -> Boolean) | Any",
                     "((a: String) -> Boolean) | ((a: String) -> Number)"},
                    "type F = (a: String) -> Boolean\ntype A = B\ntype B = A");
  TarnelType* toBoolean = t.typeOf("(a: String) -> Boolean");
  TarnelType* toNumber = t.typeOf("(a: String) -> Number");
  struct Case {
    const char* what;
    TarnelType* callee;
    std::string type;
    std::vector<std::string> messages;
  };
  // There are three outcomes: a type, no type without a message, and no type with an error at the
  // callee. Any and Nothing belong to the second, and one Any member is enough to leave a whole
  // union without a type. The lower bound of a type parameter is used only if it has no upper one:
  // with both, the upper bound gives Boolean although the lower would give Number.
  const std::vector<Case> cases = {
      {"a function", toBoolean, "Boolean", {}},
      {"Any", t.typeOf("Any"), "none", {}},
      {"Nothing", t.typeOf("Nothing"), "none", {}},
      {"an intersection that does not simplify", t.typeOf("T & U"), "none", {}},
      {"a named function type", t.typeOf("F"), "Boolean", {}},
      {"an alias cycle", t.typeOf("A"), "none", {}},
      {"a union with Any", t.typeOf("((a: String) -> Boolean) | Any"), "none", {}},
      {"a union of functions, results in member order",
       t.typeOf("((a: String) -> Boolean) | ((a: String) -> Number)"),
       "Boolean | Number",
       {}},
      {"a type parameter called through its upper bound",
       TypeParameter::create(u"P", toBoolean, toNumber, std::nullopt, false),
       "Boolean",
       {}},
      {"a type parameter called through its lower bound",
       TypeParameter::create(u"P", nullptr, toNumber, std::nullopt, false),
       "Number",
       {}},
      {"a value that is not callable, at the callee",
       t.typeOf("String"),
       "none",
       {"error: Expecting Type: (arg: String) -> Any, but got: `String`. @1"}},
      {"a type parameter without bounds",
       TypeParameter::create(u"P", nullptr, nullptr, std::nullopt, false),
       "none",
       {"error: Expecting Type: (arg: String) -> Any, but got: `P`. @1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    collector = NodeBaseMessageCollector();
    // Each case is called with one String, which is why the errors ask for `(arg: String) -> Any`:
    // the expected callable is described from the arguments of the call.
    EXPECT_EQ(typeOfCall(c.callee, {t.typeOf("String")}), c.type);
    EXPECT_EQ(messages(), c.messages);
  }
}

TEST_F(CallTypingTest, ACallNodeWithoutItsFunctionEdgeIsAFaultOfTheBuilder) {
  TypeNode* n = node(&FunctionCallNodeResolver::instance());
  // A wrong call is answered with no type and perhaps a message; a node without its function edge
  // throws instead, since no program text could be blamed for it.
  EXPECT_THROW(FunctionCallNodeResolver::instance().resolveReturnType(*n, context), TypeInternalError);
}

TEST_F(CallTypingTest, DynamicReturnTypesAreFoundInNestedUnions) {
  auto* function = arena.make<ast::FunctionNode>(
      arena.make<ast::FunctionParameters>(ast::NodeSpan<ast::FunctionParameter>()), tree("body"));
  TarnelType* dynamic =
      DynamicReturnType::create({}, function, nullptr, nullptr, std::nullopt, nullptr, nullptr);
  TarnelType* string = StringType::create();
  EXPECT_TRUE(FunctionCallNodeResolver::isDynamicReturnType(dynamic));
  // The dynamic type sits two unions deep here and is still found. An array of it does not count,
  // as the search enters unions but not the element type of an array.
  EXPECT_TRUE(FunctionCallNodeResolver::isDynamicReturnType(
      UnionType::create({string, UnionType::create({NumberType::create(), dynamic})})));
  EXPECT_FALSE(FunctionCallNodeResolver::isDynamicReturnType(ArrayType::create(dynamic)));
  EXPECT_FALSE(FunctionCallNodeResolver::isDynamicReturnType(string));
}

TEST_F(CallTypingTest, DeepArgumentTypesEndInTheNestingLimit) {
  TarnelType* deep = StringType::create();
  // Three times the limit, so that the guard is reached even if not every level of the type is
  // counted. The loop builds from the inside out and does not recurse.
  for (int i = 0; i < 3 * TypeDepthGuard::MAX_DEPTH; ++i)
    deep = ArrayType::create(deep);
  FunctionType* f = FunctionType::create({}, {FunctionTypeParameter::create(u"a", deep, false, nullptr)},
                                         StringType::create(), {}, std::nullopt, nullptr);
  TypeNode* n = node(&FunctionCallNodeResolver::instance());
  TarnelTypePropagator propagator(context);
  TarnelTypeResolutionContext::ExecutorFrame frame(context, frameOf(nullptr, &propagator));
  // Parameter and argument are the same deep type. The resolver is called directly, so the
  // exception is seen as it leaves it, not turned into a failed call.
  EXPECT_THROW(FunctionCallNodeResolver::resolveReturnType(f, {deep}, {}, *n, context), TypeNestingTooDeep);
}

// ---- the callee's type parameters ----

TEST_F(CallTypingTest, TheCalleesTypeParametersAreNeverWritten) {
  test::TypeTexts t({"(a: {x: T}, b: U) -> T", "{x: String}", "Number", "{y: String}"}, "", "T <: String, U");
  FunctionType* f = generic(t.abstractOf("(a: {x: T}, b: U) -> T"));
  ASSERT_EQ(f->typeParams.size(), 2u);
  // Copies taken before the first call, with the same name, bounds and instance id. Comparing with
  // the parameters themselves would prove nothing, because a write would show on both sides.
  std::vector<TypeParameter*> twins;
  for (TypeParameter* p : f->typeParams)
    twins.push_back(TypeParameter::create(p->name, p->top, p->bottom, p->instanceId, p->noImplicitBounds()));
  const auto unchanged = [&] {
    for (size_t i = 0; i < twins.size(); ++i) {
      // The flag is also checked by itself, so a change to it is noticed whether or not equals
      // takes it into account.
      EXPECT_FALSE(f->typeParams[i]->noImplicitBounds());
      EXPECT_TRUE(f->typeParams[i]->equals(twins[i]));
    }
  };
  struct Case {
    const char* what;
    TypeList arguments;
    TypeList typeArguments;
    std::string type;
  };
  // T has the bound String. The first case breaks it with the type argument Number, the second
  // passes an object without `x`, and in the third `x` makes T a String, which is the result.
  const std::vector<Case> cases = {
      {"rejected by a type argument outside its bound",
       {t.typeOf("{x: String}"), t.typeOf("Number")},
       {t.typeOf("Number"), t.typeOf("Number")},
       "none"},
      {"rejected by an argument", {t.typeOf("{y: String}"), t.typeOf("Number")}, {}, "none"},
      {"matched", {t.typeOf("{x: String}"), t.typeOf("Number")}, {}, "String"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same function goes through the cases in turn, so anything a refused call left in T or U
    // would also be there for the next one.
    EXPECT_EQ(typeOfCall(f, c.arguments, c.typeArguments), c.type);
    unchanged();
  }
}

// ---- dynamic return types ----

// The sub-graph the context's provider answers for every dynamic return type.
const TypeGraph* subGraphOfTheTest = nullptr;
// Keeps no state and ignores what it is asked about: the pointer is read at the moment of each
// lookup, so a test chooses the answer by setting it before a run.
class OneSubGraph final : public FunctionSubGraphProvider {
 public:
  const TypeGraph* functionSubGraphFor(const DynamicReturnType&, const TypeList&,
                                       TarnelTypeResolutionContext&) override {
    return subGraphOfTheTest;
  }
};
OneSubGraph lookUpSubGraph;

class DynamicReturnTest : public CallTypingTest {
 protected:
  // The pointer is shared by the tests in this process, while the graph it names was made for one
  // of them. Clearing it keeps a later test from being handed a graph of a finished one.
  void TearDown() override { subGraphOfTheTest = nullptr; }

  // A function of one String parameter whose result is computed from the body `body`.
  FunctionType* dynamicFunction(ast::AstNode* body) {
    // The return type holds this function tree, and its body is the key: the sub-graph node made
    // over the same `body` is the one the call gets joined to. Give each function a body of its
    // own if one sub-graph serves several.
    auto* literal = arena.make<ast::FunctionNode>(
        arena.make<ast::FunctionParameters>(ast::NodeSpan<ast::FunctionParameter>()), body);
    FunctionTypeParameterList params{
        FunctionTypeParameter::create(u"x", StringType::create(), false, nullptr)};
    return FunctionType::create(
        {}, params,
        DynamicReturnType::create(params, literal, nullptr, nullptr, std::nullopt, nullptr, nullptr), {},
        std::nullopt, nullptr);
  }
  // A node of the sub-graph over the body, answering what `type` holds when it runs.
  TypeNode* bodyNode(ast::AstNode* body, TarnelType*& type) {
    // Captures the caller's variable by reference, so a test can change the answer between runs,
    // null standing for a body not typed yet. The variable must outlive the last run of the node.
    return node([&type](TypeNode&, TarnelTypeResolutionContext&) { return type; }, body);
  }
  // The propagator is new for each run, but the context and the collector are not, so what one run
  // learned is there for the next.
  void runWithLookup(TarnelTypeResolutionContext& ctx, const TypeGraph* g) {
    TarnelTypePropagator propagator(ctx);
    propagator.run(*g, nullptr, &parsingContext, collector);
  }
  static std::vector<Edge*> joined(const TypeNode* n) {
    return n->incomingEdges(EdgeLabels::DYNAMIC_RETURN_TYPE);
  }
};

TEST_F(DynamicReturnTest, TheCallTakesTheTypeOfTheBodyOnceItIsTyped) {
  ast::AstNode* body = tree("body", 500);
  TarnelType* bodyType = nullptr;
  Call c = call(dynamicFunction(body), {StringType::create()});
  TypeGraph* main = arena.make<TypeGraph>(std::span<TypeNode* const>(c.nodes));
  TypeNode* bodyOfCall = bodyNode(body, bodyType);
  // Made after the main graph because it is given that graph, and set before the run in which the
  // provider is first asked.
  subGraphOfTheTest = graph({bodyOfCall}, main);
  TarnelTypeResolutionContext ctx(main, &lookUpSubGraph);

  // First run: the body has no type yet, so the call has none either, but it is now joined to the
  // body's node by an edge.
  runWithLookup(ctx, main);
  EXPECT_EQ(typeText(c.node), "none");
  ASSERT_EQ(joined(c.node).size(), 1u);
  Edge* first = joined(c.node)[0];
  EXPECT_EQ(first->source(), bodyOfCall);

  // Only the sub-graph is run this time. The body's Number reaches the call over the joined edge
  // and the call is resolved again, although the main graph is not started a second time.
  bodyType = NumberType::create();
  runWithLookup(ctx, subGraphOfTheTest);
  EXPECT_EQ(typeText(c.node), "Number");
  ASSERT_EQ(joined(c.node).size(), 1u);
  // Resolving again put a new edge from the same node in place of the old one. If the old one
  // stayed, the count would grow with each round.
  EXPECT_NE(joined(c.node)[0], first);
  EXPECT_EQ(joined(c.node)[0]->source(), bodyOfCall);
  EXPECT_TRUE(messages().empty());
}

TEST_F(DynamicReturnTest, EveryMemberOfAUnionCalleeKeepsItsEdge) {
  ast::AstNode* firstBody = tree("first", 500);
  ast::AstNode* secondBody = tree("second", 600);
  TarnelType* firstType = StringType::create();
  TarnelType* secondType = NumberType::create();
  Call c = call(UnionType::create({dynamicFunction(firstBody), dynamicFunction(secondBody)}),
                {StringType::create()});
  TypeGraph* main = arena.make<TypeGraph>(std::span<TypeNode* const>(c.nodes));
  subGraphOfTheTest = graph({bodyNode(firstBody, firstType), bodyNode(secondBody, secondType)}, main);
  TarnelTypeResolutionContext ctx(main, &lookUpSubGraph);
  // The bodies are run first, so both types are known when the call is resolved and the answer is
  // complete in the first round.
  runWithLookup(ctx, subGraphOfTheTest);

  // The second round tells replacing from adding: two edges must stay two and not become four. It
  // also shows that joining the second member's body does not drop the edge of the first.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    runWithLookup(ctx, main);
    EXPECT_EQ(typeText(c.node), "String | Number");
    EXPECT_EQ(joined(c.node).size(), 2u);
  }
}

TEST_F(DynamicReturnTest, WithoutASubGraphTheResultIsAny) {
  Call c = call(dynamicFunction(tree("body", 500)), {StringType::create()});
  // typeOfCall does not go through lookUpSubGraph, so no body is found. The result is then Any and
  // not a missing type, and no edge is joined.
  EXPECT_EQ(typeOfCall(c), "Any");
  EXPECT_TRUE(joined(c.node).empty());
}

// ---- threads ----

// Two threads type calls of one function type published by a module (a shared store whose loading
// is over) at once, each in its own request: neither writes the function's values.
TEST(CallTypingThreads, TwoThreadsTypeCallsOfOneModuleFunctionType) {
  TypeStore module(TypeStore::Kind::Shared);
  FunctionType* pick = nullptr;
  TypeParameter* t = nullptr;
  {
    // The scope ends with the block, before the threads start: the types made inside belong to the
    // module's store, and from then on they are only to be read.
    TypeStoreScope loading(module);
    t = TypeParameter::create(u"T", nullptr, nullptr, std::nullopt, false);
    pick = FunctionType::create({t},
                                {FunctionTypeParameter::create(u"a", t, false, nullptr),
                                 FunctionTypeParameter::create(u"b", ArrayType::create(t), false, nullptr)},
                                t, {}, utils::Text(u"pick"), nullptr);
  }
  constexpr int ROUNDS = 100;
  // One list per thread, each written by its own thread alone, so no lock is needed.
  std::vector<std::string> results[2];
  const auto typeCalls = [&](int thread) {
    // Arena, store, node, context, propagator and collector are the thread's own. That leaves the
    // function type and its parameters as the only types both threads use, which is what the test
    // is about.
    utils::Arena arena;
    TypeStore store(arena);
    TypeStoreScope open(store);
    TypeNode node(arena, nullptr, &FunctionCallNodeResolver::instance());
    TarnelTypeResolutionContext context;
    TarnelTypePropagator propagator(context);
    NodeBaseMessageCollector collector;
    TarnelTypeResolutionContext::ExecutorFrame frame(context,
                                                     {nullptr, &propagator, nullptr, nullptr, &collector});
    // The threads call with different types, so a binding written into the shared T by one could
    // surface in the other's results. The cast gives both branches a common type, as the two
    // pointer types do not convert to each other.
    TarnelType* element = thread == 0 ? static_cast<TarnelType*>(StringType::create()) : NumberType::create();
    for (int round = 0; round < ROUNDS; ++round) {
      TarnelType* matched = FunctionCallNodeResolver::resolveReturnType(
          pick, {element, ArrayType::create(element)}, {}, node, context);
      // Each round also makes a call that fails, with an object where Array<T> is expected, so the
      // path that rejects an option runs side by side with the matching one.
      TarnelType* rejected = FunctionCallNodeResolver::resolveReturnType(
          pick, {element, ObjectType::create({}, false, false)}, {}, node, context);
      results[thread].push_back((matched != nullptr ? u8(matched->toString()) : "none") + "/" +
                                (rejected != nullptr ? u8(rejected->toString()) : "none"));
    }
  };
  std::thread first(typeCalls, 0);
  std::thread second(typeCalls, 1);
  // Both threads have to be finished before their lists are read.
  first.join();
  second.join();
  EXPECT_EQ(results[0], std::vector<std::string>(ROUNDS, "String/none"));
  EXPECT_EQ(results[1], std::vector<std::string>(ROUNDS, "Number/none"));
  // The flag still has the value it was created with, after 200 matched and 200 rejected calls.
  EXPECT_FALSE(t->noImplicitBounds());
}

} // namespace
} // namespace korvane::ts::resolvers
