// A walk over the whole message catalogue: every message class and every kind of DefaultMessage
// that MessageKinds.def lists must be produced by a script of the table below, each run the way the
// library runs a request, or stand in the short list of messages no request can reach, with the
// reason. A message is produced when the request records it as an error or a warning, or when a
// recorded message carries it as a reason. A message added to the catalogue later is walked too, so
// it needs a script or a reason.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "parser/MappingParser.h"
#include "parser/Message.h"
#include "parser/MessageCollector.h"
#include "parser/ScopeMessages.h"
#include "parser/TypeMessages.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/phase/CompilationPhase.h"
#include "parser/phase/DefaultModuleParsingPhasesManager.h"
#include "parser/phase/ParsingContext.h"
#include "parser/phase/ParsingResult.h"
#include "parser/phase/RuntimeContext.h"
#include "parser/phase/TarnelResource.h"
#include "qxl/CompileDriver.h"
#include "ts/TypeStore.h"
#include "utils/Arena.h"

namespace korvane::parser {
namespace {

using korvane::test::u16;
using korvane::test::u8;

// The name of each message class and of each DefaultMessage kind, in catalogue order.
const std::vector<std::string>& catalogue() {
  static const std::vector<std::string> names = {
#define KORVANE_MESSAGE(Class, ...) messageClassName(MessageClass::Class),
#define KORVANE_MESSAGE_KIND(Constant, Identifier, Category) u8(MessageKind::Constant),
#include "parser/MessageKinds.def"
  };
  return names;
}

// What a message stands for in this walk: a DefaultMessage by its kind, any other by its class.
std::string nameOf(const Message& message) {
  if (const auto* plain = dyn_cast<DefaultMessage>(&message))
    return u8(plain->kind);
  return message.className();
}

// The message and the messages it carries as its reasons.
void collectNames(const Message* message, std::set<std::string>& out) {
  std::vector<const Message*> pending{message};
  while (!pending.empty()) {
    const Message* m = pending.back();
    pending.pop_back();
    if (m == nullptr)
      continue;
    out.insert(nameOf(*m));
    if (const auto* stream = dyn_cast<ParameterIsNotStreamCapable>(m)) {
      for (const MessageEntry& reason : stream->reasons)
        pending.push_back(reason.second);
    } else if (const auto* call = dyn_cast<InvalidMethodTypesMessage>(m)) {
      for (const auto& option : call->problems)
        for (const MessageEntry& reason : option.second)
          pending.push_back(reason.second);
    } else if (const auto* constraint = dyn_cast<UnfulfilledConstraint>(m)) {
      pending.push_back(constraint->reason);
    } else if (const auto* dynamicReturn = dyn_cast<InvalidDynamicReturnMessage>(m)) {
      pending.push_back(dynamicReturn->reason);
    }
  }
}

// What one request recorded: the names of its errors and warnings (reasons included), and the
// messages' texts for a failure's explanation.
struct Outcome {
  std::set<std::string> names;
  std::string listing;
};

// Runs a script as the library runs a request (the driver's steps up to the pipeline's outcome):
// a request arena with its type store, the input list read as the library reads it, the request's
// own parsing context (the driver's), over the runtime context's script chain. The mapping list
// and the translator are left out: only the translator reads mappings, and it records no message
// of the catalogue.
Outcome runRequest(phase::RuntimeContext& context, const std::string& script, const std::string& inputs) {
  utils::Arena arena;
  ts::TypeStore requestTypes(arena);
  ts::TypeStoreScope typeScope(requestTypes);
  phase::ParsingContext& ctx = qxl::requestParsingContext(context, arena, qxl::parseInputList(u16(inputs)));
  const auto* resource = arena.make<phase::TarnelResource>(ctx.nameIdentifier().name, u16(script));
  Outcome outcome;
  try {
    MappingParser::parse(*context.scriptChain(), *resource, ctx);
  } catch (...) {
    outcome.listing += "failed: " + u8(qxl::currentExceptionMessage()) + "\n";
  }
  const MessageCollector& collector = ctx.messageCollector();
  for (const auto* list : {&collector.errorMessages(), &collector.warningMessages()}) {
    for (const MessageEntry& entry : *list) {
      std::set<std::string> names;
      collectNames(entry.second, names);
      outcome.names.insert(names.begin(), names.end());
      outcome.listing += (list == &collector.errorMessages() ? "error " : "warning ") +
                         nameOf(*entry.second) + ": " + u8(entry.second->message()) + "\n";
    }
  }
  return outcome;
}

// A request and the messages it must produce (among others it may).
struct ScriptCase {
  const char* name;
  std::string script;
  std::string inputs;
  std::vector<std::string> produces;
};

const std::string kStreamInput = "%zr 2.0\n@StreamCapable\ninput payload application/json\n";

const std::vector<ScriptCase>& scriptCases() {
  static const std::vector<ScriptCase> cases = {
      // ---- the parse and its placeholders ----
      {"syntax-error", ")", "", {"InvalidSyntaxMessage"}},
      {"missing-expression", "payload ==", "payload", {"MissingExpression"}},
      {"missing-else", "if (true) 1", "", {"MissingToken"}},
      {"missing-function-body", "fun f\n---\n1", "", {"MissingFunctionDefinition"}},
      {"missing-update-selector",
       "payload update {\n  case x at -> 1\n}",
       "payload",
       {"MissingSelectorExpression"}},
      {"missing-field-name", "payload.", "payload", {"MissingKeySelector"}},
      {"missing-variable-name", "var = 1\n---\n1", "", {"MissingNameIdentifier"}},
      {"incomplete-qualified-name", "zr::Core::\n", "", {"InvalidNameIdentifier"}},
      {"invalid-variable-name", "var 1a = 1\n---\n1", "", {"InvalidVariableNameIdentifier"}},
      {"invalid-field-name", "{1a: 1}", "", {"InvalidFieldNameIdentifier"}},
      {"missing-parameter", "fun f(a, ) = a\n---\n1", "", {"MissingFunctionParameter"}},
      {"missing-schema", "type T = String <~\n---\n1", "", {"MissingSchema"}},
      {"missing-namespace-uri", "ns a ", "", {"InvalidUri"}},
      {"missing-version-numbers", "%zr .\n---\n1", "", {"MissingVersionMajor", "MissingVersionMinor"}},
      {"missing-version-separator", "%zr 2\n---\n1", "", {"ErrorDirective"}},
      {"missing-output-format", "output\n---\n1", "", {"MissingFormatDefinition"}},
      {"missing-data-format", "output application/csv with\n---\n1", "", {"MissingDataFormatDefinition"}},
      {"nested-too-deeply", std::string(20000, '[') + std::string(20000, ']'), "", {"SourceTooComplex"}},
      // ---- the parsing validations ----
      {"invalid-regex", "/(/", "", {"InvalidRegex"}},
      {"reserved-type-name", "type String = Number\n---\n1", "", {"InvalidTypeDeclaration"}},
      {"duplicated-namespace", "ns a http://a\nns a http://b\n---\n1", "", {"DuplicatedNamespaceMessage"}},
      {"duplicated-parameter", "fun f(a, a) = a\n---\n1", "", {"DuplicatedParameterMessage"}},
      {"duplicated-variable", "var a = 1\nvar a = 2\n---\na", "", {"DuplicatedVariableMessage"}},
      {"default-in-the-middle",
       "fun f(a = 1, b, c = 2) = a\n---\n1",
       "",
       {"FunctionInvalidDefaultValueMessage"}},
      {"function-named-like-a-variable",
       "var f = 1\nfun f() = 2\n---\n1",
       "",
       {"FunctionNameClashedWithVariableMessage"}},
      {"input-in-a-do-block",
       "do {\n  input x application/json\n  ---\n  1\n}",
       "",
       {"InvalidDirectiveInDoBlock"}},
      {"two-version-directives", "%zr 2.0\n%zr 2.0\n---\n1", "", {"DuplicatedSyntaxDirective"}},
      {"version-directive-not-first", "var a = 1\n%zr 2.0\n---\na", "", {"InvalidSyntaxDirectivePlacement"}},
      {"two-default-patterns", "1 match {\n  else -> 1\n  else -> 2\n}", "", {"OnlyOneDefaultPattern"}},
      // ---- versions, imports and the canonical transformations ----
      {"unsupported-version", "%zr 1.9\n---\n1", "", {"InvalidTarnelVersion"}},
      {"unknown-module", "import * from zr::Nowhere\n---\n1", "", {"UnableToResolveModule"}},
      {"script-imports-itself", "import * from anonymous\n---\n1", "", {"SelfImportingModule"}},
      {"overload-not-a-function",
       "fun pick(items, f: (a: Any, b: Any) -> Any) = items\nfun pick(items, f: String) = items\n---\n[1] pick $.name",
       "",
       {"FunctionInjectionNotPossible"}},
      {"overload-not-an-array-of-functions",
       "fun pick(items, f: Array<(item: Any) -> Any>) = items\nfun pick(items, f: Array<String>) = items\n---\n"
       "[1] pick [1, 2]",
       "",
       {"ArrayFunctionInjectionNotPossible"}},
      {"variable-named-like-an-input",
       "var payload = 1\n---\npayload",
       "payload",
       {"VariableNameClashedWithImplicitInputMessage"}},
      // ---- the scope phases ----
      {"unresolved-reference", "[nope1, nope2]", "", {"InvalidReferenceMessage"}},
      {"forward-reference", "var a = a\n---\na", "", {"ForwardReference"}},
      {"type-reference-to-a-variable", "%zr 2.0\nvar x = 1\nfun f(a: x) = a\n---\n1", "", {"InvalidTypeRef"}},
      {"too-many-type-arguments", "1 as Array<String, Number>", "", {"InvalidTypeParameterCall"}},
      {"annotation-on-a-wrong-target",
       "%zr 2.0\n@TailRec\ntype T = String\n---\n1",
       "",
       {"InvalidAnnotationTarget"}},
      {"not-tail-recursive",
       "%zr 2.0\n@TailRec\nfun f(n) = if (n > 0) 1 + f(n - 1) else 0\n---\n1",
       "",
       {"FunctionIsNotTailRecCapable"}},
      {"internal-function", "native(\"x\")", "", {"AccessViolation"}},
      {"deprecated-function", "import * from zr::core::Objects\n---\nnameSet({})", "", {"DeprecatedFeature"}},
      {"experimental-type", "import * from zr::Runtime\n---\n1 as MimeType", "", {"ExperimentalFeature"}},
      {"type-selection-on-a-string",
       "type S = String\ntype X = S.a\n---\n1",
       "",
       {"IncorrectTypeForTypeSelection"}},
      {"interpolated-type-selector",
       "type User = {name: String}\ntype A = User.\"n$(1)\"\n---\n1",
       "",
       {"InterpolationInTypeSelector"}},
      {"missing-type-selector-key",
       "type User = {name: String}\ntype A = User.age\n---\n1",
       "",
       {"TypeSelectorKeyNotFound"}},
      // ---- why an input cannot be read as a stream ----
      {"negative-index",
       kStreamInput + "---\npayload[-1]",
       "payload",
       {"ParameterIsNotStreamCapable", "NegativeIndexAccess"}},
      {"greater-than", kStreamInput + "---\npayload > 1", "payload", {"NotStreamableOperator"}},
      {"read-twice", kStreamInput + "---\npayload ++ payload", "payload", {"VariableReferencedMoreThanOnce"}},
      {"read-in-a-function",
       kStreamInput + "---\n(() -> payload)()",
       "payload",
       {"VariableReferencedInOtherScope"}},
      {"parameter-of-the-callee",
       kStreamInput + "fun f(a) = a[-1]\n---\nf(payload)",
       "payload",
       {"NonStreamableParameter"}},
      {"dynamic-function",
       kStreamInput + "var g = (x) -> x\n---\ng(payload)",
       "payload",
       {"DynamicFunctionsCanNotBeChecked"}},
      {"dynamic-index", kStreamInput + "var i = 1\n---\npayload[i]", "payload", {"DynamicAccess"}},
      {"inverted-range", kStreamInput + "---\npayload[3 to 1]", "payload", {"RevertSelection"}},
      {"object-type-test", kStreamInput + "---\npayload is {a: String}", "payload", {"ComplexType"}},
      {"literal-pattern",
       kStreamInput + "---\npayload match {\n  case 1 -> 2\n  else -> 3\n}",
       "payload",
       {"ExpressionPatternForceMaterialize"}},
      {"upsert", kStreamInput + "---\npayload update {\n  case x at .a! -> 1\n}", "payload", {"UsingUpsert"}},
      {"native-parameter",
       "%zr 2.0\nfun f(@zr::Core::StreamCapable a) = native(\"x\")\n---\n1",
       "",
       {"NativeFunctionParameterNotAnnotated"}},
  };
  return cases;
}

// Messages of the catalogue that no request can produce, with the reason.
struct Unreachable {
  std::string name;
  const char* reason;
};

// The type checks that record the type messages; the script chain runs none of them yet.
const char* const kTypeChecking =
    "recorded only by type checking (assignments, calls, coercions), which no phase of the script chain runs yet";

const std::vector<Unreachable>& unreachable() {
  static const std::vector<Unreachable> list = {
      {"CyclicTarnelImport",
       "raised while loading modules that import each other; a request brings no module of its own, and the "
       "built-in modules form no cycle"},
      {"InvalidInputDirectiveInModule",
       "raised for an input directive of a module; a request brings no module of its own, and no built-in module "
       "has one"},
      {"InvalidOutputDirectiveInModule",
       "raised for an output directive of a module; a request brings no module of its own, and no built-in module "
       "has one"},
      {"VariableModuleOpenAccess",
       "the reason a module's variable is held whole; it stays in that variable's mark, and no check reports the "
       "mark of a variable"},
      {"IncompatibleRuntimeVersion",
       "checked only against a language level, which no context of the library sets"},
      {"LanguageFeatureNotAvailable",
       "checked only against a language level, which no context of the library sets"},
      {"TypeMismatch", kTypeChecking},
      {"CloseDoesNotAllowExtraProperties", kTypeChecking},
      {"CloseDoesNotAllowOpen", kTypeChecking},
      {"MissingRequiredProperty", kTypeChecking},
      {"RepeatedFieldNotSupported", kTypeChecking},
      {"InvalidMethodTypesMessage", kTypeChecking},
      {"NotEnoughArgumentMessage", kTypeChecking},
      {"TooManyArgumentMessage", kTypeChecking},
      {"InvalidAmountTypeParametersMessage", kTypeChecking},
      {"UnfulfilledConstraint", kTypeChecking},
      {"InvalidDynamicReturnMessage", kTypeChecking},
      {"NestedTypeMessage", kTypeChecking},
      {"NoCoercionAvailableMessage", kTypeChecking},
      {"MultipleValidFunctions", kTypeChecking},
      {"PropertyNotDefined", kTypeChecking},
      {"TypeCoercedMessage", kTypeChecking},
      {"MaxTypeGraphExecution", kTypeChecking},
      {"TooManyArgumentCombinations", kTypeChecking},
      {"InvalidOverloadedFunctionType",
       "recorded only by the typing of overloaded functions, which no phase of the script chain runs yet"},
  };
  return list;
}

class MessageCatalogueWalk : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    context_ = new phase::RuntimeContext();
    outcomes_ = new std::map<std::string, Outcome>();
    for (const ScriptCase& c : scriptCases())
      (*outcomes_)[c.name] = runRequest(*context_, c.script, c.inputs);
  }
  static void TearDownTestSuite() {
    delete outcomes_;
    outcomes_ = nullptr;
    delete context_;
    context_ = nullptr;
  }
  static phase::RuntimeContext* context_;
  static std::map<std::string, Outcome>* outcomes_;
};
phase::RuntimeContext* MessageCatalogueWalk::context_ = nullptr;
std::map<std::string, Outcome>* MessageCatalogueWalk::outcomes_ = nullptr;

TEST_F(MessageCatalogueWalk, EveryScriptProducesWhatItClaims) {
  for (const ScriptCase& c : scriptCases()) {
    const Outcome& outcome = outcomes_->at(c.name);
    for (const std::string& name : c.produces)
      EXPECT_TRUE(outcome.names.count(name)) << c.name << " does not produce " << name << "; it recorded:\n"
                                             << outcome.listing;
  }
}

TEST_F(MessageCatalogueWalk, EveryMessageIsProducedOrListedUnreachable) {
  const std::vector<std::string>& names = catalogue();
  const std::set<std::string> catalogued(names.begin(), names.end());
  ASSERT_EQ(catalogued.size(), names.size()) << "a class and a kind share a name";
  ASSERT_EQ(outcomes_->size(), scriptCases().size()) << "two scripts share a name";

  // Which script produces a message while claiming it, and which produces it at all.
  std::map<std::string, std::string> claimedBy, producedBy;
  for (const ScriptCase& c : scriptCases()) {
    const std::set<std::string>& produced = outcomes_->at(c.name).names;
    for (const std::string& name : c.produces) {
      EXPECT_TRUE(catalogued.count(name))
          << c.name << " claims " << name << ", which is not in the catalogue";
      if (produced.count(name))
        claimedBy.emplace(name, c.name);
    }
    for (const std::string& name : produced)
      producedBy.emplace(name, c.name);
  }
  std::map<std::string, std::string> unreachableBecause;
  for (const Unreachable& u : unreachable()) {
    EXPECT_TRUE(catalogued.count(u.name))
        << u.name << " is listed as unreachable but is not in the catalogue";
    EXPECT_TRUE(unreachableBecause.emplace(u.name, u.reason).second) << u.name << " is listed twice";
  }

  for (const std::string& name : names) {
    const auto listed = unreachableBecause.find(name);
    if (listed == unreachableBecause.end()) {
      EXPECT_TRUE(claimedBy.count(name)) << name << " is produced by no script and not listed as unreachable";
    } else if (const auto produced = producedBy.find(name); produced != producedBy.end()) {
      ADD_FAILURE() << name << " is listed as unreachable (" << listed->second << ") but the script "
                    << produced->second << " produces it";
    }
  }
}

} // namespace
} // namespace korvane::parser
