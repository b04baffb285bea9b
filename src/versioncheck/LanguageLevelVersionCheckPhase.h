// Checks a script against a language level, when its context carries one. No context the library
// makes has a level, so in every compilation the phase yields its input and records nothing; tests
// set a level. The last annotation phase of the script scope chain (modules do not run it).
//
// With a level:
//  - a reference (variable, type or namespace prefix) to a declaration of a standard-library module
//    ("zr::..."), whose declaration carries a since mark later than the level, records
//    IncompatibleRuntimeVersion(level, since, the name as written) at the reference;
//  - below 2.5.0, each construct of that version (a type with a type schema attached with "<~", a
//    type selector, a literal type, an update expression, the "<~" operator) records
//    LanguageFeatureNotAvailable(level, "2.5.0", the node kind) at the construct.
// Versions are written major.minor.patch. Both are errors.
// An output directive's data format is not checked against the level: nothing records the version
// that introduced each data format, and a made-up table would refuse or admit formats wrongly.
#pragma once

#include "parser/phase/CompilationPhase.h"
#include "parser/phase/ParsingResult.h"
#include "versioncheck/SVersion.h"

namespace korvane::parser::ast {
class AstNode;
class NameIdentifier;
} // namespace korvane::parser::ast

namespace korvane::versioncheck {

class LanguageLevelVersionCheckPhase final
    : public parser::phase::CompilationPhase<parser::phase::ScopeGraphResult,
                                             parser::phase::ScopeGraphResult> {
 public:
  std::string_view phaseName() const override { return "LanguageLevelVersionCheckPhase"; }

  // A standard-library module: its name starts with "zr::".
  static bool isKorvaneSdkFile(const parser::ast::NameIdentifier& module);

 protected:
  parser::phase::PhaseResult<parser::phase::ScopeGraphResult>
  doCall(parser::phase::ScopeGraphResult& input, parser::phase::ParsingContext& ctx) const override;

 private:
  static void checkRefCorrectVersion(parser::phase::ScopeGraphResult& input,
                                     const parser::ast::NameIdentifier& name, const SVersion& level,
                                     parser::phase::ParsingContext& ctx, const parser::ast::AstNode& node);
  static void check250LanguageFeatures(const parser::ast::AstNode& node, const SVersion& level,
                                       parser::phase::ParsingContext& ctx);
};

} // namespace korvane::versioncheck
