// The type relations of TypeHelper: the union normal form, structural equality and the
// intersection normal form. They call each other (equality resolves intersections, intersections
// unify, unify compares), so they share one bound: every call enters TypeDepthGuard, and the work
// of one top-level intersection is counted on this thread (IntersectionRun) and ends with
// TypeTooComplex past its budget.
#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include "parser/ast/NameIdentifier.h"
#include "ts/CombinationTypes.h"
#include "ts/DecimalNumber.h"
#include "ts/FlowConstraints.h"
#include "ts/FunctionTypes.h"
#include "ts/Metadata.h"
#include "ts/PlainTypes.h"
#include "ts/ReferenceTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TarnelTypeTraverse.h"
#include "ts/TypeHelper.h"
#include "ts/TypeLimits.h"
#include "ts/TypeValueGroups.h"
#include "utils/SeqUtils.h"
#include "utils/UnicodeCase.h"

namespace korvane::ts {

namespace {

// ---- the work of one top-level intersection ----

// Steps (case analyses and comparisons) one top-level intersection may take. Ordinary types take
// thousands; distribution over chained unions doubles its work with every union.
constexpr uint64_t INTERSECTION_STEP_BUDGET = uint64_t{1} << 22;

// A reference target being expanded on the current path, with the other operand it was met with.
struct Expansion {
  // Both types are kept as they were when the reference was met: the target already resolved, the
  // other operand possibly still a reference.
  TarnelType* target;
  TarnelType* other;
};

// The short-circuit of the intersection guards: the pair as passed, unresolved.
TarnelType* unresolvedPair(const TarnelTypePair& operands, const DeferredResult<TarnelType*>&) {
  // The pair comes back as an unreduced intersection, which ends the recursion and leaves a valid
  // type that can be resolved later.
  return TypeHelper::intersec(operands.left, operands.right);
}

// The state of the top-level intersection running on this thread: its step count, the expansions
// on the current path and the plain-mode guard of the function merge's parameters. Nested
// top-level calls (equality resolving an intersection inside an intersection) join the run.
class IntersectionRun {
 public:
  // Only the outermost instance on the thread registers itself. A nested one leaves current_
  // alone, so its own counters stay unused and all work lands in the outer run.
  IntersectionRun() : outer_(current_) {
    if (outer_ == nullptr)
      current_ = this;
  }
  // Unregistering happens in the destructor so that it also runs when TypeTooComplex passes
  // through. Otherwise the next intersection on this thread would join a dead run.
  ~IntersectionRun() {
    if (outer_ == nullptr)
      current_ = nullptr;
  }
  IntersectionRun(const IntersectionRun&) = delete;
  IntersectionRun& operator=(const IntersectionRun&) = delete;

  static IntersectionRun* current() { return current_; }
  // With no run active the call does nothing, so equality or unification started outside an
  // intersection is not counted. Inside one, the budget of 4194304 steps is allowed in full and
  // step 4194305 throws.
  static void step() {
    if (current_ != nullptr && ++current_->steps_ > INTERSECTION_STEP_BUDGET)
      throw TypeTooComplex();
  }
  std::vector<Expansion>& expansions() { return expansions_; }
  // Built at the first function merge, since many intersections contain no function, and then
  // shared by all function merges of the run.
  DoubleRecursionDetector<TarnelType*>& parameterGuard() {
    if (!parameterGuard_) {
      parameterGuard_ = std::make_unique<DoubleRecursionDetector<TarnelType*>>(unresolvedPair, true);
    }
    return *parameterGuard_;
  }

 private:
  static thread_local IntersectionRun* current_;
  // Null marks the outermost instance, the one that owns current_ and has to clear it.
  IntersectionRun* outer_;
  uint64_t steps_ = 0;
  // Used as a stack: an entry is pushed when a reference is expanded and popped when that
  // expansion returns or throws.
  std::vector<Expansion> expansions_;
  std::unique_ptr<DoubleRecursionDetector<TarnelType*>> parameterGuard_;
};

thread_local IntersectionRun* IntersectionRun::current_ = nullptr;

// ---- helpers ----

bool isReference(const TarnelType* t) {
  return isa<ReferenceType>(t);
}

TarnelType* newNothing() {
  return NothingType::create();
}

// The text an attribute sorts by: its printed name.
utils::Text nameText(const TarnelType* name) {
  return name->toString();
}

// A union's members with directly nested unions inlined; the union itself when none is nested.
TarnelType* flattenUnion(TarnelType* type) {
  // The argument must already be a union. Direct members alone are tested, and without a nested
  // union the same pointer is returned, so the usual case allocates nothing.
  auto* u = cast<UnionType>(type);
  for (TarnelType* member : u->of)
    if (isa<UnionType>(member))
      return UnionType::create(TypeHelper::inlineUnionTypes(u->of));
  return type;
}

// Two absent literals are equal and one absent literal differs from any present one. The kind is
// read from the first operand, so callers pass two types of one kind.
bool literalTextsEqual(const LiteralTextType* a, const LiteralTextType* b) {
  if (!a->value || !b->value)
    return !a->value && !b->value;
  // Number literals are compared through DecimalNumber, not character by character as strings are.
  if (a->kind() == TypeKind::NumberType)
    return DecimalNumber::literalsEqual(*a->value, *b->value);
  return *a->value == *b->value;
}

// Compares the constraints without regard to the order of their names. Both lists are sorted by
// name and then compared pairwise, so a=1, b=2 equals b=2, a=1. The sort is stable, so constraints
// sharing one name still have to appear in the same order.
bool constraintsEqual(const TarnelType* l, const TarnelType* r) {
  auto sorted = [](const TarnelType* t) {
    MetadataConstraintList list = t->metadataConstraints();
    std::stable_sort(list.begin(), list.end(), [](const MetadataConstraint* a, const MetadataConstraint* b) {
      return a->name < b->name;
    });
    return list;
  };
  const MetadataConstraintList a = sorted(l);
  const MetadataConstraintList b = sorted(r);
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i]->name != b[i]->name || a[i]->value != b[i]->value)
      return false;
  return true;
}

// Members that describe their values by kind and literal alone: a string or boolean, literal or
// not, a number without literal, and the kinds without fields. Between two of them a member covers
// another exactly when both are of one kind and the covering one has no literal or the same one,
// so covering is decided by counting, without comparing every pair.
bool isFlatScalar(const TarnelType* t) {
  switch (t->kind()) {
  case TypeKind::StringType:
  case TypeKind::BooleanType:
    return true;
  case TypeKind::NumberType:
    // A number with a literal is excluded because its equality goes through DecimalNumber, while
    // the counting below hashes and compares plain text.
    return !cast<NumberType>(t)->value.has_value();
  default:
    return t->is(typefamily::Plain);
  }
}

// The literal of a flat scalar as text ("t"/"f" for booleans); none without literal.
std::optional<utils::Text> flatLiteral(const TarnelType* t) {
  // This cast covers strings and numbers. A number reaches the counting without a literal, so in
  // practice it yields none here.
  if (const auto* text = dyn_cast<LiteralTextType>(t))
    return text->value;
  if (const auto* boolean = dyn_cast<BooleanType>(t)) {
    if (boolean->value.has_value())
      return utils::Text(*boolean->value ? u"t" : u"f");
  }
  return std::nullopt;
}

// dedupTypes over flat scalars: a member is dropped when a later member, or a kept earlier one,
// of its kind has no literal or its literal.
TypeList dedupFlatScalars(const TypeList& members) {
  // The kind is part of the key so that the string literal "t" and the boolean true, whose text is
  // also "t", remain different members.
  struct Key {
    TypeKind kind;
    utils::Text literal;
    bool operator==(const Key& o) const { return kind == o.kind && literal == o.literal; }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return std::hash<utils::Text>()(k.literal) * 31 + static_cast<size_t>(k.kind);
    }
  };
  // The first pass counts all members. The second takes each member out before testing it, so from
  // then on the counts describe strictly the members after the current one.
  std::unordered_map<Key, size_t, KeyHash> laterLiterals;
  std::unordered_map<TypeKind, size_t> laterPlain;
  std::vector<std::optional<utils::Text>> literals;
  literals.reserve(members.size());
  for (const TarnelType* m : members) {
    literals.push_back(flatLiteral(m));
    if (literals.back().has_value())
      ++laterLiterals[Key{m->kind(), *literals.back()}];
    else
      ++laterPlain[m->kind()];
  }
  // These two maps serve as sets of what has been put into the result so far, one for literals and
  // one for members without literal.
  std::unordered_map<Key, bool, KeyHash> keptLiterals;
  std::unordered_map<TypeKind, bool> keptPlain;
  TypeList result;
  for (size_t i = 0; i < members.size(); ++i) {
    TarnelType* m = members[i];
    const TypeKind kind = m->kind();
    bool covered;
    if (literals[i].has_value()) {
      const Key key{kind, *literals[i]};
      // The decrement has to be the first operand, because the short-circuit would skip it
      // elsewhere and leave the count too high. For "a", string, "a": the first "a" is covered by
      // a later one, string is kept, and the last "a" is covered by the kept string, leaving
      // string alone.
      covered =
          --laterLiterals[key] > 0 || laterPlain[kind] > 0 || keptPlain[kind] || keptLiterals.count(key) != 0;
      if (!covered)
        keptLiterals[key] = true;
    } else {
      // A member without literal is covered by another one without literal and not by any literal,
      // since string is wider than "a". Of several equal members the last one survives.
      covered = --laterPlain[kind] > 0 || keptPlain[kind];
      if (!covered)
        keptPlain[kind] = true;
    }
    if (!covered)
      result.push_back(m);
  }
  return result;
}

} // namespace

// ======================= union normal form =======================

TarnelType* TypeHelper::unify(const TypeList& types) const {
  // Inlining comes first so that members of nested unions are compared with their new siblings.
  // Deduplicating before that would miss a string sitting beside a union that also contains
  // string.
  TypeDepthGuard depth;
  return unionWithoutSimplification(dedupTypes(inlineUnionTypes(types)));
}

// Reduces a list of union members to those not covered by another one. Any absorbs the whole list,
// Nothing disappears beside other members, and the rest are compared with each other. A list that
// is not empty stays so.
TypeList TypeHelper::dedupTypes(const TypeList& types) const {
  TypeDepthGuard depth;
  if (types.empty())
    return types;
  for (TarnelType* t : types)
    if (isa<AnyType>(t))
      return TypeList{t};
  // Nothing adds no values to a union, so it is left out before the comparisons.
  TypeList remaining;
  remaining.reserve(types.size());
  for (TarnelType* t : types)
    if (!isa<NothingType>(t))
      remaining.push_back(t);
  // All members were Nothing; one of them is kept so that the result still denotes Nothing rather
  // than an empty list.
  if (remaining.empty())
    return TypeList{types.front()};
  if (remaining.size() == 1)
    return remaining;
  // A shortcut that takes one pass instead of comparing pairs, which matters for long unions of
  // string literals.
  if (std::all_of(remaining.begin(), remaining.end(), isFlatScalar))
    return dedupFlatScalars(remaining);

  DoubleRecursionDetector<bool> guard = createEqualityDetector();
  // True when x equals y or is narrower than y, hence x goes in as the left operand. The guard is
  // cleared first because pairs remembered from one comparison must not answer for the next.
  // Constraints are not compared.
  const auto covers = [&](TarnelType* y, TarnelType* x) {
    IntersectionRun::step();
    guard.clear();
    return areEqualStructurally(x, y, guard, false, true);
  };
  TypeList result;
  // Each member is tested against all later members and against the earlier ones that were kept.
  // With "a", an object and string, the literal is covered by the later string, so the object and
  // string remain in their original order.
  for (size_t i = 0; i < remaining.size(); ++i) {
    TarnelType* x = remaining[i];
    bool covered = false;
    for (size_t j = i + 1; j < remaining.size() && !covered; ++j)
      covered = covers(remaining[j], x);
    for (size_t k = 0; k < result.size() && !covered; ++k)
      covered = covers(result[k], x);
    if (!covered)
      result.push_back(x);
  }
  return result;
}

// ======================= structural equality =======================

DoubleRecursionDetector<bool> TypeHelper::createEqualityDetector() {
  // Meeting a pair again while it is being compared answers true: recursive types count as equal
  // unless a difference is found elsewhere in them. Answering false would make a recursive type
  // differ from its own copy.
  return DoubleRecursionDetector<bool>(
      [](const TarnelTypePair&, const DeferredResult<bool>&) { return true; }, true);
}

// Looks for a left member matching each right member, in any order. It checks one direction only,
// so for lists of different length the caller has to ask again with the lists exchanged.
bool TypeHelper::areUnionEqual(const TypeList& leftMembers, const TypeList& rightMembers,
                               DoubleRecursionDetector<bool>& detector, bool compareConstraints,
                               bool allowNarrowerLeft) const {
  TypeDepthGuard depth;
  // With equal lengths each left member may be used once. For A, B against A, A the first A is
  // consumed and the second finds only B, so the answer is false. With different lengths a left
  // member may match several right ones.
  const bool oneToOne = leftMembers.size() == rightMembers.size();
  TypeList working = leftMembers;
  for (TarnelType* r : rightMembers) {
    auto found = std::find_if(working.begin(), working.end(), [&](TarnelType* l) {
      return areEqualStructurally(l, r, detector, compareConstraints, allowNarrowerLeft);
    });
    if (found == working.end())
      return false;
    if (oneToOne)
      working.erase(found);
  }
  return true;
}

// Compares two types by content. With allowNarrowerLeft the question becomes whether the right
// type covers the left, so "a" against string is true while string against "a" is false. The
// branches below depend on their order, since each relies on the cases already taken out above it.
bool TypeHelper::areEqualStructurally(TarnelType* left, TarnelType* right,
                                      DoubleRecursionDetector<bool>& detector, bool compareConstraints,
                                      bool allowNarrowerLeft) const {
  TypeDepthGuard depth;
  IntersectionRun::step();
  // Only the outermost level is normalised here. Nested types get their turn when the recursion
  // reaches them.
  const auto normalise = [this](TarnelType* t) -> TarnelType* {
    if (isa<UnionType>(t))
      return flattenUnion(t);
    if (isa<IntersectionType>(t))
      return resolveIntersection(cast<IntersectionType>(t)->of);
    return t;
  };
  TarnelType* l = normalise(left);
  TarnelType* r = normalise(right);
  const auto equal = [&](TarnelType* a, TarnelType* b) {
    return areEqualStructurally(a, b, detector, compareConstraints, allowNarrowerLeft);
  };
  // References are expanded through the detector, which is what stops a type that refers to
  // itself. The pair it hands back starts the comparison again from the top.
  const auto throughGuard = [&]() {
    return detector.resolve(l, r, [&](const TarnelTypePair& pair) { return equal(pair.left, pair.right); });
  };

  bool answer = false;
  // Nothing is covered by any type, and testing it first avoids expanding a reference on the right
  // for a known answer.
  if (allowNarrowerLeft && isa<NothingType>(l)) {
    answer = true;
  } else if (isReference(l)) {
    answer = throughGuard();
  } else if (isa<UnionType>(l) && !isa<UnionType>(r)) {
    // The exchange puts the union on the right, where one branch handles a union against a single
    // type. It cannot repeat for the same pair, because the new left operand is not a union.
    answer = equal(r, l);
  } else if (isa<IntersectionType>(r)) {
    // An intersection still present after normalising could not be reduced, so it can equal only
    // another such intersection. Members are matched in any order, and each left member is
    // consumed by its match.
    if (const auto* li = dyn_cast<IntersectionType>(l)) {
      const TypeList& rm = cast<IntersectionType>(r)->of;
      if (li->of.size() == rm.size()) {
        TypeList working = li->of;
        answer = true;
        for (TarnelType* m : rm) {
          auto found =
              std::find_if(working.begin(), working.end(), [&](TarnelType* x) { return equal(x, m); });
          if (found == working.end()) {
            answer = false;
            break;
          }
          working.erase(found);
        }
      }
    }
  } else if (isReference(r)) {
    answer = throughGuard();
  } else if (r->kind() == TypeKind::UnionType) {
    const TypeList& rm = cast<UnionType>(r)->of;
    if (const auto* lu = dyn_cast<UnionType>(l)) {
      // For equal sizes the one-to-one matching already settles the question. For different sizes
      // the second call ensures that members of the longer list are not left without a partner.
      answer = areUnionEqual(lu->of, rm, detector, compareConstraints, allowNarrowerLeft) &&
               (lu->of.size() == rm.size() ||
                areUnionEqual(rm, lu->of, detector, compareConstraints, allowNarrowerLeft));
    } else if (allowNarrowerLeft) {
      // One covering member is enough here: "a" is covered by string or number because string
      // covers it.
      answer = std::any_of(rm.begin(), rm.end(), [&](TarnelType* m) { return equal(l, m); });
    } else {
      // For exact equality every member has to equal the single type, so string equals a union of
      // string alone but not one of string and number.
      answer = std::all_of(rm.begin(), rm.end(), [&](TarnelType* m) { return equal(l, m); });
    }
  } else if (r->kind() == TypeKind::AnyType) {
    // Any on the right covers everything when a narrower left is allowed; otherwise it equals only
    // Any.
    answer = allowNarrowerLeft || isa<AnyType>(l);
  } else if (l->kind() == r->kind()) {
    switch (r->kind()) {
    case TypeKind::ObjectType: {
      const auto* lo = cast<ObjectType>(l);
      const auto* ro = cast<ObjectType>(r);
      // Properties match in any order, and the ordered flag is not compared. equalsWith is
      // stricter on both points.
      answer = lo->properties.size() == ro->properties.size() && lo->close == ro->close &&
               std::all_of(ro->properties.begin(), ro->properties.end(), [&](KeyValuePairType* rp) {
                 return std::any_of(lo->properties.begin(), lo->properties.end(),
                                    [&](KeyValuePairType* lp) { return equal(lp, rp); });
               });
      break;
    }
    case TypeKind::KeyValuePairType: {
      const auto* lp = cast<KeyValuePairType>(l);
      const auto* rp = cast<KeyValuePairType>(r);
      answer = lp->optional == rp->optional && lp->repeated == rp->repeated && equal(lp->key, rp->key) &&
               equal(lp->value, rp->value);
      break;
    }
    case TypeKind::KeyType: {
      const auto* lk = cast<KeyType>(l);
      const auto* rk = cast<KeyType>(r);
      // Attributes are matched by content in any order, as properties are.
      answer = equal(lk->name, rk->name) && lk->attrs.size() == rk->attrs.size() &&
               std::all_of(rk->attrs.begin(), rk->attrs.end(), [&](NameValuePairType* ra) {
                 return std::any_of(lk->attrs.begin(), lk->attrs.end(),
                                    [&](NameValuePairType* la) { return equal(la, ra); });
               });
      break;
    }
    case TypeKind::NameValuePairType: {
      const auto* la = cast<NameValuePairType>(l);
      const auto* ra = cast<NameValuePairType>(r);
      answer = la->optional == ra->optional && equal(la->name, ra->name) && equal(la->value, ra->value);
      break;
    }
    case TypeKind::NameType: {
      const auto* ln = cast<NameType>(l)->value;
      const auto* rn = cast<NameType>(r)->value;
      // A name without value equals only another one without value. This differs from
      // compatibleNames, where such a name matches every name.
      answer = (ln == nullptr) == (rn == nullptr) && (ln == nullptr || *ln == *rn);
      break;
    }
    case TypeKind::ArrayType:
      answer = equal(cast<ArrayType>(l)->of, cast<ArrayType>(r)->of);
      break;
    case TypeKind::TypeType:
      answer = equal(cast<TypeType>(l)->t, cast<TypeType>(r)->t);
      break;
    case TypeKind::TypeParameter:
      // Type parameters are compared by identity: two separately created ones differ even when
      // their bounds agree.
      answer = l == r;
      break;
    case TypeKind::FunctionType: {
      const auto* lf = cast<FunctionType>(l);
      const auto* rf = cast<FunctionType>(r);
      answer = equal(rf->returnType, lf->returnType) && lf->params.size() == rf->params.size();
      // The operands are exchanged because parameters work the other way round. A function taking
      // string can stand in for one taking "a", so with the narrower left allowed the right
      // parameter "a" is tested against the left parameter string. The loop stops at the first
      // mismatch.
      for (size_t i = 0; answer && i < rf->params.size(); ++i)
        answer = equal(rf->params[i]->wtype, lf->params[i]->wtype);
      break;
    }
    case TypeKind::DynamicReturnType:
      // A dynamic return type is not known in advance, so it does not even equal itself.
      answer = false;
      break;
    case TypeKind::StringType:
    case TypeKind::NumberType: {
      const auto* rl = cast<LiteralTextType>(r);
      // A right type without literal covers all of its kind when a narrower left is allowed.
      // Otherwise both literals must be equal or both absent.
      answer = (allowNarrowerLeft && !rl->value) || literalTextsEqual(cast<LiteralTextType>(l), rl);
      break;
    }
    case TypeKind::BooleanType: {
      const auto* rb = cast<BooleanType>(r);
      answer = (allowNarrowerLeft && !rb->value) || cast<BooleanType>(l)->value == rb->value;
      break;
    }
    default:
      // For the remaining kinds the matching kind alone decides.
      answer = true;
      break;
    }
  }
  // When either side is a reference, the nested call made through the detector receives the
  // constraint flag and compares the expanded types, so nothing is compared on the reference
  // itself.
  if (answer && compareConstraints && !isReference(l) && !isReference(r))
    answer = constraintsEqual(l, r);
  return answer;
}

// ======================= intersection normal form =======================

DoubleRecursionDetector<TarnelType*> TypeHelper::createIntersectionGuard() {
  return DoubleRecursionDetector<TarnelType*>(unresolvedPair, true);
}

// Folds the list from left to right, so A, B, C becomes (A and B) and C. An empty list is an error
// here, unlike in the overload taking a guard, and a single type is returned as it is.
TarnelType* TypeHelper::resolveIntersection(const TypeList& types) const {
  if (types.empty())
    throw TypeInternalError(u"An intersection needs at least one type.");
  TypeDepthGuard depth;
  // Opened before the loop so that all steps of the fold draw on one budget.
  IntersectionRun run;
  TarnelType* result = types.front();
  for (size_t i = 1; i < types.size(); ++i) {
    // Each step gets a fresh guard, because a pair met in an earlier step is not a recursion of
    // the current one.
    DoubleRecursionDetector<TarnelType*> guard = createIntersectionGuard();
    result = resolveIntersection(result, types[i], guard, false);
  }
  return result;
}

// Unlike the list form, this one simplifies both operands before intersecting them.
TarnelType* TypeHelper::resolveIntersection(TarnelType* left, TarnelType* right) const {
  TypeDepthGuard depth;
  IntersectionRun run;
  TarnelType* l = simplify(left);
  TarnelType* r = simplify(right);
  DoubleRecursionDetector<TarnelType*> guard = createIntersectionGuard();
  return resolveIntersection(l, r, guard, false);
}

// The form used inside a running analysis. It passes the caller's guard on, so recursion through
// the members is still recognised, and an empty list gives Nothing.
TarnelType* TypeHelper::resolveIntersection(const TypeList& types,
                                            DoubleRecursionDetector<TarnelType*>& guard,
                                            bool algebraic) const {
  TypeDepthGuard depth;
  IntersectionRun run;
  if (types.empty())
    return newNothing();
  TarnelType* result = types.front();
  for (size_t i = 1; i < types.size(); ++i)
    result = resolveIntersection(result, types[i], guard, algebraic);
  return result;
}

namespace {

// The parts of the case analysis that need no recursion of their own.
TarnelType* literalIntersection(TarnelType* left, TarnelType* right, bool valuesEqual, bool leftHasValue,
                                bool rightHasValue) {
  // A side without literal is the wider one, so the other side is the answer: string with "a"
  // gives "a". Two different literals such as "a" and "b" share no value and give Nothing.
  if (!leftHasValue)
    return right;
  if (!rightHasValue)
    return left;
  return valuesEqual ? right : newNothing();
}

} // namespace

// The case analysis for one pair. The right operand is examined first, for intersection, union,
// reference, Nothing and Any; once those are gone the switch on the left kind can assume a
// concrete right. Depending on the kinds, it recurses under the same guard, so a pair can be
// recognised at any depth.
TarnelType* TypeHelper::resolveIntersection(TarnelType* left, TarnelType* right,
                                            DoubleRecursionDetector<TarnelType*>& guard,
                                            bool algebraic) const {
  TypeDepthGuard depth;
  // Must precede the next line: it guarantees that a current run exists, whether this one or an
  // outer one.
  IntersectionRun run;
  IntersectionRun& work = *IntersectionRun::current();
  const auto intersect = [&](TarnelType* a, TarnelType* b) {
    return resolveIntersection(a, b, guard, algebraic);
  };

  // Rows 3 and 10: through the guard, unless an equal target is already being expanded on this
  // path with an equal other operand (the walk would only repeat a computation it is inside).
  const auto throughReference = [&](TarnelType* reference, TarnelType* other) -> TarnelType* {
    TarnelType* target = cast<ReferenceType>(reference)->resolveType();
    // Every reference has its own copy of the declared type, sharing the declared value's fields,
    // so copies of one declaration are equal values; a reference stands for its target. The test
    // never resolves an intersection: it runs inside one, and a structural comparison that
    // resolved the intersection being expanded would come back here without end.
    const auto same = [](TarnelType* a, TarnelType* b) {
      if (const auto* r = dyn_cast<ReferenceType>(a))
        a = r->resolveType();
      if (const auto* r = dyn_cast<ReferenceType>(b))
        b = r->resolveType();
      return a == b || a->equals(b);
    };
    // The search comes before the push, as the new entry would otherwise match itself. On a hit
    // the pair is left unreduced, in its original operand order.
    for (const Expansion& e : work.expansions()) {
      if (same(other, e.other) && same(target, e.target))
        return intersec(left, right);
    }
    work.expansions().push_back({target, other});
    // Popping in a destructor keeps the stack in step with the current path even when the budget
    // is exceeded below. A leftover entry would make a later, unrelated expansion look recursive.
    struct Pop {
      std::vector<Expansion>& list;
      ~Pop() { list.pop_back(); }
    } pop{work.expansions()};
    return guard.resolve(left, right,
                         [&](const TarnelTypePair& pair) { return intersect(pair.left, pair.right); });
  };
  // Intersects every member of one list with every member of the other and unites the results. For
  // string or number with string the two results are string and Nothing, and unify drops the
  // latter.
  const auto distribute = [&](const TypeList& first, const TypeList& second) {
    TypeList results;
    results.reserve(first.size() * second.size());
    for (const TypeList& combination : utils::SeqUtils::combine<TarnelType*>({first, second})) {
      results.push_back(resolveIntersection(combination, guard, algebraic));
    }
    return unify(results);
  };

  // The loop repeats in one case, when a left intersection has been reduced to another type. All
  // other cases return.
  for (;;) {
    startTypeResolution();
    IntersectionRun::step();

    // Nested intersections are flattened into one fold: A with (B and C) is computed as (A with B)
    // with C.
    if (const auto* ri = dyn_cast<IntersectionType>(right)) {
      TypeList list{left};
      list.insert(list.end(), ri->of.begin(), ri->of.end());
      return resolveIntersection(list, guard, algebraic);
    }
    if (const auto* ru = dyn_cast<UnionType>(right)) {
      // Two unions are multiplied out together, so two members on each side give four
      // combinations. A left operand that is no union takes part as a list of one.
      const auto* lu = dyn_cast<UnionType>(left);
      return distribute(lu != nullptr ? lu->of : TypeList{left}, ru->of);
    }
    if (isReference(right))
      return throughReference(right, left);
    if (isa<NothingType>(right))
      return newNothing();
    // Any places no restriction, so the left operand is returned untouched.
    if (isa<AnyType>(right))
      return left;

    switch (left->kind()) {
    case TypeKind::ObjectType: {
      const auto* ro = dyn_cast<ObjectType>(right);
      if (ro == nullptr)
        return newNothing();
      const auto* lo = cast<ObjectType>(left);
      // The two modes treat a property present on both sides differently; the plain one below
      // unites its values and marks it repeated.
      if (algebraic)
        return intersectObjectsAlgebraically(lo, ro, guard);
      // The result is closed or ordered only when both operands are.
      return ObjectType::create(intersectProperties(lo->properties, ro->properties), lo->close && ro->close,
                                lo->ordered && ro->ordered);
    }
    case TypeKind::KeyType: {
      const auto* rk = dyn_cast<KeyType>(right);
      if (rk == nullptr)
        return newNothing();
      const auto* lk = cast<KeyType>(left);
      if (!compatibleNames(lk->name, rk->name))
        return newNothing();
      // Attributes of both keys are pooled and grouped by name. One found on a single side passes
      // through the fold unchanged, and one found on both has its values intersected.
      AttributeList joined = rk->attrs;
      joined.insert(joined.end(), lk->attrs.begin(), lk->attrs.end());
      AttributeList attrs;
      for (const AttributeList& group : groupByValue(joined, [](NameValuePairType* a) { return a->name; })) {
        TypeList members(group.begin(), group.end());
        auto* resolved = dyn_cast<NameValuePairType>(resolveIntersection(members, guard, algebraic));
        if (resolved == nullptr)
          return newNothing();
        attrs.push_back(resolved);
      }
      // When both names are plain name types and the left has no value, the right one supplies it.
      // In the other cases the left name stands.
      TarnelType* name = lk->name;
      const auto* ln = dyn_cast<NameType>(lk->name);
      const auto* rn = dyn_cast<NameType>(rk->name);
      if (ln != nullptr && rn != nullptr)
        name = NameType::create(ln->value != nullptr ? ln->value : rn->value);
      // Sorting makes the attribute order independent of which operand came first, except for
      // names differing only in case, which keep their pooled order.
      utils::stableSortByLowerCase(attrs, [](NameValuePairType* a) { return nameText(a->name); });
      return KeyType::create(name, std::move(attrs));
    }
    case TypeKind::NameValuePairType: {
      const auto* ra = dyn_cast<NameValuePairType>(right);
      if (ra == nullptr)
        return newNothing();
      const auto* la = cast<NameValuePairType>(left);
      // An attribute stays optional only if both sides allow it to be absent.
      return NameValuePairType::create(la->name, intersect(la->value, ra->value),
                                       la->optional && ra->optional);
    }
    case TypeKind::KeyValuePairType: {
      const auto* rp = dyn_cast<KeyValuePairType>(right);
      if (rp == nullptr)
        return newNothing();
      const auto* lp = cast<KeyValuePairType>(left);
      TarnelType* key = intersect(lp->key, rp->key);
      TarnelType* value = intersect(lp->value, rp->value);
      // If no value fits, a required property can never be satisfied, so the pair is Nothing. If
      // both sides are optional the property can still be absent, and the pair is kept with
      // Nothing as its value.
      if (isa<NothingType>(value) && !(lp->optional && rp->optional))
        return newNothing();
      return KeyValuePairType::create(key, value, lp->optional && rp->optional, lp->repeated && rp->repeated);
    }
    case TypeKind::SimpleReferenceType:
    case TypeKind::TypeSelectorType:
      return throughReference(left, right);
    case TypeKind::ArrayType: {
      const auto* ra = dyn_cast<ArrayType>(right);
      if (ra == nullptr)
        return newNothing();
      return ArrayType::create(intersect(cast<ArrayType>(left)->of, ra->of));
    }
    case TypeKind::UnionType:
      return distribute(cast<UnionType>(left)->of, TypeList{right});
    case TypeKind::IntersectionType: {
      // If the left side stays an intersection, for instance because of a type parameter, the pair
      // is left unreduced. Going round again would meet the same case without end. A reduced left
      // side restarts the analysis, as its kind is now different.
      TarnelType* r = resolveIntersection(cast<IntersectionType>(left)->of, guard, algebraic);
      if (isa<IntersectionType>(r))
        return intersec(r, right);
      left = r;
      continue;
    }
    case TypeKind::NamespaceType:
      return isa<NamespaceType>(right) ? right : newNothing();
    case TypeKind::AnyType:
      return right;
    case TypeKind::StringType:
    case TypeKind::NumberType: {
      if (right->kind() != left->kind())
        return newNothing();
      const auto* l = cast<LiteralTextType>(left);
      const auto* r = cast<LiteralTextType>(right);
      // The literals are compared only when both exist; the flags then tell literalIntersection
      // which side is missing one.
      return literalIntersection(left, right, l->value && r->value && literalTextsEqual(l, r),
                                 l->value.has_value(), r->value.has_value());
    }
    case TypeKind::BooleanType: {
      const auto* r = dyn_cast<BooleanType>(right);
      if (r == nullptr)
        return newNothing();
      const auto* l = cast<BooleanType>(left);
      return literalIntersection(left, right, l->value == r->value, l->value.has_value(),
                                 r->value.has_value());
    }
    case TypeKind::RangeType:
    case TypeKind::UriType:
    case TypeKind::DateTimeType:
    case TypeKind::LocalDateTimeType:
    case TypeKind::LocalDateType:
    case TypeKind::LocalTimeType:
    case TypeKind::TimeType:
    case TypeKind::TimeZoneType:
    case TypeKind::PeriodType:
    case TypeKind::BinaryType:
    case TypeKind::TypeType:
    case TypeKind::RegexType:
    case TypeKind::NullType:
      // Matching kinds are enough here, and the right operand stands for both.
      return right->kind() == left->kind() ? right : newNothing();
    case TypeKind::NothingType:
      return newNothing();
    case TypeKind::TypeParameter: {
      auto* lt = cast<TypeParameter>(left);
      if (const auto* rt = dyn_cast<TypeParameter>(right)) {
        // A parameter without upper bound can still become anything, so the pair is kept as an
        // intersection.
        if (rt->top == nullptr)
          return IntersectionType::create({left, right});
        // The bounds are intersected merely to see whether a common type can exist. With bounds
        // string and number the result is Nothing; with string and "a" both parameters are kept,
        // since the bound would not say what they stand for. A missing left bound counts as Any.
        TarnelType* bound = intersect(lt->top != nullptr ? lt->top : AnyType::create(), rt->top);
        return isa<NothingType>(bound) ? bound : IntersectionType::create({left, right});
      }
      if (lt->top == nullptr)
        return IntersectionType::create({left, right});
      // The same test with a concrete right side: a parameter bounded by string cannot meet a
      // number, but stays open against "a".
      TarnelType* bound = intersect(lt->top, right);
      return isa<NothingType>(bound) ? bound : IntersectionType::create({left, right});
    }
    case TypeKind::FunctionType: {
      const auto* rf = dyn_cast<FunctionType>(right);
      if (rf == nullptr)
        return newNothing();
      const auto* lf = cast<FunctionType>(left);
      // Return types are united while parameters are intersected, so the merged function may
      // return what either one returns but accepts only arguments fit for both.
      TarnelType* returnType = unify({lf->returnType, rf->returnType});
      if (lf->params.size() != rf->params.size())
        return newNothing();
      FunctionTypeParameterList params;
      params.reserve(lf->params.size());
      for (size_t i = 0; i < lf->params.size(); ++i) {
        const FunctionTypeParameter* lp = lf->params[i];
        const FunctionTypeParameter* rp = rf->params[i];
        // Plain mode under the run's one parameter guard, so a function recursing through its
        // parameters meets its own pairs again.
        TarnelType* t =
            resolveIntersection(simplify(lp->wtype), simplify(rp->wtype), work.parameterGuard(), false);
        // No argument could satisfy such a parameter, so the functions have no usable merge.
        if (isa<NothingType>(t))
          return newNothing();
        params.push_back(FunctionTypeParameter::create(lp->name, t, lp->optional && rp->optional, nullptr));
      }
      // Overloads of both sides are kept, the left ones first.
      FunctionTypeList overloads = lf->overloads;
      overloads.insert(overloads.end(), rf->overloads.begin(), rf->overloads.end());
      return FunctionType::create({}, std::move(params), returnType, std::move(overloads), std::nullopt,
                                  nullptr);
    }
    case TypeKind::DynamicReturnType:
      return newNothing();
    case TypeKind::NameType:
      // Names meet only inside the key merge, which handles them; a name otherwise matches no row.
      return newNothing();
    }
    return newNothing();
  }
}

// Resolves the intersections found inside a type tree. References are handed back as they are, so
// their targets are not rewritten.
TarnelType* TypeHelper::simplifyIntersections(TarnelType* type) const {
  TypeDepthGuard depth;
  // Opened around the whole walk, so all intersections in the tree share one step budget instead
  // of getting one each.
  IntersectionRun run;
  RecursionDetector<TarnelType*> guard = createRecursionDetector();
  return TarnelTypeTraverse::internalTreeMap(
      type,
      [this](TarnelType* t) -> TarnelType* {
        if (const auto* i = dyn_cast<IntersectionType>(t))
          return resolveIntersection(i->of);
        if (isReference(t))
          return t;
        return nullptr;
      },
      guard);
}

bool TypeHelper::compatibleNames(const TarnelType* a, const TarnelType* b) {
  const auto* na = dyn_cast<NameType>(a);
  const auto* nb = dyn_cast<NameType>(b);
  if (na != nullptr && nb != nullptr) {
    // A name without value acts as a wildcard and is compatible with every name.
    return na->value == nullptr || nb->value == nullptr || *na->value == *nb->value;
  }
  // When at least one side is not a plain name, the two have to be equal.
  return b != nullptr && b->equals(a);
}

// The plain merge of two property lists. Keys with the same name become one repeated property
// whose value is the union of the values, not their intersection: a string property and a number
// property of one name give a repeated property of string or number.
PropertyList TypeHelper::intersectProperties(const PropertyList& left, const PropertyList& right) const {
  TypeDepthGuard depth;
  PropertyList all = left;
  all.insert(all.end(), right.begin(), right.end());
  PropertyList out;
  // Grouping looks at the name inside the key and ignores attributes, so keys differing only in
  // attributes still fall into one group.
  for (const PropertyList& group : groupByValue(all, [](KeyValuePairType* p) -> const TarnelType* {
         return isa<KeyType>(p->key) ? cast<KeyType>(p->key)->name : p->key;
       })) {
    // A property without a partner keeps its own flags, attributes and metadata, since the pair
    // itself is reused.
    if (group.size() == 1) {
      out.push_back(group.front());
      continue;
    }
    TypeList values;
    values.reserve(group.size());
    // Becomes false as soon as one property of the group is required.
    bool optional = true;
    std::vector<KeyType*> keys;
    for (KeyValuePairType* p : group) {
      values.push_back(p->value);
      optional = optional && p->optional;
      if (auto* k = dyn_cast<KeyType>(p->key))
        keys.push_back(k);
    }
    // Used as it is when no key in the group is a KeyType; otherwise it is replaced below by a key
    // carrying the merged attributes.
    TarnelType* key = group.front()->key;
    if (!keys.empty()) {
      AttributeList joined;
      for (KeyType* k : keys)
        joined.insert(joined.end(), k->attrs.begin(), k->attrs.end());
      AttributeList attrs;
      for (const AttributeList& same : groupByValue(joined, [](NameValuePairType* a) { return a->name; })) {
        TypeList attributeValues;
        for (NameValuePairType* a : same)
          attributeValues.push_back(a->value);
        // Values of an attribute found on several keys are united, and the new attribute is
        // required even if the originals were optional.
        attrs.push_back(NameValuePairType::create(same.front()->name, unify(attributeValues), false));
      }
      utils::stableSortByLowerCase(attrs, [](NameValuePairType* a) { return nameText(a->name); });
      key = KeyType::create(keys.front()->name, std::move(attrs));
    }
    auto* joinedProperty = KeyValuePairType::create(key, unify(values), optional, true);
    // The joined property is a new object, so the metadata of the group has to be carried over to
    // it explicitly.
    copyMetadataTo(group, joinedProperty);
    out.push_back(joinedProperty);
  }
  // A fixed order matters because equalsWith compares properties position by position.
  utils::stableSortByLowerCase(out, [](KeyValuePairType* p) { return p->getKeyName(); });
  return out;
}

} // namespace korvane::ts

// The ordered comparison of the walks: it resolves intersections through the helper, so it lives
// with the relations rather than with the walks it uses.
namespace korvane::ts::TarnelTypeTraverse {

namespace {
// Elements are compared by position, so the same elements in another order are not equal. As a
// template it serves properties, attributes and overloads as well as plain type lists.
template <class List> bool compareLists(const List& left, const List& right, RecursionDetector<bool>& guard) {
  if (left.size() != right.size())
    return false;
  for (size_t i = 0; i < left.size(); ++i)
    if (!equalsWith(left[i], right[i], guard))
      return false;
  return true;
}
} // namespace

bool compareSeq(const TypeList& left, const TypeList& right, RecursionDetector<bool>& guard) {
  return compareLists(left, right, guard);
}

// Compares two types in order, which makes it stricter than areEqualStructurally. References and
// intersections are removed first, so the switch sees two concrete types of one kind.
bool equalsWith(TarnelType* left, TarnelType* right, RecursionDetector<bool>& guard) {
  TypeDepthGuard depth;
  if (left == right)
    return true;
  // The left reference is expanded without the guard. A cycle running through both sides is caught
  // by the guard on the right reference further down.
  if (const auto* reference = dyn_cast<ReferenceType>(left))
    return equalsWith(reference->resolveType(), right, guard);
  const TypeHelper& helper = TypeHelper::instance();
  if (const auto* li = dyn_cast<IntersectionType>(left)) {
    TarnelType* resolved = helper.resolveIntersection(li->of);
    // If the intersection reduces to another type, that type is compared instead. If it does not,
    // the right side must be an irreducible intersection too.
    if (!isa<IntersectionType>(resolved))
      return equalsWith(resolved, right, guard);
    const auto* ri = dyn_cast<IntersectionType>(right);
    if (ri == nullptr)
      return false;
    auto* other = dyn_cast<IntersectionType>(helper.resolveIntersection(ri->of));
    return other != nullptr && compareSeq(li->of, other->of, guard);
  }
  if (const auto* ri = dyn_cast<IntersectionType>(right)) {
    TarnelType* resolved = helper.resolveIntersection(ri->of);
    // The left side is known to be no intersection here, so a right side that stays one cannot be
    // equal to it.
    return !isa<IntersectionType>(resolved) && equalsWith(left, resolved, guard);
  }
  if (const auto* reference = dyn_cast<ReferenceType>(right)) {
    return guard.resolve(reference, [&](TarnelType* target) { return equalsWith(left, target, guard); });
  }
  if (left->kind() != right->kind())
    return false;
  switch (left->kind()) {
  case TypeKind::ObjectType: {
    const auto* l = cast<ObjectType>(left);
    const auto* r = cast<ObjectType>(right);
    // Both flags and the property order count here, unlike in the structural comparison.
    return l->close == r->close && l->ordered == r->ordered &&
           compareLists(l->properties, r->properties, guard);
  }
  case TypeKind::KeyValuePairType: {
    const auto* l = cast<KeyValuePairType>(left);
    const auto* r = cast<KeyValuePairType>(right);
    return l->optional == r->optional && l->repeated == r->repeated && equalsWith(l->key, r->key, guard) &&
           equalsWith(l->value, r->value, guard);
  }
  case TypeKind::KeyType: {
    const auto* l = cast<KeyType>(left);
    const auto* r = cast<KeyType>(right);
    return equalsWith(l->name, r->name, guard) && compareLists(l->attrs, r->attrs, guard);
  }
  case TypeKind::NameValuePairType: {
    const auto* l = cast<NameValuePairType>(left);
    const auto* r = cast<NameValuePairType>(right);
    return l->optional == r->optional && equalsWith(l->name, r->name, guard) &&
           equalsWith(l->value, r->value, guard);
  }
  case TypeKind::NameType: {
    const auto* l = cast<NameType>(left)->value;
    const auto* r = cast<NameType>(right)->value;
    return (l == nullptr) == (r == nullptr) && (l == nullptr || *r == *l);
  }
  case TypeKind::ArrayType:
    return equalsWith(cast<ArrayType>(left)->of, cast<ArrayType>(right)->of, guard);
  case TypeKind::UnionType:
    return compareSeq(cast<UnionType>(left)->of, cast<UnionType>(right)->of, guard);
  case TypeKind::TypeType:
    return equalsWith(cast<TypeType>(left)->t, cast<TypeType>(right)->t, guard);
  case TypeKind::TypeParameter: {
    // Two type parameters are compared by their lower bound alone; their identity and upper bound
    // play no part. Two missing bounds are equal.
    TarnelType* l = cast<TypeParameter>(left)->bottom;
    TarnelType* r = cast<TypeParameter>(right)->bottom;
    return (l == nullptr) == (r == nullptr) && (l == nullptr || equalsWith(l, r, guard));
  }
  case TypeKind::FunctionType: {
    const auto* l = cast<FunctionType>(left);
    const auto* r = cast<FunctionType>(right);
    // As soon as one side has overloads, they alone decide. A function with overloads therefore
    // differs from one without, whatever their own parameters and return types.
    if (!l->overloads.empty() || !r->overloads.empty())
      return compareLists(l->overloads, r->overloads, guard);
    if (!equalsWith(l->returnType, r->returnType, guard) || l->params.size() != r->params.size())
      return false;
    for (size_t i = 0; i < l->params.size(); ++i)
      if (!equalsWith(l->params[i]->wtype, r->params[i]->wtype, guard))
        return false;
    return true;
  }
  case TypeKind::StringType:
  case TypeKind::NumberType:
    // Literals are compared as written, so two spellings of one number differ here even where the
    // structural comparison, going through DecimalNumber, treats them as equal.
    return cast<LiteralTextType>(left)->value == cast<LiteralTextType>(right)->value;
  case TypeKind::BooleanType:
    return cast<BooleanType>(left)->value == cast<BooleanType>(right)->value;
  default:
    return true;
  }
}

} // namespace korvane::ts::TarnelTypeTraverse

namespace korvane::ts {

// A union's base type is the union normal form of its members' base types.
TarnelType* UnionType::baseType() {
  TypeList bases;
  {
    // The guard covers the descent into the members and is released at the end of the block, so
    // unify does not start one level deeper than needed.
    TypeDepthGuard guard;
    bases.reserve(of.size());
    for (TarnelType* t : of)
      bases.push_back(t->baseType());
  }
  return TypeHelper::instance().unify(bases);
}

} // namespace korvane::ts
