/*
 * Finds module texts by path. A module name is turned into a path, stripped of its leading slash
 * and converted to a UTF-8 key, which each provider is asked for in order until one answers. The
 * existence checks and the loading calls share this search, so they agree on what exists; only
 * loading copies or decodes the text.
 */
#include "sdk/TarnelResourceResolver.h"

#include <algorithm>

#include "parser/ast/NameIdentifier.h"
#include "sdk/ModuleSources.h"
#include "sdk/NameIdentifierHelper.h"

namespace korvane::sdk {

namespace {
// zr::module::Mime exists only among the modules loaded when a runtime context starts.
constexpr std::string_view STARTUP_ONLY_PATHS[] = {"zr/module/Mime.zrl"};
} // namespace

bool EmbeddedModuleSourceProvider::isStartupOnly(std::string_view path) {
  return std::find(std::begin(STARTUP_ONLY_PATHS), std::end(STARTUP_ONLY_PATHS), path) !=
         std::end(STARTUP_ONLY_PATHS);
}

std::optional<StoredSource> EmbeddedModuleSourceProvider::lookup(std::string_view path) const {
  std::span<const EmbeddedModuleSource> table = embeddedModuleSources();
  // The binary search relies on the table being sorted by path. It yields the first entry not less
  // than the path, which may be a different one, hence the equality test below.
  auto found = std::lower_bound(table.begin(), table.end(), path,
                                [](const EmbeddedModuleSource& s, std::string_view p) { return s.path < p; });
  if (found == table.end() || found->path != path)
    return std::nullopt;
  // A start-up-only text is reported just like an absent one, so the search goes on to the next
  // provider.
  if (!withStartupOnlyTexts_ && isStartupOnly(path))
    return std::nullopt;
  return StoredSource{"library:/" + std::string(path), found->text(), found->utf16()};
}

ClassLoaderTarnelResourceResolver ClassLoaderTarnelResourceResolver::library(bool withStartupOnlyTexts) {
  return ClassLoaderTarnelResourceResolver(
      {std::make_shared<EmbeddedModuleSourceProvider>(withStartupOnlyTexts)});
}

std::optional<StoredSource> ClassLoaderTarnelResourceResolver::find(utils::TextView path) const {
  // Paths built from names begin with "/", while the stored keys do not. Only one slash is
  // dropped.
  if (!path.empty() && path.front() == u'/')
    path.remove_prefix(1);
  std::string key = utils::utf16ToUtf8(path);
  for (const auto& provider : providers_)
    if (std::optional<StoredSource> stored = provider->lookup(key))
      return stored;
  return std::nullopt;
}

std::optional<parser::phase::TarnelResource>
ClassLoaderTarnelResourceResolver::resolvePath(utils::TextView path) const {
  std::optional<StoredSource> stored = find(path);
  if (!stored)
    return std::nullopt;
  // Testing the data pointer instead of the length lets an empty text held as UTF-16 count as
  // held.
  utils::Text content =
      stored->utf16.data() != nullptr ? utils::Text(stored->utf16) : utils::utf8ToUtf16(stored->utf8);
  return parser::phase::TarnelResource(utils::utf8ToUtf16(stored->locator), std::move(content));
}

bool ClassLoaderTarnelResourceResolver::hasPath(utils::TextView path) const {
  return find(path).has_value();
}

std::optional<parser::phase::TarnelResource>
ClassLoaderTarnelResourceResolver::resolve(const parser::ast::NameIdentifier& name) const {
  return resolvePath(NameIdentifierHelper::toTarnelFilePath(name, u"/"));
}

bool ClassLoaderTarnelResourceResolver::hasSource(const parser::ast::NameIdentifier& name) const {
  return hasPath(NameIdentifierHelper::toTarnelFilePath(name, u"/"));
}

} // namespace korvane::sdk
