/*
 * Chooses a library function's custom result-type resolver from a fixed table of three entries,
 * built when instance() is first called; the lookup matches the name, then lets that entry's
 * resolver accept or decline the parameters.
 */
#include "sdk/CustomFunctionTypeResolver.h"

#include "sdk/CustomTypeResolvers.h"

namespace korvane::sdk {

CustomFunctionTypeResolver::CustomFunctionTypeResolver()
    : entries_{{
          {u"mapObject", &MapObjectCustomTypeResolver::instance()},
          {u"reduce", &ReduceCustomTypeResolver::instance()},
          {u"--", &RemoveKeysObjectCustomTypeResolver::instance()},
      }} {}

const CustomFunctionTypeResolver& CustomFunctionTypeResolver::instance() {
  static const CustomFunctionTypeResolver one;
  return one;
}

const ts::CustomTypeResolver*
CustomFunctionTypeResolver::findRegisteredCustomTypeResolver(std::optional<utils::TextView> name,
                                                             const ts::FunctionTypeParameterList& parameters,
                                                             ts::TarnelTypeResolutionContext& ctx) const {
  if (!name)
    return nullptr;
  // The name is compared first, so the assignability checks behind "--" don't run for other names.
  // A resolver that declines doesn't end the scan.
  for (const Entry& entry : entries_)
    if (*name == utils::TextView(entry.name) && entry.resolver->appliesTo(parameters, ctx))
      return entry.resolver;
  return nullptr;
}

} // namespace korvane::sdk
