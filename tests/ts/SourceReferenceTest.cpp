/*
 * Compiles small scripts and checks which variable or selection chain SourceReference::apply finds
 * as the subject of their body expression. The compile() helper returns the body together with the
 * navigator of the same compilation, apply() reads both and is given the fixture's arena, and
 * describe() turns the answer into text for the table. Further tests compare subjects with each
 * other, follow a selection to its root variable, and print an executor frame set up around a
 * one-node graph.
 */
#include <optional>
#include <string>
#include <vector>

#include "grammar/OpIdentifier.h"
#include "parser/ast/operators/OpNode.h"
#include "parser/ast/selectors/SelectorNodes.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/ast/structure/KeyNodes.h"
#include "parser/ast/structure/StringNodes.h"
#include "parser/ast/variables/VariableReferenceNode.h"
#include "parser/phase/LibraryPipelineSupport.h"
#include "parser/phase/ParsingResult.h"
#include "scope/ScopesNavigator.h"
#include "ts/SourceReference.h"
#include "ts/TypeGraphTestSupport.h"

namespace korvane::ts {
namespace {

using parser::phase::test::LibraryPipeline;
using test::u16;
using test::u8;

LibraryPipeline& pipeline() {
  return LibraryPipeline::shared();
}

// The subject of a script's body expression, as text: "none", or the variable's name, then for
// each selection ".name", with "{uri}" before a name that carries a namespace.
class SubjectTest : public test::TypeTest {
 protected:
  // The two belong together: names in the body are looked up through the navigator of its own
  // compilation. Both are borrowed pointers, used after the result that compile() took them from
  // is gone.
  struct Script {
    const parser::ast::AstNode* body;
    const scope::ScopesNavigator* navigator;
  };
  Script compile(const std::string& header, const std::string& body) {
    auto result = pipeline().compile(header + "\n---\n" + body);
    EXPECT_TRUE(result.hasResult()) << body << "\n" << ::testing::PrintToString(pipeline().messages());
    const auto& scoped = result.getResult();
    const auto* document = parser::ast::cast<parser::ast::DocumentNode>(scoped.astNode);
    return {document->root, scoped.scope};
  }
  // Recurses to the source before adding its own name, so the text reads from the variable
  // outwards: for x.a.b, selection b asks for a, which asks for x, giving x, then x.a, then x.a.b.
  static std::string describe(const SourceReference* subject) {
    if (subject == nullptr)
      return "none";
    if (subject->kind() == SourceReference::Kind::Variable) {
      return u8(static_cast<const VariableReference*>(subject)->varRef.referencedNode->name);
    }
    // Whatever is not a Variable is taken for a selection here, so a further kind would need its
    // own branch before this cast.
    const auto* selection = static_cast<const SelectorReference*>(subject);
    return describe(selection->sourceReference) + "." +
           (selection->ns ? "{" + u8(*selection->ns) + "}" : "") + u8(selection->name);
  }
};

TEST_F(SubjectTest, TheSubjectOfAnExpressionIsAVariableOrASelectionChainOnOne) {
  const std::string header = "ns p http://acme.com/p\nvar x = {a: {b: 1}}\nvar v = 1";
  struct Case {
    const char* body;
    const char* subject;
  };
  // A form that cannot be followed gives no subject at all, not the shorter chain beneath it: x.a!
  // is none, although x.a alone has a subject. The same holds when the base is an expression such
  // as x ++ x.
  const Case cases[] = {
      {"x", "x"},       {"x.a", "x.a"},         {"x.a.b", "x.a.b"}, {"x.p#a", "x.{http://acme.com/p}a"},
      {"x.v#a", "x.a"}, // the prefix names a variable
      {"x.a!", "none"}, {"x.a?", "none"},       {"x.*a", "none"},   {"x[0]", "none"},
      {"x.@a", "none"}, {"(x ++ x).a", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const Script script = compile(header, c.body);
    EXPECT_EQ(describe(SourceReference::apply(script.body, *script.navigator, arena)), c.subject);
  }

  // A variable and a prefix that resolve nowhere (a script naming them does not compile, so these
  // are built by hand: the read of x with a selection under an unknown prefix, and a read of an
  // unknown variable).
  const Script read = compile(header, "x");
  namespace ast = parser::ast;
  auto* prefix = arena.make<ast::NamespaceNode>(arena.make<ast::NameIdentifier>(u16("q")));
  auto* selection =
      arena.make<ast::BinaryOpNode>(grammar::ValueSelectorOpId, const_cast<ast::AstNode*>(read.body),
                                    arena.make<ast::NameNode>(arena.make<ast::StringNode>(u"a"), prefix));
  // The null-safe wrapper is looked through. An unknown prefix costs the selection only its
  // namespace, whereas the unknown variable below leaves no subject.
  EXPECT_EQ(
      describe(SourceReference::apply(arena.make<ast::NullSafeNode>(selection), *read.navigator, arena)),
      "x.a");
  auto* unknown = arena.make<ast::VariableReferenceNode>(arena.make<ast::NameIdentifier>(u16("undeclared")));
  EXPECT_EQ(describe(SourceReference::apply(unknown, *read.navigator, arena)), "none");
}

TEST_F(SubjectTest, SubjectsCompareByTheirFieldsAndNameTheirRootVariable) {
  const std::string header = "ns p http://acme.com/p\nns r http://acme.com/r\nvar x = {a: {b: 1}}";
  const Script plain = compile(header, "x.a");
  const Script again = compile(header, "x.a"); // another tree of the same text
  const Script first = compile(header, "x.p#a");
  const Script second = compile(header, "x.r#a");
  const SourceReference* a = SourceReference::apply(plain.body, *plain.navigator, arena);
  const SourceReference* b = SourceReference::apply(plain.body, *plain.navigator, arena);
  const SourceReference* p = SourceReference::apply(first.body, *first.navigator, arena);
  const SourceReference* r = SourceReference::apply(second.body, *second.navigator, arena);
  ASSERT_TRUE(a != nullptr && b != nullptr && p != nullptr && r != nullptr);
  EXPECT_TRUE(a->equals(*b));
  EXPECT_EQ(a->hash(), b->hash());
  EXPECT_FALSE(p->equals(*r)); // only the namespace differs
  EXPECT_FALSE(a->equals(*p));
  // Another compilation declares another x: its subject names another variable.
  const SourceReference* other = SourceReference::apply(again.body, *again.navigator, arena);
  EXPECT_FALSE(a->equals(*other));

  const auto* selection = static_cast<const SelectorReference*>(a);
  EXPECT_EQ(&selection->reference(), &selection->reference()); // found once, then kept
  // The source of a one-step selection is the variable itself, which makes this cast valid; for
  // x.a.b the source would be another selection.
  EXPECT_EQ(selection->reference(),
            static_cast<const VariableReference*>(selection->sourceReference)->varRef);
  EXPECT_EQ(u8(selection->reference().referencedNode->name), "x");
}

// The text of an executor frame names its five fields.
TEST_F(SubjectTest, AnExecutorFrameHasATextOfItsFields) {
  const Script script = compile("var x = 1", "x");
  // Each object is built on the one before it: nodes, graph, context, propagator. One node goes in
  // and nothing is run, hence 1 nodes, 0 scheduled and no errors or warnings in the expected text.
  std::vector<TypeNode*> nodes{arena.make<TypeNode>(script.body)};
  TypeGraph graph(arena, nodes);
  TarnelTypeResolutionContext context(&graph);
  TarnelTypePropagator propagator(context);
  NodeBaseMessageCollector collector;
  const TarnelTypeResolutionContextValues frame{&graph, &propagator, script.navigator, &pipeline().last(),
                                                &collector};
  EXPECT_EQ(
      u8(frame.toString()),
      "TarnelTypeResolutionContextValues(TypeGraph(1 nodes,0 sub-graphs),TarnelTypePropagator(0 scheduled),"
      "ScopesNavigator(VariableScope(DocumentNode,0)),ParsingContext(anonymous),"
      "NodeBaseMessageCollector(0 errors,0 warnings))");
  // A frame with no fields set must print null for each one, without following the pointers.
  EXPECT_EQ(u8(TarnelTypeResolutionContextValues{}.toString()),
            "TarnelTypeResolutionContextValues(null,null,null,null,null)");
}

} // namespace
} // namespace korvane::ts
