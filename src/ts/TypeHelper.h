// The relations between type values. One shared instance (instance()) serves every caller on
// every thread: the helper holds nothing but the notification manager it was built with (the
// shared one has no listeners), so every operation is a function of its arguments.
#pragma once

#include <memory>
#include <optional>
#include <span>

#include "ts/RecursionDetector.h"
#include "ts/SelectionPath.h"
#include "ts/TarnelType.h"
#include "utils/FunctionRef.h"

namespace korvane::parser {
class MessageCollector;
}
namespace korvane::parser::ast {
class QName;
}
namespace korvane::parser::phase {
class ParsingNotificationManager;
}

namespace korvane::ts {

class KeyValuePairType;
class ObjectType;
class TarnelTypeResolutionContext;
struct ExpectedPropertyPair;

class TypeHelper {
 public:
  explicit TypeHelper(std::shared_ptr<const parser::phase::ParsingNotificationManager> notificationManager);

  // The shared instance, built with a manager without listeners.
  static const TypeHelper& instance();

  const parser::phase::ParsingNotificationManager& notificationManager() const {
    return *notificationManager_;
  }
  // Tells the manager's listeners that a union or intersection resolution starts; nothing is
  // done when there are none.
  void startTypeResolution() const;

  // ---- union flattening ----
  // The type with the first union on every path from the root flattened (its members replaced,
  // recursively, by the members of directly nested unions: a new union even when none is nested);
  // references are kept as they are and never followed. A type without a union comes back as the
  // identical object.
  TarnelType* simplify(TarnelType* type) const;
  // Every union in the list replaced by its members, recursively through directly nested unions;
  // a new list.
  static TypeList inlineUnionTypes(const TypeList& types);
  // A new Any for no type, the one type itself, else a new union of the list as it is.
  static TarnelType* unionWithoutSimplification(TypeList types);
  // The union normal form of the list: nested unions flattened (directly nested ones only),
  // then dedupTypes; no member left gives a new Any, one member is answered itself, more give a
  // new UnionType of them in order.
  TarnelType* unify(const TypeList& types) const;
  // The list without members another member covers (areEqualStructurally in the lenient mode):
  // the first Any alone when there is one; Nothings dropped (the first Nothing alone when only
  // Nothings are given); of covering members the later one survives, at its own position. Each
  // comparison runs under one pair guard, cleared between comparisons.
  TypeList dedupTypes(const TypeList& types) const;

  // ---- structural equality ----
  // The pair guard of the comparisons: it stores its results and answers true for a pair met
  // again below itself.
  static DoubleRecursionDetector<bool> createEqualityDetector();
  // Whether the two types describe the same values: unions as member sets, object properties and
  // key attributes in any order, references followed through the detector. `allowNarrowerLeft`
  // also accepts a left type that describes some of the right type's values (a literal against
  // its base type, Nothing against anything, anything against Any); `compareConstraints` also
  // requires equal metadata constraints. Not symmetric.
  bool areEqualStructurally(TarnelType* left, TarnelType* right, DoubleRecursionDetector<bool>& detector,
                            bool compareConstraints, bool allowNarrowerLeft) const;
  // Every right member matched by a left member (one to one when the lists have the same size).
  bool areUnionEqual(const TypeList& leftMembers, const TypeList& rightMembers,
                     DoubleRecursionDetector<bool>& detector, bool compareConstraints,
                     bool allowNarrowerLeft) const;

  // ---- intersection normal form ----
  // The list folded from the left, each step under a new pair guard, in the plain mode; nothing
  // simplified. One element is answered itself; an empty list is a TypeInternalError.
  TarnelType* resolveIntersection(const TypeList& types) const;
  // Both sides simplified, then intersected under a new pair guard in the plain mode.
  TarnelType* resolveIntersection(TarnelType* left, TarnelType* right) const;
  // The case analysis under the given guard; `algebraic` selects the algebraic object merge.
  TarnelType* resolveIntersection(TarnelType* left, TarnelType* right,
                                  DoubleRecursionDetector<TarnelType*>& guard, bool algebraic) const;
  // A new Nothing for an empty list, else the list folded under the guard.
  TarnelType* resolveIntersection(const TypeList& types, DoubleRecursionDetector<TarnelType*>& guard,
                                  bool algebraic) const;
  // The pair guard of one intersection: it stores its results and answers the unresolved
  // intersection of a pair met again below itself.
  static DoubleRecursionDetector<TarnelType*> createIntersectionGuard();
  // The type with every intersection inside it resolved (references are not followed).
  TarnelType* simplifyIntersections(TarnelType* type) const;
  // Whether two key names can denote the same key: a name without value matches every name;
  // otherwise equal names; two types that are not names when equal as values.
  static bool compatibleNames(const TarnelType* a, const TarnelType* b);
  // The properties of two objects put together: same-named ones joined into one repeated property
  // whose value is the union of theirs (and whose key joins the attributes), the others kept as
  // the same objects; sorted by lower-cased key name, stably.
  PropertyList intersectProperties(const PropertyList& left, const PropertyList& right) const;

  // ---- unresolved intersections ----
  // A new intersection of both sides with one level of nesting flattened and repeated (equal)
  // members kept once, first first; nothing resolved, the attributes of a new value.
  static TarnelType* intersec(TarnelType* left, TarnelType* right);
  // The list folded from the left; one element is answered itself; an empty list is a
  // TypeInternalError.
  static TarnelType* intersec(const TypeList& types);

  // ---- copies ----
  // The metadata constraints and metadata of each property, in list order, appended to the target.
  static void copyMetadataTo(const std::vector<KeyValuePairType*>& properties, KeyValuePairType* target);

  // ---- guards of rebuilding walks ----
  // A guard whose short-circuit is a new reference with the name met again, no type arguments and
  // a placeholder target that receives the result once the cycle's computation ends.
  static RecursionDetector<TarnelType*> createRecursionDetector();
  // A guard over pairs that stores its results; its short-circuit is such a reference named
  // "LazyRecursive".
  static DoubleRecursionDetector<TarnelType*> createDoubleRecursionDetector();

  // ---- collections ----
  // The type parameters that occur in the type, in order and repeated as they occur; a named
  // reference without type arguments counts as one leaf, its declaration (shallowCollectAll).
  static TypeList collectTypeParameters(TarnelType* type);

  // ---- property pairs by name ----
  // The properties whose key name matches the name (QName::matchesPattern: a name marked
  // matchesAllNs matches in every namespace), in order, the input's own property values: an
  // object's matching properties; a union's members' selections concatenated (duplicates stay);
  // an intersection resolved first and, when it stays an intersection, its members' selections
  // folded with intersectProperties; a reference's target; a type parameter's upper bound, else
  // its lower bound; nothing for every other kind. References are followed under a guard: a
  // target met again on the current path selects nothing, so a cyclic type ends.
  PropertyList selectPropertyPairs(TarnelType* type, const parser::ast::QName& name) const;
  // The name of a property as the selection tests it: a copy of the key's QName (matchesAllNs
  // cleared) when the key is a KeyType named by a NameType with a name; none otherwise (the key
  // `_`, or a key of another shape).
  static std::optional<parser::ast::QName> propQName(const KeyValuePairType* property);
  // Whether one of the properties has the key `_` (a KeyType named by a NameType without name),
  // which matches every name.
  static bool hasPatternProperty(const PropertyList& properties);

  // ---- predicates ----
  // Whether no value has the type: Nothing; an object with a required property whose value is
  // empty, or whose key has a required attribute with an empty value; otherwise whether the type
  // is structurally equal to Nothing (strict mode, a fresh storing pair guard answering true).
  bool isEmptyType(TarnelType* type) const;
  // Whether exactly one value has the type: a literal string, number or boolean; Null; a closed
  // object whose every property is a singleton or optional and empty; an array of an empty type.
  bool isSingletonType(TarnelType* type) const;
  // The element type of a type that denotes arrays, null when it denotes none: an array's `of`;
  // through references (under a guard: a target met again on the current path gives none); the
  // union normal form of the union members' element types; a resolved intersection that is no
  // longer an intersection.
  TarnelType* getArrayType(TarnelType* type) const;
  // Whether a value of the type must be read whole before use: an object with properties occurs
  // in it outside arrays and functions. A reference met again while it is walked counts as one.
  static bool requiredMaterialize(const TarnelType* type);
  // The type with every type parameter replaced by its upper bound (Any when it has none), the
  // bounds themselves stripped in turn; copy-on-change.
  static TarnelType* removeTypeParameters(TarnelType* type);

  // ---- object relations: algebraic intersection and union of objects ----
  // Both sides simplified, then intersected under a new pair guard in the algebraic mode: objects
  // pair their properties by name (a side without the name offers its default property) and a
  // contradiction in any property makes the whole object Nothing.
  TarnelType* resolveAlgebraicIntersection(TarnelType* left, TarnelType* right) const;
  // One element per pair of matchAllProperties, in pair order: the pair's sides simplified and
  // intersected algebraically (a property, or Nothing for a contradiction). The four-argument form
  // runs under a new pair guard; the object merge hands its own guard down, so an object that
  // reaches itself through a reference meets its pairs again and terminates.
  TypeList intersectPropertiesAlgebraically(const PropertyList& left, const PropertyList& right,
                                            bool leftClosed, bool rightClosed) const;
  TypeList intersectPropertiesAlgebraically(const PropertyList& left, const PropertyList& right,
                                            bool leftClosed, bool rightClosed,
                                            DoubleRecursionDetector<TarnelType*>& guard) const;
  // The type with the object members of every union merged into one object (placed after the
  // members that are not objects): properties missing from some objects become optional, shared
  // ones get the union of their values, and the object is closed only when all were. References
  // among the members count as their targets. Unions inside the answer are not visited again.
  TarnelType* resolveUnion(TarnelType* type) const;
  TarnelType* resolveUnion(TarnelType* type, RecursionDetector<TarnelType*>& guard) const;
  // The merge of two objects (right is the one merged so far): properties grouped by key name,
  // sorted by lower-cased key name; closed when both are, never ordered.
  ObjectType* unifyProperties(const ObjectType* left, const ObjectType* right,
                              RecursionDetector<TarnelType*>& guard) const;

  // ---- assignability ----
  // Whether a value of `actual` may stand where `expected` is required, with the reasons why not
  // recorded in the collector (errors only). A fresh pair guard and an empty path per call;
  // nothing is remembered between calls. The context may be null.
  bool canBeAssignedTo(TarnelType* actual, TarnelType* expected, TarnelTypeResolutionContext* context,
                       bool strict, parser::MessageCollector& collector) const;
  // The same while type parameters are inferred: an expected type parameter asks for its bounds
  // to admit the actual type instead of asking for a type parameter.
  bool canBeSubstituted(TarnelType* actual, TarnelType* expected, TarnelTypeResolutionContext* context,
                        parser::MessageCollector& collector) const;
  // canBeSubstituted of one object for another that also notes, at the position of each actual
  // property (pairedWith holds one entry per actual property), an expected property it was found
  // to fit: one whose pair check ran before the guard held anything, so that canBeSubstituted of
  // the two properties answers true as well. Entries of other properties are left as they are.
  bool canObjectBeSubstituted(ObjectType* actual, ObjectType* expected, TarnelTypeResolutionContext* context,
                              parser::MessageCollector& collector,
                              std::span<KeyValuePairType*> pairedWith) const;
  // The same, handing each such pair to `noted` as soon as its check has passed, while the walk
  // still holds the two properties (see ExpectedPropertyPair for what the pair tells).
  bool canObjectBeSubstituted(ObjectType* actual, ObjectType* expected, TarnelTypeResolutionContext* context,
                              parser::MessageCollector& collector,
                              utils::FunctionRef<void(const ExpectedPropertyPair&)> noted) const;
  // The pair guard of one top-level check: it stores its results and counts a pair met again
  // below itself as assignable.
  static DoubleRecursionDetector<bool> createAssignmentDetector();
  // One level of the check. Same object: true without a look. Otherwise the first case of the
  // table by kind decides; a false answer records a TypeMismatch at the actual type's location
  // when the collector holds no error yet, so only the innermost failing level reports.
  bool checkAssignment(TarnelType* actual, TarnelType* expected, TarnelTypeResolutionContext* context,
                       bool strict, bool substitution, DoubleRecursionDetector<bool>& guard,
                       const SelectionPathPtr& path, parser::MessageCollector& collector) const;
  // The parameters of an offered function against those of the expected one, paired by position:
  // each expected parameter type must fit the offered parameter type (the offered function must
  // accept what it is given). The reasons of a failing pair are re-recorded at the offered
  // parameter's type, under an argument step; the first failing pair ends the walk.
  bool canFunctionParameterByAssigned(const FunctionTypeParameterList& actualParams,
                                      const FunctionTypeParameterList& expectedParams,
                                      TarnelTypeResolutionContext* context, bool strict, bool substitution,
                                      const SelectionPathPtr& path, parser::MessageCollector& collector,
                                      DoubleRecursionDetector<bool>& guard) const;
  // Traces every type message among the source's errors with the type, then merges the source
  // into the target (pairs already there skipped). Answers the target.
  static parser::MessageCollector& mergeCollectorsAndTrace(parser::MessageCollector& target,
                                                           parser::MessageCollector& source,
                                                           const TarnelType* trace);
  // A type parameter, a union with one among its members, or a reference to either.
  static bool isTypeParameter(TarnelType* type, RecursionDetector<bool>& detector);
  // The type parameters without instance id in the type, in walk order, repeated as they occur.
  static TypeParameterList collectAbstractTypeParameters(TarnelType* type);

  // ---- subtraction and widening ----
  // The values of `left` that are not values of `right`: unions and intersections member by
  // member, boolean literals, objects by their one literal property; otherwise Nothing when left
  // fits right, else left itself. References go through the guard, whose short-circuit is a
  // "LazyRecursive" placeholder (pass a fresh createDoubleRecursionDetector()).
  TarnelType* subtractType(TarnelType* left, TarnelType* right, TarnelTypeResolutionContext* context,
                           DoubleRecursionDetector<TarnelType*>& detector) const;
  // The widened type: literals become their kinds, closed objects open, arrays, unions and
  // intersections member by member (unions not normalised).
  TarnelType* toTopType(TarnelType* type) const;

 private:
  // The arguments of one check that every nested level shares, and the rows of the table.
  struct Assignment;
  // The object row of the case analysis in the algebraic mode: Nothing when a property pair is a
  // contradiction or the merged object is empty; else a new object, closed when either is.
  TarnelType* intersectObjectsAlgebraically(const ObjectType* left, const ObjectType* right,
                                            DoubleRecursionDetector<TarnelType*>& guard) const;
  // The object merges under way in one union resolution, so a merge that meets its own objects
  // again (objects that reach each other through references) stops there.
  struct UnionMergeRun;
  TarnelType* resolveUnion(TarnelType* type, RecursionDetector<TarnelType*>& guard, UnionMergeRun& run) const;
  TarnelType* mergeObjectsOfUnion(TarnelType* union_, RecursionDetector<TarnelType*>& guard,
                                  UnionMergeRun& run) const;
  KeyValuePairType* mergePropertyGroup(const PropertyList& group, RecursionDetector<TarnelType*>& guard,
                                       UnionMergeRun& run) const;

  std::shared_ptr<const parser::phase::ParsingNotificationManager> notificationManager_;
};

} // namespace korvane::ts
