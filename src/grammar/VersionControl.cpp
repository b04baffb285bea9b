// Syntax-version gating: newer syntax is tried only in documents that declare a version at least
// as high as the one it needs; older documents read the same text the old way.
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;

bool Grammar::since(const utils::KorvaneVersion& version) {
  // Before the document rules set the version nothing newer is tried, and nothing is reported.
  if (!documentSyntaxVersion)
    return false;
  return rule(u"since", test([&] { return documentSyntaxVersion->compare(version) >= 0; }));
}

bool Grammar::since(utils::TextView version) {
  if (!documentSyntaxVersion)
    return false;
  // An argument that is no version never matches.
  const std::optional<utils::KorvaneVersion> required = utils::KorvaneVersion::parse(version);
  if (required)
    return since(*required);
  return rule(u"since", test([] { return false; }));
}

} // namespace korvane::grammar
