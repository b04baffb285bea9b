/*
 * Checks the nodes for object keys, names, attributes and name-value pairs: which children they
 * list, when they are equal, and how they print. Each test builds small trees in the fixture's
 * arena and compares them by pointer where children are concerned and by value where equality is.
 * The last part of the equality rules concerns the placeholder for a missing selector name, which
 * has to pass for an empty name and still carry a message.
 */
#include "parser/ast/structure/KeyNodes.h"

#include "TestSupport.h"
#include "parser/ErrorAstNode.h"
#include "parser/Message.h"
#include "parser/annotation/Marks.h"
#include "parser/ast/structure/LiteralNodes.h"
#include "utils/Arena.h"

namespace korvane::parser::ast {
namespace {

// The arena is new for each test and owns all nodes made through it.
class KeyNodes : public ::testing::Test {
 protected:
  StringNode* str(const char16_t* v) { return arena.make<StringNode>(v); }
  // The prefix is given no loader, which matters in equality: the same prefix with a loader is a
  // different namespace.
  NamespaceNode* ns(const char16_t* prefix) {
    return arena.make<NamespaceNode>(arena.make<NameIdentifier>(prefix));
  }
  // Builds an attribute with a plain string name, a number as its value and no condition. The
  // value must be given as the text of a number, such as "1".
  NameValuePairNode* attr(const char16_t* name, const char16_t* value) {
    return arena.make<NameValuePairNode>(arena.make<NameNode>(str(name), nullptr),
                                         arena.make<NumberNode>(value), nullptr);
  }
  utils::Arena arena;
};

// Fields that are null are left out, and the rest keep their order: name, then prefix, then
// attributes. A key with attributes but no prefix gives two children, with no empty place between
// them.
TEST_F(KeyNodes, ChildrenListPresentFieldsInOrder) {
  StringNode* name = str(u"a");
  NamespaceNode* prefix = ns(u"ns0");
  auto* attrs = arena.make<AttributesNode>(NodeList{attr(u"x", u"1")});
  EXPECT_EQ(arena.make<KeyNode>(name, nullptr, nullptr)->children(), NodeList{name});
  EXPECT_EQ(arena.make<KeyNode>(name, prefix, attrs)->children(), (NodeList{name, prefix, attrs}));
  EXPECT_EQ(arena.make<KeyNode>(name, nullptr, attrs)->children(), (NodeList{name, attrs}));
  EXPECT_EQ(arena.make<DynamicKeyNode>(name, attrs)->children(), (NodeList{name, attrs}));
  EXPECT_EQ(arena.make<NameNode>(name, prefix)->children(), (NodeList{name, prefix}));
  EXPECT_EQ(arena.make<DynamicNameNode>(name)->children(), NodeList{name});
  EXPECT_EQ(arena.make<AttributesNode>(NodeList{})->children(), NodeList{});
  // The identifier inside the namespace counts as a child too.
  EXPECT_EQ(prefix->children(), NodeList{prefix->prefix});

  auto* cond = arena.make<BooleanNode>(u"true");
  // The node types of the parts do not matter to a pair, so nodes already at hand fill the places
  // of name and value. A condition, if present, comes last.
  auto* pair = arena.make<NameValuePairNode>(name, attrs, cond);
  EXPECT_EQ(pair->children(), (NodeList{name, attrs, cond}));
  EXPECT_EQ(arena.make<NameValuePairNode>(name, attrs, nullptr)->children(), (NodeList{name, attrs}));
}

// An absent field is a value of its own: a key with a prefix differs from one without, whichever
// side is asked. The kind of node counts as well.
TEST_F(KeyNodes, EqualityComparesEveryFieldIncludingAbsentOnes) {
  // Makes a new attribute list for each use, so equal rows cannot pass through a shared pointer.
  auto attrs = [&] { return arena.make<AttributesNode>(NodeList{attr(u"x", u"1")}); };
  struct Case {
    const char* what;
    AstNode* a;
    AstNode* b;
    bool equal;
  };
  // Attributes are compared as a sequence. x=1, y=2 differs from y=2, x=1, and a list that is
  // merely the beginning of another differs from it too. A key and a name built from the same
  // string are unequal, and so are their dynamic forms.
  const Case cases[] = {
      {"same prefix", arena.make<KeyNode>(str(u"a"), ns(u"p"), nullptr),
       arena.make<KeyNode>(str(u"a"), ns(u"p"), nullptr), true},
      {"prefix against none", arena.make<KeyNode>(str(u"a"), ns(u"p"), nullptr),
       arena.make<KeyNode>(str(u"a"), nullptr, nullptr), false},
      {"attributes against none", arena.make<KeyNode>(str(u"a"), nullptr, attrs()),
       arena.make<KeyNode>(str(u"a"), nullptr, nullptr), false},
      {"same attributes", arena.make<KeyNode>(str(u"a"), nullptr, attrs()),
       arena.make<KeyNode>(str(u"a"), nullptr, attrs()), true},
      {"quoted and bare names", arena.make<NameNode>(str(u"a"), nullptr),
       arena.make<NameNode>(str(u"a"), nullptr), true},
      {"key and name", arena.make<KeyNode>(str(u"a"), nullptr, nullptr),
       arena.make<NameNode>(str(u"a"), nullptr), false},
      {"dynamic key and name", arena.make<DynamicKeyNode>(str(u"a"), nullptr),
       arena.make<DynamicNameNode>(str(u"a")), false},
      {"attribute order", arena.make<AttributesNode>(NodeList{attr(u"x", u"1"), attr(u"y", u"2")}),
       arena.make<AttributesNode>(NodeList{attr(u"y", u"2"), attr(u"x", u"1")}), false},
      {"attribute count", arena.make<AttributesNode>(NodeList{attr(u"x", u"1")}),
       arena.make<AttributesNode>(NodeList{attr(u"x", u"1"), attr(u"y", u"2")}), false},
      {"condition against none", arena.make<NameValuePairNode>(str(u"a"), str(u"v"), str(u"c")),
       arena.make<NameValuePairNode>(str(u"a"), str(u"v"), nullptr), false},
      {"prefix loaders", arena.make<NamespaceNode>(arena.make<NameIdentifier>(u"p", u"l")), ns(u"p"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.a->equals(c.b), c.equal);
    EXPECT_EQ(c.b->equals(c.a), c.equal);
    if (c.equal) {
      // Checked for equal pairs alone, since different nodes are allowed to have the same hash.
      EXPECT_EQ(c.a->hash(), c.b->hash());
    }
  }
}

TEST_F(KeyNodes, NamespaceEqualityIgnoresLocation) {
  NamespaceNode* a = ns(u"p");
  NamespaceNode* b = ns(u"p");
  // Location is set on the inner identifier as well as on the namespace, because comparing the
  // namespace goes down into its prefix.
  b->prefix->setLocation(&location::TarnelLocation::unknown());
  b->setLocation(&location::TarnelLocation::unknown());
  EXPECT_TRUE(a->equals(b));
  EXPECT_TRUE(b->is(family::Named));
}

// The placeholder for a missing selector name behaves like a name with an empty string and no
// prefix in equality, hash and text form. It differs in having no children and in carrying a
// message.
TEST_F(KeyNodes, MissingKeySelectorIsAnEmptyNameWithoutChildren) {
  auto* missing = arena.make<MissingKeySelector>(u"Missing Field Name for Selector Expression.");
  auto* plain = arena.make<NameNode>(str(u""), nullptr);
  // The empty string node can be reached through keyName but is not listed as a child, so a walk
  // over the tree does not meet it. A plain empty name does not share this trait, yet the two are
  // equal.
  EXPECT_TRUE(missing->children().empty());
  ASSERT_TRUE(isa<StringNode>(missing->keyName));
  EXPECT_TRUE(cast<StringNode>(missing->keyName)->value.empty());
  EXPECT_EQ(missing->keyName->annotations().size(), 0u);
  EXPECT_EQ(missing->ns, nullptr);

  EXPECT_TRUE(missing->equals(plain));
  EXPECT_TRUE(plain->equals(missing));
  EXPECT_EQ(missing->hash(), plain->hash());
  // The message is not compared, so placeholders with different texts are equal.
  EXPECT_TRUE(missing->equals(arena.make<MissingKeySelector>(u"another text")));
  EXPECT_FALSE(missing->equals(arena.make<NameNode>(str(u"a"), nullptr)));
  // An empty string alone is not enough: the other name must have no prefix either.
  EXPECT_FALSE(missing->equals(arena.make<NameNode>(str(u""), ns(u"p"))));
  EXPECT_EQ(missing->toString(), plain->toString());
  // The base kind is printed and the message is left out, so this string cannot reveal a
  // placeholder.
  EXPECT_EQ(missing->toString(), u"NameNode(StringNode(),None)");

  EXPECT_EQ(missing->literalValue(), u"Missing Field Name for Selector Expression.");
  ASSERT_NE(missing->errorMessage(), nullptr);
  EXPECT_EQ(*missing->errorMessage(), u"Missing Field Name for Selector Expression.");
  // A null result marks an ordinary name, even an empty one; test for it before following the
  // pointer.
  EXPECT_EQ(plain->errorMessage(), nullptr);
  EXPECT_TRUE(isa<NameNode>(missing));
  EXPECT_TRUE(missing->is(family::LiteralValue | family::Placeholder));
  EXPECT_FALSE(plain->is(family::LiteralValue));

  const DefaultMessage* message = ErrorAstNode::message(*missing, arena);
  // Here the reported kind is the same as the class name, and the text is the one given to the
  // constructor.
  EXPECT_EQ(message->kind, u"MissingKeySelector");
  EXPECT_EQ(message->message(), u"Missing Field Name for Selector Expression.");
}

// Nested nodes print themselves inside their parent. The missing prefix of the attribute's name
// and its missing condition both show as None.
TEST_F(KeyNodes, TextForms) {
  auto* key =
      arena.make<KeyNode>(str(u"a"), ns(u"p"), arena.make<AttributesNode>(NodeList{attr(u"x", u"1")}));
  EXPECT_EQ(key->toString(),
            u"KeyNode(StringNode(a),NamespaceNode(p),"
            u"AttributesNode(List(NameValuePairNode(NameNode(StringNode(x),None),NumberNode(1),None))))");
  EXPECT_EQ(arena.make<DynamicKeyNode>(str(u"k"), nullptr)->toString(),
            u"DynamicKeyNode(StringNode(k),None)");
  EXPECT_EQ(arena.make<DynamicNameNode>(str(u"k"))->toString(), u"DynamicNameNode(StringNode(k))");
}

} // namespace
} // namespace korvane::parser::ast
