/*
 * Checks the scope tree that ScopeFactory builds from hand-made syntax trees, without parsing any
 * source. Most cases are rows of a table: a tree goes through the fixture's helper into the
 * factory, the resulting scopes are flattened to one line of text, and that line is compared with
 * the expected one. Two further tests look at what the text leaves out: which imported module
 * graphs hang on the root, and how a module's root is named and resolves its own qualified names.
 * Modules come from the fixture's fake provider and have to be defined before the tree importing
 * them is scoped.
 */
#include "scope/ScopeFactory.h"

#include <string>

#include "parser/ast/functions/OverloadedFunctionNode.h"
#include "parser/ast/header/directives/InputOutputDirectives.h"
#include "parser/ast/header/directives/NamespaceDirective.h"
#include "parser/ast/header/directives/VersionDirective.h"
#include "parser/ast/patterns/PatternNodes.h"
#include "parser/ast/structure/KeyNodes.h"
#include "parser/ast/types/FunctionTypeNode.h"
#include "parser/ast/types/UnionTypeNode.h"
#include "parser/ast/updates/UpdateNodes.h"
#include "scope/ScopeTestSupport.h"

namespace korvane::scope::test {
namespace {

using korvane::test::u8;

// The scope tree as text: each scope as the class of its node, then "(d:" declarations " r:"
// references ")", then its children in braces.
std::string describe(const VariableScope& scope) {
  // Joins names in list order and keeps duplicates, so a name recorded twice shows twice, as in
  // "r:T,T". The expected texts therefore also pin the order and number of the recordings.
  auto names = [](const auto& list) {
    std::string out;
    for (size_t i = 0; i < list.size(); ++i)
      out += (i > 0 ? "," : "") + u8(list[i]->name);
    return out;
  };
  std::string out = scope.astNode()->className();
  std::string inner;
  if (!scope.declarations().empty())
    inner += "d:" + names(scope.declarations());
  // The space goes in only after a declaration part: one declaration and one reference give "d:a
  // r:a", a reference alone gives "r:s".
  if (!scope.references().empty())
    inner += (inner.empty() ? "r:" : " r:") + names(scope.references());
  out += "(" + inner + ")";
  // A leaf gets no braces but keeps its parentheses, so a scope that recorded nothing still shows,
  // as "NumberNode()".
  if (!scope.children().empty()) {
    out += "{";
    for (size_t i = 0; i < scope.children().size(); ++i)
      out += (i > 0 ? "," : "") + describe(*scope.children()[i]);
    out += "}";
  }
  return out;
}

// Adds the text form of a scope tree and builders for nodes that only these tests need.
class ScopeFactoryTest : public ScopeFixture {
 protected:
  // Each call uses a new factory, but all share the fixture's script context, so imports are
  // looked up in the fake modules and the script's own name stays the same.
  std::string scoped(AstNode* root) { return describe(*ScopeFactory(script, arena).create(root)); }
  TypeParametersListNode* typeParams(const char16_t* param, const char16_t* bound = nullptr) {
    // Without a bound the parameter gets a null one, which gives the factory a tree with no bound
    // to consider.
    return make<TypeParametersListNode>(std::vector<TypeParameterNode*>{
        make<TypeParameterNode>(name(param), bound ? typeRef(bound) : nullptr)});
  }
  AnnotationNode* annotation(const char16_t* text, AstNode* argument = nullptr) {
    // Stays null when there is no argument, so the annotation has no argument list at all instead
    // of an empty one.
    AnnotationArgumentsNode* args = nullptr;
    if (argument != nullptr)
      args = make<AnnotationArgumentsNode>(
          std::vector<AnnotationArgumentNode*>{make<AnnotationArgumentNode>(name(u"arg"), argument)});
    return make<AnnotationNode>(name(text), args);
  }
};

TEST_F(ScopeFactoryTest, ScopesDeclarationsAndReferencesPerConstruct) {
  // Gives the listed-names case a module that exists; the case importing from "nope" covers the
  // opposite.
  modules.define(u"zr::core::Strings", {var(u"upper", lit(u"1")), var(u"lower", lit(u"1"))});

  // Both overloads carry the name f themselves, yet the expected text has a single "d:f", from the
  // directive that wraps this node.
  auto* overloads = make<OverloadedFunctionNode>(
      NodeList{fun(u"f", lambda({param(u"a")}, ref(u"a"))), fun(u"f", lambda({param(u"b")}, ref(u"b")))});
  // One case per pattern kind. The matched s is recorded in the enclosing scope, while a pattern's
  // own expression is recorded inside its case: the expression pattern yields "r:g,g", once for
  // the pattern and once for the body.
  auto* matcher = make<PatternMatcherNode>(
      ref(u"s"), make<PatternExpressionsNode>(std::vector<PatternExpressionNode*>{
                     make<EmptyObjectPatternNode>(ref(u"e")),
                     make<DeconstructArrayPatternNode>(name(u"h"), name(u"t"), plus(ref(u"h"), ref(u"t"))),
                     make<TypePatternNode>(typeRef(u"String"), name(u"n"), ref(u"n")),
                     make<ExpressionPatternNode>(ref(u"g"), name(u"g"), ref(u"g")),
                     make<RegexPatternNode>(make<RegexNode>(u"/a/"), name(u"r"), ref(u"r")),
                     make<DeconstructObjectPatternNode>(name(u"k"), name(u"v"), name(u"o"), ref(u"v")),
                     make<DefaultPatternNode>(ref(u"d"), name(u"d")),
                 }));
  // The condition c is passed ahead of x + 1, but the expected text reads "r:x,c": references
  // appear in the order the factory walks them, not in argument order. The name notRecorded inside
  // the selector must not turn up anywhere.
  auto* update = make<UpdateNode>(
      ref(u"u"), make<UpdateExpressionsNode>(std::vector<UpdateExpressionNode*>{make<UpdateExpressionNode>(
                     name(u"x"), name(u"$$"), make<FieldNameUpdateSelectorNode>(ref(u"notRecorded")), false,
                     ref(u"c"), plus(ref(u"x"), lit(u"1")))}));
  // The second value refers to the first name, so b's scope has to lie below a's for that
  // reference to resolve.
  auto* usingBlock = make<UsingNode>(make<UsingVariableAssignments>(std::vector<UsingVariableAssignment*>{
                                         make<UsingVariableAssignment>(name(u"a"), lit(u"1")),
                                         make<UsingVariableAssignment>(name(u"b"), ref(u"a"))}),
                                     plus(ref(u"a"), ref(u"b")));
  // With no assignment to open a scope, the body still gets one of its own directly under the
  // root.
  auto* emptyUsing =
      make<UsingNode>(make<UsingVariableAssignments>(std::vector<UsingVariableAssignment*>{}), ref(u"x"));
  // Both the annotation's name and its argument's value are expected as references of the root;
  // the argument's own name, arg, is not.
  auto* annotated = make<FunctionDirectiveNode>(name(u"h"), lambda({}, lit(u"1")),
                                                CodeAnnotations{annotation(u"Ann", ref(u"z"))});
  // Names the script's own module, so the listed x must be missing from the result and only the
  // annotation's Self remains.
  auto* selfImport = make<ImportDirective>(
      element(u"anonymous"), make<ImportedElements>(std::vector<ImportedElement*>{element(u"x")}),
      CodeAnnotations{annotation(u"Self")});
  auto* input =
      make<InputDirective>(name(u"in"), nullptr, nullptr, std::nullopt, typeRef(u"T"), CodeAnnotations{});
  // The body of the last case refers back to this prefix, so ns is expected both as a declaration
  // and as a reference.
  auto* ns = make<NamespaceDirective>(name(u"ns"), make<UriNode>(u"http://x"), CodeAnnotations{});

  // One row of the table; `what` is printed on failure, since the texts alone do not say which
  // rule broke.
  struct Case {
    const char* what;
    AstNode* tree;
    std::string expected;
  };
  // A function literal takes two nested scopes: one labelled FunctionNode for the signature, and
  // below it one labelled with the body's class, which declares the parameters. So (a) -> a reads
  // "FunctionNode(){VariableReferenceNode(d:a r:a)}".
  const Case cases[] = {
      {"a header with only the version declares nothing in the root",
       doc({VersionDirective::createDefault(arena)}, lambda({param(u"a")}, ref(u"a"))),
       "DocumentNode(){FunctionNode(){VariableReferenceNode(d:a r:a)}}"},
      {"var x = x + 1 records x where it declares it",
       doc({var(u"x", plus(ref(u"x"), lit(u"1")))}, lit(u"0")), "DocumentNode(d:x r:x)"},
      {"default values live in the signature scope and do not see the parameters",
       doc({fun(u"f", lambda({param(u"a", ref(u"b")), param(u"b")}, ref(u"a")))}, lit(u"0")),
       "DocumentNode(d:f){FunctionNode(r:b){VariableReferenceNode(d:a,b r:a)}}"},
      {"type parameters are declared in the signature scope; their bounds are not walked",
       doc({fun(u"f", lambda({param(u"x", nullptr, typeRef(u"T"))}, ref(u"x"), typeRef(u"T"),
                             typeParams(u"T", u"U")))},
           lit(u"0")),
       "DocumentNode(d:f){FunctionNode(d:T r:T,T){VariableReferenceNode(d:x r:x)}}"},
      {"a type directive's parameters belong to its type expression; bounds to the enclosing scope",
       doc({make<TypeDirective>(
               name(u"Box"), typeParams(u"T", u"U"),
               make<UnionTypeNode>(TypeNodeList{typeRef(u"T"), typeRef(u"String")}, nullptr, nullptr),
               CodeAnnotations{})},
           lit(u"0")),
       "DocumentNode(d:Box r:U){UnionTypeNode(d:T r:T,String)}"},
      {"using assignments nest, the body below the last", doc({}, usingBlock),
       "DocumentNode(){UsingVariableAssignment(d:a){UsingVariableAssignment(d:b r:a){BinaryOpNode(r:a,b)}}}"},
      {"a using block without assignments", doc({}, emptyUsing),
       "DocumentNode(){VariableReferenceNode(r:x)}"},
      {"listed names are recorded, aliases and stars are not",
       doc({importStar(u"zr::core::Strings"),
            importFrom(u"zr::core::Strings", {element(u"upper"), element(u"lower", u"low")})},
           lit(u"0")),
       "DocumentNode(r:upper,lower)"},
      {"an import of the script's own module only walks its annotations", doc({selfImport}, lit(u"0")),
       "DocumentNode(r:Self)"},
      {"an import of a missing module still records its names",
       doc({importFrom(u"nope", {element(u"p"), element(u"q")})}, lit(u"0")), "DocumentNode(r:p,q)"},
      {"every match case opens its own scope", doc({}, matcher),
       "DocumentNode(r:s){EmptyObjectPatternNode(r:e),DeconstructArrayPatternNode(d:h,t r:h,t),"
       "TypePatternNode(d:n r:String,n),ExpressionPatternNode(d:g r:g,g),RegexPatternNode(d:r r:r),"
       "DeconstructObjectPatternNode(d:k,v,o r:v),DefaultPatternNode(d:d r:d)}"},
      {"an update case declares its names; the selector chain records nothing", doc({}, update),
       "DocumentNode(r:u){UpdateExpressionNode(d:x,$$ r:x,c)}"},
      {"overloads: one declaration, a pair of scopes each", doc({fun(u"f", overloads)}, lit(u"0")),
       "DocumentNode(d:f){FunctionNode(){VariableReferenceNode(d:a r:a)},FunctionNode(){VariableReferenceNode(d:b r:b)}}"},
      {"a function in a default value is scoped before the body scope",
       doc({fun(u"g", lambda({param(u"p", lambda({param(u"q")}, ref(u"q")))}, ref(u"p")))}, lit(u"0")),
       "DocumentNode(d:g){FunctionNode(){FunctionNode(){VariableReferenceNode(d:q r:q)},VariableReferenceNode(d:p r:p)}}"},
      {"a do block holds its directives and body", doc({}, doBlock({var(u"v", lit(u"1"))}, ref(u"v"))),
       "DocumentNode(){DoBlockNode(d:v r:v)}"},
      {"annotations, inputs and namespaces",
       doc({annotated, input, ns}, make<NameNode>(make<StringNode>(u"k"), make<NamespaceNode>(name(u"ns")))),
       "DocumentNode(d:h,in,ns r:Ann,z,T,ns){FunctionNode(){NumberNode()}}"},
  };
  // EXPECT rather than ASSERT, so one wrong row does not hide the results of the rows after it.
  for (const Case& c : cases)
    EXPECT_EQ(scoped(c.tree), c.expected) << c.what;
}

// Import order has to decide, not name order, so n is imported before m. The missing module
// between them must leave no entry, neither a null nor a gap.
TEST_F(ScopeFactoryTest, ImportsAttachModulesInOrder) {
  modules.define(u"m", {});
  modules.define(u"n", {});
  ImportDirective* first = importStar(u"n");
  ImportDirective* missing = importModule(u"nope");
  ImportDirective* second = importModule(u"m");
  VariableScope* root = ScopeFactory(script, arena).create(doc({first, missing, second}, lit(u"0")));
  // Has to stop the test on a wrong size, because the lines below index both entries.
  ASSERT_EQ(root->importedModules().size(), 2u);
  EXPECT_EQ(root->importedModules()[0].first, first);
  // Comparing addresses works because the provider keeps the graph it built on the first request
  // and returns the same one here.
  EXPECT_EQ(root->importedModules()[0].second, &modules.scopeGraphForModule(*name(u"n"))->rootScope());
  EXPECT_EQ(root->importedModules()[1].first, second);
  EXPECT_EQ(*root->importedModules()[1].second->name(), u"m");
}

// A module is scoped under a context named after itself, unlike the script, and has no header: its
// elements are declared straight in the root.
TEST_F(ScopeFactoryTest, ModuleRootIsNamedAndHoldsTheElements) {
  ModuleNode* module = modules.define(u"my::Mod", {var(u"x", lit(u"1")), fun(u"f", lambda({}, ref(u"x")))});
  // The first request for the module, so its scopes are built here.
  const VariableScope& root = modules.scopeGraphForModule(*name(u"my::Mod"))->rootScope();
  EXPECT_EQ(root.astNode(), module);
  EXPECT_EQ(root.name(), std::optional<utils::Text>(u"my::Mod"));
  EXPECT_EQ(u8(root.parsingContext().nameIdentifier().name), "my::Mod");
  EXPECT_EQ(describe(root), "ModuleNode(d:x,f){FunctionNode(){VariableReferenceNode(r:x)}}");
  // A module's own qualified names resolve locally.
  auto hit = root.children()[0]->resolveVariable(*name(u"my::Mod::x"));
  // Guards the dereferences below. The lookup starts in f's signature scope, which declares
  // nothing, so x is found in the root above it.
  ASSERT_TRUE(hit.has_value());
  // A null source marks a declaration found in the graph itself rather than through an import; the
  // full name still carries the module's prefix.
  EXPECT_EQ(hit->moduleSource, nullptr);
  EXPECT_EQ(u8(hit->fqnReferenceName()), "my::Mod::x");
}

} // namespace
} // namespace korvane::scope::test
