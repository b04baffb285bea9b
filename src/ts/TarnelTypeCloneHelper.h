// Copies of type values that keep their attributes. cloneType() gives a copy with initial
// attributes; these operations then carry the label, parent key, optional flag, location and
// metadata across.
#pragma once

namespace korvane::parser::ast {
class AstNode;
}
namespace korvane::parser::location {
class TarnelLocation;
}

namespace korvane::ts {

class TarnelType;

namespace TarnelTypeCloneHelper {

// type.cloneType() with the type's label() (own or default), then the rest of its attributes; the
// copy is placed at the location unless it is the unknown location. A kind that is its own clone
// receives these writes itself; when this thread may not write it, it is answered unchanged. A
// Null marked as a selection miss gives a copy marked the same.
TarnelType* clone(const TarnelType* type, const parser::location::TarnelLocation& location);
// The same, placed at the node's location, which the copy reads from the node when asked (no
// location object is made for it now).
TarnelType* clone(const TarnelType* type, const parser::ast::AstNode& at);
// Onto `to`, in place: doCopyAdditionalTypeInformation with the location of `from`. The label
// is not copied.
void copyAdditionalTypeInformation(const TarnelType* from, TarnelType* to);
// The parent key when `to` has none, the optional flag (always), the location (unless unknown),
// then the metadata constraints and metadata.
void doCopyAdditionalTypeInformation(const TarnelType* from, TarnelType* to,
                                     const parser::location::TarnelLocation& location);
// Stores the location unless it is the unknown location (an identity test).
void copyLocation(TarnelType* type, const parser::location::TarnelLocation& location);
// Constraints first, then metadata; both append. Nothing when `from` is `to`.
void copyMetadataTo(const TarnelType* from, TarnelType* to);

} // namespace TarnelTypeCloneHelper
} // namespace korvane::ts
