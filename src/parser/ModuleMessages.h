// Messages of language versions, module imports and the canonical transformations. A message that
// shows a name prints its name text alone, never the loader.
#pragma once

#include "parser/CatalogueMessages.h"
#include "parser/MessageRecord.h"

namespace korvane::parser {

// The script declares a language version this compiler does not support.
class InvalidTarnelVersion final : public MessageRecord<InvalidTarnelVersion> {
 public:
  // No separate handling of the text happens here: both versions are taken by value and moved into
  // the members, so the message owns them and stays valid after the caller's texts are gone.
  KORVANE_MESSAGE_CLASS(InvalidTarnelVersion)
  InvalidTarnelVersion(utils::Text expectedVersion, utils::Text actualVersion)
      : expectedVersion(std::move(expectedVersion)), actualVersion(std::move(actualVersion)) {}
  // The actual version is passed first and the expected one second, the reverse of the
  // constructor. Both are texts, so a swap would compile and silently exchange the versions in the
  // output.
  utils::Text message() const override { return formatMessage(piece(0), {actualVersion, expectedVersion}); }
  // std::tie gives references to the members, so nothing is copied and the tuple must not outlive
  // the message.
  auto fields() const { return std::tie(expectedVersion, actualVersion); }
  const utils::Text expectedVersion;
  const utils::Text actualVersion;
};

// Loading the requested module would close a cycle; the path lists the modules along it.
class CyclicTarnelImport final : public MessageRecord<CyclicTarnelImport> {
 public:
  KORVANE_MESSAGE_CLASS(CyclicTarnelImport)
  CyclicTarnelImport(const ast::NameIdentifier* nameIdentifier, std::vector<const ast::NameIdentifier*> path)
      : nameIdentifier(nameIdentifier), path(std::move(path)) {}
  // Defined out of line because the text has to walk the whole path, not just fill in one name.
  utils::Text message() const override;
  auto fields() const { return std::tie(nameIdentifier, path); }
  // The message does not own the node; the tree that holds it must outlive the message.
  const ast::NameIdentifier* const nameIdentifier;
  // The vector belongs to the message, but the nodes it points at do not. Its order is part of
  // what fields() exposes, so the same modules in another order give a different tuple.
  const std::vector<const ast::NameIdentifier*> path;
};

class SelfImportingModule final : public MessageRecord<SelfImportingModule> {
 public:
  KORVANE_MESSAGE_CLASS(SelfImportingModule)
  explicit SelfImportingModule(const ast::NameIdentifier* nameIdentifier) : nameIdentifier(nameIdentifier) {}
  // The name is read only when the text is asked for, so the pointer must be non-null and still
  // valid then, not just at construction.
  utils::Text message() const override { return formatMessage(piece(0), {nameIdentifier->name}); }
  auto fields() const { return std::tie(nameIdentifier); }
  const ast::NameIdentifier* const nameIdentifier;
};

class UnableToResolveModule final : public MessageRecord<UnableToResolveModule> {
 public:
  KORVANE_MESSAGE_CLASS(UnableToResolveModule)
  explicit UnableToResolveModule(const ast::NameIdentifier* nameIdentifier)
      : nameIdentifier(nameIdentifier) {}
  // The same shape as SelfImportingModule; only the class, and with it the catalogue text, tells
  // the two apart.
  utils::Text message() const override { return formatMessage(piece(0), {nameIdentifier->name}); }
  auto fields() const { return std::tie(nameIdentifier); }
  const ast::NameIdentifier* const nameIdentifier;
};

class IncompatibleRuntimeVersion final : public MessageRecord<IncompatibleRuntimeVersion> {
 public:
  KORVANE_MESSAGE_CLASS(IncompatibleRuntimeVersion)
  IncompatibleRuntimeVersion(utils::Text currentVersion, utils::Text requiredVersion,
                             const ast::NameIdentifier* identifier)
      : currentVersion(std::move(currentVersion)), requiredVersion(std::move(requiredVersion)),
        identifier(identifier) {}
  utils::Text message() const override {
    // The values go out as name, required version, current version, while the constructor takes
    // the current version first.
    return formatMessage(piece(0), {identifier->name, requiredVersion, currentVersion});
  }
  auto fields() const { return std::tie(currentVersion, requiredVersion, identifier); }
  const utils::Text currentVersion;
  const utils::Text requiredVersion;
  const ast::NameIdentifier* const identifier;
};

// Holds three texts and no node, so it does not depend on the lifetime of a syntax tree.
class LanguageFeatureNotAvailable final : public MessageRecord<LanguageFeatureNotAvailable> {
 public:
  KORVANE_MESSAGE_CLASS(LanguageFeatureNotAvailable)
  LanguageFeatureNotAvailable(utils::Text currentVersion, utils::Text requiredVersion,
                              utils::Text featureName)
      : currentVersion(std::move(currentVersion)), requiredVersion(std::move(requiredVersion)),
        featureName(std::move(featureName)) {}
  utils::Text message() const override {
    // For feature "f" with current version "1.0" and required version "1.2", the values are passed
    // as "f", "1.2", "1.0".
    return formatMessage(piece(0), {featureName, requiredVersion, currentVersion});
  }
  auto fields() const { return std::tie(currentVersion, requiredVersion, featureName); }
  const utils::Text currentVersion;
  const utils::Text requiredVersion;
  const utils::Text featureName;
};

} // namespace korvane::parser
