/*
 * Fills and searches a stage's list of processors, and appends marks to nodes that may still
 * change. Lookups go through entries(), which reads either the table's own list or the lasting
 * one, so put has to switch to its own copy before it edits; the lasting table is never altered
 * through this one.
 */
#include "parser/phase/AnnotationProcessor.h"

#include <cassert>

#include "parser/ast/NameIdentifier.h"

namespace korvane::parser::phase {

void AnnotationProcessorTable::put(const ast::NameIdentifier& name, const AnnotationProcessor& processor) {
  if (lasting_ != nullptr) {
    entries_ = *lasting_;
    lasting_ = nullptr;
  }
  for (Entry& entry : entries_) {
    // Replacing in place keeps one entry per name and loader, so a lookup can stop at its first
    // hit.
    if (entry.name->name == name.name && entry.name->loader == name.loader) {
      entry = {&name, &processor};
      return;
    }
  }
  entries_.push_back({&name, &processor});
}

const AnnotationProcessor* AnnotationProcessorTable::find(const ast::NameIdentifier& name) const {
  for (const Entry& entry : entries())
    if (entry.name->name == name.name && entry.name->loader == name.loader)
      return entry.processor;
  return nullptr;
}

const AnnotationProcessor* AnnotationProcessorTable::find(utils::TextView name) const {
  // An entry registered with a loader is passed over here even when its text matches.
  for (const Entry& entry : entries())
    if (!entry.name->loader && entry.name->name == name)
      return entry.processor;
  return nullptr;
}

bool appendMark(ast::AstNode& node, const annotation::AstNodeAnnotation& mark) {
  assert(!node.isFrozen() && "a phase appended a mark to a node of a published module tree");
  if (node.isFrozen())
    return false;
  node.annotate(&mark);
  return true;
}

} // namespace korvane::parser::phase
