/*
 * Checks the way from a module name to its text: the name becomes a path, the path is looked up in
 * providers in order, and the bytes found are decoded to UTF-16. The embedded texts are compared
 * with the files under resources/, which are read afresh for each comparison. Lookups run against
 * the library's own resolver, with and without its start-up texts, and against in-memory providers
 * where the order of providers and malformed bytes can be controlled.
 */
#include "sdk/TarnelResourceResolver.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "TestSupport.h"
#include "parser/ast/NameIdentifier.h"
#include "sdk/InMemorySources.h"
#include "sdk/ModuleSources.h"
#include "sdk/NameIdentifierHelper.h"

namespace korvane::sdk {
namespace {

using korvane::test::u16;
using korvane::test::u8;
using parser::ast::NameIdentifier;

// A file that can't be opened gives an empty string and no failure here, so a wrong path shows up
// as a mismatch in the caller's comparison.
std::string readResource(std::string_view path) {
  // Binary mode keeps line endings as they are on platforms that translate them, which a
  // byte-for-byte comparison needs.
  std::ifstream in(std::string(KORVANE_TEST_DATA_DIR) + "/../../resources/" + std::string(path),
                   std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(NameIdentifierHelper, AModulePathIsItsSegmentsWithTheLoadersExtension) {
  struct Case {
    NameIdentifier name;
    const char* separator;
    const char* path;
  };
  // The separator also leads the path, and the loader's name, in lower case, becomes the
  // extension: a::b with XmL gives /a/b.xml. Without a loader the extension is .zrl.
  const Case cases[] = {
      {NameIdentifier(u"zr::core::Strings"), "/", "/zr/core/Strings.zrl"},
      {NameIdentifier(u"Single"), "/", "/Single.zrl"},
      {NameIdentifier(u"zr::Core", u"zr"), "/", "/zr/Core.zr"},
      {NameIdentifier(u"a::b", u"XmL"), "/", "/a/b.xml"},
      {NameIdentifier(u"a::b::c"), ".", ".a.b.c.zrl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(u8(NameIdentifierHelper::toTarnelFilePath(c.name, u16(c.separator))), c.path);
  }
  // An extension passed in is used as given, with its dot, in place of the one derived from the
  // loader.
  EXPECT_EQ(NameIdentifierHelper::toTarnelFilePath(NameIdentifier(u"a::b"), u"/", u".txt"), u"/a/b.txt");
}

TEST(ModuleSources, TheLibraryHoldsTheTwentyThreeTextsByteForByte) {
  std::span<const EmbeddedModuleSource> table = embeddedModuleSources();
  ASSERT_EQ(table.size(), 23u);
  for (const EmbeddedModuleSource& source : table) {
    SCOPED_TRACE(source.path);
    EXPECT_EQ(source.text(), readResource(source.path));
    // One zero byte follows the text and is not counted in size.
    EXPECT_EQ(source.bytes[source.size], 0);
    // An ASCII text is held as UTF-16 too, unit for byte; any other is decoded when read.
    const std::string_view text = source.text();
    // Where char is signed, bytes from 0x80 up are negative and would pass as less than 0x80, so
    // the cast is needed to tell them from ASCII.
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    EXPECT_EQ(source.units != nullptr, ascii);
    if (ascii) {
      EXPECT_EQ(source.utf16(), u16(readResource(source.path)));
    }
  }
}

TEST(ClassLoaderTarnelResourceResolver, FindsEveryTextButTheStartupOnlyOne) {
  ClassLoaderTarnelResourceResolver lookup = ClassLoaderTarnelResourceResolver::library();
  ClassLoaderTarnelResourceResolver startup = ClassLoaderTarnelResourceResolver::library(true);
  int found = 0;
  for (const EmbeddedModuleSource& source : embeddedModuleSources()) {
    SCOPED_TRACE(source.path);
    std::optional<parser::phase::TarnelResource> resource = lookup.resolvePath(u16(source.path));
    // The ordinary lookup must miss exactly one path, the start-up module, while the resolver made
    // with true finds that one too.
    ASSERT_EQ(resource.has_value(), source.path != "zr/module/Mime.zrl");
    if (resource) {
      ++found;
      EXPECT_EQ(resource->content, u16(readResource(source.path)));
    }
    EXPECT_TRUE(startup.resolvePath(u16(source.path)).has_value());
  }
  // The 23 texts less the start-up one. The count also fails if the table is empty and the loop
  // never runs.
  EXPECT_EQ(found, 22);
}

TEST(ClassLoaderTarnelResourceResolver, ResolvesNamesExactlyAndCaseSensitively) {
  ClassLoaderTarnelResourceResolver lookup = ClassLoaderTarnelResourceResolver::library();
  std::optional<parser::phase::TarnelResource> math = lookup.resolve(NameIdentifier(u"zr::util::Math"));
  ASSERT_TRUE(math.has_value());
  EXPECT_EQ(math->content, u16(readResource("zr/util/Math.zrl")));
  EXPECT_EQ(math->url, u"library:/zr/util/Math.zrl");

  struct Case {
    NameIdentifier name;
    bool found;
  };
  // Each segment becomes a part of the path, so a name that goes on past a module, such as
  // zr::core::Strings::leftPad, does not fall back to the module zr::core::Strings.
  const Case cases[] = {
      {NameIdentifier(u"zr::Core"), true},
      {NameIdentifier(u"zr::core::strings"), false}, // the lookup is case-sensitive
      {NameIdentifier(u"zr::Core", u"zr"), false},   // looked for as zr/Core.zr
      {NameIdentifier(u"zr::module::Mime"), false},  // held for the start-up only
      {NameIdentifier(u"zr::..::Core"), false},
      {NameIdentifier(u"zr::core::Strings::leftPad"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(u8(c.name.fullQualifiedName()));
    EXPECT_EQ(lookup.resolve(c.name).has_value(), c.found);
    // hasSource has to agree with resolve in every row, for misses as well as hits.
    EXPECT_EQ(lookup.hasSource(c.name), c.found);
  }
}

TEST(ClassLoaderTarnelResourceResolver, TheFirstProviderHoldingAPathGivesTheText) {
  // Both providers hold zr/A.zrl with different texts, so the content shows which one answered.
  // The other text mixes a valid two-byte sequence with a lone 0xFF, to show that only the bad
  // byte is replaced.
  auto first = std::make_shared<test::InMemorySources>(
      test::InMemorySources{{"zr/A.zrl", "first"}, {"zr/Bad.zrl", "caf\xC3\xA9 \xFF!"}});
  auto second = std::make_shared<test::InMemorySources>(
      test::InMemorySources{{"zr/A.zrl", "second"}, {"zr/B.zrl", "b"}});
  ClassLoaderTarnelResourceResolver resolver({first, second});
  // A leading slash is accepted although the providers' keys have none. The next lookup shows that
  // a miss in the first provider goes on to the second.
  EXPECT_EQ(resolver.resolvePath(u"/zr/A.zrl")->content, u"first");
  EXPECT_EQ(resolver.resolvePath(u"zr/B.zrl")->url, u"memory:/zr/B.zrl");
  // UTF-8 is decoded once; a malformed byte becomes U+FFFD.
  EXPECT_EQ(resolver.resolvePath(u"zr/Bad.zrl")->content, u"caf\u00e9 \ufffd!");
  EXPECT_FALSE(resolver.resolvePath(u"zr/C.zrl").has_value());
}

} // namespace
} // namespace korvane::sdk
