/*
 * Computes the type of a call from the types on the call node's incoming edges. The callee is
 * reduced step by step to a function type, the overloads are narrowed by argument count, and union
 * arguments are split into combinations with one member per argument. Each combination is matched
 * by building and solving type constraints, first exactly and then with coercion, and one
 * combination without a match fails the whole call. The result types are united, with dynamic
 * return types replaced by the types of the function bodies, to which the call node is joined by
 * new edges. A null result means that the call has no type at present; some of these cases also
 * report an error or a warning, others stay silent.
 */
#include "ts/resolvers/FunctionCallNodeResolver.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "parser/ErrorMessages.h"
#include "parser/MessageCollector.h"
#include "parser/TypeMessages.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/functions/FunctionCallNode.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/variables/VariableReferenceNode.h"
#include "parser/location/TarnelLocation.h"
#include "ts/CombinationTypes.h"
#include "ts/CustomTypeResolver.h"
#include "ts/EdgeLabels.h"
#include "ts/FunctionTypes.h"
#include "ts/PlainTypes.h"
#include "ts/ReferenceTypes.h"
#include "ts/ScopeGraphTypeReferenceResolver.h"
#include "ts/SelectionPath.h"
#include "ts/StructureTypes.h"
#include "ts/Substitution.h"
#include "ts/TarnelTypeCloneHelper.h"
#include "ts/TarnelTypePropagator.h"
#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TarnelTypeTraverse.h"
#include "ts/TypeCoercer.h"
#include "ts/TypeGraph.h"
#include "ts/TypeHelper.h"
#include "ts/TypeHelperProvider.h"
#include "ts/TypeLimits.h"
#include "ts/TypeNode.h"
#include "ts/TypeStore.h"
#include "ts/resolvers/ResolverSupport.h"
#include "utils/InlineList.h"
#include "utils/SeqUtils.h"

namespace korvane::ts::resolvers {

using parser::MessageEntry;
using parser::location::TarnelLocation;

namespace {

// The per-node collector keeps the location by address: one that outlives the call goes there.
const TarnelLocation& kept(const TarnelLocation& location) {
  // The singleton is handed back by reference; any other location is copied into the current
  // store's arena.
  if (location.isUnknownSingleton())
    return location;
  return *TypeStoreScope::currentStore().withArena(
      [&](utils::Arena& arena) { return arena.make<TarnelLocation>(location); });
}

// Copies the pointers, not the types: the message classes take vectors of const pointers.
std::vector<const TarnelType*> constTypes(const TypeList& types) {
  return std::vector<const TarnelType*>(types.begin(), types.end());
}

// Where an argument was written, for cloning its type, so that a later problem points at that
// expression and not at the place where its type was declared.
const TarnelLocation& sourceLocation(const Edge& edge) {
  const parser::ast::AstNode* tree = edge.source()->astNode();
  return tree != nullptr ? tree->location() : TarnelLocation::unknown();
}

// ---- the callee ----

// A callee that cannot be called: a mismatch with the function type the call expects (one
// parameter "arg" per argument, returning Any).
TarnelType* notCallable(TypeNode& node, TarnelTypeResolutionContext& ctx, TarnelType* callee,
                        const TypeList& arguments, const TarnelLocation& at) {
  // For a call with arguments of types A and B the expected type reads (arg: A, arg: B) -> Any, so
  // the mismatch shows how the callee was used.
  FunctionTypeParameterList params;
  params.reserve(arguments.size());
  for (TarnelType* argument : arguments)
    params.push_back(FunctionTypeParameter::create(u"arg", argument, false, nullptr));
  FunctionType* expected =
      FunctionType::create({}, std::move(params), AnyType::create(), {}, std::nullopt, nullptr);
  ctx.error(newInCurrentStore<parser::TypeMismatch>(expected, callee, ObjectSelectionPath::empty()), node,
            kept(at));
  return nullptr;
}

// ---- arguments ----

// The argument with its open type parameters replaced by concrete copies of their own, so that
// they are distinct from every other parameter the solving meets.
TarnelType* withFreshTypeParameters(TarnelType* argument, TarnelTypeResolutionContext& ctx) {
  // An argument without open type parameters is returned as the same object, so callers must not
  // count on getting a copy.
  const TypeParameterList open = TypeHelper::collectAbstractTypeParameters(argument);
  if (open.empty())
    return argument;
  Substitution::Solutions fresh;
  for (TypeParameter* parameter : open) {
    // Every parameter gets its own instance id, so two that share a name still differ afterwards.
    // The name, both bounds and the noImplicitBounds mark carry over unchanged.
    fresh.insertOrAssign(parameter, TypeParameter::create(parameter->name, parameter->top, parameter->bottom,
                                                          ScopeGraphTypeReferenceResolver::nextInstanceId(),
                                                          parameter->noImplicitBounds()));
  }
  // Problems met while renaming are dropped here; this step has no error path of its own.
  parser::MessageCollector discarded;
  return Substitution(std::move(fresh)).apply(ctx, argument, discarded);
}

// Nested unions are opened recursively, in order: A | (B | C) appends A, B, C. Each leaf is cloned
// to carry the location given, so all members of one argument report at the same place.
void flattenInto(TarnelType* type, const TarnelLocation& at, TypeList& out) {
  TypeDepthGuard depth;
  if (const auto* members = dyn_cast<UnionType>(type)) {
    for (TarnelType* member : members->of)
      flattenInto(member, at, out);
    return;
  }
  out.push_back(TarnelTypeCloneHelper::clone(type, at));
}

// Parameter i's type when no argument reaches it.
template <class DefaultOf>
TypeList alignArguments(const TypeList& arguments, const FunctionTypeParameterList& params,
                        DefaultOf&& defaultOf) {
  // Equal counts need no alignment, and without parameters there is nothing to fill in. Otherwise
  // the result has exactly one type per parameter.
  if (params.empty() || params.size() == arguments.size())
    return arguments;
  TypeList out;
  out.reserve(params.size());
  // With an optional first parameter the arguments fill the last parameters.
  const size_t skipped =
      params.front()->optional && arguments.size() < params.size() ? params.size() - arguments.size() : 0;
  // With parameters (a?, b, c) and two arguments, skipped is 1: a takes its default, b the first
  // argument, c the second. With (a, b?, c?) and one argument, skipped is 0: a takes the argument,
  // b and c their defaults. Surplus arguments would be dropped, so the count must have been
  // checked before.
  for (size_t i = 0; i < params.size(); ++i) {
    if (i >= skipped && i - skipped < arguments.size()) {
      out.push_back(arguments[i - skipped]);
    } else {
      out.push_back(defaultOf(i));
    }
  }
  return out;
}

// ---- the marks of one attempt ----

// The type parameters of an option's parameter types as one attempt sees them: a copy of each,
// marked noImplicitBounds, in place of the parameter itself, in the parameter types, the
// type-parameter list and the default value types. The option is never written. The copies' marks
// are cleared when the attempt ends, however it ends, so what the attempt produced compares equal
// to what it would hold with the option's own parameters.
class MarkedOption {
 public:
  // Builds copies_ as a side effect of mapping the parameter types, so the type-parameter list
  // must be filled after them. A null from the callback means that it has no replacement for that
  // type.
  MarkedOption(FunctionType* option, TarnelTypeResolutionContext& ctx) : option_(option), ctx_(ctx) {
    paramTypes_.reserve(option->params.size());
    for (const FunctionTypeParameter* param : option->params) {
      RecursionDetector<TarnelType*> guard = TypeHelper::createRecursionDetector();
      paramTypes_.push_back(TarnelTypeTraverse::internalTreeMap(
          param->wtype,
          [this](TarnelType* type) -> TarnelType* {
            auto* parameter = dyn_cast<TypeParameter>(type);
            return parameter != nullptr ? copyOf(parameter) : nullptr;
          },
          guard));
    }
    typeParams_.reserve(option->typeParams.size());
    // A type parameter that occurs in none of the parameter types has no copy and stands in the
    // list as itself, unmarked.
    for (TypeParameter* parameter : option->typeParams) {
      TarnelType* const* copy = copies_.find(parameter);
      typeParams_.push_back(copy != nullptr ? cast<TypeParameter>(*copy) : parameter);
    }
  }
  ~MarkedOption() {
    for (const auto& [original, copy] : copies_)
      cast<TypeParameter>(copy)->setNoImplicitBounds(false);
  }
  // The destructor clears the marks on shared copies, so a second object over the same copies
  // would end the marking while the first still relies on it.
  MarkedOption(const MarkedOption&) = delete;
  MarkedOption& operator=(const MarkedOption&) = delete;

  const TypeList& paramTypes() const { return paramTypes_; }
  const TypeParameterList& typeParams() const { return typeParams_; }

  // The type the parameter at `index` takes when no argument reaches it.
  TarnelType* defaultOf(size_t index) {
    // Three cases: without a default value the parameter's own marked type stands in, so it is
    // matched against itself; with a default but no copies the default is used as it is; otherwise
    // the copies are put into the default, so that it speaks of the same parameters as the
    // parameter types do.
    TarnelType* defaultValue = option_->params[index]->defaultValueType;
    if (defaultValue == nullptr)
      return paramTypes_[index];
    if (copies_.empty())
      return defaultValue;
    parser::MessageCollector discarded;
    return Substitution(copies_).apply(ctx_, defaultValue, discarded);
  }

  // A solution over the copies extended to the option's own parameters: each solved copy's
  // solution also for the parameter it stands for.
  Substitution forOption(const Substitution& solution) const {
    // The solving only knows the copies, while the option's return type is still written with the
    // originals. If T's copy is solved as Integer, the result maps both the copy and T to Integer;
    // without the second entry T would stay open in the return type.
    Substitution::Solutions solutions = solution.solutions();
    for (const auto& [original, copy] : copies_) {
      if (const auto* solved = solution.solutions().find(cast<TypeParameter>(copy)))
        solutions.insertOrAssign(original, *solved);
    }
    return Substitution(std::move(solutions));
  }

 private:
  // One copy per parameter: a T used in two parameter types becomes the same object in both, so
  // what both arguments demand meets on it. The copy keeps the original's instance id and differs
  // in the mark alone, which is why clearing the mark is enough to make the two compare equal.
  TypeParameter* copyOf(TypeParameter* parameter) {
    return cast<TypeParameter>(copies_.getOrInsert(parameter, [parameter]() -> TarnelType* {
      return TypeParameter::create(parameter->name, parameter->top, parameter->bottom, parameter->instanceId,
                                   true);
    }));
  }

  FunctionType* option_;
  TarnelTypeResolutionContext& ctx_;
  Substitution::Solutions copies_; // the option's parameter -> its marked copy
  // By parameter index, the same index that defaultOf takes.
  TypeList paramTypes_;
  TypeParameterList typeParams_;
};

// The guard against recursion is new for each call, so the pairs of types met for one argument do
// not cut short the collection for the next. The order matters: the expected type comes first,
// then the type assigned to it.
const ConstraintSet* collect(TarnelType* expected, TarnelType* actual, TarnelTypeResolutionContext& ctx) {
  DoubleRecursionDetector<const ConstraintSet*> guard = Constraint::collectionGuard();
  return Constraint::collectConstrains(expected, actual, &ctx, guard, Constraint::ASSIGNMENT);
}

// Here the right side is already computed, so the callable that merge takes defers nothing.
const ConstraintSet* merged(const ConstraintSet* left, const ConstraintSet* right) {
  return left->merge([right] { return right; });
}

// Copies the problems into a vector of the group's own, which reportFailure can later move into a
// message.
ProblemGroup group(FunctionType* option, Problems problems) {
  return ProblemGroup(option, std::vector<MessageEntry>(problems.begin(), problems.end()));
}

// ---- several matches ----

// The records of a pass in which several options matched: one record whose result is the union of
// theirs, in record order, and one warning naming the options.
ResolutionResult multipleMatches(TypeNode& node, TarnelTypeResolutionContext& ctx,
                                 const TypeList& combination, const std::vector<ResolutionResult>& matches) {
  // An option that matched without a result type is still named in the warning but adds nothing to
  // the union. If none has a result, the record is a success with a null result.
  TypeList results;
  std::vector<const TarnelType*> options;
  for (const ResolutionResult& match : matches) {
    if (match.result != nullptr)
      results.push_back(match.result);
    options.push_back(match.functionType);
  }
  ctx.warning(newInCurrentStore<parser::MultipleValidFunctions>(constTypes(combination), std::move(options)),
              node);
  ResolutionResult out;
  out.success = true;
  out.typeParametersSuccess = true;
  out.functionType = matches.front().functionType;
  out.result = results.empty() ? nullptr : typeHelperOf(ctx).unify(results);
  return out;
}

// ---- failure ----

void reportFailure(FunctionType* functionType, const TypeList& received, std::vector<ProblemGroup> groups,
                   TypeNode& node, TarnelTypeResolutionContext& ctx) {
  // The function's own name wins; the name read at the call site is the fallback.
  const utils::Text name =
      functionType->name ? *functionType->name : FunctionCallNodeResolver::calculateFunctionName(node);
  // The filter can leave no group at all. The call has failed even so, and the general message at
  // the end is reported with an empty list.
  groups = FunctionCallNodeResolver::filterIrrelevantProblems(groups);
  // A single problem in a single group is reported directly, at its own place, instead of inside a
  // summary of options.
  if (groups.size() == 1 && groups.front().second.size() == 1) {
    const auto& [location, message] = groups.front().second.front();
    // This message only wraps the real one: its reason is reported in its stead, at the location
    // it carries for it.
    if (const auto* dynamic = parser::dyn_cast<parser::InvalidDynamicReturnMessage>(message)) {
      ctx.error(dynamic->reason, node, kept(dynamic->messageLocation));
      return;
    }
    const TarnelType* option = groups.front().first;
    if (const auto* typeMessage = parser::dyn_cast<parser::TypeMessage>(message)) {
      typeMessage->addTrace(name, option);
      ctx.error(typeMessage, node, kept(location));
      return;
    }
    // The location refers into groups, so it is taken before groups is moved into the message.
    const TarnelLocation& at = kept(location);
    const auto* invalid =
        newInCurrentStore<parser::InvalidMethodTypesMessage>(name, constTypes(received), std::move(groups));
    invalid->addTrace(name, option);
    ctx.error(invalid, node, at);
    return;
  }
  // The span of every problem: from the first that starts earliest to the first that ends latest.
  const TarnelLocation* start = nullptr;
  const TarnelLocation* end = nullptr;
  for (const ProblemGroup& g : groups) {
    for (const MessageEntry& problem : g.second) {
      if (start == nullptr || problem.first.startPosition.index() < start->startPosition.index())
        start = &problem.first;
      if (end == nullptr || problem.first.endPosition.index() > end->endPosition.index())
        end = &problem.first;
    }
  }
  // Only reached with both pointers null, as the first problem met sets both.
  if (start == nullptr)
    start = end = &TarnelLocation::unknown();
  // The pointers lead into groups, so the span is built and copied to the arena before the move
  // below. The resource name is that of the problem starting first.
  const TarnelLocation whole(start->startPosition, end->endPosition, start->resourceName);
  const TarnelLocation& span = kept(whole);
  ctx.error(
      newInCurrentStore<parser::InvalidMethodTypesMessage>(name, constTypes(received), std::move(groups)),
      node, span);
}

// ---- dynamic return types ----

// Runs nothing: the executor while a new edge takes the type its source already has, so that the
// call node that is running is not scheduled again by its own edge.
class QuietExecutor final : public BaseTarnelTypePropagator {
 public:
  void scheduleNode(TypeNode& /*node*/) override {}
  utils::Text toString() const override { return u"QuietExecutor"; }
};

// The edge is made even while the body is untyped; only passing a type along it has to wait. This
// leaves the call joined to a body whose type is still to come.
void joinBody(TypeNode* body, TypeNode& call, TarnelTypeResolutionContext& ctx) {
  Edge* edge = TypeStoreScope::currentStore().withArena([&](utils::Arena& arena) {
    return arena.make<Edge>(body, &call, &EdgeLabels::DYNAMIC_RETURN_TYPE, nullptr, true);
  });
  if (body->incomingType() == nullptr)
    return;
  QuietExecutor quiet;
  // The new frame repeats the current one except for the executor, and holds until this function
  // returns, so that only this one propagation runs quietly.
  TarnelTypeResolutionContextValues values = ctx.currentFrame();
  values.bwtp = &quiet;
  TarnelTypeResolutionContext::ExecutorFrame frame(ctx, values);
  edge->propagateType(body->incomingType(), ctx);
}

// Gives one entry per occurrence found, so a caller must expect the same type more than once.
std::vector<DynamicReturnType*> dynamicReturnTypesIn(TarnelType* type) {
  return TarnelTypeTraverse::shallowCollectAll<DynamicReturnType*>(type, [](TarnelType* t) {
    return isa<DynamicReturnType>(t) ? std::vector<DynamicReturnType*>{cast<DynamicReturnType>(t)}
                                     : std::vector<DynamicReturnType*>();
  });
}

// The call's type from the results of its combinations: the node joined to the body of every
// dynamic return type among them, each standing for its body's type (Any without a sub-graph);
// none while a body is untyped.
TarnelType* formCallType(TypeNode& node, TarnelTypeResolutionContext& ctx, const TypeList& results) {
  // The edges of earlier runs go once per run: the calls one run types through the node each add
  // their own.
  if (node.dynamicReturnEdgesRun() != node.executionCount()) {
    // A union callee can bring one run here several times, once per member. The first visit
    // removes the old edges and notes the run; later visits see the same number and leave the
    // edges just added alone.
    for (Edge* edge : node.incomingEdges(EdgeLabels::DYNAMIC_RETURN_TYPE))
      edge->remove();
    node.setDynamicReturnEdgesRun(node.executionCount());
  }
  // The body's node of each dynamic return type met, in the order met: a call meets one or a few,
  // so a scan finds them, and for a few results nothing goes on the heap.
  struct Body {
    // Compared by address, not with equals: two equal dynamic return types from different
    // functions keep their own bodies.
    const DynamicReturnType* function;
    TypeNode* node;
  };
  utils::InlineList<Body, 4> bodies;
  const auto bodyOf = [&bodies](const DynamicReturnType* function) -> Body* {
    for (Body& body : bodies)
      if (body.function == function)
        return &body;
    return nullptr;
  };
  // A flag per result: 1 if it holds a dynamic return type. Results with 0 are later returned as
  // they are, without a tree walk.
  utils::InlineList<uint8_t, 8> dynamic;
  dynamic.resize(results.size(), 0);
  bool untyped = false;
  for (size_t i = 0; i < results.size(); ++i) {
    for (DynamicReturnType* function : dynamicReturnTypesIn(results[i])) {
      dynamic[i] = 1;
      // Without a sub-graph, or without a function node to look up in it, body stays null. That is
      // not the same as an untyped body: it yields Any instead of holding the call back.
      const TypeGraph* subGraph = FunctionTypeHelper::getFunctionSubGraphFor(*function, ctx);
      TypeNode* body = nullptr;
      if (subGraph != nullptr && function->node != nullptr)
        body = subGraph->findLocalNode(function->node->body);
      if (body != nullptr) {
        // The loop does not stop at the first untyped body. Stopping would leave the remaining
        // bodies unjoined, and the call would depend on only some of the functions it may run.
        joinBody(body, node, ctx);
        if (body->incomingType() == nullptr)
          untyped = true;
      }
      if (Body* known = bodyOf(function))
        known->node = body;
      else
        bodies.push_back({function, body});
    }
  }
  if (untyped)
    return nullptr;
  const auto formedAt = [&](size_t i) -> TarnelType* {
    if (!dynamic[i])
      return results[i];
    // Only the dynamic parts are replaced; the rest of the result keeps its shape. An array of a
    // dynamic return type whose body is a String becomes an array of String.
    return TarnelTypeTraverse::treeMap(results[i], [&bodyOf](TarnelType* type) -> TarnelType* {
      const auto* function = dyn_cast<DynamicReturnType>(type);
      if (function == nullptr)
        return nullptr;
      const Body* body = bodyOf(function);
      return body != nullptr && body->node != nullptr ? body->node->incomingType() : AnyType::create();
    });
  };
  // A single result skips unify and keeps its own type object, unless a dynamic part had to be
  // replaced.
  if (results.size() == 1)
    return formedAt(0);
  TypeList formed;
  formed.reserve(results.size());
  for (size_t i = 0; i < results.size(); ++i)
    formed.push_back(formedAt(i));
  return typeHelperOf(ctx).unify(formed);
}

} // namespace

// Types count as the same when identical or equal, and two nulls match. Messages are compared in
// order, location and content alike, so the same problems in another order make the records
// differ.
bool ResolutionResult::equals(const ResolutionResult& other) const {
  const auto sameType = [](const TarnelType* a, const TarnelType* b) {
    return a == b || (a != nullptr && a->equals(b));
  };
  if (success != other.success || typeParametersSuccess != other.typeParametersSuccess ||
      !sameType(functionType, other.functionType) || !sameType(result, other.result) ||
      messages.size() != other.messages.size())
    return false;
  for (size_t i = 0; i < messages.size(); ++i) {
    const ProblemGroup& a = messages[i];
    const ProblemGroup& b = other.messages[i];
    if (!sameType(a.first, b.first) || a.second.size() != b.second.size())
      return false;
    for (size_t j = 0; j < a.second.size(); ++j)
      if (!(a.second[j].first == b.second[j].first) || !a.second[j].second->equals(*b.second[j].second))
        return false;
  }
  return true;
}

FunctionCallNodeResolver& FunctionCallNodeResolver::instance() {
  // Built on first use and then shared by all call nodes, so whatever belongs to one call has to
  // travel as parameters.
  static FunctionCallNodeResolver resolver;
  return resolver;
}

// ---- the call node ----

TarnelType* FunctionCallNodeResolver::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& ctx) {
  // The callee must already have a type here: resolveFunctionType dereferences it at once to read
  // its location.
  TarnelType* callee = getIncomingFunctionEdge(node)->incomingType();
  TypeList arguments;
  TypeList typeArguments;
  // Arguments are collected in edge order, which thereby becomes their position in the call. Each
  // type is cloned with the location of its source expression, so the shared original is not
  // touched.
  for (const Edge* edge : node.incomingEdges()) {
    if (edge->hasLabel(EdgeLabels::ARGUMENT)) {
      arguments.push_back(TarnelTypeCloneHelper::clone(edge->incomingType(), sourceLocation(*edge)));
    } else if (edge->hasLabel(EdgeLabels::TYPE_PARAMETER)) {
      if (const auto* type = dyn_cast<TypeType>(edge->incomingType()))
        typeArguments.push_back(TarnelTypeCloneHelper::clone(type->t, sourceLocation(*edge)));
    }
  }
  return resolveFunctionType(node, ctx, callee, arguments, typeArguments);
}

TarnelType* FunctionCallNodeResolver::resolveFunctionType(TypeNode& node, TarnelTypeResolutionContext& ctx,
                                                          TarnelType* callee, const TypeList& arguments,
                                                          const TypeList& typeArguments) {
  TypeDepthGuard depth;
  // Taken before the loop replaces type, so that an error found behind a bound or a reference
  // still points at the callee as the call has it.
  const TarnelLocation& calleeLocation = callee->location();
  // Bounds and normal forms are followed in a loop; one that comes back to a type it passed (the
  // last one remembered at every power of two) is a cycle, and the call has no type.
  TarnelType* type = callee;
  const TarnelType* remembered = nullptr;
  int32_t power = 1;
  int32_t sinceRemembered = 1;
  for (int32_t steps = 0;; ++steps) {
    // The start is remembered first, then the types reached after 2, 6 and 14 steps, with the
    // distance doubling each time. Once the distance is at least the length of the cycle and the
    // remembered type lies on it, the comparison at the end of the loop hits.
    if (sinceRemembered == power) {
      remembered = type;
      power *= 2;
      sinceRemembered = 0;
    }
    // The cycle test compares addresses, so a chain that produced a new object at each step would
    // pass it forever; this limit ends such a chain with an exception.
    if (steps > ReferenceType::MAX_CHAIN)
      throwChainTooLong();
    switch (type->kind()) {
    case TypeKind::FunctionType:
      return resolveReturnType(cast<FunctionType>(type), arguments, typeArguments, node, ctx);
    // The upper bound is preferred because it tells what any type put in for the parameter can do.
    // The lower bound is the fallback, and a parameter with neither is not callable.
    case TypeKind::TypeParameter: {
      const auto* parameter = cast<TypeParameter>(type);
      if (parameter->top != nullptr) {
        type = parameter->top;
      } else if (parameter->bottom != nullptr) {
        type = parameter->bottom;
      } else {
        return notCallable(node, ctx, type, arguments, calleeLocation);
      }
      break;
    }
    // The call must work for whichever member is present at run time, so one member without a
    // result leaves the whole call untyped and the later members are not tried. For members
    // returning String and Number the call gets the union of both.
    case TypeKind::UnionType: {
      TypeList results;
      for (TarnelType* member : cast<UnionType>(type)->of) {
        TarnelType* result = resolveFunctionType(node, ctx, member, arguments, typeArguments);
        if (result == nullptr)
          return nullptr;
        results.push_back(result);
      }
      return typeHelperOf(ctx).unify(results);
    }
    case TypeKind::SimpleReferenceType:
    case TypeKind::TypeSelectorType:
      type = resolveReferenceChain(type);
      // A reference that leads nowhere ends without an error from here.
      if (type == nullptr)
        return nullptr;
      break;
    // Neither says what a call would return, so the call stays untyped, without a mismatch being
    // reported.
    case TypeKind::NothingType:
    case TypeKind::AnyType:
      return nullptr;
    case TypeKind::IntersectionType:
      // The members are combined into one type where possible, and the loop goes on with that. If
      // the outcome is still an intersection, another round would bring nothing new.
      type = typeHelperOf(ctx).resolveIntersection(cast<IntersectionType>(type)->of);
      if (isa<IntersectionType>(type))
        return nullptr;
      break;
    default:
      return notCallable(node, ctx, type, arguments, calleeLocation);
    }
    // Tested after the step, so that a type leading straight back to itself is caught in the first
    // round.
    if (type == remembered)
      return nullptr;
    ++sinceRemembered;
  }
}

// ---- a call of a function type ----

TarnelType* FunctionCallNodeResolver::resolveReturnType(FunctionType* functionType, const TypeList& arguments,
                                                        const TypeList& typeArguments, TypeNode& node,
                                                        TarnelTypeResolutionContext& ctx) {
  TypeDepthGuard depth;
  // When there are overloads they alone are the options; the parameters of the enclosing function
  // type are not tried.
  const FunctionTypeList options =
      functionType->overloads.empty() ? FunctionTypeList{functionType} : functionType->overloads;
  // Keeps the declared order, on which the exact pass of resolve depends: there the first option
  // that matches wins.
  FunctionTypeList retained;
  for (FunctionType* option : options)
    if (checkParametersCount(arguments, option->params) &&
        checkTypeParameterCount(typeArguments, option->typeParams))
      retained.push_back(option);
  if (retained.empty()) {
    addCardinalityErrors(arguments, typeArguments, options, node, ctx, functionType);
    return nullptr;
  }

  // Renamed before the unions are split, so that members of one argument which share a type
  // parameter go on sharing its fresh copy.
  TypeList fresh;
  fresh.reserve(arguments.size());
  for (TarnelType* argument : arguments)
    fresh.push_back(withFreshTypeParameters(argument, ctx));
  std::vector<TypeList> members = flattenUnion(fresh);

  // With several options left, an argument member of type Nothing gives no ground for choosing
  // among them, so the call stays untyped without an error. With one option there is nothing to
  // choose, and matching goes ahead.
  if (retained.size() != 1) {
    for (const TypeList& list : members)
      for (const TarnelType* member : list)
        if (isa<NothingType>(member))
          return nullptr;
  }

  // Arguments of types A | B and C | D | E give 2 * 3 = 6 combinations, each with one type per
  // argument in argument order.
  const utils::CartesianProduct<TarnelType*> combinations = utils::SeqUtils::combine(std::move(members));
  const size_t count = combinations.size();
  if (count > MAX_COMBINATIONS) {
    // A count at the maximum of size_t is worded as a lower bound; cast to int64_t it would print
    // as -1.
    const utils::Text counted = count == std::numeric_limits<size_t>::max()
                                    ? u"more than " + utils::toText(static_cast<int64_t>(INT64_MAX))
                                    : utils::toText(static_cast<int64_t>(count));
    ctx.warning(newInCurrentStore<parser::DefaultMessage>(
                    utils::Text(parser::MessageKind::TOO_MANY_ARGUMENT_COMBINATIONS_MESSAGE_KIND),
                    parser::formatMessage(parser::MessageText::TOO_MANY_ARGUMENT_COMBINATIONS,
                                          {counted, utils::toText(static_cast<int64_t>(MAX_COMBINATIONS))}),
                    parser::MessageCategory::TypePhaseCategory),
                node);
    return nullptr;
  }

  // One combination at a time; only the results and the problems are kept.
  TypeList results;
  std::vector<ProblemGroup> problems;
  bool failed = false;
  // After a failure the loop goes on, so that the error can list the problems of all failing
  // combinations. The results gathered so far are then not used.
  for (const TypeList& combination : combinations) {
    ResolutionResult outcome = resolve(node, retained, combination, typeArguments, ctx);
    if (outcome.success) {
      // A match may have no result type. That is no failure, and it adds nothing to the call's
      // type.
      if (outcome.result != nullptr)
        results.push_back(outcome.result);
      continue;
    }
    failed = true;
    for (ProblemGroup& g : outcome.messages) {
      if (!outcome.typeParametersSuccess) {
        for (MessageEntry& problem : g.second)
          if (const auto* typeMessage = parser::dyn_cast<parser::TypeMessage>(problem.second))
            problem.second = newInCurrentStore<parser::UnfulfilledConstraint>(typeMessage);
      }
      problems.push_back(std::move(g));
    }
  }
  if (failed) {
    // Passes the arguments as received, not the renamed or split ones, so the message shows the
    // types the call was made with.
    reportFailure(functionType, arguments, std::move(problems), node, ctx);
    return nullptr;
  }
  // Everything matched but nothing produced a type, so there is nothing to report and nothing to
  // unite.
  if (results.empty())
    return nullptr;
  return formCallType(node, ctx, results);
}

// Looks through unions only: a dynamic return type nested in an array or a function type does not
// count. formCallType searches deeper, with dynamicReturnTypesIn.
bool FunctionCallNodeResolver::isDynamicReturnType(const TarnelType* type) {
  TypeDepthGuard depth;
  if (isa<DynamicReturnType>(type))
    return true;
  if (const auto* members = dyn_cast<UnionType>(type))
    return std::any_of(members->of.begin(), members->of.end(),
                       [](const TarnelType* member) { return isDynamicReturnType(member); });
  return false;
}

Edge* FunctionCallNodeResolver::getIncomingFunctionEdge(const TypeNode& node) {
  Edge* edge = node.incomingEdge(EdgeLabels::FUNCTION);
  // A missing callee edge is an error in building the graph, not in the user's program, so it is
  // thrown and not reported as a message.
  if (edge == nullptr)
    throw TypeInternalError(u"a call node has no incoming edge labelled function");
  return edge;
}

utils::Text FunctionCallNodeResolver::calculateFunctionName(const TypeNode& node) {
  const utils::Text anonymous(FunctionTypeHelper::ANONYMOUS_FUNCTION_NAME);
  if (!parser::ast::isa<parser::ast::FunctionCallNode>(node.astNode()) || node.incomingEdges().empty())
    return anonymous;
  // Takes the first incoming edge whatever its label, so the name is right only if the callee's
  // edge was added before those of the arguments.
  const auto* read =
      parser::ast::dyn_cast<parser::ast::VariableReferenceNode>(node.incomingEdges()[0]->source()->astNode());
  return read != nullptr ? read->variable->name : anonymous;
}

bool FunctionCallNodeResolver::checkParametersCount(const TypeList& arguments,
                                                    const FunctionTypeParameterList& params) {
  // The count must lie between the number of required parameters and the number of all. For (a, b,
  // c?) that allows 2 or 3 arguments.
  if (arguments.size() > params.size())
    return false;
  const auto required = std::count_if(params.begin(), params.end(),
                                      [](const FunctionTypeParameter* p) { return !p->optional; });
  return static_cast<size_t>(required) <= arguments.size();
}

bool FunctionCallNodeResolver::checkTypeParameterCount(const TypeList& typeArguments,
                                                       const TypeParameterList& typeParams) {
  // Giving no type arguments is accepted for any option, as they can be inferred from the
  // arguments; a partial list is not.
  return typeArguments.empty() || typeArguments.size() == typeParams.size();
}

void FunctionCallNodeResolver::addCardinalityErrors(const TypeList& arguments, const TypeList& typeArguments,
                                                    const FunctionTypeList& options, TypeNode& node,
                                                    TarnelTypeResolutionContext& ctx,
                                                    FunctionType* calledFunction) {
  // Messages show the callee as the edge has it, for example the reference that led here; the
  // function type itself is used if the edge has no type.
  const Edge* functionEdge = node.incomingEdge(EdgeLabels::FUNCTION);
  const TarnelType* callee = functionEdge != nullptr && functionEdge->hasIncomingType()
                                 ? functionEdge->incomingType()
                                 : calledFunction;
  const std::vector<const TarnelType*> given = constTypes(arguments);
  // The branches mirror the two count checks, so an option turned down by them gets exactly one
  // error. A wrong argument count takes precedence over a wrong type-argument count.
  for (FunctionType* option : options) {
    std::vector<const TarnelType*> required;
    for (const FunctionTypeParameter* p : option->params)
      if (!p->optional)
        required.push_back(p->wtype);
    if (arguments.size() > option->params.size()) {
      std::vector<const TarnelType*> all;
      for (const FunctionTypeParameter* p : option->params)
        all.push_back(p->wtype);
      ctx.error(newInCurrentStore<parser::TooManyArgumentMessage>(std::move(all), given, option, callee),
                node);
    } else if (required.size() > arguments.size()) {
      ctx.error(
          newInCurrentStore<parser::NotEnoughArgumentMessage>(std::move(required), given, option, callee),
          node);
    } else if (!typeArguments.empty() && typeArguments.size() != option->typeParams.size()) {
      ctx.error(newInCurrentStore<parser::InvalidAmountTypeParametersMessage>(
                    static_cast<int32_t>(option->typeParams.size()),
                    static_cast<int32_t>(typeArguments.size()), option, callee),
                node);
    }
  }
}

std::vector<TypeList> FunctionCallNodeResolver::flattenUnion(const TypeList& arguments) {
  std::vector<TypeList> lists;
  lists.reserve(arguments.size());
  // One list per argument, in argument order, so position i of a combination still belongs to
  // argument i. A type that is not a union goes in as the same object; union members are clones.
  for (TarnelType* argument : arguments) {
    TypeList members;
    if (isa<UnionType>(argument)) {
      flattenInto(argument, argument->location(), members);
    } else {
      members.push_back(argument);
    }
    lists.push_back(std::move(members));
  }
  return lists;
}

std::vector<ProblemGroup>
FunctionCallNodeResolver::filterIrrelevantProblems(const std::vector<ProblemGroup>& groups) {
  std::vector<ProblemGroup> kept;
  for (const ProblemGroup& g : groups) {
    // A group is dropped only if all of its problems are mismatches with an expected Null; one
    // other problem keeps the whole group. A group without problems is dropped too, as all_of
    // holds for an empty range.
    const bool irrelevant = std::all_of(g.second.begin(), g.second.end(), [](const MessageEntry& problem) {
      const auto* mismatch = parser::dyn_cast<parser::TypeMismatch>(problem.second);
      return mismatch != nullptr && isa<NullType>(mismatch->expectedType());
    });
    if (!irrelevant)
      kept.push_back(g);
  }
  return kept;
}

// ---- matching one combination ----

ResolutionResult FunctionCallNodeResolver::resolve(TypeNode& node, const FunctionTypeList& options,
                                                   const TypeList& combination, const TypeList& typeArguments,
                                                   TarnelTypeResolutionContext& ctx) {
  // collectValidOptions returns at least one record, either the matches or a single failure, so
  // front() is valid here and below.
  std::vector<ResolutionResult> records =
      collectValidOptions(options, combination, typeArguments, node, ctx, false, false, true);
  if (records.front().success)
    return std::move(records.front());
  // Arguments may be coerced in both rounds, the constraints only in the second, which is tried
  // when the first finds no match. So the mildest coercion that works decides.
  for (const bool coerceConstraints : {false, true}) {
    records =
        collectValidOptions(options, combination, typeArguments, node, ctx, true, coerceConstraints, false);
    // A failed pass has a single record, so two or more are matches. Unlike in the exact pass,
    // order does not decide here.
    if (records.size() >= 2)
      return multipleMatches(node, ctx, combination, records);
    if (records.front().success || coerceConstraints)
      break;
  }
  // On failure the problems reported are those of the most lenient pass; those of the earlier
  // passes are overwritten.
  return std::move(records.front());
}

std::vector<ResolutionResult>
FunctionCallNodeResolver::collectValidOptions(const FunctionTypeList& options, const TypeList& combination,
                                              const TypeList& typeArguments, TypeNode& node,
                                              TarnelTypeResolutionContext& ctx, bool coerceArguments,
                                              bool coerceConstraints, bool firstMatchOnly) {
  std::vector<ResolutionResult> matches;
  std::vector<ProblemGroup> problems;
  for (FunctionType* option : options) {
    if (firstMatchOnly && !matches.empty())
      break;
    // Lives for one turn of the loop, so the result type below is formed while the marks are still
    // set.
    MarkedOption marked(option, ctx);
    const TypeList aligned =
        alignArguments(combination, option->params, [&marked](size_t i) { return marked.defaultOf(i); });

    const ConstraintSet* set = ConstrainProblem::empty();
    // Without explicit type arguments there are no pairs and the set stays empty. Otherwise
    // checkTypeParameterCount has made both counts equal.
    const size_t typePairs = std::min(marked.typeParams().size(), typeArguments.size());
    for (size_t i = 0; i < typePairs; ++i)
      set = merged(set, collect(marked.typeParams()[i], typeArguments[i], ctx));
    if (const auto* none = dyn_cast<NoSolutionSet>(set)) {
      problems.push_back(group(option, none->problems()));
      continue;
    }
    // The explicit type arguments are solved on their own first. For a function taking x: T,
    // called with type argument Number, the parameter type is then Number before the argument is
    // looked at, so a String is compared with Number and not used to infer T.
    const ConstraintResult* typeSolution = set->resolve(ctx, coerceArguments, marked.typeParams());
    if (const auto* error = dyn_cast<ErrorResult>(typeSolution)) {
      problems.push_back(group(option, error->problems()));
      continue;
    }
    const Substitution& s1 = static_cast<const SolutionResult*>(typeSolution)->substitution();

    std::vector<const parser::Message*> coerced;
    TypeList matched;
    bool coercionFailed = false;
    const size_t pairs = std::min(marked.paramTypes().size(), aligned.size());
    for (size_t i = 0; i < pairs; ++i) {
      TarnelType* expected = marked.paramTypes()[i];
      if (!s1.solutions().empty()) {
        parser::MessageCollector discarded;
        expected = s1.apply(ctx, expected, discarded);
      }
      TarnelType* actual = aligned[i];
      const ConstraintSet* argumentSet = collect(expected, actual, ctx);
      // Coercion is a last resort for an argument that does not fit; one that fits keeps its type
      // even in the coercing passes.
      if (isa<NoSolutionSet>(argumentSet) && coerceArguments) {
        TarnelType* coercedType = TypeCoercer::coerce(expected, actual, &ctx);
        if (coercedType != nullptr && !coercionFailed) {
          coerced.push_back(newInCurrentStore<parser::TypeCoercedMessage>(expected, actual));
          matched.push_back(coercedType);
          // Collected again from the coerced type, so that the type parameters are solved from
          // what the function will receive.
          argumentSet = collect(expected, coercedType, ctx);
        } else {
          // The loop goes on to gather the problems of the later arguments. From here matched
          // lacks an entry, so this relies on the merged set having no solution: matched is read
          // only after a successful solve.
          coercionFailed = true;
        }
      } else {
        matched.push_back(actual);
      }
      // All arguments add to one set, so a type parameter used by two of them has to satisfy both.
      set = merged(set, argumentSet);
    }

    const ConstraintResult* solution = set->resolve(ctx, coerceConstraints, marked.typeParams());
    if (const auto* error = dyn_cast<ErrorResult>(solution)) {
      problems.push_back(group(option, error->problems()));
      continue;
    }
    const auto* solved = static_cast<const SolutionResult*>(solution);
    // Held back until the option has matched, so an option that fails leaves no coercion warnings
    // behind.
    for (const parser::Message* warning : coerced)
      ctx.warning(warning, node);
    const Substitution forOption = marked.forOption(solved->substitution());
    ResolutionResult match;
    match.success = true;
    match.typeParametersSuccess = true;
    match.functionType = option;
    // Receives the types after coercion, one per parameter with defaults filled in, so a custom
    // resolver sees what was matched and not what was written.
    match.result = resolveReturnType(node, ctx, option, matched, forOption, solved->warnings());
    matches.push_back(std::move(match));
  }
  if (!matches.empty())
    return matches;
  // No option matched, and each left one group of problems in option order.
  ResolutionResult failure;
  failure.typeParametersSuccess = !problems.empty();
  failure.messages = std::move(problems);
  std::vector<ResolutionResult> out;
  out.push_back(std::move(failure));
  return out;
}

// The same alignment as in matching, but with the option's own types: a parameter without an
// argument takes its default value's type or, lacking that, its declared type.
TypeList FunctionCallNodeResolver::expandWithDefaultValues(const TypeList& arguments,
                                                           const FunctionTypeParameterList& params) {
  return alignArguments(arguments, params, [&params](size_t i) {
    return params[i]->defaultValueType != nullptr ? params[i]->defaultValueType : params[i]->wtype;
  });
}

TarnelType* FunctionCallNodeResolver::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& ctx,
                                                        FunctionType* option,
                                                        const TypeList& matchedArguments,
                                                        const Substitution& substitution, Warnings warnings) {
  // The solver's warnings are reported first, so they appear whichever way the type is found
  // below.
  for (const parser::Message* warning : warnings)
    ctx.warning(warning, node);
  // A result no signature can state: the option's custom resolver answers for the arguments it
  // matched with; without an answer the declared return type stands.
  if (option->customReturnTypeResolver != nullptr)
    if (TarnelType* custom = option->customReturnTypeResolver->resolve(matchedArguments, node, ctx))
      return custom;
  // An option without a declared return type still counts as matched; the caller gets a success
  // with a null result.
  if (option->returnType == nullptr)
    return nullptr;
  return substituteResult(substitution, option->returnType, ctx);
}

TarnelType* FunctionCallNodeResolver::substituteResult(const Substitution& substitution, TarnelType* type,
                                                       TarnelTypeResolutionContext& ctx) {
  // Messages raised during the replacement go no further than this function. The recursion guard
  // is made anew, so separate results do not influence each other.
  parser::MessageCollector dropped;
  RecursionDetector<TarnelType*> guard = TypeHelper::createRecursionDetector();
  return substitute(substitution, ctx, dropped, true, guard).map(type);
}

} // namespace korvane::ts::resolvers
