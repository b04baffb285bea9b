/*
 * Picks the name an import binds; with an alias, the arena stays unused.
 */
#include "parser/ast/header/directives/ImportDirective.h"

namespace korvane::parser::ast {

NameIdentifier* ImportedElement::aliasOrLocalName(utils::Arena& arena) const {
  return alias != nullptr ? alias : elementName->localName(arena);
}

} // namespace korvane::parser::ast
