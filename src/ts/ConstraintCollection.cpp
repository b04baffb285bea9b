// The constraint collection: comparing an expected type, which may hold type parameters, with an
// actual type, and answering the constraints under which the actual type fits.
//
// One collection is one call of Constraint::collectConstrains by its caller with a fresh pair
// guard; every nested comparison goes through collect() with the same context and guard. The
// cases are tried in a fixed order: named references (through the guard), an actual union, an
// actual intersection, an actual dynamic return type, then the rule of the expected type's kind,
// whose result finally receives the bounds of an actual type parameter. Failures are values (sets
// without solution), never raised; the substitution checks record into collectors of their own.
#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "parser/MessageCollector.h"
#include "parser/TypeMessages.h"
#include "ts/CombinationTypes.h"
#include "ts/Constraint.h"
#include "ts/FunctionTypes.h"
#include "ts/ObjectTypeHelper.h"
#include "ts/PlainTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/SelectionPath.h"
#include "ts/StructureTypes.h"
#include "ts/TarnelTypeCloneHelper.h"
#include "ts/TypeHelper.h"
#include "ts/TypeLimits.h"
#include "ts/TypeStore.h"
#include "utils/ScratchArray.h"
#include "utils/SeqUtils.h"

namespace korvane::ts {

using parser::MessageCollector;
using parser::MessageEntry;

namespace collection_detail {
namespace {

using PairGuard = DoubleRecursionDetector<const ConstraintSet*>;

const TypeHelper& helper() {
  return TypeHelper::instance();
}

const ConstraintSet* emptySet() {
  return ConstrainProblem::empty();
}

const ConstraintSet* single(TarnelType* expected, TarnelType* actual, int32_t kind) {
  return ConstrainProblem::create({Constraint::create(expected, actual, kind)});
}

const ConstraintSet* conjoined(const ConstraintSet* left, const ConstraintSet* right) {
  return left->merge([right] { return right; });
}

Problems errorsOf(const MessageCollector& collector) {
  return Problems(collector.errorMessages());
}

// A set without solution of one TypeMismatch of the two types at the actual type's location.
const ConstraintSet* plainMismatch(TarnelType* expected, TarnelType* actual) {
  return Constraint::noSolutionTypeMismatch(expected, actual, {});
}

// The problems the check recorded, traced with the expected type, or a plain mismatch.
const ConstraintSet* mismatchWithProblems(TarnelType* expected, TarnelType* actual,
                                          const MessageCollector& collector) {
  return Constraint::noSolutionTypeMismatch(expected, actual, errorsOf(collector));
}

// A set without solution of one TypeMismatch of the two types at `where`'s location.
const ConstraintSet* mismatchAt(TarnelType* expected, TarnelType* actual, const TarnelType* where) {
  const MessageEntry problem(where->location(), newInCurrentStore<parser::TypeMismatch>(
                                                    expected, actual, ObjectSelectionPath::empty()));
  return NoSolutionSet::create(Problems(&problem, 1));
}

// A new key that every name matches, without attributes.
KeyType* anyKey() {
  return KeyType::create(NameType::create(), {});
}

class Collection {
 public:
  Collection(TarnelTypeResolutionContext* ctx, PairGuard& guard) : ctx_(ctx), guard_(guard) {}

  const ConstraintSet* collect(TarnelType* expected, TarnelType* actual, int32_t kind) {
    if (early_ != nullptr && early_->gaveUp)
      return emptySet();
    TypeDepthGuard depth;
    if (isa<ReferenceType>(expected) || isa<ReferenceType>(actual)) {
      // An early pair leaves the pair guard alone (see collectEarly).
      if (early_ != nullptr) {
        early_->gaveUp = true;
        return emptySet();
      }
      return guard_.resolve(expected, actual, [&](const TarnelTypePair& key) -> const ConstraintSet* {
        // A reference that names no type only takes what the check lets it take.
        if (key.left == nullptr || key.right == nullptr)
          return checkPlain(expected, actual);
        return collect(key.left, key.right, kind);
      });
    }
    if (auto* union_ = dyn_cast<UnionType>(actual))
      return actualUnion(expected, union_, kind);
    if (auto* intersection = dyn_cast<IntersectionType>(actual))
      return actualIntersection(expected, intersection, kind);
    if (isa<DynamicReturnType>(actual))
      return actualDynamicReturn(expected, actual, kind);
    return closing(expected, actual, byExpectedKind(expected, actual, kind), kind);
  }

 private:
  // The conjunction of two sets; once an early collection has given up, its sets no longer
  // matter and are not combined.
  // A plain set without constraints conjoined with any set is that set (an equal one), so the
  // other side is answered as it is.
  const ConstraintSet* merged(const ConstraintSet* left, const ConstraintSet* right) const {
    if ((early_ != nullptr && early_->gaveUp) || isEmptyPlain(right))
      return left;
    if (isEmptyPlain(left))
      return right;
    return conjoined(left, right);
  }
  static bool isEmptyPlain(const ConstraintSet* set) {
    const auto* plain = dyn_cast<ConstrainProblem>(set);
    return plain != nullptr && plain->constraints().empty();
  }

  bool substitutes(TarnelType* actual, TarnelType* expected, MessageCollector& collector) const {
    return helper().canBeSubstituted(actual, expected, ctx_, collector);
  }
  bool substitutes(TarnelType* actual, TarnelType* expected) const {
    MessageCollector fresh;
    return substitutes(actual, expected, fresh);
  }
  // The substitution check with the comparison's collector: the empty set when it holds, else
  // the recorded problems traced with the expected type.
  const ConstraintSet* checkOnly(TarnelType* expected, TarnelType* actual) const {
    MessageCollector collector;
    if (substitutes(actual, expected, collector))
      return emptySet();
    return mismatchWithProblems(expected, actual, collector);
  }
  // The same, failing with a plain mismatch whatever the check recorded.
  const ConstraintSet* checkPlain(TarnelType* expected, TarnelType* actual) const {
    MessageCollector collector;
    return substitutes(actual, expected, collector) ? emptySet() : plainMismatch(expected, actual);
  }

  // Every member must fit; the constraints on one expected type are unified.
  const ConstraintSet* actualUnion(TarnelType* expected, UnionType* actual, int32_t kind) {
    const ConstraintSet* set = emptySet();
    for (TarnelType* member : actual->of)
      set = merged(set, collect(expected, member, kind));
    return Constraint::groupByExpected(set, ctx_);
  }

  const ConstraintSet* actualIntersection(TarnelType* expected, IntersectionType* actual, int32_t kind) {
    TarnelType* resolved = helper().resolveIntersection(actual->of);
    auto* intersection = dyn_cast<IntersectionType>(resolved);
    if (intersection == nullptr)
      return collect(expected, resolved, kind);
    if (auto* expectedIntersection = dyn_cast<IntersectionType>(expected))
      return intersectionWindows(expectedIntersection->of, intersection->of, kind);
    const ConstraintSet* set = emptySet();
    for (TarnelType* member : intersection->of)
      set = merged(set, collect(expected, member, kind));
    return set;
  }

  // The pairs (actual member, expected member) with the actual members varying slowest; every
  // run of n consecutive pairs (n actual members), stepping by one pair, is one alternative whose
  // pairs are conjoined. All alternatives are made at once.
  const ConstraintSet* intersectionWindows(const TypeList& expectedMembers, const TypeList& actualMembers,
                                           int32_t kind) {
    const auto pairs = utils::SeqUtils::combine<TarnelType*>({actualMembers, expectedMembers}).toVector();
    const size_t width = actualMembers.size();
    std::vector<const ConstraintSet*> windows;
    for (size_t start = 0; width > 0 && start + width <= pairs.size(); ++start) {
      const ConstraintSet* set = emptySet();
      for (size_t i = start; i < start + width; ++i)
        set = merged(set, collect(pairs[i][1], pairs[i][0], kind));
      windows.push_back(set);
    }
    return MultiOptionConstrainProblem::create(windows);
  }

  // The constraint itself; the solver collects again once the dynamic return type's parameters
  // are known. An upper bound of an expected parameter is compared at once.
  const ConstraintSet* actualDynamicReturn(TarnelType* expected, TarnelType* actual, int32_t kind) {
    const ConstraintSet* constraint = single(expected, actual, kind);
    const auto* parameter = dyn_cast<TypeParameter>(expected);
    if (parameter != nullptr && parameter->top != nullptr)
      return merged(collect(parameter->top, actual, kind), constraint);
    return constraint;
  }

  const ConstraintSet* byExpectedKind(TarnelType* expected, TarnelType* actual, int32_t kind) {
    switch (expected->kind()) {
    case TypeKind::ArrayType:
      if (auto* array = dyn_cast<ArrayType>(actual))
        return collect(cast<ArrayType>(expected)->of, array->of, kind);
      return checkOnly(expected, actual);
    case TypeKind::ObjectType:
      return expectedObject(cast<ObjectType>(expected), actual, kind);
    case TypeKind::KeyType:
      return expectedKey(cast<KeyType>(expected), actual, kind);
    case TypeKind::IntersectionType: {
      TarnelType* resolved = helper().resolveIntersection(cast<IntersectionType>(expected)->of);
      if (!isa<IntersectionType>(resolved))
        return collect(resolved, actual, kind);
      return single(resolved, actual, kind);
    }
    case TypeKind::UnionType:
      return expectedUnion(cast<UnionType>(expected), actual, kind);
    case TypeKind::TypeParameter:
      return expectedParameter(cast<TypeParameter>(expected), actual, kind);
    case TypeKind::TypeType:
      if (auto* type = dyn_cast<TypeType>(actual))
        return collect(cast<TypeType>(expected)->t, type->t, kind);
      return checkPlain(expected, actual);
    case TypeKind::FunctionType:
      return expectedFunction(cast<FunctionType>(expected), actual, kind);
    default:
      return checkOnly(expected, actual);
    }
  }

  // An actual type parameter adds itself against the expected type (unless that is a parameter)
  // and its bounds; unions and intersections on the expected side have spoken for it already.
  const ConstraintSet* closing(TarnelType* expected, TarnelType* actual, const ConstraintSet* result,
                               int32_t kind) {
    auto* parameter = dyn_cast<TypeParameter>(actual);
    if (parameter == nullptr || isa<UnionType>(expected) || isa<IntersectionType>(expected))
      return result;
    const ConstraintSet* set = isa<TypeParameter>(expected) ? emptySet() : single(expected, parameter, kind);
    if (parameter->bottom != nullptr)
      set = merged(set, single(helper().toTopType(parameter->bottom), parameter, Constraint::BOTTOM));
    if (parameter->top != nullptr)
      set = merged(set, single(parameter->top, parameter, Constraint::TOP));
    return merged(set, result);
  }

  // One member that accepts the actual type gives its set; several give alternatives in member
  // order; none gives the problems of every member but Null, traced with the whole union.
  const ConstraintSet* expectedUnion(UnionType* expected, TarnelType* actual, int32_t kind) {
    const TypeList members = TypeHelper::inlineUnionTypes(expected->of);
    std::vector<const ConstraintSet*> sets;
    sets.reserve(members.size());
    for (TarnelType* member : members)
      sets.push_back(collect(member, actual, kind));
    std::vector<const ConstraintSet*> selected;
    for (const ConstraintSet* set : sets)
      if (!isa<NoSolutionSet>(set))
        selected.push_back(set);
    if (selected.size() == 1)
      return selected.front();
    if (!selected.empty())
      return MultiOptionConstrainProblem::create(selected);
    std::vector<MessageEntry> problems;
    for (size_t i = 0; i < members.size(); ++i) {
      const Problems memberProblems = Constraint::failedMemberProblems(expected, members[i], sets[i]);
      problems.insert(problems.end(), memberProblems.begin(), memberProblems.end());
    }
    return NoSolutionSet::create(problems);
  }

  // The parameter against the actual type, and both bounds compared with the actual type as TOP.
  const ConstraintSet* expectedParameter(TypeParameter* expected, TarnelType* actual, int32_t kind) {
    const ConstraintSet* set = single(expected, actual, kind);
    if (expected->top != nullptr)
      set = merged(set, collect(expected->top, actual, Constraint::TOP));
    if (expected->bottom != nullptr)
      set = merged(set, collect(helper().toTopType(expected->bottom), actual, Constraint::TOP));
    if (const auto* none = dyn_cast<NoSolutionSet>(set)) {
      const TarnelType* trace[] = {expected};
      Constraint::applyTrace(none->problems(), trace);
    }
    return set;
  }

  // ---- objects and keys ----

  // The check of the whole object notes the property pairs it found fitting, so property matching
  // takes those without checking them again. A noted pair whose expected property is the first
  // candidate of its actual one is the pair matching makes: it is collected at once, while the
  // check holds the two properties, and matching takes its set as it stands.
  const ConstraintSet* expectedObject(ObjectType* expected, TarnelType* actual, int32_t kind) {
    MessageCollector collector;
    auto* object = dyn_cast<ObjectType>(actual);
    if (object == nullptr) {
      if (!substitutes(actual, expected, collector))
        return mismatchWithProblems(expected, actual, collector);
      return collectBaseConstraints(expected, kind);
    }
    const size_t n = object->properties.size();
    utils::ScratchArray<KeyValuePairType*> pairedWith(n, nullptr);
    utils::ScratchArray<const ConstraintSet*> collected(n, nullptr);
    // Early pairs do not nest: the pairs of an object inside an early pair are collected after
    // its check, so the stack holds at most one check beside the collections.
    const bool early = early_ == nullptr;
    const auto noted = [&](const ExpectedPropertyPair& pair) {
      if (pair.actualPosition >= n)
        return;
      pairedWith[pair.actualPosition] = pair.expected;
      if (early && pair.firstOfName)
        collected[pair.actualPosition] = collectEarly(pair.expected, pair.actual, kind);
    };
    if (!helper().canObjectBeSubstituted(object, expected, ctx_, collector, noted))
      return mismatchWithProblems(expected, actual, collector);
    return matchProperties(expected, object, pairedWith.span(), collected.span(), kind);
  }

  // What collecting an early pair has met.
  struct EarlyPair {
    bool gaveUp = false;
  };

  // The set of one property pair, collected before the check of its object has ended, or null
  // when it cannot stand for the set matching would collect: when it meets a named reference (the
  // pair guard, which stores its results, would see its pairs in another order, and also for
  // pairs of an object whose check then fails) or a limit (the later collection meets the limit
  // itself if it comes to the pair at all). Up to that point the work is the later collection's;
  // after it, no collection runs and no sets are combined.
  const ConstraintSet* collectEarly(KeyValuePairType* expected, KeyValuePairType* actual, int32_t kind) {
    if (isa<ReferenceType>(expected->value) || isa<ReferenceType>(actual->value))
      return nullptr;
    EarlyPair state;
    struct Scope {
      EarlyPair*& slot;
      ~Scope() { slot = nullptr; }
    } scope{early_};
    early_ = &state;
    try {
      const ConstraintSet* keys = collect(expected->key, actual->key, kind);
      const ConstraintSet* set = merged(keys, collect(expected->value, actual->value, kind));
      return state.gaveUp ? nullptr : set;
    } catch (const TypeLimitExceeded&) {
      return nullptr;
    }
  }

  // The expected properties that may take an actual property, found by local name: a property
  // whose key is a literal name is a candidate only for actual properties of the same local name
  // (a literal name never takes another one); the others are candidates for every property.
  class PropertyCandidates {
   public:
    explicit PropertyCandidates(const PropertyList& properties)
        : properties_(properties), named_(properties) {
      for (uint32_t i = 0; i < properties.size(); ++i)
        if (named_.keyName(i) == nullptr)
          unnamed_.push_back(i);
    }

    // The first candidate, in property order, for which `takes` holds; null when none does.
    template <class F> KeyValuePairType* first(const KeyValuePairType* actual, F&& takes) const {
      const std::optional<utils::TextView> name = localName(actual);
      if (!name.has_value()) {
        for (KeyValuePairType* candidate : properties_)
          if (takes(candidate))
            return candidate;
        return nullptr;
      }
      uint32_t named = named_.first(*name);
      size_t j = 0;
      while (named != NONE || j < unnamed_.size()) {
        const bool takeNamed = j == unnamed_.size() || (named != NONE && named < unnamed_[j]);
        uint32_t index;
        if (takeNamed) {
          index = named;
          named = named_.next(named);
        } else {
          index = unnamed_[j++];
        }
        if (takes(properties_[index]))
          return properties_[index];
      }
      return nullptr;
    }

   private:
    static constexpr uint32_t NONE = ObjectTypeHelper::PropertyIndex::NONE;

    // The local name of a key that is a literal name.
    static std::optional<utils::TextView> localName(const KeyValuePairType* property) {
      const auto* key = dyn_cast<KeyType>(property->key);
      const auto* name = key != nullptr ? dyn_cast<NameType>(key->name) : nullptr;
      if (name == nullptr || name->value == nullptr)
        return std::nullopt;
      return utils::TextView(name->value->name);
    }

    const PropertyList& properties_;
    const ObjectTypeHelper::PropertyIndex named_;
    std::vector<uint32_t> unnamed_;
  };

  // Each actual property with the first candidate that takes it; a candidate the object check
  // found fitting for that property takes it without a second check, and a pair collected early
  // gives its set without a search.
  const ConstraintSet* matchProperties(ObjectType* expected, ObjectType* actual,
                                       std::span<KeyValuePairType* const> pairedWith,
                                       std::span<const ConstraintSet* const> collected, int32_t kind) {
    // Built for the first property that needs a search.
    std::optional<PropertyCandidates> candidates;
    // The early sets are conjoined in runs: the constraints of consecutive plain ones go into one
    // list, which is conjoined as one set (conjoining plain sets one by one gives the same).
    size_t plainConstraints = 0;
    for (const ConstraintSet* early : collected)
      if (const auto* plain = dyn_cast<ConstrainProblem>(early))
        plainConstraints += plain->constraints().size();
    utils::ScratchArray<const Constraint*> runs(plainConstraints, nullptr);
    size_t runStart = 0;
    size_t runEnd = 0;
    const ConstraintSet* set = emptySet();
    const auto endRun = [&] {
      if (runEnd > runStart)
        set = merged(set, ConstrainProblem::create(runs.span().subspan(runStart, runEnd - runStart)));
      runStart = runEnd;
    };
    for (size_t i = 0; i < actual->properties.size(); ++i) {
      if (const auto* plain = dyn_cast<ConstrainProblem>(collected[i])) {
        runEnd = std::copy(plain->constraints().begin(), plain->constraints().end(), runs.begin() + runEnd) -
                 runs.begin();
        continue;
      }
      endRun();
      if (collected[i] != nullptr) {
        set = merged(set, collected[i]);
        continue;
      }
      if (!candidates.has_value())
        candidates.emplace(expected->properties);
      KeyValuePairType* property = actual->properties[i];
      KeyValuePairType* match = candidates->first(property, [&](KeyValuePairType* candidate) {
        return candidate == pairedWith[i] || substitutes(property, candidate);
      });
      if (match == nullptr)
        continue;
      const ConstraintSet* keys = collect(match->key, property->key, kind);
      set = merged(set, merged(keys, collect(match->value, property->value, kind)));
    }
    endRun();
    // Against an object without properties, what it allows beyond them binds every expected
    // property that takes it: any key, and Nothing (closed) or Any (open) as the value.
    if (actual->properties.empty()) {
      KeyType* key = anyKey();
      TarnelTypeCloneHelper::copyLocation(key, actual->location());
      TarnelType* other = actual->close ? static_cast<TarnelType*>(NothingType::create()) : AnyType::create();
      TarnelTypeCloneHelper::copyLocation(other, actual->location());
      for (KeyValuePairType* property : expected->properties) {
        if (substitutes(key, property->key) && substitutes(other, property->value))
          set = merged(set, ConstrainProblem::create({Constraint::create(property->key, key, kind),
                                                      Constraint::create(property->value, other, kind)}));
      }
    }
    return Constraint::groupByExpected(set, ctx_);
  }

 public:
  // Every expected property that takes any key and Any binds its key and value to them.
  const ConstraintSet* collectBaseConstraints(ObjectType* expected, int32_t kind) {
    const ConstraintSet* set = emptySet();
    for (KeyValuePairType* property : expected->properties) {
      KeyType* key = anyKey();
      TarnelType* any = AnyType::create();
      if (substitutes(key, property->key) && substitutes(any, property->value))
        set = merged(set, ConstrainProblem::create({Constraint::create(property->key, key, kind),
                                                    Constraint::create(property->value, any, kind)}));
    }
    return Constraint::groupByExpected(set, ctx_);
  }

 private:
  // The names, then every actual attribute against the first expected attribute that takes it;
  // an attribute the expected key does not declare fails the key.
  const ConstraintSet* expectedKey(KeyType* expected, TarnelType* actual, int32_t kind) {
    auto* key = dyn_cast<KeyType>(actual);
    if (key == nullptr)
      return checkPlain(expected, actual);
    std::vector<const ConstraintSet*> attributes;
    attributes.reserve(key->attrs.size());
    for (NameValuePairType* attribute : key->attrs) {
      NameValuePairType* match = nullptr;
      for (NameValuePairType* candidate : expected->attrs) {
        if (substitutes(attribute, candidate)) {
          match = candidate;
          break;
        }
      }
      if (match == nullptr) {
        attributes.push_back(mismatchAt(expected, actual, actual));
        continue;
      }
      const ConstraintSet* names = collect(match->name, attribute->name, kind);
      attributes.push_back(merged(names, collect(match->value, attribute->value, kind)));
    }
    const ConstraintSet* set = collect(expected->name, key->name, kind);
    for (const ConstraintSet* attribute : attributes)
      set = merged(set, attribute);
    return set;
  }

  // ---- functions ----

  const ConstraintSet* expectedFunction(FunctionType* expected, TarnelType* actual, int32_t kind) {
    auto* function = dyn_cast<FunctionType>(actual);
    if (function == nullptr)
      return checkPlain(expected, actual);
    if (!function->overloads.empty())
      return overloads(expected, function, kind);
    return signature(expected, function, kind);
  }

  // The first plain set among the overloads' sets when only one is plain, alternatives when
  // several are, the first overload's set when none is.
  const ConstraintSet* overloads(FunctionType* expected, FunctionType* actual, int32_t kind) {
    std::vector<const ConstraintSet*> sets;
    sets.reserve(actual->overloads.size());
    for (FunctionType* overload : actual->overloads)
      sets.push_back(collect(expected, overload, kind));
    std::vector<const ConstraintSet*> plain;
    for (const ConstraintSet* set : sets)
      if (Constraint::plainProblems(set) != nullptr)
        plain.push_back(set);
    if (plain.empty())
      return sets.front();
    if (plain.size() == 1)
      return plain.front();
    return MultiOptionConstrainProblem::create(plain);
  }

  static std::vector<const TarnelType*> declaredTypes(const FunctionTypeParameterList& params) {
    std::vector<const TarnelType*> types;
    types.reserve(params.size());
    for (const FunctionTypeParameter* p : params)
      types.push_back(p->wtype);
    return types;
  }

  const ConstraintSet* signature(FunctionType* expected, FunctionType* actual, int32_t kind) {
    const size_t nA = actual->params.size();
    const size_t nE = expected->params.size();
    std::vector<const ConstraintSet*> pairs;
    pairs.reserve(std::min(nA, nE));
    for (size_t i = 0; i < std::min(nA, nE); ++i)
      pairs.push_back(parameterPair(actual->params[i], expected->params[i], kind));

    const parser::Message* problem = nullptr;
    if (nA > nE) {
      // The extra parameters are the leading ones when the first is optional, else the trailing.
      const size_t from = actual->params.front()->optional ? 0 : nE;
      const bool allOptional =
          std::all_of(actual->params.begin() + static_cast<std::ptrdiff_t>(from),
                      actual->params.begin() + static_cast<std::ptrdiff_t>(from + nA - nE),
                      [](const FunctionTypeParameter* p) { return p->optional; });
      if (!allOptional)
        problem = newInCurrentStore<parser::TooManyArgumentMessage>(
            declaredTypes(expected->params), declaredTypes(actual->params), expected, actual);
    } else if (nA < nE) {
      problem = newInCurrentStore<parser::NotEnoughArgumentMessage>(
          declaredTypes(expected->params), declaredTypes(actual->params), expected, actual);
    }
    if (problem != nullptr) {
      const MessageEntry entry(actual->location(), problem);
      return Constraint::noSolutionTypeMismatch(expected, actual, Problems(&entry, 1));
    }
    const ConstraintSet* set = expected->returnType != nullptr && actual->returnType != nullptr
                                   ? collect(expected->returnType, actual->returnType, kind)
                                   : emptySet();
    for (const ConstraintSet* pair : pairs)
      set = merged(set, pair);
    return set;
  }

  // A parameter of type-parameter type with a default is that parameter bounded above by the
  // widened type of its default.
  static TarnelType* parameterType(const FunctionTypeParameter* parameter) {
    auto* typeParameter = dyn_cast<TypeParameter>(parameter->wtype);
    if (typeParameter == nullptr || parameter->defaultValueType == nullptr)
      return parameter->wtype;
    return TypeParameter::create(typeParameter->name, helper().toTopType(parameter->defaultValueType),
                                 typeParameter->bottom, typeParameter->instanceId,
                                 typeParameter->noImplicitBounds());
  }

  // The roles swapped: the supplied function must accept what the declared one would be given.
  const ConstraintSet* parameterPair(const FunctionTypeParameter* actual,
                                     const FunctionTypeParameter* expected, int32_t kind) {
    TarnelType* actualType = parameterType(actual);
    TarnelType* expectedType = parameterType(expected);
    const ConstraintSet* set = collect(actualType, expectedType, kind);
    if (isa<NoSolutionSet>(set))
      return mismatchAt(expectedType, actualType, actualType);
    return set;
  }

  TarnelTypeResolutionContext* ctx_;
  PairGuard& guard_;
  // Set while an early pair is collected.
  EarlyPair* early_ = nullptr;
};

} // namespace
} // namespace collection_detail

using collection_detail::Collection;
using collection_detail::PairGuard;

const ConstraintSet* Constraint::collectConstrains(TarnelType* expected, TarnelType* actual,
                                                   TarnelTypeResolutionContext* ctx,
                                                   DoubleRecursionDetector<const ConstraintSet*>& pairGuard,
                                                   int32_t kind) {
  return Collection(ctx, pairGuard).collect(expected, actual, kind);
}

const ConstraintSet* Constraint::collectBaseConstraints(ObjectType* expected,
                                                        TarnelTypeResolutionContext* ctx, int32_t kind) {
  PairGuard guard(emptyOnRecursion, true);
  return Collection(ctx, guard).collectBaseConstraints(expected, kind);
}

DoubleRecursionDetector<const ConstraintSet*> Constraint::collectionGuard() {
  return DoubleRecursionDetector<const ConstraintSet*>(emptyOnRecursion, true);
}

} // namespace korvane::ts
