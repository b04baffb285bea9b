#include "versioncheck/VersionCheckerPhase.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "parser/MessageCollector.h"
#include "parser/ModuleMessages.h"
#include "parser/ast/AstNodeHelper.h"
#include "parser/ast/functions/DoBlockNode.h"
#include "parser/ast/header/directives/VersionDirective.h"
#include "parser/phase/ParsingContext.h"
#include "parser/phase/ParsingResult.h"
#include "utils/Arena.h"

namespace korvane::versioncheck {

using parser::phase::ParsingResult;
using parser::phase::PhaseResult;

namespace {

// A version number as written: an optional "-" and decimal digits. Its value is absent when the
// number does not fit in a 32-bit signed integer or the text is no number at all.
std::optional<int32_t> readNumber(utils::TextView written) {
  utils::TextView digits = written;
  if (!digits.empty() && digits.front() == u'-')
    digits.remove_prefix(1);
  if (digits.empty())
    return std::nullopt;
  for (char16_t c : digits)
    if (!utils::isAsciiDigit(c))
      return std::nullopt;
  while (digits.size() > 1 && digits.front() == u'0')
    digits.remove_prefix(1);
  if (digits.size() > 10)
    return std::nullopt;
  int64_t value = 0;
  for (char16_t c : digits)
    value = value * 10 + (c - u'0');
  if (written.front() == u'-')
    value = -value;
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return static_cast<int32_t>(value);
}

// The number as the refusal shows it: a number in its decimal form without leading zeros (so
// "010" reads "10", "-0" reads "0"), anything else as written. Made only for the refusal.
utils::Text shownNumber(utils::TextView written) {
  utils::TextView digits = written;
  const bool negative = !digits.empty() && digits.front() == u'-';
  if (negative)
    digits.remove_prefix(1);
  if (digits.empty())
    return utils::Text(written);
  for (char16_t c : digits)
    if (!utils::isAsciiDigit(c))
      return utils::Text(written);
  while (digits.size() > 1 && digits.front() == u'0')
    digits.remove_prefix(1);
  const bool zero = digits == u"0";
  return (negative && !zero ? utils::Text(u"-") : utils::Text()) + utils::Text(digits);
}

} // namespace

const utils::KorvaneVersion& VersionCheckerPhase::implementedVersion() {
  static const utils::KorvaneVersion version = *utils::KorvaneVersion::parse(u"2.7.3");
  return version;
}

PhaseResult<ParsingResult> VersionCheckerPhase::doCall(ParsingResult& input,
                                                       parser::phase::ParsingContext& ctx) const {
  parser::MessageCollector* collector = &ctx.messageCollector();
  // One walk finds the first version directive and, for the phases after this one, the do blocks,
  // any document or module below the root and any infix call; the validations' walk may have
  // found them already.
  const parser::ast::VersionDirective* directive = nullptr;
  auto* rare = ctx.arena().make<parser::phase::TreeFacts::RareKinds>();
  const parser::phase::TreeFacts::RareKinds* kept = input.facts.rareKinds(kTreeFacts);
  if (kept != nullptr && kept->parentFirst && kept->walkedRoot == input.astNode && kept->doBlocks.empty() &&
      kept->versionDirectives <= 1) {
    // The validations' walk of this tree met the same nodes in another order, which changes
    // nothing with one version directive at most and no do block.
    directive = kept->firstVersion;
    rare->unitRoots = kept->unitRoots;
    rare->infixCalls = kept->infixCalls;
  } else {
    parser::ast::AstNodeHelper::collectWalk(input.astNode, [&](parser::ast::AstNode* node) {
      switch (node->kind()) {
      case parser::ast::Kind::DoBlockNode:
        rare->doBlocks.push_back(parser::ast::cast<parser::ast::DoBlockNode>(node));
        break;
      case parser::ast::Kind::DocumentNode:
      case parser::ast::Kind::ModuleNode:
        rare->unitRoots = true;
        break;
      case parser::ast::Kind::FunctionCallNode:
        if (!rare->infixCalls && parser::ast::AstNodeHelper::isInfixFunctionCall(node))
          rare->infixCalls = true;
        break;
      default:
        if (directive == nullptr && parser::ast::isa<parser::ast::VersionDirective>(node))
          directive = parser::ast::cast<parser::ast::VersionDirective>(node);
        break;
      }
      return true;
    });
  }
  input.facts.recordRareKinds(kTreeFacts, rare);
  if (directive == nullptr)
    return PhaseResult<ParsingResult>::of(input, collector);

  const std::optional<int32_t> major = readNumber(directive->major->v);
  const std::optional<int32_t> minor = readNumber(directive->minor->v);
  const utils::KorvaneVersion& implemented = implementedVersion();
  const bool supported = major && minor && *major == implemented.major && *minor <= implemented.minor;
  if (supported)
    return PhaseResult<ParsingResult>::of(input, collector);

  collector->error(ctx.arena().make<parser::InvalidTarnelVersion>(implemented.toString(),
                                                                  shownNumber(directive->major->v) + u"." +
                                                                      shownNumber(directive->minor->v)),
                   directive->location());
  return PhaseResult<ParsingResult>::none(collector);
}

} // namespace korvane::versioncheck
