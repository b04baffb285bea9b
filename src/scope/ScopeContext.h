// What the scope graph needs of the compilation it belongs to: the name of the module being
// compiled ("anonymous" for a script) and a way to obtain the scope graphs of other modules.
#pragma once

namespace korvane::parser::ast {
class NameIdentifier;
}

namespace korvane::scope {

class ScopesNavigator;

// Supplies the scope graphs of modules. The module manager implements it (loading, parsing and
// scoping a module on its first request and caching it for the life of the runtime context).
// Implementations are called from every thread that resolves through a shared module scope, so
// they must be safe to call concurrently.
class ModuleScopeProvider {
 public:
  virtual ~ModuleScopeProvider() = default;
  // The scopes navigator of the named module (equal names: same text and loader), or null when the
  // module does not exist or failed to compile. Never throws for a missing or failing module. The
  // name node is only guaranteed to live during the call: an implementation that keeps it as a key
  // keeps a copy.
  virtual const ScopesNavigator* scopeGraphForModule(const parser::ast::NameIdentifier& module) = 0;
};

// The compilation a scope tree belongs to. Every scope of one tree carries the same context; it
// must outlive the scopes (a request's context lives in the request, a module's in the module
// cache).
class ScopeContext {
 public:
  // `modules` may be null: no other module can then be reached.
  ScopeContext(const parser::ast::NameIdentifier& nameIdentifier, ModuleScopeProvider* modules)
      : nameIdentifier_(&nameIdentifier), modules_(modules) {}

  // The name of the module being compiled; own fully qualified names are built on it.
  const parser::ast::NameIdentifier& nameIdentifier() const { return *nameIdentifier_; }

  // The module's scope graph, or null. Asking for a module whose graph this thread is already
  // asking for (two modules that need each other's scope graph while being built) answers null
  // instead of recursing without end.
  const ScopesNavigator* getScopeGraphForModule(const parser::ast::NameIdentifier& module) const;

  // Asks `modules` from now on. For a graph handed from one compilation to another of the same
  // name before it is shared (see ScopesNavigator::moveTo); not thread-safe.
  void askThrough(ModuleScopeProvider* modules) const { modules_ = modules; }

 private:
  const parser::ast::NameIdentifier* nameIdentifier_;
  mutable ModuleScopeProvider* modules_;
};

// Marks, for the calling thread, that the scope graph of a module is being asked for. The scope
// graph takes one around every call of its provider; a module manager that builds graphs on other
// paths can take one too, so that a cycle through either path is cut.
class ModuleScopeRequest {
 public:
  explicit ModuleScopeRequest(const parser::ast::NameIdentifier& module);
  ~ModuleScopeRequest();
  ModuleScopeRequest(const ModuleScopeRequest&) = delete;
  ModuleScopeRequest& operator=(const ModuleScopeRequest&) = delete;

  // True when an enclosing request of this thread already asks for the same module.
  bool reentered() const { return reentered_; }

 private:
  const parser::ast::NameIdentifier* module_;
  const ModuleScopeRequest* outer_; // the request this one is made inside, or null
  bool reentered_;
};

} // namespace korvane::scope
