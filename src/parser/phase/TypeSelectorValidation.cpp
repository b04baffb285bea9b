#include "parser/phase/TypeSelectorValidation.h"

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <vector>

#include "parser/MessageCollector.h"
#include "parser/ScopeMessages.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/NodeTable.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/module/ModuleNode.h"
#include "parser/ast/structure/KeyNodes.h"
#include "parser/ast/structure/StringNodes.h"
#include "parser/ast/types/ObjectTypeNode.h"
#include "parser/ast/types/TypeReferenceNode.h"
#include "parser/phase/DeclaringNodes.h"
#include "parser/phase/ModuleParsingPhasesManager.h"
#include "parser/phase/ParsingContext.h"
#include "scope/AstNavigator.h"
#include "scope/Reference.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"
#include "ts/CombinationTypes.h"
#include "ts/PlainTypes.h"
#include "ts/ReferenceTypes.h"
#include "ts/ScopeGraphTypeReferenceResolver.h"
#include "ts/StructureTypes.h"
#include "ts/SystemTarnelTypes.h"
#include "ts/TarnelTypeCloneHelper.h"
#include "ts/TypeHelper.h"
#include "ts/TypeLimits.h"
#include "ts/TypeStore.h"
#include "utils/Arena.h"
#include "utils/PointerMap.h"

namespace korvane::parser::phase {

namespace {

using ts::TarnelType;

class ChainSteps;

// The check of one selector: the chase from the type selected from down to object types.
class SelectorCheck {
 public:
  SelectorCheck(const ast::NameNode& selector, const utils::Text& refName,
                ts::TarnelTypeReferenceResolver& resolver, ParsingContext& ctx)
      : selector_(selector), refName_(refName), resolver_(resolver), ctx_(ctx) {}

  void run(ts::ReferenceType* ref) {
    TarnelType* target = targetOf(ref);
    path_.push_back({target, 0});
    checkReferencedTypeAndSelector(ref, target);
  }

  // The same check of a selection from the type `named` names alone, given the declared value the
  // name resolves to: the reference the type's conversion makes only names messages, so it is made
  // when a message is recorded.
  void runOnDeclared(TarnelType* declared, const ast::TarnelTypeNode& named) {
    named_ = &named;
    path_.push_back({declared, 0});
    checkReferencedTypeAndSelector(nullptr, declared);
  }

  // The same check of a selection from a step of a chain (`R.a` in `R.a.b`), given the value the
  // step selects as it stands in the type selected from: the step's target is that value placed at
  // the step's selector, a copy that only messages would tell apart, so the copy is made when a
  // message names the value. The step's own selection value, which messages name as the type
  // selected from, comes from `steps` when a message is recorded.
  void runOnStep(TarnelType* value, const ast::TypeSelectorNode& step, ChainSteps& steps) {
    step_ = &step;
    steps_ = &steps;
    stepValue_ = value;
    path_.push_back({value, 0});
    checkReferencedTypeAndSelector(nullptr, value);
  }

 private:
  // A target on the current path, with the number of union and intersection levels entered
  // above it when it was met.
  struct Met {
    const TarnelType* target;
    int combinations;
  };

  // What the selection selects from. A reference by name alone (no type arguments) to a declared
  // type is answered with the declared value itself: the check only reads it, and resolving the
  // reference would copy the value only to place the copy at the reference (messages name the
  // reference, not its target).
  static TarnelType* targetOf(ts::ReferenceType* ref) {
    const auto* simple = ts::dyn_cast<ts::SimpleReferenceType>(ref);
    const auto* named =
        simple != nullptr ? dynamic_cast<const ts::DefaultTypeReference*>(simple->typeRef) : nullptr;
    if (named == nullptr || named->maybeTypeArguments != nullptr)
      return ref->resolveType();
    TarnelType* declared;
    {
      ts::TypeDepthGuard depth;
      declared = named->referenceResolver->resolveType(*named->refName, nullptr);
    }
    // Nothing declared: the reference's own target (a new Any).
    return declared != nullptr ? declared : ref->resolveType();
  }

  // `ref`: the reference through which `type` was reached, the one that messages name.
  void checkReferencedTypeAndSelector(ts::ReferenceType* ref, TarnelType* type) {
    ts::TypeDepthGuard depth;
    switch (type->kind()) {
    case ts::TypeKind::ObjectType:
      checkSelector(ref, ts::cast<ts::ObjectType>(type));
      return;
    case ts::TypeKind::SimpleReferenceType:
    case ts::TypeKind::TypeSelectorType: {
      auto* next = ts::cast<ts::ReferenceType>(type);
      TarnelType* target = next->resolveType();
      // Checked to the end before: its messages are recorded. Reached again through the
      // members of a union of unions, re-checking would cost a walk per path.
      if (checked_.count(target) != 0)
        return;
      for (const Met& met : path_) {
        if (met.target != target)
          continue;
        // Only references since the first meeting: the type is an alias of itself and
        // denotes no object; the reference that leads back is named. Through a member, the
        // other members say what is selected.
        if (met.combinations == combinations_)
          recordIncorrectType(next);
        return;
      }
      path_.push_back({target, combinations_});
      checkReferencedTypeAndSelector(next, target);
      path_.pop_back();
      checked_.insert(target);
      return;
    }
    case ts::TypeKind::UnionType:
      ++combinations_;
      for (TarnelType* member : ts::cast<ts::UnionType>(type)->of)
        checkReferencedTypeAndSelector(ref, member);
      --combinations_;
      return;
    case ts::TypeKind::IntersectionType: {
      TarnelType* simplified = ts::TypeHelper::instance().simplifyIntersections(type);
      if (ts::isa<ts::IntersectionType>(simplified)) {
        // Members that cannot be merged: examining the same form again would never end, so
        // the key is looked for in the members' properties put together.
        if (ts::TypeHelper::instance().selectPropertyPairs(simplified, requestedName()).empty())
          recordKeyNotFound(ref);
        return;
      }
      ++combinations_;
      checkReferencedTypeAndSelector(ref, simplified);
      --combinations_;
      return;
    }
    default:
      recordIncorrectType(ref);
      return;
    }
  }

  void checkSelector(ts::ReferenceType* ref, TarnelType* objectType) {
    if (ts::TypeHelper::instance().selectPropertyPairs(objectType, requestedName()).empty())
      recordKeyNotFound(ref);
  }

  // The key with the namespace its prefix declares; no prefix, or one that resolves to nothing,
  // gives a key without namespace. Resolved once per selector.
  const ast::QName& requestedName() {
    if (!name_) {
      std::optional<utils::Text> ns;
      if (selector_.ns != nullptr)
        ns = resolver_.resolveNamespace(*selector_.ns);
      name_.emplace(refName_, std::move(ns));
    }
    return *name_;
  }

  // `ref`, or for null the reference to the type selected from, made now; a step's value, as
  // the step's target (a copy placed at the step's selector).
  ts::ReferenceType* named(ts::ReferenceType* ref);
  void recordIncorrectType(ts::ReferenceType* ref) {
    ref = named(ref);
    ctx_.messageCollector().error(ctx_.arena().make<IncorrectTypeForTypeSelection>(ref), ref->location());
  }
  void recordKeyNotFound(ts::ReferenceType* ref) {
    ref = named(ref);
    ctx_.messageCollector().error(ctx_.arena().make<TypeSelectorKeyNotFound>(refName_, ref),
                                  selector_.location());
  }

  const ast::NameNode& selector_;
  const utils::Text& refName_;
  ts::TarnelTypeReferenceResolver& resolver_;
  ParsingContext& ctx_;
  const ast::TarnelTypeNode* named_ = nullptr;  // runOnDeclared's type named alone
  const ast::TypeSelectorNode* step_ = nullptr; // runOnStep's step, with its chain and value
  ChainSteps* steps_ = nullptr;
  const TarnelType* stepValue_ = nullptr;
  std::optional<ast::QName> name_;
  std::vector<Met> path_;
  std::unordered_set<const TarnelType*> checked_; // identities; only asked, never walked
  int combinations_ = 0;
};

// The type a selection selects from when it is a name alone (`T` in `T.f`: no type arguments, not
// a name the conversion makes a built-in type or `Any` of), whose conversion is a reference by that
// name; null for any other.
const ast::TypeReferenceNode* typeNamedAlone(const ast::TypeSelectorNode& selection) {
  const auto* reference = ast::dyn_cast<ast::TypeReferenceNode>(selection.tarnelTypeNode);
  // A schema on the name is read by the conversion (which may refuse it): such a name is converted.
  if (reference == nullptr || reference->typeArguments || reference->asSchema() != nullptr ||
      reference->asTypeSchema() != nullptr)
    return nullptr;
  const utils::Text& written = reference->variable->name;
  if (written == u"Array" || written == u"Type" || ts::SystemTarnelTypes::simpleType(written) != nullptr ||
      written == ast::NameIdentifier::INSERTED_FAKE_VARIABLE_NAME)
    return nullptr;
  return reference;
}

// The number of selection steps of the chain below `selection` (`R.a.b` has one below `.b`).
size_t stepsBelow(const ast::TypeSelectorNode& selection) {
  size_t count = 0;
  for (const ast::TypeSelectorNode* at = &selection;
       (at = ast::dyn_cast<ast::TypeSelectorNode>(at->tarnelTypeNode)) != nullptr;)
    ++count;
  return count;
}

// The keys a declared object type is written with, read from its nodes: a selection without a
// prefix from a type named alone (`T.f`) whose declaration in this tree is an object type written
// with the key `f` and no prefix finds the key in the declared value, whose property has that very
// name and no namespace. Such a selection is checked without converting the declared type (a large
// object's value costs more than its nodes, and one selection per property is a common shape).
// Any other selection, and one whose key is not found here, is checked on the declared value.
class DeclaredKeys {
 public:
  explicit DeclaredKeys(const scope::ScopesNavigator& scopes)
      : scopes_(scopes), tree_(scopes.rootScope().astNavigator()), declarers_(tree_) {}

  bool declares(const ast::NameIdentifier& name, utils::TextView key) {
    const ast::TypeDirective* directive = nullptr;
    const Keys* keys = keysOf(name, directive);
    return keys != nullptr && std::binary_search(keys->begin(), keys->end(), key);
  }

  // The same for a chain of selections without prefixes from a type named alone (`R.a.b`): every
  // step but the last selects the one property of its name in an object type written without
  // schemas, by a plain key neither optional nor repeated whose value is again such an object type
  // (the declared value's property then holds that object's value, and the next step selects from
  // it); the last step's key is found as declares() finds it. Any other chain is checked on values.
  bool declaresChain(const ast::TypeSelectorNode& selection) {
    // The steps, the outermost first: counted, then kept in a list of that size (a chain of
    // thousands of steps grew a list of its keys by doubling, the check's largest scratch).
    std::vector<const ast::StringNode*> path;
    path.reserve(stepsBelow(selection) + 1);
    const ast::TypeSelectorNode* at = &selection;
    for (;;) {
      const ast::NameNode& selector = *at->selector;
      const auto* key = ast::dyn_cast<ast::StringNode>(selector.keyName);
      if (key == nullptr || selector.ns != nullptr)
        return false;
      path.push_back(key);
      const auto* inner = ast::dyn_cast<ast::TypeSelectorNode>(at->tarnelTypeNode);
      if (inner == nullptr)
        break;
      at = inner;
    }
    const ast::TypeReferenceNode* base = typeNamedAlone(*at);
    if (path.size() < 2 || base == nullptr)
      return false;
    const ast::TypeDirective* directive = nullptr;
    if (keysOf(*base->variable, directive) == nullptr)
      return false;
    const auto* object = ast::cast<ast::ObjectTypeNode>(directive->typeExpression);
    for (size_t step = path.size(); step-- > 1;) {
      object = onlyObjectValue(*object, path[step]->value);
      if (object == nullptr)
        return false;
    }
    for (const ast::TarnelTypeNode* property : object->properties)
      if (const auto* key = plainKey(property);
          key != nullptr && key->name->localName->view() == path.front()->value.view())
        return true;
    return false;
  }

 private:
  using Keys = std::vector<utils::TextView>; // sorted

  // The declaration's keys (and its directive); null when the name does not lead to an object type
  // declared in this tree without a schema.
  const Keys* keysOf(const ast::NameIdentifier& name, const ast::TypeDirective*& directive) {
    const std::optional<scope::Reference> reference = scopes_.resolveVariable(name);
    if (!reference || reference->moduleSource != nullptr)
      return nullptr;
    // A header's directive is found among the directives, without the tree's child-to-parent index.
    const scope::AstNavigator& declaringTree = reference->scope->rootScope().astNavigator();
    directive = ast::dyn_cast<ast::TypeDirective>(
        &declaringTree == &tree_ ? declarers_.of(*reference->referencedNode, *reference->scope)
                                 : declaringTree.parentOf(reference->referencedNode));
    if (directive == nullptr)
      return nullptr;
    std::optional<Keys>* keys = declarations_.find(directive);
    if (keys == nullptr) {
      declarations_.insertOrAssign(directive, read(*directive));
      keys = declarations_.find(directive);
    }
    return *keys ? &**keys : nullptr;
  }

  // The key of a property written `name: value` with a name and no prefix; null for any other.
  static const ast::KeyTypeNode* plainKey(const ast::TarnelTypeNode* property) {
    const auto* pair = ast::dyn_cast<ast::KeyValueTypeNode>(property);
    const auto* key = pair != nullptr ? ast::dyn_cast<ast::KeyTypeNode>(pair->key) : nullptr;
    if (key == nullptr || key->name == nullptr || !key->name->localName || key->name->ns != nullptr)
      return nullptr;
    return key;
  }

  // The value of the one property of the object named `key`, when every property has a plain key,
  // that one is neither optional nor repeated and has no attributes, and its value is an object
  // type without schemas; null otherwise.
  static const ast::ObjectTypeNode* onlyObjectValue(const ast::ObjectTypeNode& object, utils::TextView key) {
    const ast::KeyValueTypeNode* found = nullptr;
    for (const ast::TarnelTypeNode* property : object.properties) {
      const ast::KeyTypeNode* written = plainKey(property);
      if (written == nullptr)
        return nullptr;
      if (written->name->localName->view() != key)
        continue;
      const auto* pair = ast::cast<ast::KeyValueTypeNode>(property);
      if (found != nullptr || pair->optional || pair->repeated || !written->attrs.empty())
        return nullptr;
      found = pair;
    }
    const auto* value = found != nullptr ? ast::dyn_cast<ast::ObjectTypeNode>(found->value) : nullptr;
    if (value == nullptr || value->asSchema() != nullptr || value->asTypeSchema() != nullptr)
      return nullptr;
    return value;
  }

  static std::optional<Keys> read(const ast::TypeDirective& directive) {
    const auto* object = ast::dyn_cast<ast::ObjectTypeNode>(directive.typeExpression);
    if (object == nullptr || object->asSchema() != nullptr || object->asTypeSchema() != nullptr)
      return std::nullopt;
    // The conversion the declared value would have gone through fails here as it would have.
    {
      ts::TypeDepthGuard depth;
      TarnelType::checkApply(*object);
    }
    Keys keys;
    keys.reserve(object->properties.size());
    for (const ast::TarnelTypeNode* property : object->properties) {
      const auto* pair = ast::dyn_cast<ast::KeyValueTypeNode>(property);
      const auto* key = pair != nullptr ? ast::dyn_cast<ast::KeyTypeNode>(pair->key) : nullptr;
      if (key == nullptr || key->name == nullptr || !key->name->localName || key->name->ns != nullptr)
        continue;
      keys.push_back(*key->name->localName);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
  }

  const scope::ScopesNavigator& scopes_;
  const scope::AstNavigator& tree_;
  DeclaringNodes declarers_;
  utils::PointerMap<const ast::TypeDirective*, std::optional<Keys>> declarations_;
};

// The chains of selections from a type named alone (`R.a.b.c`), checked on values rather than on
// converted selections: the value of every step is the matching property's value as it stands in
// the type selected from (one value, no copy), so a step costs neither a selection value, its
// target finder nor the copy of the selected value that resolving it makes. The selection values
// are made only for messages, and then for the whole chain at once. A step keeps only its value,
// in a slot for each selection of the tree (8 bytes; a map by address took 16 to 32 and its grown
// copies): the chain's outermost step, whose conversion names them all, is found from the tree's
// parents when a message asks for it.
class ChainSteps {
 public:
  // `selections`: the tree's selections, the only steps evaluated (`root` numbers them).
  ChainSteps(ts::TarnelTypeReferenceResolver& resolver, const scope::AstNavigator& tree,
             const ast::AstNode* root, scope::AstNavigator::NodeSpan selections)
      : resolver_(resolver), tree_(tree), values_(root) {
    for (const ast::AstNode* selection : selections)
      values_.mark(selection);
    values_.seal();
  }

  // What the step's selection selects, as its chain was evaluated; null for a step not evaluated.
  TarnelType* find(const ast::AstNode* step) const { return values_.get(step); }

  // Evaluates the steps under `selection`, the outermost selection of a chain, when the chain is a
  // name alone with a declared type followed by named selectors; false (nothing done) otherwise.
  bool evaluate(const ast::TypeSelectorNode& selection) {
    std::vector<const ast::TypeSelectorNode*> steps; // innermost last
    steps.reserve(stepsBelow(selection));
    const auto* at = ast::dyn_cast<ast::TypeSelectorNode>(selection.tarnelTypeNode);
    while (at != nullptr) {
      if (!ast::isa<ast::StringNode>(at->selector->keyName))
        return false;
      steps.push_back(at);
      at = ast::dyn_cast<ast::TypeSelectorNode>(at->tarnelTypeNode);
    }
    if (steps.empty())
      return false;
    const ast::TypeReferenceNode* base = typeNamedAlone(*steps.back());
    if (base == nullptr)
      return false;
    TarnelType* value;
    {
      ts::TypeDepthGuard depth;
      value = resolver_.resolveType(*base->variable, nullptr);
    }
    if (value == nullptr)
      return false;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
      const ast::NameNode& selector = *(*step)->selector;
      ts::TypeDepthGuard depth;
      ts::TypeList values = ts::TypeSelectorReference::selectedValues(
          value, selector.ns, ast::cast<ast::StringNode>(selector.keyName)->value, resolver_);
      if (values.empty())
        value = ts::AnyType::create();
      else if (values.size() == 1)
        value = values.front();
      else
        value = ts::UnionType::create(std::move(values));
      values_.insertOrAssign(*step, value);
    }
    return true;
  }

  // The selection value of an evaluated step, as converting its chain makes it.
  ts::TypeSelectorType* selectionOf(const ast::TypeSelectorNode& step) {
    if (ts::TypeSelectorType* const* made = converted_.find(&step))
      return *made;
    const ast::TypeSelectorNode& outermost = outermostEvaluated(step);
    auto* outer = ts::dyn_cast<ts::TypeSelectorType>(TarnelType::apply(outermost, resolver_));
    const ast::TypeSelectorNode* node = &outermost;
    while (outer != nullptr && node != nullptr) {
      converted_.insertOrAssign(node, outer);
      node = ast::dyn_cast<ast::TypeSelectorNode>(node->tarnelTypeNode);
      outer = ts::dyn_cast<ts::TypeSelectorType>(outer->referencedType);
    }
    if (ts::TypeSelectorType* const* made = converted_.find(&step))
      return *made;
    // Not reached: every step of a chain from a name converts to a selection.
    return ts::cast<ts::TypeSelectorType>(TarnelType::apply(step, resolver_));
  }

 private:
  // The outermost step of the last evaluation that reached `step`: the evaluation of a chain
  // records every step below the selection it starts from, so that step is the last one up the
  // chain that has a value.
  const ast::TypeSelectorNode& outermostEvaluated(const ast::TypeSelectorNode& step) const {
    const ast::TypeSelectorNode* at = &step;
    for (;;) {
      const auto* up = ast::dyn_cast<ast::TypeSelectorNode>(tree_.parentOf(at));
      if (up == nullptr || up->tarnelTypeNode != at || values_.find(up) == nullptr)
        return *at;
      at = up;
    }
  }

  ts::TarnelTypeReferenceResolver& resolver_;
  const scope::AstNavigator& tree_;
  ast::SparseNodeTable<TarnelType*> values_;
  utils::PointerMap<const ast::AstNode*, ts::TypeSelectorType*> converted_;
};

ts::ReferenceType* SelectorCheck::named(ts::ReferenceType* ref) {
  if (step_ != nullptr) {
    if (ref == nullptr)
      return steps_->selectionOf(*step_);
    if (ref == stepValue_)
      return ts::cast<ts::ReferenceType>(ts::TarnelTypeCloneHelper::clone(ref, *step_->selector));
    return ref;
  }
  if (ref == nullptr)
    ref = ts::cast<ts::ReferenceType>(TarnelType::apply(*named_, resolver_));
  return ref;
}

} // namespace

PhaseResult<ScopeGraphResult> TypeSelectorValidation::doCall(ScopeGraphResult& input,
                                                             ParsingContext& ctx) const {
  const scope::ScopesNavigator& scopes = *input.scope;
  const scope::AstNavigator& tree = scopes.rootScope().astNavigator();
  MessageCollector& messages = ctx.messageCollector();
  const scope::AstNavigator::NodeSpan selections = tree.allWithType<ast::TypeSelectorNode>();
  if (selections.empty())
    return PhaseResult<ScopeGraphResult>::of(input, &messages);

  // A module's types outlive the request that loads it: its resolver, made here first, is the
  // module's own (a shared store, the module manager's lock), and what is converted here goes
  // into that store.
  if (ast::isa<ast::ModuleNode>(input.astNode) && ctx.moduleParserManager() != nullptr)
    if (ts::TypeResolutionLock* lock = ctx.moduleParserManager()->typeResolutionLock())
      ts::prepareModuleReferenceResolver(scopes.rootScope(), *lock);
  ts::ScopeGraphTypeReferenceResolver& resolver = ts::referenceResolverOf(scopes);
  std::optional<ts::TypeStoreScope> moduleStore;
  if (ts::TypeStore* store = resolver.moduleStore())
    moduleStore.emplace(*store);

  // The check reads only what a selection selects from and the selected name, so a selection is
  // not converted itself: the type it selects from is (a value for the selection and its target
  // would be made for every selection and read by nothing).
  // A chain of selections (`R.a.b.c`) nests a selection node per step, and converting the type
  // selected from converts every step under it: each step converted as its own would convert and
  // resolve the whole chain below it again. The steps of a converted chain are kept and checked as
  // they are (the outer one comes first in the list).
  utils::PointerMap<const ast::AstNode*, ts::TypeSelectorType*> convertedSteps;
  // A chain whose root is no reference converts to no reference at every step, so a step under
  // one found so is not converted again (each would convert the whole chain below it), nor walked
  // down to its root again.
  utils::PointerMap<const ast::AstNode*, bool> stepsOfNoReference;
  ChainSteps chains(resolver, tree, scopes.rootScope().astNode(), selections);
  DeclaredKeys declaredKeys(scopes);
  for (ast::AstNode* node : selections) {
    const auto& selection = *ast::cast<ast::TypeSelectorNode>(node);
    const ast::NameNode& selector = *selection.selector;
    if (ast::isa<ast::StringInterpolationNode>(selector.keyName)) {
      messages.error(ctx.arena().make<InterpolationInTypeSelector>(), selector.location());
      continue;
    }
    // Error recovery may leave a selector without a name; the parse has reported it.
    const auto* name = ast::dyn_cast<ast::StringNode>(selector.keyName);
    if (name == nullptr)
      continue;
    // Below a step found to select from no reference, a step's chain has no name alone at its root
    // to evaluate or to find keys in either: every way of checking it passes it by.
    if (stepsOfNoReference.contains(node))
      continue;
    ts::ReferenceType* selectedFrom = nullptr;
    if (TarnelType* step = chains.find(selection.tarnelTypeNode)) {
      SelectorCheck(selector, name->value, resolver, ctx)
          .runOnStep(step, *ast::cast<ast::TypeSelectorNode>(selection.tarnelTypeNode), chains);
      continue;
    }
    if (ts::TypeSelectorType* const* step = convertedSteps.find(node)) {
      selectedFrom = (*step)->referencedType;
    } else if (const ast::TypeReferenceNode* alone = typeNamedAlone(selection)) {
      if (selector.ns == nullptr && declaredKeys.declares(*alone->variable, name->value))
        continue;
      // Checked on the declared value itself (the name's reference would resolve to a copy of it).
      TarnelType* declared;
      {
        ts::TypeDepthGuard depth;
        declared = resolver.resolveType(*alone->variable, nullptr);
      }
      if (declared != nullptr) {
        SelectorCheck(selector, name->value, resolver, ctx).runOnDeclared(declared, *alone);
        continue;
      }
      selectedFrom = ts::dyn_cast<ts::ReferenceType>(TarnelType::apply(*alone, resolver));
      if (selectedFrom == nullptr)
        continue;
    } else if (declaredKeys.declaresChain(selection)) {
      continue;
    } else if (chains.evaluate(selection)) {
      const auto& inner = *ast::cast<ast::TypeSelectorNode>(selection.tarnelTypeNode);
      SelectorCheck(selector, name->value, resolver, ctx).runOnStep(chains.find(&inner), inner, chains);
      continue;
    } else {
      // Only a reference can be selected from; anything else is not checked.
      selectedFrom = ts::dyn_cast<ts::ReferenceType>(TarnelType::apply(*selection.tarnelTypeNode, resolver));
      if (selectedFrom == nullptr) {
        for (const auto* inner = ast::dyn_cast<ast::TypeSelectorNode>(selection.tarnelTypeNode);
             inner != nullptr; inner = ast::dyn_cast<ast::TypeSelectorNode>(inner->tarnelTypeNode))
          stepsOfNoReference.insertOrAssign(inner, true);
        continue;
      }
      const ast::TypeSelectorNode* outer = &selection;
      ts::ReferenceType* outerFrom = selectedFrom;
      while (const auto* inner = ast::dyn_cast<ast::TypeSelectorNode>(outer->tarnelTypeNode)) {
        auto* innerType = ts::dyn_cast<ts::TypeSelectorType>(outerFrom);
        if (innerType == nullptr)
          break;
        convertedSteps.insertOrAssign(inner, innerType);
        outer = inner;
        outerFrom = innerType->referencedType;
      }
    }
    SelectorCheck(selector, name->value, resolver, ctx).run(selectedFrom);
  }
  return PhaseResult<ScopeGraphResult>::of(input, &messages);
}

} // namespace korvane::parser::phase
