// Listeners of a compilation's progress: the start and end of every phase, the lookup of module
// sources, and the type helper's union and intersection resolutions. The library itself registers
// none; a host of the C++ library may, to trace or time a compilation. The listener list is fixed
// when the manager is made, so notifications read it without a lock on any thread.
#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace korvane::parser::ast {
class NameIdentifier;
}

namespace korvane::parser::phase {

class AnyCompilationPhase;
class PhaseResultBase;
struct TarnelResource;

class ParsingNotificationListener {
 public:
  virtual ~ParsingNotificationListener() = default;
  // A phase starts in the compilation named `name`.
  virtual void startPhase(const ast::NameIdentifier& name, const AnyCompilationPhase& phase) = 0;
  // That phase ended with `result`. Not sent when the phase threw.
  virtual void endPhase(const ast::NameIdentifier& name, const AnyCompilationPhase& phase,
                        const PhaseResultBase& result) = 0;
  // The module loader starts looking up the source of module `name`.
  virtual void startResolvingResource(const ast::NameIdentifier& name) = 0;
  // The lookup ended with the source found (or null).
  virtual void endResolvingResource(const ast::NameIdentifier& name, const TarnelResource* resource) = 0;
  // The type helper starts resolving a union or an intersection of types.
  virtual void startTypeResolution() = 0;
};

class ParsingNotificationManager {
 public:
  ParsingNotificationManager() = default;
  explicit ParsingNotificationManager(std::vector<std::shared_ptr<ParsingNotificationListener>> listeners)
      : listeners_(std::move(listeners)) {}

  const std::vector<std::shared_ptr<ParsingNotificationListener>>& listeners() const { return listeners_; }

  void startPhase(const ast::NameIdentifier& name, const AnyCompilationPhase& phase) const {
    for (const auto& l : listeners_)
      l->startPhase(name, phase);
  }
  void endPhase(const ast::NameIdentifier& name, const AnyCompilationPhase& phase,
                const PhaseResultBase& result) const {
    for (const auto& l : listeners_)
      l->endPhase(name, phase, result);
  }
  void startResolvingResource(const ast::NameIdentifier& name) const {
    for (const auto& l : listeners_)
      l->startResolvingResource(name);
  }
  void endResolvingResource(const ast::NameIdentifier& name, const TarnelResource* resource) const {
    for (const auto& l : listeners_)
      l->endResolvingResource(name, resource);
  }
  void startTypeResolution() const {
    for (const auto& l : listeners_)
      l->startTypeResolution();
  }

 private:
  std::vector<std::shared_ptr<ParsingNotificationListener>> listeners_;
};

} // namespace korvane::parser::phase
