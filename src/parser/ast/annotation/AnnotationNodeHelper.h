// Reads annotation arguments as text. A value has a text when it is a literal-value node (literals,
// placeholders): its literal text as written, escapes not decoded. Any other value (an array, a
// reference, an interpolated string, ...) has none.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "utils/Text.h"

namespace korvane::parser::ast {
class AnnotationNode;
}

namespace korvane::parser::ast::AnnotationNodeHelper {

// The text of the first argument named `argName` (compared exactly, loader ignored), when that
// argument's value is literal; nothing otherwise.
std::optional<utils::Text> argString(utils::TextView argName, const AnnotationNode& annotation);

// The literal texts of the elements of the first argument named `argName`, when its value is an
// array (elements without a literal text left out); nothing otherwise, also for a single string.
std::optional<std::vector<utils::Text>> argStringSeq(utils::TextView argName,
                                                     const AnnotationNode& annotation);

// Every argument with a literal value, name to text; a repeated name keeps its last value.
std::map<utils::Text, utils::Text> argsAsMap(const AnnotationNode& annotation);

} // namespace korvane::parser::ast::AnnotationNodeHelper
