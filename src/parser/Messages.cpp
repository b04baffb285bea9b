// Texts of the message classes that join lists or choose between pieces, and the parts of the
// record base that need the catalogue or the type model.
#include <span>

#include "parser/MessageTypeSupport.h"
#include "parser/ModuleMessages.h"
#include "parser/ParsingMessages.h"
#include "parser/ScopeMessages.h"
#include "parser/StreamingReasons.h"
#include "parser/ast/structure/KeyNodes.h"
#include "parser/ast/types/TypeReferenceNode.h"
#include "parser/ast/variables/VariableReferenceNode.h"

namespace korvane::parser {

namespace {

std::span<const utils::TextView> piecesOf(MessageClass cls) {
  switch (cls) {
#define KORVANE_MESSAGE(Class, ...)                                                                          \
  case MessageClass::Class:                                                                                  \
    return MessagePieces::Class;
#include "parser/MessageKinds.def"
  // DefaultMessage stands outside the catalogue and carries its finished text, so it has no
  // pieces.
  case MessageClass::DefaultMessage:
    break;
  }
  return {};
}

// Each text rendered by `item` (a template whose {0} is the text), joined by `separator`.
utils::Text joinQuoted(const std::vector<utils::Text>& texts, utils::TextView item,
                       utils::TextView separator) {
  // Just the item is a template; the separator is appended as it stands. Texts a and b with item
  // [{0}] and separator + give [a]+[b], and an empty list gives the empty text.
  utils::Text out;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i > 0)
      out += separator;
    out += formatMessage(item, {texts[i]});
  }
  return out;
}

utils::Text joinLocations(const std::vector<location::TarnelLocation>& locations, utils::TextView separator) {
  utils::Text out;
  for (size_t i = 0; i < locations.size(); ++i) {
    if (i > 0)
      out += separator;
    out += locations[i].locationString();
  }
  return out;
}

// Whether a text holds anything once the characters 0 to 32 are removed from both ends.
bool hasContent(const utils::Text& text) {
  // Blanks above code 32, such as the no-break space, count as content.
  for (char16_t c : text)
    if (c > u' ')
      return true;
  return false;
}

} // namespace

utils::TextView cataloguePiece(MessageClass cls, size_t piece) {
  // An index past the last piece gives an empty view instead of reading out of bounds, so such a
  // piece renders as nothing.
  const auto pieces = piecesOf(cls);
  return piece < pieces.size() ? pieces[piece] : utils::TextView();
}

namespace messagefields {

bool fieldEq(const ts::TarnelType* a, const ts::TarnelType* b) {
  // Covers two nulls and the identical object; without an installed support nothing else is equal.
  if (a == b)
    return true;
  const MessageTypeSupport* support = MessageTypeSupport::installed();
  return a != nullptr && b != nullptr && support != nullptr && support->equals(*a, *b);
}

size_t fieldHash(const ts::TarnelType* t) {
  const MessageTypeSupport* support = MessageTypeSupport::installed();
  if (t == nullptr)
    return 0x53;
  // Follows fieldEq: structural with a support, by address without one. Installing a support can
  // change the hash, so messages already indexed in a collector may no longer be found there.
  return support != nullptr ? support->hash(*t) : std::hash<const void*>{}(t);
}

utils::Text fieldText(const ts::TarnelType* t) {
  const MessageTypeSupport* support = MessageTypeSupport::installed();
  if (t == nullptr)
    return u"null";
  return support != nullptr ? support->toString(*t) : utils::Text();
}

} // namespace messagefields

// ---- parsing and validations ----

utils::Text InvalidDirectiveInDoBlock::message() const {
  // The item {0} adds no quotes; piece 1 separates the directives. The joined text is a temporary
  // that lives until formatMessage has copied it.
  return formatMessage(piece(0), {actualDirective, joinQuoted(expectedDirectives, u"{0}", piece(1))});
}

// ---- versions and modules ----

utils::Text CyclicTarnelImport::message() const {
  std::vector<utils::Text> names;
  names.reserve(path.size());
  for (const ast::NameIdentifier* n : path)
    names.push_back(n->name);
  return formatMessage(piece(0), {nameIdentifier->name, joinQuoted(names, u"{0}", piece(1))});
}

// ---- streaming and materialization reasons ----

std::vector<location::TarnelLocation> ReasonPlaces::locations() const {
  // Nodes take precedence over the given places, and their locations are read anew at each call.
  if (nodes_.empty())
    return given_;
  std::vector<location::TarnelLocation> made;
  made.reserve(nodes_.size());
  for (const ast::AstNode* node : nodes_)
    made.push_back(node->location());
  return made;
}

utils::Text VariableReferencedMoreThanOnce::message() const {
  return formatMessage(piece(0), {variable->name, joinLocations(locations(), piece(1))});
}

utils::Text VariableReferencedInOtherScope::message() const {
  return formatMessage(piece(0), {variable->name, joinLocations(locations(), piece(1))});
}

// ---- scope phases ----

utils::Text InvalidReferenceMessage::message() const {
  // A namespace is named by its prefix, and a node of another kind shows its text form. A null
  // reference leaves the name empty; the last test keeps toString from being called on it.
  utils::Text name;
  if (const auto* ref = ast::dyn_cast<ast::VariableReferenceNode>(reference)) {
    name = ref->variable->name;
  } else if (const auto* typeRef = ast::dyn_cast<ast::TypeReferenceNode>(reference)) {
    name = typeRef->variable->name;
  } else if (const auto* ns = ast::dyn_cast<ast::NamespaceNode>(reference)) {
    name = ns->prefix->name;
  } else if (const auto* id = ast::dyn_cast<ast::NameIdentifier>(reference)) {
    name = id->name;
  } else if (reference != nullptr) {
    name = reference->toString();
  }
  return formatMessage(piece(0), {name});
}

InvalidTypeRef::InvalidTypeRef(const ast::TypeReferenceNode* ref, const ast::AstNode* tn)
    : ref(ref), tn(tn), refNode(ref) {}

utils::Text InvalidTypeRef::message() const {
  return formatMessage(piece(0), {ref->variable->name, utils::ascii(tn->className())});
}

utils::Text InvalidTypeParameterCall::message() const {
  // Expecting 1 and getting 2 selects piece 0; expecting 2 and getting 1 selects piece 1, as equal
  // counts would.
  return formatMessage(piece(expectedAmount < passedAmount ? 0 : 1),
                       {typeName, utils::toText(expectedAmount), utils::toText(passedAmount)});
}

utils::Text InvalidAnnotationTarget::message() const {
  // Piece 1 is the template around each target and piece 2 the separator; AccessViolation uses its
  // pieces alike.
  return formatMessage(piece(0), {joinQuoted(validTarget, piece(1), piece(2))});
}

utils::Text ParameterIsNotStreamCapable::message() const {
  utils::Text out = formatMessage(piece(0), {nameIdentifier->name});
  // Without reasons piece 0 is the whole text; piece 1, which frames the list, is left out.
  if (reasons.empty())
    return out;
  utils::Text list;
  for (size_t i = 0; i < reasons.size(); ++i) {
    if (i > 0)
      list += piece(3);
    // The pair holds the location first, but the template takes the reason's text as {0} and its
    // location as {1}.
    list += formatMessage(piece(2), {reasons[i].second->message(), reasons[i].first.locationString()});
  }
  return out + formatMessage(piece(1), {list});
}

utils::Text AccessViolation::message() const {
  return formatMessage(piece(0),
                       {name->name, currentLocation, joinQuoted(allowedPatterns, piece(1), piece(2))});
}

utils::Text DeprecatedFeature::message() const {
  utils::Text out = formatMessage(piece(0), {name->name, since});
  // A replacement made up of blanks counts as none. Otherwise it is inserted untrimmed, with any
  // blanks around it.
  if (maybeReplacement && hasContent(*maybeReplacement))
    out += formatMessage(piece(1), {*maybeReplacement});
  return out;
}

} // namespace korvane::parser
