/*
 * Turns a parsed script into a module that offers the script as functions of one parameter,
 * `context`. The script is parsed first; its inputs, vars and funs then become nested `using`
 * bindings, around the script's body in `main` and around an object of the declared names in
 * `bind`. Both functions point to the same name and value nodes of the script, not to copies, so a
 * change made in place to one of them shows in both. Import, namespace and type directives become
 * elements of the module beside the two functions.
 */
#include "parser/phase/MappingToModuleAdaptor.h"

#include <vector>

#include "codegen/CodeGeneratorNodePrinter.h"
#include "grammar/OpIdentifier.h"
#include "parser/MappingParser.h"
#include "parser/ast/LocationInjectorHelper.h"
#include "parser/ast/functions/DoBlockNode.h"
#include "parser/ast/functions/FunctionCallNode.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/header/HeaderNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/header/directives/InputOutputDirectives.h"
#include "parser/ast/module/ModuleNode.h"
#include "parser/ast/operators/OpNode.h"
#include "parser/ast/selectors/SelectorNodes.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/ast/structure/KeyNodes.h"
#include "parser/ast/structure/ObjectNode.h"
#include "parser/ast/structure/StringNodes.h"
#include "parser/ast/variables/VariableReferenceNode.h"
#include "parser/phase/ParsingContext.h"
#include "utils/Arena.h"

namespace korvane::parser::phase::MappingToModuleAdaptor {

using namespace ast;

namespace {

// The header directives of exactly the given classes, in header order.
std::vector<DirectiveNode*> directivesOf(const DocumentNode& doc, std::initializer_list<Kind> kinds) {
  // The order of `kinds` has no effect on the result. A kind must be listed once, since a
  // directive is added for each match.
  std::vector<DirectiveNode*> out;
  for (DirectiveNode* directive : doc.header->directives) {
    if (directive == nullptr)
      continue;
    for (Kind kind : kinds)
      if (directive->kind() == kind)
        out.push_back(directive);
  }
  return out;
}

// The name and the value (a var's value or a fun's literal) of a declaration.
std::pair<NameIdentifier*, AstNode*> declaration(DirectiveNode* directive) {
  // Only var and fun directives may come here, which the kinds asked for by the callers ensure;
  // the cast below relies on it.
  if (auto* var = dyn_cast<VarDirective>(directive))
    return {var->variable, var->value};
  auto* fun = cast<FunctionDirectiveNode>(directive);
  return {fun->variable, fun->literal};
}

// Makes a new node at each call, so the parameter and each reference to it have their own.
NameIdentifier* contextName(utils::Arena& arena) {
  return arena.make<NameIdentifier>(u"context");
}

// `name = context.name` for each input, then `x = <value of x>` for each declaration: the two
// using levels, around `expr`.
UsingNode* bindings(utils::Arena& arena, const DocumentNode& doc, AstNode* expr) {
  // The inputs form the outer level so that the values of vars and funs, one level further in, can
  // read them. For an input `payload` and a var `x = 1` around `e`, the result is `using (payload
  // = context.payload) using (x = 1) e`. Without inputs or declarations the level is still made,
  // with an empty list.
  std::vector<UsingVariableAssignment*> inputs;
  for (DirectiveNode* directive : directivesOf(doc, {Kind::InputDirective})) {
    NameIdentifier* name = cast<InputDirective>(directive)->variable;
    // The key is the text of the input's name, while the assignment below reuses the name node
    // itself.
    auto* select = arena.make<BinaryOpNode>(
        grammar::ValueSelectorOpId, arena.make<VariableReferenceNode>(contextName(arena)),
        arena.make<NameNode>(arena.make<StringNode>(name->name.view()), nullptr));
    inputs.push_back(arena.make<UsingVariableAssignment>(name, arena.make<NullSafeNode>(select)));
  }
  std::vector<UsingVariableAssignment*> declarations;
  // One list for both kinds keeps vars and funs in the order they were written.
  for (DirectiveNode* directive : directivesOf(doc, {Kind::VarDirective, Kind::FunctionDirectiveNode})) {
    auto [name, value] = declaration(directive);
    declarations.push_back(arena.make<UsingVariableAssignment>(name, value));
  }
  auto* inner = arena.make<UsingNode>(arena.make<UsingVariableAssignments>(std::move(declarations)), expr);
  return arena.make<UsingNode>(arena.make<UsingVariableAssignments>(std::move(inputs)), inner);
}

FunctionParameters* contextParameter(utils::Arena& arena) {
  return arena.make<FunctionParameters>(
      std::vector<FunctionParameter*>{arena.make<FunctionParameter>(contextName(arena))});
}

// Makes `fun name(context) = body`. The body may refer to `context` freely, as the `using` levels
// do.
FunctionDirectiveNode* function(utils::Arena& arena, const char16_t* name, AstNode* body) {
  return arena.make<FunctionDirectiveNode>(arena.make<NameIdentifier>(name),
                                           arena.make<FunctionNode>(contextParameter(arena), body),
                                           CodeAnnotations{});
}

} // namespace

FunctionDirectiveNode* buildMainFunction(utils::Arena& arena, const DocumentNode& doc) {
  return function(arena, u"main", bindings(arena, doc, doc.root));
}

// The object has a member for each var and fun, then `main`. A script with `var x` and `fun f`
// gives `{x: x, f: f, main: () -> main(context)}`, where the values are references resolved by the
// bindings around the object.
FunctionDirectiveNode* buildBindFunction(utils::Arena& arena, const DocumentNode& doc) {
  NodeList members;
  for (DirectiveNode* directive : directivesOf(doc, {Kind::VarDirective, Kind::FunctionDirectiveNode})) {
    NameIdentifier* name = declaration(directive).first;
    members.push_back(arena.make<KeyValuePairNode>(
        arena.make<KeyNode>(arena.make<StringNode>(name->name.view()), nullptr, nullptr),
        arena.make<VariableReferenceNode>(name)));
  }
  // main: () -> main(context)
  auto* callMain =
      arena.make<FunctionCallNode>(arena.make<VariableReferenceNode>(arena.make<NameIdentifier>(u"main")),
                                   arena.make<FunctionCallParametersNode>(
                                       NodeList{arena.make<VariableReferenceNode>(contextName(arena))}));
  // Takes no parameters: the `context` it passes on is the one `bind` was called with, and the
  // script's body runs only when this function is called.
  auto* runMain =
      arena.make<FunctionNode>(arena.make<FunctionParameters>(std::vector<FunctionParameter*>{}), callMain);
  members.push_back(arena.make<KeyValuePairNode>(
      arena.make<KeyNode>(arena.make<StringNode>(u"main"), nullptr, nullptr), runMain));
  return function(arena, u"bind", bindings(arena, doc, arena.make<ObjectNode>(std::move(members))));
}

// Gives no result, only the messages, when parsing yields nothing or a root that is not a script.
PhaseResult<ParsingResult> mappingAsModuleNode(
    const NameIdentifier& name, const TarnelResource& resource, ParsingContext& ctx,
    const CompilationPhase<ParsingContentInput, ParsingResultWithDummyScopeNavigator>& scriptChain) {
  PhaseResult<ParsingResultWithDummyScopeNavigator> script = MappingParser::parse(scriptChain, resource, ctx);
  const auto* document = script.hasResult() ? dyn_cast<DocumentNode>(script.getResult().astNode) : nullptr;
  if (document == nullptr)
    return PhaseResult<ParsingResult>::none(script.messageCollector());

  utils::Arena& arena = ctx.arena();
  const DocumentNode& doc = *document;
  FunctionDirectiveNode* main = buildMainFunction(arena, doc);
  FunctionDirectiveNode* bind = buildBindFunction(arena, doc);
  // Inputs, vars and funs are left out because they live on inside the two functions. An output
  // directive is in none of the lists taken here, so it does not reach the module.
  std::vector<DirectiveNode*> elements =
      directivesOf(doc, {Kind::ImportDirective, Kind::NamespaceDirective, Kind::TypeDirective});
  elements.push_back(main);
  elements.push_back(bind);
  // The name is made anew from text and loader, so the caller's node does not become part of the
  // tree.
  auto* module =
      arena.make<ModuleNode>(arena.make<NameIdentifier>(name.name.view(), name.loader), std::move(elements));
  // Runs once the module is complete, since a node put into the tree later would not be covered by
  // this call.
  LocationInjectorHelper::injectPosition(arena, module, 0, &codegen::CodeGeneratorNodePrinter::instance());
  // The result keeps the script's own input and message collector, so warnings from parsing the
  // script reach whoever asked for the module.
  return PhaseResult<ParsingResult>::of(*arena.make<ParsingResult>(*script.getResult().input, *module),
                                        script.messageCollector());
}

} // namespace korvane::parser::phase::MappingToModuleAdaptor
