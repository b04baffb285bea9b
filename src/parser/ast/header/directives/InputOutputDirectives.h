// The input and output directives and their parts: the two ways of naming a data format (a MIME
// type or a short format identifier, with their placeholders) and the name=value options.
#pragma once

#include <optional>

#include "parser/ErrorMessages.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/header/DirectiveNode.h"
#include "parser/ast/types/TarnelTypeNode.h"

namespace korvane::parser::ast {

// Either kind of format name; the grammar hands one to the directive builders, which sort it by
// kind.
class FormatExpression : public AstNode {
 public:
  static bool classof(const AstNode* n) {
    const Kind k = equalityKind(n->kind());
    return k == Kind::ContentType || k == Kind::DataFormatId;
  }

 protected:
  using AstNode::AstNode;
  void appendFieldNodes(std::vector<const AstNode*>&) const override {}
};

// A MIME type such as "application/json", trimmed. The text is copied into the arena that makes
// the node (a node made otherwise copies it into the thread's long-lived arena), so the node owns
// nothing and needs no destructor.
class ContentType : public FormatExpression {
 public:
  KORVANE_NODE_CLASS(ContentType)
  using TakesItsArena = void;
  ContentType(utils::Arena& arena, utils::TextView mime) : FormatExpression(KIND), mime(arena, mime) {}
  explicit ContentType(utils::TextView mime) : FormatExpression(KIND), mime(threadArena(), mime) {}

  utils::ArenaText mime;

 protected:
  // A placeholder's text: a constant, borrowed.
  ContentType(Kind kind, utils::ArenaText mime) : FormatExpression(kind), mime(mime) {}
  bool shallowEquals(const AstNode& other) const override {
    return mime == static_cast<const ContentType&>(other).mime;
  }
  size_t shallowHash() const override { return utils::hashText(mime); }
  void appendFieldStrings(std::vector<utils::Text>& out, int) const override { out.push_back(mime); }
};

// A short data-format identifier such as "json", trimmed.
class DataFormatId : public FormatExpression {
 public:
  KORVANE_NODE_CLASS(DataFormatId)
  explicit DataFormatId(utils::Text id) : FormatExpression(KIND), id(std::move(id)) {}

  utils::Text id;

 protected:
  DataFormatId(Kind kind, utils::Text id) : FormatExpression(kind), id(std::move(id)) {}
  bool shallowEquals(const AstNode& other) const override {
    return id == static_cast<const DataFormatId&>(other).id;
  }
  size_t shallowHash() const override { return utils::hashText(id); }
  void appendFieldStrings(std::vector<utils::Text>& out, int) const override { out.push_back(id); }
};

// Placeholders for a missing format: a content type "invalid/mime" and a data format "invalid".
// They compare, hash and print as the node they stand for; their text is the recovery rule's.
class MissingFormatDefinition final : public ContentType {
 public:
  KORVANE_NODE_CLASS(MissingFormatDefinition)
  explicit MissingFormatDefinition(utils::Text message)
      : ContentType(KIND, utils::ArenaText::borrowed(MessageText::MISSING_FORMAT_MIME)),
        literal_(std::move(message)) {}
  utils::TextView literalValue() const override { return literal_; }
  const utils::Text* errorMessage() const override { return &literal_; }

 private:
  utils::Text literal_;
};

class MissingDataFormatDefinition final : public DataFormatId {
 public:
  KORVANE_NODE_CLASS(MissingDataFormatDefinition)
  explicit MissingDataFormatDefinition(utils::Text message)
      : DataFormatId(KIND, utils::Text(MessageText::MISSING_DATA_FORMAT_ID)), literal_(std::move(message)) {}
  utils::TextView literalValue() const override { return literal_; }
  const utils::Text* errorMessage() const override { return &literal_; }

 private:
  utils::Text literal_;
};

class DirectiveOptionName final : public AstNode {
 public:
  KORVANE_NODE_CLASS(DirectiveOptionName)
  explicit DirectiveOptionName(utils::Text name) : AstNode(KIND), name(std::move(name)) {}

  utils::Text name;

 protected:
  bool shallowEquals(const AstNode& other) const override {
    return name == static_cast<const DirectiveOptionName&>(other).name;
  }
  size_t shallowHash() const override { return utils::hashText(name); }
  void appendFieldNodes(std::vector<const AstNode*>&) const override {}
  void appendFieldStrings(std::vector<utils::Text>& out, int) const override { out.push_back(name); }
};

// One reader or writer option, name=value.
class DirectiveOption final : public AstNode {
 public:
  KORVANE_NODE_CLASS(DirectiveOption)
  DirectiveOption(DirectiveOptionName* name, AstNode* value) : AstNode(KIND), name(name), value(value) {}

  void appendChildren(NodeList& out) const override {
    out.push_back(name);
    out.push_back(value);
  }

  DirectiveOptionName* name;
  AstNode* value; // a literal, or the placeholder of a missing "=" or value
};

using DirectiveOptions = std::optional<std::vector<DirectiveOption*>>;

// What the input and output directives share: format, options, type. The children list the
// content type first and the type after the options, whatever the source order.
class InputOutputDirective : public DirectiveNode {
 public:
  static bool classof(const AstNode* n) {
    return n->kind() == Kind::InputDirective || n->kind() == Kind::OutputDirective;
  }

  DataFormatId* dataFormat; // optional
  ContentType* mime;        // optional
  std::optional<NodeSeq<DirectiveOption>>
      options;           // absent when none were written; never an empty list from the grammar
  TarnelTypeNode* wtype; // optional: the type written after ":"

 protected:
  InputOutputDirective(utils::Arena& arena, Kind kind, DataFormatId* dataFormat, ContentType* mime,
                       std::optional<NodeSpan<DirectiveOption>> options, TarnelTypeNode* wtype,
                       NodeSpan<AnnotationNode> codeAnnotations)
      : DirectiveNode(kind, arena, codeAnnotations), dataFormat(dataFormat), mime(mime),
        options(options ? std::optional<NodeSeq<DirectiveOption>>(std::in_place, arena, *options)
                        : std::nullopt),
        wtype(wtype) {}
  bool sameShape(const InputOutputDirective& o) const {
    return (dataFormat == nullptr) == (o.dataFormat == nullptr) && (mime == nullptr) == (o.mime == nullptr) &&
           options.has_value() == o.options.has_value() &&
           (!options || options->size() == o.options->size()) && (wtype == nullptr) == (o.wtype == nullptr) &&
           sameAnnotationCount(o);
  }
  size_t shapeHash() const { return options ? options->size() + 1 : 0; }
  // dataFormat, mime, options..., wtype, annotations (constructor order; absent fields as null).
  void appendFormatFields(std::vector<const AstNode*>& out) const;
  void appendFormatStrings(std::vector<utils::Text>& out, int depth) const;
};

class InputDirective final : public InputOutputDirective {
 public:
  KORVANE_NODE_CLASS(InputDirective)
  InputDirective(utils::Arena& arena, NameIdentifier* variable, DataFormatId* dataFormat, ContentType* mime,
                 std::optional<NodeSpan<DirectiveOption>> options, TarnelTypeNode* wtype,
                 NodeSpan<AnnotationNode> codeAnnotations)
      : InputOutputDirective(arena, KIND, dataFormat, mime, options, wtype, codeAnnotations),
        variable(variable) {}

  utils::TextView name() const override { return u"input"; }
  // mime, variable, dataFormat, options..., wtype, annotations...
  void appendChildren(NodeList& out) const override;

  NameIdentifier* variable; // the input's name, or a placeholder name

 protected:
  bool shallowEquals(const AstNode& other) const override {
    return sameShape(static_cast<const InputDirective&>(other));
  }
  size_t shallowHash() const override { return shapeHash(); }
  void appendFieldNodes(std::vector<const AstNode*>& out) const override {
    out.push_back(variable);
    appendFormatFields(out);
  }
  void appendFieldStrings(std::vector<utils::Text>& out, int depth) const override {
    out.push_back(fieldString(variable, depth));
    appendFormatStrings(out, depth);
  }
};

class OutputDirective final : public InputOutputDirective {
 public:
  KORVANE_NODE_CLASS(OutputDirective)
  OutputDirective(utils::Arena& arena, DataFormatId* dataFormat, ContentType* mime,
                  std::optional<NodeSpan<DirectiveOption>> options, TarnelTypeNode* wtype,
                  NodeSpan<AnnotationNode> codeAnnotations)
      : InputOutputDirective(arena, KIND, dataFormat, mime, options, wtype, codeAnnotations) {}

  utils::TextView name() const override { return u"output"; }
  // mime, dataFormat, options..., wtype, annotations...
  void appendChildren(NodeList& out) const override;

 protected:
  bool shallowEquals(const AstNode& other) const override {
    return sameShape(static_cast<const OutputDirective&>(other));
  }
  size_t shallowHash() const override { return shapeHash(); }
  void appendFieldNodes(std::vector<const AstNode*>& out) const override { appendFormatFields(out); }
  void appendFieldStrings(std::vector<utils::Text>& out, int depth) const override {
    appendFormatStrings(out, depth);
  }
};

} // namespace korvane::parser::ast
