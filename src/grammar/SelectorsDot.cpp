// The selectors after the "." of a chain: a field name, ".*name", ".@name", ".@*name" / ".*@name",
// ".@", ".^name", ".^", ".#", ".&name" and the descendants "..", alone or with a child selector.
// Six of them also serve inside square brackets. Binary selector nodes get their location from
// the chain rule once complete; the unary ones locate themselves at once.
#include "parser/ast/operators/OpNode.h"
#include "grammar/GrammarRules.h"
#include "grammar/RuleParts.h"

namespace korvane::grammar {

using namespace peg;
using namespace parser::ast;

namespace {
// Handed to missingSelectorName by valueSelector only; the variant used after ".." has no
// placeholder and so no use for it.
constexpr utils::TextView MISSING_FIELD_NAME = u"Missing Field Name for Selector Expression.";
} // namespace

// ---- node actions ----

// ---- rules ----

#define BINARY_SELECTOR(create) action([this](AstNode* chain, AstNode* rhs) { return create(chain, rhs); })
// Needs just the chain on the value stack and replaces it with the new node. It expands to one
// seq, so it fits as a single element of an outer seq.
#define UNARY_SELECTOR(create)                                                                               \
  seq(action([this](AstNode* chain) { return create(chain); }), CALL(injectUnaryPosition))

// Comes last wherever it shares a choice, because its second branch stands in for a missing name.
// plainDotStep builds the same node without running this rule, so a change to the action must be
// made there too.
bool Grammar::valueSelector() {
  return rule(u"Value Selector e.g `payload.fieldName`",
              seq(firstOf(CALL(fieldName), CALL_WITH(missingSelectorName, MISSING_FIELD_NAME)),
                  BINARY_SELECTOR(createValueSelectorNode)));
}

// Fails where no name can be read, which lets the optional in descendantsSelector give up the
// child and keep the chain.
bool Grammar::valueSelectorWithoutRecovery() {
  return rule(u"Value Selector e.g `payload.fieldName`",
              seq(CALL(fieldName), BINARY_SELECTOR(createValueSelectorNode)));
}

// In ".*@id" this is tried first and reads the star; the attribute form gets its turn only once
// fieldName refuses the "@".
bool Grammar::arrayValueSelector() {
  return rule(u"MultiValue Selector e.g `payload.*fieldName`",
              seq(CALL(starToken), CALL(fieldName), BINARY_SELECTOR(createArrayValueSelectorNode)));
}

// The look-ahead matters inside brackets, where this rule is tried before arrayAttributeSelector:
// "@*id" must fail here to reach it.
bool Grammar::attributeSelector() {
  return rule(u"Attribute Value Selector e.g `payload.@attributeName`",
              seq(ch(u'@'), notPredicate(ch(u'*')), CALL(attributeName),
                  BINARY_SELECTOR(createAttributeSelectorNode)));
}

// Both characters stand before the cut's second part, so "@id" mismatches at the star and
// attributeSelector can still be tried.
bool Grammar::arrayAttributeSelector() {
  return rule(u"MultiValue Attribute Selector e.g `payload.@*attributeName`",
              seq(cut(seq(ch(u'@'), ch(u'*')), CALL(attributeName)),
                  BINARY_SELECTOR(createArrayAttributeSelectorNode)));
}

// Builds the same node as arrayAttributeSelector, so ".*@id" and ".@*id" differ only in spelling.
bool Grammar::arrayAttributeSelectorAlternative() {
  return rule(u"MultiValue Attribute Selector e.g `payload.*@attributeName`",
              seq(cut(seq(ch(u'*'), ch(u'@')), CALL(attributeName)),
                  BINARY_SELECTOR(createArrayAttributeSelectorNode)));
}

// Must follow the named forms in a choice: tried earlier, it would match the "@" of ".@id" and
// leave "id" unread.
bool Grammar::allAttributeSelector() {
  return rule(u"All Attribute Selector e.g `payload.@`",
              seq(ch(u'@'), UNARY_SELECTOR(createAllAttributeSelectorNode)));
}

bool Grammar::schemaSelector() {
  return rule(u"Metadata Selector e.g `payload.^metadataFieldName`",
              seq(ch(u'^'), CALL(attributeName), BINARY_SELECTOR(createSchemaSelectorNode)));
}

// Reads the "^" again after schemaSelector has failed for want of a name, hence its place behind
// it.
bool Grammar::allSchemaSelector() {
  return rule(u"All Metadata Selector e.g `payload.^`",
              seq(ch(u'^'), UNARY_SELECTOR(createAllSchemaSelectorNode)));
}

bool Grammar::namespaceSelector() {
  return rule(u"Namespace Selector e.g `payload.#`",
              seq(ch(u'#'), UNARY_SELECTOR(createNamespaceSelectorNode)));
}

// Blanks may follow the "&", as in ".& name". The bracket form objectKeyDynamicSelector creates
// the same node from an expression.
bool Grammar::objectKeyFilter() {
  return rule(u"Object Key Pair Selector e.g `payload.&fieldName`",
              seq(ch(u'&'), CALL(ws), CALL(fieldName), BINARY_SELECTOR(createObjectKeyFilterNode)));
}

// In "a..b" dotSelector has read the first dot. The second wraps "a" in a descendants node, which
// then becomes the left operand of "b".
bool Grammar::descendantsSelector() {
  return rule(u"Descendant Selector e.g `payload..fieldName`",
              seq(CALL(standaloneDescendantsSelector), optional(CALL(descendantChildSelector))));
}

bool Grammar::standaloneDescendantsSelector() {
  return rule(u"standaloneDescendantsSelector", seq(ch(u'.'), UNARY_SELECTOR(createDescendantsSelectorNode)));
}

// The selector right after "..": no child form starts with ".", and a missing name is no
// placeholder here (the descendants node then stands alone).
bool Grammar::descendantChildSelector() {
  // Runs after the child node is built and takes it from the stack. The bracket case goes without
  // this mark, having only the one baseBracketSelector sets.
  auto mark = action([this](AstNode* selector) { return markDescendantIncludeThisSelector(selector); });
  return rule(
      u"Selector Identifier",
      onChar(on(u"#", seq(CALL(namespaceSelector), mark)), on(u"&", seq(CALL(objectKeyFilter), mark)),
             on(u"@", seq(firstOf(CALL(arrayAttributeSelector), CALL(attributeSelector),
                                  CALL(allAttributeSelector)),
                          mark)),
             on(u"[", CALL(bracketSelector)),
             on(u"^", seq(firstOf(CALL(schemaSelector), CALL(allSchemaSelector)), mark)),
             otherwise(seq(firstOf(CALL(arrayValueSelector), CALL(valueSelectorWithoutRecovery)), mark))));
}

#undef BINARY_SELECTOR
#undef UNARY_SELECTOR

} // namespace korvane::grammar
