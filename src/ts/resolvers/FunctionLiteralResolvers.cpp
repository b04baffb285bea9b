/*
 * Builds the function types of function literals and of overload groups from the types arriving on
 * their nodes' incoming edges. For a literal the order matters: type parameters come first,
 * because parameter and result types are rewritten through them, then the parameters, then the
 * return type, whose dynamic form takes the finished parameter list. An edge that is present but
 * carries no type yet ends the attempt with null, so no partly typed function leaves here. A
 * literal's body, typed in a sub-graph, either supplies the missing return type or is compared
 * with the declared one, and a disagreement gives warnings. A group unifies its members'
 * parameters and return types into one function type and keeps the members as its overloads.
 */
#include "ts/resolvers/FunctionLiteralResolvers.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "parser/ErrorMessages.h"
#include "parser/Message.h"
#include "parser/MessageCollector.h"
#include "parser/ast/CommentNode.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/functions/OverloadedFunctionNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/types/FunctionTypeNode.h"
#include "parser/ast/types/NativeTypeNode.h"
#include "parser/location/TarnelLocation.h"
#include "scope/AstNavigator.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"
#include "sdk/CustomFunctionTypeResolver.h"
#include "ts/EdgeLabels.h"
#include "ts/NodeBaseMessageCollector.h"
#include "ts/ScopeGraphTypeReferenceResolver.h"
#include "ts/Substitution.h"
#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TypeGraph.h"
#include "ts/TypeHelper.h"
#include "ts/TypeNode.h"
#include "ts/TypeStore.h"
#include "ts/resolvers/ResolverSupport.h"

namespace korvane::ts::resolvers {

namespace ast = parser::ast;
using parser::location::TarnelLocation;

namespace {

// A parameter error recovery put in place of a missing one.
bool isRecoveryParameter(const ast::FunctionParameter& parameter) {
  return parameter.variable != nullptr &&
         parameter.variable->name.view() == ast::NameIdentifier::INSERTED_FAKE_VARIABLE_NAME;
}

// A parameter without a variable gets the empty name, so several such parameters count as sharing
// one name in the edge lookup below.
utils::TextView parameterName(const ast::FunctionParameter& parameter) {
  return parameter.variable != nullptr ? parameter.variable->name.view() : utils::TextView();
}

// The first incoming edge of each parameter's type and default value, found in one pass over the
// node's incoming edges: a label names its parameter ("PARAM_TYPE-" and the name; the name and
// "-default_value"), and two parameters of one name share their labels, and so their edges. The
// first parameter of a name is found by a scan while the literal has few parameters and through a
// map of the names past that, so no label is made and, for a few parameters, nothing goes on the
// heap.
class LiteralParameterEdges {
 public:
  // Each parameter owns two neighbouring slots in edges_: 2 * i for its type edge and 2 * i + 1
  // for its default value's edge. Parameter 3, for example, uses slots 6 and 7.
  LiteralParameterEdges(const TypeNode& node, const ast::NodeSeq<ast::FunctionParameter>& parameters)
      : parameters_(parameters) {
    const size_t count = parameters.size();
    if (count > SCANNED) {
      byName_.reserve(count);
      // try_emplace leaves an existing entry alone, so a repeated name keeps the index of its
      // first parameter, as the scan in firstNamed does.
      for (size_t i = 0; i < count; ++i)
        byName_.try_emplace(parameterName(*parameters[i]), i);
      // The pointer is taken after the vector has its final size; growing many_ later would leave
      // edges_ dangling.
      many_.assign(2 * count, nullptr);
      edges_ = many_.data();
    }
    // Labels built from an empty name leave just the fixed part, used below as prefix and suffix.
    // They are static so that they are made once and the views into them stay valid.
    static const EdgeLabel typeLabel = EdgeLabels::PARAM_TYPE(utils::TextView());
    static const EdgeLabel defaultLabel = EdgeLabels::DEFAULT_VALUE(utils::TextView());
    const utils::TextView typePrefix = typeLabel.name();
    const utils::TextView defaultSuffix = defaultLabel.name();
    for (Edge* edge : node.incomingEdges()) {
      if (!edge->hasLabel())
        continue;
      // Both tests run on every label, since a parameter's name may itself look like the other
      // form. For "PARAM_TYPE-x-default_value" the first looks up "x-default_value" and the second
      // "PARAM_TYPE-x"; whichever names no parameter is dropped by note.
      const utils::TextView label = edge->labelName();
      if (label.starts_with(typePrefix))
        note(firstNamed(label.substr(typePrefix.size())), 0, edge);
      if (label.ends_with(defaultSuffix))
        note(firstNamed(label.substr(0, label.size() - defaultSuffix.size())), 1, edge);
    }
  }

  const Edge* typeEdge(size_t index) const { return edgeOf(index, 0); }
  const Edge* defaultEdge(size_t index) const { return edgeOf(index, 1); }

 private:
  static constexpr size_t SCANNED = 8;
  static constexpr size_t NONE = static_cast<size_t>(-1);

  // The first parameter of the name; NONE when no parameter has it.
  size_t firstNamed(utils::TextView name) const {
    // The test must match the one in the constructor: byName_ is filled only past SCANNED
    // parameters, so a lookup in it for a shorter list would find nothing.
    if (parameters_.size() > SCANNED) {
      auto found = byName_.find(name);
      return found != byName_.end() ? found->second : NONE;
    }
    for (size_t i = 0; i < parameters_.size(); ++i)
      if (parameterName(*parameters_[i]) == name)
        return i;
    return NONE;
  }
  void note(size_t parameter, size_t kind, const Edge* edge) {
    // The first edge to arrive in a slot stays; later edges with the same label are ignored, as
    // are labels that name no parameter.
    if (parameter != NONE && edges_[2 * parameter + kind] == nullptr)
      edges_[2 * parameter + kind] = edge;
  }
  // Goes through the name again instead of using the index directly, since edges are stored under
  // the first parameter of a name. With parameters a, b, a, index 2 reads slots 0 and 1, the same
  // as index 0.
  const Edge* edgeOf(size_t index, size_t kind) const {
    const size_t first = firstNamed(parameterName(*parameters_[index]));
    return first != NONE ? edges_[2 * first + kind] : nullptr;
  }

  // A reference, not a copy: the parameter list, and the tree whose names the map's keys view,
  // must outlive this object.
  const ast::NodeSeq<ast::FunctionParameter>& parameters_;
  std::unordered_map<std::u16string_view, size_t> byName_; // past SCANNED parameters
  const Edge* few_[2 * SCANNED] = {};
  std::vector<const Edge*> many_;
  // Points into this object or its vector, so the object has to stay where it was built; a copy
  // would still point at the original's slots.
  const Edge** edges_ = few_;
};

// An edge whose source has no tree node gives the unknown location, so callers can take the
// address of the result without a check.
const TarnelLocation& returnTypeLocation(const Edge& edge) {
  const ast::AstNode* tree = edge.source()->astNode();
  return tree != nullptr ? tree->location() : TarnelLocation::unknown();
}

// The scope in force: the current frame's, else the one the type names resolve in.
const scope::ScopesNavigator* literalScope(const TarnelTypeResolutionContext& context,
                                           const TarnelTypeReferenceResolver& typeReferenceResolver) {
  if (context.hasCurrentFrame() && context.currentScopeNavigator() != nullptr)
    return context.currentScopeNavigator();
  return typeReferenceResolver.scopesNavigator();
}

} // namespace

// ---- function literals ----

TarnelType* FunctionTypeResolver::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& ctx) {
  const auto* function = ast::dyn_cast<ast::FunctionNode>(node.astNode());
  if (function == nullptr || function->params == nullptr)
    return nullptr;
  const ast::NodeSeq<ast::FunctionParameter>& parameters = function->params->paramList;
  // A literal with a recovery parameter gets no type at all, since its parameter count and
  // positions would not be those the script meant.
  if (std::any_of(parameters.begin(), parameters.end(),
                  [](const ast::FunctionParameter* p) { return isRecoveryParameter(*p); }))
    return nullptr;

  // The literal's type parameters as the scope's concrete copies; the abstract ones that the
  // parameter and result types may still hold are mapped onto them.
  TypeParameterList typeParams;
  Substitution::Solutions solutions;
  if (const auto* list = ast::dyn_cast<ast::TypeParametersListNode>(function->typeParameterList)) {
    if (const scope::ScopesNavigator* navigator = literalScope(ctx, typeReferenceResolver)) {
      ScopeGraphTypeReferenceResolver& scopeResolver = referenceResolverOf(*navigator);
      for (const ast::TypeParameterNode* declared : list->typeParameters) {
        // A declared parameter that does not resolve to a TypeParameter is left out of the list,
        // and the others keep their order.
        auto* abstract = dyn_cast<TypeParameter>(scopeResolver.resolveAbstractTypeParameter(*declared));
        if (abstract == nullptr)
          continue;
        TypeParameter* concrete = scopeResolver.getConcreteTypeOf(abstract);
        typeParams.push_back(concrete);
        // Pairs that map to themselves are not recorded, so a literal that needs no mapping has
        // empty solutions and substituted returns its input at once.
        if (concrete != abstract)
          solutions.insertOrAssign(abstract, concrete);
      }
    }
  }
  const Substitution substitution(std::move(solutions));
  auto substituted = [&](TarnelType* type) {
    if (type == nullptr || substitution.solutions().empty())
      return type;
    // Messages from the substitution end in this local collector and are dropped.
    parser::MessageCollector collector;
    return substitution.apply(ctx, type, collector);
  };

  const LiteralParameterEdges edges(node, parameters);
  FunctionTypeParameterList params;
  params.reserve(parameters.size());
  bool everyParameterTyped = true;
  for (size_t i = 0; i < parameters.size(); ++i) {
    const ast::FunctionParameter& parameter = *parameters[i];
    TarnelType* type = nullptr;
    // An absent edge and an untyped edge differ: without an edge the parameter gets a dynamic type
    // made for its position, while an edge with no type yet leaves the whole literal without a
    // type.
    if (const Edge* edge = edges.typeEdge(i)) {
      type = edge->incomingTypeOrNull();
      if (type == nullptr)
        return nullptr;
    } else {
      type = FunctionTypeHelper::createDynamicParameter(static_cast<int32_t>(i));
    }
    TarnelType* defaultType = nullptr;
    if (const Edge* edge = edges.defaultEdge(i)) {
      defaultType = edge->incomingTypeOrNull();
      if (defaultType == nullptr)
        return nullptr;
    }
    // This looks at the annotation in the tree, not at the type found above: a parameter given a
    // dynamic type still counts as untyped, and one of them is enough to keep the body from being
    // checked below.
    if (parameter.wtype == nullptr)
      everyParameterTyped = false;
    // Whether the parameter is optional comes from the tree's default value, not from the edge.
    // The type passes through the substitution; the default value's type is handed over as it
    // arrived.
    params.push_back(FunctionTypeParameter::create(parameterName(parameter), substituted(type),
                                                   parameter.defaultValue != nullptr, defaultType));
  }

  const std::optional<utils::Text> name = getFunctionName(node);
  TarnelType* returnType = nullptr;
  // A return type written as dynamic stays dynamic: the body is not typed here, even when every
  // parameter has an annotation.
  if (ast::isa<ast::DynamicReturnTypeNode>(function->returnType)) {
    returnType = createDynamicReturnType(node, ctx, name, *function, params, nullptr);
  } else if (function->returnType != nullptr) {
    const Edge* edge = node.incomingEdge(EdgeLabels::RETURN_TYPE);
    TarnelType* declared = edge != nullptr ? substituted(edge->incomingTypeOrNull()) : nullptr;
    // This also covers a missing edge, because declared is null then, so the edge can be
    // dereferenced further down.
    if (declared == nullptr)
      return nullptr;
    // The body is checked against the declared type only; the declared type stands either way. An
    // untyped parameter leaves nothing to check the body with.
    if (everyParameterTyped)
      validateFunctionBody(node, ctx, *createDynamicReturnType(node, ctx, name, *function, params, declared),
                           &returnTypeLocation(*edge));
    returnType = declared;
  } else {
    // Without a declared return type the dynamic one is the fallback. It is replaced by the body's
    // type only when all parameters are annotated and the body could be typed; for parameters (a:
    // Number, b) the result stays dynamic because b has no annotation.
    DynamicReturnType* dynamic = createDynamicReturnType(node, ctx, name, *function, params, nullptr);
    returnType = dynamic;
    if (everyParameterTyped)
      if (TarnelType* body = validateFunctionBody(node, ctx, *dynamic, nullptr))
        returnType = substituted(body);
  }

  // The lookup reads params, so it must come before the list is moved into the function type. An
  // unnamed literal has no custom resolver.
  const CustomTypeResolver* custom =
      name ? sdk::CustomFunctionTypeResolver::instance().findRegisteredCustomTypeResolver(*name, params, ctx)
           : nullptr;
  FunctionType* type =
      FunctionType::create(std::move(typeParams), std::move(params), returnType, {}, name, custom);
  return setDocumentationAnnotation(type, *function, ctx);
}

// Follows outgoing edges from the literal to the name it is bound to. A literal flowing into a
// group that flows into the name f is called f; one that reaches no name, such as a literal passed
// as an argument, gives nullopt.
std::optional<utils::Text> FunctionTypeResolver::getFunctionName(const TypeNode& node) {
  // A group's name is that of the first name its node flows into; the walk over groups is
  // iterative and stops at a group met before.
  std::vector<const TypeNode*> visited;
  const TypeNode* current = &node;
  while (current != nullptr) {
    for (const Edge* edge : current->outgoingEdges())
      if (const auto* name = ast::dyn_cast<ast::NameIdentifier>(edge->target()->astNode()))
        return utils::Text(name->name.view());
    visited.push_back(current);
    const TypeNode* group = nullptr;
    // Of several groups the first one is followed, and only after no direct name was found: a name
    // one edge away wins over any reached through a group.
    for (const Edge* edge : current->outgoingEdges()) {
      const ast::AstNode* target = edge->target()->astNode();
      if (target != nullptr && target->kind() == ast::Kind::OverloadedFunctionNode) {
        group = edge->target();
        break;
      }
    }
    if (group != nullptr && std::find(visited.begin(), visited.end(), group) != visited.end())
      group = nullptr;
    current = group;
  }
  return std::nullopt;
}

DynamicReturnType* FunctionTypeResolver::createDynamicReturnType(const TypeNode& node,
                                                                 TarnelTypeResolutionContext& ctx,
                                                                 std::optional<utils::Text> name,
                                                                 const ast::FunctionNode& functionNode,
                                                                 FunctionTypeParameterList parameters,
                                                                 TarnelType* expectedReturnType) const {
  // Without a current frame the scope stays null; unlike literalScope, there is no fallback to the
  // scope of the type references.
  const scope::ScopesNavigator* scope = ctx.hasCurrentFrame() ? ctx.currentScopeNavigator() : nullptr;
  return DynamicReturnType::create(std::move(parameters), &functionNode, node.parentGraph(), scope,
                                   std::move(name), expectedReturnType, &referenceResolver);
}

// Types the body in its sub-graph and returns that type, whether or not it fits the expected one.
// Null means there is no body, no sub-graph, or no type for the body yet.
TarnelType* FunctionTypeResolver::validateFunctionBody(TypeNode& node, TarnelTypeResolutionContext& ctx,
                                                       const DynamicReturnType& dynamicReturnType,
                                                       const TarnelLocation* hint) {
  if (dynamicReturnType.node == nullptr || dynamicReturnType.node->body == nullptr)
    return nullptr;
  const TypeGraph* subGraph = FunctionTypeHelper::getFunctionSubGraphFor(dynamicReturnType, ctx);
  if (subGraph == nullptr)
    return nullptr;
  const TypeNode* body = subGraph->findLocalNode(dynamicReturnType.node->body);
  TarnelType* type = body != nullptr ? body->incomingType() : nullptr;
  // With no expected type there is nothing to compare, so the body's type goes back unchecked.
  if (type == nullptr || dynamicReturnType.expectedReturnType == nullptr)
    return type;
  // The comparison reports into a collector of its own, so its errors do not reach the node as
  // errors; they are passed on below as warnings. Its yes-or-no answer is not needed, since the
  // error messages carry the outcome.
  parser::MessageCollector check;
  typeHelperOf(ctx).canBeAssignedTo(type, dynamicReturnType.expectedReturnType, &ctx, false, check);
  NodeBaseMessageCollector* collector = ctx.hasCurrentFrame() ? ctx.currentNodeMessageCollector() : nullptr;
  if (collector == nullptr)
    return type;
  // The declared type wins; where the body disagrees with it is worth a look, not a failure.
  for (const parser::MessageEntry& entry : check.errorMessages()) {
    // The hint places the warning at the declared return type instead of at the literal's node.
    if (hint != nullptr)
      collector->warning(entry.second, node, *hint);
    else
      collector->warning(entry.second, node);
  }
  return type;
}

// The literal's own documentation comes first; that of the directive directly around it is used
// only when the literal has none. Without either, the type is returned unchanged.
TarnelType* FunctionTypeResolver::setDocumentationAnnotation(FunctionType* type,
                                                             const ast::FunctionNode& functionNode,
                                                             const TarnelTypeResolutionContext& ctx) {
  const ast::CommentNode* documentation = functionNode.tarnelDoc();
  // Only a named literal can be a declaration's: an argument's literal needs no parent lookup.
  if (documentation == nullptr && type->name) {
    const scope::ScopesNavigator* navigator = ctx.hasCurrentFrame() ? ctx.currentScopeNavigator() : nullptr;
    if (navigator != nullptr) {
      const ast::AstNode* parent = navigator->rootScope().astNavigator().parentOf(&functionNode);
      if (const auto* directive = ast::dyn_cast<ast::FunctionDirectiveNode>(parent))
        documentation = directive->tarnelDoc();
    }
  }
  if (documentation == nullptr)
    return type;
  return type->withDocumentation(documentation->literalValue(), documentation->location());
}

// ---- overload groups ----

OverloadedFunctionTypeResolver& OverloadedFunctionTypeResolver::instance() {
  static OverloadedFunctionTypeResolver one;
  return one;
}

TarnelType* OverloadedFunctionTypeResolver::resolveReturnType(TypeNode& node,
                                                              TarnelTypeResolutionContext& ctx) {
  // All member types are gathered before any is judged, so a group still waiting for one member
  // returns null without having recorded an error about another.
  TypeList arrived;
  arrived.reserve(node.incomingEdges().size());
  for (const Edge* edge : node.incomingEdges()) {
    TarnelType* member = edge->incomingTypeOrNull();
    if (member == nullptr)
      return nullptr;
    arrived.push_back(member);
  }
  FunctionTypeList members;
  members.reserve(arrived.size());
  for (TarnelType* member : arrived) {
    if (auto* function = dyn_cast<FunctionType>(member)) {
      members.push_back(function);
      continue;
    }
    // A member that is not a function is reported and left out, and the group's type is built from
    // the rest. With no function left there is no type.
    ctx.error(
        newInCurrentStore<parser::DefaultMessage>(
            utils::Text(parser::MessageKind::INVALID_OVERLOADED_FUNCTION_TYPE_MESSAGE_KIND),
            parser::formatMessage(parser::MessageText::OVERLOAD_MEMBER_NOT_FUNCTION, {member->toString()}),
            parser::MessageCategory::TypePhaseCategory),
        node);
  }
  if (members.empty())
    return nullptr;

  // The parameters and return types are read from members before the list is moved into the result
  // below.
  FunctionTypeParameterList params = getFunctionParams(members, ctx);
  TypeList returnTypes;
  returnTypes.reserve(members.size());
  for (const FunctionType* member : members)
    returnTypes.push_back(member->returnType);
  TarnelType* returnType = typeHelperOf(ctx).unify(returnTypes);

  std::optional<utils::Text> name;
  // The name is that of the first directive in the group that has a variable; elements of other
  // kinds are passed over.
  if (const auto* group = ast::dyn_cast<ast::OverloadedFunctionNode>(node.astNode()))
    for (const ast::AstNode* element : group->functionDirectives)
      if (const auto* directive = ast::dyn_cast<ast::FunctionDirectiveNode>(element);
          directive != nullptr && directive->variable != nullptr) {
        name = utils::Text(directive->variable->name.view());
        break;
      }
  return FunctionType::create({}, std::move(params), returnType, std::move(members), std::move(name),
                              nullptr);
}

// Builds the group's combined parameters position by position, up to the longest member. For
// members (Number, String) and (String), positions is 2: arg0 unifies Number and String, and arg1
// takes String alone. Both are required, as a member lacking a position has no say in it.
FunctionTypeParameterList
OverloadedFunctionTypeResolver::getFunctionParams(const FunctionTypeList& members,
                                                  TarnelTypeResolutionContext& ctx) {
  size_t positions = 0;
  for (const FunctionType* member : members)
    positions = std::max(positions, member->params.size());
  // One pass over every member's parameters: the types at each position in member order, and
  // whether some member requires a value there.
  std::vector<TypeList> types(positions);
  std::vector<bool> required(positions, false);
  for (const FunctionType* member : members)
    for (size_t i = 0; i < member->params.size(); ++i) {
      types[i].push_back(member->params[i]->wtype);
      if (!member->params[i]->optional)
        required[i] = true;
    }
  FunctionTypeParameterList params;
  params.reserve(positions);
  // Names are generated from the zero-based position because members may name the same position
  // differently. No default type is passed, even where the position is optional.
  for (size_t i = 0; i < positions; ++i)
    params.push_back(FunctionTypeParameter::create(u"arg" + utils::toText(static_cast<int64_t>(i)),
                                                   typeHelperOf(ctx).unify(types[i]), !required[i], nullptr));
  return params;
}

} // namespace korvane::ts::resolvers
