/*
 * Builds, splits and joins names held as one text of "::" segments with an optional loader, and
 * compares namespaced keys. Splitting goes through segmentsOf, whose views point into the text it
 * was given; fromElements joins such views and copies the result into an arena, so parent and
 * fromFQN are a split followed by a join. The well-known names and those from shared live outside
 * any arena and borrow their texts.
 */
#include "parser/ast/NameIdentifier.h"

#include "utils/Arena.h"

namespace korvane::parser::ast {

namespace {
const NameIdentifier* wellKnown(const char16_t* text) {
  // Shared for the life of the process and never destroyed; its text is the literal.
  return new NameIdentifier(utils::ArenaText::borrowed(text));
}
} // namespace

const NameIdentifier* NameIdentifier::ANONYMOUS_NAME() {
  static const NameIdentifier* n = wellKnown(u"anonymous");
  return n;
}
const NameIdentifier* NameIdentifier::CORE_MODULE() {
  static const NameIdentifier* n = wellKnown(u"zr::Core");
  return n;
}
const NameIdentifier* NameIdentifier::INTERNAL_ANNOTATION() {
  static const NameIdentifier* n = wellKnown(u"zr::Core::Internal");
  return n;
}
const NameIdentifier* NameIdentifier::EXPERIMENTAL_ANNOTATION() {
  static const NameIdentifier* n = wellKnown(u"zr::Core::Experimental");
  return n;
}
const NameIdentifier* NameIdentifier::DEPRECATED_ANNOTATION() {
  static const NameIdentifier* n = wellKnown(u"zr::Core::Deprecated");
  return n;
}
const NameIdentifier* NameIdentifier::ANNOTATION_TARGET_ANNOTATION() {
  static const NameIdentifier* n = wellKnown(u"zr::Core::AnnotationTarget");
  return n;
}
const NameIdentifier* NameIdentifier::SINCE_ANNOTATION() {
  static const NameIdentifier* n = wellKnown(u"Since");
  return n;
}

// The views point into the caller's text, so they are valid only as long as it is. For "a::b::"
// the loop collects "a", "b" and "", and the last one is then removed; for "::a" the leading empty
// segment stays.
std::vector<utils::TextView> NameIdentifier::segmentsOf(utils::TextView name) {
  std::vector<utils::TextView> out;
  size_t start = 0;
  while (true) {
    const size_t p = name.find(u"::", start);
    if (p == utils::TextView::npos) {
      out.push_back(name.substr(start));
      break;
    }
    out.push_back(name.substr(start, p - start));
    start = p + 2;
  }
  // Empty segments at the end are dropped; a name of one (possibly empty) segment keeps it.
  while (out.size() > 1 && out.back().empty())
    out.pop_back();
  // The name "::" is down to one empty segment here and yields no segments, while the empty name,
  // which has no separator, keeps its single empty one.
  if (out.size() == 1 && out.back().empty() && name.find(u"::") != utils::TextView::npos)
    out.clear();
  return out;
}

utils::Text NameIdentifier::fullQualifiedName() const {
  return loader ? *loader + u"!" + name : name.str();
}

utils::TextView NameIdentifier::localNameText() const {
  // The vector is local but its views are into this name's text, so the returned view outlives it.
  const auto segs = segments();
  return segs.empty() ? utils::TextView() : segs.back();
}

NameIdentifier* NameIdentifier::localName(utils::Arena& arena) const {
  return arena.make<NameIdentifier>(localNameText());
}

NameIdentifier* NameIdentifier::parent(utils::Arena& arena) const {
  const auto segs = segments();
  if (segs.size() < 2)
    return nullptr;
  std::vector<utils::TextView> head(segs.begin(), segs.end() - 1);
  NameIdentifier* p = fromElements(arena, head, loader);
  const location::TarnelLocation& loc = location();
  // The parent starts where this name starts, so its end index is the start plus its own full
  // length, loader and "!" included: "m!a::b" starting at 10 gives the parent "m!a" of 3 units and
  // the end index 13.
  const int32_t endIndex = loc.startPosition.index() + static_cast<int32_t>(p->fullQualifiedName().size());
  const location::Position& end = loc.endPosition;
  const location::LineSource* source = end.lineSource();
  if (end.type() == location::Position::Type::Indexed) {
    source = arena.make<location::InputLineSource>(end.input(), end.line());
  }
  const auto endPos = location::Position::simple(endIndex, end.line(), end.column(), source);
  p->setLocation(arena.make<location::TarnelLocation>(loc.startPosition, endPos, loc.resourceName));
  return p;
}

NameIdentifier* NameIdentifier::child(utils::Arena& arena, utils::TextView segment) const {
  return arena.make<NameIdentifier>(name + u"::" + utils::Text(segment));
}

std::shared_ptr<const NameIdentifier> NameIdentifier::shared(utils::Text name,
                                                             std::optional<utils::Text> loader) {
  // The node refers to the texts its block keeps beside it.
  struct Held {
    // Members are initialised in declaration order, so both texts must stay declared before node,
    // which borrows them. The this-> matters too: the parameters of the same names are already
    // moved from.
    Held(utils::Text name, std::optional<utils::Text> loader)
        : name(std::move(name)), loader(std::move(loader)),
          node(utils::ArenaText::borrowed(this->name),
               this->loader ? std::optional(utils::ArenaText::borrowed(*this->loader)) : std::nullopt) {}
    utils::Text name;
    std::optional<utils::Text> loader;
    NameIdentifier node;
  };
  auto held = std::make_shared<const Held>(std::move(name), std::move(loader));
  // The aliasing constructor hands out a pointer to node that keeps the whole block alive. The
  // block is never moved, so the borrowed texts stay at their address.
  return std::shared_ptr<const NameIdentifier>(held, &held->node);
}

NameIdentifier* NameIdentifier::doClone(utils::Arena& arena) const {
  return arena.make<NameIdentifier>(name.view(), loader);
}

NameIdentifier* NameIdentifier::cloneAst(utils::Arena& arena) const {
  NameIdentifier* copy = doClone(arena);
  copyAnnotationsAndCommentsTo(copy);
  copy->setLocation(storedLocation());
  return copy;
}

NameIdentifier* NameIdentifier::fromElements(utils::Arena& arena,
                                             const std::vector<utils::TextView>& segments,
                                             std::optional<utils::TextView> loader) {
  utils::Text joined;
  for (size_t i = 0; i < segments.size(); ++i) {
    if (i > 0)
      joined += u"::";
    joined += segments[i];
  }
  return arena.make<NameIdentifier>(joined, loader);
}

// Splits at "!" and drops empty parts at the end: "m!a::b::" gives loader "m" and name "a::b",
// "m!" gives the plain name "m", and "!" or an empty text gives an empty name.
NameIdentifier* NameIdentifier::fromFQN(utils::Arena& arena, utils::TextView text) {
  std::vector<utils::TextView> parts;
  size_t start = 0;
  while (true) {
    const size_t p = text.find(u'!', start);
    if (p == utils::TextView::npos) {
      parts.push_back(text.substr(start));
      break;
    }
    parts.push_back(text.substr(start, p - start));
    start = p + 1;
  }
  while (!parts.empty() && parts.back().empty())
    parts.pop_back();
  if (parts.empty())
    return arena.make<NameIdentifier>(utils::TextView());
  std::optional<utils::TextView> loader;
  utils::TextView nameText = parts[0];
  if (parts.size() >= 2) {
    loader = parts[0];
    nameText = parts[1];
  }
  return fromElements(arena, segmentsOf(nameText), loader);
}

NameIdentifier* NameIdentifier::dollar(utils::Arena& arena) {
  auto* n = arena.make<NameIdentifier>(utils::Text(u"$"));
  n->annotate(arena.make<annotation::InjectedNodeAnnotation>());
  return n;
}

NameIdentifier* NameIdentifier::dollarDollar(utils::Arena& arena) {
  auto* n = arena.make<NameIdentifier>(utils::Text(u"$$"));
  n->annotate(arena.make<annotation::InjectedNodeAnnotation>());
  return n;
}

// Not symmetric: a selector without a namespace takes this name in any namespace, but a selector
// with one fails on a name that has none.
bool QName::selectedBy(const QName& selector) const {
  if (!selector.ns)
    return name == selector.name;
  return ns && *ns == *selector.ns && name == selector.name;
}

// The flag on either side drops the namespace from the comparison; otherwise both must agree, two
// absent namespaces counting as equal.
bool QName::matchesPattern(const QName& other) const {
  if (matchesAllNs || other.matchesAllNs)
    return name == other.name;
  return *this == other;
}

utils::Text QName::toString() const {
  return u"QName(" + name + u"," + (ns ? u"Some(" + *ns + u")" : utils::Text(u"None")) + u")";
}

} // namespace korvane::parser::ast
