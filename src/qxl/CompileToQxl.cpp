#include "parser/MappingParser.h"
#include "parser/MessageCollector.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/phase/DefaultModuleParsingPhasesManager.h"
#include "parser/phase/ParsingContext.h"
#include "parser/phase/RuntimeContext.h"
#include "qxl/CompileDriver.h"
#include "qxl/IsmeralCompiler.h"
#include "scope/ScopesNavigator.h"
#include "utils/Arena.h"

namespace korvane::qxl {

parser::phase::ParsingContext&
requestParsingContext(parser::phase::RuntimeContext& context, utils::Arena& requestArena,
                      const std::vector<utils::Text>& inputs,
                      const std::shared_ptr<const parser::phase::ParsingNotificationManager>& listeners,
                      const std::vector<parser::phase::ImplicitInputData>* implicitInputs) {
  using namespace parser::phase;
  ParsingContext& ctx = *ParsingContext::apply(requestArena, *parser::ast::NameIdentifier::ANONYMOUS_NAME(),
                                               context.moduleManager(), listeners);
  if (implicitInputs != nullptr) {
    ctx.useImplicitInputs(*implicitInputs);
    return ctx;
  }
  for (const utils::Text& name : inputs)
    ctx.addImplicitInput(ImplicitInputData{name, std::nullopt, std::nullopt}); // no type, no format
  return ctx;
}

IsmeralCompilationResult
compileToQxl(parser::phase::RuntimeContext& context, utils::Arena& requestArena, utils::Text script,
             const FunctionMappings& mappings, const std::vector<utils::Text>& inputs,
             const std::shared_ptr<const parser::phase::ParsingNotificationManager>& listeners,
             const std::vector<parser::phase::ImplicitInputData>* implicitInputs) {
  using namespace parser::phase;
  const ScriptChain* chain = context.scriptChain();
  // Every context the library hands out has both (its start-up installs them or fails).
  if (chain == nullptr || context.moduleManager() == nullptr)
    return FailureIsmeralCompilationResult(
        u"Internal compiler error: the runtime context has no module manager.");

  ParsingContext& ctx = requestParsingContext(context, requestArena, inputs, listeners, implicitInputs);

  // The script's one UTF-16 copy: the resource keeps it and the parser reads it there. Its locations
  // name the request's context ("anonymous"), not the resource, whose locator is left empty (a copy
  // of the name would be the request's one text too long to keep in place).
  auto* resource = requestArena.make<TarnelResource>(utils::Text(), std::move(script));
  const PhaseResult<ScopeGraphResult> outcome = parser::MappingParser::parse(*chain, *resource, ctx);

  // The collector decides, not the value: every error recorded, in recording order, imported
  // modules' errors included.
  const parser::MessageCollector& collector = ctx.messageCollector();
  if (collector.hasErrors())
    return FailureIsmeralCompilationResult::fromCollector(collector);
  if (!outcome.hasResult())
    return FailureIsmeralCompilationResult(
        u"Internal compiler error: the pipeline yielded no tree and no error.");
  auto* document = parser::ast::dyn_cast<parser::ast::DocumentNode>(outcome.getResult().astNode);
  if (document == nullptr)
    return FailureIsmeralCompilationResult(
        u"Internal compiler error: the script did not parse into a document.");

  // The translator resolves calls through the request's own scope graph (built by the scope phase
  // over this tree), reaching other modules through this compilation's context. Phases after the
  // scope phase may have added nodes; the translator has the node-to-scope map built again when it
  // meets a callee the map does not hold. It asks for nothing else of the graph: the indexes only
  // the phases read are let go before its text grows.
  const scope::ScopesNavigator& graph = *outcome.getResult().scope;
  if (!graph.prepared())
    graph.dropPhaseIndexes();
  // Nor does it read the script's text: it writes the offsets and the texts the nodes keep, and
  // its failures name places by offset. Every message the phases make is made by now (a failure
  // returned above). So the text, two bytes a code unit and after the tree the largest block of a
  // large request, is let go of before the output grows; the parser input over it reads an empty
  // text from here on.
  utils::Text().swap(resource->content);
  return translateScript(*document, mappings, inputs, graph);
}

} // namespace korvane::qxl
