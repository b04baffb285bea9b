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
  const auto* origin = static_cast<const location::LocationOrigin*>(where_);
  where_ = origin->arena->make<location::TarnelLocation>(origin->at(start_, end_));
  deferred_ = false;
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

utils::Arena* AstNode::arena() const {
  if ((extras_ & kArenaTag) != 0)
    return reinterpret_cast<utils::Arena*>(extras_ & ~kArenaTag);
  return extras_ != 0 ? reinterpret_cast<const Extras*>(extras_)->marks.arena() : nullptr;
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
  if ((extras_ & kArenaTag) != 0 || extras_ == 0) {
    utils::Arena& own = ownArena();
    extras_ = reinterpret_cast<uintptr_t>(own.make<Extras>(own));
  }
  return *reinterpret_cast<Extras*>(extras_);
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
    return static_cast<const location::LocationOrigin*>(where_);
  if (where_ == nullptr && spanState_ != 0 && is(family::Container))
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
    spanWhere_ = &location::TarnelLocation::unknown();
    spanState_ = kSpanObject;
    return;
  }
  // The resource name is the first child's, even when that child has no location.
  const auto* resource = kids.front()->peekLocation(scratch).resourceName;
  const location::TarnelLocation span(start, end, resource);
  // Kept as offsets where the object made from them would be this very span.
  if (origin != nullptr && start.type() == location::Position::Type::Indexed &&
      start.input() == origin->input && end.type() == location::Position::Type::Indexed &&
      end.input() == origin->input && resource == origin->resourceName) {
    spanWhere_ = origin;
    spanStart_ = start.index();
    spanEnd_ = end.index();
    spanState_ = kSpanOffsets;
    return;
  }
  // Nodes are made by an arena (which told the node); a child's parse arena serves otherwise.
  utils::Arena* own = arena();
  if (own == nullptr && origin != nullptr)
    own = origin->arena;
  assert(own != nullptr);
  spanWhere_ = own->make<location::TarnelLocation>(span);
  spanState_ = kSpanObject;
}

const location::TarnelLocation& ContainerAstNode::peekSpan(location::TarnelLocation& scratch) const {
  if (spanState_ == kSpanUnset)
    computeSpan();
  if (spanState_ == kSpanOffsets) {
    scratch = static_cast<const location::LocationOrigin*>(spanWhere_)->at(spanStart_, spanEnd_);
    return scratch;
  }
  return *static_cast<const location::TarnelLocation*>(spanWhere_);
}

const location::TarnelLocation& ContainerAstNode::containerLocation() const {
  if (spanState_ == kSpanUnset)
    computeSpan();
  if (spanState_ == kSpanOffsets) {
    const auto* origin = static_cast<const location::LocationOrigin*>(spanWhere_);
    spanWhere_ = origin->arena->make<location::TarnelLocation>(origin->at(spanStart_, spanEnd_));
    spanState_ = kSpanObject;
  }
  return *static_cast<const location::TarnelLocation*>(spanWhere_);
}

} // namespace korvane::parser::ast
