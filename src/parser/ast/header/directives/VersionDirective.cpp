/*
 * Builds the fallback 2.0 directive in the caller's arena and supplies the diagnostics of the two
 * missing-number placeholders.
 */
#include "parser/ast/header/directives/VersionDirective.h"

#include "utils/Arena.h"

namespace korvane::parser::ast {

VersionDirective* VersionDirective::createDefault(utils::Arena& arena) {
  return arena.make<VersionDirective>(arena.make<VersionMajor>(u"2"), arena.make<VersionMinor>(u"0"),
                                      CodeAnnotations{});
}

const utils::Text* MissingVersionMajor::errorMessage() const {
  // Built on the first call and shared by all placeholders of this class, so the pointer outlives
  // any single node.
  static const utils::Text message(MessageText::MISSING_VERSION_MAJOR);
  return &message;
}

const utils::Text* MissingVersionMinor::errorMessage() const {
  static const utils::Text message(MessageText::MISSING_VERSION_MINOR);
  return &message;
}

} // namespace korvane::parser::ast
