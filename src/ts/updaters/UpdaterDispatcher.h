// The walk that rewrites a type along a tree of updaters (TypeUpdater.h).
//
// dispatchUpdate takes the type of the updated value and the root's children and answers the
// rewritten type: the properties, attributes and elements the updaters select get the types their
// cases produce, forced updaters create what is missing, everything else keeps its type. The
// type of one case comes from the caller's branch typing function, given the case's branch id
// (the decimal text of the terminal's branchIndex) and the type the case's path selected; it
// answers null when the case cannot be typed, and the selected type then stays.
//
// The walk records no messages and has no error path: a type that does not fit an updater stays
// as it is. It builds new type values in the current store and writes no type it did not make
// (the constructors copy a value they may not write before setting its parent key). Every
// recursive step enters TypeDepthGuard. The names of the updaters become the names of the keys and
// attributes the walk creates, so they must live as long as the types (in the type store).
#pragma once

#include "ts/TarnelType.h"
#include "ts/updaters/TypeUpdater.h"
#include "utils/FunctionRef.h"

namespace korvane::ts {
class KeyValuePairType;
class NameValuePairType;
} // namespace korvane::ts

namespace korvane::ts::updaters {

using BranchTyping = utils::FunctionRef<TarnelType*(utils::TextView branchId, TarnelType* selected)>;

class UpdaterDispatcher {
 public:
  // The type rewritten by the updaters (the children of one tree node). References are followed
  // (an alias cycle is kept as it is), unions rewritten member by member, intersections through
  // their normal form, type parameters through their upper bound.
  static TarnelType* dispatchUpdate(TarnelType* type, const UpdaterList& updaters, BranchTyping branchType);
  // One object, key or array rewritten by the updaters; any other type is answered itself.
  static TarnelType* doUpdate(TarnelType* type, const UpdaterList& updaters, BranchTyping branchType);
  // The type of a value that the forced updaters create where nothing was selected.
  static TarnelType* create(const UpdaterList& updaters, BranchTyping branchType);
  // The object and array part of create, made by the forced updaters among the list (create hands
  // its forced ones); a Null when neither part exists.
  static TarnelType* doCreate(const UpdaterList& updaters, BranchTyping branchType);
  // The attributes the forced attribute updaters create, in order.
  static AttributeList createAttributes(const UpdaterList& updaters, BranchTyping branchType);

  // ---- the operations of the kinds ----
  // Whether the property updater selects the property: its key must be a KeyType named by a
  // NameType; a nameless updater and a key of unknown name match; otherwise QName::selectedBy.
  static bool accepts(const ObjectFieldUpdater& updater, const KeyValuePairType& property);
  // Whether the attribute updater selects the attribute: only an attribute with a known name.
  static bool accepts(const AttributeFieldUpdater& updater, const NameValuePairType& attribute);
  static KeyValuePairType* update(const ObjectFieldUpdater& updater, const KeyValuePairType& property,
                                  BranchTyping branchType);
  static NameValuePairType* update(const AttributeFieldUpdater& updater, const NameValuePairType& attribute,
                                   BranchTyping branchType);
  // The case's type for the selected type; the selected type itself when the case has none.
  static TarnelType* update(const TerminalNodeUpdater& terminal, TarnelType* selected,
                            BranchTyping branchType);
  static KeyValuePairType* createKVP(const ObjectFieldUpdater& updater, BranchTyping branchType);
  static NameValuePairType* createNameValuePair(const AttributeFieldUpdater& updater,
                                                BranchTyping branchType);
};

} // namespace korvane::ts::updaters
