/*
 * Renders diagnostics as text. Patterns receive their arguments through formatMessage, and a
 * Message builds its text form from its class name and the field strings its subclass supplies.
 * Types go through renderType, which asks the installed MessageTypeSupport for shape and text and
 * calls itself for the members of an intersection. That support pointer is the state shared here,
 * so install has to run before types can show up in a text.
 */
#include "parser/Message.h"

#include <algorithm>
#include <atomic>
#include <functional>

#include "parser/MessageTypeSupport.h"
#include "utils/StringHelper.h"

namespace korvane::parser {

// ---- catalogue ----

const char* categoryName(MessageCategory category) {
  switch (category) {
  case MessageCategory::ParsingPhaseCategory:
    return "ParsingPhaseCategory";
  case MessageCategory::CanonicalPhaseCategory:
    return "CanonicalPhaseCategory";
  case MessageCategory::TypePhaseCategory:
    return "TypePhaseCategory";
  }
  return "";
}

std::optional<MessageCategory> MessageKind::categoryOf(utils::TextView identifier) {
  using enum MessageCategory;
#define KORVANE_MESSAGE_KIND(Constant, Identifier, Category)                                                 \
  if (identifier == Constant)                                                                                \
    return Category;
#include "parser/MessageKinds.def"
  return std::nullopt;
}

const char* messageClassName(MessageClass cls) {
  // The enum and this table expand the same catalogue after DefaultMessage, so an enum value is
  // also its index here; an entry added to just one of them would shift the names after it.
  static constexpr const char* kNames[] = {
      "DefaultMessage",
#define KORVANE_MESSAGE(Class, ...) #Class,
#include "parser/MessageKinds.def"
  };
  return kNames[static_cast<size_t>(cls)];
}

// Works in one pass and does not rescan inserted text, so an argument that itself contains {1}
// stays as it is. Placeholders have one digit: {10} is copied literally. A placeholder without an
// argument, such as {1} when one argument is given, is dropped.
utils::Text formatMessage(utils::TextView pattern, std::initializer_list<utils::TextView> args) {
  utils::Text out;
  out.reserve(pattern.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char16_t c = pattern[i];
    if (c == u'{' && i + 2 < pattern.size() && pattern[i + 1] >= u'0' && pattern[i + 1] <= u'9' &&
        pattern[i + 2] == u'}') {
      const size_t index = static_cast<size_t>(pattern[i + 1] - u'0');
      if (index < args.size())
        out.append(*(args.begin() + index));
      i += 2;
      continue;
    }
    out.push_back(c);
  }
  return out;
}

// ---- the type printer behind message texts ----

namespace {
// Null until install runs. The pointer is not owned, so the support must outlive its use in
// messages.
std::atomic<const MessageTypeSupport*> gTypeSupport{nullptr};

// Widest text of a type inside a message, and the deepest intersection nesting rendered member by
// member (deeper members print whole, like any other type).
constexpr int32_t kTypeWidth = 40;
constexpr int kMaxIntersectionDepth = 32;

utils::Text oneLine(utils::Text text) {
  std::replace(text.begin(), text.end(), u'\n', u' ');
  return text;
}

utils::Text renderType(const MessageTypeSupport& support, const ts::TarnelType& type, utils::TextView prefix,
                       utils::TextView suffix, int depth) {
  using Shape = MessageTypeSupport::Shape;
  using Config = MessageTypeSupport::Config;
  Shape shape = support.shapeOf(type);
  // Intersections at depths 0 to 31 are split into members; one at depth 32 is printed as a whole,
  // which bounds the recursion.
  if (shape == Shape::Intersection && depth >= kMaxIntersectionDepth)
    shape = Shape::Other;
  utils::Text body;
  switch (shape) {
  case Shape::Function:
    return support.print(type, Config::FunctionType);
  case Shape::Intersection: {
    const auto members = support.intersectionMembers(type);
    // Forty units shared among the members; never below the narrowest width shortening accepts,
    // so that many members (or none) still render.
    const int32_t width = members.empty() ? kTypeWidth
                                          : std::max(utils::StringHelper::MIN_ABBREVIATION_WIDTH,
                                                     kTypeWidth / static_cast<int32_t>(members.size()));
    for (size_t i = 0; i < members.size(); ++i) {
      if (i > 0)
        body += u" & ";
      // Members get no prefix or suffix, so quotes surround the intersection once. A function
      // type, whole on its own, is put on one line and shortened here.
      body +=
          utils::StringHelper::shorten(oneLine(renderType(support, *members[i], {}, {}, depth + 1)), width);
    }
    break;
  }
  case Shape::TypeParameter:
    body = support.print(type, Config::Message);
    break;
  case Shape::Other:
    body = utils::StringHelper::shorten(oneLine(support.print(type, Config::Message)), kTypeWidth);
    break;
  }
  utils::Text out(prefix);
  out += body;
  out += suffix;
  return out;
}
} // namespace

void MessageTypeSupport::install(const MessageTypeSupport* support) {
  gTypeSupport.store(support);
}
const MessageTypeSupport* MessageTypeSupport::installed() {
  return gTypeSupport.load();
}

utils::Text Message::typeToString(const ts::TarnelType* type) {
  return typeToString(type, u"`", u"`");
}

utils::Text Message::typeToString(const ts::TarnelType* type, utils::TextView prefix,
                                  utils::TextView suffix) {
  const MessageTypeSupport* support = MessageTypeSupport::installed();
  // Without a type or an installed support just the prefix and suffix remain, so the surrounding
  // message still renders.
  if (type == nullptr || support == nullptr)
    return utils::Text(prefix) + utils::Text(suffix);
  return renderType(*support, *type, prefix, suffix, 0);
}

// ---- messages ----

bool Message::equals(const Message& other) const {
  if (this == &other)
    return true;
  // The class test has to come first: record classes cast the other message to their own type in
  // fieldsEqual.
  return class_ == other.class_ && fieldsEqual(other);
}

utils::Text Message::toString() const {
  std::vector<utils::Text> fields;
  appendFieldStrings(fields);
  utils::Text out = utils::ascii(className()) + u"(";
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0)
      out += u",";
    out += fields[i];
  }
  return out + u")";
}

utils::Text Message::toMessageString(const location::TarnelLocation& location, const Message& message) {
  return message.message() + u"\n" + location.locationString() + u"\nLocation:\n" +
         location.resourceWithLocation();
}

// Hashes the address to match equality by identity, so two records with the same text count as
// separate diagnostics.
size_t DefaultMessage::hash() const {
  return std::hash<const void*>{}(this);
}

void DefaultMessage::appendFieldStrings(std::vector<utils::Text>& out) const {
  out.push_back(kind);
  out.push_back(text_);
  out.push_back(utils::ascii(categoryName(category)));
}

} // namespace korvane::parser
