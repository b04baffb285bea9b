// The context handed to type operations that may need to know where they run: the root type
// graph (none for the contexts the type-reference resolution makes) and a stack of executor
// frames. The current frame names the propagator, scopes navigator, parsing context and per-node
// message collector in force; error and warning record there.
//
// The type graph, its propagators and its vertices belong to the type-graph inference; the type
// model holds them as opaque handles. A context lives as long as the operation that made it and
// belongs to its thread.
#pragma once

#include <vector>

#include "ts/TarnelType.h"

namespace korvane::parser {
class Message;
}
namespace korvane::scope {
class ScopesNavigator;
}

namespace korvane::ts {

class TypeGraph;
class BaseTarnelTypePropagator;
class NodeBaseMessageCollector;
class TypeNode;
class DynamicReturnType;
class TypeHelperProvider;
class TarnelTypeResolutionContext;

// One executor frame; fixed once pushed.
struct TarnelTypeResolutionContextValues {
  const TypeGraph* tg;
  BaseTarnelTypePropagator* bwtp;
  const scope::ScopesNavigator* sn;
  TypeHelperProvider* pc; // the parsing context
  NodeBaseMessageCollector* nbmc;

  bool operator==(const TarnelTypeResolutionContextValues& o) const {
    return tg == o.tg && bwtp == o.bwtp && sn == o.sn && pc == o.pc && nbmc == o.nbmc;
  }
  // "TarnelTypeResolutionContextValues(" and the texts of the five fields, separated by ",", then
  // ")"; an absent field is "null".
  utils::Text toString() const;
};

// The type sub-graphs of the function literals behind dynamic return types: the body typed for
// given parameter types (in order). A run of the type graph owns one and hands it to its context;
// the type model only passes requests on. Null when there is none.
class FunctionSubGraphProvider {
 public:
  virtual const TypeGraph* functionSubGraphFor(const DynamicReturnType& function,
                                               const TypeList& parameterTypes,
                                               TarnelTypeResolutionContext& context) = 0;

 protected:
  FunctionSubGraphProvider() = default;
  ~FunctionSubGraphProvider() = default;
};

class TarnelTypeResolutionContext {
 public:
  explicit TarnelTypeResolutionContext(const TypeGraph* rootGraph = nullptr,
                                       FunctionSubGraphProvider* functionSubGraphs = nullptr)
      : rootGraph_(rootGraph), functionSubGraphs_(functionSubGraphs) {}
  TarnelTypeResolutionContext(const TarnelTypeResolutionContext&) = delete;
  TarnelTypeResolutionContext& operator=(const TarnelTypeResolutionContext&) = delete;

  const TypeGraph* rootGraph() const { return rootGraph_; }
  bool hasCurrentFrame() const { return !executors_.empty(); }

  // Pushes a frame for its own lifetime.
  class ExecutorFrame {
   public:
    ExecutorFrame(TarnelTypeResolutionContext& context, const TarnelTypeResolutionContextValues& values)
        : context_(context) {
      context_.executors_.push_back(values);
    }
    ~ExecutorFrame() { context_.executors_.pop_back(); }
    ExecutorFrame(const ExecutorFrame&) = delete;
    ExecutorFrame& operator=(const ExecutorFrame&) = delete;

   private:
    TarnelTypeResolutionContext& context_;
  };

  // Members of the current frame. Asking without a frame is a fault of the caller: a
  // TypeInternalError.
  const TarnelTypeResolutionContextValues& currentFrame() const;
  BaseTarnelTypePropagator* currentExecutor() const { return currentFrame().bwtp; }
  const scope::ScopesNavigator* currentScopeNavigator() const { return currentFrame().sn; }
  TypeHelperProvider* currentParsingContext() const { return currentFrame().pc; }
  NodeBaseMessageCollector* currentNodeMessageCollector() const { return currentFrame().nbmc; }

  // Recorded in the current frame's per-node collector.
  void error(const parser::Message* message, const TypeNode& node);
  void error(const parser::Message* message, const TypeNode& node,
             const parser::location::TarnelLocation& location);
  void warning(const parser::Message* message, const TypeNode& node);

  // None without a root graph (or without a provider); otherwise what the provider answers.
  const TypeGraph* functionSubGraphFor(const DynamicReturnType& function, const TypeList& parameterTypes);
  FunctionSubGraphProvider* functionSubGraphs() const { return functionSubGraphs_; }

 private:
  const TypeGraph* rootGraph_;
  FunctionSubGraphProvider* functionSubGraphs_;
  std::vector<TarnelTypeResolutionContextValues> executors_;
};

} // namespace korvane::ts
