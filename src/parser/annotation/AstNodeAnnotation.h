// Marks: small immutable facts attached to a node after it is built (how it was written, or what
// a phase established). Looked up by their exact class; equality is structural over their fields.
#pragma once

#include <cstdint>

#include "parser/location/TarnelLocation.h"
#include "utils/Text.h"

namespace korvane::parser::annotation {

enum class MarkKind : uint8_t {
#define KORVANE_MARK(Class) Class,
#include "parser/annotation/MarkKinds.def"
#undef KORVANE_MARK
};

const char* markKindName(MarkKind kind);

class AstNodeAnnotation {
 public:
  explicit AstNodeAnnotation(MarkKind kind) : kind_(kind) {}
  // Marks live in an arena, which frees them with its blocks: keep mark classes trivially
  // destructible.
  ~AstNodeAnnotation() = default;
  MarkKind kind() const { return kind_; }

  bool equals(const AstNodeAnnotation& other) const {
    return this == &other || (kind_ == other.kind_ && fieldsEqual(other));
  }
  virtual size_t hash() const { return static_cast<size_t>(kind_) * 31u; }
  // Class name and fields in parentheses, e.g. "InjectedNodeAnnotation()".
  virtual utils::Text toString() const;

 protected:
  // Called only with a mark of the same kind.
  virtual bool fieldsEqual(const AstNodeAnnotation&) const { return true; }

 private:
  MarkKind kind_;
};

#define KORVANE_MARK_CLASS(Class) static constexpr MarkKind KIND = MarkKind::Class;

// The node was written in one pair of parentheses; the location spans "(" to just past ")".
class EnclosedMarkAnnotation final : public AstNodeAnnotation {
 public:
  KORVANE_MARK_CLASS(EnclosedMarkAnnotation)
  explicit EnclosedMarkAnnotation(location::TarnelLocation loc) : AstNodeAnnotation(KIND), location(loc) {}
  size_t hash() const override { return location.hash(); }
  utils::Text toString() const override;
  const location::TarnelLocation location;

 protected:
  bool fieldsEqual(const AstNodeAnnotation& o) const override {
    return location == static_cast<const EnclosedMarkAnnotation&>(o).location;
  }
};

// The compiler made the node; it was not written in the source.
class InjectedNodeAnnotation final : public AstNodeAnnotation {
 public:
  KORVANE_MARK_CLASS(InjectedNodeAnnotation)
  InjectedNodeAnnotation() : AstNodeAnnotation(KIND) {}
};

// An array or object literal written with a comma after its last element; the location is that
// of the last element.
class TrailingCommaAnnotation final : public AstNodeAnnotation {
 public:
  KORVANE_MARK_CLASS(TrailingCommaAnnotation)
  explicit TrailingCommaAnnotation(location::TarnelLocation loc) : AstNodeAnnotation(KIND), location(loc) {}
  size_t hash() const override { return location.hash() ^ 0x7a; }
  utils::Text toString() const override;
  const location::TarnelLocation location;

 protected:
  bool fieldsEqual(const AstNodeAnnotation& o) const override {
    return location == static_cast<const TrailingCommaAnnotation&>(o).location;
  }
};

} // namespace korvane::parser::annotation
