#include "parser/ast/header/directives/VersionDirective.h"

#include "utils/Arena.h"

namespace korvane::parser::ast {

VersionDirective* VersionDirective::createDefault(utils::Arena& arena) {
  return arena.make<VersionDirective>(arena.make<VersionMajor>(u"2"), arena.make<VersionMinor>(u"0"), CodeAnnotations{});
}

}  // namespace korvane::parser::ast
