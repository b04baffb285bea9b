// The few choices a source printing job takes: how calls of two arguments are written, and the
// layout of headers and object types.
#pragma once

#include <cstdint>

namespace korvane::codegen {

// The two meaningful values of CodeGeneratorSettings::infixNotation; any other value means never.
namespace InfixOptions {
inline constexpr int32_t ALWAYS = 1; // every named call of two arguments prints "a f b"
inline constexpr int32_t KEEP = 2;   // only the calls that were written infix
} // namespace InfixOptions

struct CodeGeneratorSettings {
  int32_t infixNotation;
  bool alwaysInsertVersion;     // a script header without a version directive gets "%zr 2.0"
  bool newLineBetweenFunctions; // an empty line before each function declaration of a header
  bool orderDirectives;         // header directives in a fixed order of kinds
  bool multilineTypes;          // object types with properties over several lines

  bool operator==(const CodeGeneratorSettings&) const = default;
};

// The settings every printing caller of the compiler uses (the QXL translator's messages and the
// line text of synthetic locations): the notation of the source kept, no forced version, a blank
// line between functions, directives ordered, types on one line.
inline constexpr CodeGeneratorSettings DEFAULT_SETTINGS{InfixOptions::KEEP, false, true, true, false};

} // namespace korvane::codegen
