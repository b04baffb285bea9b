// What message texts need of the type model, as a narrow interface: messages sit below the type
// model, yet a few of them hold types, compare them and print them inside their texts.
//
// The type model installs its implementation once, before any compilation runs; it is read without
// a lock afterwards. Without one, types print as the empty text and compare by identity.
#pragma once

#include <cstdint>
#include <vector>

#include "utils/Text.h"

namespace korvane::ts {
class TarnelType;
}

namespace korvane::parser {

class MessageTypeSupport {
 public:
  // The kinds of type that message texts render differently.
  enum class Shape : uint8_t { Function, Intersection, TypeParameter, Other };
  // The printer configurations of message texts: the message configuration, the same with the
  // constraints of function types printed, and the short form that names a property by its key.
  enum class Config : uint8_t { Message, FunctionType, Property };

  virtual ~MessageTypeSupport() = default;
  virtual Shape shapeOf(const ts::TarnelType& type) const = 0;
  // The members of an intersection type, in order.
  virtual std::vector<const ts::TarnelType*> intersectionMembers(const ts::TarnelType& type) const = 0;
  // The type printed as type-expression text (it may hold line breaks).
  virtual utils::Text print(const ts::TarnelType& type, Config config) const = 0;
  // The type's default text (its text form inside a message's text form).
  virtual utils::Text toString(const ts::TarnelType& type) const = 0;
  // Structural equality and hash of type values.
  virtual bool equals(const ts::TarnelType& a, const ts::TarnelType& b) const = 0;
  virtual size_t hash(const ts::TarnelType& type) const = 0;
  // The name of a type parameter.
  virtual utils::Text nameOf(const ts::TarnelType& typeParameter) const = 0;
  // A new Null type value, made in the current store.
  virtual const ts::TarnelType* newNullType() const = 0;

  static void install(const MessageTypeSupport* support);
  static const MessageTypeSupport* installed();
};

} // namespace korvane::parser
