/*
 * Throws the guards' missing-result error outside the templates, which need only its declaration.
 */
#include "ts/RecursionDetector.h"

namespace korvane::ts::recursion {

void throwMissingResult(const utils::Text& keyText) {
  throw TypeInternalError(u"Unable to find result for : " + keyText);
}

} // namespace korvane::ts::recursion
