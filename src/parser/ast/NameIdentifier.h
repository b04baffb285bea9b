// Names of the language: declared and referenced names, module names, resource names. A name is
// one text whose segments are joined by "::", optionally preceded by a loader name and "!".
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "parser/ast/AstNode.h"
#include "utils/ArenaText.h"

namespace korvane::parser::ast {

class NameIdentifier : public AstNode {
 public:
  KORVANE_NODE_CLASS(NameIdentifier)
  static constexpr char16_t SEPARATOR[] = u"::";
  static constexpr char16_t INSERTED_FAKE_VARIABLE_NAME[] = u"inserted_Tarnel_Fake_Variable_______";

  // Made by an arena (`arena.make<NameIdentifier>(name, loader)`), a name keeps copies of its
  // texts in that arena.
  using TakesItsArena = void;
  NameIdentifier(utils::Arena& arena, utils::TextView name,
                 std::optional<utils::TextView> loader = std::nullopt)
      : NameIdentifier(Kind::NameIdentifier, arena, name, loader) {}
  // Made otherwise (on the stack, in tests): the copies go to an arena of the thread's that lives
  // as long as the thread.
  explicit NameIdentifier(utils::TextView name, std::optional<utils::TextView> loader = std::nullopt)
      : NameIdentifier(Kind::NameIdentifier, threadArena(), name, loader) {}
  // Refers to texts kept elsewhere, which must outlive the name (literals, a block that holds the
  // name beside its texts, a caller's locals).
  explicit NameIdentifier(utils::ArenaText name, std::optional<utils::ArenaText> loader = std::nullopt)
      : AstNode(Kind::NameIdentifier), name(name), loader(loader) {}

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
                                      std::optional<utils::TextView> loader = std::nullopt);
  static NameIdentifier* fromFQN(utils::Arena& arena, utils::TextView text);
  // A name outside any arena, shared by its holders (name nodes have no virtual destructor, so the
  // shared block destroys it as the exact type it is).
  static std::shared_ptr<const NameIdentifier> shared(utils::Text name,
                                                      std::optional<utils::Text> loader = std::nullopt);
  // The implicit lambda parameter names "$" and "$$", each marked injected.
  static NameIdentifier* dollar(utils::Arena& arena);
  static NameIdentifier* dollarDollar(utils::Arena& arena);

  // Replaces the texts after construction: the new ones are copied into the node's arena.
  void setName(utils::TextView text) { name = utils::ArenaText(ownArena(), text); }
  void setLoader(std::optional<utils::TextView> text) {
    if (text)
      loader = utils::ArenaText(ownArena(), *text);
    else
      loader.reset();
  }

  utils::ArenaText name;
  std::optional<utils::ArenaText> loader;

 protected:
  // Placeholder subclasses: with the arena that makes them, else as a name made outside an arena.
  NameIdentifier(Kind kind, utils::TextView name, std::optional<utils::TextView> loader)
      : NameIdentifier(kind, threadArena(), name, loader) {}
  NameIdentifier(Kind kind, utils::Arena& arena, utils::TextView name, std::optional<utils::TextView> loader)
      : AstNode(kind), name(arena, name) {
    if (loader)
      this->loader = utils::ArenaText(arena, *loader);
  }
  bool shallowEquals(const AstNode& other) const override {
    const auto& o = static_cast<const NameIdentifier&>(other);
    return name == o.name && loader == o.loader;
  }
  size_t shallowHash() const override {
    return utils::hashCombine(utils::hashText(name), hashOptText(loader));
  }
  void appendFieldNodes(std::vector<const AstNode*>&) const override {}
  utils::Text toStringAt(int) const override { return name.str(); }
};

// Whether two names are the same name: equal text and equal loader (location and marks aside).
inline bool sameName(const NameIdentifier& a, const NameIdentifier& b) {
  return a.name == b.name && a.loader == b.loader;
}

// The text form of a name node is its name alone.
inline utils::Text nameText(const NameIdentifier* n) {
  return n->name.str();
}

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

} // namespace korvane::parser::ast
