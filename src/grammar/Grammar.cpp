#include "grammar/Grammar.h"

namespace korvane::grammar {

using peg::CharPredicate;

Grammar::Grammar(const parser::SafeStringBasedParserInput& input, utils::Arena& arena,
                 const parser::ast::NameIdentifier* resourceName, int32_t errorTraceCollectionLimit,
                 bool attachDocumentation)
    : Parser(input, arena, 16, 1024),
      resourceName(resourceName),
      attachDocumentation(attachDocumentation),
      whiteSpaceChar(CharPredicate::fromChars(u" \f\t")),
      newLineChar(CharPredicate::fromChars(u"\r\n")),
      whiteSpaceOrNewLineChar(whiteSpaceChar + newLineChar),
      ValidStartName(CharPredicate::Alpha()),
      ValidNameChar(CharPredicate::AlphaNum() + u"_") {
  setErrorTraceCollectionLimit(errorTraceCollectionLimit);
  sb().reserve(16);
}

}  // namespace korvane::grammar
