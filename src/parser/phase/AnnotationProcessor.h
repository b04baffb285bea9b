// What gives a source annotation («@Labels(labels = ["a"])») its effect: a processor registered
// under the annotation's name in one of the parsing context's three tables (parsing, canonical and
// scope stage) runs on every usage that a stage's phase finds. A processor changes the tree only
// through the marks of the annotated node (appended with appendMark) and reports problems into the
// collector it is given. Processors hold no state: one object of each serves every compilation and
// every thread.
#pragma once

#include <vector>

#include "utils/Text.h"

namespace korvane::utils {
class Arena;
}
namespace korvane::parser {
class MessageCollector;
}
namespace korvane::parser::annotation {
class AstNodeAnnotation;
}
namespace korvane::parser::ast {
class AstNode;
class AnnotationNode;
class NameIdentifier;
} // namespace korvane::parser::ast
namespace korvane::scope {
class AstNavigator;
class ScopesNavigator;
} // namespace korvane::scope

namespace korvane::parser::phase {

class AnnotationProcessor {
 public:
  virtual ~AnnotationProcessor() = default;

  // `node` is the annotated node (the parent of `annotation` in the tree `astNavigator` describes);
  // `scopesNavigator` resolves names of that tree: null in the parsing stage, the provisional graph
  // in the canonical stage, the scope graph in the scope stage. Marks are made in `arena`, the
  // arena of the compilation that owns the tree.
  virtual void run(ast::AstNode& node, const scope::AstNavigator& astNavigator,
                   const scope::ScopesNavigator* scopesNavigator, MessageCollector& messageCollector,
                   const ast::AnnotationNode& annotation, utils::Arena& arena) const = 0;
};

// One stage's registrations: annotation name to processor, names compared by text and loader. A
// handful of entries, so a list searched in order. Keys are not copied: they must outlive every
// context the table is copied into (the registrations use process-wide constant names).
class AnnotationProcessorTable {
 public:
  struct Entry {
    const ast::NameIdentifier* name;
    const AnnotationProcessor* processor;
  };

  // Registers `processor` under `name`, replacing the entry of an equal name.
  void put(const ast::NameIdentifier& name, const AnnotationProcessor& processor);
  // The processor registered under the name (text and loader), or null.
  const AnnotationProcessor* find(const ast::NameIdentifier& name) const;
  // The processor registered under the name text without loader, or null.
  const AnnotationProcessor* find(utils::TextView name) const;

  bool empty() const { return entries().empty(); }
  size_t size() const { return entries().size(); }
  const std::vector<Entry>& entries() const { return lasting_ != nullptr ? *lasting_ : entries_; }

  // Starts as a copy of `lasting`, a table that lives as long as the process (the processors every
  // context starts with): its entries are read in place until the first put copies them.
  void startFrom(const AnnotationProcessorTable& lasting) {
    entries_.clear();
    lasting_ = &lasting.entries();
  }

 private:
  std::vector<Entry> entries_;
  const std::vector<Entry>* lasting_ = nullptr;
};

// The one way a phase appends a mark: never to a frozen node (a published module's tree, which
// every request shares). A frozen node is refused: a debug build stops on an assertion, a release
// build leaves the node as it is and answers false.
bool appendMark(ast::AstNode& node, const annotation::AstNodeAnnotation& mark);

} // namespace korvane::parser::phase
