// Messages of the type system. The type messages report a type that does not fit where it stands
// and carry a trace of the enclosing types through which a nested check reached the problem; the
// plain ones report the other problems of type checking and inference.
//
// Types and selection paths are held as shared references; messages reach types only through
// MessageTypeSupport.
#pragma once

#include <optional>

#include "parser/MessageRecord.h"

namespace korvane::parser {

// A type message: an error text, the expected and the actual type, a trace and a tip. message() is
// the error text, one line per trace entry, then the tip.
//
// The trace is the one member that changes after construction: a checker appends the enclosing
// types to messages it has already recorded. It takes no part in equality and hash, and its
// entries print anew at every message(). Such messages belong to one request and one thread.
class TypeMessage : public Message {
 public:
  static bool classof(const Message* m);

  virtual utils::Text errorMessage() const = 0;
  virtual utils::Text tip() const { return {}; }
  virtual const ts::TarnelType* expectedType() const = 0;
  virtual const ts::TarnelType* actualType() const = 0;

  // Append an entry printed as the type's text, or as the label directly followed by it.
  const TypeMessage& addTrace(const ts::TarnelType* type) const;
  const TypeMessage& addTrace(utils::Text label, const ts::TarnelType* type) const;
  size_t traceSize() const { return trace_.size(); }

  utils::Text message() const final;

 protected:
  explicit TypeMessage(MessageClass cls) : Message(cls) {}

 private:
  struct TraceEntry {
    const ts::TarnelType* type;
    std::optional<utils::Text> label;
  };
  mutable std::vector<TraceEntry> trace_;
};

using SelectionPathRef = std::shared_ptr<const ts::SelectionPath>;

// ---- Assignment ----

// The actual type does not fit the expected one, at `path` inside the compared value.
class TypeMismatch final : public MessageRecord<TypeMismatch, TypeMessage> {
 public:
  KORVANE_MESSAGE_CLASS(TypeMismatch)
  TypeMismatch(const ts::TarnelType* expectedType, const ts::TarnelType* actualType, SelectionPathRef path,
               std::vector<const Message*> reasons = {})
      : expected_(expectedType), actual_(actualType), path(std::move(path)), reasons(std::move(reasons)) {}
  utils::Text errorMessage() const override;
  const ts::TarnelType* expectedType() const override { return expected_; }
  const ts::TarnelType* actualType() const override { return actual_; }
  auto fields() const { return std::tie(expected_, actual_, path, reasons); }

 private:
  const ts::TarnelType* const expected_;
  const ts::TarnelType* const actual_;

 public:
  const SelectionPathRef path;
  const std::vector<const Message*> reasons;
};

// A property of the actual object that the closed expected object does not define.
class CloseDoesNotAllowExtraProperties final
    : public MessageRecord<CloseDoesNotAllowExtraProperties, TypeMessage> {
 public:
  KORVANE_MESSAGE_CLASS(CloseDoesNotAllowExtraProperties)
  CloseDoesNotAllowExtraProperties(SelectionPathRef propertyPath, const ts::TarnelType* additionalProperties,
                                   const ts::TarnelType* expectedType, const ts::TarnelType* actualType)
      : propertyPath(std::move(propertyPath)), additionalProperties(additionalProperties),
        expected_(expectedType), actual_(actualType) {}
  utils::Text errorMessage() const override;
  const ts::TarnelType* expectedType() const override { return expected_; }
  const ts::TarnelType* actualType() const override { return actual_; }
  auto fields() const { return std::tie(propertyPath, additionalProperties, expected_, actual_); }

  const SelectionPathRef propertyPath;
  const ts::TarnelType* const additionalProperties;

 private:
  const ts::TarnelType* const expected_;
  const ts::TarnelType* const actual_;
};

// A closed expected object and an open actual one.
class CloseDoesNotAllowOpen final : public MessageRecord<CloseDoesNotAllowOpen, TypeMessage> {
 public:
  KORVANE_MESSAGE_CLASS(CloseDoesNotAllowOpen)
  CloseDoesNotAllowOpen(const ts::TarnelType* expectedType, const ts::TarnelType* actualType)
      : expected_(expectedType), actual_(actualType) {}
  utils::Text errorMessage() const override;
  const ts::TarnelType* expectedType() const override { return expected_; }
  const ts::TarnelType* actualType() const override { return actual_; }
  auto fields() const { return std::tie(expected_, actual_); }

 private:
  const ts::TarnelType* const expected_;
  const ts::TarnelType* const actual_;
};

// A problem with the property at a path, shown with the expected type: Class is
// MissingRequiredProperty or RepeatedFieldNotSupported.
template <MessageClass C>
class PropertyPathMessage final : public MessageRecord<PropertyPathMessage<C>, TypeMessage> {
 public:
  static constexpr MessageClass CLASS = C;
  static bool classof(const Message* m) { return m->messageClass() == CLASS; }
  PropertyPathMessage(SelectionPathRef propertyPath, const ts::TarnelType* expectedType,
                      const ts::TarnelType* actualType)
      : propertyPath(std::move(propertyPath)), expected_(expectedType), actual_(actualType) {}
  utils::Text errorMessage() const override;
  const ts::TarnelType* expectedType() const override { return expected_; }
  const ts::TarnelType* actualType() const override { return actual_; }
  auto fields() const { return std::tie(propertyPath, expected_, actual_); }

  const SelectionPathRef propertyPath;

 private:
  const ts::TarnelType* const expected_;
  const ts::TarnelType* const actual_;
};
using MissingRequiredProperty = PropertyPathMessage<MessageClass::MissingRequiredProperty>;
using RepeatedFieldNotSupported = PropertyPathMessage<MessageClass::RepeatedFieldNotSupported>;

// ---- Calls ----

// No option of the called function accepts the arguments. An option is a function type the
// function offers, with the reasons it failed.
class InvalidMethodTypesMessage final : public MessageRecord<InvalidMethodTypesMessage, TypeMessage> {
 public:
  KORVANE_MESSAGE_CLASS(InvalidMethodTypesMessage)
  using Option = std::pair<const ts::TarnelType*, std::vector<MessageEntry>>;
  InvalidMethodTypesMessage(utils::Text opName, std::vector<const ts::TarnelType*> actualTypes,
                            std::vector<Option> problems)
      : opName(std::move(opName)), actualTypes(std::move(actualTypes)), problems(std::move(problems)) {}
  utils::Text errorMessage() const override;
  // No single expected or actual type: a new Null type value on every call.
  const ts::TarnelType* expectedType() const override;
  const ts::TarnelType* actualType() const override;
  auto fields() const { return std::tie(opName, actualTypes, problems); }

  const utils::Text opName;
  const std::vector<const ts::TarnelType*> actualTypes;
  const std::vector<Option> problems;
};

// The number of arguments differs from the number of parameters: Class is NotEnoughArgumentMessage
// or TooManyArgumentMessage, which read alike. The counts are the lengths of the two lists.
template <MessageClass C>
class ArgumentCountMessage final : public MessageRecord<ArgumentCountMessage<C>, TypeMessage> {
 public:
  static constexpr MessageClass CLASS = C;
  static bool classof(const Message* m) { return m->messageClass() == CLASS; }
  ArgumentCountMessage(std::vector<const ts::TarnelType*> expectedAmount,
                       std::vector<const ts::TarnelType*> actualAmount, const ts::TarnelType* expectedType,
                       const ts::TarnelType* actualType)
      : expectedAmount(std::move(expectedAmount)), actualAmount(std::move(actualAmount)),
        expected_(expectedType), actual_(actualType) {}
  utils::Text errorMessage() const override;
  const ts::TarnelType* expectedType() const override { return expected_; }
  const ts::TarnelType* actualType() const override { return actual_; }
  auto fields() const { return std::tie(expectedAmount, actualAmount, expected_, actual_); }

  const std::vector<const ts::TarnelType*> expectedAmount;
  const std::vector<const ts::TarnelType*> actualAmount;

 private:
  const ts::TarnelType* const expected_;
  const ts::TarnelType* const actual_;
};
using NotEnoughArgumentMessage = ArgumentCountMessage<MessageClass::NotEnoughArgumentMessage>;
using TooManyArgumentMessage = ArgumentCountMessage<MessageClass::TooManyArgumentMessage>;

// The number of type arguments differs from the number of type parameters.
class InvalidAmountTypeParametersMessage final
    : public MessageRecord<InvalidAmountTypeParametersMessage, TypeMessage> {
 public:
  KORVANE_MESSAGE_CLASS(InvalidAmountTypeParametersMessage)
  InvalidAmountTypeParametersMessage(int32_t expectedAmount, int32_t actualAmount,
                                     const ts::TarnelType* expectedType, const ts::TarnelType* actualType)
      : expectedAmount(expectedAmount), actualAmount(actualAmount), expected_(expectedType),
        actual_(actualType) {}
  utils::Text errorMessage() const override;
  const ts::TarnelType* expectedType() const override { return expected_; }
  const ts::TarnelType* actualType() const override { return actual_; }
  auto fields() const { return std::tie(expectedAmount, actualAmount, expected_, actual_); }

  const int32_t expectedAmount;
  const int32_t actualAmount;

 private:
  const ts::TarnelType* const expected_;
  const ts::TarnelType* const actual_;
};

// A type message of a failed type-parameter constraint, restated as an unsatisfied constraint.
class UnfulfilledConstraint final : public MessageRecord<UnfulfilledConstraint, TypeMessage> {
 public:
  KORVANE_MESSAGE_CLASS(UnfulfilledConstraint)
  explicit UnfulfilledConstraint(const TypeMessage* reason) : reason(reason) {}
  utils::Text errorMessage() const override;
  const ts::TarnelType* expectedType() const override { return reason->expectedType(); }
  const ts::TarnelType* actualType() const override { return reason->actualType(); }
  auto fields() const { return std::tie(reason); }

  const TypeMessage* const reason;
};

// ---- Plain messages of the type system ----

// A problem found while typing a function body for one call, carried to the call.
class InvalidDynamicReturnMessage final : public MessageRecord<InvalidDynamicReturnMessage> {
 public:
  KORVANE_MESSAGE_CLASS(InvalidDynamicReturnMessage)
  InvalidDynamicReturnMessage(const Message* reason, location::TarnelLocation messageLocation)
      : reason(reason), messageLocation(std::move(messageLocation)) {}
  utils::Text message() const override;
  auto fields() const { return std::tie(reason, messageLocation); }
  const Message* const reason;
  const location::TarnelLocation messageLocation;
};

// A type parameter would be bound to a type that contains it.
class NestedTypeMessage final : public MessageRecord<NestedTypeMessage> {
 public:
  KORVANE_MESSAGE_CLASS(NestedTypeMessage)
  NestedTypeMessage(const ts::TarnelType* typeParam, const ts::TarnelType* actualType)
      : typeParam(typeParam), actualType(actualType) {}
  utils::Text message() const override;
  auto fields() const { return std::tie(typeParam, actualType); }
  const ts::TarnelType* const typeParam;
  const ts::TarnelType* const actualType;
};

class NoCoercionAvailableMessage final : public MessageRecord<NoCoercionAvailableMessage> {
 public:
  KORVANE_MESSAGE_CLASS(NoCoercionAvailableMessage)
  NoCoercionAvailableMessage(const ts::TarnelType* actualType, const ts::TarnelType* expectedType)
      : actualType(actualType), expectedType(expectedType) {}
  utils::Text message() const override;
  auto fields() const { return std::tie(actualType, expectedType); }
  const ts::TarnelType* const actualType;
  const ts::TarnelType* const expectedType;
};

// Several coercion functions apply to the arguments of a call.
class MultipleValidFunctions final : public MessageRecord<MultipleValidFunctions> {
 public:
  KORVANE_MESSAGE_CLASS(MultipleValidFunctions)
  MultipleValidFunctions(std::vector<const ts::TarnelType*> args, std::vector<const ts::TarnelType*> options)
      : args(std::move(args)), options(std::move(options)) {}
  utils::Text message() const override;
  auto fields() const { return std::tie(args, options); }
  const std::vector<const ts::TarnelType*> args;
  const std::vector<const ts::TarnelType*> options;
};

// A key selected from a closed object type that does not declare it, with the nearest of the
// declared names as suggestions.
class PropertyNotDefined final : public MessageRecord<PropertyNotDefined> {
 public:
  KORVANE_MESSAGE_CLASS(PropertyNotDefined)
  static constexpr size_t MAX_SUGGESTIONS = 5;
  PropertyNotDefined(utils::Text name, std::vector<utils::Text> options)
      : name(std::move(name)), options(std::move(options)) {}
  utils::Text message() const override;
  auto fields() const { return std::tie(name, options); }
  const utils::Text name;
  const std::vector<utils::Text> options;
};

// A value coerced from its type to the expected one.
class TypeCoercedMessage final : public MessageRecord<TypeCoercedMessage> {
 public:
  KORVANE_MESSAGE_CLASS(TypeCoercedMessage)
  TypeCoercedMessage(const ts::TarnelType* expectedType, const ts::TarnelType* actualType)
      : expectedType(expectedType), actualType(actualType) {}
  utils::Text message() const override;
  auto fields() const { return std::tie(expectedType, actualType); }
  const ts::TarnelType* const expectedType;
  const ts::TarnelType* const actualType;
};

// A type graph run that did not settle.
class MaxTypeGraphExecution final : public MessageRecord<MaxTypeGraphExecution> {
 public:
  KORVANE_MESSAGE_CLASS(MaxTypeGraphExecution)
  MaxTypeGraphExecution(utils::Text executionMode, int32_t maxAmount)
      : executionMode(std::move(executionMode)), maxAmount(maxAmount) {}
  utils::Text message() const override;
  auto fields() const { return std::tie(executionMode, maxAmount); }
  const utils::Text executionMode;
  const int32_t maxAmount;
};

} // namespace korvane::parser
