#include "ts/TypeLimits.h"

namespace korvane::ts {

thread_local int32_t TypeDepthGuard::depth_ = 0;

utils::Text TypeLimitExceeded::text() const { return utils::ascii(what()); }

TypeInternalError::TypeInternalError(const utils::Text& text) : std::logic_error(utils::utf16ToUtf8(text)) {}

}  // namespace korvane::ts
