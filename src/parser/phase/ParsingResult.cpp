/*
 * Compares parse inputs and results by what their pointers lead to, so records from separate
 * arenas can be equal.
 */
#include "parser/phase/ParsingResult.h"

#include "parser/ast/NameIdentifier.h"

namespace korvane::parser::phase {

bool ParsingContentInput::operator==(const ParsingContentInput& other) const {
  return *resource == *other.resource && nameIdentifier->equals(other.nameIdentifier) && input == other.input;
}

bool ParsingResult::operator==(const ParsingResult& other) const {
  // The recorded tree facts take no part.
  return *input == *other.input && astNode->equals(other.astNode);
}

} // namespace korvane::parser::phase
