// Operators typed as calls of their definitions: the operator node of a small script, its operands
// fed on unlabelled edges in child order.
#include "ts/resolvers/OpNodeTypeResolver.h"

#include <string>
#include <vector>

#include "../TypeTextSupport.h"
#include "ResolverTestSupport.h"
#include "parser/ast/operators/OpNode.h"

namespace korvane::ts::resolvers {
namespace {

namespace ast = parser::ast;

class OperatorTypingTest : public test::ResolverTest {
 protected:
  // The first line of each message (a failed call lists every option's reasons below it).
  std::vector<std::string> firstLines() const {
    std::vector<std::string> out;
    for (const std::string& m : messages())
      out.push_back(m.substr(0, m.find('\n')));
    return out;
  }
};

TEST_F(OperatorTypingTest, AnOperatorIsACallOfItsDefinition) {
  test::TypeTexts t({"Number", "{a: String}", "Date", "Period"});
  struct Case {
    const char* body;
    ast::Kind kind;
    std::vector<const char*> operands;
    std::string type;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {"1 + 2", ast::Kind::BinaryOpNode, {"Number", "Number"}, "Number", {}},
      // The overload of the definition that fits the operands decides.
      {"|2021-01-01| + |P1D|", ast::Kind::BinaryOpNode, {"Date", "Period"}, "Date", {}},
      {"-(1)", ast::Kind::UnaryOpNode, {"Number"}, "Number", {}},
      // Operands that fit no overload fail the call, reported on the operator.
      {"1 + {a: \"x\"}",
       ast::Kind::BinaryOpNode,
       {"Number", "{a: String}"},
       "none",
       {"error: Unable to call: `addition` with arguments: (`Number`, `{ a: String }`)."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    collector = NodeBaseMessageCollector();
    const Script script = compile("", c.body);
    const ast::AstNode* op = script.first(c.kind);
    ASSERT_NE(op, nullptr);
    std::vector<Input> inputs;
    for (const char* operand : c.operands)
      inputs.push_back({nullptr, t.typeOf(operand)});
    TypeNode* typed = ran(*arena.make<OpNodeTypeResolver>(ast::cast<ast::OpNode>(op)->opId()), inputs, op);
    EXPECT_EQ(typeText(typed), c.type);
    EXPECT_EQ(firstLines(), c.messages);
  }
}

} // namespace
} // namespace korvane::ts::resolvers
