// Messages of the scope phases: unresolved and early references, type references to something
// other than a type or with the wrong number of type arguments, misplaced annotations, broken
// tail-recursion and streaming promises, access to internal, experimental or deprecated
// declarations, and type selectors that cannot select.
#pragma once

#include "parser/CatalogueMessages.h"
#include "parser/MessageRecord.h"

namespace korvane::parser::ast {
class TypeReferenceNode;
}

namespace korvane::parser {

// A reference that does not resolve: a variable or type reference, a namespace prefix or a name.
class InvalidReferenceMessage final : public MessageRecord<InvalidReferenceMessage> {
 public:
  KORVANE_MESSAGE_CLASS(InvalidReferenceMessage)
  explicit InvalidReferenceMessage(const ast::AstNode* reference) : reference(reference) {}
  utils::Text message() const override;
  auto fields() const { return std::tie(reference); }
  const ast::AstNode* const reference;
};

// A variable used before it is initialized.
class ForwardReference final : public MessageRecord<ForwardReference> {
 public:
  KORVANE_MESSAGE_CLASS(ForwardReference)
  explicit ForwardReference(const ast::NameIdentifier* nameIdentifier) : nameIdentifier(nameIdentifier) {}
  utils::Text message() const override { return formatMessage(piece(0), {nameIdentifier->name}); }
  auto fields() const { return std::tie(nameIdentifier); }
  const ast::NameIdentifier* const nameIdentifier;
};

// A type reference that resolved to a declaration other than a type (tn, shown by its node class).
class InvalidTypeRef final : public MessageRecord<InvalidTypeRef> {
 public:
  KORVANE_MESSAGE_CLASS(InvalidTypeRef)
  InvalidTypeRef(const ast::TypeReferenceNode* ref, const ast::AstNode* tn);
  utils::Text message() const override;
  auto fields() const { return std::tie(refNode, tn); }
  const ast::TypeReferenceNode* const ref;
  const ast::AstNode* const tn;

 private:
  const ast::AstNode* refNode; // ref, seen as a node
};

// A type reference with a wrong number of type arguments.
class InvalidTypeParameterCall final : public MessageRecord<InvalidTypeParameterCall> {
 public:
  KORVANE_MESSAGE_CLASS(InvalidTypeParameterCall)
  InvalidTypeParameterCall(utils::Text typeName, int32_t passedAmount, int32_t expectedAmount)
      : typeName(std::move(typeName)), passedAmount(passedAmount), expectedAmount(expectedAmount) {}
  utils::Text message() const override;
  auto fields() const { return std::tie(typeName, passedAmount, expectedAmount); }
  const utils::Text typeName;
  const int32_t passedAmount;
  const int32_t expectedAmount;
};

// An annotation placed on a kind of node its declaration does not allow.
class InvalidAnnotationTarget final : public MessageRecord<InvalidAnnotationTarget> {
 public:
  KORVANE_MESSAGE_CLASS(InvalidAnnotationTarget)
  explicit InvalidAnnotationTarget(std::vector<utils::Text> validTarget)
      : validTarget(std::move(validTarget)) {}
  utils::Text message() const override;
  auto fields() const { return std::tie(validTarget); }
  const std::vector<utils::Text> validTarget;
};

class FunctionIsNotTailRecCapable final : public MessageRecord<FunctionIsNotTailRecCapable> {
 public:
  KORVANE_MESSAGE_CLASS(FunctionIsNotTailRecCapable)
  explicit FunctionIsNotTailRecCapable(const ast::NameIdentifier* nameIdentifier)
      : nameIdentifier(nameIdentifier) {}
  utils::Text message() const override { return formatMessage(piece(0), {nameIdentifier->name}); }
  auto fields() const { return std::tie(nameIdentifier); }
  const ast::NameIdentifier* const nameIdentifier;
};

// A value declared stream capable that is not, with the reasons of its streaming mark.
class ParameterIsNotStreamCapable final : public MessageRecord<ParameterIsNotStreamCapable> {
 public:
  KORVANE_MESSAGE_CLASS(ParameterIsNotStreamCapable)
  ParameterIsNotStreamCapable(const ast::NameIdentifier* nameIdentifier, std::vector<MessageEntry> reasons)
      : nameIdentifier(nameIdentifier), reasons(std::move(reasons)) {}
  utils::Text message() const override;
  auto fields() const { return std::tie(nameIdentifier, reasons); }
  const ast::NameIdentifier* const nameIdentifier;
  const std::vector<MessageEntry> reasons;
};

// A reference to an internal declaration from a module its permits do not cover.
class AccessViolation final : public MessageRecord<AccessViolation> {
 public:
  KORVANE_MESSAGE_CLASS(AccessViolation)
  AccessViolation(const ast::NameIdentifier* name, utils::Text currentLocation,
                  std::vector<utils::Text> allowedPatterns)
      : name(name), currentLocation(std::move(currentLocation)), allowedPatterns(std::move(allowedPatterns)) {
  }
  utils::Text message() const override;
  auto fields() const { return std::tie(name, currentLocation, allowedPatterns); }
  const ast::NameIdentifier* const name;
  const utils::Text currentLocation;
  const std::vector<utils::Text> allowedPatterns;
};

class DeprecatedFeature final : public MessageRecord<DeprecatedFeature> {
 public:
  KORVANE_MESSAGE_CLASS(DeprecatedFeature)
  DeprecatedFeature(const ast::NameIdentifier* name, utils::Text since,
                    std::optional<utils::Text> maybeReplacement)
      : name(name), since(std::move(since)), maybeReplacement(std::move(maybeReplacement)) {}
  utils::Text message() const override;
  auto fields() const { return std::tie(name, since, maybeReplacement); }
  const ast::NameIdentifier* const name;
  const utils::Text since;
  const std::optional<utils::Text> maybeReplacement;
};

class ExperimentalFeature final : public MessageRecord<ExperimentalFeature> {
 public:
  KORVANE_MESSAGE_CLASS(ExperimentalFeature)
  explicit ExperimentalFeature(const ast::NameIdentifier* name) : name(name) {}
  utils::Text message() const override { return formatMessage(piece(0), {name->name}); }
  auto fields() const { return std::tie(name); }
  const ast::NameIdentifier* const name;
};

// A type selection on a type that is not an object type.
class IncorrectTypeForTypeSelection final : public MessageRecord<IncorrectTypeForTypeSelection> {
 public:
  KORVANE_MESSAGE_CLASS(IncorrectTypeForTypeSelection)
  explicit IncorrectTypeForTypeSelection(const ts::TarnelType* tarnelType) : tarnelType(tarnelType) {}
  utils::Text message() const override { return formatMessage(piece(0), {typeToString(tarnelType)}); }
  auto fields() const { return std::tie(tarnelType); }
  const ts::TarnelType* const tarnelType;
};

class TypeSelectorKeyNotFound final : public MessageRecord<TypeSelectorKeyNotFound> {
 public:
  KORVANE_MESSAGE_CLASS(TypeSelectorKeyNotFound)
  TypeSelectorKeyNotFound(utils::Text selectorName, const ts::TarnelType* tarnelType)
      : selectorName(std::move(selectorName)), tarnelType(tarnelType) {}
  utils::Text message() const override {
    return formatMessage(piece(0), {selectorName, typeToString(tarnelType)});
  }
  auto fields() const { return std::tie(selectorName, tarnelType); }
  const utils::Text selectorName;
  const ts::TarnelType* const tarnelType;
};

} // namespace korvane::parser
