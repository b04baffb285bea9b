/*
 * Compares, hashes and prints references and joins their qualified names; equality and hash read
 * the same three fields, so equal references hash alike.
 */
#include "scope/Reference.h"

#include <functional>

#include "parser/ast/NameIdentifier.h"
#include "scope/ScopeContext.h"
#include "scope/VariableScope.h"

namespace korvane::scope {

using parser::ast::NameIdentifier;

namespace {

bool sameName(const NameIdentifier* a, const NameIdentifier* b) {
  // With a null on either side, the names match only if both are null.
  if (a == nullptr || b == nullptr)
    return a == b;
  return a->name == b->name && a->loader == b->loader;
}

size_t nameHash(const NameIdentifier* n) {
  return n == nullptr ? 0x51
                      : utils::hashCombine(utils::hashText(n->name), parser::ast::hashOptText(n->loader));
}

} // namespace

utils::Text Reference::fqnReferenceName() const {
  utils::Text name;
  writeFqnReferenceName(name);
  return name;
}

void Reference::writeFqnReferenceName(utils::Text& into) const {
  // The scope is dereferenced only when there is no module source; the declared name must be
  // non-null either way.
  const NameIdentifier& module =
      moduleSource != nullptr ? *moduleSource : scope->parsingContext().nameIdentifier();
  const utils::TextView separator = NameIdentifier::SEPARATOR;
  into.clear();
  // For zr::Core and upper this reserves 8 + 2 + 5 = 15, so the appends need not grow the block.
  into.reserve(module.name.size() + separator.size() + referencedNode->name.size());
  into.append(module.name.view()).append(separator).append(referencedNode->name.view());
}

bool Reference::operator==(const Reference& other) const {
  return sameName(referencedNode, other.referencedNode) && scope == other.scope &&
         sameName(moduleSource, other.moduleSource);
}

size_t Reference::hash() const {
  size_t h = nameHash(referencedNode);
  // Hashes the scope's address, matching the pointer comparison in operator==.
  h = utils::hashCombine(h, std::hash<const VariableScope*>()(scope));
  return utils::hashCombine(h, nameHash(moduleSource));
}

utils::Text Reference::toString() const {
  return u"Reference(" + referencedNode->name + u"," + scope->toString() + u"," +
         (moduleSource != nullptr ? moduleSource->name : utils::Text(u"None")) + u")";
}

} // namespace korvane::scope
