// Syntax-version gating: newer syntax is tried only in documents that declare a version at least
// as high as the one it needs; older documents read the same text the old way.
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;

bool Grammar::since(utils::TextView version) {
  // Before the document rules set the version nothing newer is tried, and nothing is reported.
  if (!documentSyntaxVersion) return false;
  // An argument that is no version never matches (every caller passes a constant).
  const std::optional<utils::KorvaneVersion> required = utils::KorvaneVersion::parse(version);
  return rule(u"since", test([&] { return required && documentSyntaxVersion->compare(*required) >= 0; }));
}

}  // namespace korvane::grammar
