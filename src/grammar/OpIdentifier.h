// Operator identities: which operator or selector kind an operator node stands for.
//
// Every identity is one constant object for the whole process, made at compile time and never
// changed. Identities compare and hash by address: two identities are the same only when they are
// the same object, even when their display names agree (SubtractionOpId and MinusOpId are both
// named "-"). Binary and unary identities are distinct types, so a node can only hold the kind it
// expects. The constants are inline variables, so every translation unit sees the one object.
#pragma once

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
  constexpr explicit BinaryOpIdentifier(const char16_t* name) : OpIdentifier(name) {}
};

// The identity of a one-operand operator or selection step.
class UnaryOpIdentifier final : public OpIdentifier {
 public:
  constexpr explicit UnaryOpIdentifier(const char16_t* name) : OpIdentifier(name) {}
};

#define KORVANE_BINARY_OP(Identity, Name) inline constexpr BinaryOpIdentifier Identity{u"" Name};
#define KORVANE_UNARY_OP(Identity, Name) inline constexpr UnaryOpIdentifier Identity{u"" Name};
#include "grammar/OpIdentifiers.def"

} // namespace korvane::grammar
