// The printer core: the entry point, the per-node step that places comments and parentheses, and
// the dispatch by node kind. The printing routines live in the Generate*.cpp files of this folder.
#include "codegen/CodeGenerator.h"

#include <algorithm>

#include "codegen/CodeGeneratorError.h"
#include "codegen/CodeGeneratorNodes.h"
#include "utils/StringHelper.h"

namespace korvane::codegen {

using namespace parser::ast;
using parser::annotation::EnclosedMarkAnnotation;

// ---- errors ----

CodeGeneratorError::CodeGeneratorError(utils::Text message)
    : message_(std::move(message)), what_(utils::utf16ToUtf8(message_)) {}

namespace {
// Starts with the given reason, or with a general sentence when the reason is empty, then adds the
// node's class name in backquotes and the node's text form, shortened with a limit of 120 so that
// a large tree does not flood the message.
utils::Text unsupportedMessage(const AstNode& node, utils::TextView reason) {
  utils::Text text =
      reason.empty() ? utils::Text(u"The source printer has no text for the node") : utils::Text(reason);
  text += u" `";
  text += utils::ascii(node.className());
  text += u"`: ";
  text += utils::StringHelper::shorten(node.toString(), 120);
  return text;
}
} // namespace

// The message is built at once, so message() and what() stay usable after the tree is gone. The
// node itself is kept as a bare pointer: node() may be called only while the tree that was being
// printed is still alive.
UnsupportedNodeError::UnsupportedNodeError(const AstNode& node, utils::TextView reason)
    : CodeGeneratorError(unsupportedMessage(node, reason)), node_(&node) {}

// The limit becomes part of the text: 1000 gives "(more than 1000 levels)".
NestingTooDeepError::NestingTooDeepError(int32_t limit)
    : CodeGeneratorError(u"The tree is nested too deeply to be printed as source (more than " +
                         utils::toText(limit) + u" levels)") {}

// ---- depth bound ----

void CodeGenerator::throwNestingTooDeep() {
  // Defined here because DepthGuard's inline constructor calls it from the header, which does not
  // include the error classes.
  throw NestingTooDeepError(MAX_NESTING_DEPTH);
}

// ---- entry ----

utils::Text CodeGenerator::generate(const AstNode& node, const CodeGeneratorSettings& settings) {
  // The writer is declared before the generator because the generator holds a reference to it. If
  // printing throws, toString() is never reached and the caller gets no partial text. No line
  // break is forced after the root, so a comment still waiting for one at that point is left out.
  StringCodeWriter writer(2);
  CodeGenerator generator(writer, settings);
  generator.generate(&node);
  return writer.toString();
}

// ---- one node: comments, parentheses, text ----

void CodeGenerator::generate(Node node) {
  // The guard comes first, so the level is counted before any work and given back on return as
  // well as on an exception. At depth 1000 its constructor throws before it increments, and as no
  // destructor runs for it, the count stays balanced.
  DepthGuard guard(*this);
  // A null child is an error here, not an empty print. Callers must therefore test optional
  // fields, such as an attribute list or a default value, before they pass them on.
  if (node == nullptr)
    throw CodeGeneratorError(u"The source printer was handed a missing node");
  // Runs before the test for injected nodes, so that test holds back the node's own text but not
  // its comments or parentheses.
  const int32_t parentheses = openNode(node);
  if (AstNodeHelper::notInjectedNode(node) || node->kind() == Kind::FunctionNode)
    doGenerateCode(node);
  // Closes as many parentheses as openNode opened: two marks on `a` give `((a))`.
  for (int32_t i = 0; i < parentheses; ++i)
    printer_.print(u')');
}

// Kept out of generate() so that its locals do not sit in every frame of the recursion.
[[gnu::noinline]] int32_t CodeGenerator::openNode(Node node) {
  // One pair of parentheses per mark, so redundant pairs in the source survive as separate
  // annotations.
  int32_t parentheses = 0;
  for (const auto* mark : node->annotations())
    if (mark->kind() == EnclosedMarkAnnotation::KIND)
      ++parentheses;
  // Without comments there is nothing to order around the parentheses, so the vectors, the sort
  // and the position lookups are skipped.
  if (node->comments().empty()) {
    for (int32_t i = 0; i < parentheses; ++i)
      printer_.print(u'(');
    return parentheses;
  }

  // Sorts a copy, since the tree is only read. Ordering by start index restores source order
  // whatever order the comments were attached in; the stable sort keeps the attached order for
  // equal starts.
  std::vector<const CommentNode*> comments(node->comments().begin(), node->comments().end());
  std::stable_sort(comments.begin(), comments.end(), [](const CommentNode* a, const CommentNode* b) {
    return a->location().startPosition.index() < b->location().startPosition.index();
  });
  // Two positions split the comments. With nodeStart 14 and semanticStart 6, a comment at 0 to 5
  // is printed before the parentheses, one at 8 to 13 between them and the node, and one ending at
  // 20 goes to `after`. A comment that lies inside the node's own range also ends past nodeStart
  // and so counts as coming after it.
  const int32_t nodeStart = node->location().startPosition.index();
  const int32_t semanticStart = node->semanticStartPosition().index();
  std::vector<const CommentNode*> before;
  std::vector<const CommentNode*> after;
  for (const CommentNode* comment : comments)
    (comment->location().endPosition.index() <= nodeStart ? before : after).push_back(comment);

  // Comments before an opening parenthesis, then the parentheses, then the comments written
  // between a parenthesis and the node.
  for (const CommentNode* comment : before)
    if (comment->location().startPosition.index() <= semanticStart)
      printCommentLine(comment);
  // Must stay between the two loops over `before`; moving it would shift comments across the
  // parenthesis they were written next to.
  for (int32_t i = 0; i < parentheses; ++i)
    printer_.print(u'(');
  for (const CommentNode* comment : before)
    if (comment->location().startPosition.index() > semanticStart)
      printCommentLine(comment);

  // Comments after the node end the line where the node's text ends; a line break that never
  // comes leaves them out.
  for (const CommentNode* comment : after) {
    // The comment is not printed now but when the line is broken, so a comma or closing
    // parenthesis that follows the node still lands ahead of it and is not swallowed by a comment
    // that runs to the end of the line. The pointer is captured by value because the local vectors
    // are gone by the time the listener runs.
    printer_.onNewLine([this, comment](StringCodeWriter& writer) {
      // The separating blank is dropped while the writer's text is empty, so the output does not
      // begin with a blank.
      if (!writer.toString().empty())
        writer.print(u' ');
      printComment(comment);
    });
  }
  return parentheses;
}

// Prints a comment on a line of its own. A waiting listener means that an earlier comment still
// belongs to the current line, so that line is ended first; otherwise the earlier comment would
// come out behind this one. The closing line break keeps the node's text from becoming part of the
// comment.
void CodeGenerator::printCommentLine(const CommentNode* comment) {
  if (printer_.hasNewLineListener())
    printer_.println();
  printComment(comment);
  printer_.println();
}

// Cuts characters up to U+0020 from both ends, which covers tabs, line breaks and other control
// characters but not the no-break space. Two blanks, `a b` and a line break give start 2 and end
// 5, hence `a b`. Text made up of such characters alone yields an empty view. The result points
// into the argument's characters and must not outlive them.
utils::TextView CodeGenerator::trimmed(utils::TextView text) {
  size_t start = 0;
  size_t end = text.size();
  while (start < end && text[start] <= u' ')
    ++start;
  while (end > start && text[end - 1] <= u' ')
    --end;
  return text.substr(start, end - start);
}

// ---- dispatch ----

void CodeGenerator::doGenerateCode(Node node) {
  // There is no default label: a case that prints returns, while a case that breaks, or a kind
  // without a case, reaches the throw after the switch. A new kind therefore fails loudly until it
  // gets a case. This function counts no level itself; children go back through generate(), which
  // does.
  switch (node->kind()) {
  case Kind::UndefinedExpressionNode:
    printer_.print(u"???");
    return;
  case Kind::ModuleNode:
    // Releases comments that are waiting for a line break, such as those registered for the module
    // itself; otherwise they would end up behind the first element.
    if (printer_.hasNewLineListener())
      printer_.println();
    for (const DirectiveNode* element : cast<ModuleNode>(node)->elements) {
      generate(element);
      printer_.println();
    }
    return;
  case Kind::AndNode:
  case Kind::OrNode: {
    // No parentheses are derived from precedence. An `or` node under an `and` prints as `(a or b)
    // and c` only if the `or` node carries a mark, so code that builds such trees must set it.
    const auto* connective = cast<BinaryConnectiveNode>(node);
    generate(connective->lhs);
    printer_.print(node->kind() == Kind::AndNode ? u" and " : u" or ");
    generate(connective->rhs);
    return;
  }

  // The placeholders of error recovery print nothing and read no field.
  case Kind::ErrorDirectiveNode:
  case Kind::MissingTokenErrorAstNode:
  case Kind::MissingExpressionErrorAstNode:
  case Kind::MissingFunctionDefinitionErrorAstNode:
  case Kind::MissingSelectorExpressionErrorAstNode:
  case Kind::MissingNameIdentifierError:
  case Kind::InvalidNameIdentifierError:
  case Kind::InvalidVariableNameIdentifierError:
  case Kind::InvalidFieldNameIdentifierError:
  case Kind::MissingFunctionParameter:
  case Kind::MissingKeySelector:
  case Kind::MissingSchemaNode:
  case Kind::MissingUri:
  case Kind::MissingVersionMajor:
  case Kind::MissingVersionMinor:
  case Kind::MissingFormatDefinition:
  case Kind::MissingDataFormatDefinition:
    return;

  // match and update
  case Kind::PatternMatcherNode: {
    const auto* matcher = cast<PatternMatcherNode>(node);
    generate(matcher->lhs);
    printer_.printSpace(u" match");
    generate(matcher->patterns);
    return;
  }
  case Kind::PatternExpressionsNode:
    // The line break comes before each pattern, not after it, so the last one is not followed by
    // an empty line. The level is lowered before the closing brace, which puts the brace back at
    // the outer level.
    printer_.print(u"{").indent();
    for (const PatternExpressionNode* pattern : cast<PatternExpressionsNode>(node)->patterns) {
      printer_.println();
      // The default pattern takes no `case` keyword; the text of its branch comes entirely from
      // generatePattern.
      if (pattern->kind() != Kind::DefaultPatternNode)
        printer_.printSpace(u"case");
      generate(pattern);
    }
    printer_.dedent().println().print(u"}");
    return;
  case Kind::RegexPatternNode:
  case Kind::TypePatternNode:
  case Kind::LiteralPatternNode:
  case Kind::ExpressionPatternNode:
  case Kind::DeconstructArrayPatternNode:
  case Kind::DeconstructObjectPatternNode:
  case Kind::DefaultPatternNode:
  case Kind::EmptyArrayPatternNode:
  case Kind::EmptyObjectPatternNode:
    generatePattern(cast<PatternExpressionNode>(node));
    return;
  case Kind::UpdateNode: {
    const auto* update = cast<UpdateNode>(node);
    generate(update->expression);
    printer_.printSpace(u" update");
    generate(update->matchers);
    return;
  }
  case Kind::UpdateExpressionsNode:
    // Unlike the match block, this one breaks the line after each case and after the closing
    // brace, so whatever follows an update starts on a new line.
    printer_.println(u"{").indent();
    for (const UpdateExpressionNode* updateCase : cast<UpdateExpressionsNode>(node)->expressions) {
      printer_.printIndent();
      generate(updateCase);
      printer_.println();
    }
    printer_.dedent().printIndent().println(u"}");
    return;
  case Kind::UpdateExpressionNode:
    generateUpdateCase(cast<UpdateExpressionNode>(node));
    return;
  case Kind::FieldNameUpdateSelectorNode:
  case Kind::AttributeNameUpdateSelectorNode:
  case Kind::MultiFieldNameUpdateSelectorNode:
  case Kind::ArrayIndexUpdateSelectorNode: {
    // A selector path is a chain of steps linked by `child`. The bracket is closed before the
    // child is printed, so a field `a`, an index 0 and an attribute `b` give `.a[0].@b`. Each step
    // is one more level of nesting.
    const auto* step = cast<UpdateSelectorNode>(node);
    const bool index = node->kind() == Kind::ArrayIndexUpdateSelectorNode;
    printer_.print(index                                                    ? u"["
                   : node->kind() == Kind::AttributeNameUpdateSelectorNode  ? u".@"
                   : node->kind() == Kind::MultiFieldNameUpdateSelectorNode ? u".*"
                                                                            : u".");
    generate(step->selector);
    if (index)
      printer_.print(u"]");
    if (step->child != nullptr)
      generate(step->child);
    return;
  }

  // names, references, strings, keys and values
  case Kind::DirectiveOptionName:
    printer_.print(cast<DirectiveOptionName>(node)->name);
    return;
  case Kind::FunctionParameter: {
    const auto* parameter = cast<FunctionParameter>(node);
    printAnnotations(parameter->codeAnnotations, u" ");
    generate(parameter->variable);
    generateTypeDeclaration(parameter->wtype, false);
    if (parameter->defaultValue != nullptr) {
      printer_.printSpace(u" =");
      generate(parameter->defaultValue);
    }
    return;
  }
  case Kind::VariableReferenceNode:
    generate(cast<VariableReferenceNode>(node)->variable);
    return;
  case Kind::StringInterpolationNode: {
    const auto* string = cast<StringInterpolationNode>(node);
    // The quote recorded on the node is used on both ends, with a double quote when none was
    // recorded.
    const char16_t quote = string->quotedBy().value_or(u'"');
    printer_.print(quote);
    stringInterpolation(string->elements);
    printer_.print(quote);
    return;
  }
  case Kind::NameIdentifier: {
    const auto* name = cast<NameIdentifier>(node);
    // A loader `x` with the name `y` prints as `x!y`.
    if (name->loader)
      printer_.print(*name->loader).print(u"!");
    printer_.print(name->name);
    return;
  }
  case Kind::ConditionalNode: {
    const auto* conditional = cast<ConditionalNode>(node);
    // Only the opening parenthesis is printed here; what follows the value is left to
    // generateKeyValueTail. The pair cases below split the work the same way, so the opening and
    // the tail must be kept under the same condition.
    printer_.print(u"(");
    generate(conditional->value);
    generateKeyValueTail(conditional->cond);
    return;
  }
  case Kind::DynamicKeyNode: {
    const auto* key = cast<DynamicKeyNode>(node);
    generate(key->keyName);
    if (key->attr != nullptr)
      generate(key->attr);
    // Keys print their own colon, which is why the key-value pair and the head of a head-tail
    // object print none between key and value.
    printer_.printSpace(u":");
    return;
  }
  case Kind::NullSafeNode:
    generate(cast<NullSafeNode>(node)->selector);
    return;
  case Kind::NullUnSafeNode:
    generate(cast<NullUnSafeNode>(node)->selector);
    printer_.print(u"!");
    return;
  case Kind::ArrayNode:
    generateArray(cast<ArrayNode>(node));
    return;
  case Kind::ExistsSelectorNode:
    generate(cast<ExistsSelectorNode>(node)->selectable);
    printer_.print(u"?");
    return;
  case Kind::AttributesNode:
    // The leading blank belongs to the attribute list because keys print it straight after the
    // name: `name @(a: 1):`.
    printer_.print(u" @(");
    printer_.printForeachWithSeparator(u", ", cast<AttributesNode>(node)->attrs,
                                       [this](Node a) { generate(a); });
    printer_.print(u")");
    return;
  case Kind::ObjectNode:
    generateObject(cast<ObjectNode>(node));
    return;
  case Kind::NameValuePairNode: {
    const auto* pair = cast<NameValuePairNode>(node);
    if (pair->cond != nullptr)
      printer_.print(u"(");
    generate(pair->key);
    // The key of this pair is a name, which prints no colon, so it is added here.
    printer_.printSpace(u":");
    generate(pair->value);
    if (pair->cond != nullptr)
      generateKeyValueTail(pair->cond);
    return;
  }
  case Kind::NamespaceNode:
    printer_.print(cast<NamespaceNode>(node)->prefix->name);
    return;
  case Kind::KeyValuePairNode: {
    const auto* pair = cast<KeyValuePairNode>(node);
    if (pair->cond != nullptr)
      printer_.print(u"(");
    generate(pair->key);
    const Kind valueKind = pair->value->kind();
    // An `if` or `unless` as value starts on a new line, one level deeper than its key; other
    // values stay on the key's line. The indent and dedent must stay paired, or the rest of the
    // output would shift.
    if (valueKind == Kind::IfNode || valueKind == Kind::UnlessNode) {
      printer_.indent().println();
      generate(pair->value);
      printer_.dedent();
    } else {
      generate(pair->value);
    }
    if (pair->cond != nullptr)
      generateKeyValueTail(pair->cond);
    return;
  }
  case Kind::NameNode: {
    const auto* name = cast<NameNode>(node);
    // A namespace `ns0` and a name `a` give `ns0#a`; without a namespace the separator is dropped
    // too.
    if (name->ns != nullptr) {
      generate(name->ns);
      printer_.print(u"#");
    }
    generate(name->keyName);
    return;
  }
  case Kind::DynamicNameNode:
    generate(cast<DynamicNameNode>(node)->keyName);
    return;
  case Kind::KeyNode: {
    const auto* key = cast<KeyNode>(node);
    if (key->ns != nullptr) {
      generate(key->ns);
      printer_.print(u"#");
    }
    generate(key->keyName);
    if (key->attr != nullptr)
      generate(key->attr);
    printer_.printSpace(u":");
    return;
  }

  // control forms, calls, documents and blocks
  case Kind::UnlessNode:
    generateConditional(node, true);
    return;
  case Kind::IfNode:
    generateConditional(node, false);
    return;
  case Kind::DefaultNode: {
    const auto* connective = cast<DefaultNode>(node);
    generate(connective->lhs);
    printer_.printSpace(u" default");
    generate(connective->rhs);
    return;
  }
  case Kind::FunctionCallNode:
    generateCall(cast<FunctionCallNode>(node));
    return;
  case Kind::DocumentNode:
    // Both parts are required, since generate() throws on a missing one. No separator is printed
    // between them here.
    generate(cast<DocumentNode>(node)->header);
    generate(cast<DocumentNode>(node)->root);
    return;
  case Kind::HeaderNode:
    generateHeader(cast<HeaderNode>(node));
    return;
  case Kind::DoBlockNode: {
    const auto* block = cast<DoBlockNode>(node);
    printer_.print(u"do {").println().indent();
    // The flag covers the header and is cleared before the body, so it does not reach headers
    // printed there. The header has to read it before printing its directives: a do block nested
    // in one of them sets and clears the same flag.
    nextHeaderIsBlockHeader_ = true;
    generate(block->header);
    nextHeaderIsBlockHeader_ = false;
    generate(block->body);
    printer_.dedent().println().print(u"}");
    return;
  }
  case Kind::FunctionNode:
    generateFunction(cast<FunctionNode>(node));
    return;
  case Kind::TypeParametersApplicationListNode:
    generateBracketedTypeList(cast<TypeParametersApplicationListNode>(node)->typeParameters);
    return;
  case Kind::DirectiveOption: {
    const auto* option = cast<DirectiveOption>(node);
    printer_.print(option->name->name).print(u"=");
    generate(option->value);
    return;
  }
  case Kind::SchemaNode:
    printer_.print(u"{");
    printer_.printForeachWithSeparator(u", ", cast<SchemaNode>(node)->properties,
                                       [this](Node p) { generate(p); });
    printer_.print(u"}");
    return;
  case Kind::SchemaPropertyNode: {
    const auto* property = cast<SchemaPropertyNode>(node);
    if (property->condition != nullptr)
      printer_.print(u"(");
    generate(property->name);
    printer_.printSpace(u":");
    generate(property->value);
    if (property->condition != nullptr) {
      printer_.print(u") if");
      generate(property->condition);
    }
    return;
  }
  case Kind::VersionMajor:
  case Kind::VersionMinor:
    // The cast is unchecked and relies on the two case labels; a kind added to them must derive
    // from VersionNumber.
    printer_.print(static_cast<const VersionNumber*>(node)->v);
    return;
  case Kind::BinaryOpNode:
  case Kind::UnaryOpNode:
    generateOpNode(node);
    return;
  case Kind::VersionDirective:
  case Kind::ImportDirective:
  case Kind::NamespaceDirective:
  case Kind::InputDirective:
  case Kind::OutputDirective:
  case Kind::VarDirective:
  case Kind::FunctionDirectiveNode:
  case Kind::TypeDirective:
  case Kind::AnnotationDirectiveNode:
    generateDirectiveNode(cast<DirectiveNode>(node));
    return;
  case Kind::FunctionParameters:
  case Kind::FunctionCallParametersNode:
  case Kind::OverloadedFunctionNode:
  case Kind::ImportedElement:
    generateContainers(node);
    return;
  case Kind::CommentNode:
  case Kind::NumberNode:
  case Kind::BooleanNode:
  case Kind::NullNode:
  case Kind::RegexNode:
  case Kind::UriNode:
  case Kind::DateTimeNode:
  case Kind::LocalDateNode:
  case Kind::LocalDateTimeNode:
  case Kind::LocalTimeNode:
  case Kind::TimeNode:
  case Kind::TimeZoneNode:
  case Kind::PeriodNode:
  case Kind::StringNode:
    generateLiterals(node);
    return;
  case Kind::UsingVariableAssignments: {
    printer_.print(u"(");
    printer_.printForeachWithSeparator(u", ", cast<UsingVariableAssignments>(node)->assignmentSeq,
                                       [this](const UsingVariableAssignment* assignment) {
                                         generate(assignment->name);
                                         printer_.printSpace(u" =");
                                         generate(assignment->value);
                                       });
    printer_.print(u")");
    return;
  }
  case Kind::UsingNode: {
    const auto* block = cast<UsingNode>(node);
    printer_.printSpace(u"using");
    generate(block->assignments);
    // The expression goes on the line after the assignments, one level deeper, and the level is
    // restored once it is printed.
    printer_.indent().println();
    generate(block->expr);
    printer_.dedent();
    return;
  }
  case Kind::TypeReferenceNode:
  case Kind::TypeSelectorNode:
  case Kind::NativeTypeNode:
  case Kind::DynamicReturnTypeNode:
  case Kind::FunctionTypeNode:
  case Kind::FunctionParameterTypeNode:
  case Kind::TypeParameterNode:
  case Kind::UnionTypeNode:
  case Kind::IntersectionTypeNode:
  case Kind::LiteralTypeNode:
  case Kind::ObjectTypeNode:
  case Kind::KeyValueTypeNode:
  case Kind::KeyTypeNode:
  case Kind::NameValueTypeNode:
  case Kind::NameTypeNode:
    // Calling generateType here would count the same node a second time and use up the nesting
    // bound sooner.
    printType(node); // generate() has counted the level
    return;
  case Kind::HeadTailArrayNode: {
    const auto* array = cast<HeadTailArrayNode>(node);
    printer_.print(u"[");
    generate(array->head);
    printer_.print(u" ~ ");
    generate(array->tail);
    printer_.print(u"]");
    return;
  }
  case Kind::HeadTailObjectNode: {
    const auto* object = cast<HeadTailObjectNode>(node);
    printer_.print(u"{");
    // The key brings its colon along, so head and value need nothing between them: `{a: 1 ~
    // rest}`.
    generate(object->headKey);
    generate(object->headValue);
    printer_.print(u" ~ ");
    generate(object->tail);
    printer_.print(u"}");
    return;
  }

  // Printed only through the fields of their parents; never handed to generate by the compiler.
  case Kind::AnnotationNode:
  case Kind::AnnotationArgumentsNode:
  case Kind::AnnotationArgumentNode:
  case Kind::UsingVariableAssignment:
  case Kind::ImportedElements:
  case Kind::ContentType:
  case Kind::DataFormatId:
  case Kind::AnnotationParametersNode:
  case Kind::AnnotationParameterNode:
  case Kind::TypeParametersListNode:
    break;
  }
  // No reason is passed, so the message uses the general sentence followed by the node's class and
  // text. This also stops a caller that passes one of the kinds listed just above as the root of a
  // print.
  throw UnsupportedNodeError(*node);
}

} // namespace korvane::codegen
