// The selection of a node's resolver by its tree node's kind: nodes of small scripts (and the
// error placeholders, which no script that compiles holds, built by hand).
#include <functional>
#include <string>
#include <vector>

#include "ResolverTestSupport.h"
#include "grammar/OpIdentifier.h"
#include "parser/NameIdentifierErrors.h"
#include "parser/ast/header/directives/NamespaceDirective.h"
#include "parser/ast/structure/KeyNodes.h"
#include "parser/ast/structure/LiteralNodes.h"
#include "parser/ast/updates/UpdateNodes.h"
#include "sdk/selectors/AttributeSelectors.h"
#include "sdk/selectors/ValueSelectors.h"
#include "ts/FlowConstraints.h"
#include "ts/PlainTypes.h"
#include "ts/SourceReference.h"
#include "ts/TypeLimits.h"
#include "ts/resolvers/BasicResolvers.h"
#include "ts/resolvers/BranchResolvers.h"
#include "ts/resolvers/FunctionCallNodeResolver.h"
#include "ts/resolvers/FunctionLiteralResolvers.h"
#include "ts/resolvers/HeadTailResolvers.h"
#include "ts/resolvers/ObjectTypeResolver.h"
#include "ts/resolvers/OpNodeTypeResolver.h"
#include "ts/resolvers/OperatorResolvers.h"
#include "ts/resolvers/PatternResolvers.h"
#include "ts/resolvers/PropertyResolvers.h"
#include "ts/resolvers/StructureResolvers.h"
#include "ts/resolvers/UpdateNodeResolver.h"
#include "ts/resolvers/UpdateSelectorResolvers.h"

namespace korvane::ts::resolvers {
namespace {

namespace ast = parser::ast;
using ast::Kind;
using test::u8;

// The reference resolver the builder hands over; the selection only passes it on.
class NoReferences final : public ReferenceResolver {
 public:
  // Answers no node for whatever name it is given. The tests look at which resolver object was
  // chosen, so no graph node has to stand behind a reference.
  TypeNode* resolveVariable(TypeGraphBuilder&, const ast::NameIdentifier&,
                            const scope::Reference&) const override {
    return nullptr;
  }
};

// A test compiles a script, takes a node with `Script::first` and hands it to `select`, which asks
// the selection directly. No type graph is built or run: what is checked is the chosen resolver
// object and what it holds.
class ResolverSelectionTest : public test::ResolverTest {
 protected:
  // The navigator is dereferenced here, so the script must have compiled. A failed compile leaves
  // it null, but then `first` finds no node either, and the `ASSERT_NE` on that node ends the test
  // before this call. The node itself may be null: that is one of the tested inputs.
  TarnelTypeResolver* select(const ast::AstNode* node, const Script& script) {
    return TarnelTypeResolver::apply(node, script.typeReferenceResolver(), *script.navigator, references,
                                     arena);
  }

  // The subject as text: "none", a variable's name, then ".name" per selection.
  static std::string describe(const SourceReference* subject) {
    // An operand such as the literal `1` has no subject.
    if (subject == nullptr)
      return "none";
    // The kind decides which static cast is valid. Whatever is not a variable is taken for a
    // selection below, so a further kind of reference needs its own branch before that cast.
    if (subject->kind() == SourceReference::Kind::Variable)
      return u8(static_cast<const VariableReference*>(subject)->varRef.referencedNode->name);
    const auto* selection = static_cast<const SelectorReference*>(subject);
    // The recursion goes down to the variable and the names are added on the way back: for `x.a`
    // the selection `a` over the variable `x` gives "x", then "x.a".
    return describe(selection->sourceReference) + "." + u8(selection->name);
  }

  const NoReferences references{};
};

using Check = std::function<void(TarnelTypeResolver* selected, const ast::AstNode& node)>;

// Compares addresses, so it fits resolvers that exist once and come from `instance()`. The check
// keeps a reference, not a copy: the resolver passed in must outlive the table of rows.
Check isShared(TarnelTypeResolver& resolver) {
  return [&resolver](TarnelTypeResolver* selected, const ast::AstNode&) { EXPECT_EQ(selected, &resolver); };
}
// For resolvers made per node, whose address no row can know beforehand: the dynamic type is
// checked, then `more` looks at what the resolver holds. A class derived from `T` passes too.
// Without `more` the function is empty, tests as false, and the type alone counts.
template <class T> Check isA(std::function<void(const T&, const ast::AstNode&)> more = nullptr) {
  return [more](TarnelTypeResolver* selected, const ast::AstNode& node) {
    const auto* resolver = dynamic_cast<const T*>(selected);
    // Leaves this lambda, not the test: `more` is not run on a null resolver, and the loop over
    // the rows goes on with the next one.
    ASSERT_NE(resolver, nullptr);
    if (more)
      more(*resolver, node);
  };
}
// One resolver class serves many literal kinds and differs just in the type it holds, so a check
// of the class alone would let a date pass for a period. The type's kind tells them apart.
Check isLiteralOf(TypeKind kind) {
  // The kind is captured by value because the check runs long after this function has returned.
  return isA<LiteralTypeResolver>([kind](const LiteralTypeResolver& resolver, const ast::AstNode&) {
    ASSERT_NE(resolver.tarnelType, nullptr);
    EXPECT_EQ(resolver.tarnelType->kind(), kind);
  });
}
// Steps by field and by attribute get the same resolver class. What separates `.a` from `.@id` is
// the selector held inside, compared by address with the shared instance.
Check isFieldStepWith(const CustomTypeResolver& selector) {
  return isA<FieldBasedUpdateSelectorResolver>(
      [&selector](const FieldBasedUpdateSelectorResolver& resolver, const ast::AstNode&) {
        EXPECT_EQ(&resolver.resolver, &selector);
      });
}

// Each row compiles its own small script, takes the first node of the row's kind and checks the
// resolver selected for it. The same body often serves several rows, since the kind picks the
// node: `{a: 1}` is looked at as an object, as a pair and as a key.
TEST_F(ResolverSelectionTest, EachKindGetsTheResolverOfItsRow) {
  // Declares what the bodies refer to: `x` to select from, the namespace `p`, `f` with one
  // declaration and `g` with two, which makes it overloaded. Nodes are searched in the header as
  // well: the rows for `UriNode` and `NamespaceDirective` have the body `null` and find their node
  // in the `ns` line. Changing this text can therefore break rows that do not seem to use it.
  const std::string header =
      "var x = {a: 1}\nns p http://acme.com/p\nfun f(a: String) = a\nfun g(a: String) = a\n"
      "fun g(a: Number) = a";
  const CustomTypeResolver& value = sdk::ValueSelectorCustomTypeResolver::instance();
  struct Row {
    const char* body;
    Kind kind;
    Check check;
    // Needed where the node sits in a directive the shared header lacks, as the output directive
    // does. Such a body cannot use `x`, `p`, `f` or `g`.
    const char* header = nullptr; // in place of the shared header
  };
  // The kind alone does not settle the resolver. `BinaryOpNode` appears with `1 as String`, `1 +
  // 2` and `x.a`: the first gets a shared resolver, the other two get one per node that holds the
  // operator. In the other direction, a schema node shares the resolver of an object node.
  const std::vector<Row> rows = {
      {"x update { case .a -> 1 }", Kind::FieldNameUpdateSelectorNode, isFieldStepWith(value)},
      {"x update { case .a.@id -> 1 }", Kind::AttributeNameUpdateSelectorNode,
       isFieldStepWith(sdk::AttributeSelectorCustomTypeResolver::instance())},
      // A multi-field step holds the single-value selector, as a field step does.
      {"x update { case .*a -> 1 }", Kind::MultiFieldNameUpdateSelectorNode, isFieldStepWith(value)},
      {"x update { case [0] -> 1 }", Kind::ArrayIndexUpdateSelectorNode,
       isShared(ArrayIndexUpdateSelectorResolver::instance())},
      {"x update { case .a -> 1 }", Kind::UpdateNode,
       isA<UpdateNodeResolver>(
           [](const UpdateNodeResolver& r, const ast::AstNode& n) { EXPECT_EQ(&r.un, &n); })},
      {"x", Kind::DocumentNode, isShared(PassThroughTypeResolver::instance())},
      {"1", Kind::OutputDirective, isShared(PassThroughTypeResolver::instance()), "output application/json"},
      {"x.p#a", Kind::NamespaceNode, isShared(PassThroughTypeResolver::instance())},
      {"x", Kind::VariableReferenceNode, isShared(PassThroughTypeResolver::instance())},
      {"x", Kind::NameIdentifier, isShared(PassThroughTypeResolver::instance())},
      {"x.a!", Kind::NullUnSafeNode, isShared(NullUnSafeTypeResolver::instance())},
      {"x.a", Kind::NullSafeNode, isShared(NullSafeTypeResolver::instance())},
      {"using (y = 1) y", Kind::UsingNode, isShared(PassThroughTypeResolver::instance())},
      {"do { 1 }", Kind::DoBlockNode, isShared(PassThroughTypeResolver::instance())},
      {"if (true) 1 else 2", Kind::IfNode, isShared(IfElseResolver::instance())},
      {"unless (true) 1 else 2", Kind::UnlessNode, isShared(UnlessElseResolver::instance())},
      {"true and false", Kind::AndNode, isShared(AndTypeResolver::instance())},
      {"true or false", Kind::OrNode, isShared(OrTypeResolver::instance())},
      {"???", Kind::UndefinedExpressionNode, isLiteralOf(TypeKind::NothingType)},
      {"(a) -> a", Kind::FunctionNode, isA<FunctionTypeResolver>()},
      {"g(1)", Kind::OverloadedFunctionNode, isShared(OverloadedFunctionTypeResolver::instance())},
      {"f('a')", Kind::FunctionCallNode, isShared(FunctionCallNodeResolver::instance())},
      {"'a'", Kind::StringNode, isShared(StringTypeResolver::instance())},
      {"|2021-01-01|", Kind::LocalDateNode, isLiteralOf(TypeKind::LocalDateType)},
      {"|2021-01-01T10:00:00Z|", Kind::DateTimeNode, isLiteralOf(TypeKind::DateTimeType)},
      {"|2021-01-01T10:00:00|", Kind::LocalDateTimeNode, isLiteralOf(TypeKind::LocalDateTimeType)},
      {"|10:00:00Z|", Kind::TimeNode, isLiteralOf(TypeKind::TimeType)},
      {"|10:00:00|", Kind::LocalTimeNode, isLiteralOf(TypeKind::LocalTimeType)},
      {"|P1D|", Kind::PeriodNode, isLiteralOf(TypeKind::PeriodType)},
      {"1", Kind::NumberNode, isShared(NumberTypeResolver::instance())},
      {"true", Kind::BooleanNode, isShared(BooleanTypeResolver::instance())},
      {"1 as String", Kind::TypeReferenceNode, isA<TypeNodeTypeResolver>()},
      {"null", Kind::UriNode, isShared(UriTypeResolver::instance())},
      {"|Z|", Kind::TimeZoneNode, isLiteralOf(TypeKind::TimeZoneType)},
      {"/a+/", Kind::RegexNode, isLiteralOf(TypeKind::RegexType)},
      {"null", Kind::NullNode, isLiteralOf(TypeKind::NullType)},
      {"x.a?", Kind::ExistsSelectorNode,
       isA<LiteralTypeResolver>([](const LiteralTypeResolver& r, const ast::AstNode&) {
         const auto* boolean = dyn_cast<BooleanType>(r.tarnelType);
         ASSERT_NE(boolean, nullptr);
         // The value is optional, so this asks that none is known, not that the boolean is false:
         // whether `x.a` exists is open until the script runs.
         EXPECT_FALSE(boolean->value);
         // Both sides are empty: the test for existence tells nothing about `x` in either branch
         // of a condition.
         EXPECT_EQ(boolean->constraints->posConstraints, nullptr);
         EXPECT_EQ(boolean->constraints->negConstraints, nullptr);
       })},
      {"x.a default 1", Kind::DefaultNode, isShared(DefaultTypeResolver::instance())},
      {"[(1) if true]", Kind::ConditionalNode, isShared(ConditionalTypeResolver::instance())},
      {"1 as String", Kind::BinaryOpNode, isShared(AsTypeResolver::instance())},
      {"1 + 2", Kind::BinaryOpNode,
       isA<OpNodeTypeResolver>([](const OpNodeTypeResolver& r, const ast::AstNode&) {
         // Operator identifiers are single objects compared by address. The resolver class is the
         // same for plus, unary minus and the value selector, so the identifier held is what
         // proves the right operator was passed on.
         EXPECT_EQ(&r.opIdentifier, &grammar::AdditionOpId);
       })},
      {"-(1)", Kind::UnaryOpNode,
       isA<OpNodeTypeResolver>([](const OpNodeTypeResolver& r, const ast::AstNode&) {
         EXPECT_EQ(&r.opIdentifier, &grammar::MinusOpId);
       })},
      {"x.a", Kind::BinaryOpNode,
       isA<OpNodeTypeResolver>([](const OpNodeTypeResolver& r, const ast::AstNode&) {
         EXPECT_EQ(&r.opIdentifier, &grammar::ValueSelectorOpId);
       })},
      {"{a: 1}", Kind::ObjectNode, isShared(ObjectTypeResolver::instance())},
      {"{a @(id: 1): 2}", Kind::NameValuePairNode, isShared(NameValuePairTypeResolver::instance())},
      {"{a: 1}", Kind::KeyValuePairNode, isShared(KeyValuePairTypeResolver::instance())},
      {"x.a", Kind::NameNode, isShared(NameTypeResolver::instance())},
      {"{a @((x.a): 2): 3}", Kind::DynamicNameNode, isShared(NameTypeResolver::instance())},
      {"{a: 1}", Kind::KeyNode, isShared(KeyTypeResolver::instance())},
      {"{(x.a): 1}", Kind::DynamicKeyNode, isShared(KeyTypeResolver::instance())},
      {"[1]", Kind::ArrayNode, isShared(ArrayTypeResolver::instance())},
      {"[1 ~ [2]]", Kind::HeadTailArrayNode, isShared(HeadTailArrayTypeResolver::instance())},
      {"{a: 1 ~ {b: 2}}", Kind::HeadTailObjectNode, isShared(HeadTailObjectTypeResolver::instance())},
      {"1 match { case is String -> 1 }", Kind::PatternMatcherNode,
       isShared(PatternMatcherTypeResolver::instance())},
      {"1 match { case is String -> 1 }", Kind::TypePatternNode,
       isShared(TypePatternTypeResolver::instance())},
      {"1 match { case matches /a+/ -> 1 }", Kind::RegexPatternNode,
       isShared(RegexPatternTypeResolver::instance())},
      {"1 match { case 1 -> 1 }", Kind::LiteralPatternNode, isShared(LiteralPatternTypeResolver::instance())},
      {"1 match { case n if n > 1 -> 1 }", Kind::ExpressionPatternNode,
       isShared(ExpressionPatternTypeResolver::instance())},
      {"1 match { else -> 1 }", Kind::DefaultPatternNode, isShared(DefaultPatternTypeResolver::instance())},
      {"1 match { case [] -> 1 }", Kind::EmptyArrayPatternNode,
       isShared(EmptyArrayPatternTypeResolver::instance())},
      {"1 match { case {} -> 1 }", Kind::EmptyObjectPatternNode,
       isShared(EmptyObjectPatternTypeResolver::instance())},
      {"1 match { case [h ~ t] -> 1 }", Kind::DeconstructArrayPatternNode,
       isShared(DeconstructArrayPatternTypeResolver::instance())},
      {"1 match { case {k: v ~ t} -> 1 }", Kind::DeconstructObjectPatternNode,
       isShared(DeconstructObjectPatternTypeResolver::instance())},
      {"`a $(x) b`", Kind::StringInterpolationNode, isShared(StringInterpolationTypeResolver::instance())},
      {"null", Kind::NamespaceDirective,
       isA<TarnelNamespaceTypeDirectiveResolver>([](const TarnelNamespaceTypeDirectiveResolver& r,
                                                    const ast::AstNode&) { EXPECT_EQ(u8(r.prefix), "p"); })},
      {"1 as Array {iterator: true}", Kind::SchemaNode, isShared(ObjectTypeResolver::instance())},
      {"1 as Array {iterator: true}", Kind::SchemaPropertyNode, isShared(SchemePropertyResolver::instance())},
  };
  for (const Row& row : rows) {
    // Names kind and body together, because neither identifies a row alone.
    SCOPED_TRACE(std::string(ast::kindName(row.kind)) + " in " + row.body);
    const Script script = compile(row.header != nullptr ? row.header : header, row.body);
    const ast::AstNode* node = script.first(row.kind);
    // Unlike a failure inside a check, this one ends the whole test: a row whose script does not
    // compile, or holds no such node, keeps the later rows from running.
    ASSERT_NE(node, nullptr);
    // The node goes to the check as well, so that a row can compare it with what the resolver
    // stored, as the one for `UpdateNode` does.
    row.check(select(node, script), *node);
  }
}

// A script holding error placeholders does not compile, so these nodes are made by hand.
TEST_F(ResolverSelectionTest, ANameWithAnErrorIsPassedOnOtherPlaceholdersAreErrors) {
  // Supplies just the navigator and the type reference resolver that a selection needs. The nodes
  // under test are not part of this tree.
  const Script script = compile("", "1");
  struct Row {
    const char* what;
    const ast::AstNode* node;
    // The expected object itself, held by reference and compared by address below.
    TarnelTypeResolver& resolver;
  };
  const std::vector<Row> rows = {
      {"an invalid name",
       arena.make<parser::InvalidNameIdentifierError>(arena, u"1a", std::vector<utils::Text>{}),
       PassThroughTypeResolver::instance()},
      {"a missing name", arena.make<parser::MissingNameIdentifierError>(arena, u"missing"),
       PassThroughTypeResolver::instance()},
      // Also a name node and a URI node, but the error rows come first.
      {"a missing key selector", arena.make<ast::MissingKeySelector>(u"missing"),
       ErrorAstNodeResolver::instance()},
      {"a missing URI", arena.make<ast::MissingUri>(), ErrorAstNodeResolver::instance()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(select(row.node, script), &row.resolver);
  }
}

// The resolvers of comparisons keep the variable or selection that each side speaks about. `is`
// has one such subject, `==` and `!=` have two, and a side that is neither variable nor selection
// has none.
TEST_F(ResolverSelectionTest, ComparisonsHoldTheSubjectsOfTheirOperands) {
  struct Row {
    const char* body;
    std::string lhs; // `is`: its subject
    std::string rhs; // `is`: unused
  };
  // For `x == y.b` the left side is the variable `x` and the right one the selection `b` over `y`,
  // so the texts are "x" and "y.b". In `1 == x` the literal gives "none".
  const std::vector<Row> rows = {
      {"x is String", "x", ""}, {"x.a is String", "x.a", ""}, {"1 is String", "none", ""},
      {"x == y.b", "x", "y.b"}, {"1 == x", "none", "x"},      {"x.a != y", "x.a", "y"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.body);
    const Script script = compile("var x = {a: 1}\nvar y = {b: 1}", row.body);
    // A selection is a binary operator too: `x.a is String` holds two such nodes. The search must
    // yield the outer one, or the inner `x.a` would be put to the selection instead of the
    // comparison.
    const ast::AstNode* op = script.first(Kind::BinaryOpNode);
    ASSERT_NE(op, nullptr);
    // The comparison is the outermost operator: the body itself.
    ASSERT_EQ(op, script.root);
    TarnelTypeResolver* selected = select(op, script);
    if (const auto* is = dynamic_cast<const IsTypeResolver*>(selected)) {
      EXPECT_EQ(describe(is->maybeSource), row.lhs);
      // Ends the row here, so the empty `rhs` of an `is` row is not compared with anything.
      continue;
    }
    const auto* eq = dynamic_cast<const EqTypeResolver*>(selected);
    ASSERT_NE(eq, nullptr);
    // The resolver of `!=` also passes the cast to `EqTypeResolver`, so that cast cannot tell the
    // two operators apart. This second cast does, and the operator in the row's text says which
    // answer is expected.
    const bool negated = dynamic_cast<const NotEqTypeResolver*>(selected) != nullptr;
    EXPECT_EQ(negated, std::string(row.body).find("!=") != std::string::npos);
    EXPECT_EQ(describe(eq->refLhs), row.lhs);
    EXPECT_EQ(describe(eq->refRhs), row.rhs);
  }
}

// Asks twice for each of three nodes of one script. The literal `null` and the operator `+` get
// another object the second time, the string gets the same one.
TEST_F(ResolverSelectionTest, PerNodeResolversAreNewAtEverySelectionSharedOnesAreNot) {
  const Script script = compile("", "[null, 'a', 1 + 2]");
  const ast::AstNode* null = script.first(Kind::NullNode);
  const ast::AstNode* string = script.first(Kind::StringNode);
  const ast::AstNode* plus = script.first(Kind::BinaryOpNode);
  ASSERT_NE(null, nullptr);
  ASSERT_NE(string, nullptr);
  ASSERT_NE(plus, nullptr);

  auto* first = dynamic_cast<LiteralTypeResolver*>(select(null, script));
  auto* second = dynamic_cast<LiteralTypeResolver*>(select(null, script));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  // Two resolvers around one type would still share whatever is later written to that type, so the
  // types must differ as well.
  EXPECT_NE(first->tarnelType, second->tarnelType);
  for (const LiteralTypeResolver* r : {first, second}) {
    const auto* type = dyn_cast<NullType>(r->tarnelType);
    ASSERT_NE(type, nullptr);
    // A null type can be marked as the result of a selection that found nothing. One that comes
    // from a written `null` must not carry that mark.
    EXPECT_FALSE(type->selectionMiss());
  }
  EXPECT_EQ(select(string, script), select(string, script));
  EXPECT_NE(select(plus, script), select(plus, script));
}

// A kind the selection does not know must fail loudly instead of giving a null resolver, which
// would surface much later.
TEST_F(ResolverSelectionTest, AKindWithoutRowIsAnInternalError) {
  const Script script = compile("var v = 1", "v");
  const ast::AstNode* directive = script.first(Kind::VarDirective);
  ASSERT_NE(directive, nullptr);
  // Caught by hand, not with `EXPECT_THROW`, because the message is read too: it has to name the
  // kind.
  try {
    select(directive, script);
    // Reached just when the selection returned, which means that nothing was thrown.
    ADD_FAILURE() << "a variable directive got a resolver";
  } catch (const TypeInternalError& e) {
    EXPECT_NE(std::string(e.what()).find("VarDirective"), std::string::npos) << e.what();
  }
  // A null node ends in the same internal error and is not dereferenced.
  EXPECT_THROW(select(nullptr, script), TypeInternalError);
}

} // namespace
} // namespace korvane::ts::resolvers
