/*
 * Puts solutions into a type tree by mutual recursion between SubstitutionFunction and the tree
 * walk. map hands the function itself to treeMap as callback; the callback answers with a
 * replacement, or with null where the walk should go on into the node. Replacing a parameter or a
 * dynamic return type calls map again, so nested walks share one detector and one expanding_
 * stack. Substitution::apply sets up that state for one type, and compose runs apply over each
 * stored solution.
 */
#include "ts/Substitution.h"

#include <algorithm>
#include <stdexcept>

#include "parser/MessageCollector.h"
#include "ts/TarnelTypeTraverse.h"
#include "ts/TypeHelper.h"

namespace korvane::ts {

bool SubstitutionFunction::isDefinedAt(const TarnelType* type) {
  return isa<TypeParameter>(type) || isa<DynamicReturnType>(type);
}

TarnelType* SubstitutionFunction::operator()(TarnelType* type) {
  if (auto* parameter = dyn_cast<TypeParameter>(type))
    return substituteParameter(parameter);
  if (const auto* dynamicReturn = dyn_cast<DynamicReturnType>(type))
    return substituteDynamicReturn(dynamicReturn);
  return nullptr;
}

TarnelType* SubstitutionFunction::applyOrElse(TarnelType* type, Fallback fallback) {
  TarnelType* result = (*this)(type);
  return result != nullptr ? result : fallback(type);
}

TarnelType* SubstitutionFunction::apply(TarnelType* type) {
  TarnelType* result = (*this)(type);
  if (result == nullptr)
    throw std::logic_error("the substitution function is not defined at this type");
  return result;
}

TarnelType* SubstitutionFunction::map(TarnelType* type) {
  return TarnelTypeTraverse::treeMap(type, *this, detector_);
}

TarnelType* SubstitutionFunction::substituteParameter(TypeParameter* parameter) {
  TarnelType* const* solution = substitution_.solutions().find(parameter);
  if (solution == nullptr)
    return parameter;
  // The stored parameter is not looked up again: with {A -> B, B -> Number}, A gives B, not
  // Number.
  if (isa<TypeParameter>(*solution))
    return *solution;
  // With {A -> Array<A>}, mapping the solution meets A again while A is on the stack; the inner A
  // stays, and the result is Array<A>.
  if (std::find(expanding_.begin(), expanding_.end(), parameter) != expanding_.end())
    return parameter;
  // The entry covers just this expansion. Once it is popped, a second A elsewhere in the same tree
  // is expanded again.
  expanding_.push_back(parameter);
  TarnelType* result = map(*solution);
  expanding_.pop_back();
  return result;
}

TarnelType* SubstitutionFunction::substituteDynamicReturn(const DynamicReturnType* type) {
  FunctionTypeParameterList params;
  params.reserve(type->typeParameters.size());
  for (const FunctionTypeParameter* p : type->typeParameters)
    params.push_back(FunctionTypeParameter::create(p->name, map(p->wtype), p->optional, p->defaultValueType));
  return DynamicReturnType::create(std::move(params), type->node, type->typeGraph, type->scope, type->name,
                                   type->expectedReturnType, type->resolver);
}

TarnelType* Substitution::apply(TarnelTypeResolutionContext& ctx, TarnelType* type,
                                parser::MessageCollector& collector) const {
  // Declared before the function, which keeps only a reference to it.
  RecursionDetector<TarnelType*> detector = TypeHelper::createRecursionDetector();
  SubstitutionFunction function(*this, ctx, collector, false, detector);
  return function.map(type);
}

Substitution Substitution::compose(TarnelTypeResolutionContext& ctx, const Substitution& other) const {
  // Rewriting comes before adding: {A -> B} composed with {B -> Number} first becomes {A ->
  // Number}, then gains B -> Number. Messages go to a collector that is dropped after each
  // solution.
  Solutions composed = solutions_.mapValues([&](TarnelType* solution) {
    parser::MessageCollector fresh;
    return other.apply(ctx, solution, fresh);
  });
  for (const auto& [parameter, solution] : other.solutions_)
    composed.insertOrAssign(parameter, solution);
  return Substitution(std::move(composed));
}

utils::Text Substitution::toString() const {
  utils::Text out = u"Substitution({";
  bool first = true;
  for (const auto& [parameter, solution] : solutions_) {
    if (!first)
      out += u", ";
    first = false;
    out += parameter->toString();
    out += u" -> ";
    out += solution->toString();
  }
  out += u"})";
  return out;
}

} // namespace korvane::ts
