// Implicit lambdas: a function whose second parameter is a function may be called infix with a
// plain expression as its second operand, which reads the values it is called with as `$`, `$$`,
// ...: `items map $.name` stands for `items map ($, $$) -> $.name`. This phase, the last of the
// canonical chains, makes that explicit in the tree so that the scope phases resolve `$` and `$$`
// to real parameters.
//
// For every infix call (collected once, before any rewrite) whose callee resolves to a `fun`
// declaration with a function-typed second parameter:
//  - an operand that is not a function literal is wrapped into an injected literal whose
//    parameters are "$", "$$", ... (as many as the function type has), their names located, with
//    zero width, at the start of the call;
//  - a function literal written there with k parameters, fewer than the type's n, gets the missing
//    ones appended, named with k+1, k+2, ... dollars and located at the start of the literal;
//  - when the parameter is an array of functions and the operand an array literal, each element
//    is handled alike, except that the new parameters are not marked injected and an appended
//    parameter's name also carries k ("$1", "$$1", ... for k = 1).
// A declaration holding overloads is handled when its members agree: if one of them takes a
// non-function second parameter the call is left alone with a warning at the operand.
//
// Every name (the callee, the names of type references) resolves through the provisional navigator
// of the tree being compiled, so type aliases of another module are not followed: a name inside a
// declaration of another tree resolves to nothing, without asking the navigator (which knows its
// own tree only, and would walk all of it to find that out). The phase writes
// only into that tree: argument lists of calls, element lists of array literals and parameter lists
// of operand literals. Declarations of imported modules are only read, and nothing frozen is ever
// written.
#pragma once

#include "parser/phase/CompilationPhase.h"
#include "parser/phase/ParsingResult.h"

namespace korvane::utils {
class Arena;
}
namespace korvane::scope {
class ScopesNavigator;
}
namespace korvane::parser::ast {
class AstNode;
class ArrayNode;
class FunctionCallNode;
class FunctionDirectiveNode;
class FunctionTypeNode;
class OverloadedFunctionNode;
class TypeDirective;
class TypeReferenceNode;
} // namespace korvane::parser::ast

namespace korvane::parser::phase {

class ImplicitFunctionTransformer final
    : public CompilationPhase<ParsingResultWithDummyScopeNavigator, ParsingResultWithDummyScopeNavigator> {
 public:
  std::string_view phaseName() const override { return "ImplicitFunctionTransformer"; }

  using Navigator = scope::ScopesNavigator;

  // Without an infix call below the root there is nothing to look for. A call that gets a function
  // made for it makes nodes: the provisional graph no longer stands for the tree; the calls stay
  // infix and no rare kind comes or goes.
  static constexpr TreeFactUse kTreeFacts =
      TreeFactUse().reading({TreeFact::RareKinds}).rewritingKeeping({TreeFact::RareKinds});

  // One qualifying call whose callee resolved to `declaration`.
  static void injectFunctionOnInfixCallTo(const Navigator* navigator, ast::FunctionCallNode& call,
                                          const ast::FunctionDirectiveNode& declaration, ParsingContext& ctx);
  // The same for a declaration holding overloads; `argument` is the call's second argument.
  static void injectInOverloadedFunction(const Navigator* navigator, ast::FunctionCallNode& call,
                                         const ast::FunctionDirectiveNode& declaration, ParsingContext& ctx,
                                         ast::AstNode* argument,
                                         const ast::OverloadedFunctionNode& overloads);
  // Makes `argument`, the call's second argument, a function literal of the type's arity.
  static void injectFunction(utils::Arena& arena, ast::FunctionCallNode& call,
                             const ast::FunctionTypeNode& functionType, ast::AstNode* argument);
  // The same for every element of the array literal.
  static void injectArrayFunctions(utils::Arena& arena, const ast::FunctionTypeNode& functionType,
                                   ast::ArrayNode& array);

  // The function type a declared type stands for: the type itself, or the end of a chain of type
  // directives of this tree; null for no type, any other type, a name that does not resolve to a
  // type directive of this tree, and a cycle of aliases. The navigator is the tree's, or null for
  // a type that lies in another tree (its names resolve to nothing).
  static const ast::FunctionTypeNode* collectFunctionType(const Navigator* navigator,
                                                          const ast::AstNode* type);
  static bool isFunctionType(const Navigator* navigator, const ast::AstNode* type) {
    return collectFunctionType(navigator, type) != nullptr;
  }
  // The element function type of `Array<F>` (the name compared as text) with F a function type,
  // also behind a chain of aliases; null otherwise.
  static const ast::FunctionTypeNode* collectArrayFunctionType(const Navigator* navigator,
                                                               const ast::AstNode* type);
  static bool isArrayOfFunctionType(const Navigator* navigator, const ast::AstNode* type) {
    return collectArrayFunctionType(navigator, type) != nullptr;
  }
  static bool isArrayOfFunction(const Navigator* navigator, const ast::TypeReferenceNode& reference);

  // The array literal an expression results in: the node itself, or through the result of `using`
  // and `do` blocks; null for anything else.
  static ast::ArrayNode* getArrayNodeExpression(ast::AstNode* node);
  static bool isArrayNodeExpression(ast::AstNode* node) { return getArrayNodeExpression(node) != nullptr; }

 protected:
  // Rewrites the input's tree in place and yields the input itself.
  PhaseResult<ParsingResultWithDummyScopeNavigator> doCall(ParsingResultWithDummyScopeNavigator& input,
                                                           ParsingContext& ctx) const override;
};

} // namespace korvane::parser::phase
