// The input and output directives: «input payload: Object application/json header=false» and
// «output : Object application/csv with text indent=false». A format is a MIME type or a short
// data-format id; options are name=literal pairs separated by commas.
#include "parser/ast/header/directives/InputOutputDirectives.h"
#include "parser/ast/types/TarnelTypeNode.h"
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;
using namespace parser::ast;

namespace {
constexpr utils::TextView kMissingInputName = u"Missing input name. i.e input payload json";
constexpr utils::TextView kMissingOutputWithFormat =
    u"Missing output definition i.e. output application/csv with octet-stream";
constexpr utils::TextView kMissingOutputFormat =
    u"Missing output definition i.e. output application/json or output json";
constexpr utils::TextView kMissingOptionAssignment =
    u"Missing assignment token (=).  i.e output application/csv header=true";
constexpr utils::TextView kMissingDirectiveExpression =
    u"Missing directive expression. i.e output application/csv header=true";

// One letter or digit, appended to the string builder.
auto alphaNumChar() {
  // Adds to whatever the builder already holds, so a rule that uses this must call clearSB first,
  // as id and optionName do.
  return seq(cls(CharPredicate::AlphaNum(), u"AlphaNum"), appendSB());
}

DirectiveOptions optionList(std::optional<std::vector<DirectiveOption*>> options) {
  // Keeps "no options written" apart from a list: the result is empty as an optional and is not an
  // empty vector.
  if (!options)
    return std::nullopt;
  return DirectiveOptions(std::move(*options));
}

} // namespace

bool Grammar::inputDirective() {
  // The MIME type has to be tried before the short id. On "application/json" the id would match
  // just "application" and leave "/json" unread. For "input payload: Object application/json
  // header=false" the action gets payload, Object, the MIME node and a list of one option.
  return rule(
      u"input",
      seq(cut(CALL(inputDirectiveName), firstOf(CALL(variableDeclaration), CALL(invalidNameDeclaration),
                                                CALL_WITH(missingIdentifier, kMissingInputName))),
          optionalValue(seq(
              CALL(ws), cut(CALL(objFieldSep), firstOf(CALL(typeExpression), CALL(missingTypeExpression))))),
          CALL(fws), optionalValue(firstOf(CALL(contentType), CALL(dataFormat))),
          optionalValue(seq(CALL(fws), CALL(options))),
          action([this](NameIdentifier* name, std::optional<AstNode*> type, std::optional<AstNode*> format,
                        std::optional<std::vector<DirectiveOption*>> options) {
            return createInputDirective(name, type, format, std::move(options));
          })));
}

bool Grammar::outputDirective() {
  // Each of the three format branches leaves two values, the format and an optional "with" format,
  // and the last two push the absent one themselves. Only a MIME type can be followed by "with".
  // "output json" therefore gives no type, the id json, no "with" format and no options.
  return rule(
      u"output",
      seq(cut(CALL(outputDirectiveName),
              seq(optionalValue(seq(CALL(objFieldSep), CALL(typeExpression), CALL(fws))),
                  cut(firstOf(seq(CALL(contentType),
                                  optionalValue(seq(
                                      cut(CALL(withKeyword),
                                          firstOf(CALL(dataFormat), CALL_WITH(missingDataFormatDefinition,
                                                                              kMissingOutputWithFormat)))))),
                              seq(CALL(dataFormat), peg::push(Value::absent())),
                              seq(CALL_WITH(missingFormatDefinition, kMissingOutputFormat),
                                  peg::push(Value::absent()))),
                      optionalValue(seq(CALL(fws), CALL(options)))))),
          action([this](std::optional<AstNode*> type, AstNode* format, std::optional<AstNode*> withFormat,
                        std::optional<std::vector<DirectiveOption*>> options) {
            return createOutputDirective(type, format, withFormat, std::move(options));
          })));
}

bool Grammar::contentType() {
  // The mime rule leaves its text both as the value for the action and in the string builder,
  // where notAKeyword finds it. The keyword test must run before another rule changes the builder.
  return rule(u"contentType", seq(CALL(pushPosition), CALL(mime), CALL(notAKeyword),
                                  action([this](utils::TextView text) { return createMimeNode(text); }),
                                  CALL(injectPosition)));
}

bool Grammar::dataFormat() {
  return rule(u"dataFormat",
              seq(CALL(pushPosition), CALL(id), CALL(notAKeyword),
                  action([this](utils::TextView text) { return createIdNode(text); }), CALL(injectPosition)));
}

bool Grammar::mime() {
  // Captured rather than built in the string builder: a separator without letters after it is
  // given back, which the builder would not forget. The builder gets the text for notAKeyword.
  const CharPredicate& alphaNum = CharPredicate::AlphaNum();
  // Traced on "application/ld+json": "application", the '/', "ld", then one round of the repeated
  // part for "+json". On "text/x-" that round needs a letter or digit after '-', so the captured
  // text ends at "text/x".
  return rule(u"mime",
              atomic(seq(capture(seq(oneOrMore(cls(alphaNum, u"AlphaNum")), ch(u'/'),
                                     oneOrMore(cls(alphaNum, u"AlphaNum")),
                                     zeroOrMore(seq(anyOf(u"-+._"), oneOrMore(cls(alphaNum, u"AlphaNum")))))),
                         peg::run([this](utils::TextView text) {
                           // Assigning replaces the earlier content, so no clearSB is needed in
                           // this rule.
                           sb().assign(text);
                           return Value::text(text);
                         }))));
}

bool Grammar::id() {
  return rule(u"id",
              atomic(seq(clearSB(), oneOrMore(alphaNumChar()), action([this] { return textValue(sb()); }))));
}

bool Grammar::options() {
  // The final optional separator accepts a comma after the last option: "header=true," gives one
  // option.
  return rule(u"options", seq(oneOrMoreValues(CALL(option), CALL(commaSep)), optional(CALL(commaSep))));
}

bool Grammar::option() {
  // The name is what decides that an option starts here. After it, a missing '=' is described by
  // kMissingOptionAssignment and a missing value by the placeholder in optionValue.
  return rule(
      u"option",
      seq(CALL(pushPosition), cut(CALL(optionName), CALL(ws)),
          CALL_WITH(guardedByToken, CALL(assignment), CALL(optionValue), u"=", kMissingOptionAssignment),
          action([this](DirectiveOptionName* name, AstNode* value) { return createOptionNode(name, value); }),
          CALL(injectPosition)));
}

bool Grammar::optionName() {
  // The name is built up in the builder and must still be there when notAKeyword runs, so that
  // test stays directly after the text is taken. It sits inside the atomic part, making a reserved
  // word fail as a whole and not halfway through.
  return rule(u"optionName", seq(CALL(pushPosition),
                                 atomic(seq(clearSB(), oneOrMore(alphaNumChar()),
                                            action([this] { return textValue(sb()); }), CALL(notAKeyword))),
                                 action([this](utils::TextView text) { return createOptionNameNode(text); }),
                                 CALL(injectPosition)));
}

bool Grammar::optionValue() {
  // Option values are literals, not general expressions.
  return rule(u"value", firstOf(CALL(literal), CALL_WITH(missingExpression, kMissingDirectiveExpression)));
}

AstNode* Grammar::createInputDirective(NameIdentifier* name, std::optional<AstNode*> type,
                                       std::optional<AstNode*> format,
                                       std::optional<std::vector<DirectiveOption*>> options) {
  // At most one of these two is set, and both stay null when the input names no format.
  DataFormatId* dataFormat = nullptr;
  ContentType* mime = nullptr;
  if (format) {
    if (auto* contentType = dyn_cast<ContentType>(*format))
      mime = contentType;
    else
      dataFormat = cast<DataFormatId>(*format);
  }
  return make<InputDirective>(name, dataFormat, mime, optionList(std::move(options)), typeNode(type),
                              CodeAnnotations{});
}

AstNode* Grammar::createOutputDirective(std::optional<AstNode*> type, AstNode* format,
                                        std::optional<AstNode*> withFormat,
                                        std::optional<std::vector<DirectiveOption*>> options) {
  // Here both can be set, unlike for an input: "application/csv with text" sets mime to
  // application/csv and dataFormat to text, while "json" sets dataFormat alone.
  DataFormatId* dataFormat = nullptr;
  ContentType* mime = nullptr;
  if (auto* contentType = dyn_cast<ContentType>(format)) {
    mime = contentType;
    if (withFormat)
      dataFormat = cast<DataFormatId>(*withFormat);
  } else {
    // Any format that is not a ContentType must be a DataFormatId for this cast to hold, and that
    // includes the placeholder from missingFormatDefinition.
    dataFormat = cast<DataFormatId>(format);
  }
  return make<OutputDirective>(dataFormat, mime, optionList(std::move(options)), typeNode(type),
                               CodeAnnotations{});
}

AstNode* Grammar::createMimeNode(utils::TextView text) {
  return make<ContentType>(text);
}

AstNode* Grammar::createIdNode(utils::TextView text) {
  // The text was collected in the string builder, which the next id or option name clears and
  // refills; the node gets a Text made here, not the view.
  return make<DataFormatId>(utils::Text(text));
}

DirectiveOptionName* Grammar::createOptionNameNode(utils::TextView text) {
  return make<DirectiveOptionName>(utils::Text(text));
}

DirectiveOption* Grammar::createOptionNode(DirectiveOptionName* name, AstNode* value) {
  // The value is a literal or the placeholder for a missing one, hence the general AstNode type.
  return make<DirectiveOption>(name, value);
}

} // namespace korvane::grammar
