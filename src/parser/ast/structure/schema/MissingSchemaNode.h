// The placeholder that error recovery leaves where `<~` is not followed by a schema. It is a schema
// without properties (and equals, hashes and prints as one); the recovery rule marks it injected.
#pragma once

#include "parser/ast/structure/schema/SchemaNode.h"

namespace korvane::parser::ast {

class MissingSchemaNode final : public SchemaNode {
 public:
  KORVANE_NODE_CLASS(MissingSchemaNode)
  static constexpr char16_t MESSAGE[] = u"Missing Schema";

  MissingSchemaNode() : SchemaNode(KIND, {}) {}
  utils::TextView literalValue() const override { return MESSAGE; }
  const utils::Text* errorMessage() const override;
};

}  // namespace korvane::parser::ast
