#include "scope/ScopeContext.h"

#include <vector>

#include "parser/ast/NameIdentifier.h"

namespace korvane::scope {

using parser::ast::NameIdentifier;

namespace {

// The modules whose scope graphs this thread is asking for, outermost first. The names live at
// least as long as the requests that pushed them.
thread_local std::vector<const NameIdentifier*> inFlight;

} // namespace

ModuleScopeRequest::ModuleScopeRequest(const NameIdentifier& module) : reentered_(false) {
  for (const NameIdentifier* n : inFlight) {
    if (sameName(*n, module)) {
      reentered_ = true;
      return;
    }
  }
  inFlight.push_back(&module);
}

ModuleScopeRequest::~ModuleScopeRequest() {
  if (!reentered_)
    inFlight.pop_back();
}

const ScopesNavigator* ScopeContext::getScopeGraphForModule(const NameIdentifier& module) const {
  if (modules_ == nullptr)
    return nullptr;
  ModuleScopeRequest request(module);
  if (request.reentered())
    return nullptr;
  return modules_->scopeGraphForModule(module);
}

} // namespace korvane::scope
