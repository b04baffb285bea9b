// Overload aggregation, run through the canonical chains on hand-built trees: which declarations
// are grouped, where the group stands, what the grouping declaration carries, and the lists it
// must leave alone.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "parser/annotation/Marks.h"
#include "parser/ast/AstNodeHelper.h"
#include "parser/ast/CommentNode.h"
#include "parser/ast/functions/DoBlockNode.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/header/HeaderNode.h"
#include "parser/ast/header/directives/VersionDirective.h"
#include "parser/ast/module/ModuleNode.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/ast/structure/LiteralNodes.h"
#include "parser/ast/variables/VariableReferenceNode.h"
#include "parser/phase/FunctionAggregationPhase.h"
#include "scope/AstNavigator.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"
#include "HeaderListing.h"
#include "PipelineTestSupport.h"

namespace korvane::parser::phase::test {
namespace {

using namespace ast;
using Strings = std::vector<std::string>;

// One directive per source line: "var x = 1"; "fun f(a, b) = 1" (a function literal, its name
// located); "fun f = 1" (a `fun` whose value is not a function literal). Each is located over its
// line; the occurrence counts equal lines before it.
DirectiveNode* directiveOfLine(TreeBuilder& b, std::string_view line, int occurrence) {
  // Both keywords take three letters and a space, so the name starts at 4 for either, and it ends
  // at the next space or parenthesis: in "fun f(a, b) = 1" nameEnd is 5 and the name is "f". A
  // line needs one of those two characters after its name, because nameEnd is used as an index
  // further down.
  const bool isFun = line.substr(0, 4) == "fun ";
  const size_t nameEnd = line.find_first_of(" (", 4);
  const std::string_view name = line.substr(4, nameEnd - 4);
  // The value written in the line is not read. The node holds the number 1 whatever follows the
  // equals sign, so "var x = 2" differs from "var x = 1" in its source text but not in its value.
  if (!isFun)
    return b.at(b.make<VarDirective>(b.name(name), b.make<NumberNode>(u"1"), nullptr, CodeAnnotations{}),
                line, occurrence);
  NameIdentifier* declared = b.name(name);
  AstNode* literal = b.make<NumberNode>(u"1");
  // The character after the name picks the kind of value. In "fun f = 1" it is a space and the
  // directive keeps the bare number; in "fun g() = 4" it is a parenthesis and a function literal
  // is made, with no parameters because the list between the parentheses is empty.
  if (line[nameEnd] == '(') {
    std::vector<FunctionParameter*> params;
    const size_t close = line.find(')');
    std::string_view list = line.substr(nameEnd + 1, close - nameEnd - 1);
    // For "a, b" the first pass finds the comma at 1, takes "a" and leaves "b"; the second finds
    // none, takes the rest and leaves nothing. The separator is a comma and one space, so "a,b"
    // would become a single parameter of that name.
    while (!list.empty()) {
      const size_t comma = list.find(", ");
      params.push_back(b.make<FunctionParameter>(b.name(list.substr(0, comma))));
      // The test for npos has to come before the addition: npos + 2 wraps round to 1, and a last
      // parameter "items" would go on as "tems" instead of ending the loop.
      list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 2);
    }
    literal = b.make<FunctionNode>(b.make<FunctionParameters>(std::move(params)), b.make<NumberNode>(u"1"));
  }
  auto* directive =
      b.at(b.make<FunctionDirectiveNode>(declared, literal, CodeAnnotations{}), line, occurrence);
  // The name is placed relative to the directive, which therefore has to be located first. For a
  // directive that starts at 13, the name "f" covers 17 to 18. Searching the source for the name
  // instead could hit the same letter elsewhere.
  const int32_t start = directive->location().startPosition.index();
  b.at(declared, start + 4, start + 4 + static_cast<int32_t>(name.size()));
  return directive;
}

// Occurrences are counted within the given list alone. A test that spreads one source over several
// calls must keep its lines distinct between those calls, or the same line in two lists would get
// occurrence 0 both times and share one place.
std::vector<DirectiveNode*> directivesOfLines(TreeBuilder& b, const std::vector<std::string_view>& lines) {
  std::vector<DirectiveNode*> out;
  for (size_t i = 0; i < lines.size(); ++i) {
    int occurrence = 0;
    for (size_t j = 0; j < i; ++j)
      occurrence += lines[j] == lines[i] ? 1 : 0;
    out.push_back(directiveOfLine(b, lines[i], occurrence));
  }
  return out;
}

// Ends each line with a newline and puts the separator before the body, so {"var x = 1"} gives
// "var x = 1\n---\n1". The lines must be the ones passed to directivesOfLines, because the nodes
// are located by that same text.
std::string sourceOf(const std::vector<std::string_view>& lines, std::string_view body = "1") {
  std::string s;
  for (std::string_view line : lines)
    s += std::string(line) + "\n";
  return s + "---\n" + std::string(body);
}

class FunctionAggregation : public PipelineFixture {
 protected:
  // Runs the script chain through the canonical phases on a header of the given lines and lists it,
  // without the implicit import the chain appends.
  Strings aggregatedHeader(const std::vector<std::string_view>& lines) {
    // The tree is built inside the callback, while the chain runs, so the root is captured there.
    // The phases replace the header's list in place, and the result is read from this same root
    // afterwards.
    DocumentNode* root = nullptr;
    auto result = runScript(sourceOf(lines), [&](TreeBuilder& b) {
      return root = b.make<DocumentNode>(b.make<HeaderNode>(directivesOfLines(b, lines)),
                                         b.make<NumberNode>(u"1"));
    });
    // A non-fatal check, since the fatal assertions of the test library need a function that
    // returns void. The null test after it covers a run that stopped before the callback was
    // called.
    EXPECT_TRUE(result.hasResult());
    if (root == nullptr)
      return {};
    Strings out = directiveLines(root->header->directives);
    // The appended import is checked here once for the callers and then dropped, so that a case
    // lists just the declarations it wrote. It is found by position: it has to be the last line of
    // the header.
    EXPECT_EQ(out.back(), "import * from zr::Core (injected)");
    out.pop_back();
    return out;
  }
  std::string text(const location::TarnelLocation& at) const {
    // The end index is exclusive, and the text is read through the start position's own input. A
    // location whose positions were made without an input cannot be passed here.
    return u8(at.startPosition.input()->sliceView(at.startPosition.index(), at.endPosition.index()));
  }
};

TEST_F(FunctionAggregation, TheGroupTakesThePlaceOfItsLastMemberAndHoldsTheDeclarationsAsWritten) {
  const std::vector<std::string_view> lines = {"fun f(a) = 1", "var x = 2", "fun f(a, b) = 3", "fun g() = 4"};
  std::vector<DirectiveNode*> written;
  DocumentNode* root = nullptr;
  // The comment, the mark and the annotation are made outside the callback so that the checks can
  // compare pointers. Each goes to a different place, the comment and the annotation on the first
  // declaration and the mark on its name, because the grouping treats the three differently.
  auto* doc = arena_.make<CommentNode>(u"/** the first */", CommentType::DocComment);
  auto* mark = arena_.make<annotation::InternalAstNodeAnnotation>();
  auto* annotation = arena_.make<AnnotationNode>(arena_.make<NameIdentifier>(u"A"));
  auto result = runScript(sourceOf(lines, "x"), [&](TreeBuilder& b) {
    written = directivesOfLines(b, lines);
    auto* first = cast<FunctionDirectiveNode>(written[0]);
    first->addComment(doc);
    first->variable->annotate(mark);
    first->setAnnotations({annotation});
    return root =
               b.make<DocumentNode>(b.make<HeaderNode>(written), b.make<VariableReferenceNode>(b.name("x")));
  });
  ASSERT_TRUE(result.hasResult());
  EXPECT_EQ(recorded(), Strings{});

  const NodeSeq<DirectiveNode>& directives = root->header->directives;
  // The members stood at 0 and 2 of the written list. The first one's place closes up, `var x`
  // moves to the front, and the group stands between `var x` and `fun g`, where the second member
  // was.
  EXPECT_EQ(directiveLines(directives),
            (Strings{"var x", "fun f[2]", "fun g", "import * from zr::Core (injected)"}));
  // Directives outside the group are carried over as the same objects, not copied, so anything
  // that already points at them stays valid.
  EXPECT_EQ(directives[0], written[1]);
  EXPECT_EQ(directives[2], written[3]);

  auto* first = cast<FunctionDirectiveNode>(written[0]);
  auto* group = cast<FunctionDirectiveNode>(directives[1]);
  auto* overloads = cast<OverloadedFunctionNode>(group->literal);
  // The members are the written directives themselves, in source order and compared by pointer.
  // The literal that holds them stores no location and no marks; the span is found on the
  // declaration around it.
  EXPECT_EQ(overloads->functionDirectives, (NodeList{written[0], written[2]}));
  EXPECT_TRUE(overloads->annotations().empty());
  EXPECT_EQ(overloads->storedLocation(), nullptr);

  // The name is a copy of the first member's, with its marks and location.
  EXPECT_NE(group->variable, first->variable);
  EXPECT_TRUE(group->variable->equals(first->variable));
  // This compares pointers: the copied name shares the location object of the original instead of
  // holding an equal one.
  EXPECT_EQ(group->variable->storedLocation(), first->variable->storedLocation());
  EXPECT_EQ(group->variable->annotations(), (std::vector<const annotation::AstNodeAnnotation*>{mark}));
  // The declaration itself: no annotations, no marks, the first member's comments (shared), and
  // the span of all members.
  EXPECT_TRUE(group->codeAnnotations.empty());
  EXPECT_TRUE(group->annotations().empty());
  EXPECT_EQ(group->comments(), std::vector<CommentNode*>{doc});
  // Grouping takes nothing away from the member. It keeps its comment and its annotation, and a
  // reader who wants the annotations of an overload has to look at the member, because the group
  // has none.
  EXPECT_EQ(first->comments(), std::vector<CommentNode*>{doc});
  EXPECT_EQ(first->codeAnnotations, CodeAnnotations{annotation});
  // The span runs from the start of the first member to the end of the last, so it also covers
  // `var x = 2`, which is not a member. Code that asks which declaration contains an offset cannot
  // conclude from this span that the offset lies in an overload.
  EXPECT_EQ(text(group->location()), "fun f(a) = 1\nvar x = 2\nfun f(a, b) = 3");
  EXPECT_EQ(group->location().resourceName, first->variable->location().resourceName);
}

TEST_F(FunctionAggregation, WhichDeclarationsAreGrouped) {
  struct Case {
    const char* title;
    std::vector<std::string_view> lines;
    Strings header;
  };
  // The expected headers use the short form of directiveLine, where "[n]" marks a group of n
  // overloads. In the row with two groups, f is declared first but its last member stands at 4 and
  // that of g at 3, so the group of g comes first.
  const Case cases[] = {
      {"three declarations of one name",
       {"fun f(a) = 1", "fun f(a, b) = 2", "fun f(a, b, c) = 3"},
       {"fun f[3]"}},
      {"a name declared once is not wrapped", {"fun f(a) = 1", "fun g(a) = 2"}, {"fun f", "fun g"}},
      {"names that differ in letter case", {"fun f(a) = 1", "fun F(a) = 2"}, {"fun f", "fun F"}},
      {"a fun whose value is no function literal keeps its place and is not counted",
       {"fun f = 1", "var x = 2", "fun f(a) = 3"},
       {"fun f", "var x", "fun f"}},
      {"two groups, each where its last member stood",
       {"fun f(a) = 1", "fun g(a) = 2", "var x = 3", "fun g(a, b) = 4", "fun f(a, b) = 5"},
       {"var x", "fun g[2]", "fun f[2]"}},
      {"no function at all", {"var x = 1", "var y = 2"}, {"var x", "var y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Each row gets a context of its own, so that it does not start from the state and the
    // messages left by the row before.
    ctx_ = newContext();
    EXPECT_EQ(aggregatedHeader(c.lines), c.header);
    EXPECT_EQ(recorded(), Strings{});
  }
}

TEST_F(FunctionAggregation, ADeclarationOfAUniqueNameStaysTheSameObject) {
  DirectiveNode* single = nullptr;
  AstNode* literal = nullptr;
  DocumentNode* root = nullptr;
  auto* annotation = arena_.make<AnnotationNode>(arena_.make<NameIdentifier>(u"A"));
  runScript(sourceOf({"fun f(a) = 1"}), [&](TreeBuilder& b) {
    single = directiveOfLine(b, "fun f(a) = 1", 0);
    single->setAnnotations({annotation});
    literal = cast<FunctionDirectiveNode>(single)->literal;
    return root = b.make<DocumentNode>(b.make<HeaderNode>(std::vector<DirectiveNode*>{single}),
                                       b.make<NumberNode>(u"1"));
  });
  ASSERT_NE(root, nullptr);
  // Both the directive and its literal are compared by pointer: a name declared once gets no
  // wrapper around it. The annotation therefore stays on the declaration in the header, unlike in
  // a group, whose declaration carries none.
  EXPECT_EQ(root->header->directives.front(), single);
  EXPECT_EQ(cast<FunctionDirectiveNode>(single)->literal, literal);
  EXPECT_EQ(single->codeAnnotations, CodeAnnotations{annotation});
}

TEST_F(FunctionAggregation, EachDoBlockIsGroupedOnItsOwn) {
  // f in the header and f in a do block stay apart; the two g of the do block inside the body of
  // the second f (itself grouped) are grouped, as are the two h of the block nested in that one.
  constexpr std::string_view source = "fun f(a) = 1\n"
                                      "fun f(a, b) = do {\n"
                                      "fun g(a) = 1\n"
                                      "fun g(a, b) = do {\n"
                                      "fun h(a) = 1\n"
                                      "fun h(a, b) = 2\n"
                                      "---\n"
                                      "1 }\n"
                                      "---\n"
                                      "1 }\n"
                                      "---\n"
                                      "do {\n"
                                      "fun f(c) = 1\n"
                                      "---\n"
                                      "1 }";
  DocumentNode* root = nullptr;
  DoBlockNode *outer = nullptr, *inner = nullptr, *body = nullptr;
  auto result = runScript(source, [&](TreeBuilder& b) {
    // The line helper gives a function the number 1 as its body, even for a line ending in "do {".
    // This puts the real block in its place; it works just for directives whose value is a
    // function literal.
    auto withBody = [](DirectiveNode* directive, AstNode* newBody) {
      cast<FunctionNode>(cast<FunctionDirectiveNode>(directive)->literal)->body = newBody;
      return directive;
    };
    // The tree is built from the inside out, because a block must exist before it can become the
    // body of the function around it: the h block, then the g functions, then their block, then
    // the f functions.
    inner = b.make<DoBlockNode>(b.make<HeaderNode>(directivesOfLines(b, {"fun h(a) = 1", "fun h(a, b) = 2"})),
                                b.make<NumberNode>(u"1"));
    std::vector<DirectiveNode*> gs = directivesOfLines(b, {"fun g(a) = 1", "fun g(a, b) = do {"});
    withBody(gs[1], inner);
    outer = b.make<DoBlockNode>(b.make<HeaderNode>(gs), b.make<NumberNode>(u"1"));
    body = b.make<DoBlockNode>(
        b.make<HeaderNode>(std::vector<DirectiveNode*>{directiveOfLine(b, "fun f(c) = 1", 0)}),
        b.make<NumberNode>(u"1"));
    std::vector<DirectiveNode*> fs = directivesOfLines(b, {"fun f(a) = 1", "fun f(a, b) = do {"});
    withBody(fs[1], outer);
    return root = b.make<DocumentNode>(b.make<HeaderNode>(fs), body);
  });
  ASSERT_TRUE(result.hasResult());
  // The appended import shows up in the document's header alone; the lists of the three do blocks
  // hold nothing but their own declarations.
  EXPECT_EQ(directiveLines(root->header->directives),
            (Strings{"fun f[2]", "import * from zr::Core (injected)"}));
  EXPECT_EQ(directiveLines(outer->header->directives), Strings{"fun g[2]"});
  EXPECT_EQ(directiveLines(inner->header->directives), Strings{"fun h[2]"});
  EXPECT_EQ(directiveLines(body->header->directives), Strings{"fun f"});
  EXPECT_EQ(recorded(), Strings{});
}

TEST_F(FunctionAggregation, OverloadsOfAModuleAreGroupedInItsElements) {
  // Builds declarations without any location, straight from the arena. All parameters share the
  // name "p", so overloads differ in their number of parameters and in nothing else.
  auto fun = [this](std::u16string_view name, size_t params) {
    std::vector<FunctionParameter*> list;
    for (size_t i = 0; i < params; ++i)
      list.push_back(arena_.make<FunctionParameter>(arena_.make<NameIdentifier>(u"p")));
    auto* function = arena_.make<FunctionNode>(arena_.make<FunctionParameters>(std::move(list)),
                                               arena_.make<NumberNode>(u"1"));
    return arena_.make<FunctionDirectiveNode>(arena_.make<NameIdentifier>(utils::Text(name)), function,
                                              CodeAnnotations{});
  };
  auto run = [this](ModuleNode& module) {
    // The module runs in a child context under its own name, and messages are read from that
    // child's collector. The phases are called on a ready-made result, so nothing is parsed and
    // the empty source text does not matter.
    ParsingContext& moduleCtx = *ctx_->child(*module.name, arena_);
    auto* resource = arena_.make<TarnelResource>(u"module", u"");
    auto* input = arena_.make<ParsingContentInput>(*resource, moduleCtx.nameIdentifier());
    auto result =
        ModuleParser::canonicalPhasePhases()->call(*arena_.make<ParsingResult>(*input, module), moduleCtx);
    EXPECT_TRUE(result.hasResult());
    EXPECT_EQ(test::recorded(moduleCtx.messageCollector()), Strings{});
  };

  // Unlocated declarations all end at 0, so they keep their order; the group stands where its
  // first member stood.
  auto* grouped =
      arena_.make<ModuleNode>(arena_.make<NameIdentifier>(u"zr::M"),
                              std::vector<DirectiveNode*>{fun(u"f", 1), fun(u"g", 0), fun(u"f", 2)});
  run(*grouped);
  EXPECT_EQ(directiveLines(grouped->elements),
            (Strings{"fun f[2]", "fun g", "import * from zr::Core (injected)"}));

  // A published (frozen) module tree is never rewritten.
  auto* frozen = arena_.make<ModuleNode>(arena_.make<NameIdentifier>(u"zr::N"),
                                         std::vector<DirectiveNode*>{fun(u"f", 1), fun(u"f", 2)});
  // Freezing has to come before the run. The expected list shows that a frozen module is left
  // alone altogether: its overloads stay separate and the import is not appended either, yet the
  // chain still gives a result.
  AstNodeHelper::freezeTree(frozen);
  run(*frozen);
  EXPECT_EQ(directiveLines(frozen->elements), (Strings{"fun f", "fun f"}));
}

TEST_F(FunctionAggregation, AnUnlocatedDirectiveSortsAsEndingAtTheStart) {
  auto* located = arena_.make<VarDirective>(arena_.make<NameIdentifier>(u"a"), arena_.make<NumberNode>(u"1"),
                                            nullptr, CodeAnnotations{});
  located->setLocation(arena_.make<location::TarnelLocation>(location::Position::simple(3, 1, 4, nullptr),
                                                             location::Position::simple(9, 1, 10, nullptr),
                                                             NameIdentifier::ANONYMOUS_NAME()));
  auto* unlocated = arena_.make<VarDirective>(arena_.make<NameIdentifier>(u"b"),
                                              arena_.make<NumberNode>(u"1"), nullptr, CodeAnnotations{});
  const std::vector<DirectiveNode*> written{located, unlocated};
  // Called directly, without a chain. The located directive ends after the start of the text and
  // the other counts as ending at 0, so b moves ahead of a. The sorted list is a new one, and the
  // sequence passed in keeps its order.
  EXPECT_EQ(FunctionAggregationPhase::mapDirectives(written, arena_),
            (std::vector<DirectiveNode*>{unlocated, located}));
  EXPECT_EQ(written, (std::vector<DirectiveNode*>{located, unlocated}));
}

// The provisional graph's tree navigator lists the directives and literals of the tree as the
// aggregation left it: the nodes the depth check listed stand for it only where no list changed.
TEST_F(FunctionAggregation, TheGraphListsTheDeclarationsAsTheAggregationLeftThem) {
  std::vector<std::string> longLines;
  for (int i = 0; i < 20; ++i)
    longLines.push_back("fun f" + std::to_string(i) + "(a) = 1");
  // The overload is added to a copy before any views are taken. The cases hold string views into
  // these two vectors, so neither may change or go away while the cases are in use.
  std::vector<std::string> longOverloads = longLines;
  longOverloads.push_back("fun f3(a, b) = 1");
  const auto views = [](const std::vector<std::string>& lines) {
    return std::vector<std::string_view>(lines.begin(), lines.end());
  };
  struct Case {
    const char* what;
    std::vector<std::string_view> lines;
  } cases[] = {
      {"no overloads", {"fun f(a) = 1", "var x = 2", "fun g() = 4"}},
      {"overloads", {"fun f(a) = 1", "var x = 2", "fun f(a, b) = 3"}},
      {"a long header without overloads", views(longLines)},
      {"a long header with overloads", views(longOverloads)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DocumentNode* root = nullptr;
    auto result = runScript(sourceOf(c.lines), [&](TreeBuilder& b) {
      return root = b.make<DocumentNode>(b.make<HeaderNode>(directivesOfLines(b, c.lines)),
                                         b.make<NumberNode>(u"1"));
    });
    ASSERT_TRUE(result.hasResult());
    // The graph that came out of the chain is compared with a navigator built afresh from the
    // finished tree. Had the graph kept nodes listed before the grouping, the cases with overloads
    // would lack the new group directive.
    const scope::AstNavigator& graph = result.getResult().dummyScopesNavigator->rootScope().astNavigator();
    const scope::AstNavigator fresh(root);
    for (Kind kind : {Kind::FunctionDirectiveNode, Kind::VarDirective, Kind::FunctionNode}) {
      const scope::AstNavigator::NodeSpan listed = graph.allWithType(kind);
      const scope::AstNavigator::NodeSpan expected = fresh.allWithType(kind);
      // The spans are copied into lists so that they compare node by node, by pointer and in
      // order.
      EXPECT_EQ(NodeList(listed.begin(), listed.end()), NodeList(expected.begin(), expected.end()))
          << kindName(kind);
    }
  }
}

TEST_F(FunctionAggregation, ItsValueIsANewRecordOfTheSameInputAndTree) {
  auto* root = arena_.make<ModuleNode>(arena_.make<NameIdentifier>(u"zr::M"), std::vector<DirectiveNode*>{});
  auto* resource = arena_.make<TarnelResource>(u"module", u"");
  auto* input = arena_.make<ParsingContentInput>(*resource, ctx_->nameIdentifier());
  auto* parsed = arena_.make<ParsingResult>(*input, *root);
  auto result = FunctionAggregationPhase().call(*parsed, *ctx_);
  ASSERT_TRUE(result.hasResult());
  // Even with an empty module, where there is nothing to group, the phase returns a new record.
  // The input, the tree and the message collector in it are the caller's own objects.
  EXPECT_NE(&result.getResult(), parsed);
  EXPECT_EQ(result.getResult().input, input);
  EXPECT_EQ(result.getResult().astNode, root);
  EXPECT_EQ(result.messageCollector(), &ctx_->messageCollector());
}

TEST_F(FunctionAggregation, ARootThatIsNeitherDocumentNorModuleIsAnInternalError) {
  // The error leaves runScript as an exception and is not reported as a message of the script,
  // since no source text can produce such a root.
  EXPECT_THROW(runScript("1", [](TreeBuilder& b) { return b.make<NumberNode>(u"1"); }), std::logic_error);
}

} // namespace
} // namespace korvane::parser::phase::test
