// The import directive: «import a, b as c from m», «import * from m», «import m», «import m as x».
// The list form is tried first; when it does not match whole, the text after the keyword is read
// again as a module name. Missing names become placeholders; an import never ends the parse.
#include "parser/ast/header/directives/ImportDirective.h"
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;
using namespace parser::ast;

namespace {
constexpr utils::TextView kMissingElementAlias =
    u"Missing imported element alias name. i.e import charCode as cc from zr::core::Strings";
// Used after "from" in the list form; kMissingModule below serves the form that names a module
// directly.
constexpr utils::TextView kMissingListModule =
    u"Missing module name. i.e import charCode from zr::core::String";
constexpr utils::TextView kMissingModule = u"Missing import module name. i.e import zr::core::Strings";
constexpr utils::TextView kMissingModuleAlias =
    u"missing import alias name. i.e import zr::core::Strings as ZRStrings";
} // namespace

bool Grammar::importDirective() {
  // Both forms can begin with the same text, and what tells them apart comes late. For "import m
  // as x" the list form reads "m as x" as an element, fails to find "from", and importModuleOnly
  // reads "m as x" again as a module with an alias.
  return rule(u"import",
              cut(CALL(importDirectiveName), firstOf(CALL(importWithSubElements), CALL(importModuleOnly))));
}

bool Grammar::importWithSubElements() {
  // A missing "from" gets no placeholder, because its absence is what sends the parser on to
  // importModuleOnly. Once "from" and the white space after it are matched, the module name can be
  // replaced by a placeholder.
  return rule(u"importWithSubElements",
              seq(CALL(pushPosition), CALL(importedElements), CALL(fws), CALL(fromKeyword), CALL(fws),
                  CALL(importedModuleNoAlias),
                  action([this](ImportedElements* elements, ImportedElement* module) {
                    return createImportWithSubElementsDirective(elements, module);
                  }),
                  CALL(injectPosition)));
}

bool Grammar::importedElements() {
  return rule(u"importedElements",
              seq(CALL(pushPosition), oneOrMoreValues(CALL(importedElement), CALL(commaSep)),
                  action([this](std::vector<ImportedElement*> elements) {
                    return createImportedElements(std::move(elements));
                  }),
                  CALL(injectPosition)));
}

bool Grammar::importedElement() {
  // The star branch pushes an absent alias by hand, so both branches leave a name and an optional
  // alias for the same action. An alias is read only after a named element: "b as c" gives b and
  // c, while "*" takes none.
  return rule(u"importedElement",
              seq(CALL(pushPosition),
                  firstOf(seq(CALL(startImport), peg::push(Value::absent())),
                          seq(CALL(namedVariable),
                              optionalValue(seq(CALL(fws), cut(CALL(asKeyword),
                                                               firstOf(CALL(namedVariable),
                                                                       CALL_WITH(missingIdentifier,
                                                                                 kMissingElementAlias))))))),
                  action([this](NameIdentifier* name, std::optional<NameIdentifier*> alias) {
                    return createImportedElement(name, alias);
                  }),
                  CALL(injectPosition)));
}

bool Grammar::startImport() {
  // The star is turned into an ordinary NameIdentifier with the text "*", so a star import is a
  // list with one element of that name and not a separate kind of node.
  return rule(u"Star Import",
              seq(CALL(pushPosition), ch(u'*'), action([this] { return createNameIdentifier(u"*"); }),
                  CALL(injectPosition)));
}

bool Grammar::importedModuleNoAlias() {
  // Reads no "as" after the module name, since in the list form aliases belong to the elements.
  // The order of the alternatives matters: the placeholder comes last, after a proper reference
  // and an invalid name.
  return rule(u"importedModuleNoAlias",
              seq(firstOf(CALL(namedRef), CALL(invalidNameDeclaration),
                          CALL_WITH(missingIdentifier, kMissingListModule)),
                  action([this](NameIdentifier* name) { return createImportedElementNoAlias(name); })));
}

bool Grammar::importModuleOnly() {
  // Positions nest here: the outer pair locates the whole directive and the pair inside
  // importModule locates the module element. Removing one call of a pair would leave the other
  // matched with the wrong position.
  return rule(u"importModuleOnly",
              seq(cut(CALL(pushPosition), CALL(importModule)),
                  action([this](ImportedElement* module) { return createImportModuleDirective(module); }),
                  CALL(injectPosition)));
}

bool Grammar::importModule() {
  // The alias is optional, but after "as" a placeholder takes its place when no name follows. "m
  // as" therefore differs from "m": the first has a placeholder alias, the second has none.
  return rule(
      u"importModule",
      seq(CALL(pushPosition),
          firstOf(CALL(namedRef), CALL(invalidNameDeclaration), CALL_WITH(missingIdentifier, kMissingModule)),
          optionalValue(seq(
              CALL(fws), cut(CALL(asKeyword), firstOf(CALL(namedVariable),
                                                      CALL_WITH(missingIdentifier, kMissingModuleAlias))))),
          action([this](NameIdentifier* name, std::optional<NameIdentifier*> alias) {
            return createImportedElement(name, alias);
          }),
          CALL(injectPosition)));
}

AstNode* Grammar::createImportWithSubElementsDirective(ImportedElements* elements, ImportedElement* module) {
  return make<ImportDirective>(module, elements, CodeAnnotations{});
}

AstNode* Grammar::createImportModuleDirective(ImportedElement* module) {
  // The empty element list marks an import of the module itself. The list form cannot produce one,
  // because importedElements needs at least one element.
  return make<ImportDirective>(module, make<ImportedElements>(std::vector<ImportedElement*>{}),
                               CodeAnnotations{});
}

ImportedElements* Grammar::createImportedElements(std::vector<ImportedElement*> elements) {
  return make<ImportedElements>(std::move(elements));
}

ImportedElement* Grammar::createImportedElement(NameIdentifier* name, std::optional<NameIdentifier*> alias) {
  // Null stands for "no alias written"; a forgotten alias after "as" arrives as a placeholder node
  // and is not null.
  return make<ImportedElement>(name, alias.value_or(nullptr));
}

ImportedElement* Grammar::createImportedElementNoAlias(NameIdentifier* name) {
  return make<ImportedElement>(name, nullptr);
}

} // namespace korvane::grammar
