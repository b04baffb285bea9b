// Names of the language: declared and referenced names, module names, resource names. A name is
// one text whose segments are joined by "::", optionally preceded by a loader name and "!".
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "parser/ast/AstNode.h"

namespace korvane::parser::ast {

class NameIdentifier : public AstNode {
 public:
  KORVANE_NODE_CLASS(NameIdentifier)
  static constexpr char16_t SEPARATOR[] = u"::";
  static constexpr char16_t INSERTED_FAKE_VARIABLE_NAME[] = u"inserted_Tarnel_Fake_Variable_______";

  explicit NameIdentifier(utils::Text name, std::optional<utils::Text> loader = std::nullopt)
      : NameIdentifier(Kind::NameIdentifier, std::move(name), std::move(loader)) {}

  // Well-known names: one shared node each, never located, marked or commented.
  static const NameIdentifier* ANONYMOUS_NAME();
  static const NameIdentifier* CORE_MODULE();
  static const NameIdentifier* INTERNAL_ANNOTATION();
  static const NameIdentifier* EXPERIMENTAL_ANNOTATION();
  static const NameIdentifier* DEPRECATED_ANNOTATION();
  static const NameIdentifier* ANNOTATION_TARGET_ANNOTATION();
  static const NameIdentifier* SINCE_ANNOTATION();

  // The segments: name split at every "::", empty segments at the end dropped.
  static std::vector<utils::TextView> segmentsOf(utils::TextView name);
  std::vector<utils::TextView> segments() const { return segmentsOf(name); }

  // loader + "!" + name, or name.
  utils::Text fullQualifiedName() const;
  // The last segment as a new name without loader and location (empty when there is no segment).
  NameIdentifier* localName(utils::Arena& arena) const;
  utils::TextView localNameText() const;
  // The module part of a qualified name, located from this name's start; null for one segment.
  NameIdentifier* parent(utils::Arena& arena) const;
  bool isLocalReference() const { return segments().size() < 2; }
  // name + "::" + segment, without loader and location.
  NameIdentifier* child(utils::Arena& arena, utils::TextView segment) const;
  // A plain copy (also of a placeholder subclass), without marks, comments and location.
  NameIdentifier* doClone(utils::Arena& arena) const;
  // doClone, then this node's marks, comments and stored location.
  NameIdentifier* cloneAst(utils::Arena& arena) const;

  static NameIdentifier* fromElements(utils::Arena& arena, const std::vector<utils::TextView>& segments,
                                      std::optional<utils::Text> loader = std::nullopt);
  static NameIdentifier* fromFQN(utils::Arena& arena, utils::TextView text);
  // A name outside any arena, shared by its holders (name nodes have no virtual destructor, so the
  // shared block destroys it as the exact type it is).
  static std::shared_ptr<const NameIdentifier> shared(utils::Text name, std::optional<utils::Text> loader = std::nullopt);
  // The implicit lambda parameter names "$" and "$$", each marked injected.
  static NameIdentifier* dollar(utils::Arena& arena);
  static NameIdentifier* dollarDollar(utils::Arena& arena);

  utils::Text name;
  std::optional<utils::Text> loader;

 protected:
  NameIdentifier(Kind kind, utils::Text name, std::optional<utils::Text> loader)
      : AstNode(kind), name(std::move(name)), loader(std::move(loader)) {}
  bool shallowEquals(const AstNode& other) const override {
    const auto& o = static_cast<const NameIdentifier&>(other);
    return name == o.name && loader == o.loader;
  }
  size_t shallowHash() const override { return utils::hashCombine(utils::hashText(name), hashOptText(loader)); }
  void appendFieldNodes(std::vector<const AstNode*>&) const override {}
  utils::Text toStringAt(int) const override { return name; }
};

// Whether two names are the same name: equal text and equal loader (location and marks aside).
inline bool sameName(const NameIdentifier& a, const NameIdentifier& b) { return a.name == b.name && a.loader == b.loader; }

// The text form of a name node is its name alone.
inline utils::Text nameText(const NameIdentifier* n) { return n->name; }

// A key name with an optional namespace, used by the type system to select properties.
class QName {
 public:
  QName(utils::Text name, std::optional<utils::Text> ns) : name(std::move(name)), ns(std::move(ns)) {}
  bool selectedBy(const QName& selector) const;
  bool matchesPattern(const QName& other) const;
  bool operator==(const QName& o) const { return name == o.name && ns == o.ns; }
  size_t hash() const { return utils::hashCombine(utils::hashText(name), hashOptText(ns)); }
  utils::Text toString() const;

  utils::Text name;
  std::optional<utils::Text> ns;
  bool matchesAllNs = false;
};

}  // namespace korvane::parser::ast
