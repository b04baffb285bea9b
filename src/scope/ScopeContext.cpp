#include "scope/ScopeContext.h"

#include "parser/ast/NameIdentifier.h"

namespace korvane::scope {

using parser::ast::NameIdentifier;

namespace {

// The innermost request of this thread; each links to the one it is made inside, so the chain
// names the modules whose scope graphs the thread is asking for.
thread_local const ModuleScopeRequest* innermost = nullptr;

} // namespace

ModuleScopeRequest::ModuleScopeRequest(const NameIdentifier& module)
    : module_(&module), outer_(innermost), reentered_(false) {
  for (const ModuleScopeRequest* r = outer_; r != nullptr; r = r->outer_) {
    if (sameName(*r->module_, module)) {
      reentered_ = true;
      return;
    }
  }
  innermost = this;
}

ModuleScopeRequest::~ModuleScopeRequest() {
  if (!reentered_)
    innermost = outer_;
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
