// Source annotations, «@Since(version = "2.3.0")» or «@TailRec», written before a header directive
// or a function or lambda parameter.
#include "parser/ast/annotation/AnnotationNode.h"
#include "parser/ast/header/DirectiveNode.h"
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;
using namespace parser::ast;

namespace {
constexpr utils::TextView kMissingAnnotationArgument =
    u"Missing annotation argument expression e.g @Since(version = '2.3.0')";
}

// Matches even where no annotation is written: the optional list is then absent and the action
// turns it into an empty vector, so whatever follows on the value stack finds a list either way.
bool Grammar::annotations() {
  // The white space before "(" belongs to the argument list, so that the white space after an
  // annotation without arguments separates it from the next one.
  return rule(u"annotations", seq(optionalValue(oneOrMoreValues(CALL(annotation), CALL(fws))),
                                  action([](std::optional<std::vector<AnnotationNode*>> list) {
                                    return list.value_or(std::vector<AnnotationNode*>{});
                                  })));
}

// pushPosition leaves the start beneath the name and the optional arguments. The action consumes
// those two and leaves the node, which injectPosition then locates from that start, so these steps
// must keep their order. The other rules here that build a node follow the same scheme.
bool Grammar::annotation() {
  return rule(u"Ref Name",
              seq(CALL(pushPosition), cut(CALL(atToken), CALL(namedRef)),
                  optionalValue(seq(CALL(ws), CALL(annotationArgs))),
                  action([this](NameIdentifier* name, std::optional<AnnotationArgumentsNode*> args) {
                    return createAnnotation(name, args);
                  }),
                  CALL(injectPosition)));
}

// The list between the parentheses is optional, so "()" matches with no arguments. Once "(" and
// the arguments are read, anything but the closing parenthesis reaches the fail alternative.
bool Grammar::annotationArgs() {
  return rule(u"Annotation Arguments",
              seq(CALL(pushPosition), CALL(parenStart),
                  optionalValue(oneOrMoreValues(CALL(annotationArg), CALL(commaSep))),
                  firstOf(CALL(parenEnd), fail(u"')' for annotation.")),
                  action([this](std::optional<std::vector<AnnotationArgumentNode*>> args) {
                    return createAnnotationArgs(args);
                  }),
                  CALL(injectPosition)));
}

// A value is required, but its absence is handled by missingExpression in two places: the outer
// alternative for "@Since(version)", where no "=" follows the name, and the inner one for
// "@Since(version = )". Either way the action receives a name and a value node.
bool Grammar::annotationArg() {
  return rule(
      u"Annotation Argument",
      seq(CALL(pushPosition),
          cut(CALL(nameIdentifierNode),
              firstOf(seq(CALL(assignment), CALL(ws),
                          firstOf(CALL(expr), CALL_WITH(missingExpression, kMissingAnnotationArgument))),
                      CALL_WITH(missingExpression, kMissingAnnotationArgument))),
          action([this](NameIdentifier* name, AstNode* value) { return createAnnotationArg(name, value); }),
          CALL(injectPosition)));
}

// Keeps the two spellings apart: "@TailRec" stores a null argument node, "@TailRec()" a node with
// an empty list. Readers of the node have to allow for null.
AnnotationNode* Grammar::createAnnotation(NameIdentifier* name,
                                          std::optional<AnnotationArgumentsNode*> args) {
  return make<AnnotationNode>(name, args.value_or(nullptr));
}

AnnotationArgumentsNode*
Grammar::createAnnotationArgs(std::optional<std::vector<AnnotationArgumentNode*>> args) {
  // An absent list becomes an empty vector here, so the null case exists only one level up, in the
  // annotation itself.
  return make<AnnotationArgumentsNode>(args ? std::move(*args) : std::vector<AnnotationArgumentNode*>{});
}

AnnotationArgumentNode* Grammar::createAnnotationArg(NameIdentifier* name, AstNode* value) {
  return make<AnnotationArgumentNode>(name, value);
}

// Hands the list over to the directive and returns that same directive, not a new node.
DirectiveNode* Grammar::injectAnnotations(std::vector<AnnotationNode*> annotations,
                                          DirectiveNode* directive) {
  directive->setAnnotations(std::move(annotations));
  return directive;
}

} // namespace korvane::grammar
