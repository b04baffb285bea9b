// The registry that gives library functions their custom result-type resolvers by name, when
// their function types are built: ("mapObject", MapObjectCustomTypeResolver), ("reduce",
// ReduceCustomTypeResolver), ("--", RemoveKeysObjectCustomTypeResolver), in that order. One
// shared, constant instance.
#pragma once

#include <array>
#include <optional>

#include "ts/CustomTypeResolver.h"
#include "utils/Text.h"

namespace korvane::sdk {

class CustomFunctionTypeResolver {
 public:
  struct Entry {
    const char16_t* name;
    const ts::CustomTypeResolver* resolver;
  };

  static const CustomFunctionTypeResolver& instance();

  const std::array<Entry, 3>& customTypeResolvers() const { return entries_; }

  // The resolver of the first entry whose name equals `name` exactly and whose resolver applies
  // to the parameters (asked only of entries of that name); null when none does or `name` is
  // absent.
  const ts::CustomTypeResolver*
  findRegisteredCustomTypeResolver(std::optional<utils::TextView> name,
                                   const ts::FunctionTypeParameterList& parameters,
                                   ts::TarnelTypeResolutionContext& ctx) const;

 private:
  CustomFunctionTypeResolver();
  std::array<Entry, 3> entries_;
};

} // namespace korvane::sdk
