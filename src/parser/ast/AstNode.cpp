#include "parser/ast/AstNode.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "parser/ast/CommentNode.h"
#include "utils/Arena.h"

namespace korvane::parser::ast {

namespace {

struct KindInfo {
  const char* name;
  Kind equalityBase;
  uint32_t families;
};

using namespace family;
constexpr KindInfo kKindInfo[] = {
#define KORVANE_NODE(Class, Base, Families) {#Class, Kind::Base, (Families)},
#include "parser/ast/NodeKinds.def"
#undef KORVANE_NODE
};

// Text forms deeper than this print "..." instead of recursing further.
constexpr int kMaxTextDepth = 200;
// Hashes look this many levels down; equal trees still hash equal.
constexpr int kHashDepth = 6;

} // namespace

const char* kindName(Kind kind) {
  return kKindInfo[static_cast<size_t>(kind)].name;
}
Kind equalityKind(Kind kind) {
  return kKindInfo[static_cast<size_t>(kind)].equalityBase;
}
uint32_t kindFamilies(Kind kind) {
  return kKindInfo[static_cast<size_t>(kind)].families;
}

const location::TarnelLocation& AstNode::location() const {
  const location::TarnelLocation* stored = storedLocation();
  return stored != nullptr ? *stored : location::TarnelLocation::unknown();
}

void AstNode::makeLocationObject() const {
  const auto* origin = static_cast<const location::LocationOrigin*>(where());
  deferred_ = false;
  placeMadeLocation(origin->at(start_, end_));
}

void AstNode::placeMadeLocation(const location::TarnelLocation& location) const {
  // Made in the node's arena; without a side record the object keeps the arena beside it and the
  // link points at the pair.
  utils::Arena* own = arena();
  if (own != nullptr && linkTag() < kExtrasLink) {
    auto* made = own->make<OwnedLocation>(OwnedLocation{location, own});
    link_ = reinterpret_cast<uintptr_t>(made) | kOwnedLink;
    return;
  }
  utils::Arena& in = own != nullptr ? *own : threadArena();
  placeWhere(in.make<location::TarnelLocation>(location), false);
}

void AstNode::placeWhere(const void* where, bool origin) const {
  if (linkTag() == kSharedExtrasLink) {
    // A shared record holds its marks and nothing else: the record of those marks at the new place.
    const Extras* shared = linked<const Extras>();
    link_ = reinterpret_cast<uintptr_t>(sharedExtras(*shared->marks.arena(), where, shared->marks[0],
                                                     shared->marks.size() > 1 ? shared->marks[1] : nullptr)) |
            kSharedExtrasLink;
    return;
  }
  static_assert(alignof(Extras) > kLinkMask && alignof(OwnedLocation) > kLinkMask &&
                    alignof(utils::Arena) > kLinkMask && alignof(location::LocationOrigin) > kLinkMask,
                "the link keeps its tag in the low bits of these pointers");
  if (linkTag() == kExtrasLink) {
    linked<Extras>()->where = where;
    return;
  }
  utils::Arena* own = arena();
  if (where == nullptr) {
    link_ = own != nullptr ? reinterpret_cast<uintptr_t>(own) | kArenaLink : kNoLink;
    return;
  }
  if (own != nullptr) {
    if (origin && static_cast<const location::LocationOrigin*>(where)->arena == own) {
      link_ = reinterpret_cast<uintptr_t>(where) | kOriginLink;
      return;
    }
    if (!origin && where == &location::TarnelLocation::unknown()) {
      link_ = reinterpret_cast<uintptr_t>(own) | kUnknownLink;
      return;
    }
  }
  // Anything else (an origin over another arena, an object made elsewhere, a node made outside an
  // arena) goes into the side record.
  utils::Arena& in = own != nullptr ? *own : threadArena();
  auto* extras = in.make<Extras>(in);
  extras->where = where;
  link_ = reinterpret_cast<uintptr_t>(extras) | kExtrasLink;
}

void AstNode::copyStoredLocationTo(AstNode& copy) const {
  const void* stored = spanState_ == 0 ? where() : nullptr;
  copy.start_ = start_;
  copy.end_ = end_;
  copy.deferred_ = deferred_;
  copy.spanState_ = 0;
  // An object made for this node serves a copy of the same arena as it is.
  if (stored != nullptr && linkTag() == kOwnedLink && copy.linkTag() < kExtrasLink &&
      copy.arena() == linked<const OwnedLocation>()->arena) {
    copy.link_ = link_;
    return;
  }
  copy.placeWhere(stored, deferred_);
}

location::Position AstNode::semanticStartPosition() const {
  if (const auto* enclosed = annotation<annotation::EnclosedMarkAnnotation>()) {
    return enclosed->location.startPosition;
  }
  location::TarnelLocation scratch;
  return peekLocation(scratch).startPosition;
}

const CommentNode* AstNode::tarnelDoc() const {
  for (const CommentNode* c : comments())
    if (c->commentType == CommentType::DocComment)
      return c;
  return nullptr;
}

utils::Arena& AstNode::threadArena() {
  thread_local utils::Arena strays;
  return strays;
}

utils::Arena& AstNode::ownArena() const {
  // An arena told the node which it is (see madeIn); a node made otherwise (on the stack) keeps
  // what it makes later in an arena of the thread's that lives as long as the thread.
  utils::Arena* own = arena();
  return own != nullptr ? *own : threadArena();
}

AstNode::Extras& AstNode::extras() {
  if (linkTag() != kExtrasLink) {
    const Extras* shared = linkTag() == kSharedExtrasLink ? linked<const Extras>() : nullptr;
    utils::Arena& own = ownArena();
    auto* made = own.make<Extras>(own);
    made->where = where();
    if (shared != nullptr)
      for (const annotation::AstNodeAnnotation* mark : shared->marks)
        made->marks.push_back(mark);
    link_ = reinterpret_cast<uintptr_t>(made) | kExtrasLink;
  }
  return *linked<Extras>();
}

AstNode* AstNode::annotateShared(const annotation::AstNodeAnnotation* mark) {
  utils::Arena* own = arena();
  const Extras* shared = linkTag() == kSharedExtrasLink ? linked<const Extras>() : nullptr;
  if (own == nullptr || linkTag() == kExtrasLink || (shared != nullptr && shared->marks.size() > 1))
    return annotate(mark);
  link_ = reinterpret_cast<uintptr_t>(shared != nullptr ? sharedExtras(*own, where(), shared->marks[0], mark)
                                                        : sharedExtras(*own, where(), mark, nullptr)) |
          kSharedExtrasLink;
  return this;
}

AstNode::Extras* AstNode::sharedExtras(utils::Arena& arena, const void* where,
                                       const annotation::AstNodeAnnotation* first,
                                       const annotation::AstNodeAnnotation* second) {
  // The records made last in this arena, by place and marks (a tree's marked nodes mostly share
  // a few), kept with the arena.
  struct Entry {
    const void* where;
    const annotation::AstNodeAnnotation* first;
    const annotation::AstNodeAnnotation* second;
    Extras* record;
  };
  constexpr size_t kEntries = 8;
  struct Index {
    Entry entries[kEntries] = {};
    size_t next = 0;
  };
  void*& slot = arena.sharedRecords();
  if (slot == nullptr)
    slot = arena.make<Index>();
  Index& index = *static_cast<Index*>(slot);
  for (const Entry& e : index.entries)
    if (e.record != nullptr && e.where == where && e.first == first && e.second == second)
      return e.record;
  auto* made = arena.make<Extras>(arena);
  made->where = where;
  made->marks.reserve(second != nullptr ? 2 : 1);
  made->marks.push_back(first);
  if (second != nullptr)
    made->marks.push_back(second);
  index.entries[index.next] = Entry{where, first, second, made};
  index.next = (index.next + 1) % kEntries;
  return made;
}

void AstNode::copyAnnotationsAndCommentsTo(AstNode* target) const {
  const Extras* from = madeExtras();
  if (from == nullptr)
    return;
  Extras& into = target->extras();
  // By index: the target may be this node, whose lists grow while they are read.
  for (size_t i = 0, n = from->marks.size(); i < n; ++i)
    into.marks.push_back(from->marks[i]);
  for (size_t i = 0, n = from->comments.size(); i < n; ++i)
    into.comments.push_back(from->comments[i]);
}

void AstNode::appendFieldNodes(std::vector<const AstNode*>& out) const {
  NodeList kids;
  appendChildren(kids);
  out.insert(out.end(), kids.begin(), kids.end());
}

bool AstNode::equals(const AstNode* other) const {
  std::vector<std::pair<const AstNode*, const AstNode*>> work{{this, other}};
  std::vector<const AstNode*> left, right;
  while (!work.empty()) {
    auto [a, b] = work.back();
    work.pop_back();
    if (a == b)
      continue;
    if (a == nullptr || b == nullptr)
      return false;
    if (equalityKind(a->kind_) != equalityKind(b->kind_))
      return false;
    if (!a->shallowEquals(*b))
      return false;
    left.clear();
    right.clear();
    a->appendFieldNodes(left);
    b->appendFieldNodes(right);
    if (left.size() != right.size())
      return false;
    // Pushed in reverse so the first field is compared first.
    for (size_t i = left.size(); i-- > 0;)
      work.emplace_back(left[i], right[i]);
  }
  return true;
}

size_t AstNode::hash() const {
  // Breadth-limited by depth: equal trees give equal hashes, and a deep tree costs no stack.
  std::vector<std::pair<const AstNode*, int>> work{{this, 0}};
  std::vector<const AstNode*> fields;
  size_t h = 0xcbf29ce484222325ULL;
  while (!work.empty()) {
    auto [n, depth] = work.back();
    work.pop_back();
    if (n == nullptr) {
      h = utils::hashCombine(h, 0x9e37);
      continue;
    }
    h = utils::hashCombine(h, static_cast<size_t>(equalityKind(n->kind_)));
    h = utils::hashCombine(h, n->shallowHash());
    if (depth >= kHashDepth)
      continue;
    fields.clear();
    n->appendFieldNodes(fields);
    for (size_t i = fields.size(); i-- > 0;)
      work.emplace_back(fields[i], depth + 1);
  }
  return h;
}

void AstNode::appendFieldStrings(std::vector<utils::Text>& out, int depth) const {
  std::vector<const AstNode*> fields;
  appendFieldNodes(fields);
  for (const AstNode* f : fields)
    out.push_back(optionalFieldString(f, depth));
}

utils::Text AstNode::fieldString(const AstNode* node, int depth) {
  if (node == nullptr)
    return u"null";
  return node->toStringAt(depth + 1);
}

utils::Text AstNode::optionalFieldString(const AstNode* node, int depth) {
  if (node == nullptr)
    return u"None";
  return fieldString(node, depth);
}

utils::Text AstNode::toStringAt(int depth) const {
  // A placeholder prints as the class whose equality it follows.
  const utils::Text name = utils::ascii(kindName(equalityKind(kind_)));
  if (depth > kMaxTextDepth)
    return name + u"(...)";
  std::vector<utils::Text> parts;
  appendFieldStrings(parts, depth);
  utils::Text s = name + u"(";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0)
      s += u",";
    s += parts[i];
  }
  return s + u")";
}

utils::Text AstNode::toString() const {
  return toStringAt(0);
}

void annotateTrailingComma(utils::Arena& arena, AstNode* node) {
  const NodeList kids = node->children();
  if (kids.empty())
    return;
  node->annotate(arena.make<annotation::TrailingCommaAnnotation>(kids.back()->location()));
}

const location::TarnelLocation& ContainerAstNode::location() const {
  if (const auto* stored = storedLocation())
    return *stored;
  return containerLocation();
}

const location::LocationOrigin* AstNode::offsetOrigin() const {
  if (deferred_)
    return static_cast<const location::LocationOrigin*>(where());
  if (spanState_ != 0 && is(family::Container))
    return static_cast<const ContainerAstNode*>(this)->spanOrigin();
  return nullptr;
}

void ContainerAstNode::computeSpan() const {
  const NodeList kids = children();
  bool any = false;
  location::Position start, end;
  const location::LocationOrigin* origin = nullptr;
  location::TarnelLocation scratch;
  for (const AstNode* child : kids) {
    const location::TarnelLocation& loc = child->peekLocation(scratch);
    if (loc.isUnknownSingleton())
      continue;
    if (origin == nullptr)
      origin = child->offsetOrigin();
    if (!any || loc.startPosition.index() < start.index())
      start = loc.startPosition;
    if (!any || loc.endPosition.index() > end.index())
      end = loc.endPosition;
    any = true;
  }
  if (!any) {
    spanState_ = kSpanObject;
    placeWhere(&location::TarnelLocation::unknown(), false);
    return;
  }
  // The resource name is the first child's, even when that child has no location.
  const auto* resource = kids.front()->peekLocation(scratch).resourceName;
  const location::TarnelLocation span(start, end, resource);
  // Kept as offsets where the object made from them would be this very span.
  if (origin != nullptr && start.type() == location::Position::Type::Indexed &&
      start.input() == origin->input && end.type() == location::Position::Type::Indexed &&
      end.input() == origin->input && resource == origin->resourceName) {
    start_ = start.index();
    end_ = end.index();
    spanState_ = kSpanOffsets;
    placeWhere(origin, true);
    return;
  }
  // Nodes are made by an arena (which told the node); a child's parse arena serves otherwise.
  spanState_ = kSpanObject;
  if (arena() != nullptr || origin == nullptr) {
    placeMadeLocation(span);
    return;
  }
  placeWhere(origin->arena->make<location::TarnelLocation>(span), false);
}

const location::TarnelLocation& ContainerAstNode::peekSpan(location::TarnelLocation& scratch) const {
  if (spanState_ == kSpanUnset)
    computeSpan();
  if (spanState_ == kSpanOffsets) {
    scratch = static_cast<const location::LocationOrigin*>(where())->at(start_, end_);
    return scratch;
  }
  return *static_cast<const location::TarnelLocation*>(where());
}

const location::TarnelLocation& ContainerAstNode::containerLocation() const {
  if (spanState_ == kSpanUnset)
    computeSpan();
  if (spanState_ == kSpanOffsets) {
    const auto* origin = static_cast<const location::LocationOrigin*>(where());
    spanState_ = kSpanObject;
    placeMadeLocation(origin->at(start_, end_));
  }
  return *static_cast<const location::TarnelLocation*>(where());
}

} // namespace korvane::parser::ast
