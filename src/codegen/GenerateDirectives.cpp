// Printing of headers, directives, function declarations and source annotations.
#include <algorithm>
#include <utility>

#include "codegen/CodeGenerator.h"
#include "codegen/CodeGeneratorError.h"
#include "codegen/CodeGeneratorNodes.h"

namespace korvane::codegen {

using namespace parser::ast;

namespace {

// The position of a directive kind when a header is printed in order; variables and functions
// share one key, so they keep their order among each other.
int directiveOrder(const DirectiveNode* directive) {
  // Only the relative size of the keys matters. Inputs (17) come before namespaces (20), types
  // (30) before variables and functions (40), and the output directive (60) closes the header.
  switch (directive->kind()) {
  case Kind::VersionDirective:
    return 0;
  case Kind::ImportDirective:
    return 10;
  case Kind::AnnotationDirectiveNode:
    return 15;
  case Kind::InputDirective:
    return 17;
  case Kind::NamespaceDirective:
    return 20;
  case Kind::TypeDirective:
    return 30;
  case Kind::VarDirective:
  case Kind::FunctionDirectiveNode:
    return 40;
  case Kind::OutputDirective:
    return 60;
  default:
    return 33; // the error placeholder
  }
}

// The version a script header without one is printed with: "%zr 2.0". Built once, then only read.
const DirectiveNode* defaultVersionDirective() {
  // The two parts are static like the directive itself: it is built from their addresses, so they
  // have to live as long as it does, and they must be constructed first.
  static VersionMajor major(u"2");
  static VersionMinor minor(u"0");
  static const VersionDirective version(AstNode::threadArena(), &major, &minor, {});
  return &version;
}

} // namespace

// ---- header ----

void CodeGenerator::generateHeader(const HeaderNode* header) {
  // The flag is read and cleared in one step, before any early return and before a directive is
  // printed. It therefore counts for this header alone, and a header printed later or nested
  // inside a directive's value starts from false.
  const bool blockHeader = std::exchange(nextHeaderIsBlockHeader_, false);
  // Sorting, filtering and the inserted version work on this copy of the pointers, so printing
  // leaves the tree's own directive list untouched.
  std::vector<const DirectiveNode*> directives(header->directives.begin(), header->directives.end());
  if (settings_.orderDirectives) {
    // The sort has to be stable because directives with equal keys must keep their source order:
    // var a, type T, fun f, var b becomes type T, var a, fun f, var b. A reordering of equal keys
    // could also separate declarations that were written together.
    std::stable_sort(
        directives.begin(), directives.end(),
        [](const DirectiveNode* a, const DirectiveNode* b) { return directiveOrder(a) < directiveOrder(b); });
  }
  if (directives.empty())
    return;
  if (printer_.hasNewLineListener())
    printer_.println();
  // Injected directives go before the version test below, so a version directive that was itself
  // injected does not count as written and cannot suppress the inserted one.
  std::erase_if(directives, [](const DirectiveNode* d) { return !AstNodeHelper::notInjectedNode(d); });

  // The inserted version exists only in the output. A do block accepts no version directive, so
  // only a script header gets one.
  if (settings_.alwaysInsertVersion && !blockHeader &&
      std::none_of(directives.begin(), directives.end(),
                   [](const DirectiveNode* d) { return d->kind() == Kind::VersionDirective; })) {
    // Inserted in front after the sort, which is the place its key 0 would have given it. With
    // ordering switched off it still comes first.
    directives.insert(directives.begin(), defaultVersionDirective());
  }
  // Tested a second time because the filter may have removed everything. A header made only of
  // injected directives then prints no separator line.
  if (directives.empty())
    return;

  for (const DirectiveNode* directive : directives) {
    // The previous directive has already ended its own line, so this line break shows as an empty
    // line. A documented function meets both conditions and still gets just one, and an overload
    // group gets one for the whole group, not one per overload.
    if (directive->hasTarnelDoc() ||
        (settings_.newLineBetweenFunctions && directive->kind() == Kind::FunctionDirectiveNode)) {
      printer_.println();
    }
    generate(directive);
  }
  printer_.printIndent().println(u"---");
}

// ---- directives ----

void CodeGenerator::generateDirectiveNode(const DirectiveNode* directive) {
  // Every case that prints a directive writes its annotations first, one per line, and finishes
  // with a line break. generateHeader relies on that break to start the next directive or the
  // separator on a fresh line.
  switch (directive->kind()) {
  case Kind::VersionDirective: {
    const auto* version = cast<VersionDirective>(directive);
    printAnnotations(version->codeAnnotations, u"\n");
    printer_.printSpace(u"%zr");
    generate(version->major);
    printer_.print(u".");
    generate(version->minor);
    printer_.println();
    return;
  }
  // With elements the result reads "import a as b, c from mod"; without them the "from" is dropped
  // and it reads "import mod". A module name with a loader is written as loader, exclamation mark,
  // name, and the module may carry an alias of its own.
  case Kind::ImportDirective: {
    const auto* import = cast<ImportDirective>(directive);
    printAnnotations(import->codeAnnotations, u"\n");
    printer_.printSpace(u"import");
    const auto& elements = import->subElements->elements;
    for (size_t i = 0; i < elements.size(); ++i) {
      if (i >= 1)
        printer_.print(u", ");
      printer_.print(trimmed(elements[i]->elementName->name));
      if (elements[i]->alias != nullptr)
        printer_.print(u" as ").print(trimmed(elements[i]->alias->name));
    }
    if (!elements.empty())
      printer_.print(u" from ");
    const NameIdentifier* module = import->importedModule->elementName;
    if (module->loader)
      printer_.print(*module->loader).print(u'!');
    printer_.print(module->name);
    if (import->importedModule->alias != nullptr)
      printer_.print(u" as ").print(import->importedModule->alias->name);
    printer_.println();
    return;
  }
  case Kind::InputDirective: {
    const auto* input = cast<InputDirective>(directive);
    printAnnotations(input->codeAnnotations, u"\n");
    printer_.printSpace(u"input");
    generate(input->variable);
    generateTypeDeclaration(input->wtype, false);
    printer_.print(u" ");
    generateFormat(input, false);
    printer_.print(u" ");
    generateOptions(input);
    printer_.println();
    return;
  }
  case Kind::OutputDirective: {
    const auto* output = cast<OutputDirective>(directive);
    printAnnotations(output->codeAnnotations, u"\n");
    printer_.printSpace(u"output");
    generateTypeDeclaration(output->wtype, true);
    generateFormat(output, true);
    printer_.print(u" ");
    generateOptions(output);
    printer_.println();
    return;
  }
  case Kind::NamespaceDirective: {
    const auto* ns = cast<NamespaceDirective>(directive);
    printAnnotations(ns->codeAnnotations, u"\n");
    printer_.printSpace(u"ns").printSpace(ns->prefix->name);
    generate(ns->uri);
    printer_.println();
    return;
  }
  case Kind::TypeDirective: {
    const auto* type = cast<TypeDirective>(directive);
    printAnnotations(type->codeAnnotations, u"\n");
    printer_.printSpace(u"type");
    generate(type->variable);
    if (type->typeParametersListNode != nullptr)
      generateBracketedTypeList(type->typeParametersListNode->typeParameters);
    printer_.print(u" = ");
    if (type->typeExpression->kind() == Kind::NativeTypeNode) {
      printer_.print(u"???");
    } else {
      generateType(type->typeExpression);
    }
    printer_.println();
    return;
  }
  case Kind::VarDirective: {
    const auto* var = cast<VarDirective>(directive);
    printAnnotations(var->codeAnnotations, u"\n");
    printer_.printSpace(u"var");
    generate(var->variable);
    generateTypeDeclaration(var->wtype, false);
    printer_.print(u" = ");
    generate(var->value);
    printer_.println();
    return;
  }
  case Kind::FunctionDirectiveNode: {
    const auto* declaration = cast<FunctionDirectiveNode>(directive);
    // The kind of the literal decides the form: a single function gives one declaration, an
    // overload group gives several under the same name, and anything else is an error.
    if (const auto* function = dyn_cast<FunctionNode>(declaration->literal)) {
      printAnnotations(declaration->codeAnnotations, u"\n");
      printFunctionDirective(declaration->variable, function);
      return;
    }
    if (const auto* overloaded = dyn_cast<OverloadedFunctionNode>(declaration->literal)) {
      // Every overload becomes a declaration of its own; the group's annotations are not printed.
      for (const FunctionNode* function : overloaded->functions()) {
        if (function == nullptr)
          throw UnsupportedNodeError(*overloaded, u"An overload group holding no function");
        printFunctionDirective(declaration->variable, function);
      }
      return;
    }
    throw UnsupportedNodeError(*directive, u"A function declaration without a function");
  }
  // For a parameter p of type T with default 1 the pieces join to "annotation Name(p: T = 1)".
  // Without a default the text stops after the type.
  case Kind::AnnotationDirectiveNode: {
    const auto* annotation = cast<AnnotationDirectiveNode>(directive);
    printAnnotations(annotation->codeAnnotations, u"\n");
    printer_.printSpace(u"annotation").print(annotation->nameIdentifier->name).print(u"(");
    printer_.printForeachWithSeparator(u", ", annotation->params->paramList,
                                       [this](const AnnotationParameterNode* p) {
                                         printer_.print(p->nameIdentifier->name).printSpace(u":");
                                         generateType(p->tarnelType);
                                         if (p->defaultValue != nullptr) {
                                           printer_.printSpace(u" =");
                                           generate(p->defaultValue);
                                         }
                                       });
    printer_.print(u")").println();
    return;
  }
  // The kinds handled here are the same ones directiveOrder lists, so whatever got the fallback
  // key 33 there raises an error here. A new directive kind needs an entry in both switches.
  default:
    throw UnsupportedNodeError(*directive, u"A directive the source printer does not know");
  }
}

// The format of an input or output directive. The grammar always supplies a content type or a
// data format (a placeholder if need be); a directive built with neither prints no format.
void CodeGenerator::generateFormat(const InputOutputDirective* directive, bool output) {
  // An input names one format, the data format winning over the content type. An output can name
  // both, as in "application/json with json". With only one of the two present, that one is
  // printed alone.
  if (directive->dataFormat == nullptr) {
    if (directive->mime != nullptr)
      printer_.printSpace(directive->mime->mime);
  } else if (!output) {
    printer_.printSpace(directive->dataFormat->id); // a content type beside it is not printed
  } else if (directive->mime == nullptr) {
    printer_.print(directive->dataFormat->id);
  } else {
    printer_.printSpace(directive->mime->mime).printSpace(u"with").print(directive->dataFormat->id);
  }
}

void CodeGenerator::generateOptions(const InputOutputDirective* directive) {
  // Absent options and an empty option list both print nothing; the comma is written before every
  // option but the first.
  if (!directive->options)
    return;
  bool first = true;
  for (const DirectiveOption* option : *directive->options) {
    if (!first)
      printer_.printSpace(u",");
    first = false;
    generate(option);
  }
}

// ---- function declarations ----

void CodeGenerator::printFunctionDirective(const NameIdentifier* name, const FunctionNode* function) {
  // Annotations are left to the caller, since the overloads of a group share this code but print
  // none. The start of the line reads "fun name(params)", with type parameters before the
  // parentheses and the return type after them.
  printer_.printSpace(u"fun");
  generate(name);
  generateTypeParameters(function);
  generate(function->params);
  generateTypeDeclaration(function->returnType, false);
  if (isNativeFunctionCall(function->body) || function->body->kind() == Kind::DoBlockNode) {
    // A native call and a do block stay on the declaration line.
    printer_.printSpace(u" =");
    generate(function->body);
    printer_.println();
  } else {
    // The level is raised before the line break, so the body's first line already falls under the
    // deeper level. The dedent after the body restores the level for the next directive.
    printer_.print(u" =").indent().println();
    generate(function->body);
    printer_.dedent().println();
  }
}

// The test goes by the bare name alone: native("x") matches, while a name called native that
// carries a loader does not, and neither does a callee that is an expression instead of a plain
// reference.
bool CodeGenerator::isNativeFunctionCall(Node node) {
  const auto* call = dyn_cast<FunctionCallNode>(node);
  if (call == nullptr)
    return false;
  const auto* callee = dyn_cast<VariableReferenceNode>(call->function);
  return callee != nullptr && callee->variable->name == u"native" && !callee->variable->loader;
}

// ---- source annotations ----

// Each annotation as "@Name(arg = value, ...)" followed by the separator. Arguments filled in from
// declared defaults are left out; the parentheses stay even when all of them are.
void CodeGenerator::printAnnotations(NodeSpan<AnnotationNode> annotations, utils::TextView separator) {
  for (const AnnotationNode* annotation : annotations) {
    printer_.print(u"@");
    generate(annotation->name);
    // No argument node means no parentheses at all, so such an annotation prints as "@Name".
    if (annotation->args != nullptr) {
      printer_.print(u"(");
      bool first = true;
      for (const AnnotationArgumentNode* argument : annotation->args->args) {
        if (!AstNodeHelper::notInjectedNode(argument))
          continue;
        // The flag tracks printed arguments, not positions. If the first of two arguments was
        // injected, the second is printed without a leading comma, as in "@Name(b = 1)".
        if (!first)
          printer_.print(u", ");
        first = false;
        printer_.printSpace(argument->name->name).printSpace(u"=");
        generate(argument->value);
      }
      printer_.print(u")");
    }
    // The separator follows the last annotation too, so with a line break as separator the
    // directive's keyword starts on its own line.
    printer_.print(separator);
  }
}

} // namespace korvane::codegen
