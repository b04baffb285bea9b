// Finding the source text of a module. A module name becomes a path ("zr::core::Strings" ->
// "zr/core/Strings.zrl") and the path is looked up, exactly and case-sensitively, among the texts
// that the resolver's providers hold. A name never becomes a file-system path: the providers of
// the library answer from the table of texts compiled into it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parser/phase/TarnelResource.h"
#include "utils/Text.h"

namespace korvane::parser::ast {
class NameIdentifier;
}

namespace korvane::sdk {

// A text a provider holds: its UTF-8 bytes and the text form of where it was found.
struct StoredSource {
  std::string locator;
  std::string_view utf8; // valid as long as the provider
  // The same text as UTF-16 when the provider holds it that way (valid as long as the provider);
  // a view without data otherwise.
  std::u16string_view utf16 = {};
};

// One place module texts are kept.
class ModuleSourceProvider {
 public:
  virtual ~ModuleSourceProvider() = default;
  // The text stored under exactly `path` (no leading "/"), or none.
  virtual std::optional<StoredSource> lookup(std::string_view path) const = 0;
};

// The texts compiled into the library. The module sources the lookup finds exclude the texts that
// only the start-up of a runtime context may load (zr/module/Mime.zrl); the start-up's provider
// sees them too.
class EmbeddedModuleSourceProvider final : public ModuleSourceProvider {
 public:
  explicit EmbeddedModuleSourceProvider(bool withStartupOnlyTexts = false)
      : withStartupOnlyTexts_(withStartupOnlyTexts) {}
  std::optional<StoredSource> lookup(std::string_view path) const override;

  // The paths whose texts only the start-up loads.
  static bool isStartupOnly(std::string_view path);

 private:
  bool withStartupOnlyTexts_;
};

class TarnelResourceResolver {
 public:
  virtual ~TarnelResourceResolver() = default;
  // The source of the named module, or none.
  virtual std::optional<parser::phase::TarnelResource>
  resolve(const parser::ast::NameIdentifier& name) const = 0;
  // Whether resolve would find a source (nothing is read or decoded).
  virtual bool hasSource(const parser::ast::NameIdentifier& name) const = 0;
};

// Resolves through an ordered list of providers: the first provider that holds the path gives the
// text; later ones are not asked.
class ClassLoaderTarnelResourceResolver final : public TarnelResourceResolver {
 public:
  explicit ClassLoaderTarnelResourceResolver(
      std::vector<std::shared_ptr<const ModuleSourceProvider>> providers)
      : providers_(std::move(providers)) {}

  // The resolver of the library: the texts compiled into it, without (or with) the start-up-only
  // texts.
  static ClassLoaderTarnelResourceResolver library(bool withStartupOnlyTexts = false);

  // resolvePath(toTarnelFilePath(name, "/")).
  std::optional<parser::phase::TarnelResource>
  resolve(const parser::ast::NameIdentifier& name) const override;
  // A leading "/" is dropped; the text is the provider's UTF-16 form, else decoded from UTF-8 (a
  // malformed sequence becomes U+FFFD).
  std::optional<parser::phase::TarnelResource> resolvePath(utils::TextView path) const;
  // True when a provider holds the path (nothing is decoded).
  bool hasPath(utils::TextView path) const;
  bool hasSource(const parser::ast::NameIdentifier& name) const override;

 private:
  std::optional<StoredSource> find(utils::TextView path) const;

  std::vector<std::shared_ptr<const ModuleSourceProvider>> providers_;
};

} // namespace korvane::sdk
