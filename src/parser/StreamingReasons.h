// Reasons why the value of a variable, input or parameter must be materialized, or cannot be
// consumed as a stream. They are kept on the variable's mark with the place each arises, and reach
// a user only as the reasons of ParameterIsNotStreamCapable.
#pragma once

#include <span>

#include "parser/CatalogueMessages.h"
#include "parser/MessageRecord.h"

namespace korvane::parser {

// The places a reason points at: given as locations, or as the nodes there (kept in the arena
// that made them), whose locations are made only when the message's text or fields are asked for.
// A variable read on every line of a large script keeps one pointer per read, not a location.
class ReasonPlaces {
 public:
  explicit ReasonPlaces(std::vector<location::TarnelLocation> locations) : given_(std::move(locations)) {}
  explicit ReasonPlaces(std::span<const ast::AstNode* const> nodes) : nodes_(nodes) {}
  std::vector<location::TarnelLocation> locations() const;

 private:
  std::vector<location::TarnelLocation> given_;
  std::span<const ast::AstNode* const> nodes_;
};

// The variable is referenced more than once (locations: the references, snippet by snippet).
class VariableReferencedMoreThanOnce final : public MessageRecord<VariableReferencedMoreThanOnce> {
 public:
  KORVANE_MESSAGE_CLASS(VariableReferencedMoreThanOnce)
  VariableReferencedMoreThanOnce(const ast::NameIdentifier* variable,
                                 std::vector<location::TarnelLocation> locations)
      : variable(variable), places_(std::move(locations)) {}
  VariableReferencedMoreThanOnce(const ast::NameIdentifier* variable,
                                 std::span<const ast::AstNode* const> reads)
      : variable(variable), places_(reads) {}
  utils::Text message() const override;
  auto fields() const { return std::make_tuple(variable, locations()); }
  std::vector<location::TarnelLocation> locations() const { return places_.locations(); }
  const ast::NameIdentifier* const variable;

 private:
  const ReasonPlaces places_;
};

// The variable is referenced inside function literals nested in its scope.
class VariableReferencedInOtherScope final : public MessageRecord<VariableReferencedInOtherScope> {
 public:
  KORVANE_MESSAGE_CLASS(VariableReferencedInOtherScope)
  VariableReferencedInOtherScope(const ast::NameIdentifier* variable,
                                 std::vector<location::TarnelLocation> locations)
      : variable(variable), places_(std::move(locations)) {}
  VariableReferencedInOtherScope(const ast::NameIdentifier* variable,
                                 std::span<const ast::AstNode* const> literals)
      : variable(variable), places_(literals) {}
  utils::Text message() const override;
  auto fields() const { return std::make_tuple(variable, locations()); }
  std::vector<location::TarnelLocation> locations() const { return places_.locations(); }
  const ast::NameIdentifier* const variable;

 private:
  const ReasonPlaces places_;
};

// A module's variable can be reached from outside the module.
class VariableModuleOpenAccess final : public MessageRecord<VariableModuleOpenAccess> {
 public:
  KORVANE_MESSAGE_CLASS(VariableModuleOpenAccess)
  explicit VariableModuleOpenAccess(const ast::NameIdentifier* variable) : variable(variable) {}
  utils::Text message() const override { return formatMessage(piece(0), {variable->name}); }
  auto fields() const { return std::tie(variable); }
  const ast::NameIdentifier* const variable;
};

} // namespace korvane::parser
