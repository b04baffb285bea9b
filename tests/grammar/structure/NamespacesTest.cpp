#include "../NodeTree.h"

namespace korvane::test {
namespace {

using grammar::Grammar;

TEST(Namespaces, Prefixes) {
  expectTrees(&Grammar::namespacePrefix, {
                                             // The node covers the white space after "#".
                                             {"p#name", "NamespaceNode@0-2(NameIdentifier:p@0-1)", "name"},
                                             {"p #name", "NamespaceNode@0-3(NameIdentifier:p@0-1)", "name"},
                                             {"p # name", "NamespaceNode@0-4(NameIdentifier:p@0-1)", "name"},
                                         });
  // Without a prefix: an absent namespace, nothing consumed.
  for (const char* source : {"name", "if#name", "#x", ""}) {
    GrammarHarness h(source);
    RuleRun r = h.run(&Grammar::namespacePrefix);
    EXPECT_TRUE(r.matched) << source;
    EXPECT_EQ(r.stack, "[None]") << source;
    EXPECT_EQ(r.rest, source);
  }
}

TEST(Namespaces, Directive) {
  const std::string missingName = "MissingNameIdentifierError:inserted_Tarnel_Fake_Variable_______";
  expectTrees(
      &Grammar::namespaceDirective,
      {
          {"ns p urn:a:b", "NamespaceDirective@0-12(NameIdentifier:p@3-4, UriNode:urn:a:b@5-12)"},
          {"ns p\n  urn:a:b", "NamespaceDirective@0-14(NameIdentifier:p@3-4, UriNode:urn:a:b@7-14)"},
          // A name not followed by white space is no prefix; the URI starts where it started.
          {"ns urn:a:b", "NamespaceDirective@0-10(" + missingName + "@2-3+injected, UriNode:urn:a:b@3-10)"},
          {"ns p", "NamespaceDirective@0-4(" + missingName + "@2-3+injected, UriNode:p@3-4)"},
          // Without a URI the directive ends after the white space.
          {"ns p ", "NamespaceDirective@0-5(NameIdentifier:p@3-4, MissingUri:invalidUri@4-5)"},
          {"ns p u\nx", "NamespaceDirective@0-6(NameIdentifier:p@3-4, UriNode:u@5-6)", "\nx"},
          {"nsp x", NO_MATCH},
      });
  GrammarHarness h("ns urn:x");
  RuleRun r = h.run(&Grammar::namespaceDirective);
  ASSERT_EQ(r.values.size(), 1u);
  const auto* prefix = r.values[0].asNode()->children().front();
  EXPECT_EQ(u8(*prefix->errorMessage()), "Missing namespace name");
}

} // namespace
} // namespace korvane::test
