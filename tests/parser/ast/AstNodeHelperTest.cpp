/*
 * Checks the tree queries of AstNodeHelper: the walks that collect, find and traverse, and the
 * questions asked about calls, spans, marks and directives. Walk orders are read off trees of
 * labelled nodes, while the call questions run on real node classes. Those questions need a
 * declaration for a name, which callOf enters in the resolver's table before the helper is asked.
 * The last test repeats the main walks on trees 100000 levels deep, where recursion could exhaust
 * the stack.
 */
#include "parser/ast/AstNodeHelper.h"

#include <map>

#include "NodeTestSupport.h"
#include "parser/annotation/Marks.h"
#include "parser/ast/ReferenceResolver.h"
#include "parser/ast/conditional/IfNode.h"
#include "parser/ast/functions/DoBlockNode.h"
#include "parser/ast/functions/FunctionCallNode.h"
#include "parser/ast/header/HeaderNode.h"
#include "parser/ast/header/directives/InputOutputDirectives.h"
#include "parser/ast/header/directives/VersionDirective.h"
#include "parser/ast/logical/LogicalNodes.h"
#include "parser/ast/operators/OpNode.h"
#include "parser/ast/patterns/PatternNodes.h"
#include "parser/ast/selectors/SelectorNodes.h"
#include "parser/ast/structure/ArrayNode.h"

namespace korvane::parser::ast {
namespace {

using test::NodeFixture;

// A scope graph stand-in: references and names resolve through a table keyed by the name node.
class TableResolver final : public ReferenceResolver {
 public:
  // Goes through the reference's name node, so references and bare names share one table and one
  // answer for unresolved names.
  const NameIdentifier* resolveReference(const VariableReferenceNode& reference) const override {
    return resolveVariable(*reference.variable);
  }
  const NameIdentifier* resolveVariable(const NameIdentifier& name) const override {
    // The key is the node's address, not its text: two names spelled alike are separate entries
    // and can resolve to different declarations.
    auto it = declarations.find(&name);
    return it == declarations.end() ? nullptr : it->second;
  }
  // Maps a name at its place of use to the name node of its declaration. A name without an entry
  // counts as unresolved and gives null.
  std::map<const NameIdentifier*, const NameIdentifier*> declarations;
};

// A generic node with labelled children, to spell out walk orders.
class Labelled final : public AstNode {
 public:
  // The kind is borrowed and does not identify this class, so the tests reach the label with
  // static_cast. That holds as long as a tree walked this way contains Labelled nodes and nothing
  // else.
  Labelled(const char* label, NodeList kids)
      : AstNode(Kind::ArrayNode), label(label), kids(std::move(kids)) {}
  void appendChildren(NodeList& out) const override { pushAll(out, kids); }
  std::string label;
  NodeList kids;
};

class TreeQueries : public NodeFixture {
 protected:
  Labelled* node(const char* label, NodeList kids = {}) { return make<Labelled>(label, std::move(kids)); }
  // Joins the labels with single spaces, in list order; an empty list gives an empty string. The
  // nodes must be Labelled, since the cast is unchecked.
  static std::string labels(const NodeList& nodes) {
    std::string out;
    for (const AstNode* n : nodes)
      out += (out.empty() ? "" : " ") + static_cast<const Labelled*>(n)->label;
    return out;
  }
  // A call of the function named `callee` whose reference resolves to `declaration`.
  FunctionCallNode* callOf(const char16_t* callee, const NameIdentifier* declaration) {
    auto* reference = ref(callee);
    // With a null declaration no entry is made, which is how a test gets an unresolved call.
    if (declaration != nullptr)
      resolver.declarations[reference->variable] = declaration;
    return make<FunctionCallNode>(reference, make<FunctionCallParametersNode>(NodeList{lit(u"1")}));
  }
  TableResolver resolver;
};

TEST_F(TreeQueries, CollectWalkTestsSiblingsTogetherAndExpandsLastPushedFirst) {
  struct Case {
    AstNode* root;
    const char* expected;
  };
  // In the first row A and B are tested together as children of R. B was pushed last, so its
  // children B1 and B2 come next, and A1 and A2 follow. In the second row B has nothing to expand,
  // so the walk goes on to A1 and then X.
  const std::vector<Case> table = {
      {node("R", {node("A", {node("A1"), node("A2")}), node("B", {node("B1"), node("B2")})}),
       "A B B1 B2 A1 A2"},
      {node("R", {node("A", {node("A1", {node("X")})}), node("B")}), "A B A1 X"},
      {node("R"), ""},
  };
  for (const Case& c : table) {
    EXPECT_EQ(labels(AstNodeHelper::collectChildren(c.root, [](const AstNode*) { return true; })),
              c.expected);
  }
}

TEST_F(TreeQueries, CollectLeavesOutTheRootWhileFindTestsItFirst) {
  auto* root = node("R", {node("A", {node("A1")}), node("B")});
  auto isA1 = [](const AstNode* n) { return static_cast<const Labelled*>(n)->label == "A1"; };
  auto any = [](const AstNode*) { return true; };
  // R also has a one-letter label, so its absence from the result shows that the root is not
  // offered to the test.
  EXPECT_EQ(labels(AstNodeHelper::collectChildren(
                root, [](const AstNode* n) { return static_cast<const Labelled*>(n)->label.size() == 1; })),
            "A B");
  EXPECT_EQ(AstNodeHelper::find(root, any), root);
  EXPECT_EQ(labels({AstNodeHelper::find(root, isA1)}), "A1");
  EXPECT_EQ(AstNodeHelper::find(root, [](const AstNode*) { return false; }), nullptr);

  // Pre-order: the whole subtree of the first child before the second child.
  std::vector<std::string> seen;
  // The predicate records the nodes it is offered and accepts B, so the list shows A1 being tried
  // before its parent's sibling.
  AstNodeHelper::find(node("R", {node("A", {node("A1")}), node("B")}), [&](const AstNode* n) {
    seen.push_back(static_cast<const Labelled*>(n)->label);
    return static_cast<const Labelled*>(n)->label == "B";
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"R", "A", "A1", "B"}));
}

TEST_F(TreeQueries, TraverseDescendsOnlyWhereTheVisitorAgrees) {
  auto* root = node("R", {node("A", {node("A1"), node("A2")}), node("B", {node("B1")})});
  NodeList visited;
  // The visitor is not called for the root. Returning false for A skips A1 and A2 but does not end
  // the walk, so B and B1 are still visited.
  AstNodeHelper::doTraverse(root, [&](AstNode* n) {
    visited.push_back(n);
    return static_cast<Labelled*>(n)->label != "A";
  });
  EXPECT_EQ(labels(visited), "A B B1");
}

TEST_F(TreeQueries, CollectByClassIncludesPlaceholderSubclassesAndKinds) {
  auto* dollar = NameIdentifier::dollar(arena);
  auto* cases = make<PatternExpressionsNode>(std::vector<PatternExpressionNode*>{
      make<EmptyArrayPatternNode>(ref(u"a")), make<DefaultPatternNode>(ref(u"b"), dollar)});
  auto* matcher = make<PatternMatcherNode>(ref(u"x"), cases);
  EXPECT_EQ(AstNodeHelper::collectChildrenWith<PatternExpressionNode>(matcher).size(), 2u);
  // The names of the three references and the default binding.
  EXPECT_EQ(AstNodeHelper::collectChildrenWith<NameIdentifier>(matcher).size(), 4u);
  // The root is itself a reference, but collecting by class leaves it out too, and its name child
  // is of another class.
  EXPECT_TRUE(AstNodeHelper::collectChildrenWith<VariableReferenceNode>(ref(u"a")).empty());
}

TEST_F(TreeQueries, ContainmentCountsBothEnds) {
  struct Case {
    int32_t parentStart, parentEnd, childStart, childEnd;
    bool contained;
  };
  // The first two rows share one or both ends with the parent and still count. The last two stick
  // out by one position, at the start (1 before 2) and at the end (11 after 10).
  const Case table[] = {
      {0, 10, 0, 10, true}, {0, 10, 4, 10, true}, {2, 10, 1, 5, false}, {0, 10, 5, 11, false}};
  for (const Case& c : table) {
    EXPECT_EQ(AstNodeHelper::containsChild(located(ref(u"p"), c.parentStart, c.parentEnd),
                                           located(ref(u"c"), c.childStart, c.childEnd)),
              c.contained);
  }
  // An unlocated node spans 0..0.
  EXPECT_TRUE(AstNodeHelper::containsChild(located(ref(u"p"), 0, 3), ref(u"c")));
}

TEST_F(TreeQueries, MarkTests) {
  auto* call = callOf(u"f", nullptr);
  EXPECT_FALSE(AstNodeHelper::isInfixFunctionCall(call));
  EXPECT_TRUE(AstNodeHelper::notInjectedNode(call));
  // Both marks go on the same call, so the two tests must look for their own mark class and not at
  // whether the node is marked at all.
  call->annotate(make<annotation::InfixNotationFunctionCallAnnotation>());
  call->annotate(make<annotation::InjectedNodeAnnotation>());
  EXPECT_TRUE(AstNodeHelper::isInfixFunctionCall(call));
  EXPECT_FALSE(AstNodeHelper::notInjectedNode(call));
}

TEST_F(TreeQueries, NativeCallsSeeThroughWrappers) {
  auto* native = name(u"zr::Core::native");
  auto* other = name(u"nativeish");
  struct Case {
    const char* label;
    AstNode* expression;
    bool native;
  };
  // The calls by name all spell the callee "native", so the answer depends on the declaration it
  // resolves to: the name zr::Core::native counts, while nativeish and no declaration do not.
  const std::vector<Case> table = {
      {"plain call", callOf(u"native", native), true},
      {"two wrappers", make<NullSafeNode>(make<NullUnSafeNode>(callOf(u"native", native))), true},
      {"other declaration", callOf(u"native", other), false},
      {"unresolved", callOf(u"native", nullptr), false},
      {"not a call", ref(u"native"), false},
      {"callee not a reference",
       make<FunctionCallNode>(lit(u"1"), make<FunctionCallParametersNode>(NodeList{})), false},
  };
  for (const Case& c : table) {
    // A bare reference is given the native declaration as well, so its false answer comes from not
    // being a call and not from being unresolved.
    if (auto* reference = dyn_cast<VariableReferenceNode>(c.expression))
      resolver.declarations[reference->variable] = native;
    EXPECT_EQ(AstNodeHelper::isNativeCall(c.expression, resolver), c.native) << c.label;
  }
}

TEST_F(TreeQueries, RecursiveCallsAreFoundInResultPositionsOnly) {
  auto* f = name(u"f");
  // Same text as f but another node, which shows that a recursive call is recognised by its
  // declaration and not by its spelling.
  auto* sameNameElsewhere = name(u"f");
  auto* one = lit(u"1");
  // Builds two cases with the given body in the second, so the search has to look past a first
  // case that has no call.
  auto cases = [&](AstNode* body) {
    return make<PatternExpressionsNode>(std::vector<PatternExpressionNode*>{
        make<EmptyArrayPatternNode>(one), make<EmptyObjectPatternNode>(body)});
  };
  struct Case {
    const char* label;
    AstNode* expression;
    bool recursive;
  };
  // IfNode and UnlessNode take the first branch, then the condition, then the else branch. A call
  // counts where its value becomes the result of the whole expression, so the condition, the
  // matched expression and the left side of a default do not count. Unlike the native call test,
  // this one does not look through a NullSafeNode.
  const std::vector<Case> table = {
      {"call", callOf(u"f", f), true},
      {"other declaration of the same name", callOf(u"f", sameNameElsewhere), false},
      {"if branch", make<IfNode>(callOf(u"f", f), ref(u"c"), one), true},
      {"else branch", make<UnlessNode>(one, ref(u"c"), callOf(u"f", f)), true},
      {"condition only", make<IfNode>(one, callOf(u"f", f), one), false},
      {"default fallback", make<DefaultNode>(one, callOf(u"f", f)), true},
      {"default value", make<DefaultNode>(callOf(u"f", f), one), false},
      {"using body",
       make<UsingNode>(make<UsingVariableAssignments>(std::vector<UsingVariableAssignment*>{}),
                       callOf(u"f", f)),
       true},
      {"do body",
       make<DoBlockNode>(HeaderNode::emptyHeader(arena), make<IfNode>(one, ref(u"c"), callOf(u"f", f))),
       true},
      {"match case body", make<PatternMatcherNode>(one, cases(callOf(u"f", f))), true},
      {"matched expression", make<PatternMatcherNode>(callOf(u"f", f), cases(one)), false},
      {"wrapped call", make<NullSafeNode>(callOf(u"f", f)), false},
  };
  for (const Case& c : table)
    EXPECT_EQ(AstNodeHelper::isRecursiveCallExpression(*f, c.expression, resolver), c.recursive) << c.label;
}

TEST_F(TreeQueries, OutputDirectiveIsPickedByClass) {
  auto output = [&] {
    return make<OutputDirective>(nullptr, nullptr, DirectiveOptions{}, nullptr, CodeAnnotations{});
  };
  auto* first = output();
  AstNode* version = VersionDirective::createDefault(arena);
  // The version directive ahead of it is skipped, and of two output directives the earlier one is
  // returned. Without an output directive the answer is null.
  EXPECT_EQ(AstNodeHelper::getOutputDirective({version, first, output()}), first);
  EXPECT_EQ(AstNodeHelper::getOutputDirective({version}), nullptr);
}

TEST_F(TreeQueries, DeepTreesAreWalkedSearchedAndComparedWithoutRecursion) {
  constexpr int kDepth = 100000;
  // Builds a tree that leans left: each step makes the tree so far the left operand, which leaves
  // the leaf reference at the very bottom.
  auto chain = [&](const char16_t* leaf) {
    AstNode* n = ref(leaf);
    for (int i = 0; i < kDepth; ++i)
      n = make<BinaryOpNode>(grammar::AdditionOpId, n, lit(u"1"));
    return n;
  };
  AstNode* left = chain(u"a");
  AstNode* right = chain(u"a");
  // Every binary node plus its number, the leaf reference and its name.
  EXPECT_EQ(AstNodeHelper::collectChildren(left, [](const AstNode*) { return true; }).size(),
            2u * kDepth + 1);
  AstNode* leafName =
      AstNodeHelper::find(left, [](const AstNode* n) { return n->kind() == Kind::NameIdentifier; });
  ASSERT_NE(leafName, nullptr);
  EXPECT_EQ(cast<NameIdentifier>(leafName)->name, u"a");
  size_t visited = 0;
  AstNodeHelper::doTraverse(left, [&](AstNode*) { return ++visited, true; });
  // The root is left out of the count: 99999 binary nodes, 100000 numbers, the leaf reference and
  // its name make 200001.
  EXPECT_EQ(visited, 2u * kDepth + 1);
  EXPECT_TRUE(left->equals(right));
  // The two trees differ in the leaf name alone, so the comparison has to reach the bottom to
  // notice it.
  EXPECT_FALSE(left->equals(chain(u"b")));

  // The single call sits in the innermost else branch and is unresolved, so the search must pass
  // through 100000 result positions before it can answer false.
  AstNode* deepIf = callOf(u"f", nullptr);
  for (int i = 0; i < kDepth; ++i)
    deepIf = make<IfNode>(lit(u"0"), ref(u"c"), deepIf);
  EXPECT_FALSE(AstNodeHelper::isRecursiveCallExpression(*name(u"f"), deepIf, resolver));

  AstNodeHelper::freezeTree(left);
  // The leaf name is the deepest node of the tree, so finding it frozen shows that freezing went
  // all the way down.
  EXPECT_TRUE(leafName->isFrozen());
}

} // namespace
} // namespace korvane::parser::ast
