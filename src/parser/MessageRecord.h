// The base of the value-record message classes: equality, hash and text form over the constructor
// fields that a class lists in fields(), in constructor order.
#pragma once

#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "parser/Message.h"
#include "parser/ast/NameIdentifier.h"

namespace korvane::ts {
class SelectionPath;
}

namespace korvane::parser {

// The template (piece 0) and the further pieces of a message class in the catalogue.
utils::TextView cataloguePiece(MessageClass cls, size_t piece = 0);

namespace messagefields {

// Equality, hash and text form of each kind of field.
inline bool fieldEq(const utils::Text& a, const utils::Text& b) {
  return a == b;
}
inline bool fieldEq(int32_t a, int32_t b) {
  return a == b;
}
inline bool fieldEq(const std::optional<utils::Text>& a, const std::optional<utils::Text>& b) {
  return a == b;
}
inline bool fieldEq(const ast::AstNode* a, const ast::AstNode* b) {
  return a == b || (a != nullptr && b != nullptr && a->equals(b));
}
inline bool fieldEq(const location::TarnelLocation& a, const location::TarnelLocation& b) {
  return a == b;
}
inline bool fieldEq(const Message* a, const Message* b) {
  return a == b || (a && b && a->equals(*b));
}
bool fieldEq(const ts::TarnelType* a, const ts::TarnelType* b);
bool fieldEq(const std::shared_ptr<const ts::SelectionPath>& a,
             const std::shared_ptr<const ts::SelectionPath>& b);

inline size_t fieldHash(const utils::Text& t) {
  return utils::hashText(t);
}
inline size_t fieldHash(int32_t v) {
  return static_cast<size_t>(static_cast<uint32_t>(v));
}
inline size_t fieldHash(const std::optional<utils::Text>& t) {
  return ast::hashOptText(t);
}
inline size_t fieldHash(const ast::AstNode* n) {
  return n != nullptr ? n->hash() : 0x51;
}
inline size_t fieldHash(const location::TarnelLocation& l) {
  return l.hash();
}
inline size_t fieldHash(const Message* m) {
  return m != nullptr ? m->hash() : 0x52;
}
size_t fieldHash(const ts::TarnelType* t);
size_t fieldHash(const std::shared_ptr<const ts::SelectionPath>& path);

inline utils::Text fieldText(const utils::Text& t) {
  return t;
}
inline utils::Text fieldText(int32_t v) {
  return utils::toText(v);
}
inline utils::Text fieldText(const std::optional<utils::Text>& t) {
  return t ? u"Some(" + *t + u")" : u"None";
}
inline utils::Text fieldText(const ast::AstNode* n) {
  return n != nullptr ? n->toString() : u"null";
}
inline utils::Text fieldText(const location::TarnelLocation& l) {
  return l.toString();
}
inline utils::Text fieldText(const Message* m) {
  return m != nullptr ? m->toString() : u"null";
}
utils::Text fieldText(const ts::TarnelType* t);
utils::Text fieldText(const std::shared_ptr<const ts::SelectionPath>& path);

template <class A, class B> bool fieldEq(const std::pair<A, B>& a, const std::pair<A, B>& b);
template <class T> bool fieldEq(const std::vector<T>& a, const std::vector<T>& b);
template <class A, class B> size_t fieldHash(const std::pair<A, B>& p);
template <class T> size_t fieldHash(const std::vector<T>& list);
template <class A, class B> utils::Text fieldText(const std::pair<A, B>& p);
template <class T> utils::Text fieldText(const std::vector<T>& list);

template <class A, class B> bool fieldEq(const std::pair<A, B>& a, const std::pair<A, B>& b) {
  return fieldEq(a.first, b.first) && fieldEq(a.second, b.second);
}
template <class T> bool fieldEq(const std::vector<T>& a, const std::vector<T>& b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!fieldEq(a[i], b[i]))
      return false;
  return true;
}
template <class A, class B> size_t fieldHash(const std::pair<A, B>& p) {
  return utils::hashCombine(fieldHash(p.first), fieldHash(p.second));
}
template <class T> size_t fieldHash(const std::vector<T>& list) {
  size_t h = list.size();
  for (const T& item : list)
    h = utils::hashCombine(h, fieldHash(item));
  return h;
}
template <class A, class B> utils::Text fieldText(const std::pair<A, B>& p) {
  // Appended to a text that starts with "(": GCC 12 at -O3 takes `u"(" + text` (an insert at the
  // front) for an overlapping copy and reports it under -Wrestrict.
  utils::Text out = u"(";
  out += fieldText(p.first);
  out += u",";
  out += fieldText(p.second);
  return out + u")";
}
template <class T> utils::Text fieldText(const std::vector<T>& list) {
  utils::Text out = u"List(";
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0)
      out += u",";
    out += fieldText(list[i]);
  }
  return out + u")";
}

} // namespace messagefields

// CRTP base: Derived lists its constructor fields with `auto fields() const { return std::tie(...); }`.
// Base is Message or a message contract derived from it whose constructor takes the class.
template <class Derived, class Base = Message> class MessageRecord : public Base {
 public:
  size_t hash() const final {
    return std::apply(
        [](const auto&... f) {
          size_t h = static_cast<size_t>(Derived::CLASS) * 0x9e3779b1u;
          ((h = utils::hashCombine(h, messagefields::fieldHash(f))), ...);
          return h;
        },
        self().fields());
  }

 protected:
  MessageRecord() : Base(Derived::CLASS) {}
  const Derived& self() const { return static_cast<const Derived&>(*this); }
  static utils::TextView piece(size_t i) { return cataloguePiece(Derived::CLASS, i); }

  bool fieldsEqual(const Message& other) const final {
    const auto mine = self().fields();
    const auto theirs = static_cast<const Derived&>(other).fields();
    return equalFields(mine, theirs, std::make_index_sequence<std::tuple_size_v<decltype(mine)>>{});
  }
  void appendFieldStrings(std::vector<utils::Text>& out) const final {
    std::apply([&out](const auto&... f) { (out.push_back(messagefields::fieldText(f)), ...); },
               self().fields());
  }

 private:
  template <class Tuple, size_t... I>
  static bool equalFields(const Tuple& a, const Tuple& b, std::index_sequence<I...>) {
    return (messagefields::fieldEq(std::get<I>(a), std::get<I>(b)) && ...);
  }
};

// A message class without fields: its text is fixed, and all its values are equal.
template <MessageClass C> class FixedTextMessage final : public MessageRecord<FixedTextMessage<C>> {
 public:
  static constexpr MessageClass CLASS = C;
  static bool classof(const Message* m) { return m->messageClass() == CLASS; }
  utils::Text message() const override { return utils::Text(cataloguePiece(C)); }
  std::tuple<> fields() const { return {}; }
};

} // namespace korvane::parser
