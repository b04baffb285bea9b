// Implicit lambdas, on small scripts read by the grammar and run through the script's canonical
// chain over a module manager that holds the library's modules and one test module, zr::Lib. The
// rewritten tree is read back as text: every call's second argument, where a function literal
// shows its location ("!" when injected), its parameters (a zero-width name location as one
// offset, "*" for a parameter marked injected) and its body's source. Offsets count from the start
// of the script's body.
#include <memory>
#include <string>
#include <vector>

#include "grammar/GrammarDocumentParser.h"
#include "parser/annotation/Marks.h"
#include "parser/ast/AstNodeHelper.h"
#include "parser/ast/functions/FunctionCallNode.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/structure/ArrayNode.h"
#include "parser/phase/DefaultModuleParsingPhasesManager.h"
#include "parser/phase/ImplicitFunctionTransformer.h"
#include "parser/phase/ModuleLoader.h"
#include "parser/phase/ModuleManagerSetup.h"
#include "parser/phase/ScopeGraphPhases.h"
#include "PipelineTestSupport.h"
#include "sdk/InMemorySources.h"

namespace korvane::parser::phase::test {
namespace {

using namespace ast;
using Strings = std::vector<std::string>;
using grammar::GrammarDocumentParser;

// A module whose second parameters are typed with one of its own aliases and with a function type.
constexpr const char* LIB_MODULE =
    "type Step = (item: Any, index: Number) -> Any\n"
    "fun viaAlias(items: Array<Any>, step: Step): Array<Any> = items\n"
    "fun direct(items: Array<Any>, step: (item: Any, index: Number) -> Any): Array<Any> = items\n";

class ImplicitLambdas : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The resolver gets two sources, the in-memory one with the test module and the embedded one
    // with the library's modules. A script can therefore import zr::Lib and still find the core
    // module.
    auto resolver = std::make_shared<sdk::ClassLoaderTarnelResourceResolver>(
        std::vector<std::shared_ptr<const sdk::ModuleSourceProvider>>{
            std::make_shared<sdk::test::InMemorySources>(
                sdk::test::InMemorySources{{"zr/Lib.zrl", LIB_MODULE}}),
            std::make_shared<sdk::EmbeddedModuleSourceProvider>()});
    // One manager serves all tests of the suite, while the arena and the context belong to the
    // single test. It is a static pointer, created before the first test and deleted after the
    // last, because fixture objects do not live that long.
    manager_ = new DefaultModuleParsingPhasesManager(
        makeModuleLoaderManager(resolver, GrammarDocumentParser::module(), GrammarDocumentParser::script()));
  }
  static void TearDownTestSuite() {
    delete manager_;
    manager_ = nullptr;
  }

  // Runs the script through the canonical chain; the root, or null when the chain stopped.
  AstNode* canonical(const std::string& script) {
    // The script is kept because text() and span() read locations against it. They index bytes
    // while the parser gets UTF-16 text, so the scripts have to be plain ASCII for the offsets to
    // agree.
    source_ = script;
    const size_t separator = script.find("---\n");
    // The body starts four characters after the first separator: with "fun one(items) =
    // items\n---\n[1] one $" the separator is at 23 and the base is 27. A script without a header
    // has base 0.
    base_ = separator == std::string::npos ? 0 : static_cast<int32_t>(separator + 4);
    // A new context for each run, so warnings() reports on the latest script alone. It has to be
    // read before the next script is run.
    ctx_ = ParsingContext::apply(arena_, *NameIdentifier::ANONYMOUS_NAME(), manager_);
    auto chain = MappingParser(GrammarDocumentParser::script()).canonicalAstPhase();
    auto* resource = arena_.make<TarnelResource>(u"anonymous", u16(script));
    auto result = MappingParser::parse(*chain, *resource, *ctx_);
    EXPECT_TRUE(result.hasResult()) << ::testing::PrintToString(recorded(ctx_->messageCollector()));
    return result.hasResult() ? result.getResult().astNode : nullptr;
  }

  // The second argument of every call of the tree, in pre-order (calls inside injected literals
  // included).
  Strings secondArguments(const std::string& script) {
    Strings out;
    AstNode* root = canonical(script);
    if (root == nullptr)
      return out;
    NodeList stack{root};
    while (!stack.empty()) {
      AstNode* node = stack.back();
      stack.pop_back();
      if (node->kind() == Kind::FunctionCallNode) {
        const NodeSeq<>& args = cast<FunctionCallNode>(node)->args->args;
        // A call with fewer than two arguments still adds a "-", which keeps the list aligned with
        // the calls of the tree: upper($) inside a wrapped operand shows up this way.
        out.push_back(args.size() > 1 ? describe(args[1]) : "-");
      }
      NodeList children = node->children();
      // Children are pushed in reverse so that the first child is taken off the stack first. This
      // is what makes the order pre-order, with an outer call listed before the calls in its
      // arguments.
      stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return out;
  }

  std::string describe(const AstNode* node) const {
    if (node->kind() == Kind::ArrayNode) {
      std::string out = "[";
      // Elements are described by the same rules, so a wrapped element shows its function form
      // within the brackets. The opening bracket alone has size 1, hence a larger size means that
      // a comma is due.
      for (const AstNode* element : cast<ArrayNode>(node)->elements)
        out += (out.size() > 1 ? ", " : "") + describe(element);
      return out + "]";
    }
    if (node->kind() != Kind::FunctionNode)
      return text(node->location());
    const auto* function = cast<FunctionNode>(node);
    // The location, the injected mark and the parameters all go into the text, so one string
    // comparison covers them together. A literal from the script has no "!", even when parameters
    // were added to it.
    std::string out = "fn@" + span(function->location()) +
                      (function->hasAnnotation<annotation::InjectedNodeAnnotation>() ? "!" : "") + " (";
    bool first = true;
    for (const FunctionParameter* parameter : function->params->paramList) {
      out += first ? "" : ", ";
      first = false;
      out += u8(parameter->variable->name) + "@" + span(parameter->variable->location());
      if (parameter->hasAnnotation<annotation::InjectedNodeAnnotation>())
        out += "*";
    }
    // The body is shown as its source text. For a wrapped operand that is the operand as written,
    // because the literal takes it over as its body.
    return out + ") -> " + text(function->body->location());
  }
  // "s-e" from the body's start, or "s" for a zero-width location.
  std::string span(const location::TarnelLocation& at) const {
    // Both offsets are shifted by the base, so expected values can be counted in the body by hand
    // and do not change with the header. text() must not shift, since it cuts from the whole
    // script.
    const int32_t start = at.startPosition.index() - base_, end = at.endPosition.index() - base_;
    return start == end ? std::to_string(start) : std::to_string(start) + "-" + std::to_string(end);
  }
  std::string text(const location::TarnelLocation& at) const {
    return source_.substr(at.startPosition.index(), at.endPosition.index() - at.startPosition.index());
  }
  Strings warnings() const {
    Strings out;
    for (const MessageEntry& e : ctx_->messageCollector().warningMessages())
      out.push_back("[" + text(e.first) + "] " + u8(e.second->message()));
    // The text at the warning's location comes first in brackets, so a test checks the place and
    // the message in one string.
    return out;
  }

  static DefaultModuleParsingPhasesManager* manager_;
  utils::Arena arena_;
  ParsingContext* ctx_ = nullptr;
  std::string source_;
  int32_t base_ = 0;
};

DefaultModuleParsingPhasesManager* ImplicitLambdas::manager_ = nullptr;

// The declarations end with a newline, so a script can go on with the separator or with further
// header lines.
constexpr const char* APPLY2 = "fun apply(items, mapper: (item: Any, index: Number) -> Any) = items\n";
constexpr const char* EACH2 =
    "fun each(items, steps: Array<(left: Number, right: Number) -> Number>) = items\n";

struct Case {
  const char* what;
  std::string script;
  Strings secondArguments; // of every call, in pre-order
};

TEST_F(ImplicitLambdas, SecondOperandsOfInfixCallsBecomeFunctionLiterals) {
  // In "[1, 2] apply $ + 1" the operand covers 13 to 18, which becomes the literal's location,
  // while the names $ and $$ sit at 0, where the call starts. In "[1] each [total, (item) ->
  // item]" the elements start at 10 and 17: the first is wrapped with both names at 10, the second
  // already has one parameter and gets $1 at 17. Names added for a plain operand carry the
  // injected mark, those for array elements do not.
  const std::vector<Case> cases = {
      {"a plain operand is wrapped; the names start at the call",
       std::string(APPLY2) + "---\n[1, 2] apply $ + 1",
       {"fn@13-18! ($@0*, $$@0*) -> $ + 1"}},
      {"a literal with fewer parameters gets the missing ones, at its own start",
       std::string(APPLY2) + "---\n[1, 2] apply (item) -> item",
       {"fn@13-27 (item@14-18, $$@13*) -> item"}},
      {"a literal with as many parameters or more is left alone",
       std::string(APPLY2) + "---\n[1] apply (a, b, c) -> a",
       {"fn@10-24 (a@11-12, b@14-15, c@17-18) -> a"}},
      {"a literal with exactly as many",
       std::string(APPLY2) + "---\n[1] apply (a, b) -> a",
       {"fn@10-21 (a@11-12, b@14-15) -> a"}},
      {"array elements: wrapped at their own start, appended names carry the count, nothing marked",
       std::string(EACH2) + "var total = 1\n---\n[1] each [total, (item) -> item]",
       {"[fn@10-15! ($@10, $$@10) -> total, fn@17-31 (item@18-22, $1@17) -> item]"}},
      {"an array operand for a plain function type is wrapped as a whole",
       std::string(APPLY2) + "---\n[1] apply [$, 2]",
       {"fn@10-16! ($@0*, $$@0*) -> [$, 2]"}},
      {"an operand that is not an array literal, for an array of functions, is left alone",
       std::string(EACH2) + "var steps = [1]\n---\n[1] each steps",
       {"steps"}},
      {"a function type behind an alias",
       "type Mapper = (item: Any, index: Number) -> Any\nfun apply(items, mapper: Mapper) = items\n---\n"
       "[1] apply upper($)",
       {"fn@10-18! ($@0*, $$@0*) -> upper($)", "-"}},
      {"a function type behind a chain of aliases",
       "type Mapper = (item: Any, index: Number) -> Any\ntype Callback = Mapper\n"
       "fun apply(items, mapper: Callback) = items\n---\n[1] apply $",
       {"fn@10-11! ($@0*, $$@0*) -> $"}},
      {"an array of functions behind an alias",
       "type Steps = Array<(item: Any) -> Any>\nfun each(items, steps: Steps) = items\n---\n[1] each [$]",
       {"[fn@10-11! ($@10) -> $]"}},
      {"a cycle of aliases answers no function type",
       "type A = B\ntype B = A\nfun apply(items, mapper: A) = items\n---\n[1] apply $",
       {"$"}},
      {"prefix calls are left alone", std::string(APPLY2) + "---\napply([1], $ + 1)", {"$ + 1"}},
      {"a callee that is a parameter", "fun outer(apply) = [1] apply $\n---\n1", {"$"}},
      {"a callee that is a var", "var apply = (a, b) -> a\n---\n[1] apply $", {"$"}},
      {"an undeclared callee", "[1] nowhere $", {"$"}},
      {"a callee of one parameter", "fun one(items) = items\n---\n[1] one $", {"$"}},
      {"a second parameter without type or of another type",
       "fun untyped(items, f) = items\nfun text(items, f: String) = items\n---\n([1] untyped $) text $",
       {"$", "$"}},
      {"an infix call inside a wrapped operand is rewritten too",
       std::string(APPLY2) + "---\n[[1]] apply ($ apply $$)",
       {"fn@13-23! ($@0*, $$@0*) -> $ apply $$", "fn@21-23! ($@13*, $$@13*) -> $$"}},
      {"the core module's map, declared with overloads",
       "[1, 2] map $ + 1",
       {"fn@11-16! ($@0*, $$@0*) -> $ + 1"}},
      {"a callee of another module typed with that module's alias is not recognised",
       "import * from zr::Lib\n---\n[1] viaAlias $",
       {"$"}},
      {"a callee of another module typed with a function type is",
       "import * from zr::Lib\n---\n[1] direct $",
       {"fn@11-12! ($@0*, $$@0*) -> $"}},
  };
  for (const Case& c : cases) {
    // The script has to run first: warnings() reads the context that this call leaves behind.
    // Cases that leave the operand alone must do so silently, hence the empty list for all of
    // them.
    EXPECT_EQ(secondArguments(c.script), c.secondArguments) << c.what;
    EXPECT_EQ(warnings(), Strings{}) << c.what;
  }
}

// The provisional graph still stands for the tree when a call to a function directive needed no
// injection, so the scope-graph phase may keep it; an injection makes it stale.
TEST_F(ImplicitLambdas, TheProvisionalGraphStaysCurrentExactlyWhenNothingIsInjected) {
  const struct {
    const char* what;
    std::string script;
    bool current;
  } cases[] = {
      {"a literal with exactly as many parameters", std::string(APPLY2) + "---\n[1] apply (a, b) -> a", true},
      {"a callee of one parameter", "fun one(items) = items\n---\n[1] one $", true},
      {"no infix call", std::string(APPLY2) + "---\napply([1], $ + 1)", true},
      {"a literal that gets a parameter", std::string(APPLY2) + "---\n[1, 2] apply (item) -> item", false},
      {"a wrapped operand", std::string(APPLY2) + "---\n[1, 2] apply $ + 1", false},
      {"a wrapped array element", std::string(EACH2) + "var total = 1\n---\n[1] each [total, (item) -> item]",
       false},
  };
  for (const auto& c : cases) {
    // The chain is run here and not through canonical(), which hands out the root alone, because
    // the check needs the facts stored with the result.
    ctx_ = ParsingContext::apply(arena_, *NameIdentifier::ANONYMOUS_NAME(), manager_);
    auto chain = MappingParser(GrammarDocumentParser::script()).canonicalAstPhase();
    auto* resource = arena_.make<TarnelResource>(u"anonymous", u16(c.script));
    auto result = MappingParser::parse(*chain, *resource, *ctx_);
    ASSERT_TRUE(result.hasResult()) << c.what;
    // The graph is asked for under the key of the tree facts. Getting null means that the tree has
    // changed since the graph was built and that a later phase has to build a new one.
    EXPECT_EQ(result.getResult().facts.scopeGraph(ScopeGraphPhase::kTreeFacts) != nullptr, c.current)
        << c.what;
  }
}

// The scope phases after the injection see the injected literals: their parameters resolve.
TEST_F(ImplicitLambdas, TheScopeGraphAfterAnInjectionHoldsTheInjectedParameters) {
  // Both scripts use $$, which no source line declares; it exists only as a parameter of the
  // injected literal. If the scope phases still worked on a graph from before the injection, the
  // name could not be found there.
  const std::string scripts[] = {std::string(APPLY2) + "---\n[1, 2] apply $ + $$",
                                 std::string(EACH2) +
                                     "var total = 1\n---\n[1] each [total + $$, (item) -> item]"};
  for (const std::string& script : scripts) {
    SCOPED_TRACE(script);
    ctx_ = ParsingContext::apply(arena_, *NameIdentifier::ANONYMOUS_NAME(), manager_);
    // This chain goes on through the scope phases, beyond the canonical tree that the other tests
    // stop at.
    auto chain = MappingParser(GrammarDocumentParser::script()).scopePhase();
    auto* resource = arena_.make<TarnelResource>(u"anonymous", u16(script));
    auto result = MappingParser::parse(*chain, *resource, *ctx_);
    EXPECT_TRUE(result.hasResult());
    EXPECT_EQ(recorded(ctx_->messageCollector()), Strings{});
  }
}

TEST_F(ImplicitLambdas, OverloadsAgreeingOnTheirSecondParameter) {
  // In the first case the overloads want three, two and two parameters, and the operand gets two,
  // $ and $$. In the second a String overload beside an array of functions does not get in the
  // way: a and b are wrapped at 10 and 13 without a warning.
  const std::vector<Case> cases = {
      {"the function type with the fewest parameters, the earliest among equals",
       "fun pick(items, f: (a: Any, b: Any, c: Any) -> Any) = items\nfun pick(items, f: (a: Any, b: Any) -> Any) = items\n"
       "fun pick(items, f: (x: Any, y: Any) -> Any) = items\n---\n[1] pick $",
       {"fn@9-10! ($@0*, $$@0*) -> $"}},
      {"an array of functions beside a non-array type: the elements are wrapped",
       "fun pick(items, f: Array<(item: Any) -> Any>) = items\nfun pick(items, f: String) = items\n---\n"
       "[1] pick [a, b]",
       {"[fn@10-11! ($@10) -> a, fn@13-14! ($@13) -> b]"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(secondArguments(c.script), c.secondArguments) << c.what;
    EXPECT_EQ(warnings(), Strings{}) << c.what;
  }
}

// Only a declaration with overloads finds the array literal that a do or using block results in.
TEST_F(ImplicitLambdas, ArrayLiteralsBehindDoAndUsing) {
  auto elements = [&](const std::string& script) {
    Strings out;
    AstNode* root = canonical(script);
    if (root == nullptr)
      return out;
    // Arrays are collected from the whole tree, and the size of two leaves out the first operand
    // [1]. Going through the arrays is needed because the call's second argument is the do block
    // here, not the array.
    for (ArrayNode* array : AstNodeHelper::collectChildrenWith<ArrayNode>(root))
      if (array->elements.size() == 2)
        for (AstNode* element : array->elements)
          out.push_back(describe(element));
    return out;
  };
  const std::string body = "---\n[1] pick do { using (x = 1) [first, second] }";
  // Counted from the start of the body, the array opens at 28, so its elements start at 29 and 36,
  // and the added names stand at those same offsets. The String overload serves just to make pick
  // an overloaded function.
  EXPECT_EQ(
      elements("fun pick(items, f: Array<(item: Any) -> Any>) = items\nfun pick(items, f: String) = items\n" +
               body),
      (Strings{"fn@29-34! ($@29) -> first", "fn@36-42! ($@36) -> second"}));
  // The same body with a single declaration of pick: the elements stay plain, although the
  // parameter type is the same array of functions.
  EXPECT_EQ(elements("fun pick(items, f: Array<(item: Any) -> Any>) = items\n" + body),
            (Strings{"first", "second"}));
  EXPECT_EQ(warnings(), Strings{});
}

TEST_F(ImplicitLambdas, OverloadsThatDisagreeLeaveTheCallWithAWarningAtTheOperand) {
  const std::string notFunction =
      "Unable to inject function as there is an overload of the function `pick` that is not of type Function.";
  const std::string notArray =
      "Unable to inject function as there is an overload of the function `pick` that its second argument is Array "
      "but not Array<Function>.";
  struct Warned {
    std::string script;
    std::string secondArgument;
    Strings warnings;
  };
  // One overload takes a function and the other a String, so the operand could be meant for
  // either. The call is then left as written: even the literal (x) -> x, one parameter short for
  // the first overload, gets none added.
  const std::string functionOrText =
      "fun pick(items, f: (a: Any, b: Any) -> Any) = items\nfun pick(items, f: String) = items\n---\n";
  const std::string arrays =
      "fun pick(items, f: Array<(item: Any) -> Any>) = items\nfun pick(items, f: Array<String>) = items\n---\n";
  const std::vector<Warned> cases = {
      {functionOrText + "[1] pick $.name", "$.name", {"[$.name] " + notFunction}},
      {functionOrText + "[1] pick (x) -> x", "fn@9-17 (x@10-11) -> x", {"[(x) -> x] " + notFunction}},
      {arrays + "[1] pick [a, b]", "[a, b]", {"[[a, b]] " + notArray}},
  };
  // In the last case the expected "[[a, b]]" has its outer brackets from warnings() and its inner
  // ones from the operand itself.
  for (const Warned& c : cases) {
    EXPECT_EQ(secondArguments(c.script), Strings{c.secondArgument}) << c.script;
    EXPECT_EQ(warnings(), c.warnings) << c.script;
  }
}

// The core module's tree is shared by every request: calling one of its functions infix rewrites
// the script, never the declaration that was read.
TEST_F(ImplicitLambdas, TheCoreModulesTreeIsNotWritten) {
  // Running a script first is needed because it sets ctx_, which the request for the core module
  // below uses and which is null until then.
  ASSERT_NE(canonical("1"), nullptr);
  auto core = manager_->parseModule(*NameIdentifier::CORE_MODULE(), *ctx_);
  ASSERT_TRUE(core && core->hasResult());
  const AstNode* coreRoot = core->getResult().astNode;
  ASSERT_TRUE(coreRoot->isFrozen());
  // Every node of the tree with its fields' text, its marks and its location.
  auto snapshot = [&] {
    std::vector<std::string> out{u8(coreRoot->toString())};
    // The cast is there because NodeList holds pointers to non-const nodes; the walk only reads.
    // The order of the visit is of no importance as long as it is the same before and after.
    NodeList stack{const_cast<AstNode*>(coreRoot)};
    while (!stack.empty()) {
      const AstNode* node = stack.back();
      stack.pop_back();
      // The number of marks is part of the line because an injected mark on a parameter would
      // change neither the node's class nor its location.
      out.push_back(std::string(node->className()) + " " + std::to_string(node->annotations().size()) + " " +
                    std::to_string(node->location().startPosition.index()) + "-" +
                    std::to_string(node->location().endPosition.index()));
      node->appendChildren(stack);
    }
    return out;
  };
  const std::vector<std::string> before = snapshot();
  // Two different rewrites are tried on the core module's map: adding a parameter to a literal,
  // and wrapping a plain operand. Both results are checked first, so that an unchanged snapshot
  // cannot come from an injection that did not happen.
  EXPECT_EQ(secondArguments("[1, 2] map (item) -> item"), Strings{"fn@11-25 (item@12-16, $$@11*) -> item"});
  EXPECT_EQ(secondArguments("[1, 2] map $"), Strings{"fn@11-12! ($@0*, $$@0*) -> $"});
  EXPECT_EQ(snapshot(), before);
}

} // namespace
} // namespace korvane::parser::phase::test
