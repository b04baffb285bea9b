/*
 * Checks what AstNode promises to its subclasses: structural equality and hash, marks and
 * comments, documentation, locations and text form. Small node classes defined here supply the
 * children, and the fixture supplies the arena and an input for positions. Much of the file
 * concerns locations, which a node may hold as an object or as offsets, and which a container may
 * compute from its children. Asking for a location can change how it is held, so the order of
 * peekLocation, location and setLocation calls in these tests matters.
 */
#include "parser/ast/AstNode.h"

#include <unordered_map>

#include "TestSupport.h"
#include "parser/SafeStringBasedParserInput.h"
#include "parser/annotation/Marks.h"
#include "parser/ast/AstNodeHelper.h"
#include "parser/ast/CommentNode.h"
#include "parser/ast/NameIdentifier.h"
#include "utils/Arena.h"

namespace korvane::parser::ast {
namespace {

using location::Position;
using location::TarnelLocation;

// Minimal node classes standing in for the real ones, to exercise the contract itself.
class Pair final : public AstNode {
 public:
  // One class serves two kinds, so a test can have nodes of the same C++ class with equal children
  // that differ in kind alone.
  Pair(Kind kind, AstNode* lhs, AstNode* rhs) : AstNode(kind), lhs(lhs), rhs(rhs) {}
  static bool classof(const AstNode* n) { return n->kind() == Kind::AndNode || n->kind() == Kind::OrNode; }
  // Equality, hash and text form see the operands through this list, so the left one has to come
  // before the right one.
  void appendChildren(NodeList& out) const override {
    out.push_back(lhs);
    out.push_back(rhs);
  }
  AstNode* lhs;
  AstNode* rhs;
};

// Stands for a node whose span comes from its children. The list stays open to change, so tests
// can add or alter children after the span has been computed.
class Params final : public ContainerAstNode {
 public:
  explicit Params(NodeList args)
      : ContainerAstNode(Kind::FunctionCallParametersNode), args(std::move(args)) {}
  void appendChildren(NodeList& out) const override { pushAll(out, args); }
  NodeList args;
};

// A placeholder name that follows NameIdentifier's equality.
class PlaceholderName final : public NameIdentifier {
 public:
  // Passes a kind other than NameIdentifier's own, which lets the tests show that equality and isa
  // accept the placeholder while kind() tells it apart.
  explicit PlaceholderName(utils::Text name)
      : NameIdentifier(Kind::InvalidNameIdentifierError, std::move(name), {}) {}
};

class AstNodeContract : public ::testing::Test {
 protected:
  NameIdentifier* name(const char16_t* text) { return arena.make<NameIdentifier>(text); }
  // Makes a location object over the fixture's input under the shared anonymous resource name.
  // Tests about offsets use a resource name of their own instead.
  const TarnelLocation* loc(int32_t s, int32_t e) {
    return arena.make<TarnelLocation>(Position::indexed(s, &input), Position::indexed(e, &input),
                                      NameIdentifier::ANONYMOUS_NAME());
  }
  utils::Arena arena;
  // Positions refer to this input by address. Its 100 characters cover the offsets used with it,
  // the largest being 90.
  SafeStringBasedParserInput input{utils::Text(100, u'x')};
};

TEST_F(AstNodeContract, EqualityIsStructuralAndIgnoresLocationMarksAndComments) {
  auto* a = arena.make<Pair>(Kind::AndNode, name(u"x"), name(u"y"));
  auto* b = arena.make<Pair>(Kind::AndNode, name(u"x"), name(u"y"));
  // From here b has a location, a mark and a comment while a has none, so a comparison that read
  // one of them would fail.
  b->setLocation(loc(1, 4));
  b->annotate(arena.make<annotation::InjectedNodeAnnotation>());
  b->addComment(arena.make<CommentNode>(u"c", CommentType::LineComment));
  EXPECT_TRUE(a->equals(b));
  EXPECT_TRUE(b->equals(a));
  EXPECT_EQ(a->hash(), b->hash());

  // Identity-keyed tables still tell them apart.
  std::unordered_map<const AstNode*, int> byIdentity{{a, 1}, {b, 2}};
  // The map hashes and compares pointers, so two structurally equal nodes remain separate keys.
  EXPECT_EQ(byIdentity.size(), 2u);

  // Same class and same children as a, so the kind alone makes the difference.
  auto* orNode = arena.make<Pair>(Kind::OrNode, name(u"x"), name(u"y"));
  EXPECT_FALSE(a->equals(orNode));
  EXPECT_FALSE(a->equals(arena.make<Pair>(Kind::AndNode, name(u"x"), name(u"z"))));
  // Comparing with null is allowed and gives false.
  EXPECT_FALSE(a->equals(nullptr));
}

TEST_F(AstNodeContract, PlaceholderSubclassEqualsItsBaseBothWays) {
  auto* plain = name(u"a::b");
  auto* placeholder = arena.make<PlaceholderName>(u"a::b");
  EXPECT_TRUE(plain->equals(placeholder));
  EXPECT_TRUE(placeholder->equals(plain));
  EXPECT_EQ(plain->hash(), placeholder->hash());
  EXPECT_TRUE(isa<NameIdentifier>(placeholder));
  // The second constructor argument takes part in equality, even though the name text is the same.
  EXPECT_FALSE(plain->equals(arena.make<NameIdentifier>(u"a::b", u"loader")));

  // The clone of a placeholder is a plain NameIdentifier: its kind changes, yet it stays equal to
  // the node it came from.
  NameIdentifier* clone = placeholder->doClone(arena);
  EXPECT_EQ(clone->kind(), Kind::NameIdentifier);
  EXPECT_TRUE(clone->equals(placeholder));
}

TEST_F(AstNodeContract, MarksAreLookedUpByExactClassInOrder) {
  auto* n = name(u"x");
  EXPECT_EQ(n->annotation<annotation::InjectedNodeAnnotation>(), nullptr);
  EXPECT_TRUE(n->annotationsBy<annotation::EnclosedMarkAnnotation>().empty());
  auto* inner = arena.make<annotation::EnclosedMarkAnnotation>(*loc(3, 6));
  auto* outer = arena.make<annotation::EnclosedMarkAnnotation>(*loc(2, 7));
  n->setLocation(loc(4, 5));
  // Two marks of one class may sit on a node. The single lookup returns the one added first, here
  // inner, and annotationsBy returns both.
  n->annotate(inner)->annotate(outer);
  EXPECT_EQ(n->annotation<annotation::EnclosedMarkAnnotation>(), inner);
  EXPECT_EQ(n->annotationsBy<annotation::EnclosedMarkAnnotation>().size(), 2u);
  // The node starts at 4, inner at 3 and outer at 2. The answer 3 shows that the first enclosing
  // mark decides, not the node's own location and not the widest mark.
  EXPECT_EQ(n->semanticStartPosition().index(), 3);
  // With neither a mark nor a location the start position is 0.
  EXPECT_EQ(name(u"y")->semanticStartPosition().index(), 0);

  annotation::InjectedNodeAnnotation i1, i2;
  EXPECT_TRUE(i1.equals(i2));
  EXPECT_EQ(i1.hash(), i2.hash());
  // The location is a field of the mark and counts in its equality, unlike the location of a node.
  EXPECT_FALSE(inner->equals(*outer));
  EXPECT_TRUE(inner->equals(annotation::EnclosedMarkAnnotation(*loc(3, 6))));
  EXPECT_EQ(i1.toString(), u"InjectedNodeAnnotation()");
}

TEST_F(AstNodeContract, DocumentationIsTheFirstDocComment) {
  auto* n = name(u"x");
  n->addComment(arena.make<CommentNode>(u"line", CommentType::LineComment));
  // A line comment is not documentation, so a node can have comments and still answer false here.
  EXPECT_FALSE(n->hasTarnelDoc());
  auto* doc = arena.make<CommentNode>(u"doc", CommentType::DocComment);
  n->addComment(doc);
  n->addComment(arena.make<CommentNode>(u"doc2", CommentType::DocComment));
  // The first doc comment wins; the line comment before it and the doc comment after it are passed
  // over.
  EXPECT_EQ(n->tarnelDoc(), doc);
  EXPECT_EQ(doc->toString(), u"CommentNode(doc,DocComment)");
  // Comment text and comment type both count in equality.
  EXPECT_FALSE(doc->equals(arena.make<CommentNode>(u"doc", CommentType::BlockComment)));
}

TEST_F(AstNodeContract, ContainerSpanIsComputedOnceFromLocatedChildren) {
  auto* first = name(u"a"); // no location: gives the resource name but no bounds
  auto* second = name(u"b");
  second->setLocation(loc(10, 12));
  auto* third = name(u"c");
  third->setLocation(loc(5, 20));
  auto* params = arena.make<Params>(NodeList{first, second, third});
  // Takes the smallest start and the largest end: from 10..12 and 5..20 it gets 5..20. The list
  // order of the children does not matter, as the one reaching furthest is last here.
  const TarnelLocation& span = params->location();
  EXPECT_EQ(span.startPosition.index(), 5);
  EXPECT_EQ(span.endPosition.index(), 20);
  EXPECT_TRUE(span.resourceName->equals(NameIdentifier::ANONYMOUS_NAME()));

  // Later changes to the children do not move the span; a stored location takes precedence.
  auto* later = name(u"d");
  later->setLocation(loc(0, 90));
  params->args.push_back(later);
  // A new computation would give 0..90 with the added child, so getting the same object back shows
  // that the first span was kept.
  EXPECT_EQ(&params->location(), &span);
  params->setLocation(loc(1, 2));
  EXPECT_EQ(params->location().startPosition.index(), 1);

  // With no child, or with no located child, there are no bounds to take, and the answer is the
  // shared unknown location.
  EXPECT_TRUE(arena.make<Params>(NodeList{})->location().isUnknownSingleton());
  EXPECT_TRUE(arena.make<Params>(NodeList{name(u"z")})->location().isUnknownSingleton());
}

TEST_F(AstNodeContract, OffsetsBecomeOneLocationObjectWhenAskedFor) {
  const NameIdentifier* resource = name(u"main.krv");
  // Offsets are plain numbers; this record says which input and resource they belong to. Nodes
  // point to it, so it has to outlive their use of the offsets.
  const location::LocationOrigin origin{&input, resource, &arena};
  const TarnelLocation expected(Position::indexed(3, &input), Position::indexed(9, &input), resource);

  auto* node = name(u"a");
  node->setLocationOffsets(&origin, 3, 9);
  TarnelLocation scratch;
  // With nothing but offsets to go by, peekLocation fills the caller's object and returns a
  // reference to it. Comparing addresses is what shows that no location object was made.
  EXPECT_EQ(&node->peekLocation(scratch), &scratch) << "offsets are read without making an object";
  EXPECT_EQ(scratch, expected);
  EXPECT_EQ(node->semanticStartPosition(), expected.startPosition);

  // The first location call turns the offsets into an object. Later calls, peekLocation included,
  // return that object and leave scratch unused.
  const TarnelLocation& made = node->location();
  EXPECT_EQ(made, expected);
  EXPECT_EQ(made.resourceName, resource);
  EXPECT_EQ(&node->location(), &made) << "made once, then the same object";
  EXPECT_EQ(node->storedLocation(), &made);
  EXPECT_EQ(&node->peekLocation(scratch), &made);

  // A container's span reads its children's offsets; a location set later replaces the offsets.
  auto* other = name(u"b");
  other->setLocationOffsets(&origin, 12, 20);
  // The child that starts later is listed first, so 12..20 and 3..9 must still combine to 3..20.
  auto* params = arena.make<Params>(NodeList{other, node});
  EXPECT_EQ(params->location(),
            TarnelLocation(Position::indexed(3, &input), Position::indexed(20, &input), resource));
  // The node already has offsets, and the stored location overrides them: the start moves from 12
  // to 1.
  other->setLocation(loc(1, 2));
  EXPECT_EQ(other->location().startPosition.index(), 1);
}

TEST_F(AstNodeContract, ContainerSpanOverOneParseIsKeptAsOffsets) {
  const NameIdentifier* resource = name(u"main.krv");
  const location::LocationOrigin origin{&input, resource, &arena};
  auto at = [&](int32_t s, int32_t e) {
    return TarnelLocation(Position::indexed(s, &input), Position::indexed(e, &input), resource);
  };
  // Makes a name that is located by offsets alone, without a location object.
  auto offsets = [&](int32_t s, int32_t e) {
    auto* n = name(u"n");
    n->setLocationOffsets(&origin, s, e);
    return n;
  };

  // Spans of offset-kept children, also through a nested container, are read without an object.
  auto* inner = arena.make<Params>(NodeList{offsets(30, 34), offsets(22, 26)});
  // The inner span is 22..34, from 30..34 and 22..26. Together with 40..41 this gives 22..41 for
  // the outer container, and the child without a location adds nothing.
  auto* outer = arena.make<Params>(NodeList{offsets(40, 41), inner, name(u"unplaced")});
  TarnelLocation scratch;
  EXPECT_EQ(&outer->peekLocation(scratch), &scratch);
  EXPECT_EQ(scratch, at(22, 41));
  // The origin is reported while the span is held as offsets and becomes null below, once location
  // has made an object.
  EXPECT_EQ(outer->offsetOrigin(), &origin);
  EXPECT_EQ(&inner->peekLocation(scratch), &scratch);
  EXPECT_EQ(scratch, at(22, 34));
  EXPECT_EQ(inner->storedLocation(), nullptr) << "a span is not a stored location";

  // Asked for as an object: made once, then peeks return it.
  const TarnelLocation& made = outer->location();
  EXPECT_EQ(made, at(22, 41));
  EXPECT_EQ(made.resourceName, resource);
  EXPECT_EQ(&outer->location(), &made);
  EXPECT_EQ(&outer->peekLocation(scratch), &made);
  EXPECT_EQ(outer->offsetOrigin(), nullptr);

  // A child located over another input gives a span object at once.
  auto* mixed = arena.make<Params>(NodeList{offsets(5, 6), name(u"m")});
  const SafeStringBasedParserInput otherInput{utils::Text(100, u'y')};
  const TarnelLocation elsewhere(Position::indexed(50, &otherInput), Position::indexed(60, &otherInput),
                                 resource);
  // Set before the span is first asked for, because a span computed earlier would be kept and
  // would miss this child. One origin names one input, so a span over two inputs cannot be held as
  // offsets.
  mixed->args[1]->setLocation(&elsewhere);
  const TarnelLocation& mixedSpan = mixed->peekLocation(scratch);
  EXPECT_NE(&mixedSpan, &scratch);
  // The bounds are compared by index across both inputs: start 5 comes from the fixture's input
  // and end 60 from the other one.
  EXPECT_EQ(mixedSpan.startPosition.index(), 5);
  EXPECT_EQ(mixedSpan.endPosition.index(), 60);

  // Freezing makes the span's object, so shared containers are only read afterwards.
  auto* shared = arena.make<Params>(NodeList{offsets(7, 9)});
  // Without this step the first peekLocation or location call on the shared container would still
  // have to compute and store its span.
  AstNodeHelper::freezeTree(shared);
  const TarnelLocation& frozenSpan = shared->peekLocation(scratch);
  EXPECT_NE(&frozenSpan, &scratch);
  EXPECT_EQ(frozenSpan, at(7, 9));
  EXPECT_EQ(&shared->location(), &frozenSpan);
}

// A node keeps its arena, its location (or span) and its marks in one word where it can and in a
// side record otherwise: every form answers the same location and arena before and after a mark
// and a comment arrive, and gives a copy in another arena an equal location.
TEST_F(AstNodeContract, ArenaLocationAndMarksSurviveEveryFormOfTheLink) {
  const NameIdentifier* resource = name(u"main.krv");
  const location::LocationOrigin origin{&input, resource, &arena};
  utils::Arena otherArena;
  const location::LocationOrigin otherOrigin{&input, resource, &otherArena};
  const TarnelLocation* object = loc(8, 11);
  // Made on the stack, so this node has no arena to report; its row has a null arena and the arena
  // checks are skipped for it.
  NameIdentifier outside(u"outside"); // made outside an arena
  struct Case {
    const char* form;
    AstNode* node;
    const TarnelLocation* expected; // null: the unknown location
    utils::Arena* arena;
  };
  // The location expected in the rows that use offsets 3..9. It is equal in value to what the node
  // answers, but is not the same object.
  const TarnelLocation atOffsets(Position::indexed(3, &input), Position::indexed(9, &input), resource);
  auto withOffsets = [&](AstNode* n, const location::LocationOrigin& o) {
    n->setLocationOffsets(&o, 3, 9);
    return n;
  };
  auto withObject = [&](AstNode* n, const TarnelLocation* l) {
    n->setLocation(l);
    return n;
  };
  // The rows differ in what the node must remember: its arena alone, offsets whose origin names
  // the same or another arena, or a location object. The node's own arena must come back unchanged
  // even where the origin names a different one.
  const Case cases[] = {
      {"arena only", name(u"a"), nullptr, &arena},
      {"offsets over the node's arena", withOffsets(name(u"b"), origin), &atOffsets, &arena},
      {"offsets over another arena", withOffsets(name(u"c"), otherOrigin), &atOffsets, &arena},
      {"an object made elsewhere", withObject(name(u"d"), object), object, &arena},
      {"the unknown location", withObject(name(u"e"), &TarnelLocation::unknown()), nullptr, &arena},
      {"outside an arena, with offsets", withOffsets(&outside, origin), &atOffsets, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    // An unknown location is checked by identity, because callers recognise it as the singleton; a
    // known one is compared by value.
    auto expectLocation = [&](const AstNode* n) {
      if (c.expected == nullptr)
        EXPECT_TRUE(n->location().isUnknownSingleton());
      else
        EXPECT_EQ(n->location(), *c.expected);
    };
    TarnelLocation scratch;
    // Peeks before location is called, while a node with offsets still holds them as offsets.
    EXPECT_EQ(c.node->peekLocation(scratch), c.expected != nullptr ? *c.expected : TarnelLocation::unknown());
    if (c.arena != nullptr) {
      EXPECT_EQ(c.node->arena(), c.arena);
    }
    expectLocation(c.node);
    const auto* mark = arena.make<annotation::InjectedNodeAnnotation>();
    // Adding a mark and a comment gives the node more to hold, so location and arena are checked
    // again right after it.
    c.node->annotate(mark);
    c.node->addComment(arena.make<CommentNode>(u"c", CommentType::LineComment));
    expectLocation(c.node);
    if (c.arena != nullptr) {
      EXPECT_EQ(c.node->arena(), c.arena);
    }
    EXPECT_EQ(c.node->annotation<annotation::InjectedNodeAnnotation>(), mark);
    EXPECT_EQ(c.node->comments().size(), 1u);
    auto* copy = otherArena.make<NameIdentifier>(u"copy");
    // The copy lives in another arena: it takes over the location but must go on reporting its own
    // arena.
    c.node->copyStoredLocationTo(*copy);
    expectLocation(copy);
    EXPECT_EQ(copy->arena(), &otherArena);
  }

  // A container's span gives way to a stored location, and comes back (computed anew) without it.
  auto* child = withOffsets(name(u"f"), origin);
  auto* params = arena.make<Params>(NodeList{child});
  EXPECT_EQ(params->location(), atOffsets);
  // A span computed from children is not a stored location, even after location has returned it.
  EXPECT_FALSE(params->hasStoredLocation());
  params->setLocation(object);
  EXPECT_TRUE(params->hasStoredLocation());
  EXPECT_EQ(params->location(), *object);
  // The child moves while the stored location hides the span. Clearing that location with null
  // then gives a start of 4; an old span that had been kept would still say 3.
  child->setLocationOffsets(&origin, 4, 6);
  params->setLocation(nullptr);
  EXPECT_FALSE(params->hasStoredLocation());
  EXPECT_EQ(params->location().startPosition.index(), 4);
  EXPECT_EQ(params->arena(), &arena);
}

// Nodes that carry one shared mark alone may share the record that holds it; each node still
// answers its own location, and one that gets more (a mark, a comment, a location) leaves the
// others as they were.
TEST_F(AstNodeContract, SharedMarksStayEachNodesOwn) {
  const NameIdentifier* resource = name(u"main.krv");
  const location::LocationOrigin origin{&input, resource, &arena};
  const annotation::AstNodeAnnotation* quoted = annotation::quotedStringMark(u'"');
  NodeList nodes;
  for (int32_t i = 0; i < 4; ++i) {
    // The shared mark is attached first and the location set afterwards, so the four nodes may
    // begin with a common record and must still keep separate offsets.
    AstNode* n = name(u"s")->annotateShared(quoted);
    n->setLocationOffsets(&origin, i, i + 1);
    nodes.push_back(n);
  }
  // Nodes 1, 2 and 3 each get one addition of a different sort, and node 0 is left as the control
  // that must not change.
  nodes[1]->annotate(arena.make<annotation::InjectedNodeAnnotation>());
  nodes[2]->addComment(arena.make<CommentNode>(u"c", CommentType::LineComment));
  nodes[3]->setLocation(loc(40, 42));
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const AstNode* n = nodes[static_cast<size_t>(i)];
    // Compares addresses: the nodes refer to the one shared mark and have not been given copies.
    // The checks below expect two marks on node 1, a comment on node 2 and a start of 40 on node
    // 3.
    EXPECT_EQ(n->annotation<annotation::QuotedStringAnnotation>(), quoted);
    EXPECT_EQ(n->annotations().size(), i == 1 ? 2u : 1u);
    EXPECT_EQ(n->comments().size(), i == 2 ? 1u : 0u);
    EXPECT_EQ(n->location().startPosition.index(), i == 3 ? 40 : i);
    EXPECT_EQ(n->arena(), &arena);
  }
}

TEST_F(AstNodeContract, DeepTreesCompareAndHashWithoutRecursion) {
  AstNode* left = name(u"leaf");
  AstNode* right = name(u"leaf");
  // The trees lean left, 100000 levels deep, so a recursive comparison or hash could run out of
  // stack.
  for (int i = 0; i < 100000; ++i) {
    left = arena.make<Pair>(Kind::AndNode, left, name(u"r"));
    right = arena.make<Pair>(Kind::AndNode, right, name(u"r"));
  }
  EXPECT_TRUE(left->equals(right));
  EXPECT_EQ(left->hash(), right->hash());
  // Changes the right tree at its root after it has been compared and hashed, so equals must read
  // the present children and not an earlier result.
  cast<Pair>(right)->rhs = name(u"different");
  EXPECT_FALSE(left->equals(right));
  // Printing goes through the same depth; the test asks for some text and leaves its form to the
  // test of text forms.
  EXPECT_FALSE(left->toString().empty());
}

TEST_F(AstNodeContract, TrailingCommaMarkCarriesTheLastChildLocation) {
  auto* second = name(u"b");
  second->setLocation(loc(4, 5));
  auto* params = arena.make<Params>(NodeList{name(u"a"), second});
  // The mark takes its location from the last child, the one just before the comma. The first
  // child has no location here, and that does not matter.
  annotateTrailingComma(arena, params);
  const auto* mark = params->annotation<annotation::TrailingCommaAnnotation>();
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->location, *second->storedLocation());

  auto* empty = arena.make<Params>(NodeList{});
  // Without a last child there is no location to carry, so no mark is added.
  annotateTrailingComma(arena, empty);
  EXPECT_TRUE(empty->annotations().empty());
}

TEST_F(AstNodeContract, TextForms) {
  auto* pair = arena.make<Pair>(Kind::AndNode, name(u"x"), arena.make<UndefinedExpressionNode>());
  // The printed name comes from the kind, not from the C++ class Pair. A name prints as its bare
  // text, while a node without children keeps its empty parentheses.
  EXPECT_EQ(pair->toString(), u"AndNode(x,UndefinedExpressionNode())");
  EXPECT_TRUE(arena.make<UndefinedExpressionNode>()->equals(arena.make<UndefinedExpressionNode>()));
  EXPECT_FALSE(arena.make<UndefinedExpressionNode>()->equals(name(u"x")));
}

} // namespace
} // namespace korvane::parser::ast
