// The node-building actions of the expression rules: one small function per node a rule builds.
// An action only allocates its node from the values the rule popped; the rule locates the node
// afterwards. Operator actions return the node's start (where its left operand starts) before the
// node, for injectPosition.
#include "parser/annotation/Marks.h"
#include "parser/ast/annotation/AnnotationNode.h"
#include "parser/ast/CommentNode.h"
#include "parser/ast/conditional/IfNode.h"
#include "parser/ast/functions/DoBlockNode.h"
#include "parser/ast/functions/FunctionCallNode.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/logical/LogicalNodes.h"
#include "parser/ast/operators/OpNode.h"
#include "parser/ast/patterns/PatternNodes.h"
#include "parser/ast/selectors/SelectorNodes.h"
#include "parser/ast/structure/ArrayNode.h"
#include "parser/ast/structure/ObjectNode.h"
#include "parser/ast/structure/StringNodes.h"
#include "parser/ast/updates/UpdateNodes.h"
#include "parser/ast/variables/VariableReferenceNode.h"
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace parser::ast;
using parser::annotation::BooleanNotTypeAnnotation;
using parser::annotation::EnclosedMarkAnnotation;
using parser::annotation::InjectedNodeAnnotation;
using parser::annotation::NotType;
using parser::location::Position;
using parser::location::TarnelLocation;

namespace {
// A left operand without parentheses, located by offsets over this input, starts at its start
// offset.
Grammar::StartAndNode startingAtLeftOperand(Grammar& g, AstNode* lhs, AstNode* node) {
  // Filled by locationOffsets; the end is required by the call but not used.
  int32_t start = 0;
  int32_t end = 0;
  // An offset means something only in the input it was counted in, hence the origin check. A
  // parenthesised operand keeps the location of its inside: in "(a) + b" the node a starts at 1,
  // which would leave out the "(" at 0, so such operands take the slower way below. An integer
  // start lets plainBinarySubRule locate the node straight from the offset, without building a
  // position first.
  if (lhs->locationOffsets(start, end) && lhs->offsetOrigin() == g.locationOrigin &&
      !lhs->hasAnnotation<EnclosedMarkAnnotation>())
    return {peg::Value::integer(start), node};
  // Here the start is a position value and not an integer, which is how the code that locates the
  // node tells the two cases apart.
  return {g.positionValue(g.resolveStartPosition(lhs)), node};
}
} // namespace

// ---- postfix forms ----

Grammar::StartAndNode Grammar::createPatternsMatchNode(AstNode* lhs, PatternExpressionsNode* patterns) {
  // The left operand was on the stack before the match keyword was read, so the node starts there
  // and not at the keyword.
  return startingAtLeftOperand(*this, lhs, make<PatternMatcherNode>(lhs, patterns));
}

Grammar::StartAndNode Grammar::createUpdateNode(AstNode* expression, UpdateExpressionsNode* matchers) {
  return startingAtLeftOperand(*this, expression, make<UpdateNode>(expression, matchers));
}

Grammar::StartAndNode Grammar::createDefaultNode(AstNode* lhs, AstNode* rhs) {
  return startingAtLeftOperand(*this, lhs, make<DefaultNode>(lhs, rhs));
}

Grammar::StartAndNode Grammar::createMetadataInjectorNode(AstNode* lhs, AstNode* rhs) {
  return startingAtLeftOperand(*this, lhs, make<BinaryOpNode>(MetadataInjectorOpId, lhs, rhs));
}

// Turns «lhs name rhs» into an ordinary call: "a ++ b" becomes a call of "++" with the arguments a
// and b, in that order. Absent type arguments are passed on as null.
Grammar::StartAndNode Grammar::createBinaryNode(AstNode* lhs, VariableReferenceNode* function,
                                                std::optional<AstNode*> typeParameters, AstNode* rhs) {
  auto* args = make<FunctionCallParametersNode>(NodeList{lhs, rhs});
  auto* call = make<FunctionCallNode>(function, args, typeParameters.value_or(nullptr));
  // Without this mark the tree would not tell the infix spelling from a call written with
  // parentheses.
  call->annotate(make<parser::annotation::InfixNotationFunctionCallAnnotation>());
  // Takes the semantic start of the left operand directly, so the start is a position value here
  // even where the other operators would pass an offset.
  return {positionValue(lhs->semanticStartPosition()), call};
}

// ---- binary operators ----

Grammar::StartAndNode Grammar::createOrNode(AstNode* lhs, AstNode* rhs) {
  // `or` and `and` have node classes of their own instead of an operator id. "a or b or c" calls
  // this twice, first with a and b, then with that node and c, which gives the left-nested tree.
  return startingAtLeftOperand(*this, lhs, make<OrNode>(lhs, rhs));
}
Grammar::StartAndNode Grammar::createAndNode(AstNode* lhs, AstNode* rhs) {
  return startingAtLeftOperand(*this, lhs, make<AndNode>(lhs, rhs));
}

// Defines an action that differs from its siblings only in the operator id. The signature has to
// stay (lhs, rhs), since KORVANE_BINARY_SUB_RULE calls each action with the two popped operands in
// source order.
#define KORVANE_BINARY_ACTION(action, identity)                                                              \
  Grammar::StartAndNode Grammar::action(AstNode* lhs, AstNode* rhs) {                                        \
    return startingAtLeftOperand(*this, lhs, make<BinaryOpNode>(identity, lhs, rhs));                        \
  }
// In "a - b - c" the inner node starts at offset 0, where a does; as the left operand of the
// second "-" it hands on that 0, so the outer node covers the whole chain. For `is` and `as` the
// right operand is a type or the placeholder for one.
KORVANE_BINARY_ACTION(createEqNode, EqOpId)
KORVANE_BINARY_ACTION(createNotEqNode, NotEqOpId)
KORVANE_BINARY_ACTION(createSimilarNode, SimilarOpId)
KORVANE_BINARY_ACTION(createGreaterThanNode, GreaterThanOpId)
KORVANE_BINARY_ACTION(createLessThanNode, LessThanOpId)
KORVANE_BINARY_ACTION(createLessOrEqualThanNode, LessOrEqualThanOpId)
KORVANE_BINARY_ACTION(createGreaterOrEqualThanNode, GreaterOrEqualThanOpId)
KORVANE_BINARY_ACTION(createIsNode, IsOpId)
KORVANE_BINARY_ACTION(createAdditionNode, AdditionOpId)
KORVANE_BINARY_ACTION(createSubtractionNode, SubtractionOpId)
KORVANE_BINARY_ACTION(createRightShiftNode, RightShiftOpId)
KORVANE_BINARY_ACTION(createLeftShiftNode, LeftShiftOpId)
KORVANE_BINARY_ACTION(createMultiplicationNode, MultiplicationOpId)
KORVANE_BINARY_ACTION(createDivisionNode, DivisionOpId)
KORVANE_BINARY_ACTION(createAsNode, AsOpId)
#undef KORVANE_BINARY_ACTION

// ---- unary forms ----

UnaryOpNode* Grammar::createNotNode(AstNode* operand) {
  // Both spellings of negation build the same operator; the mark alone keeps which one was
  // written. The word form takes a whole or-level operand: "not a and b" negates the conjunction.
  auto* node = make<UnaryOpNode>(NotOpId, operand);
  node->annotateShared(booleanNotMark(NotType::Word));
  return node;
}

// The operand is one primary value here, so "!a and b" becomes an `and` whose left side is the
// negation.
UnaryOpNode* Grammar::createExclamationNotNode(AstNode* operand) {
  auto* node = make<UnaryOpNode>(NotOpId, operand);
  node->annotateShared(booleanNotMark(NotType::Exclamation));
  return node;
}

// The operand is a whole or-level expression, so "-a + b" is the minus of a sum. A number directly
// after the sign does not come here, as unaryMinusExpr refuses it.
UnaryOpNode* Grammar::createMinusNode(AstNode* operand) {
  return make<UnaryOpNode>(MinusOpId, operand);
}

UndefinedExpressionNode* Grammar::createUndefinedExpression() {
  return make<UndefinedExpressionNode>();
}

// Adds the mark to the node itself and leaves the node's location alone; no wrapper node is made.
// The mark runs from the pushed start to the cursor, so this has to run right after the closing
// parenthesis is read. In "((a))" the same node gets two marks, the inner pair's first.
AstNode* Grammar::markEnclosedNode(const peg::Value& start, AstNode* node) {
  node->annotate(
      make<EnclosedMarkAnnotation>(TarnelLocation(positionOf(start), positionAt(cursor()), resourceName)));
  return node;
}

// Returns the node it was given, so negatedExpr can build and mark in one action.
AstNode* Grammar::markDeprecatedNode(AstNode* node, utils::TextView since) {
  node->annotate(make<parser::annotation::DeprecatedAnnotation>(utils::Text(since)));
  return node;
}

// ---- control forms ----

IfNode* Grammar::createIfNode(AstNode* condition, AstNode* body, AstNode* elseExpr) {
  // The values arrive in source order, condition first, while the node's constructor takes the
  // body first. All three have the same type, so swapping them would compile and silently exchange
  // condition and body.
  return make<IfNode>(body, condition, elseExpr);
}

// The same reordering as in createIfNode.
UnlessNode* Grammar::createUnlessNode(AstNode* condition, AstNode* body, AstNode* elseExpr) {
  return make<UnlessNode>(body, condition, elseExpr);
}

DoBlockNode* Grammar::createDoBlockNode(HeaderNode* header, AstNode* body) {
  return make<DoBlockNode>(header, body);
}

// The assignments get a list node of their own, so the using node has two children-like parts: the
// list and the body.
UsingNode* Grammar::createUsingNode(std::vector<UsingVariableAssignment*> assignments, AstNode* body) {
  return make<UsingNode>(make<UsingVariableAssignments>(std::move(assignments)), body);
}

// ---- selectors ----

BinaryOpNode* Grammar::createValueSelectorNode(AstNode* value, AstNode* key) {
  // In the two-operand selectors the selected value is the left operand and the key, name or
  // condition is the right one.
  return make<BinaryOpNode>(ValueSelectorOpId, value, key);
}
BinaryOpNode* Grammar::createArrayValueSelectorNode(AstNode* value, AstNode* key) {
  return make<BinaryOpNode>(MultiValueSelectorOpId, value, key);
}
// Shares its operator id with createArrayValueSelectorNode, so the id alone does not tell the two
// forms apart.
BinaryOpNode* Grammar::createDynamicArrayValueSelectorNode(AstNode* value, AstNode* key) {
  return make<BinaryOpNode>(MultiValueSelectorOpId, value, key);
}
BinaryOpNode* Grammar::createAttributeSelectorNode(AstNode* value, AstNode* name) {
  return make<BinaryOpNode>(AttributeValueSelectorOpId, value, name);
}
BinaryOpNode* Grammar::createArrayAttributeSelectorNode(AstNode* value, AstNode* name) {
  return make<BinaryOpNode>(MultiAttributeValueSelectorOpId, value, name);
}
BinaryOpNode* Grammar::createSchemaSelectorNode(AstNode* value, AstNode* name) {
  return make<BinaryOpNode>(SchemaValueSelectorOpId, value, name);
}
BinaryOpNode* Grammar::createObjectKeyFilterNode(AstNode* value, AstNode* key) {
  return make<BinaryOpNode>(ObjectKeyValueSelectorOpId, value, key);
}
BinaryOpNode* Grammar::createDynamicSelectorNode(AstNode* value, AstNode* expression) {
  return make<BinaryOpNode>(DynamicSelectorOpId, value, expression);
}
// The condition has to be wrapped in a function before it gets here; a bare expression does not
// fit the parameter type.
BinaryOpNode* Grammar::createFilterSelectorNode(AstNode* value, FunctionNode* condition) {
  return make<BinaryOpNode>(FilterSelectorOpId, value, condition);
}
// This selector and the three after it carry no key or name, hence a unary node over the selected
// value.
UnaryOpNode* Grammar::createDescendantsSelectorNode(AstNode* value) {
  return make<UnaryOpNode>(DescendantsSelectorOpId, value);
}
UnaryOpNode* Grammar::createAllAttributeSelectorNode(AstNode* value) {
  return make<UnaryOpNode>(AllAttributesSelectorOpId, value);
}
UnaryOpNode* Grammar::createAllSchemaSelectorNode(AstNode* value) {
  return make<UnaryOpNode>(AllSchemaSelectorOpId, value);
}
UnaryOpNode* Grammar::createNamespaceSelectorNode(AstNode* value) {
  return make<UnaryOpNode>(NamespaceSelectorOpId, value);
}
// Wraps the selector chain built so far as a whole, instead of marking a single step of it.
NullSafeNode* Grammar::createNullSafeNode(AstNode* chain) {
  return make<NullSafeNode>(chain);
}
NullUnSafeNode* Grammar::createNullUnSafeNode(AstNode* chain) {
  return make<NullUnSafeNode>(chain);
}
ExistsSelectorNode* Grammar::createExistsSelectorNode(AstNode* chain) {
  return make<ExistsSelectorNode>(chain);
}

// Marks in place and returns the same node, so a rule can apply it to whichever selector it has
// just built.
AstNode* Grammar::markBracketSelector(AstNode* selector) {
  selector->annotateShared(parser::annotation::bracketSelectorMark());
  return selector;
}

// The mark goes on the first child, the value being selected from, and not on the node passed in;
// code that looks for it has to look there.
AstNode* Grammar::markDescendantIncludeThisSelector(AstNode* node) {
  const NodeList children = node->children();
  // front() on an empty list would be undefined behaviour, so a node without children raises an
  // error instead.
  if (children.empty())
    throw peg::ValueTypeError("the descendants mark needs a node with a child");
  children.front()->annotate(make<parser::annotation::DescendantsIncludeThisAnnotation>());
  return node;
}

// ---- variables ----

VariableReferenceNode* Grammar::createVariableReferenceNode(NameIdentifier* name) {
  return make<VariableReferenceNode>(name);
}

UsingVariableAssignment* Grammar::createVariableAssignmentNode(NameIdentifier* name, AstNode* value) {
  return make<UsingVariableAssignment>(name, value);
}

// Prefix segments a and b with the name c give the elements a, b, c; the loader stays apart from
// them.
NameIdentifier* Grammar::createFullQualifiedNameIdentifier(std::optional<utils::TextView> loader,
                                                           const std::vector<utils::TextView>& prefix,
                                                           utils::TextView name) {
  // A name of one segment is made from its text, without joining the segments first.
  if (prefix.empty())
    return make<NameIdentifier>(name, loader);
  // A member buffer reused between calls to save an allocation. assign drops what the previous
  // name left, and the views in it are meant for this call only.
  segmentsScratch_.assign(prefix.begin(), prefix.end());
  segmentsScratch_.push_back(name);
  // An absent loader stays absent and does not turn into an empty text.
  std::optional<utils::Text> loaderText;
  if (loader)
    loaderText.emplace(*loader);
  return NameIdentifier::fromElements(arena(), segmentsScratch_, std::move(loaderText));
}

FunctionParameter* Grammar::createFunctionParameter(std::vector<AstNode*> annotations, NameIdentifier* name,
                                                    std::optional<AstNode*> type,
                                                    std::optional<AstNode*> defaultValue) {
  // The rule collects annotations as plain nodes; each is narrowed to the type the parameter node
  // stores, in source order.
  std::vector<AnnotationNode*> codeAnnotations;
  codeAnnotations.reserve(annotations.size());
  for (AstNode* a : annotations)
    codeAnnotations.push_back(cast<AnnotationNode>(a));
  // The constructor takes the default value before the type, the reverse of this function's own
  // order. Both are node pointers, so the compiler would not notice an exchange; null stands for a
  // part that was not written.
  return make<FunctionParameter>(name, defaultValue.value_or(nullptr), type.value_or(nullptr),
                                 std::move(codeAnnotations));
}

FunctionParameters* Grammar::createFunctionParameters(std::vector<FunctionParameter*> parameters,
                                                      std::optional<FunctionParameter*> trailing) {
  // The last parameter may arrive apart from the list: a and b with a trailing c give a, b, c.
  // Without one the list stays as it is, even when empty.
  if (trailing)
    parameters.push_back(*trailing);
  return make<FunctionParameters>(std::move(parameters));
}

// ---- functions ----

FunctionNode* Grammar::createFunctionNode(std::optional<AstNode*> typeParameterList,
                                          FunctionParameters* params, std::optional<AstNode*> returnType,
                                          AstNode* body) {
  // The optional parts go last and in reverse: return type, then type parameters, each null when
  // absent.
  return make<FunctionNode>(params, body, returnType.value_or(nullptr), typeParameterList.value_or(nullptr));
}

FunctionCallParametersNode* Grammar::createFunctionCallParametersNode(NodeList args,
                                                                      std::optional<AstNode*> trailing) {
  if (trailing)
    args.push_back(*trailing);
  return make<FunctionCallParametersNode>(std::move(args));
}

// The same result as the overload above, but read straight from the popped values, so a short
// argument list needs no NodeList on the way.
FunctionCallParametersNode* Grammar::createFunctionCallParametersNode(const peg::ValueList& args,
                                                                      std::optional<AstNode*> trailing) {
  // Calls of up to eight arguments are gathered on the stack. Seven arguments and a trailing one
  // make n = 8 and still fit; n = 9 goes to the heap.
  constexpr size_t kInline = 8;
  const size_t n = args.size() + (trailing ? 1 : 0);
  // Left uninitialised: the loop and the trailing argument fill exactly the first n entries, and
  // no others are read.
  AstNode* inlineNodes[kInline];
  NodeList many;
  AstNode** nodes = inlineNodes;
  if (n > kInline) {
    // Sized before its data pointer is taken and not resized later, so the pointer stays valid.
    many.resize(n);
    nodes = many.data();
  }
  for (uint32_t i = 0; i < args.size(); ++i)
    nodes[i] = args[i].as<AstNode*>();
  // Index args.size() is the last of the n slots, as n counted the trailing argument.
  if (trailing)
    nodes[args.size()] = *trailing;
  // The span points into this function's locals, so it must not be kept beyond this call.
  return make<FunctionCallParametersNode>(NodeSpan<>(nodes, n));
}

// Rewrites a tagged string as a call of the tag with two arrays, the text pieces and the
// expressions. As long as no two text pieces are adjacent in the string, there is one piece more
// than there are expressions, so piece i stands before expression i and the last piece ends the
// string.
Grammar::StartAndNode Grammar::createCustomInterpolationNode(AstNode* tag, StringInterpolationNode* string) {
  const TarnelLocation& whole = string->location();
  // Every filler and an empty expression array sit at the end of the string, zero wide.
  const auto* end = make<TarnelLocation>(whole.endPosition, whole.endPosition, whole.resourceName);
  // Makes a new empty string node on each call, so no node appears twice in the tree; the fillers
  // share just the location.
  auto filler = [&] {
    StringNode* node = EmptyStringNode::create(arena());
    node->setLocation(end);
    return node;
  };
  NodeList pieces;
  NodeList expressions;
  // An empty string still passes one empty piece, with no expressions.
  if (string->elements.empty()) {
    pieces.push_back(filler());
  } else {
    // Whether the last element was text. It starts false so that a string opening with an
    // expression gets a filler first. Two expressions x and y in a row give the pieces filler,
    // filler, filler and the expressions x, y; the text "a" followed by x gives "a", filler and x.
    bool afterPiece = false;
    for (AstNode* element : string->elements) {
      const bool piece = !element->hasAnnotation<parser::annotation::InterpolationExpressionAnnotation>();
      if (!piece && !afterPiece)
        pieces.push_back(filler());
      (piece ? pieces : expressions).push_back(element);
      afterPiece = piece;
    }
    // A string that ends in an expression needs a closing piece to keep the count one ahead.
    if (!afterPiece)
      pieces.push_back(filler());
  }
  auto* pieceArray = make<ArrayNode>(std::move(pieces));
  pieceArray->annotate(make<InjectedNodeAnnotation>());
  // Has to be worked out before the expressions are moved into their array below, since it reads
  // the first and the last of them.
  const TarnelLocation* expressionSpan =
      expressions.empty()
          ? end
          : make<TarnelLocation>(expressions.front()->location().startPosition,
                                 expressions.back()->location().endPosition, whole.resourceName);
  auto* expressionArray = make<ArrayNode>(std::move(expressions));
  expressionArray->annotate(make<InjectedNodeAnnotation>());
  expressionArray->setLocation(expressionSpan);
  auto* args = make<FunctionCallParametersNode>(NodeList{pieceArray, expressionArray});
  // The arguments cover the whole string, while the call itself starts at the tag.
  args->setLocation(make<TarnelLocation>(whole));
  auto* call = make<FunctionCallNode>(tag, args);
  call->annotate(make<parser::annotation::CustomInterpolationAnnotation>());
  return {positionValue(resolveStartPosition(tag)), call};
}

// ---- values ----

namespace {
// The brace-less object of one pair, the pair located from its key to the cursor.
ObjectNode* singlePairObject(Grammar& g, KeyValuePairNode* pair) {
  // The calling rule locates just the object it gets back, so the pair inside has to be located
  // here, while the cursor still stands at its end.
  g.doInjectBinaryPosition(pair);
  auto* object = g.make<ObjectNode>(NodeList{pair});
  // Records that the object was written without braces.
  object->annotate(g.make<parser::annotation::SingleKeyValuePairNodeAnnotation>());
  return object;
}
} // namespace

// The pair was already built, without a condition, inside an object of its own. Key and value are
// taken over into a new pair, and the old object and pair drop out of the tree.
ObjectNode* Grammar::createConditionalSingleKeyValuePairObject(ObjectNode* object, AstNode* condition) {
  auto* held = object->elements.empty() ? nullptr : dyn_cast<KeyValuePairNode>(object->elements.front());
  // Covers both an empty object and one whose first element is something other than a key-value
  // pair.
  if (held == nullptr)
    throw peg::ValueTypeError("a conditional pair needs an object of one key-value pair");
  // The new pair is located afresh up to the cursor, so its range is not limited to that of the
  // old pair.
  return singlePairObject(*this, make<KeyValuePairNode>(held->key, held->value, condition));
}

// The unconditional counterpart: the pair is made from the key and value directly and gets the
// same brace-less wrapping.
ObjectNode* Grammar::createDynamicSingleKeyValuePairObject(AstNode* key, AstNode* value) {
  return singlePairObject(*this, make<KeyValuePairNode>(key, value));
}

} // namespace korvane::grammar
