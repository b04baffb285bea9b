// Attributes and schema properties typed on hand-built graphs: the member's node over its tree
// node in a parsed script (whether it was written with a condition), fed by literal nodes.
#include "ts/resolvers/PropertyResolvers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../TypeTextSupport.h"
#include "ResolverTestSupport.h"
#include "FedNodeTestSupport.h"
#include "parser/ast/structure/KeyNodes.h"
#include "parser/ast/structure/schema/SchemaNode.h"
#include "parser/phase/LibraryPipelineSupport.h"
#include "scope/AstNavigator.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"

namespace korvane::ts::resolvers {
namespace {

namespace ast = parser::ast;
using test::u8;

class PropertyTypingTest : public test::ResolverTest {
 protected:
  // The nodes of the class in the script's tree, in tree order.
  template <class Node> std::vector<const Node*> nodesIn(const std::string& script) {
    auto result = pipeline().compile(script);
    EXPECT_TRUE(result.hasResult()) << script << "\n" << ::testing::PrintToString(pipeline().messages());
    std::vector<const Node*> out;
    if (!result.hasResult())
      return out;
    for (ast::AstNode* node :
         result.getResult().scope->rootScope().astNavigator().template allWithType<Node>())
      out.push_back(ast::cast<Node>(node));
    return out;
  }
  // The attribute's type as "name: value", then " optional" when it may be missing.
  std::string attribute(const std::vector<Input>& inputs, const ast::AstNode* tree) {
    const auto* type =
        dyn_cast<NameValuePairType>(ran(NameValuePairTypeResolver::instance(), inputs, tree)->incomingType());
    if (type == nullptr)
      return "none";
    return u8(type->name->toString()) + ": " + u8(type->value->toString()) +
           (type->optional ? " optional" : "");
  }
  NameType* name(const char16_t* local) {
    return NameType::create(arena.make<ast::QName>(local, std::optional<utils::Text>()));
  }
};

// `a @(x: 1, (y: "b") if (c))`: the second attribute may be missing.
TEST_F(PropertyTypingTest, AnAttributeOfItsNameAndValue) {
  const auto pairs = nodesIn<ast::NameValuePairNode>("var c = true\n---\n{a @(x: 1, (y: \"b\") if (c)): 3}");
  ASSERT_EQ(pairs.size(), 2u);
  struct Row {
    const char* title;
    const ast::AstNode* tree;
    bool named;
    bool valued;
    const char* expected;
  };
  const std::vector<Row> rows = {
      {"written plainly", pairs[0], true, true, "x: String"},
      {"written with a condition", pairs[1], true, true, "x: String optional"},
      {"without the name", pairs[0], false, true, "none"},
      {"without the value", pairs[0], true, false, "none"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.title);
    std::vector<Input> inputs;
    if (row.named)
      inputs.push_back({&EdgeLabels::NAME, name(u"x")});
    if (row.valued)
      inputs.push_back({nullptr, StringType::create()});
    EXPECT_EQ(attribute(inputs, row.tree), row.expected);
  }
}

// `Number {unit: 1, (format: "#") if (c)}`: properties of the schema's object, the second one
// optional; the name's literal names the key.
TEST_F(PropertyTypingTest, ASchemaPropertyOfItsNameAndValue) {
  const auto properties = nodesIn<ast::SchemaPropertyNode>(
      "var c = true\ntype T = Number {unit: 1, (format: \"#\") if (c)}\n---\n1");
  ASSERT_EQ(properties.size(), 2u);
  struct Row {
    const char* title;
    const ast::AstNode* tree;
    TarnelType* name; // null: not joined
    bool valued;
    const char* expected;
  };
  const std::vector<Row> rows = {
      {"a literal name", properties[0], StringType::create(u"unit"), true, "{ unit: Number }"},
      {"written with a condition", properties[1], StringType::create(u"format"), true, "{ format?: Number }"},
      {"an interpolated name names any key", properties[0], StringType::create(), true, "{ _: Number }"},
      {"a name type as it is", properties[0], name(u"unit"), true, "{ unit: Number }"},
      {"without the name", properties[0], nullptr, true, "none"},
      {"without the value", properties[0], StringType::create(u"unit"), false, "none"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.title);
    std::vector<Input> inputs;
    if (row.name != nullptr)
      inputs.push_back({&EdgeLabels::NAME, row.name});
    if (row.valued)
      inputs.push_back({nullptr, NumberType::create()});
    // Shown inside an object, the way the schema's object holds it.
    const TypeNode* n = ran(SchemePropertyResolver::instance(), inputs, row.tree);
    auto* pair = n->incomingType() != nullptr ? cast<KeyValuePairType>(n->incomingType()) : nullptr;
    EXPECT_EQ(pair != nullptr ? u8(ObjectType::create({pair}, false, false)->toString(false, false)) : "none",
              row.expected);
  }
}

// Joined edges that carry nothing yet give none, never a failure.
TEST_F(PropertyTypingTest, InputsWithoutTypeGiveNone) {
  EXPECT_EQ(askUntyped(NameValuePairTypeResolver::instance(), {&EdgeLabels::NAME, nullptr}), nullptr);
  EXPECT_EQ(askUntyped(SchemePropertyResolver::instance(), {&EdgeLabels::NAME, nullptr}), nullptr);
}

// The property's value is a copy: the type that arrived does not take the key.
TEST_F(PropertyTypingTest, TheValueThatArrivedIsNotWritten) {
  TypeNode* n = ran(SchemePropertyResolver::instance(),
                    {{&EdgeLabels::NAME, StringType::create(u"unit")}, {nullptr, NumberType::create()}});
  EXPECT_EQ(n->incomingEdges()[1]->incomingType()->parentKey(), nullptr);
  const auto* pair = cast<KeyValuePairType>(n->originalIncomingType());
  EXPECT_EQ(pair->value->parentKey(), pair->key);
}

} // namespace
} // namespace korvane::ts::resolvers
