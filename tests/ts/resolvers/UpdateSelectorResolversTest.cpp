// The steps of update paths: a step node of a small script fed with the type arriving at it
// (unlabelled) and the step's name (NAME), as the graph builder joins them.
#include "ts/resolvers/UpdateSelectorResolvers.h"

#include <string>
#include <vector>

#include "../TypeTextSupport.h"
#include "ResolverTestSupport.h"
#include "sdk/selectors/AttributeSelectors.h"
#include "sdk/selectors/ValueSelectors.h"
#include "ts/PlainTypes.h"
#include "ts/StructureTypes.h"

namespace korvane::ts::resolvers {
namespace {

namespace ast = parser::ast;

// The cases below share one fixture instance, so whatever a run leaves in its collector stays
// until it is replaced.
class UpdateStepTypingTest : public test::ResolverTest {};

TEST_F(UpdateStepTypingTest, AFieldStepIsWhatItsSelectorSelectsByTheStepsName) {
  // Each text passed to typeOf below, the step names included, is one of these.
  test::TypeTexts t(
      {"{a: String}", "{| a: String |}", "{a @(id: Number): String}", "\"a\"", "\"b\"", "\"id\""});
  const CustomTypeResolver& value = sdk::ValueSelectorCustomTypeResolver::instance();
  const CustomTypeResolver& attribute = sdk::AttributeSelectorCustomTypeResolver::instance();
  // An attribute sits on a property's key, not on its value. The String is therefore taken out of
  // its object, where its parent key carries id; a String made alone would have no key to search.
  TarnelType* keyedValue = cast<ObjectType>(t.typeOf("{a @(id: Number): String}"))->properties[0]->value;
  struct Case {
    const char* what;
    const char* body;
    ast::Kind step;
    const CustomTypeResolver& selector;
    TarnelType* arriving;
    // Written as a string literal type, quotes included.
    const char* name; // null: no NAME edge
    std::string type;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {"a field of the object",
       "x update { case .a -> 1 }",
       ast::Kind::FieldNameUpdateSelectorNode,
       value,
       t.typeOf("{a: String}"),
       "\"a\"",
       "String",
       {}},
      {"a field a closed object lacks: a selection miss, reported",
       "x update { case .b -> 1 }",
       ast::Kind::FieldNameUpdateSelectorNode,
       value,
       t.typeOf("{| a: String |}"),
       "\"b\"",
       "Null",
       {"warning: Property: `b` was not found. Similar options are: \n\t- a @37"}},
      {"a multi-field step selects one value",
       "x update { case .*a -> 1 }",
       ast::Kind::MultiFieldNameUpdateSelectorNode,
       value,
       t.typeOf("{a: String}"),
       "\"a\"",
       "String",
       {}},
      {"an attribute of the arriving value's key",
       "x update { case .a.@id -> 1 }",
       ast::Kind::AttributeNameUpdateSelectorNode,
       attribute,
       keyedValue,
       "\"id\"",
       "Number",
       {}},
      {"no name yet: none",
       "x update { case .a -> 1 }",
       ast::Kind::FieldNameUpdateSelectorNode,
       value,
       t.typeOf("{a: String}"),
       nullptr,
       "none",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without a new collector, the closed object's warning would show up again in the messages of
    // the cases after it.
    collector = NodeBaseMessageCollector();
    // The header counts in reported offsets: @37 is the dot of .b, 16 into its body, after the
    // header's 16 characters and a separator of 5. A longer header moves it.
    const Script script = compile("var x = {a: \"s\"}", c.body);
    // In .a.@id the kind picks the attribute step and passes over the field step before it.
    const ast::AstNode* step = script.first(c.step);
    ASSERT_NE(step, nullptr);
    std::vector<Input> inputs = {{nullptr, c.arriving}};
    // With no such edge the step stays untyped and reports nothing, even though its value has
    // arrived.
    if (c.name != nullptr)
      inputs.push_back({&EdgeLabels::NAME, t.typeOf(c.name)});
    // One resolver class serves all three step kinds; only the selector given to it differs.
    TypeNode* typed = ran(*arena.make<FieldBasedUpdateSelectorResolver>(c.selector), inputs, step);
    EXPECT_EQ(typeText(typed), c.type);
    EXPECT_EQ(messages(), c.messages);
  }
}

} // namespace
} // namespace korvane::ts::resolvers
