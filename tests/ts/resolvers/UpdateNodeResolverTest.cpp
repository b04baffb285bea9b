// The type of an `update` expression on hand-built graphs: the update node of a parsed script, fed
// by literal nodes with the updated value's type, the cases' update functions and conditions, and
// the namespaces of prefixes. Also the tree its cases make.
#include "ts/resolvers/UpdateNodeResolver.h"

#include <string>
#include <utility>
#include <vector>

#include "parser/ast/structure/DocumentNode.h"
#include "parser/phase/ParsingResult.h"
#include "parser/ast/updates/UpdateNodes.h"
#include "parser/phase/LibraryPipelineSupport.h"
#include "ts/ReferenceTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TypeGraphTestSupport.h"
#include "ts/TypeTextSupport.h"
#include "ts/updaters/TypeUpdater.h"

namespace korvane::ts::resolvers {
namespace {

namespace ast = parser::ast;
using parser::phase::test::LibraryPipeline;
using test::u16;
using test::u8;
using updaters::TypeUpdater;
using updaters::UpdaterKind;

LibraryPipeline& pipeline() {
  return LibraryPipeline::shared();
}

// The tree as text: a property updater by its name ("*" first for every-name, "{uri}" for a
// namespace, "_" without name), an attribute updater "@" and its name, an index updater "[]", a
// terminal "#" and its case ("?" when conditional); "!" marks a forced updater; value updaters in
// parentheses, a property's attribute updaters in "@(...)".
std::string describe(const TypeUpdater& updater);

std::string describeAll(const updaters::UpdaterList& list) {
  std::string text;
  for (const TypeUpdater* child : list)
    text += (text.empty() ? "" : " ") + describe(*child);
  return text;
}

std::string nameText(const parser::ast::QName* name) {
  if (name == nullptr)
    return "_";
  return (name->ns ? "{" + u8(*name->ns) + "}" : "") + u8(name->name);
}

std::string describe(const TypeUpdater& updater) {
  std::string text;
  switch (updater.kind()) {
  case UpdaterKind::ObjectField: {
    const auto& property = static_cast<const updaters::ObjectFieldUpdater&>(updater);
    text = (property.multiSelection ? "*" : "") + nameText(property.maybeQName);
    break;
  }
  case UpdaterKind::AttributeField:
    text = "@" + nameText(&static_cast<const updaters::AttributeFieldUpdater&>(updater).attributeName);
    break;
  case UpdaterKind::IndexField:
    text = "[]";
    break;
  case UpdaterKind::TerminalNode: {
    const auto& terminal = static_cast<const updaters::TerminalNodeUpdater&>(updater);
    text = "#" + std::to_string(terminal.branchIndex) + (terminal.conditional ? "?" : "");
    break;
  }
  case UpdaterKind::RootField:
    break;
  }
  if (updater.forceCreate())
    text += "!";
  if (!updater.children().empty())
    text += "(" + describeAll(updater.children()) + ")";
  if (updater.kind() == UpdaterKind::ObjectField) {
    const auto& property = static_cast<const updaters::ObjectFieldUpdater&>(updater);
    if (!property.attributeUpdaters().empty())
      text += "@(" + describeAll(property.attributeUpdaters()) + ")";
  }
  return text;
}

class UpdateTypingTest : public test::TypeGraphTest {
 protected:
  // The update expression of the script's body.
  const ast::UpdateNode* parse(const std::string& header, const std::string& body) {
    auto result = pipeline().compile(header.empty() ? body : header + "\n---\n" + body);
    EXPECT_TRUE(result.hasResult()) << body << "\n" << ::testing::PrintToString(pipeline().messages());
    if (!result.hasResult())
      return nullptr;
    const auto* document = ast::cast<ast::DocumentNode>(result.getResult().astNode);
    const auto* update = ast::dyn_cast<ast::UpdateNode>(document->root);
    EXPECT_NE(update, nullptr) << body;
    return update;
  }

  std::string treeOf(const ast::UpdateNode& un) {
    UpdateNodeResolver resolver(un);
    TypeNode* n = node(&resolver, &un);
    updaters::UpdaterTree tree;
    resolver.buildTree(*n, tree);
    return describeAll(tree.root().children());
  }

  // One input of the update node: a literal node of the type, over a tree node at `offset`, on an
  // edge with the label ("update_to", "function-0", "condition-0", "namespace-x", ...).
  struct Input {
    std::string label;
    TarnelType* type;
    int32_t offset;
  };
  // The update node over the script's node, fed by the inputs in order.
  TypeNode* updateNode(const ast::UpdateNode& un, const std::vector<Input>& inputs) {
    TypeNode* target = node(arena.make<UpdateNodeResolver>(un), &un);
    std::vector<TypeNode*> nodes;
    for (const Input& input : inputs) {
      nodes.push_back(literal(input.type, input.offset < 0 ? static_cast<const ast::AstNode*>(&un)
                                                           : tree("input", input.offset)));
      labels_.push_back(std::make_unique<EdgeLabel>(u16(input.label)));
      edge(nodes.back(), target, labels_.back().get());
    }
    nodes.push_back(target);
    graph_ = arena.make<TypeGraph>(std::span<TypeNode* const>(nodes), nullptr);
    return target;
  }
  // Runs the graph with a collector of its own and answers its messages: "error: " or
  // "warning: ", the text and " @" the offset (errors first).
  std::vector<std::string> runGraph() {
    NodeBaseMessageCollector messages;
    TarnelTypePropagator propagator(context);
    propagator.run(*graph_, nullptr, &parsingContext, messages);
    std::vector<std::string> out;
    for (const auto& e : messages.nodeErrors())
      out.push_back("error: " + u8(e.message->message()) + " @" +
                    std::to_string(e.location->startPosition.index()));
    for (const auto& e : messages.nodeWarnings())
      out.push_back("warning: " + u8(e.message->message()) + " @" +
                    std::to_string(e.location->startPosition.index()));
    return out;
  }
  static std::string resultOf(const TypeNode* n) {
    return n->incomingType() == nullptr ? "none" : u8(n->incomingType()->toString(false, false));
  }

 private:
  std::vector<std::unique_ptr<EdgeLabel>> labels_;
  TypeGraph* graph_ = nullptr;
};

TEST_F(UpdateTypingTest, TheCasesMergeIntoOneTree) {
  struct Row {
    const char* body;
    const char* tree;
  };
  const std::vector<Row> rows = {
      {"{} update { case .a.b -> 1 case .a.@x! -> 2 case .items[0] if (true) -> 3 case .a -> 4 }",
       "a!(b(#0) #3)@(@x!(#1!)) items([](#2?))"},
      {"{} update { case .a -> 1 case .*a -> 2 }", "a(#0 #1)"},
      {"{} update { case .*a -> 1 case .a -> 2 }", "*a(#0 #1)"},
      {"{} update { case .a.@x -> 1 case .a.@x! -> 2 }", "a!@(@x(#0) @x!(#1!))"},
      {"{} update { case .@x -> 1 case .@x -> 2 }", "@x(#0 #1)"},
      {"{} update { case [0] -> 1 case [5].a -> 2 }", "[](#0 a(#1))"},
      {"{} update { case .a.b! -> 1 case .a.b.c -> 2 }", "a!(b!(#0! c(#1)))"},
      {"{} update { case .a -> 1 case .b -> 2 case .a -> 3 }", "a(#0 #2) b(#1)"},
      {"{} update { case .\"a$(1)\" -> 1 case .\"b$(1)\".c -> 2 case .a.@\"x$(1)\".y -> 3 }",
       "_(#0 c(#1)) a"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.body);
    const ast::UpdateNode* un = parse("", row.body);
    ASSERT_NE(un, nullptr);
    EXPECT_EQ(treeOf(*un), row.tree);
  }
}

// One case at .a on {a: String}: the case's function and its condition, as function types of
// (value, index), decide a's type; a condition that is no Boolean is reported on its own node (at
// offset 500) and the case is typed all the same.
TEST_F(UpdateTypingTest, ACaseIsTypedByItsFunctionUnderItsCondition) {
  const char* const toNumber = "(v: String, i: Number) -> Number";
  // A function a String argument does not fit: a call of it records an error.
  const char* const refusing = "(v: {x: Number}, i: Number) -> Number";
  struct Row {
    const char* title;
    const char* condition; // the condition's function type; null: the case has none
    const char* function;
    const char* expected;
    std::vector<std::string> messages; // null: not compared
  };
  const std::vector<Row> rows = {
      {"the function's result replaces the property", nullptr, toNumber, "{ a: Number }", {}},
      {"a Boolean condition keeps the old type beside the new",
       "(v: String, i: Number) -> Boolean",
       toNumber,
       "{ a: String | Number }",
       {}},
      {"so does the literal true", "(v: String, i: Number) -> true", toNumber, "{ a: String | Number }", {}},
      {"the literal false gives Nothing without calling the function",
       "(v: String, i: Number) -> false",
       refusing,
       "{ a: String }",
       {}},
      {"a condition coercible to Boolean is a warning",
       "(v: String, i: Number) -> String",
       toNumber,
       "{ a: String | Number }",
       {"warning: Auto-Coercing type from: `String` to: `Boolean`. @500"}},
      {"a condition that is no Boolean at all is an error",
       "(v: String, i: Number) -> Number",
       toNumber,
       "{ a: String | Number }",
       {"error: Expecting Type: `Boolean`, but got: `Number`. @500"}},
      {"a case input that is no function type gives no type", nullptr, "String", "{ a: String }", {}},
      {"a condition input that is no function type counts as none",
       "Number",
       toNumber,
       "{ a: String | Number }",
       {}},
  };
  std::vector<std::string> texts = {"{a: String}"};
  for (const Row& row : rows) {
    texts.emplace_back(row.function);
    if (row.condition != nullptr)
      texts.emplace_back(row.condition);
  }
  test::TypeTexts types(texts);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.title);
    const ast::UpdateNode* un = parse("", row.condition != nullptr ? "{} update { case .a if (true) -> 1 }"
                                                                   : "{} update { case .a -> 1 }");
    ASSERT_NE(un, nullptr);
    std::vector<Input> inputs = {{"update_to", types.typeOf("{a: String}"), 600}};
    if (row.condition != nullptr)
      inputs.push_back({"condition-0", types.typeOf(row.condition), 500});
    inputs.push_back({"function-0", types.typeOf(row.function), 700});
    TypeNode* n = updateNode(*un, inputs);
    EXPECT_EQ(runGraph(), row.messages);
    EXPECT_EQ(resultOf(n), row.expected);
  }
}

// The calls record their own problems on the update node; the condition's message comes first.
// Here the condition's node is over the update's own tree node, so both lists keep report order.
TEST_F(UpdateTypingTest, TheConditionIsReportedBeforeTheFunctionIsCalled) {
  test::TypeTexts types(
      {"{a: String}", "(v: String, i: Number) -> Number", "(v: {x: Number}, i: Number) -> Number"});
  const ast::UpdateNode* un = parse("", "{} update { case .a if (true) -> 1 }");
  ASSERT_NE(un, nullptr);
  TypeNode* n = updateNode(*un, {{"update_to", types.typeOf("{a: String}"), 600},
                                 {"condition-0", types.typeOf("(v: String, i: Number) -> Number"), -1},
                                 {"function-0", types.typeOf("(v: {x: Number}, i: Number) -> Number"), 700}});
  const std::vector<std::string> messages = runGraph();
  ASSERT_EQ(messages.size(), 2u) << ::testing::PrintToString(messages);
  EXPECT_EQ(messages[0], "error: Expecting Type: `Boolean`, but got: `Number`. @0")
      << ::testing::PrintToString(messages);
  // The call's own error; the case that cannot be typed keeps the selected type.
  EXPECT_EQ(messages[1].rfind("error: Expecting Type: `{ x: Number }`, but got: `String`.", 0), 0u)
      << messages[1];
  EXPECT_EQ(resultOf(n), "{ a: String }");
}

// A prefix's Namespace with a URI selects keys of that namespace only; one without URI any
// namespace.
TEST_F(UpdateTypingTest, PrefixedNamesSelectThroughTheirNamespaces) {
  const std::string declarations = "ns x urn:x\nns y urn:y";
  test::TypeTexts types({"{x#a: String, y#a: String, a: String}", "(v: String, i: Number) -> Number"},
                        declarations);
  const ast::UpdateNode* un = parse(declarations, "{} update { case .x#a -> 1 }");
  ASSERT_NE(un, nullptr);
  struct Row {
    NamespaceType* ns;
    const char* expected;
  };
  const std::vector<Row> rows = {
      {NamespaceType::create(u"x", UriType::create(u"urn:x")),
       "{ns0#a: Number, ns1#a: String, a: String} \nns ns0 urn:x\nns ns1 urn:y\n"},
      {NamespaceType::create(u"x", nullptr),
       "{ns0#a: Number, ns1#a: Number, a: Number} \nns ns0 urn:x\nns ns1 urn:y\n"},
  };
  for (const Row& row : rows) {
    TypeNode* n = updateNode(*un, {{"update_to", types.typeOf("{x#a: String, y#a: String, a: String}"), 600},
                                   {"namespace-x", row.ns, 500},
                                   {"function-0", types.typeOf("(v: String, i: Number) -> Number"), 700}});
    EXPECT_EQ(runGraph(), std::vector<std::string>{});
    EXPECT_EQ(resultOf(n), row.expected);
  }
}

// Before the updated value's type has arrived there is no answer.
TEST_F(UpdateTypingTest, NoValueNoType) {
  test::TypeTexts types({"(v: String, i: Number) -> Number"});
  const ast::UpdateNode* un = parse("", "{} update { case .a -> 1 }");
  ASSERT_NE(un, nullptr);
  TypeNode* n = updateNode(*un, {{"function-0", types.typeOf("(v: String, i: Number) -> Number"), 700}});
  EXPECT_EQ(n->typeResolver()->resolveReturnType(*n, context), nullptr);
  TypeNode* early = node(arena.make<UpdateNodeResolver>(*un), un);
  edge(node(passOn()), early, &EdgeLabels::UPDATE_TO);
  EXPECT_EQ(early->typeResolver()->resolveReturnType(*early, context), nullptr);
}

// A declared type of a module, shared by every request, stays as it is when an update's type is
// built from it.
TEST_F(UpdateTypingTest, AModulesDeclaredTypeIsNotWritten) {
  test::TypeTexts types({"Field", "(v: Any, i: Number) -> Number"}, "import * from zr::core::Types");
  TarnelType* declared = resolveReferenceChain(types.typeOf("Field"));
  ASSERT_TRUE(isa<ObjectType>(declared));
  const std::string before = u8(declared->toString(false, false));
  const auto* object = cast<ObjectType>(declared);
  std::vector<TarnelType*> parentKeys;
  for (const KeyValuePairType* property : object->properties)
    parentKeys.push_back(property->value->parentKey());
  const ast::UpdateNode* un =
      parse("", "{} update { case .key.name -> 1 case .extra.line! -> 2 case .required if (true) -> 3 }");
  ASSERT_NE(un, nullptr);
  TypeNode* n = updateNode(*un, {{"update_to", types.typeOf("Field"), 600},
                                 {"function-0", types.typeOf("(v: Any, i: Number) -> Number"), 700},
                                 {"function-1", types.typeOf("(v: Any, i: Number) -> Number"), 710},
                                 {"function-2", types.typeOf("(v: Any, i: Number) -> Number"), 720},
                                 {"condition-2", types.typeOf("(v: Any, i: Number) -> Number"), 730}});
  runGraph();
  ASSERT_NE(n->incomingType(), nullptr);
  EXPECT_NE(u8(n->incomingType()->toString(false, false)), before);
  EXPECT_EQ(u8(declared->toString(false, false)), before);
  for (size_t i = 0; i < object->properties.size(); ++i)
    EXPECT_EQ(object->properties[i]->value->parentKey(), parentKeys[i]);
}

} // namespace
} // namespace korvane::ts::resolvers
