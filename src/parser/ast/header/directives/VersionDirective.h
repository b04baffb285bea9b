// The version directive `%zr major.minor` and its two number nodes, with the placeholders error
// recovery leaves for a missing number.
#pragma once

#include "parser/ErrorMessages.h"
#include "parser/ast/header/DirectiveNode.h"

namespace korvane::utils {
class Arena;
}

namespace korvane::parser::ast {

// What the two number nodes share: the number exactly as written, copied into the arena that makes
// the node (a node made otherwise copies it into the thread's long-lived arena; the placeholders
// borrow their constant), so the node owns nothing and needs no destructor.
class VersionNumber : public AstNode {
 public:
  // An optional "-", then decimal digits; "-1" in the placeholders.
  utils::ArenaText v;

 protected:
  VersionNumber(Kind kind, utils::ArenaText v) : AstNode(kind), v(v) {}
  bool shallowEquals(const AstNode& other) const override {
    return v == static_cast<const VersionNumber&>(other).v;
  }
  size_t shallowHash() const override { return utils::hashText(v); }
  void appendFieldNodes(std::vector<const AstNode*>&) const override {}
  void appendFieldStrings(std::vector<utils::Text>& out, int) const override { out.push_back(v); }
};

class VersionMajor : public VersionNumber {
 public:
  KORVANE_NODE_CLASS(VersionMajor)
  using TakesItsArena = void;
  VersionMajor(utils::Arena& arena, utils::TextView v) : VersionNumber(KIND, utils::ArenaText(arena, v)) {}
  explicit VersionMajor(utils::TextView v) : VersionNumber(KIND, utils::ArenaText(threadArena(), v)) {}

 protected:
  VersionMajor(Kind kind, utils::ArenaText v) : VersionNumber(kind, v) {}
};

class VersionMinor : public VersionNumber {
 public:
  KORVANE_NODE_CLASS(VersionMinor)
  using TakesItsArena = void;
  VersionMinor(utils::Arena& arena, utils::TextView v) : VersionNumber(KIND, utils::ArenaText(arena, v)) {}
  explicit VersionMinor(utils::TextView v) : VersionNumber(KIND, utils::ArenaText(threadArena(), v)) {}

 protected:
  VersionMinor(Kind kind, utils::ArenaText v) : VersionNumber(kind, v) {}
};

class VersionDirective final : public DirectiveNode {
 public:
  KORVANE_NODE_CLASS(VersionDirective)
  VersionDirective(utils::Arena& arena, VersionMajor* major, VersionMinor* minor,
                   NodeSpan<AnnotationNode> codeAnnotations)
      : DirectiveNode(KIND, arena, codeAnnotations), major(major), minor(minor) {}

  // The version a document has when it names none: 2.0, without annotations, location or marks.
  static VersionDirective* createDefault(utils::Arena& arena);

  utils::TextView name() const override { return u"%zr"; }
  void appendChildren(NodeList& out) const override {
    out.push_back(major);
    out.push_back(minor);
    appendAnnotations(out);
  }

  VersionMajor* major; // a MissingVersionMajor when the number is missing
  VersionMinor* minor; // a MissingVersionMinor when the number is missing

 protected:
  bool shallowEquals(const AstNode& other) const override {
    return sameAnnotationCount(static_cast<const VersionDirective&>(other));
  }
  void appendFieldStrings(std::vector<utils::Text>& out, int depth) const override {
    out.push_back(fieldString(major, depth));
    out.push_back(fieldString(minor, depth));
    appendAnnotationsString(out, depth);
  }
};

// Placeholders for a missing version number. They hold "-1", compare, hash and print as the
// number node they stand for, and carry their own diagnostic text (no field).
class MissingVersionMajor final : public VersionMajor {
 public:
  KORVANE_NODE_CLASS(MissingVersionMajor)
  MissingVersionMajor()
      : VersionMajor(KIND, utils::ArenaText::borrowed(MessageText::MISSING_VERSION_NUMBER)) {}
  utils::TextView literalValue() const override { return MessageText::MISSING_VERSION_MAJOR; }
  const utils::Text* errorMessage() const override;
};

class MissingVersionMinor final : public VersionMinor {
 public:
  KORVANE_NODE_CLASS(MissingVersionMinor)
  MissingVersionMinor()
      : VersionMinor(KIND, utils::ArenaText::borrowed(MessageText::MISSING_VERSION_NUMBER)) {}
  utils::TextView literalValue() const override { return MessageText::MISSING_VERSION_MINOR; }
  const utils::Text* errorMessage() const override;
};

} // namespace korvane::parser::ast
