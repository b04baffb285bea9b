/*
 * Does all its work in the constructor: converts the host's type texts, parses the script, builds
 * the type graph and propagates it once, then flattens the collected messages into plain offsets
 * and texts. A failure inside that chain becomes text in failure_ instead of leaving the
 * constructor. The queries by snippet go through nodeOf, which turns a piece of text into offsets
 * and then into a graph node. messagesOf filters the recorded messages by such a node's range.
 * Nodes and graph are handed out as raw pointers and are to be used while the run is alive.
 */
#include "ts/TypeCheckHarness.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "parser/Message.h"
#include "parser/MappingParser.h"
#include "parser/MessageCollector.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/phase/ParsingContext.h"
#include "parser/phase/ParsingResult.h"
#include "parser/phase/RuntimeContext.h"
#include "qxl/CompileDriver.h"
#include "scope/ScopesNavigator.h"
#include "ts/FunctionSubGraphs.h"
#include "ts/NodeBaseMessageCollector.h"
#include "ts/TarnelTypePropagator.h"
#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TypeGraph.h"
#include "ts/TypeLimits.h"
#include "ts/TypeNode.h"
#include "ts/TypeStore.h"
#include "ts/TypeTextSupport.h"
#include "utils/DataGraphDotEmitter.h"
#include "utils/TarnelTypeEmitter.h"

namespace korvane::test {

parser::phase::RuntimeContext& TypeCheckRun::sharedContext() {
  // Initialised once even when several threads arrive together, as the language guarantees for a
  // local static. It is never deleted, so no destructor of the context runs at process exit.
  static parser::phase::RuntimeContext* const context = new parser::phase::RuntimeContext();
  return *context;
}

// The two early returns for a rejected script leave the constructor altogether, so messages_ stays
// empty and graph_ null. An exception caught by the outer handlers still reaches the last loop,
// which keeps what the collector held by then.
TypeCheckRun::TypeCheckRun(std::string script, const HostTypes& host, parser::phase::RuntimeContext& context,
                           ts::TypeGraphBuilder::ResolverSelection selection)
    : script_(std::move(script)), arena_(std::make_unique<utils::Arena>()),
      collector_(std::make_unique<ts::NodeBaseMessageCollector>()) {
  // The host's types, converted before the request's store opens (their own store stays open
  // for the run's lifetime).
  std::vector<std::string> texts;
  for (const auto& [name, type] : host.inputs)
    if (!type.empty())
      texts.push_back(type);
  if (!host.expectedOutput.empty())
    texts.push_back(host.expectedOutput);
  // Without type texts hostTypes_ stays null. The typeOf calls below test the same strings for
  // emptiness first, so they never reach the null pointer.
  if (!texts.empty())
    hostTypes_ = std::make_unique<TypeTexts>(texts);

  // The store works on arena_, which is declared before it and so is destroyed after it. The scope
  // keeps it open until the constructor ends, including the loop that turns messages into text.
  store_ = std::make_unique<ts::TypeStore>(*arena_);
  ts::TypeStoreScope open(*store_);
  try {
    // An input without a type is still listed in both vectors: {"payload", ""} gives the parser
    // the name and the builder the name with a null type, so the script may refer to it.
    std::vector<utils::Text> names;
    ts::TypeGraphBuilder::InputTypes inputs;
    for (const auto& [name, type] : host.inputs) {
      names.push_back(u16(name));
      inputs.emplace_back(u16(name), type.empty() ? nullptr : hostTypes_->typeOf(type));
    }
    ts::TarnelType* expected =
        host.expectedOutput.empty() ? nullptr : hostTypes_->typeOf(host.expectedOutput);

    parser::phase::ParsingContext& ctx = qxl::requestParsingContext(context, *arena_, names);
    const auto* resource =
        arena_->make<parser::phase::TarnelResource>(ctx.nameIdentifier().name, u16(script_));
    // Optional so that the result can be made inside the inner try and read after it. That try
    // keeps a throwing parse apart from later exceptions: both ways of rejecting a script start
    // with "the script does not compile", the prefix by which the test over the script cases skips
    // a script.
    std::optional<parser::phase::PhaseResult<parser::phase::ScopeGraphResult>> chained;
    try {
      chained.emplace(parser::MappingParser::parse(*context.scriptChain(), *resource, ctx));
    } catch (const std::exception& error) {
      failure_ = std::string("the script does not compile\n") + error.what();
      return;
    }
    const auto& outcome = *chained;
    // Either condition rejects the script: recorded errors count even if a result exists, and a
    // missing result counts even without an error.
    if (ctx.messageCollector().hasErrors() || !outcome.hasResult()) {
      failure_ = "the script does not compile";
      for (const auto& entry : ctx.messageCollector().errorMessages())
        failure_ += "\n" + u8(entry.second->message());
      return;
    }
    const parser::phase::ScopeGraphResult& scoped = outcome.getResult();
    const auto* document = parser::ast::cast<parser::ast::DocumentNode>(scoped.astNode);

    ts::TypeGraphBuilder builder(*arena_, ctx, *scoped.scope, nullptr, std::move(inputs), expected,
                                 selection);
    // Assigned before propagation: if the propagator throws, ok() is false but the graph can still
    // be searched and dumped. If build throws, graph_ stays null.
    graph_ = builder.build(*document);
    ts::FunctionSubGraphs subGraphs(*arena_);
    ts::TarnelTypeResolutionContext resolution(graph_, &subGraphs);
    ts::TarnelTypePropagator propagator(resolution);
    propagator.run(*graph_, scoped.scope, &ctx, *collector_);
  } catch (const ts::TypeInternalError& error) {
    failure_ = std::string("TypeInternalError: ") + error.what();
  } catch (const ts::TypeLimitExceeded& limit) {
    failure_ = "TypeLimitExceeded: " + u8(limit.text());
  } catch (const std::exception& other) {
    failure_ = std::string("exception: ") + other.what();
  }
  // The messages as texts now: their locations and messages need not outlive the run's store.
  for (bool errors : {true, false})
    for (const auto& entry : errors ? collector_->nodeErrors() : collector_->nodeWarnings())
      messages_.push_back({errors, entry.location->startPosition.index(), entry.location->endPosition.index(),
                           u8(entry.message->message())});
}

// Defined here because the header only forward-declares types held by unique_ptr, whose deletion
// needs them complete.
TypeCheckRun::~TypeCheckRun() = default;

// In `var x = "a"`, a line break, `---`, a line break and `x`, the second `x` is found at 16 and
// matches a node spanning 16 to 17, not the declared name at 4.
const ts::TypeNode* TypeCheckRun::nodeOf(const std::string& snippet, int occurrence) const {
  if (graph_ == nullptr)
    return nullptr;
  size_t at = std::string::npos;
  for (int i = 0; i < occurrence; ++i) {
    // Resumes one character after the last hit, so overlapping appearances count: "aa" appears
    // twice in "aaa", at 0 and 1.
    at = script_.find(snippet, at == std::string::npos ? 0 : at + 1);
    if (at == std::string::npos)
      return nullptr;
  }
  // Offsets count UTF-16 code units: the tests' scripts are ASCII.
  const auto start = static_cast<int32_t>(at);
  const auto end = static_cast<int32_t>(at + snippet.size());
  for (const ts::TypeNode* node : graph_->nodes()) {
    int32_t nodeStart = 0;
    int32_t nodeEnd = 0;
    const parser::ast::AstNode* ast = node->astNode();
    // A node that neither stores a location nor can give its offsets is passed over before
    // location() is asked.
    if (ast->hasStoredLocation() || ast->locationOffsets(nodeStart, nodeEnd)) {
      const parser::location::TarnelLocation& location = ast->location();
      if (location.startPosition.index() == start && location.endPosition.index() == end)
        return node;
    }
  }
  return nullptr;
}

std::string TypeCheckRun::typeOf(const std::string& snippet, int occurrence) const {
  const ts::TypeNode* node = nodeOf(snippet, occurrence);
  if (node == nullptr) {
    // Marks the test as failed without stopping it. The run's failure text is added because a run
    // that ended before its graph was built has no nodes to find.
    ADD_FAILURE() << "no node for `" << snippet << "` (" << occurrence << ") in\n"
                  << script_ << "\n"
                  << failure_;
    return "no node";
  }
  if (node->incomingType() == nullptr)
    return "none";
  utils::TarnelTypeEmitter emitter(utils::TarnelTypeEmitter::MESSAGE_CONFIG);
  return u8(emitter.toString(*node->incomingType(), false));
}

std::vector<std::string> TypeCheckRun::messagesOf(bool errors, const parser::ast::AstNode* node) const {
  std::vector<std::string> out;
  for (const Recorded& message : messages_) {
    if (message.error != errors)
      continue;
    if (node != nullptr) {
      const parser::location::TarnelLocation& at = node->location();
      // Containment, not equality: an error at 16-20 is reported for the node 16-20 and for a node
      // enclosing it, but not for one at 4-5.
      if (message.start < at.startPosition.index() || message.end > at.endPosition.index())
        continue;
    }
    out.push_back(std::to_string(message.start) + "-" + std::to_string(message.end) + ": " + message.text);
  }
  return out;
}

std::vector<std::string> TypeCheckRun::errorsOf(const std::string& snippet, int occurrence) const {
  const ts::TypeNode* node = nodeOf(snippet, occurrence);
  if (node == nullptr) {
    // Recorded as a test failure because the empty list alone would read as "no errors here".
    ADD_FAILURE() << "no node for `" << snippet << "`";
    return {};
  }
  return messagesOf(true, node->astNode());
}

std::vector<std::string> TypeCheckRun::warningsOf(const std::string& snippet, int occurrence) const {
  const ts::TypeNode* node = nodeOf(snippet, occurrence);
  if (node == nullptr) {
    ADD_FAILURE() << "no node for `" << snippet << "`";
    return {};
  }
  return messagesOf(false, node->astNode());
}

std::vector<std::string> TypeCheckRun::errors() const {
  return messagesOf(true, nullptr);
}
std::vector<std::string> TypeCheckRun::warnings() const {
  return messagesOf(false, nullptr);
}

std::string TypeCheckRun::dot() const {
  return graph_ != nullptr ? u8(utils::DataGraphDotEmitter::toDot(*graph_)) : "";
}

} // namespace korvane::test
