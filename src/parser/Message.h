// Diagnostics: one problem in the user's source, as a small immutable record that renders its own
// text. A message carries no severity and no location: a reporter pairs it with a location and
// records the pair in a MessageCollector as an error or a warning.
//
// Messages live in the arena of whoever records them (a request, or the runtime context for the
// messages of cached modules) and are shared by pointer.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "parser/ErrorMessages.h"
#include "parser/location/TarnelLocation.h"
#include "utils/Text.h"

namespace korvane::ts {
class TarnelType;
}

namespace korvane::parser {

// The class of a message record: DefaultMessage, then every class of the catalogue.
enum class MessageClass : uint16_t {
  DefaultMessage,
#define KORVANE_MESSAGE(Class, ...) Class,
#include "parser/MessageKinds.def"
};
inline constexpr size_t MESSAGE_CLASS_COUNT = 1
#define KORVANE_MESSAGE(Class, ...) +1
#include "parser/MessageKinds.def"
    ;
const char* messageClassName(MessageClass cls);

class Message;
// A recorded problem: where it is, and what it is.
using MessageEntry = std::pair<location::TarnelLocation, const Message*>;

class Message {
 public:
  Message(const Message&) = delete;
  Message& operator=(const Message&) = delete;
  virtual ~Message() = default;

  MessageClass messageClass() const { return class_; }
  const char* className() const { return messageClassName(class_); }

  // The message text, without location.
  virtual utils::Text message() const = 0;

  // Value records are equal when of the same class with pairwise equal fields; a DefaultMessage is
  // equal only to itself. Equal messages hash alike.
  bool equals(const Message& other) const;
  virtual size_t hash() const = 0;
  // The class name and the field values in parentheses, separated by ",".
  utils::Text toString() const;

  // A type inside a message text: function types bare and whole; intersections member by member;
  // type parameters whole; other types on one line, shortened to 40 units. The one-argument form
  // quotes with backticks.
  static utils::Text typeToString(const ts::TarnelType* type);
  static utils::Text typeToString(const ts::TarnelType* type, utils::TextView prefix, utils::TextView suffix);

  // A recorded problem with its location: text, "\n", snippet, "\nLocation:\n", resource line.
  static utils::Text toMessageString(const location::TarnelLocation& location, const Message& message);

 protected:
  explicit Message(MessageClass cls) : class_(cls) {}
  // Called only with a message of the same class.
  virtual bool fieldsEqual(const Message& other) const = 0;
  virtual void appendFieldStrings(std::vector<utils::Text>& out) const = 0;

 private:
  MessageClass class_;
};

// Declares the class constant of a message class and its classof test.
#define KORVANE_MESSAGE_CLASS(Class)                                                                         \
  static constexpr ::korvane::parser::MessageClass CLASS = ::korvane::parser::MessageClass::Class;           \
  static bool classof(const ::korvane::parser::Message* m) {                                                 \
    return m->messageClass() == CLASS;                                                                       \
  }

// A generic message: a kind identifier (MessageKind), its finished text and the category of the
// check that produced it. Each value is a diagnostic of its own: equality is identity.
class DefaultMessage final : public Message {
 public:
  KORVANE_MESSAGE_CLASS(DefaultMessage)
  DefaultMessage(utils::Text kind, utils::Text message, MessageCategory category)
      : Message(CLASS), kind(std::move(kind)), category(category), text_(std::move(message)) {}

  utils::Text message() const override { return text_; }
  size_t hash() const override;

  const utils::Text kind;
  const MessageCategory category;

 protected:
  bool fieldsEqual(const Message& other) const override { return this == &other; }
  void appendFieldStrings(std::vector<utils::Text>& out) const override;

 private:
  utils::Text text_;
};

template <class T> bool isa(const Message* m) {
  return m != nullptr && T::classof(m);
}
template <class T> const T* dyn_cast(const Message* m) {
  return isa<T>(m) ? static_cast<const T*>(m) : nullptr;
}

} // namespace korvane::parser
