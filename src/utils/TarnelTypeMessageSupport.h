// The type model's side of message texts: types printed by the type printer under the message
// configurations, compared and hashed as type values.
#pragma once

namespace korvane::utils {

// Installs the one shared implementation; installing it again changes nothing. Called when a
// runtime context is made, before any compilation.
void installTarnelTypeMessageSupport();

} // namespace korvane::utils
