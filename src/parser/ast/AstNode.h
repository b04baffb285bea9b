// The node contract every syntax-tree node follows.
//
// A node is a value record built from constructor fields (public members, which phases may replace
// in place), with an optional stored location, an append-only list of marks and an append-only
// list of attached comments. Nodes live in an arena and are never freed one by one; one node may
// stand in several places. Equality and hashing are structural over the constructor fields only;
// tables that belong to particular nodes are keyed by identity.
//
// Equality, hashing and the text form walk the tree without recursion on the machine stack, so a
// deeply nested tree cannot overflow it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "parser/annotation/AstNodeAnnotation.h"
#include "parser/location/TarnelLocation.h"
#include "utils/ArenaList.h"
#include "utils/ArenaText.h"
#include "utils/Text.h"

namespace korvane::parser::ast {

enum class Kind : uint16_t {
#define KORVANE_NODE(Class, Base, Families) Class,
#include "parser/ast/NodeKinds.def"
#undef KORVANE_NODE
};

// The node kinds (families) a class implements.
namespace family {
enum : uint32_t {
  Expression = 1u << 0,                                    // stands for a value
  LiteralValue = 1u << 1,                                  // keeps a literal text (literalValue)
  LiteralExpression = 1u << 2 | Expression | LiteralValue, // a literal written as an expression
  Container = 1u << 3,                                     // location defaults to the span of its children
  Mutable = 1u << 4,
  Named = 1u << 5,             // declares a name
  Virtual = 1u << 6,           // made by a phase, never written
  DirectivesCapable = 1u << 7, // owns a header of directives
  Selector = 1u << 8,          // the wrapper that ends a selector chain
  PatternExpression = 1u << 9, // one case of a match
  UpdateSelector = 1u << 10,   // one step of an update selector path
  Op = 1u << 11,               // operator or selector node carrying an operator identity
  TypeNode = 1u << 12,         // a node of a type expression
  TypeNodeWithSchema = 1u << 13,
  Directive = 1u << 14,   // a header directive (carries source annotations)
  Placeholder = 1u << 15, // a placeholder error node of error recovery
};
} // namespace family

const char* kindName(Kind kind);
Kind equalityKind(Kind kind);
uint32_t kindFamilies(Kind kind);

class AstNode;
class CommentNode;
// A scratch list of nodes (children collected by a walk).
using NodeList = std::vector<AstNode*>;
// On the appendChildren of a class that large trees hold many of: its appends made inline.
#define KORVANE_CHILD_LIST [[gnu::flatten]]
// A node's list field: its values live in the node's arena (exactly as many as it is made with), so
// the node keeps nothing on the heap and needs no destructor. Classes with such a field take the
// arena that makes them as their constructor's first argument.
template <class T = AstNode> using NodeSeq = utils::ArenaList<T*>;
// What such a field is made from: a list of nodes of exactly that class, of any kind (a scratch
// list, another node's field).
template <class T = AstNode> using NodeSpan = std::span<T* const>;

class AstNode {
 public:
  explicit AstNode(Kind kind) : kind_(kind) {}
  AstNode(const AstNode&) = delete;
  AstNode& operator=(const AstNode&) = delete;
  // Nothing to release: a node and everything it keeps live in its arena, which frees them with
  // its blocks (no destructor runs). Keep node classes trivially destructible.
  ~AstNode() = default;

  Kind kind() const { return kind_; }
  const char* className() const { return kindName(kind_); }
  bool is(uint32_t families) const { return (kindFamilies(kind_) & families) == families; }

  // --- location ---
  // Whether a location is stored (as an object or as offsets), without making its object.
  bool hasStoredLocation() const { return spanState_ == 0 && where() != nullptr; }
  const location::TarnelLocation* storedLocation() const {
    if (spanState_ != 0)
      return nullptr;
    if (deferred_)
      makeLocationObject();
    return static_cast<const location::TarnelLocation*>(where());
  }
  void setLocation(const location::TarnelLocation* loc) {
    deferred_ = false;
    spanState_ = 0;
    placeWhere(loc, false);
  }
  // Gives `copy` this node's stored location as it is kept: offsets stay offsets (the copy makes an
  // equal object of its own only when asked, where asking this node would have made it now), an
  // object is shared.
  void copyStoredLocationTo(AstNode& copy) const;
  // Stores the location from `start` to `end` over the origin's input as two offsets; the location
  // object is made only when asked for (`location()`, `storedLocation()`).
  void setLocationOffsets(const location::LocationOrigin* origin, int32_t start, int32_t end) {
    start_ = start;
    end_ = end;
    deferred_ = true;
    spanState_ = 0;
    // The common case, a node of the parse's own arena, without the call.
    if (linkTag() == kArenaLink && linked<utils::Arena>() == origin->arena)
      link_ = reinterpret_cast<uintptr_t>(origin) | kOriginLink;
    else
      placeWhere(origin, true);
  }
  // The stored location, else (containers) the span of the children, else the unknown location.
  virtual const location::TarnelLocation& location() const;
  // The same location without making a location object for a node that keeps only offsets: such a
  // node's location is written into `scratch`, which is returned; any other node answers
  // `location()` itself (so the unknown location keeps its identity).
  // A container without a stored location reads its span the same way when the span is kept as
  // offsets.
  const location::TarnelLocation& peekLocation(location::TarnelLocation& scratch) const;
  // The start and end offsets of a node that keeps its own location as offsets (over its origin's
  // input); false, with both left alone, for any other node.
  bool locationOffsets(int32_t& start, int32_t& end) const {
    if (!deferred_)
      return false;
    start = start_;
    end = end_;
    return true;
  }
  // The origin of the offsets this node's location (or, for a container without a stored
  // location, its span) is kept as; null where it is an object.
  const location::LocationOrigin* offsetOrigin() const;
  // The start that counts: the first parenthesis mark's start, else the location's start.
  location::Position semanticStartPosition() const;

  // --- marks ---
  using Marks = utils::ArenaList<const annotation::AstNodeAnnotation*>;
  using Comments = utils::ArenaList<CommentNode*>;
  AstNode* annotate(const annotation::AstNodeAnnotation* mark) {
    extras().marks.push_back(mark);
    return this;
  }
  // The same for a mark that many nodes of a tree carry (with at most one other such mark) and
  // that is one shared object (how a string was quoted, a selector in brackets): the nodes that
  // have nothing else in their side record share one record with the marks, copied when one of
  // them gets more.
  AstNode* annotateShared(const annotation::AstNodeAnnotation* mark);
  const Marks& annotations() const {
    const Extras* e = madeExtras();
    return e != nullptr ? e->marks : kNoMarks;
  }
  // First mark of exactly class M, or null.
  template <class M> const M* annotation() const {
    const Extras* e = madeExtras();
    if (e == nullptr)
      return nullptr;
    for (const auto* m : e->marks)
      if (m->kind() == M::KIND)
        return static_cast<const M*>(m);
    return nullptr;
  }
  template <class M> bool hasAnnotation() const { return annotation<M>() != nullptr; }
  template <class M> std::vector<const M*> annotationsBy() const {
    std::vector<const M*> out;
    for (const auto* m : annotations())
      if (m->kind() == M::KIND)
        out.push_back(static_cast<const M*>(m));
    return out;
  }

  // --- comments ---
  void addComment(CommentNode* comment) { extras().comments.push_back(comment); }
  const Comments& comments() const {
    const Extras* e = madeExtras();
    return e != nullptr ? e->comments : kNoComments;
  }
  // The first attached documentation comment, or null.
  const CommentNode* tarnelDoc() const;
  bool hasTarnelDoc() const { return tarnelDoc() != nullptr; }
  // Appends this node's marks, then its comments, to the target's lists (shared, not copied).
  void copyAnnotationsAndCommentsTo(AstNode* target) const;

  // --- children ---
  // Appends the children in the order fixed by the class. Every walk over a tree calls it once per
  // node: the classes a large tree is mostly made of mark theirs KORVANE_CHILD_LIST, so that the
  // list's append is made inline whatever the compiler's inlining budget left for the unit.
  virtual void appendChildren(NodeList& out) const { (void)out; }
  NodeList children() const {
    NodeList out;
    appendChildren(out);
    return out;
  }

  // --- value semantics ---
  // Structural equality over the constructor fields; a placeholder subclass equals its base class
  // with equal base fields, in both directions.
  bool equals(const AstNode* other) const;
  size_t hash() const;
  // Class name and the fields' text forms in parentheses, separated by ","; a placeholder subclass
  // prints as the class whose equality it follows.
  utils::Text toString() const;

  // --- frozen trees ---
  // A frozen node belongs to a published tree (a cached module) that every request shares: no
  // request may write into it any more. `freezeTree` sets the flag on a whole tree before it is
  // published; writers that might reach shared nodes (location injection) test it and leave such
  // nodes as they are.
  bool isFrozen() const { return frozen_; }
  void markFrozen() { frozen_ = true; }

  // --- arena ---
  // Called by the arena that makes the node: what the node keeps later (marks, comments, a
  // container's span) is made there.
  void madeIn(utils::Arena& arena) {
    if (link_ == 0)
      link_ = reinterpret_cast<uintptr_t>(&arena) | kArenaLink;
    if (number_ == 0)
      number_ = arena.numberNode();
  }
  // The arena the node was made in; null for a node made otherwise (one that has had marks,
  // comments or a location it keeps in its side record answers the thread's arena from then on).
  // Always inline: the per-node tables and the numbering ask it for every node they look at.
  [[gnu::always_inline]] utils::Arena* arena() const {
    switch (linkTag()) {
    case kArenaLink:
    case kUnknownLink:
      return linked<utils::Arena>();
    case kOriginLink:
      return linked<const location::LocationOrigin>()->arena;
    case kOwnedLink:
      return linked<const OwnedLocation>()->arena;
    case kExtrasLink:
    case kSharedExtrasLink:
      return linked<const Extras>()->marks.arena();
    default:
      return nullptr;
    }
  }
  // The arena the node was made in, else (a node made otherwise, or one not yet told its arena)
  // an arena of the thread's that lives as long as the thread: where what the node keeps later is
  // made.
  utils::Arena& ownArena() const;
  // That arena of the calling thread.
  static utils::Arena& threadArena();
  // The node's dense number in its arena (1, 2, ... in the order the arena numbered its nodes: as
  // it made them, or for the nodes a parse made, in the depth check's walk of the final tree); 0
  // for a node made otherwise or not (yet) numbered. Numbers of different arenas overlap: a table
  // indexed by them holds the nodes of one arena (see NodeTable).
  uint32_t nodeNumber() const { return number_; }
  // Gives the node the next number of `home` when it has none and was made there.
  void takeNumber(utils::Arena& home) {
    if (number_ == 0 && !frozen_ && arena() == &home)
      number_ = home.nextNumber();
  }

  // --- operations of particular kinds ---
  // Literal-value nodes: the literal's text.
  virtual utils::TextView literalValue() const { return {}; }
  // Placeholder error nodes: the error message; null for every other node.
  virtual const utils::Text* errorMessage() const { return nullptr; }

 protected:
  // The parts of equality that are not nodes: texts, flags, numbers, identities, the presence of
  // optional node fields and the lengths of node lists. Called only with a node of the same
  // equality class.
  virtual bool shallowEquals(const AstNode& other) const {
    (void)other;
    return true;
  }
  virtual size_t shallowHash() const { return 0; }
  // Every node-valued constructor field in constructor order (absent optional fields as null).
  // The default is the children list, which is right for every class whose children are exactly
  // its node fields.
  virtual void appendFieldNodes(std::vector<const AstNode*>& out) const;
  // The text forms of the constructor fields in constructor order. The default prints the node
  // fields; classes with other fields override it and use fieldString for their node fields.
  virtual void appendFieldStrings(std::vector<utils::Text>& out, int depth) const;
  // The text form at a nesting depth (deep trees print "..." past a fixed depth).
  virtual utils::Text toStringAt(int depth) const;
  static utils::Text fieldString(const AstNode* node, int depth);
  static utils::Text optionalFieldString(const AstNode* node, int depth);
  template <class List> static utils::Text listFieldString(const List& list, int depth) {
    utils::Text s = u"List(";
    for (size_t i = 0; i < list.size(); ++i) {
      if (i > 0)
        s += u",";
      s += fieldString(list[i], depth);
    }
    return s + u")";
  }

 private:
  friend class AstNodeAccess;
  void makeLocationObject() const;

  // The flags share one byte, so that the number fits beside the kind. Written only while the node
  // is private to one thread: a frozen node's location and span are made before it is shared.
  Kind kind_;
  bool frozen_ : 1 = false;
  // While set, where() is the origin of the offsets `start_` and `end_`; else it is the stored
  // location object (or null).
  mutable bool deferred_ : 1 = false;

 protected:
  // Containers: how the span is kept (see ContainerAstNode); here, where the node has room. While
  // it is set, the node has no stored location, and where(), `start_` and `end_` hold the span.
  mutable uint8_t spanState_ : 2 = 0;
  // A byte a class may keep a small fact of its own in (a text literal: where its text is), in the
  // room the kind and the flags leave before the number.
  uint8_t classByte_ = 0;

 private:
  uint32_t number_ = 0;

 protected:
  // The stored location, or (a container without one, spanState_ set) its span: offsets over the
  // origin where() answers (deferred_ or span offsets), else the object where() answers (or none).
  mutable int32_t start_ = 0;
  mutable int32_t end_ = 0;
  // The origin or the location object of the node's location (or span), or null.
  const void* where() const {
    switch (linkTag()) {
    case kOriginLink:
      return linked<const void>();
    case kOwnedLink:
      return &linked<const OwnedLocation>()->location;
    case kUnknownLink:
      return &location::TarnelLocation::unknown();
    case kExtrasLink:
    case kSharedExtrasLink:
      return linked<const Extras>()->where;
    default:
      return nullptr;
    }
  }
  // Keeps `where` as the node's origin (`origin`: of the offsets) or location object, in the link
  // where it can, else in the side record.
  void placeWhere(const void* where, bool origin) const;
  // A location object made for the node in its arena (the span of a container, or the object of
  // offsets asked for as one).
  void placeMadeLocation(const location::TarnelLocation& location) const;

 private:
  // Marks and comments, made in the node's arena at the first one (most nodes have neither), and
  // the node's origin or location object where the link cannot hold it.
  struct Extras {
    explicit Extras(utils::Arena& arena) : marks(arena), comments(arena) {}
    const void* where = nullptr;
    Marks marks;
    Comments comments;
  };
  // A location object made for the node, beside the node's arena.
  struct OwnedLocation {
    location::TarnelLocation location;
    utils::Arena* arena;
  };
  Extras& extras();
  const Extras* madeExtras() const { return linkTag() >= kExtrasLink ? linked<const Extras>() : nullptr; }
  // The shared record with only `where` and the marks `first` and `second` (null: one mark) in
  // the node's arena (made on first use).
  static Extras* sharedExtras(utils::Arena& arena, const void* where,
                              const annotation::AstNodeAnnotation* first,
                              const annotation::AstNodeAnnotation* second);
  static inline const Marks kNoMarks{};
  static inline const Comments kNoComments{};

  // One word says where the node's arena, its location (or span) and its marks are, by its low
  // three bits: nothing (null: a node made outside an arena, without location); the node's arena;
  // the origin of the offsets, over the node's own arena; a location object made for the node
  // (OwnedLocation); the node's arena with the unknown location; the side record (Extras), its own
  // or one shared.
  enum : uintptr_t {
    kNoLink = 0,
    kArenaLink = 1,
    kOriginLink = 2,
    kOwnedLink = 3,
    kUnknownLink = 4,
    kExtrasLink = 5,
    // A side record shared by nodes of one arena that have the same location origin (or none)
    // and one shared mark; never written (a node copies it first).
    kSharedExtrasLink = 6,
  };
  static constexpr uintptr_t kLinkMask = 7;
  uintptr_t linkTag() const { return link_ & kLinkMask; }
  template <class T> T* linked() const { return reinterpret_cast<T*>(link_ & ~kLinkMask); }
  mutable uintptr_t link_ = 0;
};

// The node contract's size on 64-bit hosts: the arena makes millions of them per large request.
static_assert(sizeof(void*) != 8 || sizeof(AstNode) == 32, "a syntax-tree node keeps to 32 bytes");

// A node whose location, when none is stored, is the span of its children, computed once: the
// first time it is asked for, or when the tree is frozen (so a shared node is only read). Where the
// span runs over one parse's input, it is kept as two offsets over that parse's origin, like a
// node's own location, and its object is made only when asked for as an object; else the object
// is made at once in the node's arena. The span takes the room of the stored location, which a
// container that has a span lacks (storing a location forgets the span).
class ContainerAstNode : public AstNode {
 public:
  using AstNode::AstNode;
  const location::TarnelLocation& location() const override;
  const location::TarnelLocation& containerLocation() const;
  // The span without making an object where it is kept as offsets (written into `scratch`).
  const location::TarnelLocation& peekSpan(location::TarnelLocation& scratch) const;
  // The offsets of the span (computed now if it was not yet) where it is kept as offsets, the ones
  // peekSpan() would answer; false, with both left alone, for a container with a stored location
  // or with a span kept as an object.
  bool spanOffsets(int32_t& start, int32_t& end) const {
    if (spanState_ == kSpanUnset) {
      if (where() != nullptr)
        return false;
      computeSpan();
    }
    if (spanState_ != kSpanOffsets)
      return false;
    start = start_;
    end = end_;
    return true;
  }
  static bool classof(const AstNode* n) { return n->is(family::Container); }
  const location::LocationOrigin* spanOrigin() const {
    return spanState_ == kSpanOffsets ? static_cast<const location::LocationOrigin*>(where()) : nullptr;
  }

 private:
  // Offsets: where() is the origin of `start_` and `end_`; object: where() is the span object (the
  // unknown location when no child has one).
  enum : uint8_t { kSpanUnset, kSpanOffsets, kSpanObject };
  void computeSpan() const;
};

static_assert(sizeof(void*) != 8 || sizeof(ContainerAstNode) == sizeof(AstNode),
              "a container keeps its span in the room of the location it lacks");

inline const location::TarnelLocation& AstNode::peekLocation(location::TarnelLocation& scratch) const {
  if (deferred_) {
    scratch = static_cast<const location::LocationOrigin*>(where())->at(start_, end_);
    return scratch;
  }
  if ((spanState_ != 0 || where() == nullptr) && is(family::Container))
    return static_cast<const ContainerAstNode*>(this)->peekSpan(scratch);
  return location();
}

// Marks an array or object literal written with a comma after its last element: the mark carries
// the last child's location. A node without children is left alone.
void annotateTrailingComma(utils::Arena& arena, AstNode* node);

// ---- LLVM-style casts ----
template <class T> bool isa(const AstNode* n) {
  return n != nullptr && T::classof(n);
}
template <class T> T* dyn_cast(AstNode* n) {
  return isa<T>(n) ? static_cast<T*>(n) : nullptr;
}
template <class T> const T* dyn_cast(const AstNode* n) {
  return isa<T>(n) ? static_cast<const T*>(n) : nullptr;
}
template <class T> T* cast(AstNode* n) {
  return static_cast<T*>(n);
}
template <class T> const T* cast(const AstNode* n) {
  return static_cast<const T*>(n);
}

// Declares the kind of a concrete class and its classof test. A class matches nodes of its own
// kind and the placeholder subclasses that follow its equality.
#define KORVANE_NODE_CLASS(Class)                                                                            \
  static constexpr ::korvane::parser::ast::Kind KIND = ::korvane::parser::ast::Kind::Class;                  \
  static bool classof(const ::korvane::parser::ast::AstNode* n) {                                            \
    return n->kind() == KIND || ::korvane::parser::ast::equalityKind(n->kind()) == KIND;                     \
  }

// ---- helpers for node classes ----
inline bool textEq(const std::optional<utils::Text>& a, const std::optional<utils::Text>& b) {
  return a == b;
}
inline void pushOpt(NodeList& out, AstNode* n) {
  if (n != nullptr)
    out.push_back(n);
}
template <class List> void pushAll(NodeList& out, const List& list) {
  out.insert(out.end(), list.begin(), list.end());
}
inline size_t hashOptText(const std::optional<utils::Text>& t) {
  return t ? utils::hashText(*t) : 0x3f;
}
inline size_t hashOptText(const std::optional<utils::ArenaText>& t) {
  return t ? utils::hashText(t->view()) : 0x3f;
}

} // namespace korvane::parser::ast
