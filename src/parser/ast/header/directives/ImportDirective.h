// The import directive: a whole module (optionally under an alias), listed names of a module, or
// every name of a module ("*").
#pragma once

#include <optional>

#include "parser/ast/NameIdentifier.h"
#include "parser/ast/header/DirectiveNode.h"

namespace korvane::utils {
class Arena;
}

namespace korvane::parser::ast {

// One imported name with its optional alias: the module of a directive, or one listed name.
class ImportedElement final : public ContainerAstNode {
 public:
  KORVANE_NODE_CLASS(ImportedElement)
  ImportedElement(NameIdentifier* elementName, NameIdentifier* alias)
      : ContainerAstNode(KIND), elementName(elementName), alias(alias) {}

  // The name the importing code knows the element by: the alias node itself, else a new name of
  // the last "::" segment of elementName, without loader and location (made anew on each call).
  NameIdentifier* aliasOrLocalName(utils::Arena& arena) const;

  void appendChildren(NodeList& out) const override {
    out.push_back(elementName);
    pushOpt(out, alias);
  }

  NameIdentifier* elementName; // "*" stands for every declaration of the module
  NameIdentifier* alias;       // optional: the name written after `as`

 protected:
  bool shallowEquals(const AstNode& other) const override {
    return (alias == nullptr) == (static_cast<const ImportedElement&>(other).alias == nullptr);
  }
  void appendFieldNodes(std::vector<const AstNode*>& out) const override {
    out.push_back(elementName);
    out.push_back(alias);
  }
};

// The names listed before `from`; empty in the whole-module forms. Not a container: a list
// without a location of its own reads as the unknown location.
class ImportedElements final : public AstNode {
 public:
  KORVANE_NODE_CLASS(ImportedElements)
  using TakesItsArena = void;
  ImportedElements(utils::Arena& arena, NodeSpan<ImportedElement> elements)
      : AstNode(KIND), elements(arena, elements) {}

  void appendChildren(NodeList& out) const override { pushAll(out, elements); }

  NodeSeq<ImportedElement> elements;

 protected:
  bool shallowEquals(const AstNode& other) const override {
    return elements.size() == static_cast<const ImportedElements&>(other).elements.size();
  }
  size_t shallowHash() const override { return elements.size(); }
  void appendFieldStrings(std::vector<utils::Text>& out, int depth) const override {
    out.push_back(listFieldString(elements, depth));
  }
};

class ImportDirective final : public DirectiveNode {
 public:
  KORVANE_NODE_CLASS(ImportDirective)
  ImportDirective(utils::Arena& arena, ImportedElement* importedModule, ImportedElements* subElements,
                  NodeSpan<AnnotationNode> codeAnnotations)
      : DirectiveNode(KIND, arena, codeAnnotations), importedModule(importedModule),
        subElements(subElements) {}

  utils::TextView name() const override { return u"import"; }
  // The list node is a child even when it is empty.
  void appendChildren(NodeList& out) const override {
    out.push_back(importedModule);
    out.push_back(subElements);
    appendAnnotations(out);
  }

  ImportedElement* importedModule; // the module's fully qualified name, with its alias if any
  ImportedElements* subElements;   // the listed names

 protected:
  bool shallowEquals(const AstNode& other) const override {
    return sameAnnotationCount(static_cast<const ImportDirective&>(other));
  }
  void appendFieldStrings(std::vector<utils::Text>& out, int depth) const override {
    out.push_back(fieldString(importedModule, depth));
    out.push_back(fieldString(subElements, depth));
    appendAnnotationsString(out, depth);
  }
};

} // namespace korvane::parser::ast
