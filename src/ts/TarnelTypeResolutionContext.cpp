#include "ts/TarnelTypeResolutionContext.h"

#include "ts/NodeBaseMessageCollector.h"
#include "ts/TypeLimits.h"

namespace korvane::ts {

const TarnelTypeResolutionContextValues& TarnelTypeResolutionContext::currentFrame() const {
  if (executors_.empty()) throw TypeInternalError(u"the type-resolution context has no executor frame");
  return executors_.back();
}

void TarnelTypeResolutionContext::error(const parser::Message* message, const TypeNode& node) {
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
  if (rootGraph_ == nullptr || functionSubGraphLookup_ == nullptr) return nullptr;
  return functionSubGraphLookup_(function, parameterTypes, *this);
}

}  // namespace korvane::ts
