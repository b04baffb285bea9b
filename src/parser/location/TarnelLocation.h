// Source locations: a start and an end position and the name of the resource the text came from,
// with the snippet printed under diagnostics.
#pragma once

#include <vector>

#include "parser/location/Position.h"

namespace korvane::parser::ast {
class NameIdentifier;
}
namespace korvane::utils {
class Arena;
}

namespace korvane::parser::location {

class TarnelLocation {
 public:
  // The unknown location: unknown positions and the resource name "anonymous".
  TarnelLocation();
  TarnelLocation(Position start, Position end, const ast::NameIdentifier* resourceName, bool extended = false)
      : startPosition(start), endPosition(end), resourceName(resourceName), extended(extended) {}

  // The one location of everything that has none. Identity matters: a container's span drops
  // children whose location is this very object.
  static const TarnelLocation& unknown();
  bool isUnknownSingleton() const { return this == &unknown(); }

  // Both ends count.
  bool contains(int32_t index) const {
    return startPosition.index() <= index && index <= endPosition.index();
  }
  bool contains(const TarnelLocation& other) const {
    return contains(other.startPosition.index()) && contains(other.endPosition.index());
  }

  // "anonymous (line: 3, column:7)"
  utils::Text resourceWithLocation() const;
  std::vector<utils::Text> sourceLines() const;
  // The snippet with gutter and carets; "Unknown location" when the start line is below 1.
  utils::Text locationString() const;

  // Equality over start, end and resource name, whichever kind of location either side is.
  bool operator==(const TarnelLocation& other) const;
  size_t hash() const;
  utils::Text toString() const;

  Position startPosition;
  Position endPosition;
  const ast::NameIdentifier* resourceName;
  bool extended = false; // a synthetic location made by location injection
};

// What the locations of one parse share: the input, the resource name and the arena of the tree.
// A node built by the grammar keeps only its start and end offsets and this origin; its location
// object is made in the arena the first time someone asks for it as an object.
struct LocationOrigin {
  const SafeStringBasedParserInput* input;
  const ast::NameIdentifier* resourceName;
  utils::Arena* arena;

  TarnelLocation at(int32_t start, int32_t end) const {
    return TarnelLocation(Position::indexed(start, input), Position::indexed(end, input), resourceName);
  }
};

} // namespace korvane::parser::location
