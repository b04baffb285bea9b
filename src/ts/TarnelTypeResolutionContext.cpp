/*
 * Gives type operations access to the innermost executor frame and forwards their messages and
 * sub-graph requests. Messages go through currentFrame(), so they need a pushed frame, while a
 * sub-graph request depends on the root graph and provider given at construction.
 */
#include "ts/TarnelTypeResolutionContext.h"

#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"
#include "ts/NodeBaseMessageCollector.h"
#include "ts/BaseTarnelTypePropagator.h"
#include "ts/TypeGraph.h"
#include "ts/TypeHelperProvider.h"
#include "ts/TypeLimits.h"

namespace korvane::ts {

namespace {
// The callback runs only for a non-null field, so the lambdas below can take references.
template <class T, class F> utils::Text fieldText(const T* field, F&& text) {
  return field != nullptr ? text(*field) : utils::Text(u"null");
}
} // namespace

utils::Text TarnelTypeResolutionContextValues::toString() const {
  return u"TarnelTypeResolutionContextValues(" +
         fieldText(tg, [](const TypeGraph& g) { return g.toString(); }) + u"," +
         fieldText(bwtp, [](const BaseTarnelTypePropagator& p) { return p.toString(); }) + u"," +
         fieldText(sn,
                   [](const scope::ScopesNavigator& n) {
                     // The navigator is printed through its root scope.
                     return u"ScopesNavigator(" + n.rootScope().toString() + u")";
                   }) +
         u"," + fieldText(pc, [](const TypeHelperProvider& c) { return c.toString(); }) + u"," +
         fieldText(nbmc, [](const NodeBaseMessageCollector& c) { return c.toString(); }) + u")";
}

// The reference points into the frame vector, so pushing or popping an ExecutorFrame can
// invalidate it. TarnelTypePropagator::runScheduled() calls this purely for the throw.
const TarnelTypeResolutionContextValues& TarnelTypeResolutionContext::currentFrame() const {
  if (executors_.empty())
    throw TypeInternalError(u"the type-resolution context has no executor frame");
  return executors_.back();
}

void TarnelTypeResolutionContext::error(const parser::Message* message, const TypeNode& node) {
  // The collector is used without a null check, so a frame under which messages are recorded must
  // carry one.
  currentNodeMessageCollector()->error(message, node);
}

void TarnelTypeResolutionContext::error(const parser::Message* message, const TypeNode& node,
                                        const parser::location::TarnelLocation& location) {
  currentNodeMessageCollector()->error(message, node, location);
}

void TarnelTypeResolutionContext::warning(const parser::Message* message, const TypeNode& node) {
  currentNodeMessageCollector()->warning(message, node);
}

const TypeGraph* TarnelTypeResolutionContext::functionSubGraphFor(const DynamicReturnType& function,
                                                                  const TypeList& parameterTypes) {
  if (rootGraph_ == nullptr || functionSubGraphs_ == nullptr)
    return nullptr;
  // The context passes itself along, so the provider can work with the same frames as the caller.
  return functionSubGraphs_->functionSubGraphFor(function, parameterTypes, *this);
}

} // namespace korvane::ts
