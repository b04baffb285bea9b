// A source text with its locator: a module source found by the module lookup, or a script that a
// request compiles (no locator: its locations name the request's context, "anonymous").
#pragma once

#include <utility>

#include "utils/Text.h"

namespace korvane::parser::phase {

struct TarnelResource {
  TarnelResource(utils::Text url, utils::Text content) : url(std::move(url)), content(std::move(content)) {}

  bool operator==(const TarnelResource& other) const = default;

  utils::Text url;     // where the text was found
  utils::Text content; // the whole text
};

} // namespace korvane::parser::phase
