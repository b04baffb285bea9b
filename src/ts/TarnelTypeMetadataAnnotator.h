// Turns a metadata schema attached to a written type with "<~" into metadata entries of the
// type's value. One annotator serves one schema and one annotate() call.
#pragma once

#include "ts/Metadata.h"
#include "ts/TarnelType.h"

namespace korvane::parser::ast {
class AstNode;
class SchemaNode;
} // namespace korvane::parser::ast

namespace korvane::ts {

class TarnelTypeReferenceResolver;

class TarnelTypeMetadataAnnotator {
 public:
  TarnelTypeMetadataAnnotator(const parser::ast::SchemaNode& schema, TarnelType* result,
                              const TarnelTypeReferenceResolver* typeReferenceResolver)
      : schema_(schema), result_(result), typeReferenceResolver_(typeReferenceResolver) {}

  // An empty schema marks the result's metadata present and empty; otherwise each property whose
  // name is a plain string appends one entry (in order, after what the result holds; conditions
  // are not read).
  void annotate();
  // The metadata value of one schema value node, at the node's location. Strings are decoded (a
  // malformed unicode escape keeps the text as written); other literals keep their text; arrays
  // and objects are built from their elements (an object element that is not a key-value pair is
  // skipped); a variable reference gives the fully qualified name it resolves to; anything else
  // is unknown.
  const MetadataValue* generateMetadataValue(const parser::ast::AstNode* node) const;

 private:
  const parser::ast::SchemaNode& schema_;
  TarnelType* result_;
  const TarnelTypeReferenceResolver* typeReferenceResolver_;
};

} // namespace korvane::ts
