// Names where the grammar needs a name node: references by (qualified) name or by a run of "$",
// declared names with their initial values, and the recovery of names that break the naming rule
// or end in "::", which become placeholder name nodes so that the parse goes on.
#include "parser/ErrorMessages.h"
#include "parser/NameIdentifierErrors.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/functions/DoBlockNode.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/variables/VariableReferenceNode.h"
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;
using namespace parser::ast;

// ---- node actions ----

// ---- references ----

bool Grammar::variable() {
  if (takesShortCuts() && isNameStart(cursorChar()))
    if (const std::optional<bool> matched = plainVariable())
      return *matched;
  return rule(u"variable", atomic(firstOf(CALL(variableReference), CALL(dollarVariable))));
}

// A name that starts with a letter and is followed by neither '!' nor ':' has no loader and no
// prefix: it is a reference by that name, or no variable at all when it is a reserved word (the
// other alternatives need "::" or a '$'). Both outcomes are read in one scan; the name's node and
// the reference are made and located as the rules make them, in the same order; the string
// builder is left as it was (every reader of the builder fills it first). Nothing (having read
// nothing) where the rule must run.
std::optional<bool> Grammar::plainVariable() {
  const parser::SafeStringBasedParserInput& in = input();
  const int32_t start = cursor();
  const int32_t end = nameEnd(start + 1);
  const char16_t next = in.charAt(end);
  if (next == u'!' || next == u':')
    return std::nullopt;
  if (isReservedWord(in.sliceView(start, end))) {
    countWork();
    lookedAhead(end);
    return false;
  }
  pushPlainReference(start, end);
  return true;
}

void Grammar::pushPlainReference(int32_t start, int32_t end) {
  countWork();
  skipTo(end);
  // A name's characters are all above U+0020: the rules' trim leaves it as it is.
  NameIdentifier* id = createFullQualifiedNameIdentifier(std::nullopt, {}, input().sliceView(start, end));
  locateFromOffset(id, start);
  VariableReferenceNode* reference = createVariableReferenceNode(id);
  locateFromOffset(reference, start);
  pushResult(reference);
}

bool Grammar::variableReference() {
  return rule(u"variableReference",
              seq(CALL(pushPosition), CALL(namedRef),
                  action([this](NameIdentifier* name) { return createVariableReferenceNode(name); }),
                  CALL(injectPosition)));
}

bool Grammar::namedRef() {
  return rule(u"Ref Name", seq(CALL(pushPosition), firstOf(CALL(validFQN), CALL(incompleteNameIdentifier)),
                               CALL(injectPosition)));
}

// A name followed by "!" is a loader only when a name follows the "!": in «a!=b» the name is a and
// "!=" is left to the operators.
bool Grammar::validFQN() {
  return rule(u"validFQN",
              seq(firstOf(CALL(fullQualifiedName),
                          seq(push(Value::absent()), CALL(fullQualifiedNamePrefix), CALL(nameIdentifier),
                              notPredicate(seq(ch(u'!'), cls(ValidStartName))))),
                  action([this](std::optional<utils::TextView> loader, std::vector<utils::TextView> prefix,
                                utils::TextView name) {
                    return createFullQualifiedNameIdentifier(loader, prefix, name);
                  })));
}

// "a::b::" (or a segment after "::" that is no name): a placeholder named after the segments read,
// so that the parse goes on after the last "::".
bool Grammar::incompleteNameIdentifier() {
  return rule(u"incompleteNameIdentifier",
              seq(oneOrMoreValues(atomic(seq(CALL(nameIdentifier), CALL(fqnSeparator)))),
                  action([this](std::vector<utils::Text> segments) -> NameIdentifier* {
                    return make<parser::InvalidNameIdentifierError>(
                        utils::Text(parser::MessageText::MISSING_NAME_SEGMENT), segments);
                  })));
}

bool Grammar::dollarVariable() {
  return rule(u"dollarVariable",
              seq(CALL(pushPosition), CALL(dollarNameIdentifier),
                  action([this](NameIdentifier* name) { return createVariableReferenceNode(name); }),
                  CALL(injectPosition)));
}

bool Grammar::dollarNameIdentifier() {
  return rule(u"dollarNameIdentifier",
              seq(CALL(pushPosition), atomic(capture(oneOrMore(ch(u'$')))),
                  action([this](utils::TextView run) { return createNameIdentifier(run); }),
                  CALL(injectPosition)));
}

// "$name" inside an interpolated string: the reference spans the dollar, its name only the name.
bool Grammar::dollarNamedVariable() {
  return rule(u"dollarNamedVariable",
              seq(CALL(pushPosition), ch(u'$'), CALL(namedVariable),
                  action([this](NameIdentifier* name) { return createVariableReferenceNode(name); }),
                  CALL(injectPosition)));
}

// ---- declared names ----

bool Grammar::namedVariable() {
  return rule(u"Variable name",
              seq(CALL(pushPosition), CALL(nameIdentifier),
                  action([this](utils::TextView name) { return createNameIdentifier(name); }),
                  CALL(injectPosition)));
}

bool Grammar::variableDeclaration() {
  return rule(u"variableDeclaration", CALL(namedVariable));
}

bool Grammar::variableAssignment() {
  return rule(u"variableAssignment",
              seq(CALL(pushPosition), cut(CALL(namedVariable), CALL(variableInitialValue)),
                  action([this](NameIdentifier* name, AstNode* value) {
                    return createVariableAssignmentNode(name, value);
                  }),
                  CALL(injectPosition)));
}

bool Grammar::variableInitialValue() {
  return rule(u"variableInitialValue", seq(CALL(ws), CALL(assignment), CALL(ws), CALL(expr)));
}

// ---- invalid names ----

bool Grammar::invalidNameDeclaration() {
  return rule(u"invalidNameDeclaration",
              seq(CALL(pushPosition), capture(oneOrMore(cls(ValidNameChar, u"ValidNameChar"))),
                  test([this] { return !isReservedWord(valueStack().peek().asText()); }),
                  action([this](utils::TextView text) { return createInvalidVariableNameIdentifier(text); }),
                  CALL(injectPosition)));
}

bool Grammar::invalidFieldNameDeclaration() {
  return rule(u"invalidFieldNameDeclaration",
              seq(CALL(pushPosition), capture(oneOrMore(cls(ValidNameChar, u"ValidNameChar"))),
                  action([this](utils::TextView text) { return createInvalidFieldNameIdentifier(text); }),
                  CALL(injectPosition)));
}

} // namespace korvane::grammar
