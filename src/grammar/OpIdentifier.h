// Operator identities: which operator or selector kind an operator node stands for.
//
// Every identity is one constant object for the whole process, made at compile time and never
// changed. Identities compare and hash by address: two identities are the same only when they are
// the same object, even when their display names agree (SubtractionOpId and MinusOpId are both
// named "-"). Binary and unary identities are distinct types, so a node can only hold the kind it
// expects. The constants are inline variables, so every translation unit sees the one object.
#pragma once

#include <cstdint>
#include <iterator>

#include "utils/Text.h"

namespace korvane::grammar {

// The common kind of both identity types; code that handles either alike holds one of these.
class OpIdentifier {
 public:
  OpIdentifier(const OpIdentifier&) = delete;
  OpIdentifier& operator=(const OpIdentifier&) = delete;

  // The display name, exactly as messages and the text form of operator nodes show it.
  utils::TextView name() const { return name_; }

 protected:
  constexpr explicit OpIdentifier(const char16_t* name) : name_(name) {}

 private:
  const char16_t* name_;
};

// The identity of a two-operand operator or selection step.
class BinaryOpIdentifier final : public OpIdentifier {
 public:
  // Made only in the table below: an operator node keeps its identity as an index into it.
  constexpr explicit BinaryOpIdentifier(const char16_t* name) : OpIdentifier(name) {}
};

// The identity of a one-operand operator or selection step.
class UnaryOpIdentifier final : public OpIdentifier {
 public:
  constexpr explicit UnaryOpIdentifier(const char16_t* name) : OpIdentifier(name) {}
};

// The identities of each type in one array, in table order, so that an operator node keeps its
// identity as a one-byte index (see binaryOpIndex).
inline constexpr BinaryOpIdentifier kBinaryOpIdentifiers[] = {
#define KORVANE_BINARY_OP(Identity, Name) BinaryOpIdentifier{u"" Name},
#include "grammar/OpIdentifiers.def"
};
inline constexpr UnaryOpIdentifier kUnaryOpIdentifiers[] = {
#define KORVANE_UNARY_OP(Identity, Name) UnaryOpIdentifier{u"" Name},
#include "grammar/OpIdentifiers.def"
};

namespace detail {
enum class BinaryOpSlot : uint8_t {
#define KORVANE_BINARY_OP(Identity, Name) Identity,
#include "grammar/OpIdentifiers.def"
};
enum class UnaryOpSlot : uint8_t {
#define KORVANE_UNARY_OP(Identity, Name) Identity,
#include "grammar/OpIdentifiers.def"
};
} // namespace detail

#define KORVANE_BINARY_OP(Identity, Name)                                                                    \
  inline constexpr const BinaryOpIdentifier& Identity =                                                      \
      kBinaryOpIdentifiers[static_cast<uint8_t>(detail::BinaryOpSlot::Identity)];
#define KORVANE_UNARY_OP(Identity, Name)                                                                     \
  inline constexpr const UnaryOpIdentifier& Identity =                                                       \
      kUnaryOpIdentifiers[static_cast<uint8_t>(detail::UnaryOpSlot::Identity)];
#include "grammar/OpIdentifiers.def"

static_assert(std::size(kBinaryOpIdentifiers) <= 256 && std::size(kUnaryOpIdentifiers) <= 256,
              "an operator node keeps its identity's index in one byte");

// The index of an identity in its array.
inline uint8_t binaryOpIndex(const BinaryOpIdentifier& id) {
  return static_cast<uint8_t>(&id - kBinaryOpIdentifiers);
}
inline uint8_t unaryOpIndex(const UnaryOpIdentifier& id) {
  return static_cast<uint8_t>(&id - kUnaryOpIdentifiers);
}

} // namespace korvane::grammar
