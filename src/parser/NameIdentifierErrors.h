// Placeholder names: name nodes that error recovery puts where a name is missing or invalid. They
// compare, hash, print and clone exactly as a NameIdentifier with the same name and no loader; their
// own texts take no part.
#pragma once

#include <atomic>
#include <vector>

#include "parser/ast/NameIdentifier.h"

namespace korvane::parser {

// The message of a placeholder that recovery builds on speculative paths: formatted on the first
// request only, so an alternative that fails and leaves its placeholder unreached costs no text.
// The first request publishes the text with a compare-and-swap (a frozen tree may be read by
// several threads); the text goes with the node.
class LazyMessageText {
 public:
  LazyMessageText() = default;
  LazyMessageText(const LazyMessageText&) = delete;
  LazyMessageText& operator=(const LazyMessageText&) = delete;
  ~LazyMessageText() { delete text_.load(std::memory_order_acquire); }

  template <class Format> const utils::Text* get(Format&& format) const {
    if (const utils::Text* t = text_.load(std::memory_order_acquire))
      return t;
    auto* made = new utils::Text(format());
    const utils::Text* expected = nullptr;
    if (text_.compare_exchange_strong(expected, made, std::memory_order_acq_rel))
      return made;
    delete made;
    return expected;
  }

 private:
  mutable std::atomic<const utils::Text*> text_{nullptr};
};

// A name that is missing (after `var`, in a parameter, as a type expression): named with the
// invented name "inserted_Tarnel_Fake_Variable_______"; its message is the text of the recovery rule.
class MissingNameIdentifierError final : public ast::NameIdentifier {
 public:
  KORVANE_NODE_CLASS(MissingNameIdentifierError)
  MissingNameIdentifierError(utils::Arena& arena, utils::Text literalValue)
      : NameIdentifier(KIND, arena, INSERTED_FAKE_VARIABLE_NAME, std::nullopt),
        literalValue_(std::move(literalValue)) {}

  utils::TextView literalValue() const override { return literalValue_; }
  const utils::Text* errorMessage() const override { return &literalValue_; }

 private:
  utils::Text literalValue_;
};

// A qualified name that ends in "::" without its last segment: the segments, "::" and the invented
// name. Its message is the given text ("Missing Name Segment").
class InvalidNameIdentifierError final : public ast::NameIdentifier {
 public:
  KORVANE_NODE_CLASS(InvalidNameIdentifierError)
  InvalidNameIdentifierError(utils::Arena& arena, utils::Text literalValue,
                             const std::vector<utils::Text>& parts);

  utils::TextView literalValue() const override { return literalValue_; }
  const utils::Text* errorMessage() const override { return &literalValue_; }

 private:
  utils::Text literalValue_;
};

// A declared variable name that breaks the naming rule (or is a reserved word). literalValue() is
// the offending name; the message explains the rule (made when first asked for).
class InvalidVariableNameIdentifierError final : public ast::NameIdentifier {
 public:
  KORVANE_NODE_CLASS(InvalidVariableNameIdentifierError)
  InvalidVariableNameIdentifierError(utils::Arena& arena, utils::TextView name)
      : NameIdentifier(KIND, arena, name, std::nullopt) {}

  utils::TextView literalValue() const override { return name.view(); }
  const utils::Text* errorMessage() const override;

  utils::Text reason() const;

 private:
  LazyMessageText message_;
};

// An object key or field name that breaks the field naming rule or is a reserved word. The
// message suggests quoting the name (made when first asked for: every array element and operand is
// first tried as a key, so most of these nodes belong to alternatives that fail).
class InvalidFieldNameIdentifierError final : public ast::NameIdentifier {
 public:
  KORVANE_NODE_CLASS(InvalidFieldNameIdentifierError)
  InvalidFieldNameIdentifierError(utils::Arena& arena, utils::TextView name)
      : NameIdentifier(KIND, arena, name, std::nullopt) {}

  utils::TextView literalValue() const override { return name.view(); }
  const utils::Text* errorMessage() const override;

  utils::Text reason() const;

 private:
  LazyMessageText message_;
};

} // namespace korvane::parser
