#include "grammar/Grammar.h"

namespace korvane::grammar {

using peg::CharPredicate;

namespace {
constexpr int32_t kMaxValueStackSize = 65'536;
constexpr int32_t kMaxNesting = 4'000;
} // namespace

Grammar::Grammar(const parser::SafeStringBasedParserInput& input, utils::Arena& arena,
                 const parser::ast::NameIdentifier* resourceName, int32_t errorTraceCollectionLimit,
                 bool attachDocumentation)
    : Parser(input, arena, 16, kMaxValueStackSize), resourceName(resourceName),
      locationOrigin(arena.make<parser::location::LocationOrigin>(
          parser::location::LocationOrigin{&input, resourceName, &arena})),
      attachDocumentation(attachDocumentation) {
  setErrorTraceCollectionLimit(errorTraceCollectionLimit);
  // The nesting follows the stack, up to kMaxNesting levels: within that the value stack never
  // fills before the nesting limit is reached, so deep text always fails as nested too deeply.
  peg::ParserLimits bounded = limits();
  bounded.maxNesting = kMaxNesting;
  setLimits(bounded);
}

void Grammar::startRun() {
  _comments.clear();
  lastCommentStart_ = -1;
  lastCommentEnd_ = -1;
  lastUnion_ = nullptr;
  lastIntersection_ = nullptr;
}

} // namespace korvane::grammar
