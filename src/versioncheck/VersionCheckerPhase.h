// Rejects a script or module whose version directive (`%zr major.minor`) asks for a language
// version this compiler does not implement. The first phase of the canonical chains; it never
// changes the tree.
#pragma once

#include "parser/phase/CompilationPhase.h"
#include "parser/phase/ParsingResult.h"
#include "utils/KorvaneVersion.h"

namespace korvane::versioncheck {

class VersionCheckerPhase final
    : public parser::phase::CompilationPhase<parser::phase::ParsingResult, parser::phase::ParsingResult> {
 public:
  std::string_view phaseName() const override { return "VersionCheckerPhase"; }

  // The language version this compiler implements ("2.7.3": major 2, minor 7).
  static const utils::KorvaneVersion& implementedVersion();

  // Its walk records the rare kinds for the phases after it, or takes the validations' record.
  static constexpr parser::phase::TreeFactUse kTreeFacts =
      parser::phase::TreeFactUse()
          .reading({parser::phase::TreeFact::RareKinds})
          .recording({parser::phase::TreeFact::RareKinds});

 protected:
  // Examines the first version directive below the root: a major other than the implemented one,
  // a minor above it, or a number that does not fit in 32 bits records InvalidTarnelVersion at the
  // directive and yields nothing, whatever the strict mode. No directive, or an accepted one: the
  // input itself.
  parser::phase::PhaseResult<parser::phase::ParsingResult>
  doCall(parser::phase::ParsingResult& input, parser::phase::ParsingContext& ctx) const override;
};

} // namespace korvane::versioncheck
