// Whether a written type has to be held whole, answered from its nodes: the same answer as
// converting the expression and asking its value, for every kind of node the answer reads and for
// those it leaves to the value (type arguments, selections, cycles of declarations), and no value
// made for the members after the one that decides.
#include "ts/MaterializeQuery.h"

#include <memory>
#include <string>

#include "TestSupport.h"
#include "ts/ScopedScriptSupport.h"
#include "parser/MappingParser.h"
#include "parser/MessageCollector.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/phase/DefaultModuleParsingPhasesManager.h"
#include "parser/phase/ParsingContext.h"
#include "parser/phase/ParsingResult.h"
#include "parser/phase/RuntimeContext.h"
#include "parser/phase/TarnelResource.h"
#include "scope/AstNavigator.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"
#include "ts/ScopeGraphTypeReferenceResolver.h"
#include "ts/TarnelType.h"
#include "ts/TypeHelper.h"
#include "ts/TypeStore.h"

namespace korvane::ts {
namespace {

using test::u16;
using test::u8;
namespace ast = parser::ast;
namespace phase = parser::phase;

// One script up to its scope graph, with a request store open; a script that does not get there
// fails the test.
class Request : public test_support::ScopedScript {
 public:
  Request(phase::RuntimeContext& context, const std::string& script) : ScopedScript(context, script) {
    EXPECT_TRUE(ok()) << errors();
  }
  // The expression the type directive of the name declares.
  const ast::TarnelTypeNode& body(std::string_view name) const { return *directive(name).typeExpression; }
};

TEST(MaterializeQuery, AnswersAsTheConvertedValueDoes) {
  phase::RuntimeContext context;
  Request r(context,
            "type O = {a: String}\n"
            "type E = {}\n"
            "type N = Number | String | Array<{a: String}> | ((x: String) -> {a: String}) | \"s\" | 1 "
            "| true | Any | Object | Type<{a: String}>\n"
            "type Late = E | N | O\n"
            "type Both = N & E\n"
            "type Named = Late\n"
            "type Self = Self | Array<String>\n"
            "type C1 = C2 | Number\n"
            "type C2 = C1\n"
            "type G<T> = T | Number\n"
            "type GObject = G<{a: String}>\n"
            "type GString = G<String>\n"
            "type S = {a: {b: String}, c: String}\n"
            "type SA = S.a\n"
            "type SC = S.c\n"
            "---\n1");
  const struct {
    const char* name;
    bool materialize;
  } cases[] = {
      {"O", true},    {"E", false}, {"N", false},      {"Late", true},     {"Both", false}, {"Named", true},
      {"Self", true}, {"C1", true}, {"GObject", true}, {"GString", false}, {"SA", true},    {"SC", false},
  };
  // Each side with a resolver of its own, so that neither reuses what the other converted.
  ScopeGraphTypeReferenceResolver forNodes(r.navigator());
  ScopeGraphTypeReferenceResolver forValues(r.navigator());
  MaterializeQuery query(forNodes);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ast::TarnelTypeNode& body = r.body(c.name);
    EXPECT_EQ(TypeHelper::requiredMaterialize(TarnelType::apply(body, forValues)), c.materialize);
    EXPECT_EQ(query.requiredMaterialize(body), c.materialize);
    EXPECT_EQ(query.requiredMaterialize(body), c.materialize); // answered again from what it kept
  }
}

TEST(MaterializeQuery, MakesNoValueForTheMembersAfterTheOneThatDecides) {
  phase::RuntimeContext context;
  std::string script = "type Big = Number";
  for (int i = 0; i < 200; ++i)
    script += " | {a" + std::to_string(i) + ": String}";
  script += "\ntype X = Big\n---\n1";
  Request r(context, script);
  ScopeGraphTypeReferenceResolver resolver(r.navigator());
  MaterializeQuery query(resolver);
  utils::Arena arena;
  TypeStore store(arena);
  TypeStoreScope open(store);
  const size_t before = arena.bytesAllocated();
  EXPECT_TRUE(query.requiredMaterialize(r.body("X")));
  EXPECT_EQ(arena.bytesAllocated(), before);
}

} // namespace
} // namespace korvane::ts
