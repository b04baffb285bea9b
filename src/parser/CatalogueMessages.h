// The message classes that the catalogue declares whole, made here from their rows of
// MessageKinds.def. A KORVANE_MESSAGE_RECORD row names the class, its template and its fields as
// (Type, name) pairs in constructor order; the fields fill the template's holes in that order ({0}
// the first, each as its text form) and make the record's equality, hash and text form. A
// KORVANE_MESSAGE_FIXED row is a class without fields, of a fixed text. A message kind whose text
// needs more than its fields in order (lists joined, pieces chosen, holes in another order, traces)
// keeps a class of its own.
#pragma once

#include <tuple>
#include <utility>

#include "parser/ErrorMessages.h"
#include "parser/MessageRecord.h"

// One field: the constructor parameter, its initialiser, its text in the holes, its name, the member.
#define KORVANE_RECORD_PARAM(Type, name) Type name
#define KORVANE_RECORD_INIT(Type, name) name(std::move(name))
#define KORVANE_RECORD_TEXT(Type, name) ::korvane::parser::messagefields::fieldText(name)
#define KORVANE_RECORD_NAME(Type, name) name
#define KORVANE_RECORD_MEMBER(Type, name) const Type name;

// M applied to each (Type, name) pair, separated by commas (up to six fields).
#define KORVANE_RECORD_CALL(M, pair) M pair
#define KORVANE_RECORD_EACH_1(M, a) KORVANE_RECORD_CALL(M, a)
#define KORVANE_RECORD_EACH_2(M, a, ...) KORVANE_RECORD_CALL(M, a), KORVANE_RECORD_EACH_1(M, __VA_ARGS__)
#define KORVANE_RECORD_EACH_3(M, a, ...) KORVANE_RECORD_CALL(M, a), KORVANE_RECORD_EACH_2(M, __VA_ARGS__)
#define KORVANE_RECORD_EACH_4(M, a, ...) KORVANE_RECORD_CALL(M, a), KORVANE_RECORD_EACH_3(M, __VA_ARGS__)
#define KORVANE_RECORD_EACH_5(M, a, ...) KORVANE_RECORD_CALL(M, a), KORVANE_RECORD_EACH_4(M, __VA_ARGS__)
#define KORVANE_RECORD_EACH_6(M, a, ...) KORVANE_RECORD_CALL(M, a), KORVANE_RECORD_EACH_5(M, __VA_ARGS__)
#define KORVANE_RECORD_PICK(_1, _2, _3, _4, _5, _6, NAME, ...) NAME
#define KORVANE_RECORD_EACH(M, ...)                                                                          \
  KORVANE_RECORD_PICK(__VA_ARGS__, KORVANE_RECORD_EACH_6, KORVANE_RECORD_EACH_5, KORVANE_RECORD_EACH_4,      \
                      KORVANE_RECORD_EACH_3, KORVANE_RECORD_EACH_2, KORVANE_RECORD_EACH_1, unused)           \
  (M, __VA_ARGS__)
// The members, each ending in its semicolon.
#define KORVANE_RECORD_MEMBERS_1(a) KORVANE_RECORD_CALL(KORVANE_RECORD_MEMBER, a)
#define KORVANE_RECORD_MEMBERS_2(a, ...) KORVANE_RECORD_MEMBERS_1(a) KORVANE_RECORD_MEMBERS_1(__VA_ARGS__)
#define KORVANE_RECORD_MEMBERS_3(a, ...) KORVANE_RECORD_MEMBERS_1(a) KORVANE_RECORD_MEMBERS_2(__VA_ARGS__)
#define KORVANE_RECORD_MEMBERS_4(a, ...) KORVANE_RECORD_MEMBERS_1(a) KORVANE_RECORD_MEMBERS_3(__VA_ARGS__)
#define KORVANE_RECORD_MEMBERS_5(a, ...) KORVANE_RECORD_MEMBERS_1(a) KORVANE_RECORD_MEMBERS_4(__VA_ARGS__)
#define KORVANE_RECORD_MEMBERS_6(a, ...) KORVANE_RECORD_MEMBERS_1(a) KORVANE_RECORD_MEMBERS_5(__VA_ARGS__)
#define KORVANE_RECORD_MEMBERS(...)                                                                          \
  KORVANE_RECORD_PICK(__VA_ARGS__, KORVANE_RECORD_MEMBERS_6, KORVANE_RECORD_MEMBERS_5,                       \
                      KORVANE_RECORD_MEMBERS_4, KORVANE_RECORD_MEMBERS_3, KORVANE_RECORD_MEMBERS_2,          \
                      KORVANE_RECORD_MEMBERS_1, unused)                                                      \
  (__VA_ARGS__)

#define KORVANE_RECORD_CLASS(Class, ...)                                                                     \
  class Class final : public MessageRecord<Class> {                                                          \
   public:                                                                                                   \
    KORVANE_MESSAGE_CLASS(Class)                                                                             \
    explicit Class(KORVANE_RECORD_EACH(KORVANE_RECORD_PARAM, __VA_ARGS__))                                   \
        : KORVANE_RECORD_EACH(KORVANE_RECORD_INIT, __VA_ARGS__) {}                                           \
    utils::Text message() const override {                                                                   \
      return formatMessage(piece(0), {KORVANE_RECORD_EACH(KORVANE_RECORD_TEXT, __VA_ARGS__)});               \
    }                                                                                                        \
    auto fields() const { return std::tie(KORVANE_RECORD_EACH(KORVANE_RECORD_NAME, __VA_ARGS__)); }          \
    KORVANE_RECORD_MEMBERS(__VA_ARGS__)                                                                      \
  };

namespace korvane::parser {

#define KORVANE_MESSAGE_RECORD(Class, Text, ...) KORVANE_RECORD_CLASS(Class, __VA_ARGS__)
#define KORVANE_MESSAGE_FIXED(Class, Text) using Class = FixedTextMessage<MessageClass::Class>;
#include "parser/MessageKinds.def"

} // namespace korvane::parser
