// Assignability: whether a value of one type may stand where another is required, with the
// reasons why not and where inside the types they lie.
//
// One case table over the kinds of the two types, tried in order; nested checks call
// checkAssignment again on the parts, extending the selection path. Messages are recorded only
// at the level that knows the reason: a level that fails without a message of its own records
// the generic mismatch only while the collector holds no error, so the innermost failure is the
// one reported. Cases that must decide whether nested reasons survive hand the nested check a
// scratch collector and merge (with a trace step), re-record or drop its messages afterwards.
#include <algorithm>
#include <deque>

#include "parser/MessageCollector.h"
#include "parser/TypeMessages.h"
#include "parser/ast/functions/FunctionNode.h"
#include "ts/CombinationTypes.h"
#include "ts/FlowConstraints.h"
#include "ts/FunctionTypes.h"
#include "ts/NodeBaseMessageCollector.h"
#include "ts/ObjectTypeHelper.h"
#include "ts/PlainTypes.h"
#include "ts/ReferenceTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TarnelTypeTraverse.h"
#include "ts/TypeGraph.h"
#include "ts/TypeHelper.h"
#include "ts/TypeLimits.h"
#include "ts/TypeNode.h"
#include "ts/TypeStore.h"

namespace korvane::ts {

using parser::MessageCollector;
using parser::location::TarnelLocation;

namespace {

// The kinds for which a failed expected union reports the union as a whole: their reasons
// against each member say nothing more than the one mismatch does.
bool reportsWholeUnion(TypeKind kind) {
  switch (kind) {
  case TypeKind::StringType:
  case TypeKind::AnyType:
  case TypeKind::BooleanType:
  case TypeKind::NumberType:
  case TypeKind::RangeType:
  case TypeKind::UriType:
  case TypeKind::DateTimeType:
  case TypeKind::LocalDateTimeType:
  case TypeKind::LocalDateType:
  case TypeKind::LocalTimeType:
  case TypeKind::TimeType:
  case TypeKind::TimeZoneType:
  case TypeKind::PeriodType:
  case TypeKind::BinaryType:
  case TypeKind::TypeType:
  case TypeKind::RegexType:
  case TypeKind::NullType:
    return true;
  default:
    return false;
  }
}

// The path step of an expected property: its key name, "_" for the key of any name, or the key's
// own text in parentheses.
utils::Text propertyStep(const KeyValuePairType* property) {
  if (const auto* key = dyn_cast<KeyType>(property->key)) {
    if (const auto* name = dyn_cast<NameType>(key->name))
      return name->value != nullptr ? name->value->name : u"_";
  }
  // Appended, not `u"(" + text`: GCC 12 at -O3 reports that insert at the front under -Wrestrict.
  utils::Text step = u"(";
  step += property->key->toString(false, true);
  return step + u")";
}

// The path of a top-level check. Paths are immutable, so one serves every check of the thread.
const SelectionPathPtr& emptyPath() {
  thread_local const SelectionPathPtr path = ObjectSelectionPath::empty();
  return path;
}

// A selection path made only when a message asks for it: the path a check starts from, or one
// step below another. Each is made at most once; a check that passes makes none.
class LazyPath {
 public:
  enum class Step : uint8_t { PROPERTY, KEY_NAME, ATTRIBUTE, ITEMS, RETURN_TYPE };

  explicit LazyPath(const SelectionPathPtr& made) : made_(made) {}
  LazyPath(const LazyPath& parent, Step step, const TarnelType* of = nullptr)
      : parent_(&parent), of_(of), step_(step) {}
  LazyPath(const LazyPath&) = delete;
  LazyPath& operator=(const LazyPath&) = delete;

  const SelectionPathPtr& get() const {
    if (made_ == nullptr)
      made_ = below(parent_->get());
    return made_;
  }

 private:
  SelectionPathPtr below(const SelectionPathPtr& parent) const {
    switch (step_) {
    case Step::PROPERTY:
      return parent->field(propertyStep(cast<KeyValuePairType>(of_)));
    case Step::KEY_NAME:
      return parent->field(cast<KeyValuePairType>(of_)->getKeyName());
    case Step::ATTRIBUTE: {
      utils::Text key = u"@";
      key += cast<NameValuePairType>(of_)->name->toString();
      return parent->field(key);
    }
    case Step::ITEMS:
      return parent->itemArray();
    case Step::RETURN_TYPE:
      return parent->returnType();
    }
    return parent;
  }

  mutable SelectionPathPtr made_;
  const LazyPath* parent_ = nullptr;
  const TarnelType* of_ = nullptr;
  Step step_ = Step::ITEMS;
};

// Where the messages of one level of a check go: the location of the level's actual type, read
// only when a message is made, so a check that passes does not read it.
class LevelLocation {
 public:
  explicit LevelLocation(const TarnelType* actual) : actual_(actual) {}
  operator const TarnelLocation&() const { return actual_->location(); } // NOLINT: stands for it

 private:
  const TarnelType* actual_;
};

std::vector<const TarnelType*> parameterTypes(const FunctionTypeParameterList& params) {
  std::vector<const TarnelType*> types;
  types.reserve(params.size());
  for (const FunctionTypeParameter* p : params)
    types.push_back(p->wtype);
  return types;
}

bool allOptional(FunctionTypeParameterList::const_iterator from,
                 FunctionTypeParameterList::const_iterator to) {
  for (auto it = from; it != to; ++it)
    if (!(*it)->optional)
      return false;
  return true;
}

} // namespace

struct TypeHelper::Assignment {
  const TypeHelper& helper;
  TarnelTypeResolutionContext* context;
  bool strict;
  bool substitution;
  DoubleRecursionDetector<bool>& guard;
  MessageCollector& collector;
  // Set for the outermost level of canObjectBeSubstituted only: what the object row hands each
  // fitting pair of an actual property whose check ran under a guard that held nothing.
  const utils::FunctionRef<void(const ExpectedPropertyPair&)>* noted = nullptr;

  // One level of the check (see checkAssignment).
  bool level(TarnelType* actual, TarnelType* expected, const LazyPath& path) const {
    TypeDepthGuard depth;
    // The level's messages go to the actual type's location.
    const LevelLocation at(actual);
    if (actual == expected)
      return true;
    const bool result = rows(actual, expected, path, at);
    if (!result && !collector.hasErrors())
      mismatch(expected, actual, path, at);
    return result;
  }

  bool check(TarnelType* actual, TarnelType* expected, const LazyPath& path) const {
    return Assignment{helper, context, strict, substitution, guard, collector}.level(actual, expected, path);
  }
  bool check(TarnelType* actual, TarnelType* expected, const LazyPath& path, MessageCollector& into,
             bool strictFlag) const {
    return Assignment{helper, context, strictFlag, substitution, guard, into}.level(actual, expected, path);
  }
  void mismatch(TarnelType* expected, TarnelType* actual, const LazyPath& path,
                const LevelLocation& at) const {
    collector.error(newInCurrentStore<parser::TypeMismatch>(expected, actual, path.get()), at);
  }
  bool substitutable(TarnelType* actual, TarnelType* expected) const {
    MessageCollector dropped;
    return helper.canBeSubstituted(actual, expected, context, dropped);
  }

  // The first row whose condition holds decides.
  bool rows(TarnelType* actual, TarnelType* expected, const LazyPath& path, const LevelLocation& at) const {
    if (isa<ReferenceType>(expected) || isa<ReferenceType>(actual)) {
      return guard.resolve(actual, expected,
                           [&](const TarnelTypePair& pair) { return check(pair.left, pair.right, path); });
    }
    switch (actual->kind()) {
    case TypeKind::UnionType:
      for (TarnelType* member : cast<UnionType>(actual)->of)
        if (!check(member, expected, path))
          return false;
      return true;
    case TypeKind::IntersectionType:
      return actualIntersection(cast<IntersectionType>(actual), expected, path);
    case TypeKind::TypeParameter: {
      RecursionDetector<bool> detector(
          [](const parser::ast::NameIdentifier*, const DeferredResult<bool>&) { return false; });
      if (!isTypeParameter(expected, detector))
        return actualTypeParameter(cast<TypeParameter>(actual), expected, path, at);
      break;
    }
    case TypeKind::DynamicReturnType:
    case TypeKind::NothingType:
      return true;
    default:
      break;
    }
    switch (expected->kind()) {
    case TypeKind::IntersectionType:
      return expectedIntersection(actual, cast<IntersectionType>(expected), path, at);
    case TypeKind::UnionType:
      return expectedUnion(actual, cast<UnionType>(expected), path, at);
    case TypeKind::ObjectType:
      return object(actual, cast<ObjectType>(expected), path, at);
    case TypeKind::KeyValuePairType:
      return property(actual, cast<KeyValuePairType>(expected), path);
    case TypeKind::KeyType:
      return key(actual, cast<KeyType>(expected), path, at);
    case TypeKind::NameValuePairType:
      return attribute(actual, cast<NameValuePairType>(expected), path);
    case TypeKind::NameType:
      return name(actual, cast<NameType>(expected));
    case TypeKind::ArrayType:
      if (!isa<ArrayType>(actual))
        return false;
      return nested(cast<ArrayType>(actual)->of, cast<ArrayType>(expected)->of,
                    LazyPath(path, LazyPath::Step::ITEMS), expected);
    case TypeKind::TypeType:
      if (!isa<TypeType>(actual))
        return false;
      return nested(cast<TypeType>(actual)->t, cast<TypeType>(expected)->t, path, expected);
    case TypeKind::TypeParameter:
      return expectedTypeParameter(actual, cast<TypeParameter>(expected), path, at);
    case TypeKind::FunctionType:
      return function(actual, cast<FunctionType>(expected), path, at);
    case TypeKind::AnyType:
    case TypeKind::DynamicReturnType:
      return true;
    case TypeKind::StringType:
    case TypeKind::NumberType:
      // Literal texts compare code unit by code unit: "1.0" is not "1".
      if (const auto& value = cast<LiteralTextType>(expected)->value) {
        if (actual->kind() != expected->kind())
          return false;
        const auto& actualValue = cast<LiteralTextType>(actual)->value;
        return actualValue.has_value() && *actualValue == *value;
      }
      break;
    case TypeKind::BooleanType:
      if (const auto& value = cast<BooleanType>(expected)->value) {
        const auto* actualBoolean = dyn_cast<BooleanType>(actual);
        return actualBoolean != nullptr && actualBoolean->value == value;
      }
      break;
    default:
      break;
    }
    return actual->kind() == expected->kind();
  }

  bool actualIntersection(IntersectionType* actual, TarnelType* expected, const LazyPath& path) const {
    TarnelType* resolved = helper.resolveIntersection(actual->of);
    const auto* members = dyn_cast<IntersectionType>(resolved);
    if (members == nullptr)
      return check(resolved, expected, path);
    if (const auto* expectedMembers = dyn_cast<IntersectionType>(expected)) {
      if (members->of.size() != expectedMembers->of.size())
        return false;
      for (TarnelType* member : members->of) {
        // Each member is tried against the expected members under scratch collectors, so the
        // members it does not fit leave nothing behind once one fits.
        std::deque<MessageCollector> tries;
        bool found = false;
        for (TarnelType* candidate : expectedMembers->of) {
          if (check(member, candidate, path, tries.emplace_back(), strict)) {
            found = true;
            break;
          }
        }
        if (!found) {
          for (MessageCollector& tried : tries)
            collector.mergeWith(tried);
          return false;
        }
      }
      return true;
    }
    for (TarnelType* member : members->of)
      if (!check(member, expected, path))
        return false;
    return true;
  }

  bool actualTypeParameter(TypeParameter* actual, TarnelType* expected, const LazyPath& path,
                           const LevelLocation& at) const {
    if (actual->top != nullptr) {
      // The bound and the expected type must share values.
      if (isa<NothingType>(helper.resolveAlgebraicIntersection(actual->top, expected))) {
        mismatch(expected, actual, path, at);
        return false;
      }
      return true;
    }
    if (actual->bottom != nullptr)
      return check(actual->bottom, expected, path);
    if (actual->noImplicitBounds())
      return true;
    MessageCollector scratch;
    if (check(AnyType::create(), expected, path, scratch, strict))
      return true;
    mismatch(expected, actual, path, at);
    return false;
  }

  bool expectedIntersection(TarnelType* actual, IntersectionType* expected, const LazyPath& path,
                            const LevelLocation& at) const {
    TarnelType* resolved = helper.resolveIntersection(expected->of);
    if (const auto* members = dyn_cast<IntersectionType>(resolved)) {
      for (TarnelType* member : members->of)
        if (!check(actual, member, path))
          return false;
      return true;
    }
    if (isa<NothingType>(resolved)) {
      mismatch(expected, actual, path, at);
      return false;
    }
    MessageCollector scratch;
    if (check(actual, resolved, path, scratch, strict))
      return true;
    mergeCollectorsAndTrace(collector, scratch, expected);
    return false;
  }

  bool expectedUnion(TarnelType* actual, UnionType* expected, const LazyPath& path,
                     const LevelLocation& at) const {
    if (reportsWholeUnion(actual->kind())) {
      // The members' reasons are dropped, so one scratch collector serves every member.
      MessageCollector scratch;
      for (TarnelType* member : expected->of)
        if (check(actual, member, path, scratch, false))
          return true;
      mismatch(expected, actual, path, at);
      return false;
    }
    std::deque<MessageCollector> scratch;
    for (TarnelType* member : expected->of)
      if (check(actual, member, path, scratch.emplace_back(), false))
        return true;
    for (MessageCollector& reasons : scratch)
      mergeCollectorsAndTrace(collector, reasons, expected);
    return false;
  }

  // Arrays and type values: the nested parts under a scratch collector whose reasons survive
  // traced with the expected type.
  bool nested(TarnelType* actual, TarnelType* expected, const LazyPath& path, const TarnelType* trace) const {
    MessageCollector scratch;
    if (check(actual, expected, path, scratch, strict))
      return true;
    mergeCollectorsAndTrace(collector, scratch, trace);
    return false;
  }

  bool expectedTypeParameter(TarnelType* actual, TypeParameter* expected, const LazyPath& path,
                             const LevelLocation& at) const {
    if (substitution) {
      if (expected->top != nullptr && !substitutable(actual, expected->top))
        return false;
      return expected->bottom == nullptr || substitutable(expected->bottom, actual);
    }
    auto* parameter = dyn_cast<TypeParameter>(actual);
    if (parameter == nullptr) {
      mismatch(expected, actual, path, at);
      return false;
    }
    if (parameter == expected)
      return true;
    if (parameter->top != nullptr && substitutable(parameter, parameter->top))
      return true;
    mismatch(expected, actual, path, at);
    return false;
  }

  // ---- objects and their parts ----

  bool object(TarnelType* actualType, ObjectType* expected, const LazyPath& path,
              const LevelLocation& at) const {
    auto* actual = dyn_cast<ObjectType>(actualType);
    if (actual == nullptr)
      return false;
    if (expected->close && !actual->close) {
      collector.error(newInCurrentStore<parser::CloseDoesNotAllowOpen>(expected, actual), at);
      return false;
    }
    // Each pair is checked as the pairing makes it; the first failing pair ends the walk.
    const auto checkPair = [&](const ExpectedPropertyPair& pair) {
      if (pair.expected != nullptr && pair.actual != nullptr) {
        const LazyPath step(path, LazyPath::Step::PROPERTY, pair.expected);
        if (pair.actual->repeated && !pair.expected->repeated) {
          collector.error(newInCurrentStore<parser::RepeatedFieldNotSupported>(step.get(), expected, actual),
                          at);
          return false;
        }
        const bool fresh = noted != nullptr && guard.pristine();
        if (!check(pair.actual, pair.expected, step))
          return false;
        if (fresh && pair.actualPosition != UINT32_MAX)
          (*noted)(pair);
      } else if (pair.expected != nullptr) {
        if (pair.expected->optional || !isa<KeyType>(pair.expected->key))
          return true;
        collector.error(newInCurrentStore<parser::MissingRequiredProperty>(
                            path.get()->field(propertyStep(pair.expected)), expected, actual),
                        at);
        return false;
      } else if (expected->close) {
        collector.error(newInCurrentStore<parser::CloseDoesNotAllowExtraProperties>(path.get(), pair.actual,
                                                                                    expected, actual),
                        pair.actual->location());
        return false;
      }
      return true;
    };
    return ObjectTypeHelper::instance().forEachLeftPair(expected->properties, actual->properties,
                                                        substitution, checkPair);
  }

  bool property(TarnelType* actualType, KeyValuePairType* expected, const LazyPath& path) const {
    auto* actual = dyn_cast<KeyValuePairType>(actualType);
    if (actual == nullptr)
      return false;
    const LazyPath step(path, LazyPath::Step::KEY_NAME, expected);
    return check(actual->key, expected->key, step) && check(actual->value, expected->value, step);
  }

  bool key(TarnelType* actualType, KeyType* expected, const LazyPath& path, const LevelLocation& at) const {
    auto* actual = dyn_cast<KeyType>(actualType);
    if (actual == nullptr)
      return false;
    if (!check(actual->name, expected->name, path))
      return false;
    for (NameValuePairType* attr : expected->attrs) {
      const auto* attrName = dyn_cast<NameType>(attr->name);
      if (attrName == nullptr || attrName->value == nullptr)
        continue;
      const parser::ast::QName& q = *attrName->value;
      if (NameValuePairType* found = ObjectTypeHelper::instance().selectAttribute(q, actual->attrs)) {
        if (!check(found, attr, path))
          return false;
      } else if (!attr->optional) {
        collector.error(newInCurrentStore<parser::MissingRequiredProperty>(path.get()->field(u"@" + q.name),
                                                                           expected, actual),
                        at);
        return false;
      }
    }
    return true;
  }

  bool attribute(TarnelType* actualType, NameValuePairType* expected, const LazyPath& path) const {
    auto* actual = dyn_cast<NameValuePairType>(actualType);
    if (actual == nullptr)
      return false;
    const LazyPath step(path, LazyPath::Step::ATTRIBUTE, expected);
    return check(actual->name, expected->name, step) && check(actual->value, expected->value, step);
  }

  static bool name(TarnelType* actualType, NameType* expected) {
    const auto* actual = dyn_cast<NameType>(actualType);
    if (actual == nullptr)
      return false;
    if (expected->value == nullptr)
      return true;
    if (actual->value == nullptr)
      return false;
    return expected->value->selectedBy(*actual->value);
  }

  // ---- functions ----

  bool function(TarnelType* actualType, FunctionType* expected, const LazyPath& path,
                const LevelLocation& at) const {
    auto* actual = dyn_cast<FunctionType>(actualType);
    if (actual == nullptr)
      return false;
    if (!actual->overloads.empty()) {
      // Each overload is tried under a scratch collector, so the overloads that do not fit leave
      // nothing behind once one fits.
      std::deque<MessageCollector> tries;
      for (FunctionType* overload : actual->overloads)
        if (check(overload, expected, path, tries.emplace_back(), strict))
          return true;
      for (MessageCollector& tried : tries)
        collector.mergeWith(tried);
      return false;
    }
    const FunctionTypeParameterList& given = actual->params;
    const FunctionTypeParameterList& wanted = expected->params;
    const size_t a = given.size(), e = wanted.size();
    const auto tooMany = [&]() {
      collector.error(newInCurrentStore<parser::TooManyArgumentMessage>(
                          parameterTypes(wanted), parameterTypes(given), expected, actual),
                      at);
      return false;
    };
    bool ok;
    if (a == e) {
      ok = helper.canFunctionParameterByAssigned(given, wanted, context, strict, substitution, path.get(),
                                                 collector, guard);
    } else if (a < e) {
      collector.error(newInCurrentStore<parser::NotEnoughArgumentMessage>(
                          parameterTypes(wanted), parameterTypes(given), expected, actual),
                      at);
      ok = false;
    } else if (given.front()->optional) {
      // Surplus optional parameters are dropped from the front...
      const size_t surplus = a - e;
      if (!allOptional(given.begin(), given.begin() + static_cast<ptrdiff_t>(surplus)))
        return tooMany();
      const FunctionTypeParameterList rest(given.begin() + static_cast<ptrdiff_t>(surplus), given.end());
      ok = helper.canFunctionParameterByAssigned(rest, wanted, context, strict, substitution, path.get(),
                                                 collector, guard);
    } else {
      // ...or from the back when the first parameter is required.
      if (!allOptional(given.begin() + static_cast<ptrdiff_t>(e), given.end()))
        return tooMany();
      const FunctionTypeParameterList first(given.begin(), given.begin() + static_cast<ptrdiff_t>(e));
      ok = helper.canFunctionParameterByAssigned(first, wanted, context, strict, substitution, path.get(),
                                                 collector, guard);
    }
    if (!ok)
      return false;
    if (const auto* dynamic = dyn_cast<DynamicReturnType>(actual->returnType))
      return dynamicReturnFits(*dynamic, *expected, LazyPath(path, LazyPath::Step::RETURN_TYPE));
    return check(actual->returnType, expected->returnType, LazyPath(path, LazyPath::Step::RETURN_TYPE));
  }

  // A return type computed from the function's body for each call: the body's type for the
  // expected parameter types must fit the expected return type. Without a context that types
  // bodies, or while the body has no type, the pair counts as assignable.
  bool dynamicReturnFits(const DynamicReturnType& returnType, const FunctionType& expected,
                         const LazyPath& returnPath) const {
    // Parameters without declared types leave nothing to type the body with.
    for (const FunctionTypeParameter* p : expected.params)
      if (FunctionTypeHelper::isDynamicTypeParameter(p->wtype))
        return true;
    if (context == nullptr || !context->hasCurrentFrame() || returnType.node == nullptr)
      return true;
    // The function's own parameters, in place of each the expected one it was paired with (the
    // surplus optional ones dropped from the front or from the back keep their own types).
    const FunctionTypeParameterList& own = returnType.typeParameters;
    const FunctionTypeParameterList& wanted = expected.params;
    TypeList types;
    types.reserve(own.size());
    for (const FunctionTypeParameter* p : own)
      types.push_back(p->wtype);
    const size_t shift =
        own.size() > wanted.size() && !own.empty() && own.front()->optional ? own.size() - wanted.size() : 0;
    for (size_t i = 0; i < wanted.size() && i + shift < types.size(); ++i)
      types[i + shift] = wanted[i]->wtype;
    const TypeGraph* subGraph = nullptr;
    {
      // A trial: what the body reports for these types stays out of the run's messages.
      NodeBaseMessageCollector trial;
      TarnelTypeResolutionContextValues values = context->currentFrame();
      values.nbmc = &trial;
      TarnelTypeResolutionContext::ExecutorFrame frame(*context, values);
      subGraph = context->functionSubGraphFor(returnType, types);
    }
    const TypeNode* body = subGraph != nullptr ? subGraph->findLocalNode(returnType.node->body) : nullptr;
    if (body == nullptr || body->incomingType() == nullptr)
      return true;
    return check(body->incomingType(), expected.returnType, returnPath);
  }
};

bool TypeHelper::checkAssignment(TarnelType* actual, TarnelType* expected,
                                 TarnelTypeResolutionContext* context, bool strict, bool substitution,
                                 DoubleRecursionDetector<bool>& guard, const SelectionPathPtr& path,
                                 MessageCollector& collector) const {
  return Assignment{*this, context, strict, substitution, guard, collector}.level(actual, expected,
                                                                                  LazyPath(path));
}

bool TypeHelper::canFunctionParameterByAssigned(const FunctionTypeParameterList& actualParams,
                                                const FunctionTypeParameterList& expectedParams,
                                                TarnelTypeResolutionContext* context, bool strict,
                                                bool substitution, const SelectionPathPtr& path,
                                                MessageCollector& collector,
                                                DoubleRecursionDetector<bool>& guard) const {
  TypeDepthGuard depth;
  const size_t pairs = std::min(actualParams.size(), expectedParams.size());
  for (size_t i = 0; i < pairs; ++i) {
    const FunctionTypeParameter* wanted = expectedParams[i];
    const FunctionTypeParameter* given = actualParams[i];
    // The implicit parameters of a lambda without parameters ("$", "$$", ...) name the step.
    const utils::Text& stepName =
        !given->name.empty() && given->name.front() == u'$' ? given->name : wanted->name;
    if (FunctionTypeHelper::isDynamicTypeParameter(given->wtype))
      continue;
    // Contravariant: what the expected function is given must fit what the offered one accepts.
    MessageCollector scratch;
    const bool ok = checkAssignment(wanted->wtype, given->wtype, context, strict, substitution, guard,
                                    path->arg(stepName), scratch);
    const TarnelLocation& at = given->wtype->location();
    for (const parser::MessageEntry& entry : scratch.errorMessages())
      collector.error(entry.second, at);
    for (const parser::MessageEntry& entry : scratch.warningMessages())
      collector.warning(entry.second, at);
    if (!ok)
      return false;
  }
  return true;
}

MessageCollector& TypeHelper::mergeCollectorsAndTrace(MessageCollector& target, MessageCollector& source,
                                                      const TarnelType* trace) {
  source.foreachErrorMessage([trace](const parser::Message& message) {
    if (const auto* typed = dyn_cast<parser::TypeMessage>(&message))
      typed->addTrace(trace);
  });
  return target.mergeWith(source);
}

bool TypeHelper::isTypeParameter(TarnelType* type, RecursionDetector<bool>& detector) {
  TypeDepthGuard depth;
  switch (type->kind()) {
  case TypeKind::TypeParameter:
    return true;
  case TypeKind::UnionType:
    for (TarnelType* member : cast<UnionType>(type)->of)
      if (isTypeParameter(member, detector))
        return true;
    return false;
  case TypeKind::SimpleReferenceType:
  case TypeKind::TypeSelectorType:
    return detector.resolve(cast<ReferenceType>(type),
                            [&detector](TarnelType* target) { return isTypeParameter(target, detector); });
  default:
    return false;
  }
}

DoubleRecursionDetector<bool> TypeHelper::createAssignmentDetector() {
  return DoubleRecursionDetector<bool>(
      [](const TarnelTypePair&, const DeferredResult<bool>&) { return true; }, true);
}

bool TypeHelper::canBeAssignedTo(TarnelType* actual, TarnelType* expected,
                                 TarnelTypeResolutionContext* context, bool strict,
                                 MessageCollector& collector) const {
  DoubleRecursionDetector<bool> guard = createAssignmentDetector();
  return checkAssignment(actual, expected, context, strict, false, guard, emptyPath(), collector);
}

bool TypeHelper::canBeSubstituted(TarnelType* actual, TarnelType* expected,
                                  TarnelTypeResolutionContext* context, MessageCollector& collector) const {
  DoubleRecursionDetector<bool> guard = createAssignmentDetector();
  return checkAssignment(actual, expected, context, false, true, guard, emptyPath(), collector);
}

bool TypeHelper::canObjectBeSubstituted(ObjectType* actual, ObjectType* expected,
                                        TarnelTypeResolutionContext* context, MessageCollector& collector,
                                        std::span<KeyValuePairType*> pairedWith) const {
  return canObjectBeSubstituted(actual, expected, context, collector,
                                [pairedWith](const ExpectedPropertyPair& pair) {
                                  if (pair.actualPosition < pairedWith.size())
                                    pairedWith[pair.actualPosition] = pair.expected;
                                });
}

bool TypeHelper::canObjectBeSubstituted(ObjectType* actual, ObjectType* expected,
                                        TarnelTypeResolutionContext* context, MessageCollector& collector,
                                        utils::FunctionRef<void(const ExpectedPropertyPair&)> noted) const {
  DoubleRecursionDetector<bool> guard = createAssignmentDetector();
  const Assignment assignment{*this, context, false, true, guard, collector, &noted};
  return assignment.level(actual, expected, LazyPath(emptyPath()));
}

TypeParameterList TypeHelper::collectAbstractTypeParameters(TarnelType* type) {
  return TarnelTypeTraverse::shallowCollectAll<TypeParameter*>(type, [](TarnelType* leaf) {
    auto* parameter = dyn_cast<TypeParameter>(leaf);
    return parameter != nullptr && !parameter->instanceId ? TypeParameterList{parameter}
                                                          : TypeParameterList();
  });
}

} // namespace korvane::ts
