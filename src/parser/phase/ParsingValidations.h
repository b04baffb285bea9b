// The ten checks that run over a freshly parsed tree, before any transformation, as one array of
// transformers (the parsing-validation phase of the script and module chains). They never change
// the tree and never throw for a problem in the source: each finding is one error or warning in the
// context's collector at the location of the node it concerns. Node kinds are recognised by their
// exact class; placeholder error nodes by their common trait. All of them visit the whole tree
// before the chain's stopping rule applies, so one compilation reports every finding at once.
#pragma once

#include "parser/phase/AstNodeTransformer.h"

namespace korvane::parser::phase {

#define KORVANE_VALIDATION(Name)                                                                             \
  class Name final : public AstNodeTransformer {                                                             \
   public:                                                                                                   \
    Name();                                                                                                  \
    static const Name& instance();                                                                           \
    void transform(ast::AstNode* node, ParsingContext& ctx) const override;                                  \
  };

// Every placeholder error node that error recovery left: its own message, as an error.
KORVANE_VALIDATION(ErrorsNodeValidation)
// Regular-expression literals compile ("Invalid Regex: " and the engine's error otherwise).
KORVANE_VALIDATION(LiteralValidation)
// No two namespace directives of one header with one prefix.
KORVANE_VALIDATION(NamespaceValidator)
// Only var, fun, ns, type and import directives in the header of a do block.
KORVANE_VALIDATION(DoBlockDirectivesValidation)
// No name declared twice in one directive list or using block; no function named like a variable.
KORVANE_VALIDATION(UniqueNameVariablesDeclarationValidation)
// No two parameters of one function with one name.
KORVANE_VALIDATION(UniqueNameFunctionParametersValidation)
// Parameters with default values form one run at the head or at the tail of the list.
KORVANE_VALIDATION(FunctionDefaultValueLocationValidation)
// At most one default case in a match.
KORVANE_VALIDATION(PatternMatcherWithMoreThanOneDefaultValidation)
// No declaration named after a built-in type; a native type declaration names a built-in type.
KORVANE_VALIDATION(TypeDeclValidation)
// The version directive comes first and once.
KORVANE_VALIDATION(SyntaxDirectiveValidation)

#undef KORVANE_VALIDATION

// The keywords of the directives a do block may hold, in the order its message lists them.
inline constexpr const char16_t* DO_BLOCK_EXPECTED_DIRECTIVES[] = {u"var", u"fun", u"ns", u"type", u"import"};

// The built-in type names: no declaration may take one, and only they may be declared native.
bool isReservedTypeName(utils::TextView name);

// The ten validations in the order the parsing-validation phase applies them; one constant array
// shared by the script and the module chains.
TransformerArray parsingValidations();

} // namespace korvane::parser::phase
