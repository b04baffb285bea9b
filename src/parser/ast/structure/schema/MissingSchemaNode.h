// The placeholder that error recovery leaves where `<~` is not followed by a schema. It is a schema
// without properties (and equals, hashes and prints as one); the recovery rule marks it injected.
#pragma once

#include "parser/ErrorMessages.h"
#include "parser/ast/structure/schema/SchemaNode.h"

namespace korvane::parser::ast {

class MissingSchemaNode final : public SchemaNode {
 public:
  KORVANE_NODE_CLASS(MissingSchemaNode)

  MissingSchemaNode() : SchemaNode(KIND) {}
  utils::TextView literalValue() const override { return MessageText::MISSING_SCHEMA; }
  const utils::Text* errorMessage() const override;
};

} // namespace korvane::parser::ast
