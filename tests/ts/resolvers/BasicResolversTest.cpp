// The resolvers whose result needs no rule of its own (literals, pass-through, unknown and error
// nodes, type expressions, namespace directives), the update path steps, the operator calls and
// the function-literal resolvers that wait for function typing: one table, a row per kind, each a
// node of a small script fed as the graph builder feeds it.
#include "ts/resolvers/BasicResolvers.h"

#include <functional>
#include <string>
#include <vector>

#include "../TypeTextSupport.h"
#include "ResolverTestSupport.h"
#include "grammar/OpIdentifier.h"
#include "parser/ast/header/directives/NamespaceDirective.h"
#include "parser/ast/operators/OpNode.h"
#include "parser/ast/structure/KeyNodes.h"
#include "parser/ast/structure/LiteralNodes.h"
#include "sdk/selectors/ValueSelectors.h"
#include "ts/Metadata.h"
#include "ts/PlainTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/SourceReference.h"
#include "ts/resolvers/FunctionLiteralResolvers.h"
#include "ts/resolvers/OpNodeTypeResolver.h"
#include "ts/resolvers/UpdateSelectorResolvers.h"

namespace korvane::ts::resolvers {
namespace {

namespace ast = parser::ast;
using ast::Kind;
using test::u8;

// Adds to the resolver fixture a way of writing a result as text, so that each table row can state
// what it expects as one string.
class OpenPointResolversTest : public test::ResolverTest {
 protected:
  // The node's result as text; the printer leaves out the values of Uri and Namespace types, so
  // those are written "Uri(value)" and "Namespace(prefix, uri)" here.
  static std::string describe(const TypeNode* n) {
    // A node without a type passes both casts and reaches typeText, which writes it as "none". An
    // absent URI leaves its place empty, as in "Namespace(q, )".
    const TarnelType* type = n->incomingType();
    if (const auto* uri = dyn_cast<UriType>(type))
      return "Uri(" + (uri->value ? u8(*uri->value) : "") + ")";
    if (const auto* ns = dyn_cast<NamespaceType>(type))
      return "Namespace(" + (ns->prefix ? u8(*ns->prefix) : "") + ", " +
             (ns->ns != nullptr && ns->ns->value ? u8(*ns->ns->value) : "") + ")";
    return typeText(n);
  }
};

// The reference resolver handed to function literals; these resolvers never ask it.
class NoReferences final : public ReferenceResolver {
 public:
  // Null is enough here because the function literal row expects a result that is left open until
  // a call, "(x) -> ?".
  TypeNode* resolveVariable(TypeGraphBuilder&, const ast::NameIdentifier&,
                            const scope::Reference&) const override {
    return nullptr;
  }
};

// Each row compiles its script, picks the first node of the wanted kind, builds the resolver, runs
// it with the listed inputs and compares the described type. Inputs are given by hand, so a row
// tests one resolver and not the graph that would normally feed it.
TEST_F(OpenPointResolversTest, EachKindTypesItsNode) {
  test::TypeTexts t({"String", "Number", "{a: String}", "Array<Number>", "A"}, "type A = Array<String>");
  TarnelType* nameA = NameType::create(arena.make<ast::QName>(u"a", std::nullopt));
  // An edge without a label is a null label pointer; the name makes that readable in the rows.
  const EdgeLabel* unlabelled = nullptr;
  const NoReferences noReferences;
  using Make = std::function<TarnelTypeResolver*(const ast::AstNode&, const Script&)>;
  // Adapts a resolver that exists as one shared instance to the factory signature. The captured
  // reference is bound to the instance itself and not to this lambda's parameter, so it stays
  // valid after the call returns.
  const auto shared = [](TarnelTypeResolver& resolver) -> Make {
    return [&resolver](const ast::AstNode&, const Script&) { return &resolver; };
  };
  struct Row {
    const char* what;
    std::string header;
    std::string body;
    Kind typed; // the kind of the tree node typed: the first of the script
    // A factory and not a finished resolver, since some resolvers need the node or the script, and
    // neither exists before the row is compiled.
    Make make;
    std::vector<Input> inputs;
    std::string type;
    // Last and defaulted, so that rows which take their node from the script can leave it out.
    const ast::AstNode* handBuilt = nullptr; // typed instead of the script's node
  };
  // Built by hand with the placeholder node in the URI's position, because the row needs a
  // directive without a URI and its script holds none. Its prefix matches the one given to the
  // resolver in that row.
  auto* missingUri = arena.make<ast::NamespaceDirective>(arena, arena.make<ast::NameIdentifier>(u"q"),
                                                         arena.make<ast::MissingUri>(),
                                                         ast::NodeSpan<ast::AnnotationNode>());
  const std::vector<Row> rows = {
      {"a string is its decoded text",
       "",
       R"('it\'s \u0041')",
       Kind::StringNode,
       shared(StringTypeResolver::instance()),
       {},
       "\"it's A\""},
      {"a number is its literal as written",
       "",
       "1.50",
       Kind::NumberNode,
       shared(NumberTypeResolver::instance()),
       {},
       "1.50"},
      {"a boolean is its literal",
       "",
       "false",
       Kind::BooleanNode,
       shared(BooleanTypeResolver::instance()),
       {},
       "false"},
      {"a URI is its literal",
       "ns p http://acme.com/p",
       "null",
       Kind::UriNode,
       shared(UriTypeResolver::instance()),
       {},
       "Uri(http://acme.com/p)"},
      {"an interpolated string is a String",
       "var x = 1",
       "`a $(x) b`",
       Kind::StringInterpolationNode,
       shared(StringInterpolationTypeResolver::instance()),
       {},
       "String"},
      {"pass-through: the type on the unlabelled edge, labelled ones passed over",
       "var x = 1",
       "x",
       Kind::VariableReferenceNode,
       shared(PassThroughTypeResolver::instance()),
       {{&EdgeLabels::NAME, t.typeOf("Number")}, {unlabelled, t.typeOf("String")}},
       "String"},
      {"pass-through without an unlabelled edge has none",
       "var x = 1",
       "x",
       Kind::VariableReferenceNode,
       shared(PassThroughTypeResolver::instance()),
       {{&EdgeLabels::NAME, t.typeOf("Number")}},
       "none"},
      {"pass-through with documentation passes the type on",
       "var x = 1",
       "x",
       Kind::NameIdentifier,
       [&](const ast::AstNode&, const Script&) { return arena.make<PassThroughWithDocs>(u"doc"); },
       {{unlabelled, t.typeOf("String")}},
       "String"},
      {"an untyped input is Any",
       "",
       "null",
       Kind::NullNode,
       shared(UnknownTypeResolver::instance()),
       {},
       "Any"},
      {"an error placeholder is Any",
       "",
       "null",
       Kind::NullNode,
       shared(ErrorAstNodeResolver::instance()),
       {},
       "Any",
       arena.make<ast::MissingKeySelector>(u"missing")},
      {"a type expression is the Type of its type",
       "type A = Number\ntype B = String | A",
       "null",
       Kind::UnionTypeNode,
       [&](const ast::AstNode&, const Script& s) {
         // Uses the script's own resolver so that A is found among its declarations. The result
         // still names A and does not expand it to Number.
         return arena.make<TypeNodeTypeResolver>(s.typeReferenceResolver());
       },
       {},
       "Type<String | A>"},
      {"a namespace directive is the Namespace of its prefix and URI",
       "ns p http://acme.com/p",
       "null",
       Kind::NamespaceDirective,
       [&](const ast::AstNode& n, const Script&) {
         // The prefix is passed in, read here from the directive; the URI is taken from the node
         // when the resolver runs.
         return arena.make<TarnelNamespaceTypeDirectiveResolver>(
             ast::cast<ast::NamespaceDirective>(&n)->prefix->name.view());
       },
       {},
       "Namespace(p, http://acme.com/p)"},
      {"a namespace directive whose URI is missing has no URI",
       "",
       "null",
       Kind::NullNode,
       [&](const ast::AstNode&, const Script&) {
         return arena.make<TarnelNamespaceTypeDirectiveResolver>(u"q");
       },
       {},
       "Namespace(q, )",
       missingUri},
      {"a field step selects its name from the arriving type",
       "var x = {a: \"x\"}",
       "x update { case .a -> 1 }",
       Kind::FieldNameUpdateSelectorNode,
       [&](const ast::AstNode&, const Script&) {
         // Two inputs meet here: the unlabelled edge brings the type being updated and the NAME
         // edge the field name. With {a: String} and a the step yields String.
         return arena.make<FieldBasedUpdateSelectorResolver>(
             sdk::ValueSelectorCustomTypeResolver::instance());
       },
       {{unlabelled, t.typeOf("{a: String}")}, {&EdgeLabels::NAME, nameA}},
       "String"},
      {"an index step over an array is the element type",
       "var x = [1]",
       "x update { case [0] -> 1 }",
       Kind::ArrayIndexUpdateSelectorNode,
       shared(ArrayIndexUpdateSelectorResolver::instance()),
       {{unlabelled, t.typeOf("Array<Number>")}},
       "Number"},
      {"an index step follows a reference to an array",
       "var x = [1]",
       "x update { case [0] -> 1 }",
       Kind::ArrayIndexUpdateSelectorNode,
       shared(ArrayIndexUpdateSelectorResolver::instance()),
       {{unlabelled, t.typeOf("A")}},
       "String"},
      {"an index step over anything else is Any",
       "var x = [1]",
       "x update { case [0] -> 1 }",
       Kind::ArrayIndexUpdateSelectorNode,
       shared(ArrayIndexUpdateSelectorResolver::instance()),
       {{unlabelled, t.typeOf("String")}},
       "Any"},
      {"an operator is a call of its definition",
       "",
       "1 + 2",
       Kind::BinaryOpNode,
       [&](const ast::AstNode& n, const Script&) {
         // The operator's identity comes from the parsed node, and the operand types arrive on two
         // unlabelled edges in operand order. Number and Number give Number.
         return arena.make<OpNodeTypeResolver>(ast::cast<ast::OpNode>(&n)->opId());
       },
       {{unlabelled, t.typeOf("Number")}, {unlabelled, t.typeOf("Number")}},
       "Number"},
      {"an operator without definition has none",
       "",
       "\"a\" ~= \"b\"",
       Kind::BinaryOpNode,
       [&](const ast::AstNode& n, const Script&) {
         // The same resolver as for +, but with no definition to call the node stays without a
         // type, and the loop below checks that no message is raised for it either.
         return arena.make<OpNodeTypeResolver>(ast::cast<ast::OpNode>(&n)->opId());
       },
       {{unlabelled, t.typeOf("String")}, {unlabelled, t.typeOf("String")}},
       "none"},
      {"a function literal without a declared type has a per-call result",
       "",
       "(x) -> x",
       Kind::FunctionNode,
       [&](const ast::AstNode&, const Script& s) {
         // The script supplies the type references, while the variable resolver is the stub above.
         return arena.make<FunctionTypeResolver>(s.typeReferenceResolver(), noReferences);
       },
       {},
       "(x) -> ?"},
      {"an overload group without members has none",
       "fun f(a: String) = a\nfun f(a: Number) = a",
       "f(1)",
       Kind::OverloadedFunctionNode,
       shared(OverloadedFunctionTypeResolver::instance()),
       {},
       "none"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Script script = compile(row.header, row.body);
    // A hand-built node wins over the script; the row's kind then serves only the failure message.
    const ast::AstNode* tree = row.handBuilt != nullptr ? row.handBuilt : script.first(row.typed);
    ASSERT_NE(tree, nullptr) << ast::kindName(row.typed);
    TypeNode* typed = ran(*row.make(*tree, script), row.inputs, tree);
    EXPECT_EQ(describe(typed), row.type);
    // Checked for every row, so results of Any or none must also come about without a message.
    EXPECT_EQ(messages(), std::vector<std::string>{});
  }
}

// The documentation goes onto a copy placed at the name; the type that arrived, which belongs to
// its sender (a declared type shared by every use), keeps no documentation.
TEST_F(OpenPointResolversTest, PassingOnWithDocumentationDocumentsACopy) {
  const Script script = compile("var x = 1", "x");
  const ast::AstNode* name = script.first(Kind::NameIdentifier);
  ASSERT_NE(name, nullptr);
  // Made without metadata, so that any entry found on it at the end must have been put there by
  // the resolver.
  TarnelType* sent = StringType::create();
  TypeNode* documented = ran(*arena.make<PassThroughWithDocs>(u"The count."), {{nullptr, sent}}, name);
  ASSERT_NE(documented->incomingType(), nullptr);
  ASSERT_EQ(documented->incomingType()->metadata().size(), 1u);
  const Metadata* doc = documented->incomingType()->metadata()[0];
  EXPECT_EQ(doc->name, Metadata::DOCUMENTATION_ANNOTATION);
  const auto* text = dyn_cast<LiteralMetadataValue>(doc->value);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->value, u"The count.");
  // Compares addresses: the documentation points at the location of the name node and not at an
  // equal copy.
  EXPECT_EQ(&text->location(), &name->location());
  // Read after the run: had the resolver documented the arriving type itself, the entry would be
  // visible here and at every other use of that type.
  EXPECT_TRUE(sent->metadata().empty());

  // Without documentation the type still passes on, and no empty entry is added. The same sent
  // type is used again, which also relies on the first run having left it unchanged.
  TypeNode* plain = ran(*arena.make<PassThroughWithDocs>(std::nullopt), {{nullptr, sent}}, name);
  ASSERT_NE(plain->incomingType(), nullptr);
  EXPECT_TRUE(plain->incomingType()->metadata().empty());
}

} // namespace
} // namespace korvane::ts::resolvers
