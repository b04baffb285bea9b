/*
 * Turns a name in source into a type: the scope graph yields a reference, the reference its
 * declaring node, and that node a type converted once and kept by its type expression. Type
 * arguments are then substituted into the kept value, and the result is memoised in the store
 * current at that moment. Type parameters exist twice: the abstract value is the kept entry, while
 * uses get a concrete copy, and two opposite maps lead from one to the other. A lookup first reads
 * the maps under the shared lock, and only on a miss takes the compute lock and looks again.
 * Conversion re-enters these methods, so the maps lock is not held while it runs.
 */
#include "ts/ScopeGraphTypeReferenceResolver.h"

#include <cassert>

#include "parser/MessageCollector.h"
#include "parser/ast/AstNodeHelper.h"
#include "parser/ast/CommentNode.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/header/directives/NamespaceDirective.h"
#include "parser/ast/structure/KeyNodes.h"
#include "parser/ast/structure/LiteralNodes.h"
#include "parser/ast/types/FunctionTypeNode.h"
#include "parser/ast/types/NativeTypeNode.h"
#include "parser/ast/types/TarnelTypeNode.h"
#include "parser/location/TarnelLocation.h"
#include "parser/phase/DeclaringNodes.h"
#include "scope/AstNavigator.h"
#include "scope/Reference.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"
#include "ts/FunctionTypes.h"
#include "ts/Substitution.h"
#include "ts/TarnelTypeCloneHelper.h"
#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TarnelTypeTraverse.h"
#include "ts/TypeHelper.h"
#include "ts/TypeLimits.h"

namespace korvane::ts {

namespace ast = parser::ast;
using parser::location::TarnelLocation;

// ---- the lock ----

void TypeResolutionLock::lock() {
  mutex_.lock();
  // Nested locking by one thread is counted: going from 0 to 1 records the owner, going from 1 to
  // 2 leaves it alone. Both fields are written only with the mutex held.
  if (depth_++ == 0)
    owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

void TypeResolutionLock::unlock() {
  // The owner is cleared before the mutex is released. Done afterwards, it could wipe the id that
  // the next thread has already stored.
  if (--depth_ == 0)
    owner_.store(std::thread::id(), std::memory_order_relaxed);
  mutex_.unlock();
}

bool TypeResolutionLock::heldByThisThread() const {
  // Relaxed order is enough, because only this thread ever stores its own id. A value left by
  // another thread, or the empty id, compares unequal either way.
  return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

namespace {

std::atomic<int32_t> instanceCounter{0};

// Instantiations of generic declarations made in one store: (declaration, argument values by
// structural equality) -> the substituted value. A recursive generic (`type L<X> = {next?: L<X>}`)
// then closes its cycle by identity: the inner `L<String>` resolves to the very value being
// described instead of a new unfolding at every level.
class InstantiationMemo final : public TypeStore::Extension {
 public:
  struct Key {
    const ast::AstNode* declaration;
    TypeList arguments;
    bool operator==(const Key& other) const {
      // Declarations compare by node address. The size check also keeps the index below valid for
      // the other list.
      if (declaration != other.declaration || arguments.size() != other.arguments.size())
        return false;
      for (size_t i = 0; i < arguments.size(); ++i)
        if (!TypeValueEqual()(arguments[i], other.arguments[i]))
          return false;
      return true;
    }
  };
  // Must agree with operator== above: the declaration by address, the arguments by value and in
  // order, so that keys which compare equal land in the same bucket.
  struct KeyHash {
    size_t operator()(const Key& key) const {
      size_t h = std::hash<const void*>()(key.declaration);
      for (const TarnelType* argument : key.arguments)
        h = h * 31 + TypeValueHash()(argument);
      return h;
    }
  };

  static InstantiationMemo& of(TypeStore& store) {
    // Only the address of this static matters: it is the key under which a store keeps its memo.
    // The cast below relies on nothing else being registered under that address.
    static const char tag = 0;
    return static_cast<InstantiationMemo&>(
        store.extension(&tag, [] { return std::unique_ptr<TypeStore::Extension>(new InstantiationMemo()); }));
  }

  // The lock covers the lookup alone, not the building that follows a miss. Two threads may
  // therefore build the same instantiation, and put decides which value both of them use.
  TarnelType* find(const Key& key) {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = values_.find(key);
    return it != values_.end() ? it->second : nullptr;
  }
  // The value stored first for the key wins.
  TarnelType* put(Key key, TarnelType* value) {
    std::lock_guard<std::mutex> hold(lock_);
    return values_.emplace(std::move(key), value).first->second;
  }

 private:
  std::mutex lock_;
  std::unordered_map<Key, TarnelType*, KeyHash> values_;
};

std::optional<utils::Text> documentationOf(const ast::AstNode& node) {
  const ast::CommentNode* doc = node.tarnelDoc();
  if (doc == nullptr)
    return std::nullopt;
  return utils::Text(doc->literalValue());
}

} // namespace

int32_t ScopeGraphTypeReferenceResolver::nextInstanceId() {
  // fetch_add gives the value before the addition, so the first call turns 0 into id 1. Ids have
  // to be distinct but order no other memory, hence relaxed.
  return instanceCounter.fetch_add(1, std::memory_order_relaxed) + 1;
}

// ---- construction ----

ScopeGraphTypeReferenceResolver::ScopeGraphTypeReferenceResolver(const scope::ScopesNavigator& navigator)
    : navigator_(navigator), computeLock_(ownLock_) {}

// A non-null ownStore_ is what makes a resolver a module's: the computing methods test it and open
// that store first. The shared lock is kept by reference and has to outlive the resolver.
ScopeGraphTypeReferenceResolver::ScopeGraphTypeReferenceResolver(const scope::ScopesNavigator& navigator,
                                                                 TypeResolutionLock& sharedLock)
    : navigator_(navigator), ownStore_(std::make_unique<TypeStore>(TypeStore::Kind::Shared)),
      computeLock_(sharedLock) {}

// Defined here because the header only forward-declares DeclaringNodes, and destroying the
// unique_ptr needs the complete type.
ScopeGraphTypeReferenceResolver::~ScopeGraphTypeReferenceResolver() = default;

// ---- the maps ----

TarnelType* ScopeGraphTypeReferenceResolver::findEntry(const void* key) const {
  std::shared_lock<std::shared_mutex> read(mapsLock_);
  auto it = resolvedTypes_.find(key);
  return it != resolvedTypes_.end() ? it->second : nullptr;
}

TarnelType* ScopeGraphTypeReferenceResolver::storeEntry(const void* key, TarnelType* value) {
  std::unique_lock<std::shared_mutex> write(mapsLock_);
  // emplace leaves an existing entry in place, so callers go on with the value stored first and
  // pointers already handed out stay the shared ones.
  return resolvedTypes_.emplace(key, value).first->second;
}

TypeParameter* ScopeGraphTypeReferenceResolver::findConcrete(const TypeParameter* abstract) const {
  std::shared_lock<std::shared_mutex> read(mapsLock_);
  auto it = abstractToConcrete_.find(abstract);
  if (it != abstractToConcrete_.end())
    return it->second;
  // A concrete copy of this resolver is its own concrete copy.
  auto back = concreteToAbstract_.find(abstract);
  // The const_cast only gives back the caller's own object, which was made as a non-const
  // TypeParameter and is const here just as a map key.
  return back != concreteToAbstract_.end() ? const_cast<TypeParameter*>(abstract) : nullptr;
}

// ---- names ----

TarnelType* ScopeGraphTypeReferenceResolver::resolveType(const ast::NameIdentifier& name,
                                                         const TypeList* typeArguments) {
  std::optional<scope::Reference> reference = navigator_.resolveVariable(name);
  if (!reference)
    return nullptr;
  return resolveReference(*reference, typeArguments);
}

const ast::AstNode* ScopeGraphTypeReferenceResolver::declaringNodeOf(const scope::Reference& reference) {
  const scope::VariableScope& root = reference.scope->rootScope();
  // DeclaringNodes is built over this navigator's tree only, so a reference into another tree asks
  // that tree's own navigator.
  if (&root != &navigator_.rootScope().rootScope() || navigator_.prepared())
    return root.astNavigator().parentOf(reference.referencedNode);
  // One lock covers both the first construction and the lookup, so concurrent callers share a
  // single DeclaringNodes.
  const std::lock_guard<std::mutex> hold(declaringLock_);
  if (declaring_ == nullptr)
    declaring_ = std::make_unique<parser::phase::DeclaringNodes>(root.astNavigator());
  return declaring_->of(*reference.referencedNode, *reference.scope);
}

TarnelType* ScopeGraphTypeReferenceResolver::resolveReference(const scope::Reference& reference,
                                                              const TypeList* typeArguments) {
  TypeDepthGuard depth;
  const scope::VariableScope& root = reference.scope->rootScope();
  const ast::AstNode* declaring = declaringNodeOf(reference);
  if (declaring == nullptr)
    throw TypeInternalError(u"The declared name " + reference.referencedNode->name + u" has no parent node.");

  if (const auto* directive = ast::dyn_cast<ast::TypeDirective>(declaring)) {
    const utils::Text& name = directive->variable->name;
    // A type declared in another module is converted by that module's resolver, so its entry lives
    // in the module's store and is shared by whoever refers to it. A local declaration stays with
    // this resolver.
    ScopeGraphTypeReferenceResolver& converting =
        reference.moduleSource == nullptr ? *this : referenceResolverOf(root);
    TarnelType* declared =
        converting.resolveType(*directive->typeExpression, name, documentationOf(*directive));
    if (typeArguments == nullptr)
      return declared;
    // The counts must match exactly: two parameters with one argument give null, as do arguments
    // for a declaration without a parameter list.
    const ast::TypeParametersListNode* list = directive->typeParametersListNode;
    if (list == nullptr || list->typeParameters.size() != typeArguments->size())
      return nullptr;
    std::vector<const ast::TypeParameterNode*> parameters(list->typeParameters.begin(),
                                                          list->typeParameters.end());
    return instantiate(*directive, name, declared, parameters, *typeArguments);
  }
  // A type parameter node is also a TarnelTypeNode, so this test has to come first. The next
  // branch would hand out the abstract entry instead of the concrete copy.
  if (const auto* parameter = ast::dyn_cast<ast::TypeParameterNode>(declaring))
    return resolveTypeParameter(*parameter);
  if (const auto* typeNode = ast::dyn_cast<ast::TarnelTypeNode>(declaring))
    return resolveType(*typeNode, std::nullopt, std::nullopt);
  return nullptr;
}

TarnelType* ScopeGraphTypeReferenceResolver::instantiate(
    const ast::AstNode& directive, const utils::Text& name, TarnelType* declared,
    const std::vector<const ast::TypeParameterNode*>& parameters, const TypeList& arguments) {
  TypeStore& store = TypeStoreScope::currentStore();
  InstantiationMemo& memo = InstantiationMemo::of(store);
  InstantiationMemo::Key key{&directive, arguments};
  if (TarnelType* made = memo.find(key))
    return made;

  // The declared parameters by name, a repeated name taking the later argument.
  const auto argumentFor = [&](utils::TextView parameterName) -> TarnelType* {
    // Null means the name is not one of the declaration's parameters. The loop below then adds no
    // solution for it, and the substitution is given nothing to replace it with.
    TarnelType* found = nullptr;
    for (size_t i = 0; i < parameters.size(); ++i)
      if (parameters[i]->name->name == parameterName)
        found = arguments[i];
    return found;
  };
  Substitution::Solutions solutions;
  TypeList listed; // the arguments in the order their parameters occur in the body
  // Parameters are matched by name, since the body holds type values while the declaration lists
  // syntax nodes. For `type P<A, B> = {x: B, y: A}` with String and Number, B maps to Number and A
  // to String, and the label lists Number before String.
  for (TarnelType* occurring : TypeHelper::collectTypeParameters(declared)) {
    auto* parameter = cast<TypeParameter>(occurring);
    if (TarnelType* argument = argumentFor(parameter->name)) {
      solutions.insertOrAssign(parameter, argument);
      listed.push_back(argument);
    }
  }
  TarnelTypeResolutionContext context;
  parser::MessageCollector messages;
  TarnelType* result = Substitution(std::move(solutions)).apply(context, declared, messages);
  // The label goes on a value of this instantiation only: never on the declared value or on an
  // argument handed back unchanged.
  if (result == declared || std::find(arguments.begin(), arguments.end(), result) != arguments.end() ||
      !isWritable(result)) {
    // With `type Id<X> = X` and String, the substitution can return the very String passed in.
    // Labelling that value would rename it wherever else it is used, so a copy takes the label.
    TarnelType* copy = result->cloneType();
    TarnelTypeCloneHelper::copyAdditionalTypeInformation(result, copy);
    result = copy;
  }
  utils::Text label = name + u"<";
  for (size_t i = 0; i < listed.size(); ++i) {
    if (i > 0)
      label += u", ";
    label += listed[i]->toString(true, true);
  }
  label += u">";
  result->label(label);
  // Another value may have been memoised for this key since the find above. That one is then
  // returned and the result built here is dropped.
  return memo.put(std::move(key), result);
}

// ---- node entries ----

TarnelType* ScopeGraphTypeReferenceResolver::resolveType(const ast::TarnelTypeNode& node,
                                                         std::optional<utils::TextView> label,
                                                         const std::optional<utils::Text>& documentation) {
  if (TarnelType* entry = findEntry(&node))
    return entry;
  std::lock_guard<TypeResolutionLock> hold(computeLock_);
  // Another thread may have stored the entry while this one waited for the lock.
  if (TarnelType* entry = findEntry(&node))
    return entry;
  // Asked again while its own entry is computed (a bound naming its own parameter): the
  // placeholder whose target becomes the entry.
  if (auto pending = inProgress_.find(&node); pending != inProgress_.end())
    return pending->second;
  // Declared after the lock guard, so the store scope closes before the lock is released. A
  // script's resolver opens nothing and converts into the caller's current store.
  std::optional<TypeStoreScope> open;
  if (ownStore_ != nullptr)
    open.emplace(*ownStore_);
  return storeEntry(&node, computeEntry(node, label, documentation));
}

TarnelType* ScopeGraphTypeReferenceResolver::computeEntry(const ast::TarnelTypeNode& node,
                                                          std::optional<utils::TextView> label,
                                                          const std::optional<utils::Text>& documentation) {
  TarnelType* converted = TarnelType::apply(node, *this);
  converted->label(label);
  converted->withDocumentation(documentation, node.location());
  auto* parameter = dyn_cast<TypeParameter>(converted);
  if (parameter == nullptr)
    return converted;

  // Register the parameter before its bounds are mapped: a bound that names the parameter
  // (T <: Array<T>) comes back here and gets a reference to the entry being made.
  const auto& parameterNode = static_cast<const ast::TypeParameterNode&>(node);
  // The slot starts without a target and is filled once the entry exists. References handed out in
  // between reach the entry through it.
  PlaceholderTypeReference* slot = PlaceholderTypeReference::create(TarnelTypePair(converted, nullptr));
  inProgress_.emplace(&node, SimpleReferenceType::create(parameterNode.name, nullptr, slot));
  // Removes the pending mark on an exception too. Otherwise a later request for the node would get
  // a reference whose slot was never filled.
  struct Done {
    std::unordered_map<const void*, TarnelType*>& pending;
    const void* key;
    ~Done() { pending.erase(key); }
  } done{inProgress_, &node};
  // Names inside a bound were resolved to concrete copies, and an abstract entry must refer to
  // abstract parameters only. For `<A, B <: A>`, the top of B arrives as the concrete A and is
  // stored as the abstract A.
  TarnelType* top = parameter->top != nullptr ? toAbstractType(parameter->top) : nullptr;
  TarnelType* bottom = parameter->bottom != nullptr ? toAbstractType(parameter->bottom) : nullptr;
  // The converted parameter's instance id is kept here; a fresh number is drawn only for a
  // concrete copy.
  TypeParameter* entry = TypeParameter::create(parameter->name, top, bottom, parameter->instanceId,
                                               parameter->noImplicitBounds());
  slot->fill(entry);
  return entry;
}

TarnelType*
ScopeGraphTypeReferenceResolver::resolveAbstractTypeParameter(const ast::TypeParameterNode& node) {
  return resolveType(node, utils::TextView(node.name->name), documentationOf(node));
}

TarnelType* ScopeGraphTypeReferenceResolver::resolveTypeParameter(const ast::TypeParameterNode& node) {
  TarnelType* abstract = resolveAbstractTypeParameter(node);
  if (auto* parameter = dyn_cast<TypeParameter>(abstract))
    return getConcreteTypeOf(parameter);
  return abstract;
}

TypeParameter* ScopeGraphTypeReferenceResolver::getConcreteTypeOf(TypeParameter* abstract) {
  if (TypeParameter* concrete = findConcrete(abstract))
    return concrete;
  std::lock_guard<TypeResolutionLock> hold(computeLock_);
  if (TypeParameter* concrete = findConcrete(abstract))
    return concrete;
  // Met again while its own copy is made: the parameter stays abstract there.
  if (std::find(concreteInProgress_.begin(), concreteInProgress_.end(), abstract) !=
      concreteInProgress_.end())
    return abstract;
  std::optional<TypeStoreScope> open;
  if (ownStore_ != nullptr)
    open.emplace(*ownStore_);
  // With `A <: Array<B>` and `B <: Array<A>`, copying A starts the copy of B, whose bound meets A
  // again and keeps it abstract. Nested copies finish before outer ones, so pop_back removes
  // exactly the parameter pushed here.
  concreteInProgress_.push_back(abstract);
  struct Done {
    std::vector<const TypeParameter*>& pending;
    ~Done() { pending.pop_back(); }
  } done{concreteInProgress_};
  // Bounds come before the new id is drawn, so copies they need get lower numbers: if B is bounded
  // by a not yet copied A, A gets 1 and B gets 2.
  TarnelType* top = abstract->top != nullptr ? toConcreteTypeParam(abstract->top) : nullptr;
  TarnelType* bottom = abstract->bottom != nullptr ? toConcreteTypeParam(abstract->bottom) : nullptr;
  TypeParameter* concrete =
      TypeParameter::create(abstract->name, top, bottom, nextInstanceId(), abstract->noImplicitBounds());
  TarnelTypeCloneHelper::copyLocation(concrete, abstract->location());
  // Taken only now, because mapping the bounds re-enters findConcrete, which locks the same
  // non-recursive mutex. Both maps change under one hold, so a reader cannot see one direction
  // without the other.
  std::unique_lock<std::shared_mutex> write(mapsLock_);
  abstractToConcrete_.emplace(abstract, concrete);
  concreteToAbstract_.emplace(concrete, abstract);
  return concrete;
}

TarnelType* ScopeGraphTypeReferenceResolver::toConcreteTypeParam(TarnelType* type) {
  return TarnelTypeTraverse::treeMap(type, [this](TarnelType* t) -> TarnelType* {
    auto* parameter = dyn_cast<TypeParameter>(t);
    return parameter != nullptr ? getConcreteTypeOf(parameter) : nullptr;
  });
}

TarnelType* ScopeGraphTypeReferenceResolver::toAbstractType(TarnelType* type) {
  return TarnelTypeTraverse::treeMap(type, [this](TarnelType* t) -> TarnelType* {
    auto* parameter = dyn_cast<TypeParameter>(t);
    if (parameter == nullptr)
      return nullptr;
    // Locked per parameter, not around the whole traversal. The list of copies in progress belongs
    // to the compute lock, which computeEntry holds when it calls this.
    std::shared_lock<std::shared_mutex> read(mapsLock_);
    if (auto it = concreteToAbstract_.find(parameter); it != concreteToAbstract_.end())
      return it->second;
    // An abstract parameter (one whose copy was still being made) is already what is asked for.
    if (abstractToConcrete_.count(parameter) != 0 ||
        std::find(concreteInProgress_.begin(), concreteInProgress_.end(), parameter) !=
            concreteInProgress_.end())
      return parameter;
    // Reached for a parameter this resolver has neither copied nor begun to copy, such as a
    // concrete copy made by another resolver.
    throw TypeInternalError(u"The type parameter " + parameter->name + u" has no abstract parameter.");
  });
}

// ---- namespaces ----

bool ScopeGraphTypeReferenceResolver::isNamespaceWithPrefix(const ast::AstNode* node,
                                                            utils::TextView prefix) {
  const auto* directive = ast::dyn_cast<ast::NamespaceDirective>(node);
  return directive != nullptr && directive->prefix->name == prefix;
}

std::optional<utils::Text>
ScopeGraphTypeReferenceResolver::resolveNamespace(const ast::NamespaceNode& prefix) {
  std::optional<scope::Reference> reference = navigator_.resolveVariable(*prefix.prefix);
  if (!reference)
    return std::nullopt;
  // The search compares the declaration's local name, not the prefix node's own text, and starts
  // at the syntax node of the scope that declares it, which may lie in another tree.
  const utils::Text local(reference->referencedNode->localNameText());
  ast::AstNode* found =
      ast::AstNodeHelper::find(reference->scope->astNode(), [&local](const ast::AstNode* node) {
        return isNamespaceWithPrefix(node, local);
      });
  // The name resolved but no directive declares it as a prefix, for instance when it belongs to a
  // variable.
  if (found == nullptr)
    return std::nullopt;
  return utils::Text(ast::cast<ast::NamespaceDirective>(found)->uri->literalValue());
}

ScopeGraphTypeReferenceResolver& referenceResolverOf(const scope::VariableScope& scope) {
  const scope::VariableScope& root = scope.rootScope();
  // The cast holds because both factories for this attachment, here and in
  // prepareModuleReferenceResolver, make this class.
  return static_cast<ScopeGraphTypeReferenceResolver&>(
      root.rootAttachment([&root]() -> std::unique_ptr<scope::RootScopeAttachment> {
        return std::make_unique<ScopeGraphTypeReferenceResolver>(root.scopesNavigator());
      }));
}

ScopeGraphTypeReferenceResolver& referenceResolverOf(const scope::ScopesNavigator& navigator) {
  return referenceResolverOf(navigator.rootScope());
}

void prepareModuleReferenceResolver(const scope::VariableScope& scope, TypeResolutionLock& lock) {
  const scope::VariableScope& root = scope.rootScope();
  // Has to run before anything calls referenceResolverOf on this root, since that call would
  // attach a script resolver without a store of its own.
  root.rootAttachment([&root, &lock]() -> std::unique_ptr<scope::RootScopeAttachment> {
    return std::make_unique<ScopeGraphTypeReferenceResolver>(root.scopesNavigator(), lock);
  });
}

TarnelType* FunctionTypeHelper::resolveReturnType(const parser::ast::FunctionNode& functionNode,
                                                  const scope::ScopesNavigator& navigator) {
  const auto* declared = parser::ast::dyn_cast<parser::ast::TarnelTypeNode>(functionNode.returnType);
  if (declared == nullptr || parser::ast::isa<parser::ast::DynamicReturnTypeNode>(declared))
    return nullptr;
  // Converted directly, not through the entries kept per node, so each call runs the conversion
  // again. Names inside the return type still go through the resolver and its kept entries.
  return TarnelType::apply(*declared, referenceResolverOf(navigator));
}

} // namespace korvane::ts
