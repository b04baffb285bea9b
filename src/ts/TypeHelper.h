// The relations between type values. One shared instance (instance()) serves every caller on
// every thread: the helper holds nothing but the notification manager it was built with (the
// shared one has no listeners), so every operation is a function of its arguments.
#pragma once

#include <memory>

#include "ts/RecursionDetector.h"
#include "ts/TarnelType.h"

namespace korvane::parser::ast {
class QName;
}
namespace korvane::parser::phase {
class ParsingNotificationManager;
}

namespace korvane::ts {

class KeyValuePairType;

class TypeHelper {
 public:
  explicit TypeHelper(std::shared_ptr<const parser::phase::ParsingNotificationManager> notificationManager);

  // The shared instance, built with a manager without listeners.
  static const TypeHelper& instance();

  const parser::phase::ParsingNotificationManager& notificationManager() const { return *notificationManager_; }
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
  // The union of the types in normal form: nested unions flattened (also inside members),
  // structurally equal members kept once; then no member gives a new Any, one member is answered
  // itself, and more give a new UnionType of them.
  TarnelType* unify(const TypeList& types) const;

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

  // The properties of the type whose key name matches the name (QName::matchesPattern, so a name
  // marked matchesAllNs matches it in every namespace), in order: object types are searched,
  // references followed to their targets (each target once), union and intersection members
  // looked into.
  static PropertyList selectPropertyPairs(TarnelType* type, const parser::ast::QName& name);

 private:
  std::shared_ptr<const parser::phase::ParsingNotificationManager> notificationManager_;
};

}  // namespace korvane::ts
