/*
 * Builds, joins and compares sets of type constraints, and holds the results of solving them. A
 * set is a plain list whose constraints hold together, a choice between alternative sets, or a
 * failure with its problems. merge combines two sets by kind and relies on concat for two plain
 * lists, while groupByExpected folds constraints on one expected type into a single constraint.
 * The create functions copy the lists they are given into the current store, so a caller may pass
 * a local vector or span.
 */
#include "ts/Constraint.h"

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>

#include "parser/TypeMessages.h"
#include "ts/FunctionTypes.h"
#include "ts/PlainTypes.h"
#include "ts/SelectionPath.h"
#include "ts/Substitution.h"
#include "ts/TarnelTypeTraverse.h"
#include "ts/TypeHash.h"
#include "ts/TypeHelper.h"
#include "ts/TypeLimits.h"
#include "ts/TypeStore.h"
#include "utils/ScratchArray.h"
#include "utils/SeqUtils.h"
#include "utils/TarnelTypeEmitter.h"

namespace korvane::ts {

using parser::MessageEntry;

// These types keep their lists as a pointer and a count into store memory, so none needs a
// destructor. A member such as a std::vector or a Text would own memory of its own and stop the
// build here.
static_assert(std::is_trivially_destructible_v<Constraint>);
static_assert(std::is_trivially_destructible_v<ConstrainProblem>);
static_assert(std::is_trivially_destructible_v<ConstrainProblem::Buffer>);
static_assert(std::is_trivially_destructible_v<MultiOptionConstrainProblem>);
static_assert(std::is_trivially_destructible_v<NoSolutionSet>);
static_assert(std::is_trivially_destructible_v<SolutionResult>);
static_assert(std::is_trivially_destructible_v<ErrorResult>);
static_assert(std::is_trivially_destructible_v<MessageEntry>);

namespace {

// Room for n values of T in the store's arena, left uninitialised.
template <class T> T* storeArray(TypeStore& store, size_t n) {
  // An empty list is a null pointer with a count of zero, so the data pointer alone must not be
  // used to tell whether a set exists.
  if (n == 0)
    return nullptr;
  return store.withArena(
      [n](utils::Arena& arena) { return static_cast<T*>(arena.allocate(sizeof(T) * n, alignof(T))); });
}

// A copy of the values in the store's arena.
template <class T> T* copyToStore(TypeStore& store, std::span<const T> values) {
  // The room holds no objects yet, so the values are constructed in it rather than assigned. Where
  // T is a pointer, only the pointer is copied and what it points to stays shared.
  T* data = storeArray<T>(store, values.size());
  std::uninitialized_copy(values.begin(), values.end(), data);
  return data;
}

// Order and length both count. Two entries match when their locations are equal and their messages
// are the same object or equal by value.
bool sameProblemLists(Problems a, Problems b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const MessageEntry& x, const MessageEntry& y) {
    return x.first == y.first && (x.second == y.second || x.second->equals(*y.second));
  });
}

template <class T, class F> utils::Text joinTexts(std::span<T> items, utils::TextView separator, F&& text) {
  utils::Text out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0)
      out += separator;
    out += text(items[i]);
  }
  return out;
}

utils::Text constraintSideText(const TarnelType* type) {
  return utils::TarnelTypeEmitter::toString(*type, false, true, true);
}

} // namespace

// ---- Constraint ----

const Constraint* Constraint::create(TarnelType* expectedType, TarnelType* actualType,
                                     int32_t constraintType) {
  return TypeStoreScope::currentStore().make<Constraint>(expectedType, actualType, constraintType);
}

bool Constraint::equals(const Constraint& other) const {
  return constraintType == other.constraintType && TypeValueEqual()(expectedType, other.expectedType) &&
         TypeValueEqual()(actualType, other.actualType);
}

// Takes the same three fields that equals compares. A field added to equals may be left out here,
// but one added only here would let equal constraints hash differently.
int32_t Constraint::hashCode() const {
  return hashing::ProductHasher()
      .add(optionalTypeHash(expectedType))
      .add(optionalTypeHash(actualType))
      .add(static_cast<uint32_t>(constraintType))
      .finish();
}

// The spaces are part of the text because toString puts it directly between the two sides.
utils::TextView Constraint::constrainKind() const {
  switch (constraintType) {
  case ASSIGNMENT:
    return u" = ";
  case TOP:
    return u" < ";
  case BOTTOM:
    return u" > ";
  default:
    throw TypeInternalError(u"Unknown constraint kind " + utils::utf8ToUtf16(std::to_string(constraintType)) +
                            u".");
  }
}

utils::Text Constraint::toString() const {
  // Read first, so an unknown kind throws before either type is turned into text.
  const utils::TextView kind = constrainKind();
  return constraintSideText(expectedType) + utils::Text(kind) + constraintSideText(actualType);
}

// ---- operations ----

bool Constraint::isNestedIn(const TypeParameter* typeParameter, const TarnelType* type) {
  // The search matches by pointer, so a different parameter that looks the same does not count.
  // The guard is made anew for each call and carries nothing over from an earlier search.
  RecursionDetector<bool> guard = TarnelTypeTraverse::createQueryGuard(false);
  return TarnelTypeTraverse::exists(
      type, [typeParameter](const TarnelType* t) { return t == typeParameter; }, guard);
}

// Joins constraints whose expected type is the same object: T < A, U < B, T < C becomes T <
// unify(A, C), U < B. Groups keep the order in which their expected types first appear. Expected
// types that are equal but separate objects stay in separate groups.
const ConstraintSet* Constraint::groupByExpected(const ConstraintSet* set, TarnelTypeResolutionContext* ctx) {
  switch (set->setKind()) {
  case ConstraintSet::Kind::Plain: {
    std::span<const Constraint* const> constraints = cast<ConstrainProblem>(set)->constraints();
    if (constraints.empty())
      return ConstrainProblem::create({});
    // The group of each constraint, numbered by the first appearance of its expected type, through
    // one flat table by identity; then the members of every group in one array, in their order.
    const size_t n = constraints.size();
    // A power of two lets the mask below stand in for a remainder. With at least 2n slots the
    // table is never more than half full, so a probe always reaches its type or a free slot; n = 5
    // gives 16 slots.
    size_t slotCount = 8;
    while (slotCount < 2 * n)
      slotCount *= 2;
    struct Slot {
      const TarnelType* expected;
      uint32_t group; // the group's number plus one; 0: a free slot
    };
    utils::ScratchArray<Slot> slots(slotCount, Slot{nullptr, 0});
    utils::ScratchArray<uint32_t> groupOf(n, 0);
    utils::ScratchArray<uint32_t> firstOfGroup(n, 0);
    utils::ScratchArray<uint32_t> sizes(n, 0);
    size_t groups = 0;
    const size_t mask = slotCount - 1;
    for (size_t i = 0; i < n; ++i) {
      const TarnelType* expected = constraints[i]->expectedType;
      // Aligned pointers agree in their lowest bits, so the product's upper half is shifted down
      // to supply the bits that the mask keeps.
      size_t at = static_cast<size_t>((reinterpret_cast<uintptr_t>(expected) * 0x9e3779b97f4a7c15ULL) >> 32);
      // On a collision the probe moves to the next slot and wraps at the end of the table.
      for (at &= mask; slots[at].group != 0 && slots[at].expected != expected; at = (at + 1) & mask) {
      }
      // Expected types T, U, T give groupOf 0, 1, 0, sizes 2, 1 and firstOfGroup 0, 1.
      if (slots[at].group == 0) {
        slots[at] = Slot{expected, static_cast<uint32_t>(groups + 1)};
        firstOfGroup[groups++] = static_cast<uint32_t>(i);
      }
      groupOf[i] = slots[at].group - 1;
      ++sizes[groupOf[i]];
    }
    // The first constraint's kind is given to every constraint of the result. The early return for
    // an empty list is what makes front() valid.
    const int32_t kind = constraints.front()->constraintType;
    utils::ScratchArray<const Constraint*> grouped(groups, nullptr);
    // With no expected type repeated, group i is constraint i, so nothing has to be unified.
    if (groups == n) {
      // Every group is one constraint: it stands as it is when it has the kind already.
      for (size_t i = 0; i < n; ++i)
        grouped[i] = constraints[i]->constraintType == kind
                         ? constraints[i]
                         : create(constraints[i]->expectedType, constraints[i]->actualType, kind);
      return ConstrainProblem::create(grouped.span());
    }
    // start is the running total of the sizes before each group, and filled counts the places
    // already taken in it. Sizes 2, 1 give start 0, 2, so actual types A, B, C of T, U, T are laid
    // out as A, C, B.
    utils::ScratchArray<uint32_t> start(groups, 0);
    for (size_t g = 1; g < groups; ++g)
      start[g] = start[g - 1] + sizes[g - 1];
    utils::ScratchArray<TarnelType*> members(n, nullptr);
    utils::ScratchArray<uint32_t> filled(groups, 0);
    for (size_t i = 0; i < n; ++i)
      members[start[groupOf[i]] + filled[groupOf[i]]++] = constraints[i]->actualType;
    const TypeHelper& helper = TypeHelper::instance();
    for (size_t g = 0; g < groups; ++g) {
      TarnelType* const* first = members.begin() + start[g];
      // A lone actual type is kept as the same object; two or more go to unify in their original
      // order.
      TarnelType* actual = sizes[g] == 1 ? *first : helper.unify(TypeList(first, first + sizes[g]));
      grouped[g] = create(constraints[firstOfGroup[g]]->expectedType, actual, kind);
    }
    return ConstrainProblem::create(grouped.span());
  }
  // Each alternative is grouped by itself. Constraints from different alternatives are not joined,
  // because they need not hold together.
  case ConstraintSet::Kind::MultiOption: {
    std::span<const ConstraintSet* const> alternatives =
        cast<MultiOptionConstrainProblem>(set)->constraintsSets();
    std::vector<const ConstraintSet*> grouped;
    grouped.reserve(alternatives.size());
    for (const ConstraintSet* alternative : alternatives)
      grouped.push_back(groupByExpected(alternative, ctx));
    return MultiOptionConstrainProblem::create(grouped);
  }
  case ConstraintSet::Kind::NoSolution:
    return set;
  }
  return set;
}

// The trace goes onto the message objects themselves, so whoever else holds them sees it too. The
// returned span is the one passed in, not a copy, and entries with other kinds of message are left
// as they are.
Problems Constraint::applyTrace(Problems problems, std::span<const TarnelType* const> trace) {
  for (const MessageEntry& problem : problems) {
    const auto* message = problem.second;
    if (!parser::TypeMessage::classof(message))
      continue;
    const auto* typeMessage = static_cast<const parser::TypeMessage*>(message);
    for (const TarnelType* type : trace)
      typeMessage->addTrace(type);
  }
  return problems;
}

const ConstraintSet* Constraint::noSolutionTypeMismatch(TarnelType* expected, TarnelType* actual,
                                                        Problems problems) {
  // Without problems from deeper down, the mismatch itself becomes the one problem, so the failure
  // always has something to report.
  if (problems.empty()) {
    TypeStore& store = TypeStoreScope::currentStore();
    const auto* mismatch = store.withArena([&](utils::Arena& arena) {
      return arena.make<parser::TypeMismatch>(expected, actual, ObjectSelectionPath::empty());
    });
    // A span over this local is enough, since NoSolutionSet::create copies the entry before the
    // function returns.
    const MessageEntry problem(actual->location(), mismatch);
    return NoSolutionSet::create(Problems(&problem, 1));
  }
  // The given problems already say what failed, so only the expected type is added as the way to
  // them.
  const TarnelType* trace[] = {expected};
  return NoSolutionSet::create(applyTrace(problems, trace));
}

Problems Constraint::failedMemberProblems(const TarnelType* traceType, const TarnelType* member,
                                          const ConstraintSet* set) {
  // A set that did not fail, or a NullType member, yields an empty list and leaves the messages
  // without a trace. Otherwise the result views the failed set's own list.
  const auto* noSolution = dyn_cast<NoSolutionSet>(set);
  if (noSolution == nullptr || isa<NullType>(member))
    return {};
  const TarnelType* trace[] = {traceType};
  return applyTrace(noSolution->problems(), trace);
}

// Null for a choice or a failure, so the result has to be tested before use.
const ConstrainProblem* Constraint::plainProblems(const ConstraintSet* set) {
  return dyn_cast<ConstrainProblem>(set);
}

// Both arguments are ignored: a pair met again while it is being worked out adds no constraint of
// its own, and merging the empty set into a plain set leaves its constraints unchanged.
const ConstraintSet*
Constraint::emptyOnRecursion(const TarnelTypePair&,
                             const DoubleRecursionDetector<const ConstraintSet*>::Deferred&) {
  return ConstrainProblem::empty();
}

// ---- sets ----

const ConstrainProblem* ConstrainProblem::create(std::span<const Constraint* const> constraints) {
  // The buffer starts out full, its size equal to its capacity, so the first concat that adds an
  // entry has to grow it.
  TypeStore& store = TypeStoreScope::currentStore();
  auto* data = copyToStore(store, constraints);
  Buffer* buffer = store.make<Buffer>(Buffer{&store, data, constraints.size(), constraints.size()});
  return store.make<ConstrainProblem>(buffer, data, constraints.size());
}

const ConstrainProblem* ConstrainProblem::empty() {
  // Made once in the static store and shared by all callers. Having no buffer, it is never
  // appended to in place, and concat on it takes the copying path.
  static const ConstrainProblem* const instance =
      TypeStore::staticStore().make<ConstrainProblem>(nullptr, nullptr, size_t{0});
  return instance;
}

const ConstrainProblem* ConstrainProblem::concat(const ConstrainProblem& other) const {
  TypeStore& store = TypeStoreScope::currentStore();
  // Neither operand changes its view. A set of 2 with capacity 2 joined with 1 entry grows the
  // buffer to max(3, 4) = 4, and joining 1 more to that result fills the last place without moving
  // anything. Joining to the first set again finds a buffer size of 4 instead of 2 and copies to a
  // new buffer, so the two results cannot overwrite each other.
  const size_t size = size_ + other.size_;
  // Appended in place only to a buffer of this thread's request whose every entry this set views.
  if (buffer_ != nullptr && buffer_->store == &store && store.isRequest() && buffer_->size == size_ &&
      buffer_->data == data_) {
    if (size > buffer_->capacity) {
      // The old storage stays as it is for the sets that view it.
      const size_t capacity = std::max(size, buffer_->capacity * 2);
      const Constraint** grown = storeArray<const Constraint*>(store, capacity);
      std::copy(data_, data_ + size_, grown);
      buffer_->data = grown;
      buffer_->capacity = capacity;
    }
    // The places from size_ onwards are not yet viewed by any set, so older sets keep their
    // contents. If the other set views this same buffer, it reads only entries below size_.
    std::copy(other.data_, other.data_ + other.size_, buffer_->data + size_);
    // Raising the size marks the new places as taken. Without it, a second concat on this set
    // would write over them.
    buffer_->size = size;
    return store.make<ConstrainProblem>(buffer_, buffer_->data, size);
  }
  const Constraint** data = storeArray<const Constraint*>(store, size);
  std::copy(data_, data_ + size_, data);
  std::copy(other.data_, other.data_ + other.size_, data + size_);
  // The new buffer belongs to the current store, so in a request the result can itself be extended
  // in place later.
  Buffer* buffer = store.make<Buffer>(Buffer{&store, data, size, size});
  return store.make<ConstrainProblem>(buffer, data, size);
}

const MultiOptionConstrainProblem*
MultiOptionConstrainProblem::create(std::span<const ConstraintSet* const> constraintsSets) {
  TypeStore& store = TypeStoreScope::currentStore();
  return store.make<MultiOptionConstrainProblem>(copyToStore(store, constraintsSets), constraintsSets.size());
}

const NoSolutionSet* NoSolutionSet::create(Problems problems) {
  TypeStore& store = TypeStoreScope::currentStore();
  return store.make<NoSolutionSet>(copyToStore(store, problems), problems.size());
}

// Gives a set that holds when both sides do. Failure wins over the other kinds, plain lists are
// joined, and a choice takes the other side into each of its alternatives.
const ConstraintSet* ConstraintSet::merge(utils::FunctionRef<const ConstraintSet*()> other) const {
  // Called once and before this set's kind is looked at, so a failed set still collects the other
  // side's problems.
  const ConstraintSet* o = other();
  switch (kind_) {
  case Kind::Plain:
    switch (o->setKind()) {
    case Kind::NoSolution:
      return o;
    case Kind::Plain:
      return cast<ConstrainProblem>(this)->concat(*cast<ConstrainProblem>(o));
    case Kind::MultiOption:
      // Swapping the sides leaves the spreading over alternatives to the choice's own case. As a
      // result, each plain alternative's constraints come before this set's.
      return o->merge([this] { return this; });
    }
    break;
  case Kind::MultiOption: {
    if (o->setKind() == Kind::NoSolution)
      return o;
    std::span<const ConstraintSet* const> mine = cast<MultiOptionConstrainProblem>(this)->constraintsSets();
    std::vector<const ConstraintSet*> merged;
    // The number of alternatives stays the same, and each one gains the other set's constraints.
    if (o->setKind() == Kind::Plain) {
      merged.reserve(mine.size());
      for (const ConstraintSet* alternative : mine)
        merged.push_back(alternative->merge([o] { return o; }));
      return MultiOptionConstrainProblem::create(merged);
    }
    // Both sides offer a choice, so each alternative of one is paired with each of the other: 2
    // and 3 alternatives make 6.
    std::span<const ConstraintSet* const> theirs = cast<MultiOptionConstrainProblem>(o)->constraintsSets();
    auto combinations = utils::SeqUtils::combine<const ConstraintSet*>(
        {std::vector<const ConstraintSet*>(mine.begin(), mine.end()),
         std::vector<const ConstraintSet*>(theirs.begin(), theirs.end())});
    // The count multiplies with each such merge, so this limit ends the work with an exception
    // instead of letting it grow on.
    if (combinations.size() > MultiOptionConstrainProblem::MAX_ALTERNATIVES)
      throw TypeTooComplex();
    merged.reserve(combinations.size());
    // A pair that merges to a failure is kept as an alternative; it does not make the whole choice
    // fail.
    for (const std::vector<const ConstraintSet*>& pair : combinations) {
      const ConstraintSet* y = pair[1];
      merged.push_back(pair[0]->merge([y] { return y; }));
    }
    return MultiOptionConstrainProblem::create(merged);
  }
  case Kind::NoSolution: {
    // A failure joined with a set that did not fail stays the same object. Two failures give a new
    // set with this set's problems first.
    const auto* noSolution = dyn_cast<NoSolutionSet>(o);
    if (noSolution == nullptr)
      return this;
    std::vector<MessageEntry> problems(cast<NoSolutionSet>(this)->problems().begin(),
                                       cast<NoSolutionSet>(this)->problems().end());
    problems.insert(problems.end(), noSolution->problems().begin(), noSolution->problems().end());
    return NoSolutionSet::create(problems);
  }
  }
  return o;
}

// Compares in order and goes down into nested sets, so the same constraints or alternatives in
// another order are not equal.
bool ConstraintSet::equals(const ConstraintSet& other) const {
  if (this == &other)
    return true;
  if (kind_ != other.kind_)
    return false;
  switch (kind_) {
  case Kind::Plain: {
    auto a = cast<ConstrainProblem>(this)->constraints();
    auto b = cast<ConstrainProblem>(&other)->constraints();
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Constraint* x, const Constraint* y) { return x->equals(*y); });
  }
  case Kind::MultiOption: {
    auto a = cast<MultiOptionConstrainProblem>(this)->constraintsSets();
    auto b = cast<MultiOptionConstrainProblem>(&other)->constraintsSets();
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const ConstraintSet* x, const ConstraintSet* y) { return x->equals(*y); });
  }
  case Kind::NoSolution:
    return sameProblemLists(cast<NoSolutionSet>(this)->problems(), cast<NoSolutionSet>(&other)->problems());
  }
  return false;
}

utils::Text ConstraintSet::toString() const {
  switch (kind_) {
  case Kind::Plain:
    return u"ConstrainProblem{\n\t" +
           joinTexts(cast<ConstrainProblem>(this)->constraints(), u",\n\t",
                     [](const Constraint* c) { return c->toString(); }) +
           u"\n})";
  case Kind::MultiOption:
    return u"MultiOptionConstrainProblem(\n\t- " +
           joinTexts(cast<MultiOptionConstrainProblem>(this)->constraintsSets(), u"\n\t- ",
                     [](const ConstraintSet* s) { return s->toString(); }) +
           u"\n)";
  case Kind::NoSolution: {
    // Only the first problem's message is shown, and an empty list shows none.
    Problems problems = cast<NoSolutionSet>(this)->problems();
    return u"NoSolutionSet - " + (problems.empty() ? utils::Text() : problems.front().second->message());
  }
  }
  return {};
}

// ---- results ----

const SolutionResult* SolutionResult::create(const Substitution* substitution, Warnings warnings) {
  TypeStore& store = TypeStoreScope::currentStore();
  return store.make<SolutionResult>(substitution, copyToStore(store, warnings), warnings.size());
}

const ErrorResult* ErrorResult::create(Problems problems) {
  TypeStore& store = TypeStoreScope::currentStore();
  return store.make<ErrorResult>(copyToStore(store, problems), problems.size());
}

bool ConstraintResult::equals(const ConstraintResult& other) const {
  if (this == &other)
    return true;
  if (kind_ != other.kind_)
    return false;
  // The kinds are known to match by now, so the kind of one side decides the cast for both.
  if (kind_ == Kind::Error)
    return sameProblemLists(static_cast<const ErrorResult*>(this)->problems(),
                            static_cast<const ErrorResult&>(other).problems());
  const auto& a = static_cast<const SolutionResult&>(*this);
  const auto& b = static_cast<const SolutionResult&>(other);
  // Substitutions are compared by address, so two separate ones with the same contents make the
  // results unequal. Warnings may be separate objects, as long as they are equal and in the same
  // order.
  return &a.substitution() == &b.substitution() &&
         std::equal(
             a.warnings().begin(), a.warnings().end(), b.warnings().begin(), b.warnings().end(),
             [](const parser::Message* x, const parser::Message* y) { return x == y || x->equals(*y); });
}

utils::Text ConstraintResult::toString() const {
  // Lists every problem with its location, unlike the text of a NoSolutionSet.
  if (kind_ == Kind::Error)
    return u"ErrorResult(List(" +
           joinTexts(static_cast<const ErrorResult*>(this)->problems(), u",",
                     [](const MessageEntry& e) {
                       return u"(" + e.first.toString() + u"," + e.second->toString() + u")";
                     }) +
           u"))";
  const auto& solution = static_cast<const SolutionResult&>(*this);
  return u"SolutionResult(" + solution.substitution().toString() + u",List(" +
         joinTexts(solution.warnings(), u",", [](const parser::Message* m) { return m->toString(); }) + u"))";
}

} // namespace korvane::ts
