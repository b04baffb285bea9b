#include "ScriptDumps.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "TestSupport.h"
#include "grammar/NodeTree.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/location/TarnelLocation.h"
#include "parser/phase/CompilationPhase.h"
#include "parser/phase/ParsingNotificationManager.h"
#include "parser/phase/ParsingResult.h"
#include "parser/phase/RuntimeContext.h"
#include "qxl/CompileDriver.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"
#include "ts/ReferenceTypes.h"
#include "ts/ScopeGraphTypeReferenceResolver.h"
#include "utils/Arena.h"
#include "utils/TarnelTypeEmitter.h"

namespace korvane::test {

namespace {

using parser::phase::AnyCompilationPhase;
using parser::phase::ParsingResult;
using parser::phase::ParsingResultWithDummyScopeNavigator;
using parser::phase::PhaseResultBase;
using parser::phase::PhaseYielding;
using parser::phase::ScopeGraphResult;

// The value a phase of the script chain yielded: each yields its tree in one of three result forms.
const ParsingResult* valueOf(const AnyCompilationPhase& phase, const PhaseResultBase& result) {
  if (const auto* p = dynamic_cast<const PhaseYielding<ScopeGraphResult>*>(&phase))
    return p->resultOf(result).resultOrNull();
  if (const auto* p = dynamic_cast<const PhaseYielding<ParsingResultWithDummyScopeNavigator>*>(&phase))
    return p->resultOf(result).resultOrNull();
  if (const auto* p = dynamic_cast<const PhaseYielding<ParsingResult>*>(&phase))
    return p->resultOf(result).resultOrNull();
  return nullptr;
}

// The scope graph a result carries for its tree: the final one, else the provisional one.
const scope::ScopesNavigator* graphOf(const ParsingResult& result) {
  if (const auto* scoped = dynamic_cast<const ScopeGraphResult*>(&result))
    return scoped->scope;
  if (const auto* canonical = dynamic_cast<const ParsingResultWithDummyScopeNavigator*>(&result))
    return canonical->dummyScopesNavigator;
  return nullptr;
}

// "@start-end" of a node's own location; nothing for a node without one (an injected node). Reads
// the offsets without making a location object, so nodes of published modules are left alone.
std::string where(const parser::ast::AstNode& node) {
  if (!node.hasStoredLocation())
    return "";
  parser::location::TarnelLocation scratch;
  const parser::location::TarnelLocation& at = node.peekLocation(scratch);
  return "@" + std::to_string(at.startPosition.index()) + "-" + std::to_string(at.endPosition.index());
}

// A scope on a line of its own, indented two blanks per level, then its imports, its declarations
// and its references, each reference with the declaration it resolves to; then its children.
void appendScope(std::string& out, const scope::VariableScope& scope, size_t depth) {
  const std::string indent(2 * depth, ' ');
  out += indent + u8(scope.toString()) + "\n";
  for (const auto& [directive, module] : scope.importedModules())
    out +=
        indent + "  imports " + (module != nullptr ? u8(module->toString()) : std::string("nothing")) + "\n";
  for (const parser::ast::NameIdentifier* name : scope.declarations())
    out += indent + "  declares " + u8(name->name) + where(*name) + "\n";
  for (size_t i = 0; i < scope.references().size(); ++i) {
    const parser::ast::NameIdentifier& name = *scope.references()[i];
    out += indent + "  refers " + u8(name.name) + where(name);
    if (scope.isListedInImport(i)) {
      out += " (listed in an import)\n";
      continue;
    }
    const std::optional<scope::Reference> target = scope.resolveVariable(name);
    out += " -> " + (target ? u8(target->toString()) : std::string("unresolved")) + "\n";
  }
  for (const scope::VariableScope* child : scope.children())
    appendScope(out, *child, depth + 1);
}

std::string scopesText(const ParsingResult& result) {
  const scope::ScopesNavigator* graph = graphOf(result);
  if (graph == nullptr)
    return "no scope graph stands for the tree after this phase";
  std::string out;
  appendScope(out, graph->rootScope(), 0);
  out.pop_back();
  return out;
}

// The type a name declared at the root of the tree (or brought in by its imports) stands for, as
// the scope graph's type reference resolver makes it,
// printed with its metadata; a reference is followed by "= " and the type its chain ends in.
std::string typeText(const ParsingResult& result, const std::string& name) {
  const scope::ScopesNavigator* graph = graphOf(result);
  if (graph == nullptr)
    return "no scope graph stands for the tree after this phase";
  parser::ast::NameIdentifier typeName(u16(name));
  const std::optional<scope::Reference> declared = graph->rootScope().resolveVariable(typeName);
  ts::TarnelType* type =
      declared ? ts::referenceResolverOf(*graph).resolveReference(*declared, nullptr) : nullptr;
  if (type == nullptr)
    return "no type named " + name;
  std::string out = u8(utils::TarnelTypeEmitter::toString(*type, false, false, false));
  // A reference prints as written; what it stands for follows.
  if (ts::isa<ts::ReferenceType>(type)) {
    const ts::TarnelType* target = ts::resolveReferenceChain(type);
    out += "\n= " + (target != nullptr ? u8(utils::TarnelTypeEmitter::toString(*target, false, false, false))
                                       : std::string("an alias cycle"));
  }
  return out;
}

std::string dumpText(const ScriptDump& dump, const ParsingResult* result) {
  if (result == nullptr)
    return "the phase " + dump.phase + " yielded no tree";
  try {
    if (dump.kind == ScriptDump::Kind::Tree)
      return nodeOutline(result->astNode);
    if (dump.kind == ScriptDump::Kind::Scopes)
      return scopesText(*result);
    return typeText(*result, dump.subject);
  } catch (...) {
    return "the dump failed: " + u8(qxl::currentExceptionMessage());
  }
}

// Takes each dump of a case when the script's phase it names ends, and records the names of the
// script's phases as they end. Phases of the modules the script loads (their contexts carry the
// module's name) and the chains that join phases (they have no name) are passed by.
class DumpListener final : public parser::phase::ParsingNotificationListener {
 public:
  explicit DumpListener(std::vector<ScriptDump> dumps)
      : dumps_(std::move(dumps)), texts_(dumps_.size()), taken_(dumps_.size(), false) {}

  void startPhase(const parser::ast::NameIdentifier&, const AnyCompilationPhase&) override {}
  void endPhase(const parser::ast::NameIdentifier& unit, const AnyCompilationPhase& phase,
                const PhaseResultBase& result) override {
    if (unit.name != parser::ast::NameIdentifier::ANONYMOUS_NAME()->name)
      return;
    const std::string_view name = phase.phaseName();
    if (name.empty())
      return;
    ran_.emplace_back(name);
    for (size_t i = 0; i < dumps_.size(); ++i) {
      if (taken_[i] || dumps_[i].phase != name)
        continue;
      texts_[i] = dumpText(dumps_[i], valueOf(phase, result));
      taken_[i] = true;
    }
  }
  void startResolvingResource(const parser::ast::NameIdentifier&) override {}
  void endResolvingResource(const parser::ast::NameIdentifier&,
                            const parser::phase::TarnelResource*) override {}
  void startTypeResolution() override {}

  const std::vector<std::string>& ran() const { return ran_; }
  // The texts, with what became of the dumps that were not taken.
  std::vector<std::string> texts(const std::vector<std::string>& phaseNames) const {
    std::vector<std::string> out = texts_;
    for (size_t i = 0; i < dumps_.size(); ++i) {
      if (taken_[i])
        continue;
      if (std::find(phaseNames.begin(), phaseNames.end(), dumps_[i].phase) != phaseNames.end()) {
        out[i] = "the chain stopped before " + dumps_[i].phase;
        continue;
      }
      out[i] = "no phase of the script chain is named " + dumps_[i].phase + "; they are:";
      for (const std::string& name : phaseNames)
        out[i] += " " + name;
    }
    return out;
  }

 private:
  std::vector<ScriptDump> dumps_;
  std::vector<std::string> texts_;
  std::vector<bool> taken_;
  std::vector<std::string> ran_;
};

// The runtime context of the requests that take dumps, for the life of the process: a module a
// request loads first keeps that request's listener with its context (which is why each listener
// owns what it reads).
parser::phase::RuntimeContext& dumpContext() {
  static parser::phase::RuntimeContext* const context = new parser::phase::RuntimeContext();
  return *context;
}

// Runs the case's request with the listener.
void runWith(const ScriptCase& c, const std::shared_ptr<DumpListener>& listener) {
  auto listeners = std::make_shared<const parser::phase::ParsingNotificationManager>(
      std::vector<std::shared_ptr<parser::phase::ParsingNotificationListener>>{listener});
  utils::Arena requestArena;
  qxl::getIsmeralCompilationResult(dumpContext(), requestArena, c.script.c_str(), c.mappings.c_str(),
                                   c.inputs.c_str(), qxl::IsmeralCompilationResult::ErrorTexts::FirstOnly,
                                   listeners);
}

} // namespace

const std::vector<std::string>& scriptPhaseNames() {
  static const std::vector<std::string> names = [] {
    auto listener = std::make_shared<DumpListener>(std::vector<ScriptDump>{});
    ScriptCase one;
    one.script = "1";
    one.mappings = ",";
    runWith(one, listener);
    return listener->ran();
  }();
  return names;
}

std::vector<std::string> scriptDumps(const ScriptCase& c) {
  const std::vector<std::string>& phaseNames = scriptPhaseNames();
  auto listener = std::make_shared<DumpListener>(c.dumps);
  runWith(c, listener);
  return listener->texts(phaseNames);
}

} // namespace korvane::test
