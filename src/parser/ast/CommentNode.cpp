/*
 * Gives comment kinds the static names CommentNode adds to its field strings.
 */
#include "parser/ast/CommentNode.h"

namespace korvane::parser::ast {

const char16_t* commentTypeName(CommentType type) {
  switch (type) {
  case CommentType::LineComment:
    return u"LineComment";
  case CommentType::BlockComment:
    return u"BlockComment";
  case CommentType::DocComment:
    return u"DocComment";
  }
  // Reached only by a value with no enumerator, such as 3.
  return u"?";
}

} // namespace korvane::parser::ast
