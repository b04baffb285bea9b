/*
 * Carries the state that compiling one module needs, from its name and importers to its collector,
 * implicit inputs and annotation processors. apply makes the root context; child and
 * withMessageCollector derive others, building a new object in an arena and letting copyElements
 * transfer what the constructor does not take. The importers list grows by one name per child and
 * is what the cycle tests read. Requests for another module's scope graph go to the shared
 * manager, and the messages that come back are merged here unless the context is sealed.
 */
#include "parser/phase/ParsingContext.h"

#include "parser/MessageCollector.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/phase/AnnotationProcessorPhases.h"
#include "parser/phase/AnnotationScopePhases.h"
#include "parser/phase/ModuleParsingPhasesManager.h"
#include "parser/phase/ParsingNotificationManager.h"
#include "parser/phase/ParsingResult.h"
#include "parser/phase/StreamingCapableVariableMarkerPhase.h"
#include "parser/phase/TailRecursiveMarkerPhase.h"
#include "ts/TypeHelper.h"
#include "utils/Arena.h"

namespace korvane::parser::phase {

const DefaultParsingContextSettings& DefaultParsingContextSettings::instance() {
  static const DefaultParsingContextSettings settings;
  return settings;
}

bool ImplicitInputData::operator==(const ImplicitInputData& other) const {
  if (name != other.name || mimeType != other.mimeType || wtype.has_value() != other.wtype.has_value())
    return false;
  // At this point either both sides have a type or neither has, so the dereference is valid; two
  // inputs without a type are equal on name and MIME type alone.
  return !wtype || wtype->equals(*other.wtype);
}

namespace {

// A name of the core module, "zr::Core::<segment>", given whole: shared for the life of the
// process and never destroyed; its text is the literal, so nothing else is allocated for it.
const ast::NameIdentifier* coreName(const char16_t* qualified) {
  return new ast::NameIdentifier(utils::ArenaText::borrowed(qualified));
}

// The manager of every root context: without listeners it never changes, so all requests on all
// threads share it. The pointer owns nothing (an alias of an empty owner) and the manager is never
// destroyed: copying the pointer from context to context touches no reference count that threads
// would contend for.
const std::shared_ptr<const ParsingNotificationManager>& silentNotificationManager() {
  static const std::shared_ptr<const ParsingNotificationManager> silent(std::shared_ptr<const void>(),
                                                                        new ParsingNotificationManager());
  return silent;
}

// The processors every context starts with, registered once: a context's tables read them in place
// until it registers one of its own.
struct InitialProcessors {
  AnnotationProcessorTable scopePhase;
  AnnotationProcessorTable canonicalPhase;

  InitialProcessors() {
    static const ast::NameIdentifier* const since = coreName(u"zr::Core::Since");
    static const ast::NameIdentifier* const labels = coreName(u"zr::Core::Labels");
    static const ast::NameIdentifier* const tailRec = coreName(u"zr::Core::TailRec");
    static const ast::NameIdentifier* const streamCapable = coreName(u"zr::Core::StreamCapable");
    scopePhase.put(*since, SinceAnnotationProcessor::instance());
    scopePhase.put(*tailRec, TailRecValidatorAnnotationProcessor::instance());
    scopePhase.put(*streamCapable, StreamValidatorAnnotationProcessor::instance());
    canonicalPhase.put(*labels, LabelsAnnotationProcessor::instance());
    canonicalPhase.put(*ast::NameIdentifier::INTERNAL_ANNOTATION(), InternalAnnotationProcessor::instance());
  }

  // The first context made fills both tables while other threads wait for the static's
  // initialisation; afterwards they are reached through a const reference, so reading them takes
  // no lock.
  static const InitialProcessors& instance() {
    static const InitialProcessors processors;
    return processors;
  }
};
} // namespace

ParsingContext* ParsingContext::apply(utils::Arena& arena, const ast::NameIdentifier& name,
                                      ModuleParsingPhasesManager* manager,
                                      std::shared_ptr<const ParsingNotificationManager> listeners) {
  return arena.make<ParsingContext>(arena, name, *arena.make<MessageCollector>(), manager,
                                    std::vector<const ast::NameIdentifier*>{}, DEFAULT_STRICT_MODE,
                                    DEFAULT_ERROR_TRACE, DEFAULT_ATTACH_DOCUMENTATION,
                                    listeners ? std::move(listeners) : silentNotificationManager(),
                                    std::nullopt, DefaultParsingContextSettings::instance());
}

// The name, collector, manager and settings are kept by address, so they must outlive the context.
// typeHelper_ reads the member notificationManager_ because the parameter may have been moved from
// by then, which relies on notificationManager_ being declared before typeHelper_ in the class.
ParsingContext::ParsingContext(utils::Arena& arena, const ast::NameIdentifier& nameIdentifier,
                               MessageCollector& messageCollector,
                               ModuleParsingPhasesManager* moduleParserManager,
                               const std::vector<const ast::NameIdentifier*>& importers, bool strictMode,
                               int32_t errorTrace, bool attachDocumentation,
                               std::shared_ptr<const ParsingNotificationManager> notificationManager,
                               std::optional<versioncheck::SVersion> languageLevel,
                               const BaseParsingContextSettings& settings)
    : arena_(arena), nameIdentifier_(&nameIdentifier), messageCollector_(&messageCollector),
      moduleParserManager_(moduleParserManager), strictMode_(strictMode), errorTrace_(errorTrace),
      attachDocumentation_(attachDocumentation),
      notificationManager_(notificationManager ? std::move(notificationManager)
                                               : silentNotificationManager()),
      // Without listeners the shared helper behaves exactly as one of this context's own would.
      typeHelper_(notificationManager_->listeners().empty()
                      ? &ts::TypeHelper::instance()
                      : arena.make<ts::TypeHelper>(notificationManager_)),
      languageLevel_(languageLevel), settings_(&settings) {
  // The names are cloned into this context's arena, so the list does not depend on the arenas of
  // the importing contexts.
  importers_.reserve(importers.size());
  for (const ast::NameIdentifier* name : importers)
    importers_.push_back(name->doClone(arena));
  // The processors of the language's own annotations; the parsing-stage table starts empty.
  const InitialProcessors& initial = InitialProcessors::instance();
  scopePhaseAnnotationProcessors_.startFrom(initial.scopePhase);
  canonicalPhaseAnnotationProcessorFor_.startFrom(initial.canonicalPhase);
}

ParsingContext::~ParsingContext() = default;

const std::vector<utils::Text>& ParsingContext::coreImport() {
  static const std::vector<utils::Text> imports{utils::Text(CORE_MODULE)};
  return imports;
}

ParsingContext& ParsingContext::addImplicitInput(ImplicitInputData input) {
  // A request names a few inputs: room for them at the first, instead of a move per doubling.
  constexpr size_t kInputsAtFirst = 4;
  // A list lent through useImplicitInputs is copied before the first addition, so the lender's
  // list stays as it was: after lending two inputs, adding one leaves the lender with two and this
  // context with three.
  if (implicitInput_ != &ownImplicitInput_) {
    ownImplicitInput_ = *implicitInput_;
    implicitInput_ = &ownImplicitInput_;
  }
  if (ownImplicitInput_.empty())
    ownImplicitInput_.reserve(kInputsAtFirst);
  ownImplicitInput_.push_back(std::move(input));
  return *this;
}

// Borrows the list instead of copying it: inputs must stay alive and in place until another list
// is set or addImplicitInput makes its copy.
ParsingContext& ParsingContext::useImplicitInputs(const std::vector<ImplicitInputData>& inputs) {
  ownImplicitInput_.clear();
  implicitInput_ = &inputs;
  return *this;
}

ParsingContext& ParsingContext::setExpectedOutputType(std::optional<ts::HeldType> type) {
  expectedOutputType_ = std::move(type);
  return *this;
}

// Puts this context's own name in front of its importers, nearest first: when A imports B and B
// imports C, the context of C gets B, A. The collector is new, so the child's messages reach this
// context only through a later merge.
ParsingContext* ParsingContext::child(const ast::NameIdentifier& name, utils::Arena& arena) const {
  std::vector<const ast::NameIdentifier*> importers;
  importers.reserve(importers_.size() + 1);
  importers.push_back(nameIdentifier_);
  importers.insert(importers.end(), importers_.begin(), importers_.end());
  ParsingContext* result = arena.make<ParsingContext>(
      arena, name, *arena.make<MessageCollector>(), moduleParserManager_, importers, strictMode_, errorTrace_,
      attachDocumentation_, notificationManager_, languageLevel_, *settings_);
  copyElements(*result);
  return result;
}

// Name and importers stay as they are because the module is the same; adding the name to the
// importers, as child does, would make detectCircularImport report the module as its own ancestor.
ParsingContext* ParsingContext::withMessageCollector(MessageCollector& collector, utils::Arena& arena) const {
  ParsingContext* result = arena.make<ParsingContext>(
      arena, *nameIdentifier_, collector, moduleParserManager_, importers_, strictMode_, errorTrace_,
      attachDocumentation_, notificationManager_, languageLevel_, *settings_);
  copyElements(*result);
  return result;
}

// Carries over the state the constructor has no parameter for; a new field of that kind must be
// added here, or derived contexts fall back to its default.
void ParsingContext::copyElements(ParsingContext& target) const {
  target.implicitImports_ = implicitImports_;
  // A copy of its own: the target may outlive a list lent to this context.
  target.ownImplicitInput_ = *implicitInput_;
  target.implicitInput_ = &target.ownImplicitInput_;
  target.expectedOutputType_ = expectedOutputType_;
  target.implicitOutputMimeType_ = implicitOutputMimeType_;
  target.commonSubExpressionElimination_ = commonSubExpressionElimination_;
  for (const auto& entry : parsingPhaseAnnotationProcessorFor_.entries())
    target.parsingPhaseAnnotationProcessorFor_.put(*entry.name, *entry.processor);
  for (const auto& entry : scopePhaseAnnotationProcessors_.entries())
    target.scopePhaseAnnotationProcessors_.put(*entry.name, *entry.processor);
  for (const auto& entry : canonicalPhaseAnnotationProcessorFor_.entries())
    target.canonicalPhaseAnnotationProcessorFor_.put(*entry.name, *entry.processor);
}

utils::Text ParsingContext::toString() const {
  return u"ParsingContext(" + nameIdentifier_->name.str() + u")";
}

// The context's own name is not compared: a module that imports itself is caught in the child
// context, whose importers begin with that name.
bool ParsingContext::detectCircularImport(const ast::NameIdentifier& name) const {
  for (const ast::NameIdentifier* importer : importers_)
    if (sameName(*importer, name))
      return true;
  return false;
}

// Starts at this context's name and stops at the first importer that matches. When A imports B and
// B imports A, the context of the second A has the importers B, A, and the path is A, B, A.
// Without a match the whole chain is returned.
std::vector<const ast::NameIdentifier*>
ParsingContext::getCircularImport(const ast::NameIdentifier& name) const {
  std::vector<const ast::NameIdentifier*> path{nameIdentifier_};
  for (const ast::NameIdentifier* importer : importers_) {
    path.push_back(importer);
    if (sameName(*importer, name))
      break;
  }
  return path;
}

PhaseResult<ScopeGraphResult> ParsingContext::getScopeGraphForModule(const ast::NameIdentifier& name) {
  if (moduleParserManager_ == nullptr)
    return PhaseResult<ScopeGraphResult>::none(messageCollector_);
  std::optional<PhaseResult<ScopeGraphResult>> outcome = moduleParserManager_->scopeCheckModule(name, *this);
  if (!outcome)
    return PhaseResult<ScopeGraphResult>::none(messageCollector_);
  // A sealed context leaves its collector unchanged, though the caller still gets the outcome. The
  // pointer test keeps a collector from being merged with itself.
  if (!sealed_ && outcome->messageCollector() != nullptr &&
      outcome->messageCollector() != messageCollector_) {
    // Taken only after scopeCheckModule has returned, so a long load does not hold it; threads
    // asking through this context merge one at a time.
    std::lock_guard<std::mutex> guard(collectorLock_);
    messageCollector_->mergeWith(*outcome->messageCollector());
  }
  return *outcome;
}

// Asking for the graph also merges the module's messages, as in the call it wraps. Null stands
// alike for no manager, an unknown module and a failed one.
const scope::ScopesNavigator* ParsingContext::scopeGraphForModule(const ast::NameIdentifier& module) {
  PhaseResult<ScopeGraphResult> outcome = getScopeGraphForModule(module);
  return outcome.hasResult() ? outcome.getResult().scope : nullptr;
}

const AnnotationProcessor*
ParsingContext::parsingPhaseAnnotationProcessorFor(const ast::NameIdentifier& name) const {
  // Only the local text of the name reaches the table, so two names that agree in it find the same
  // processor.
  return parsingPhaseAnnotationProcessorFor_.find(name.localNameText());
}

} // namespace korvane::parser::phase
