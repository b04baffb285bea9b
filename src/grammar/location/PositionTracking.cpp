// Node positions: a node-building rule pushes its start, matches, builds the node and then
// injects the location from that start to the cursor. Operators and selectors take their start
// from their first operand instead.
#include "parser/ast/AstNode.h"
#include "parser/ast/operators/OpNode.h"
#include "parser/ast/selectors/SelectorNodes.h"
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;
using parser::ast::AstNode;
using parser::location::Position;
using parser::location::TarnelLocation;

// A start position over this input waits on the stack as its offset (no allocation); any other
// position (one resolved from an unlocated operand) as a copy in the arena.
Value Grammar::positionValue(const Position& position) {
  if (position.type() == Position::Type::Indexed && position.input() == &input())
    return Value::integer(position.index());
  return Value::object(make<Position>(position));
}

Position Grammar::positionOf(const Value& value) const {
  if (value.kind() == Value::Kind::Int && !value.isOptional())
    return positionAt(static_cast<int32_t>(value.asInt()));
  return *value.asObject<Position>();
}

void Grammar::setLocationFrom(AstNode* node, const Position& start) {
  if (deferLocationObjects && start.type() == Position::Type::Indexed && start.input() == &input()) {
    node->setLocationOffsets(locationOrigin, start.index(), cursor());
    return;
  }
  node->setLocation(make<TarnelLocation>(start, positionAt(cursor()), resourceName));
}

void Grammar::locateFromOffsetAsObject(AstNode* node, int32_t start) {
  node->setLocation(make<TarnelLocation>(positionAt(start), positionAt(cursor()), resourceName));
}

// The cursor is a position over this input: it waits as its offset.
bool Grammar::pushPosition() {
  return rule(u"pushPosition", action([this] { return Value::integer(cursor()); }));
}

// A start that waits as an offset is over this input: with deferred locations the node takes the
// two offsets as they are, without a position made from the start.
bool Grammar::injectPosition() {
  return rule(u"injectPosition", peg::run([this](Value start, Value v) {
                AstNode* node = locatableNode(v, "injectPosition");
                if (start.kind() == Value::Kind::Int && !start.isOptional())
                  locateFromOffset(node, static_cast<int32_t>(start.asInt()));
                else
                  setLocationFrom(node, positionOf(start));
                return v;
              }));
}

// An operator node's first child is its first operand, read without collecting the children; a
// first child located by offsets over this input gives its start offset as it is.
AstNode* Grammar::doInjectBinaryPosition(AstNode* node) {
  const AstNode* first = nullptr;
  if (node->kind() == parser::ast::Kind::BinaryOpNode) {
    first = static_cast<const parser::ast::BinaryOpNode*>(node)->lhs;
  } else if (node->kind() == parser::ast::Kind::UnaryOpNode) {
    first = static_cast<const parser::ast::UnaryOpNode*>(node)->rhs;
  } else if (const auto* wrapper = parser::ast::dyn_cast<parser::ast::SelectorWrapperNode>(node)) {
    // A chain's modifier: its one child is the chain.
    first = wrapper->selector;
  } else {
    childrenScratch_.clear();
    node->appendChildren(childrenScratch_);
    if (childrenScratch_.empty())
      throw ValueTypeError("a node located from its first child has no children");
    first = childrenScratch_.front();
  }
  int32_t start = 0;
  int32_t end = 0;
  if (deferLocationObjects && first->locationOffsets(start, end) && first->offsetOrigin() == locationOrigin) {
    node->setLocationOffsets(locationOrigin, start, cursor());
    return node;
  }
  TarnelLocation scratch;
  setLocationFrom(node, first->peekLocation(scratch).startPosition);
  return node;
}

bool Grammar::injectBinaryPosition() {
  return rule(u"injectBinaryPosition", peg::run([this](Value v) {
                doInjectBinaryPosition(locatableNode(v, "injectBinaryPosition"));
                return v;
              }));
}

bool Grammar::injectUnaryPosition() {
  return rule(u"injectUnaryPosition", peg::run([this](Value v) {
                doInjectBinaryPosition(locatableNode(v, "injectUnaryPosition"));
                return v;
              }));
}

Position Grammar::resolveStartPosition(const AstNode* node) const {
  // The innermost pair of parentheses is the one that starts last.
  const parser::annotation::EnclosedMarkAnnotation* innermost = nullptr;
  for (const auto* mark : node->annotationsBy<parser::annotation::EnclosedMarkAnnotation>())
    if (innermost == nullptr ||
        mark->location.startPosition.index() > innermost->location.startPosition.index())
      innermost = mark;
  if (innermost != nullptr)
    return innermost->location.startPosition;
  TarnelLocation scratch;
  return node->peekLocation(scratch).startPosition;
}

} // namespace korvane::grammar
