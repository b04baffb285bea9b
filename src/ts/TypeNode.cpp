/*
 * Carries types through the graph one node run at a time. A run asks the node's resolver for an
 * answer, clones it to the tree node's location, stores it and pushes it along each outgoing edge;
 * the edge checks it against its expected type, stores it and schedules the target on the current
 * executor. Nodes and edges share counters: storing a type on a listed edge, or removing that
 * edge, adjusts the target's count of untyped inputs, which is what readiness reads. Edges list
 * themselves at both ends when constructed, so an edge needs both its nodes first.
 */
#include "ts/TypeNode.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>

#include "parser/MessageCollector.h"
#include "parser/ast/AstNode.h"
#include "parser/location/TarnelLocation.h"
#include "ts/FlowConstraints.h"
#include "ts/TarnelTypeCloneHelper.h"
#include "ts/BaseTarnelTypePropagator.h"
#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TarnelTypeResolver.h"
#include "ts/TypeCoercer.h"
#include "ts/TypeHelper.h"
#include "ts/TypeHelperProvider.h"
#include "ts/TypeLimits.h"

namespace korvane::ts {

static_assert(sizeof(TypeNode) == 128, "a type node is two lines of 64 bytes");

namespace {

// Relaxed increments are enough here, since only the distinctness of the numbers matters and no
// other data is published through the counter.
std::atomic<uint64_t> nextNodeNumber{1};

// How far ahead a run's sending asks for the edges and their targets.
constexpr size_t kEdgesAhead = 16;
constexpr size_t kTargetsAhead = 8;

// A copy of the label's name in `arena`, or the label's own lasting text.
const char16_t* labelText(utils::Arena& arena, const EdgeLabel& label) {
  // An empty name that has no lasting text yields null, which pairs with a stored size of 0, so
  // nothing is allocated for it.
  if (label.lastingName() != nullptr || label.name().empty())
    return label.lastingName();
  auto* units =
      static_cast<char16_t*>(arena.allocate(sizeof(char16_t) * label.name().size(), alignof(char16_t)));
  // No terminator is copied; readers depend on the size the edge keeps beside the pointer.
  std::memcpy(units, label.name().data(), sizeof(char16_t) * label.name().size());
  return units;
}

// The offsets themselves are discarded; only whether the tree node can supply them matters.
bool keepsOffsets(const parser::ast::AstNode* astNode) {
  int32_t start = 0;
  int32_t end = 0;
  return astNode != nullptr && astNode->locationOffsets(start, end);
}

} // namespace

void EdgeList::push_back(utils::Arena& arena, Edge* edge) {
  // Both tests are needed: a list that grew and was then emptied has size 0 but keeps its storage,
  // and must go on using it. Going back to an edge's slot with a nonzero capacity would let later
  // writes land inside that edge.
  if (size_ == 0 && capacity_ == 0) {
    data_ = &edge->self_;
    size_ = 1;
    return;
  }
  if (size_ == capacity_ || capacity_ == 0) {
    // Capacity goes 0, 2, 4, 8: the second edge allocates two entries and the third, finding size
    // 2 equal to capacity 2, allocates four.
    const uint32_t capacity = capacity_ == 0 ? 2 : capacity_ * 2;
    auto** data = static_cast<Edge**>(arena.allocate(sizeof(Edge*) * capacity, alignof(Edge*)));
    std::memcpy(static_cast<void*>(data), data_, sizeof(Edge*) * size_);
    data_ = data;
    capacity_ = capacity;
  }
  // Casting away const is sound because capacity is nonzero by now, so the pointer refers to arena
  // storage and not to an edge's own slot.
  const_cast<Edge**>(data_)[size_++] = edge;
}

size_t EdgeList::removeEvery(const Edge* edge) {
  if (capacity_ == 0) {
    // The edge's own slot is read, never written: the list lets go of it.
    if (size_ == 0 || data_[0] != edge)
      return 0;
    // Back to the initial state, so the next edge appended is again read from its own slot.
    data_ = nullptr;
    size_ = 0;
    return 1;
  }
  // The list's own storage, so its entries may be moved.
  auto** data = const_cast<Edge**>(data_);
  // Survivors shift down in order and the capacity stays. Removing A from [A, B, A] leaves B in
  // front, gives a count of 2 and a size of 1.
  Edge** kept = std::remove(data, data + size_, edge);
  const auto removed = static_cast<size_t>(data + size_ - kept);
  size_ -= static_cast<uint32_t>(removed);
  return removed;
}

TypeNode::TypeNode(utils::Arena&, const parser::ast::AstNode* astNode, TarnelTypeResolver* typeResolver)
    : fixedType_(typeResolver != nullptr && typeResolver->kind() == TarnelTypeResolver::Kind::Literal),
      locatedByOffsets_(keepsOffsets(astNode)), typeResolver_(typeResolver), astNode_(astNode),
      number_(nextNodeNumber.fetch_add(1, std::memory_order_relaxed)) {}

void TypeNode::removeIncomingEdge(Edge* edge) {
  // Only the constructor lists an edge, once and at its own target, so an entry found here is that.
  const size_t removed = incoming_.removeEvery(edge);
  if (removed == 0)
    return;
  // From here on, storing a type on the detached edge no longer touches this node's untyped count.
  edge->listedAtTarget_ = false;
  if (!edge->hasIncomingType())
    untypedIncoming_ -= static_cast<int32_t>(removed);
  // The comparison must match the one used when counting: a source without a graph is foreign
  // unless this node has none either.
  if (edge->source()->parentGraph_ != parentGraph_)
    foreignIncoming_ -= static_cast<int32_t>(removed);
  markStart();
}
void TypeNode::removeOutputEdge(const Edge* edge) {
  outgoing_.removeEvery(edge);
}

std::vector<Edge*> TypeNode::incomingEdges(const EdgeLabel& label) const {
  std::vector<Edge*> out;
  for (Edge* edge : incoming_)
    if (edge->hasLabel(label))
      out.push_back(edge);
  return out;
}

Edge* TypeNode::incomingEdge(const EdgeLabel& label) const {
  for (Edge* edge : incoming_)
    if (edge->hasLabel(label))
      return edge;
  return nullptr;
}

TarnelType* TypeNode::incomingType(const EdgeLabel& label) const {
  const Edge* edge = incomingEdge(label);
  return edge == nullptr ? nullptr : edge->incomingType();
}

// Broader than incomingEdge: with a single unlabelled edge this returns true for any label while
// incomingEdge returns null, so a true result does not promise an edge to fetch.
bool TypeNode::containsEdge(const EdgeLabel& label) const {
  for (const Edge* edge : incoming_)
    if (!edge->hasLabel() || edge->hasLabel(label))
      return true;
  return false;
}

bool TypeNode::allDependenciesResolved() const {
  if (incoming_.empty())
    return true;
  // A literal's type does not depend on its inputs, so untyped incoming edges must not hold it
  // back.
  if (fixedType_)
    return true;
  assert(untypedIncoming_ == countUntypedIncoming());
  return untypedIncoming_ == 0;
}

int32_t TypeNode::countForeignIncoming() const {
  int32_t foreign = 0;
  for (const Edge* edge : incoming_)
    foreign += edge->source()->parentGraph_ != parentGraph_ ? 1 : 0;
  return foreign;
}

int32_t TypeNode::countUntypedIncoming() const {
  int32_t untyped = 0;
  for (const Edge* edge : incoming_)
    untyped += edge->hasIncomingType() ? 0 : 1;
  return untyped;
}

bool TypeNode::sameResult(const TarnelType* previous, const TarnelType* next) {
  if (previous == next)
    return true;
  if (previous == nullptr || next == nullptr)
    return false;
  if (!previous->equals(next) || previous->isOptional() != next->isOptional())
    return false;
  if (previous->kind() == TypeKind::BooleanType) {
    const auto* a = static_cast<const BooleanType*>(previous);
    const auto* b = static_cast<const BooleanType*>(next);
    return a->value == b->value && a->constraints == b->constraints;
  }
  return true;
}

void TypeNode::resolve(TarnelTypeResolutionContext& context) {
  TarnelType* answer = typeResolver_ != nullptr ? typeResolver_->resolveReturnType(*this, context) : nullptr;
  // Counted before the early returns, so runs that produce nothing or repeat the old result also
  // use up attempts.
  ++executionCount_;
  if (answer == nullptr)
    return;
  originalIncomingType_ = answer;
  // Stopping here is what lets a cycle settle: an unchanged result schedules no target again. The
  // original answer above has been refreshed even so.
  if (incomingType_ != nullptr && sameResult(incomingType_, answer))
    return;
  TarnelType* placed = answer;
  // A tree node that keeps its location as offsets has a known location: the copy reads it from
  // the node when asked, and no location object is made for the node now.
  if (locatedByOffsets_)
    placed = TarnelTypeCloneHelper::clone(answer, *astNode_);
  else
    placed = TarnelTypeCloneHelper::clone(
        answer, astNode_ != nullptr ? astNode_->location() : parser::location::TarnelLocation::unknown());
  incomingType_ = placed;
  // By position: a target's resolver runs later, but an edge added meanwhile is sent the type too.
  const bool lastAllowedRun = executionCount_ >= MAX_ATTEMPTS;
  // The index and the size are read afresh on each pass because an appended edge may move the list
  // to new storage, which an iterator would not follow.
  for (size_t i = 0; i < outgoing_.size(); ++i) {
    // A node with many outgoing edges (an input read all over the script) sends to targets far
    // apart in a large graph: the edges and the targets' first lines are asked for ahead, so that
    // their misses overlap instead of coming one by one.
    if (i + kEdgesAhead < outgoing_.size())
      __builtin_prefetch(outgoing_[i + kEdgesAhead]);
    // This reads the edge to find its target, so it trails the edge prefetch: edge 16 is requested
    // at i = 0 and its target at i = 8.
    if (i + kTargetsAhead < outgoing_.size())
      __builtin_prefetch(outgoing_[i + kTargetsAhead]->target_);
    Edge* edge = outgoing_[i];
    edge->propagateType(placed, context);
    if (lastAllowedRun)
      edge->target()->cappedSender_ = this;
  }
}

bool TypeNode::equals(const TypeNode& other) const {
  if (this == &other)
    return true;
  if ((typeResolver_ == nullptr) != (other.typeResolver_ == nullptr))
    return false;
  if (typeResolver_ != nullptr && !typeResolver_->equals(*other.typeResolver_))
    return false;
  // With a tree node missing on either side, the two match only if both are missing.
  if (astNode_ == nullptr || other.astNode_ == nullptr)
    return astNode_ == other.astNode_;
  return astNode_->equals(other.astNode_);
}

size_t TypeNode::hash() const {
  // A separate flag is needed since 0 is a valid hash, as for a node with neither tree node nor
  // resolver.
  if (!hashed_) {
    const size_t tree = astNode_ != nullptr ? astNode_->hash() : 0;
    const size_t resolver = typeResolver_ != nullptr ? typeResolver_->hash() : 0;
    hash_ = tree * 31 + resolver;
    hashed_ = true;
  }
  return hash_;
}

Edge::Edge(utils::Arena& arena, TypeNode* source, TypeNode* target, const EdgeLabel* label,
           TarnelType* expected, bool supportsCoercion)
    : self_(this), source_(source), target_(target),
      labelName_(label != nullptr ? labelText(arena, *label) : nullptr),
      labelSize_(label != nullptr ? static_cast<uint32_t>(label->name().size()) : 0),
      hasLabel_(label != nullptr), supportsCoercion_(supportsCoercion), expected_(expected) {
  // Listing stores the address of self_, which the initializer list has already set; a list of one
  // edge reads the edge back through it.
  source_->addOutgoingEdge(arena, this);
  target_->addIncomingEdge(arena, this);
  listedAtTarget_ = true;
}

Edge* Edge::apply(utils::Arena& arena, TypeNode* source, TypeNode* target, const EdgeLabel& label,
                  TarnelType* expected) {
  return arena.make<Edge>(source, target, &label, expected, true);
}

std::optional<EdgeLabel> Edge::label() const {
  if (!hasLabel_)
    return std::nullopt;
  return EdgeLabel(utils::Text(labelName()));
}

TarnelType* Edge::incomingType() const {
  if (incomingType_ == nullptr)
    throw TypeInternalError(u"a type was read from an edge that has carried none");
  return incomingType_;
}

void Edge::propagateType(TarnelType* type, TarnelTypeResolutionContext& context) {
  // Without an expected type there is nothing to check, and error_ keeps its initial false.
  if (expected_ == nullptr) {
    store(type);
    context.currentExecutor()->scheduleNode(*target_);
    return;
  }
  parser::MessageCollector check;
  const TypeHelperProvider* parsingContext = context.currentParsingContext();
  const TypeHelper& helper =
      parsingContext != nullptr ? parsingContext->typeHelper() : TypeHelper::instance();
  const bool assignable = helper.canBeAssignedTo(type, expected_, &context, false, check);
  // Reported before coercion is tried, so a type that is then coerced successfully still leaves
  // the check's errors behind.
  for (const parser::MessageEntry& entry : check.errorMessages())
    context.error(entry.second, *source_, entry.first);
  TarnelType* stored = type;
  // An edge can carry several types in one propagation, so a failure from an earlier one must not
  // linger.
  error_ = false;
  if (!assignable) {
    TarnelType* coerced = supportsCoercion_ ? TypeCoercer::coerce(expected_, type, &context) : nullptr;
    if (coerced != nullptr) {
      stored = coerced;
    } else {
      error_ = true;
    }
  }
  // A failed type is stored too, so the target still counts this input as typed. Storing precedes
  // scheduling so that the target is queued with its input in place.
  store(stored);
  context.currentExecutor()->scheduleNode(*target_);
}

// Only the lists let go: the edge keeps its node pointers, which the target's removal reads to
// correct its counts.
void Edge::remove() {
  source_->removeOutputEdge(this);
  target_->removeIncomingEdge(this);
}

bool Edge::equals(const Edge& other) const {
  if (this == &other)
    return true;
  if (hasLabel_ != other.hasLabel_ || labelName() != other.labelName())
    return false;
  if (supportsCoercion_ != other.supportsCoercion_)
    return false;
  if ((expected_ == nullptr) != (other.expected_ == nullptr))
    return false;
  if (expected_ != nullptr && !expected_->equals(other.expected_))
    return false;
  // The node comparisons come last because they may descend into resolvers and tree nodes. The
  // carried type and the error mark play no part in equality.
  return source_->equals(*other.source_) && target_->equals(*other.target_);
}

} // namespace korvane::ts
