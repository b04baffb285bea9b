/*
 * Checks the nodes that describe types: what they list as children, which families they belong to,
 * when two are equal, how they print and above all how far a copy goes. The fixture's helpers
 * build small trees in one arena, with absent parts passed as null or as an unset optional. The
 * larger tests run a table of cases through one loop, with a trace that names the failing case.
 * cloneAst copies some children and shares others depending on the kind, so the tests compare
 * addresses for sharing and use equals for content.
 */
#include "TestSupport.h"
#include "parser/SafeStringBasedParserInput.h"
#include "parser/ast/CommentNode.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/structure/KeyNodes.h"
#include "parser/ast/structure/LiteralNodes.h"
#include "parser/ast/structure/StringNodes.h"
#include "parser/ast/structure/schema/SchemaNode.h"
#include "parser/ast/types/FunctionTypeNode.h"
#include "parser/ast/types/LiteralTypeNode.h"
#include "parser/ast/types/NativeTypeNode.h"
#include "parser/ast/types/ObjectTypeNode.h"
#include "parser/ast/types/TypeReferenceNode.h"
#include "parser/ast/types/UnionTypeNode.h"
#include "utils/Arena.h"

namespace korvane::parser::ast {
namespace {

using annotation::InjectedNodeAnnotation;

class TypeNodes : public ::testing::Test {
 protected:
  NameIdentifier* name(const char16_t* text) { return arena.make<NameIdentifier>(text); }
  // An argument list that is left out stays apart from one that is present but empty: ref(u"A")
  // passes nullopt, ref(u"A", TypeNodeList{}) an empty list. The two compare unequal, so a caller
  // has to pick the right one. Both schema slots are left null.
  TypeReferenceNode* ref(const char16_t* text, std::optional<TypeNodeList> args = std::nullopt) {
    return arena.make<TypeReferenceNode>(name(text), std::move(args), nullptr, nullptr);
  }
  // Without a property name the schema is empty; with one it holds that single property, whose
  // value is the number 1. The name is therefore all that sets two such schemas apart, as
  // schema(u"s") and schema(u"t") show in the equality cases.
  SchemaNode* schema(const char16_t* property = nullptr) {
    std::vector<SchemaPropertyNode*> props;
    if (property != nullptr) {
      props.push_back(
          arena.make<SchemaPropertyNode>(arena.make<StringNode>(property), arena.make<NumberNode>(u"1")));
    }
    return arena.make<SchemaNode>(std::move(props));
  }
  // A null local means any name and becomes an unset optional, so it is tested before a text is
  // built from it. That is not the same as a name spelled with an underscore.
  NameTypeNode* nameType(const char16_t* local, NamespaceNode* ns = nullptr) {
    return arena.make<NameTypeNode>(local ? std::optional<utils::Text>(local) : std::nullopt, ns);
  }
  NamespaceNode* ns(const char16_t* prefix) { return arena.make<NamespaceNode>(name(prefix)); }
  KeyTypeNode* key(const char16_t* local, TypeNodeList attrs = {}) {
    return arena.make<KeyTypeNode>(nameType(local), std::move(attrs));
  }
  // The marks come in the order repeated, then optional: property(u"a", t, false, true) is
  // optional only.
  KeyValueTypeNode* property(const char16_t* local, TarnelTypeNode* value, bool repeated = false,
                             bool optional = false) {
    return arena.make<KeyValueTypeNode>(key(local), value, repeated, optional);
  }
  // The flags come in the order close, then ordered, so object(props, true) is exact but
  // unordered.
  ObjectTypeNode* object(TypeNodeList properties, bool close = false, bool ordered = false) {
    return arena.make<ObjectTypeNode>(std::move(properties), nullptr, nullptr, close, ordered);
  }
  UnionTypeNode* unionOf(TypeNodeList of) {
    return arena.make<UnionTypeNode>(std::move(of), nullptr, nullptr);
  }
  // Each call makes a new location in the arena, even for equal offsets. A test can therefore tell
  // by address whether a copy took over the original's location or got one of its own.
  const location::TarnelLocation* loc(int32_t s, int32_t e) {
    return arena.make<location::TarnelLocation>(location::Position::indexed(s, &input),
                                                location::Position::indexed(e, &input),
                                                NameIdentifier::ANONYMOUS_NAME());
  }
  // Gives a node a location, one annotation and one comment, and hands back the same node so that
  // the call can sit inside a larger expression. Later checks count on exactly one annotation, so
  // a node should pass through here once.
  template <class T> T* located(T* node, int32_t s, int32_t e) {
    node->setLocation(loc(s, e));
    node->annotate(arena.make<InjectedNodeAnnotation>());
    node->addComment(arena.make<CommentNode>(u"c", CommentType::DocComment));
    return node;
  }

  utils::Arena arena;
  // A hundred characters leave room for each offset pair used below, the largest end being 10.
  // Positions are given the address of this input, so it has to be there for as long as they are
  // used.
  SafeStringBasedParserInput input{utils::Text(100, u'x')};
};

TEST_F(TypeNodes, ChildrenFollowTheFixedOrderOfEachKind) {
  TypeReferenceNode* a = ref(u"A");
  TypeReferenceNode* b = ref(u"B");
  SchemaNode* s = schema(u"s");
  SchemaNode* ts = schema(u"ts");
  auto* withArgs = arena.make<TypeReferenceNode>(name(u"Array"), TypeNodeList{a, b}, nullptr, ts);
  auto* withSchemas = arena.make<TypeReferenceNode>(name(u"String"), std::nullopt, s, ts);
  auto* selectorName = arena.make<NameNode>(arena.make<StringNode>(u"f"), nullptr);
  auto* selector = arena.make<TypeSelectorNode>(selectorName, a, s, nullptr);
  auto* namedParam = arena.make<FunctionParameterTypeNode>(name(u"x"), a, true);
  // A parameter may have no name. Its only child is then the type, with no null entry where the
  // name would be.
  auto* typeOnlyParam = arena.make<FunctionParameterTypeNode>(nullptr, b, false);
  auto* function = arena.make<FunctionTypeNode>(
      std::vector<FunctionParameterTypeNode*>{namedParam, typeOnlyParam}, b, s, ts);
  auto* noArgs = arena.make<FunctionTypeNode>(std::vector<FunctionParameterTypeNode*>{}, b, nullptr, nullptr);
  auto* bounded = arena.make<TypeParameterNode>(name(u"T"), a);
  auto* unbounded = arena.make<TypeParameterNode>(name(u"U"), nullptr);
  auto* literalValue = arena.make<StringNode>(u"x");
  NamespaceNode* prefix = ns(u"p");
  NameTypeNode* prefixed = nameType(u"a", prefix);
  auto* attr = arena.make<NameValueTypeNode>(prefixed, a, true);
  KeyTypeNode* keyWithAttr = arena.make<KeyTypeNode>(nameType(u"k"), TypeNodeList{attr});
  // The two marks are plain flags: they count in equality but add no child, so this property still
  // lists just its key and value.
  auto* repeatedOptional = arena.make<KeyValueTypeNode>(keyWithAttr, b, true, true);
  // A property's key need not be a key node; here a type reference takes its place.
  auto* parenthesisedKey = arena.make<KeyValueTypeNode>(a, b, false, false);
  KeyTypeNode* bareKey = key(u"k");

  // The expected lists hold node pointers, so a case passes only if children() returns the very
  // same nodes in the same order. Absent parts leave no gap: a union with just a type schema gives
  // its members and then ts. A prefixed name gives only its namespace, because the local name is
  // text and not a node.
  struct Case {
    const char* label;
    AstNode* node;
    NodeList expected;
  };
  const Case cases[] = {
      {"reference with arguments and a type schema", withArgs, {withArgs->variable, a, b, ts}},
      {"reference with both schemas", withSchemas, {withSchemas->variable, s, ts}},
      {"selector", selector, {selectorName, a, s}},
      {"native type with schema", arena.make<NativeTypeNode>(u"String", s), {s}},
      {"native type without schema", arena.make<NativeTypeNode>(u"String", nullptr), {}},
      {"dynamic return type", arena.make<DynamicReturnTypeNode>(), {}},
      {"function type", function, {namedParam, typeOnlyParam, b, s, ts}},
      {"function type without parameters", noArgs, {b}},
      {"named parameter", namedParam, {namedParam->name, a}},
      {"parameter written as a type alone", typeOnlyParam, {b}},
      {"bounded type parameter", bounded, {bounded->name, a}},
      {"unbounded type parameter", unbounded, {unbounded->name}},
      {"type parameter list",
       arena.make<TypeParametersListNode>(std::vector<TypeParameterNode*>{bounded, unbounded}),
       {bounded, unbounded}},
      {"type argument list", arena.make<TypeParametersApplicationListNode>(TypeNodeList{b, a}), {b, a}},
      {"union with a type schema only",
       arena.make<UnionTypeNode>(TypeNodeList{a, b}, nullptr, ts),
       {a, b, ts}},
      {"intersection with both schemas",
       arena.make<IntersectionTypeNode>(TypeNodeList{b, a}, s, ts),
       {b, a, s, ts}},
      {"literal type", arena.make<LiteralTypeNode>(literalValue, s, nullptr), {literalValue, s}},
      {"object type",
       arena.make<ObjectTypeNode>(TypeNodeList{repeatedOptional, parenthesisedKey}, s, ts, true, true),
       {repeatedOptional, parenthesisedKey, s, ts}},
      {"empty object type", object({}), {}},
      {"property with both marks", repeatedOptional, {keyWithAttr, b}},
      {"property keyed by a type reference", parenthesisedKey, {a, b}},
      {"key with attributes", keyWithAttr, {keyWithAttr->name, attr}},
      {"key without attributes", bareKey, {bareKey->name}},
      {"prefixed name", prefixed, {prefix}},
      {"any name", nameType(nullptr), {}},
      {"attribute type", attr, {prefixed, a}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.node->children(), c.expected);
  }
}

TEST_F(TypeNodes, FamiliesOfTheKinds) {
  // withSchema is the narrower family: each row that sets it also sets typeNode. Being able to
  // hold a schema is not enough to belong, since the native type takes one in its constructor and
  // is still outside. The two list nodes are in neither family, though they are tree nodes like
  // the rest.
  struct Case {
    AstNode* node;
    bool typeNode;
    bool withSchema;
  };
  const Case cases[] = {
      {ref(u"A"), true, true},
      {arena.make<TypeSelectorNode>(arena.make<NameNode>(arena.make<StringNode>(u"f"), nullptr), ref(u"A"),
                                    nullptr, nullptr),
       true, true},
      {arena.make<NativeTypeNode>(u"String", nullptr), true, false},
      {arena.make<DynamicReturnTypeNode>(), true, false},
      {arena.make<FunctionTypeNode>(std::vector<FunctionParameterTypeNode*>{}, ref(u"A"), nullptr, nullptr),
       true, true},
      {arena.make<FunctionParameterTypeNode>(nullptr, ref(u"A"), false), true, false},
      {arena.make<TypeParameterNode>(name(u"T"), nullptr), true, false},
      {arena.make<TypeParametersListNode>(std::vector<TypeParameterNode*>{}), false, false},
      {arena.make<TypeParametersApplicationListNode>(TypeNodeList{}), false, false},
      {unionOf({}), true, true},
      {arena.make<IntersectionTypeNode>(TypeNodeList{}, nullptr, nullptr), true, true},
      {arena.make<LiteralTypeNode>(arena.make<NumberNode>(u"1"), nullptr, nullptr), true, true},
      {object({}), true, true},
      {property(u"a", ref(u"A")), true, false},
      {key(u"a"), true, false},
      {nameType(u"a"), true, false},
      {arena.make<NameValueTypeNode>(nameType(u"a"), ref(u"A"), false), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node->className());
    EXPECT_EQ(isa<TarnelTypeNode>(c.node), c.typeNode);
    EXPECT_EQ(isa<TarnelTypeNodeWithSchema>(c.node), c.withSchema);
  }
}

TEST_F(TypeNodes, EqualityCoversEveryFieldInOrder) {
  // One schema object serves both sides of a case, so that placing it in the schema slot or in the
  // type schema slot is the only difference there.
  SchemaNode* s = schema(u"s");
  // Every call builds new nodes, so the two sides of a case share nothing and the flag is the
  // single difference in their content.
  auto param = [&](bool optional) {
    return arena.make<FunctionParameterTypeNode>(name(u"x"), ref(u"A"), optional);
  };
  // Puts the flag one level down, to show that a difference inside a parameter reaches the
  // equality of the whole function type.
  auto function = [&](bool optional) {
    return arena.make<FunctionTypeNode>(std::vector<FunctionParameterTypeNode*>{param(optional)}, ref(u"R"),
                                        nullptr, nullptr);
  };
  struct Case {
    const char* label;
    AstNode* a;
    AstNode* b;
    bool equal;
  };
  // Rows that expect false differ in one respect, so a failure points at the field that equality
  // missed. Rows that expect true hold separate nodes of equal content; where located is used, one
  // side also has a location, a mark and a comment, which must not count.
  const Case cases[] = {
      {"references written at different places", ref(u"String"), located(ref(u"String"), 4, 10), true},
      {"reference with and without a schema", ref(u"String"),
       arena.make<TypeReferenceNode>(name(u"String"), std::nullopt, s, nullptr), false},
      {"reference without argument list and with an empty one", ref(u"Array"), ref(u"Array", TypeNodeList{}),
       false},
      {"one schema as schema and as type schema",
       arena.make<TypeReferenceNode>(name(u"A"), std::nullopt, s, nullptr),
       arena.make<TypeReferenceNode>(name(u"A"), std::nullopt, nullptr, s), false},
      {"references with equal schemas",
       arena.make<TypeReferenceNode>(name(u"A"), std::nullopt, schema(u"s"), nullptr),
       arena.make<TypeReferenceNode>(name(u"A"), std::nullopt, schema(u"s"), nullptr), true},
      {"references with different schemas",
       arena.make<TypeReferenceNode>(name(u"A"), std::nullopt, schema(u"s"), nullptr),
       arena.make<TypeReferenceNode>(name(u"A"), std::nullopt, schema(u"t"), nullptr), false},
      {"references with different arguments", ref(u"Array", TypeNodeList{ref(u"A")}),
       ref(u"Array", TypeNodeList{ref(u"B")}), false},
      {"references with a loader and without", ref(u"A"),
       arena.make<TypeReferenceNode>(arena.make<NameIdentifier>(u"A", u"l"), std::nullopt, nullptr, nullptr),
       false},
      {"union members in another order", unionOf({ref(u"A"), ref(u"B")}), unionOf({ref(u"B"), ref(u"A")}),
       false},
      {"union and intersection of the same members", unionOf({ref(u"A"), ref(u"B")}),
       arena.make<IntersectionTypeNode>(TypeNodeList{ref(u"A"), ref(u"B")}, nullptr, nullptr), false},
      {"literal types with and without schema",
       arena.make<LiteralTypeNode>(arena.make<StringNode>(u"x"), nullptr, nullptr),
       arena.make<LiteralTypeNode>(arena.make<StringNode>(u"x"), s, nullptr), false},
      {"literal types over equal literals",
       arena.make<LiteralTypeNode>(arena.make<NumberNode>(u"1"), nullptr, nullptr),
       located(arena.make<LiteralTypeNode>(arena.make<NumberNode>(u"1"), nullptr, nullptr), 0, 1), true},
      {"exact and open object", object({property(u"a", ref(u"A"))}, true),
       object({property(u"a", ref(u"A"))}), false},
      {"ordered and unordered object", object({property(u"a", ref(u"A"))}, false, true),
       object({property(u"a", ref(u"A"))}), false},
      {"equal ordered exact objects", object({property(u"a", ref(u"A"))}, true, true),
       object({property(u"a", ref(u"A"))}, true, true), true},
      {"repeated and plain property", property(u"a", ref(u"A"), true), property(u"a", ref(u"A")), false},
      {"optional and plain property", property(u"a", ref(u"A"), false, true), property(u"a", ref(u"A")),
       false},
      {"key with and without attributes", key(u"k"),
       key(u"k", {arena.make<NameValueTypeNode>(nameType(u"a"), ref(u"A"), false)}), false},
      {"any name and a named one", nameType(nullptr), nameType(u"_"), false},
      {"name with and without a prefix", nameType(u"a", ns(u"p")), nameType(u"a"), false},
      {"attribute types differing in the mark",
       arena.make<NameValueTypeNode>(nameType(u"a"), ref(u"A"), true),
       arena.make<NameValueTypeNode>(nameType(u"a"), ref(u"A"), false), false},
      {"function parameters differing in the mark", param(true), param(false), false},
      {"function types differing in a parameter's mark", function(true), function(false), false},
      {"parameter with and without a name", arena.make<FunctionParameterTypeNode>(nullptr, ref(u"A"), false),
       arena.make<FunctionParameterTypeNode>(name(u"A"), ref(u"A"), false), false},
      {"type parameter with and without a bound", arena.make<TypeParameterNode>(name(u"T"), ref(u"A")),
       arena.make<TypeParameterNode>(name(u"T"), nullptr), false},
      {"two dynamic return types", arena.make<DynamicReturnTypeNode>(), arena.make<DynamicReturnTypeNode>(),
       true},
      {"native types of different names", arena.make<NativeTypeNode>(u"String", nullptr),
       arena.make<NativeTypeNode>(u"Number", nullptr), false},
      {"a reference and a native type of one name", ref(u"String"),
       arena.make<NativeTypeNode>(u"String", nullptr), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.a->equals(c.b), c.equal);
    // Asked in both directions, because a comparison that looked only at the fields set on its
    // left side could be right one way round and wrong the other.
    EXPECT_EQ(c.b->equals(c.a), c.equal);
    // Equal nodes must share a hash. Unequal ones may collide, so nothing is asserted for them.
    if (c.equal) {
      EXPECT_EQ(c.a->hash(), c.b->hash());
    }
  }
}

TEST_F(TypeNodes, SchemasAreSetInPlace) {
  TypeReferenceNode* r = ref(u"String");
  TypeReferenceNode* other = ref(u"String");
  SchemaNode* first = schema(u"first");
  SchemaNode* second = schema(u"second");
  // withSchema changes the node itself and returns it, so the result is the same pointer and no
  // copy is made. The second call below replaces this schema rather than adding to it.
  EXPECT_EQ(r->withSchema(first), r);
  EXPECT_FALSE(r->equals(other));
  r->withSchema(second);
  EXPECT_EQ(r->asSchema(), second);
  EXPECT_EQ(r->asTypeSchema(), nullptr);
  // A separate schema with the same content makes the two references equal again, since schemas
  // compare by content and not by address.
  other->withSchema(schema(u"second"));
  EXPECT_TRUE(r->equals(other));
  EXPECT_EQ(r->withTypeSchema(first), r);
  EXPECT_EQ(r->asTypeSchema(), first);
  // The list follows the slots and not the order in which the schemas were made or set: first now
  // sits in the type schema slot and so comes last.
  EXPECT_EQ(r->children(), (NodeList{r->variable, second, first}));
}

// How far each kind's copy goes: for every child of the original, whether the copy holds the very
// same node (shared) or a copy of it.
TEST_F(TypeNodes, CopiesAreShallowOrDeepByKind) {
  SchemaNode* s = schema(u"s");
  SchemaNode* ts = schema(u"ts");
  NamespaceNode* prefix = ns(u"p");
  auto* attr = arena.make<NameValueTypeNode>(nameType(u"a", prefix), ref(u"A"), true);
  auto* selectorName = arena.make<NameNode>(arena.make<StringNode>(u"f"), nullptr);

  struct Case {
    const char* label;
    TarnelTypeNode* node;
    // One flag per child, in the order of children(): true for the same node, false for a copy.
    // For the union, {false, false, true, true} reads as two members copied and both schemas
    // shared. A property copies its key and value, whereas a function type shares its parameters
    // and return type.
    std::vector<bool> shared;
  };
  const Case cases[] = {
      {"reference",
       arena.make<TypeReferenceNode>(name(u"Array"), TypeNodeList{ref(u"A")}, s, ts),
       {true, true, true, true}},
      {"selector", arena.make<TypeSelectorNode>(selectorName, ref(u"A"), s, ts), {true, true, true, true}},
      {"native type", arena.make<NativeTypeNode>(u"String", s), {true}},
      {"dynamic return type", arena.make<DynamicReturnTypeNode>(), {}},
      {"function type",
       arena.make<FunctionTypeNode>(
           std::vector<FunctionParameterTypeNode*>{
               arena.make<FunctionParameterTypeNode>(name(u"x"), ref(u"A"), true)},
           ref(u"R"), s, ts),
       {true, true, true, true}},
      {"function parameter",
       arena.make<FunctionParameterTypeNode>(name(u"x"), ref(u"A"), true),
       {true, true}},
      {"type parameter", arena.make<TypeParameterNode>(name(u"T"), ref(u"A")), {true, true}},
      {"union",
       arena.make<UnionTypeNode>(TypeNodeList{ref(u"A"), ref(u"B")}, s, ts),
       {false, false, true, true}},
      {"intersection",
       arena.make<IntersectionTypeNode>(TypeNodeList{ref(u"A"), ref(u"B")}, s, nullptr),
       {false, false, true}},
      {"literal type", arena.make<LiteralTypeNode>(arena.make<StringNode>(u"x"), s, ts), {true, true, true}},
      {"object type",
       arena.make<ObjectTypeNode>(TypeNodeList{property(u"a", ref(u"A"))}, s, ts, true, false),
       {false, true, true}},
      {"property", property(u"a", ref(u"A"), true, false), {false, false}},
      {"key type", key(u"k", {attr}), {false, false}},
      {"attribute type", attr, {false, false}},
      {"name type", nameType(u"a", prefix), {true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The node is given a location, a mark and a comment first, so that the checks on the copy
    // have something to find. The copy must hold the same location object, not merely an equal
    // one.
    located(c.node, 2, 9);
    TarnelTypeNode* copy = c.node->cloneAst(arena);
    EXPECT_NE(copy, c.node);
    EXPECT_EQ(copy->kind(), c.node->kind());
    EXPECT_TRUE(copy->equals(c.node));
    EXPECT_EQ(copy->storedLocation(), c.node->storedLocation());
    EXPECT_EQ(copy->annotations(), c.node->annotations());
    EXPECT_EQ(copy->comments(), c.node->comments());
    const NodeList original = c.node->children();
    const NodeList copied = copy->children();
    // The loop reads the flags and both child lists by one index, so a wrong count has to stop the
    // test here.
    ASSERT_EQ(copied.size(), c.shared.size());
    for (size_t i = 0; i < copied.size(); ++i) {
      SCOPED_TRACE(i);
      // The addresses must match exactly when the flag says shared. A child that was copied must
      // still equal its original.
      EXPECT_EQ(copied[i] == original[i], c.shared[i]);
      EXPECT_TRUE(copied[i]->equals(original[i]));
    }

    // doClone alone leaves out the node's own location, marks and comments.
    TarnelTypeNode* bare = c.node->doClone(arena);
    // Equality holds for the bare copy too, as location, marks and comments take no part in it.
    EXPECT_TRUE(bare->equals(c.node));
    EXPECT_EQ(bare->storedLocation(), nullptr);
    EXPECT_TRUE(bare->annotations().empty());
    EXPECT_TRUE(bare->comments().empty());
  }
}

TEST_F(TypeNodes, ACopyIsIndependentAboveWhatItShares) {
  TypeReferenceNode* argument = ref(u"A");
  SchemaNode* s = schema(u"s");
  auto* original = arena.make<TypeReferenceNode>(name(u"Array"), TypeNodeList{argument}, s, nullptr);
  located(original, 0, 8);
  // A reference is copied shallowly: the copy has its own slots and its own list of marks, but its
  // argument is the same node. Setting a slot stays private to one tree, while changing a node
  // below it does not.
  auto* copy = cast<TypeReferenceNode>(original->cloneAst(arena));

  copy->withSchema(schema(u"other"));
  EXPECT_EQ(original->maybeSchema, s);
  // The copy already carries the mark that located gave the original. This one is added to the
  // copy alone, so the counts end at two and one.
  copy->annotate(arena.make<InjectedNodeAnnotation>());
  EXPECT_EQ(original->annotations().size(), 1u);
  EXPECT_EQ(copy->annotations().size(), 2u);

  // A change to a shared child is seen from both trees.
  argument->withSchema(schema(u"seen"));
  EXPECT_EQ(cast<TypeReferenceNode>(copy->typeArguments->front())->maybeSchema, argument->maybeSchema);
}

TEST_F(TypeNodes, CopiedUnionHoldsNewReferencesOverSharedParts) {
  TypeReferenceNode* inner = ref(u"T");
  TypeReferenceNode* a = ref(u"A", TypeNodeList{inner});
  TypeReferenceNode* b = located(ref(u"B"), 4, 5);
  SchemaNode* s = schema(u"s");
  auto* u = arena.make<UnionTypeNode>(TypeNodeList{a, b}, s, nullptr);
  auto* copy = cast<UnionTypeNode>(u->cloneAst(arena));
  // Stops the test on a list of the wrong length, since the members are indexed next.
  ASSERT_EQ(copy->of.size(), 2u);
  auto* copyA = cast<TypeReferenceNode>(copy->of[0]);
  // The union copies its members, but each member is a reference and so is copied shallowly in
  // turn: copyA is new, while its name and its argument T are the nodes of the original.
  EXPECT_NE(copyA, a);
  EXPECT_EQ(copyA->variable, a->variable);
  EXPECT_EQ(copyA->typeArguments->front(), inner);
  EXPECT_EQ(copy->maybeSchema, s);
  // Members keep their own location, marks and comments.
  EXPECT_EQ(copy->of[1]->storedLocation(), b->storedLocation());
  EXPECT_EQ(copy->of[1]->annotations(), b->annotations());
  // The copy's list is its own.
  copy->of.push_back(ref(u"C"));
  EXPECT_EQ(u->of.size(), 2u);
}

// A node that keeps its location as offsets passes the offsets on: copying the node (the copy's
// members too) makes no location object, and each node makes an equal one when asked.
TEST_F(TypeNodes, ACopyKeepsALocationHeldAsOffsetsAsOffsets) {
  // Holds what turns a pair of offsets into a location: the input, the resource name and the
  // arena. The nodes are given its address, so it has to outlive their use.
  const location::LocationOrigin origin{&input, NameIdentifier::ANONYMOUS_NAME(), &arena};
  TypeReferenceNode* member = ref(u"B");
  member->setLocationOffsets(&origin, 4, 5);
  auto* u = unionOf(TypeNodeList{ref(u"A"), member});
  u->setLocationOffsets(&origin, 0, 5);

  // Allocated bytes show whether extra objects were made. The copy is measured against a copy of a
  // tree with the same shape and names but no locations; a location object made on the way would
  // show as a surplus. The second tree is built before the second reading, so that only its
  // copying is counted.
  const size_t before = arena.bytesAllocated();
  auto* copy = cast<UnionTypeNode>(u->cloneAst(arena));
  const size_t copied = arena.bytesAllocated() - before;
  UnionTypeNode* unplaced = unionOf(TypeNodeList{ref(u"A"), ref(u"B")});
  const size_t beforeUnplaced = arena.bytesAllocated();
  (void)unplaced->cloneAst(arena);
  EXPECT_EQ(copied, arena.bytesAllocated() - beforeUnplaced) << "the same bytes as a copy of unplaced nodes";

  int32_t start = 0, end = 0;
  // The union spans 0 to 5 and its second member 4 to 5, and the copies must return those numbers.
  // ASSERT stops the test if there are no offsets to compare.
  ASSERT_TRUE(copy->locationOffsets(start, end));
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(0, 5));
  ASSERT_TRUE(copy->of[1]->locationOffsets(start, end));
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(4, 5));
  EXPECT_TRUE(u->locationOffsets(start, end)) << "the original still holds offsets";

  // location() is asked last because it makes the location objects, which must not enter the byte
  // counts above. Both unions build theirs from the same origin and offsets, so the content is
  // equal and the addresses differ.
  EXPECT_EQ(copy->of[1]->location(), origin.at(4, 5));
  EXPECT_EQ(copy->location(), u->location());
  EXPECT_NE(&copy->location(), &u->location()) << "each node makes its own object";
}

TEST_F(TypeNodes, CopiedObjectTypeIsNewDownToTheNames) {
  NamespaceNode* prefix = ns(u"p");
  auto* attr = arena.make<NameValueTypeNode>(nameType(u"id", prefix), ref(u"Number"), true);
  // The same namespace node prefixes both the key and its attribute, which lets the checks show
  // where copying stops: the names are new, the prefix below them is shared.
  KeyTypeNode* k = arena.make<KeyTypeNode>(nameType(u"item", prefix), TypeNodeList{attr});
  auto* prop = arena.make<KeyValueTypeNode>(k, ref(u"String"), true, false);
  SchemaNode* s = schema(u"s");
  auto* obj = arena.make<ObjectTypeNode>(TypeNodeList{prop}, s, nullptr, true, true);

  auto* copy = cast<ObjectTypeNode>(obj->cloneAst(arena));
  EXPECT_TRUE(copy->equals(obj));
  EXPECT_TRUE(copy->close);
  EXPECT_TRUE(copy->ordered);
  EXPECT_EQ(copy->maybeSchema, s);
  // Follows the path from object to property to key to attribute. A node shared along it would let
  // a change in the copy reach the original.
  auto* copiedProp = cast<KeyValueTypeNode>(copy->properties.front());
  auto* copiedKey = cast<KeyTypeNode>(copiedProp->key);
  auto* copiedAttr = cast<NameValueTypeNode>(copiedKey->attrs.front());
  EXPECT_NE(copiedProp, prop);
  EXPECT_NE(copiedKey, k);
  EXPECT_NE(copiedKey->name, k->name);
  EXPECT_NE(copiedAttr, attr);
  EXPECT_NE(copiedAttr->name, attr->name);
  EXPECT_NE(copiedProp->value, prop->value);
  EXPECT_EQ(copiedKey->name->ns, prefix);
  EXPECT_EQ(copiedAttr->name->ns, prefix);
  EXPECT_TRUE(copiedProp->repeated);
  EXPECT_TRUE(copiedAttr->optional);

  // For a name type and a type parameter the result of cloneAst fits the same concrete type
  // without a cast. The type parameter is the shallow one of the two and keeps the original's
  // bound.
  NameTypeNode* copiedName = k->name->cloneAst(arena);
  EXPECT_TRUE(copiedName->equals(k->name));
  TypeParameterNode* param = arena.make<TypeParameterNode>(name(u"T"), ref(u"A"));
  TypeParameterNode* copiedParam = param->cloneAst(arena);
  EXPECT_EQ(copiedParam->base, param->base);
}

TEST_F(TypeNodes, UnsetMembersStayUnsetInACopy) {
  // This property has a key but a null value. Copying a property goes into both, so it has to pass
  // over the null, and equality has to accept null against null.
  auto* incomplete = arena.make<KeyValueTypeNode>(key(u"k"), nullptr, false, false);
  auto* copy = cast<KeyValueTypeNode>(incomplete->cloneAst(arena));
  EXPECT_EQ(copy->value, nullptr);
  EXPECT_TRUE(copy->equals(incomplete));
}

TEST_F(TypeNodes, DeeplyNestedTypesCopyWithoutRecursion) {
  TarnelTypeNode* nested = ref(u"Leaf");
  // The layers alternate: an even i wraps the tree in a union, an odd i in an object with one
  // property. That makes 50,000 of each, and since an object layer puts two nodes on the path,
  // Leaf ends up under 150,000 nodes. These kinds all copy what they contain, so the copy goes to
  // the bottom; one nested call per node could exhaust the stack.
  for (int i = 0; i < 100000; ++i) {
    nested = (i % 2 == 0) ? static_cast<TarnelTypeNode*>(unionOf({nested, ref(u"A")}))
                          : object({property(u"p", nested)});
  }
  TarnelTypeNode* copy = nested->cloneAst(arena);
  EXPECT_NE(copy, nested);
  // equals has to go down the same depth, so it must cope with it as well.
  EXPECT_TRUE(copy->equals(nested));
}

TEST_F(TypeNodes, TextForms) {
  auto* r = arena.make<TypeReferenceNode>(name(u"Array"), TypeNodeList{ref(u"A")}, nullptr, nullptr);
  // The fields print in the order name, arguments, schema, type schema. None marks an unset part,
  // whereas a list that is present but empty prints as List(), as the key's attributes do below.
  EXPECT_EQ(r->toString(), u"TypeReferenceNode(Array,List(TypeReferenceNode(A,None,None,None)),None,None)");
  auto* obj = object({property(u"a", ref(u"A"), true, false)}, true, false);
  // The first true,false pair holds the property's repeated and optional marks, the last one the
  // object's close and ordered flags.
  EXPECT_EQ(obj->toString(), u"ObjectTypeNode(List(KeyValueTypeNode(KeyTypeNode(NameTypeNode(a,None),List()),"
                             u"TypeReferenceNode(A,None,None,None),true,false)),None,None,true,false)");
  EXPECT_EQ(nameType(nullptr)->toString(), u"NameTypeNode(None,None)");
  EXPECT_EQ(arena.make<DynamicReturnTypeNode>()->toString(), u"DynamicReturnTypeNode()");
}

} // namespace
} // namespace korvane::parser::ast
