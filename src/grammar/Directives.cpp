// The directive frame that every header directive passes through (annotations before it, one
// directive rule chosen by its first character, its location from the first annotation on), and
// the version directive with the look-ahead that fixes the document's syntax version.
#include "parser/ErrorAstNode.h"
#include "parser/ast/header/DirectiveNode.h"
#include "parser/ast/header/directives/ErrorDirectiveNode.h"
#include "parser/ast/header/directives/VersionDirective.h"
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;
using namespace parser::ast;

namespace {
constexpr utils::TextView kMissingVersionSeparator = u"Missing version separator i.e. %zr 2.0";

// The decimal text of a version part as a 32-bit number, or nothing when it does not fit.
std::optional<int32_t> versionNumber(utils::TextView text) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == u'-';
  if (negative)
    ++i;
  // Rejects text without digits: both "" and a lone "-" end up here, the second because i has
  // already stepped over the sign.
  if (i == text.size())
    return std::nullopt;
  // A 64-bit accumulator, because the bound is tested after a digit has been added. Before a step
  // value is at most 2147483648, so the step yields at most 21474836489, which still fits.
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9')
      return std::nullopt;
    value = value * 10 + (text[i] - u'0');
    // The bound is one above INT32_MAX so that the digits of -2147483648 pass while the sign is
    // still held apart. A plain 2147483648 also passes here and is turned away by the range check
    // after the loop.
    if (value > static_cast<int64_t>(INT32_MAX) + 1)
      return std::nullopt;
  }
  if (negative)
    value = -value;
  if (value < INT32_MIN || value > INT32_MAX)
    return std::nullopt;
  return static_cast<int32_t>(value);
}
} // namespace

bool Grammar::directives() {
  return rule(u"directives", oneOrMoreValues(CALL(directive), CALL(ws)));
}

bool Grammar::directive() {
  // The position is pushed before the annotations are read and used up by injectPosition at the
  // end, so these two calls must stay a pair around everything else. The action takes its
  // arguments in the order the rules leave them: the annotation list first, then the node from
  // directiveSwitch.
  return rule(u"directive", seq(CALL(pushPosition), CALL(annotations), CALL(ws), CALL(directiveSwitch),
                                action([this](std::vector<AnnotationNode*> list, DirectiveNode* node) {
                                  return injectAnnotations(std::move(list), node);
                                }),
                                CALL(injectPosition)));
}

bool Grammar::directiveSwitch() {
  // The current character picks the one rule that can start there; it is not consumed here.
  switch (cursorChar()) {
  case u'%':
    return rule(u"directiveSwitch", CALL(versionDirective));
  case u'n':
    return rule(u"directiveSwitch", CALL(namespaceDirective));
  case u'o':
    return rule(u"directiveSwitch", CALL(outputDirective));
  case u'a':
    return rule(u"directiveSwitch", CALL(annotationDirective));
  case u't':
    return rule(u"directiveSwitch", CALL(typeDirective));
  case u'v':
    return rule(u"directiveSwitch", CALL(varDirective));
  case u'f':
    return rule(u"directiveSwitch", CALL(functionDirective));
  case u'i':
    // Two directive words start with 'i', so here the order of trial decides. On "import" the word
    // "input" already fails at its second character, and importDirective then starts from the same
    // place.
    return rule(u"directiveSwitch", firstOf(CALL(inputDirective), CALL(importDirective)));
  default:
    // No directive starts here: a plain mismatch that names no expectation of its own.
    countWork();
    return false;
  }
}

bool Grammar::setSyntaxVersion() {
  // When no version directive is found, the arena's default one is put in its place, so the step
  // that follows has a node to read in both cases.
  return rule(u"setSyntaxVersion", seq(CALL(ws), firstOf(CALL(versionDirective), action([this]() -> AstNode* {
                                                           return VersionDirective::createDefault(arena());
                                                         })),
                                       peg::run([this](AstNode* node) {
                                         // versionDirective can also yield an ErrorDirectiveNode.
                                         // The cast then gives null, and 2 and 0 are used without
                                         // reading any version text.
                                         const auto* directive = dyn_cast<VersionDirective>(node);
                                         std::optional<int32_t> major =
                                             directive != nullptr ? versionNumber(directive->major->v) : 2;
                                         std::optional<int32_t> minor =
                                             directive != nullptr ? versionNumber(directive->minor->v) : 0;
                                         // A damaged directive, or numbers beyond 32 bits, read as the
                                         // default version.
                                         if (!major || !minor) {
                                           // Both parts are replaced together, so a good part is
                                           // not combined with a bad one: "%zr 1.2147483648" is
                                           // read as 2.0, not as 1.0, because its minor part is
                                           // above INT32_MAX.
                                           major = 2;
                                           minor = 0;
                                         }
                                         documentSyntaxVersion = utils::KorvaneVersion(*major, *minor);
                                       })));
}

bool Grammar::versionDirective() {
  // Wraps the placeholder as a present optional. A matched '.' pushes an absent one instead, so
  // both branches leave exactly one value for the action to take.
  auto separatorPlaceholder = seq(CALL_WITH(missingToken, kMissingVersionSeparator, u"."),
                                  action([](Value node) { return node.present(); }));
  // Four values reach the action in reading order: mark error, major, separator error, minor. "%zr
  // 2.0" gives absent, 2, absent, 0. "%zr 2" has no '.', so its separator error is present and the
  // directive becomes an error node.
  return rule(u"%zr", seq(cut(CALL(versionDirectiveName),
                              seq(firstOf(CALL(versionMajor), CALL(missingVersionMajor)),
                                  firstOf(seq(ch(u'.'), peg::push(Value::absent())), separatorPlaceholder),
                                  firstOf(CALL(versionMinor), CALL(missingVersionMinor)))),
                          action([this](std::optional<AstNode*> nameError, VersionMajor* major,
                                        std::optional<AstNode*> separatorError, VersionMinor* minor) {
                            return createVersionDirective(nameError, major, separatorError, minor);
                          })));
}

bool Grammar::versionMajor() {
  // The number is kept as the text that was captured. It is turned into an integer later, in
  // setSyntaxVersion, which is where a value that is too large gets handled.
  return rule(u"versionMajor",
              seq(CALL(pushPosition), capture(CALL(integer)),
                  action([this](utils::TextView text) { return createVersionMajorNode(text); }),
                  CALL(injectPosition)));
}

bool Grammar::versionMinor() {
  return rule(u"versionMinor",
              seq(CALL(pushPosition), capture(CALL(integer)),
                  action([this](utils::TextView text) { return createVersionMinorNode(text); }),
                  CALL(injectPosition)));
}

VersionMajor* Grammar::createVersionMajorNode(utils::TextView text) {
  return make<VersionMajor>(text);
}

VersionMinor* Grammar::createVersionMinorNode(utils::TextView text) {
  return make<VersionMinor>(text);
}

DirectiveNode* Grammar::createVersionDirective(std::optional<AstNode*> nameError, VersionMajor* major,
                                               std::optional<AstNode*> separatorError, VersionMinor* minor) {
  // The mark and the separator alone decide which node is built. A placeholder for the major or
  // minor part does not by itself lead to an ErrorDirectiveNode; it stays inside the
  // VersionDirective.
  if (!nameError && !separatorError)
    return make<VersionDirective>(major, minor, CodeAnnotations{});
  NodeList errors;
  // Lists the parts in source order, so the errors are reported in that order. Absent errors
  // become null and are skipped before isa looks at them, and a major or minor part that parsed
  // properly is left out.
  for (AstNode* part : {nameError.value_or(nullptr), static_cast<AstNode*>(major),
                        separatorError.value_or(nullptr), static_cast<AstNode*>(minor)})
    if (part != nullptr && isa<parser::ErrorAstNode>(part))
      errors.push_back(part);
  return make<ErrorDirectiveNode>(std::move(errors), CodeAnnotations{});
}

} // namespace korvane::grammar
