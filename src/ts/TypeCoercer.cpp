/*
 * Answers a conversion by recursion: the public entry point makes one object per question, which
 * first tries plain assignability, then takes apart unions and references on the actual side, and
 * then picks a rule by the expected kind. The rules for strings, booleans and numbers compare
 * literal values, while most others look at the kind of the actual type. Parts such as union
 * members, array elements and key names go back through the same entry step, so they get the full
 * order of checks again. The path of references being followed is the state shared by these nested
 * calls, and it ends a recursion that would come back to the same pair.
 */
#include "ts/TypeCoercer.h"

#include <optional>
#include <utility>
#include <vector>

#include "parser/MessageCollector.h"
#include "parser/ast/NameIdentifier.h"
#include "ts/CombinationTypes.h"
#include "ts/DecimalNumber.h"
#include "ts/FlowConstraints.h"
#include "ts/FunctionTypes.h"
#include "ts/ObjectTypeHelper.h"
#include "ts/PlainTypes.h"
#include "ts/ReferenceTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TypeHelper.h"
#include "ts/TypeLimits.h"
#include "ts/TypeStore.h"

namespace korvane::ts::TypeCoercer {

using parser::ast::QName;

namespace {

using OptionalText = std::optional<utils::Text>;

// The names of the namespace object's properties, made once.
const QName& prefixName() {
  // A function static, so its address stays valid: namespaceAsObjectType puts a pointer to it into
  // the types it builds.
  static const QName name(u"prefix", std::nullopt);
  return name;
}
const QName& uriName() {
  static const QName name(u"uri", std::nullopt);
  return name;
}

// The empty flow constraints of the Booleans the coercer builds, made once.
const VariableConstraints* noFlowConstraints() {
  // Made in the static store and not in the current one, because this pointer is kept from call to
  // call.
  static const VariableConstraints* const empty =
      TypeStore::staticStore().make<VariableConstraints>(nullptr, nullptr);
  return empty;
}

// A name type of the text without namespace, or of any name when there is no text.
NameType* nameTypeOf(const OptionalText& text) {
  // A String or Number type without a literal value has no text, and so gives a name type that
  // stands for any name.
  if (!text)
    return NameType::create();
  // The name type holds a pointer to the QName, so the QName is made in the arena of the current
  // store and not on the stack.
  const QName* name = TypeStoreScope::currentStore().withArena(
      [&](utils::Arena& arena) { return arena.make<QName>(*text, std::nullopt); });
  return NameType::create(name);
}

// The word in any mix of ASCII upper and lower case, and nothing else.
bool isWordIgnoringCase(utils::TextView text, utils::TextView lowerCaseWord) {
  // Equal lengths also keep the index into lowerCaseWord in range below.
  if (text.size() != lowerCaseWord.size())
    return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    // Folds the text alone, so the word passed in must be lower case already: "TRUE" matches
    // u"true", while " true" fails on its length.
    if (c >= u'A' && c <= u'Z')
      c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != lowerCaseWord[i])
      return false;
  }
  return true;
}

// The references under way on the path of one top-level coercion: each is the pair of operands a
// reference was replaced by its target in. Compared by identity.
class CoercionPath {
 public:
  bool contains(const TarnelType* expected, const TarnelType* actual) const {
    for (const auto& [e, a] : pairs_)
      if (e == expected && a == actual)
        return true;
    return false;
  }
  void push(const TarnelType* expected, const TarnelType* actual) { pairs_.emplace_back(expected, actual); }
  void pop() { pairs_.pop_back(); }

 private:
  std::vector<std::pair<const TarnelType*, const TarnelType*>> pairs_;
};

// The work of one top-level coercion. The nested calls share path_, which is why a new object is
// made for each question.
class Coercion {
 public:
  explicit Coercion(TarnelTypeResolutionContext* context) : context_(context) {}

  TarnelType* coerce(TarnelType* expected, TarnelType* actual) {
    // Counts this call for as long as its frame lives, so deeply nested types end in
    // TypeNestingTooDeep before the stack runs out.
    TypeDepthGuard depth;
    // An alias cycle stands for no type: nothing converts to it and it converts to nothing (the
    // assignability check would count the cycle as assignable).
    if (isAliasCycle(expected) || isAliasCycle(actual))
      return nullptr;
    // 1. Assignable already.
    parser::MessageCollector dropped;
    // Must come first: the rules further down rely on it. toString, for example, answers null for
    // an actual string literal, which is right only because an assignable one has already been
    // returned here.
    if (TypeHelper::instance().canBeAssignedTo(actual, expected, context_, false, dropped))
      return actual;
    // 2. An actual union member by member.
    if (const auto* union_ = dyn_cast<UnionType>(actual)) {
      // A member that does not convert is left out and does not fail the whole: for the union of
      // "true" and "x" against Boolean, the result is Boolean true alone.
      TypeList kept;
      for (TarnelType* member : union_->of)
        if (TarnelType* coerced = coerce(expected, member))
          kept.push_back(coerced);
      return unified(kept);
    }
    // 3. Any converts to everything as it is.
    if (isa<AnyType>(actual))
      return expected;
    // 4. An actual reference through its target.
    if (const auto* reference = dyn_cast<ReferenceType>(actual))
      return throughReference(expected, reference->resolveType());
    // From here on the actual type is no union, Any or reference, so its kind can be compared
    // directly.
    return byExpectedKind(expected, actual);
  }

 private:
  static bool isAliasCycle(TarnelType* type) {
    return isa<ReferenceType>(type) && resolveReferenceChain(type) == nullptr;
  }

  // The coercion once one side's reference is replaced by its target; none when the same pair of
  // operands is already under way on this path.
  TarnelType* throughReference(TarnelType* expected, TarnelType* actual) {
    // Meeting the pair again means the recursion has come round without progress; going on would
    // end at the depth limit and not in an answer.
    if (path_.contains(expected, actual))
      return nullptr;
    path_.push(expected, actual);
    // Popping in a destructor keeps the path balanced when the nested call throws as well as when
    // it returns.
    struct Pop {
      CoercionPath& path;
      ~Pop() { path.pop(); }
    } pop{path_};
    // Starts over at coerce, so the target gets the assignability check and the union rule before
    // the rules by kind.
    return coerce(expected, actual);
  }

  TarnelType* unified(const TypeList& kept) const {
    // Null is the sign of "no conversion", so an empty list must not reach unify.
    if (kept.empty())
      return nullptr;
    return TypeHelper::instance().unify(kept);
  }

  TarnelType* byExpectedKind(TarnelType* expected, TarnelType* actual) {
    const TypeKind a = actual->kind();
    switch (expected->kind()) {
    case TypeKind::UnionType: {
      // The search does not stop at the first member that fits: a String without a literal against
      // Number | Boolean converts to both, and the result is the union of the two.
      TypeList kept;
      for (TarnelType* member : cast<UnionType>(expected)->of)
        if (TarnelType* coerced = coerce(member, actual))
          kept.push_back(coerced);
      return unified(kept);
    }
    case TypeKind::ArrayType: {
      if (a != TypeKind::RangeType)
        return nullptr;
      // A range holds numbers, so the element type is what Number converts to: for an expected
      // array of strings the result is an array of String. When Number does not convert to the
      // element type, neither does the range.
      TarnelType* element = coerce(cast<ArrayType>(expected)->of, NumberType::create());
      return element != nullptr ? ArrayType::create(element) : nullptr;
    }
    case TypeKind::TypeParameter: {
      // The upper bound is tried before the lower one, and a bound that does not convert is no
      // failure: the actual type then stands unchanged, so this case does not answer null.
      const auto* parameter = cast<TypeParameter>(expected);
      if (parameter->top != nullptr)
        if (TarnelType* coerced = coerce(parameter->top, actual))
          return coerced;
      if (parameter->bottom != nullptr)
        if (TarnelType* coerced = coerce(parameter->bottom, actual))
          return coerced;
      return actual;
    }
    case TypeKind::ObjectType: {
      if (a == TypeKind::NamespaceType)
        return namespaceAsObjectType();
      const auto* object = dyn_cast<ObjectType>(actual);
      // An open object that lists no properties tells nothing about its content, so it is taken
      // for the expected type. A closed object or one with listed properties has failed the
      // assignability check and gets no second chance.
      if (object != nullptr && !object->close && object->properties.empty())
        return expected;
      return nullptr;
    }
    case TypeKind::StringType:
      return toString(*cast<StringType>(expected), actual);
    case TypeKind::AnyType:
      return AnyType::create();
    case TypeKind::BooleanType:
      return toBoolean(*cast<BooleanType>(expected), actual);
    case TypeKind::NumberType:
      return toNumber(*cast<NumberType>(expected), actual);
    case TypeKind::NameType:
      // LiteralTextType is the common base that holds the text of both kinds: the number 1 gives
      // the name "1", and a String without a literal gives any name.
      if (a == TypeKind::StringType || a == TypeKind::NumberType)
        return nameTypeOf(cast<LiteralTextType>(actual)->value);
      // A key counts by its name alone; its attributes play no part.
      if (a == TypeKind::KeyType)
        return coerce(expected, cast<KeyType>(actual)->name);
      return nullptr;
    case TypeKind::RegexType:
      if (a == TypeKind::StringType || a == TypeKind::NameType || a == TypeKind::KeyType)
        return RegexType::create();
      return nullptr;
    case TypeKind::KeyValuePairType: {
      const auto* attribute = dyn_cast<NameValuePairType>(actual);
      if (attribute == nullptr)
        return nullptr;
      // The name and value types are put in as the same objects, under a new key without
      // attributes.
      return KeyValuePairType::create(KeyType::create(attribute->name, {}), attribute->value, false, false);
    }
    case TypeKind::KeyType:
      if (a == TypeKind::NameType)
        return KeyType::create(actual, {});
      if (a == TypeKind::StringType || a == TypeKind::NumberType)
        return KeyType::create(nameTypeOf(cast<LiteralTextType>(actual)->value), {});
      return nullptr;
    case TypeKind::NameValuePairType: {
      const auto* property = dyn_cast<KeyValuePairType>(actual);
      // The key must itself be a KeyType; a pair whose key is any other kind of type gives null.
      const auto* key = property != nullptr ? dyn_cast<KeyType>(property->key) : nullptr;
      if (key == nullptr)
        return nullptr;
      return NameValuePairType::create(key->name, property->value, false);
    }
    case TypeKind::RangeType:
      return nullptr;
    case TypeKind::UriType:
      return a == TypeKind::StringType ? UriType::create(cast<StringType>(actual)->value) : nullptr;
    case TypeKind::DateTimeType:
      // The kind alone decides here and in the date, time, period and binary cases below: a string
      // literal is not parsed, so its text cannot make the conversion fail.
      return oneOf(a, {TypeKind::NumberType, TypeKind::DateTimeType, TypeKind::LocalDateTimeType,
                       TypeKind::StringType})
                 ? DateTimeType::create()
                 : nullptr;
    case TypeKind::LocalDateTimeType:
      return oneOf(a, {TypeKind::DateTimeType, TypeKind::LocalDateTimeType, TypeKind::StringType})
                 ? LocalDateTimeType::create()
                 : nullptr;
    case TypeKind::LocalDateType:
      return oneOf(a, {TypeKind::LocalDateType, TypeKind::DateTimeType, TypeKind::LocalDateTimeType,
                       TypeKind::StringType})
                 ? LocalDateType::create()
                 : nullptr;
    case TypeKind::LocalTimeType:
      return oneOf(a, {TypeKind::LocalTimeType, TypeKind::DateTimeType, TypeKind::LocalDateTimeType,
                       TypeKind::TimeType, TypeKind::StringType})
                 ? LocalTimeType::create()
                 : nullptr;
    case TypeKind::TimeType:
      return oneOf(a, {TypeKind::LocalTimeType, TypeKind::DateTimeType, TypeKind::LocalDateTimeType,
                       TypeKind::StringType})
                 ? TimeType::create()
                 : nullptr;
    case TypeKind::TimeZoneType:
      return oneOf(a, {TypeKind::DateTimeType, TypeKind::TimeType, TypeKind::StringType})
                 ? TimeZoneType::create()
                 : nullptr;
    case TypeKind::PeriodType:
      return a == TypeKind::StringType ? PeriodType::create() : nullptr;
    case TypeKind::BinaryType:
      return oneOf(a, {TypeKind::NumberType, TypeKind::StringType}) ? BinaryType::create() : nullptr;
    case TypeKind::TypeType:
      return a == TypeKind::StringType ? TypeType::create(AnyType::create()) : nullptr;
    case TypeKind::NamespaceType: {
      const auto* object = dyn_cast<ObjectType>(actual);
      // This check makes the two casts below valid: it has found both properties and seen that
      // their values are strings.
      if (object == nullptr || !isNamespaceObjectType(*object))
        return nullptr;
      const ObjectTypeHelper& objects = ObjectTypeHelper::instance();
      const auto* prefix = cast<StringType>(objects.selectPropertyValue(prefixName(), *object));
      const auto* uri = cast<StringType>(objects.selectPropertyValue(uriName(), *object));
      // A uri string without a literal leaves the namespace's uri null, which toString reads back
      // as a uri that is not known.
      return NamespaceType::create(prefix->value, uri->value ? UriType::create(uri->value) : nullptr);
    }
    case TypeKind::SimpleReferenceType:
    case TypeKind::TypeSelectorType:
      // Replaces the expected side alone; the actual type stays as it is and forms the other half
      // of the pair on the path.
      return throughReference(cast<ReferenceType>(expected)->resolveType(), actual);
    case TypeKind::IntersectionType:
    case TypeKind::FunctionType:
    case TypeKind::NullType:
    case TypeKind::NothingType:
    case TypeKind::DynamicReturnType:
      return nullptr;
    }
    return nullptr;
  }

  static bool oneOf(TypeKind kind, std::initializer_list<TypeKind> kinds) {
    for (TypeKind k : kinds)
      if (k == kind)
        return true;
    return false;
  }

  // A value written as a string.
  TarnelType* toString(const StringType& expected, TarnelType* actual) {
    // No value in x means that any string will do. Otherwise x is the one text the result must
    // have.
    const OptionalText& x = expected.value;
    switch (actual->kind()) {
    case TypeKind::BooleanType: {
      // Against a plain String, Boolean true gives "true". Against the literal "true", true
      // matches and false gives null, while a Boolean of unknown value takes the expected text.
      const std::optional<bool>& y = cast<BooleanType>(actual)->value;
      const auto text = [](bool b) { return utils::Text(b ? u"true" : u"false"); };
      if (!x)
        return StringType::create(y ? OptionalText(text(*y)) : std::nullopt);
      if (!y)
        return StringType::create(x);
      return *x == text(*y) ? StringType::create(x) : nullptr;
    }
    case TypeKind::DateTimeType:
    case TypeKind::LocalDateTimeType:
    case TypeKind::LocalTimeType:
    case TypeKind::LocalDateType:
    case TypeKind::TimeType:
    case TypeKind::PeriodType:
    case TypeKind::TimeZoneType:
    case TypeKind::UriType:
    case TypeKind::BinaryType:
    case TypeKind::TypeType:
    case TypeKind::RegexType:
      // The written form of these values is not known from their type, so the expected text, if
      // any, is taken over unchecked.
      return StringType::create(x);
    case TypeKind::NumberType: {
      const OptionalText& y = cast<NumberType>(actual)->value;
      if (!x)
        return StringType::create(y);
      // Unlike an unknown Boolean, a number of unknown value does not convert to a string literal.
      if (!y)
        return nullptr;
      return *x == *y ? StringType::create(x) : nullptr; // as written: 1 is not 1.0
    }
    case TypeKind::NamespaceType: {
      // A namespace is written as its uri; the prefix is not looked at.
      const UriType* ns = cast<NamespaceType>(actual)->ns;
      const OptionalText uri = ns != nullptr ? ns->value : std::nullopt;
      if (!x)
        return StringType::create(uri);
      if (!uri)
        return nullptr;
      return *uri == *x ? StringType::create(x) : nullptr;
    }
    case TypeKind::NameType: {
      const QName* q = cast<NameType>(actual)->value;
      // Without one definite name there is no text to compare, so the expected text stands. A
      // definite name is compared by its local part, without its namespace.
      if (q == nullptr || q->matchesAllNs)
        return StringType::create(x);
      if (!x)
        return StringType::create(q->name);
      return *x == q->name ? StringType::create(x) : nullptr;
    }
    case TypeKind::KeyType:
      // The cast is needed because coerce takes mutable pointers. Going through coerce lets the
      // key's name be a union or a reference as well as a name type.
      return coerce(const_cast<StringType*>(&expected), cast<KeyType>(actual)->name);
    case TypeKind::StringType:
      // Two literals that reach this point differ, so they give null; a string of unknown value
      // may turn out to be the expected text.
      return cast<StringType>(actual)->value ? nullptr : StringType::create(x);
    default:
      return nullptr;
    }
  }

  // A value read as a boolean.
  TarnelType* toBoolean(const BooleanType& expected, TarnelType* actual) {
    const std::optional<bool>& e = expected.value;
    switch (actual->kind()) {
    case TypeKind::BooleanType: {
      const auto* boolean = cast<BooleanType>(actual);
      // A Boolean of known value gets here after failing the assignability check. One of unknown
      // value takes the expected value and keeps its own flow constraints.
      return boolean->value ? nullptr : BooleanType::create(e, boolean->constraints);
    }
    case TypeKind::StringType: {
      const OptionalText& s = cast<StringType>(actual)->value;
      if (!s)
        return BooleanType::create(std::nullopt, noFlowConstraints());
      // "TRUE" converts to true when true or no value is expected, and gives null when false is
      // expected.
      if (isWordIgnoringCase(*s, u"true"))
        return !e || *e ? BooleanType::create(true, noFlowConstraints()) : nullptr;
      if (isWordIgnoringCase(*s, u"false"))
        return !e || !*e ? BooleanType::create(false, noFlowConstraints()) : nullptr;
      return nullptr;
    }
    case TypeKind::NameType:
    case TypeKind::KeyType:
      return BooleanType::create(e, noFlowConstraints());
    default:
      return nullptr;
    }
  }

  // A value read as a number.
  TarnelType* toNumber(const NumberType& expected, TarnelType* actual) {
    const OptionalText& e = expected.value;
    switch (actual->kind()) {
    case TypeKind::DateTimeType:
    case TypeKind::NameType:
    case TypeKind::KeyType:
    case TypeKind::PeriodType:
      return NumberType::create(e);
    case TypeKind::NumberType:
      // A known number has already failed against the expected one; an unknown number may still be
      // it.
      return cast<NumberType>(actual)->value ? nullptr : NumberType::create(e);
    case TypeKind::StringType: {
      const OptionalText& s = cast<StringType>(actual)->value;
      if (!s)
        return NumberType::create(e);
      const std::optional<DecimalNumber> given = DecimalNumber::parse(*s);
      if (!given)
        return nullptr;
      // The text is kept as written, so "1.0" gives the number 1.0 and not 1.
      if (!e)
        return NumberType::create(s);
      // Compared as decimals and not as text, in contrast to toString, and the result has the
      // expected spelling. An expected text that does not parse is accepted without a comparison.
      const std::optional<DecimalNumber> wanted = DecimalNumber::parse(*e);
      if (!wanted || *wanted == *given)
        return NumberType::create(e);
      return nullptr;
    }
    default:
      return nullptr;
    }
  }

  TarnelTypeResolutionContext* context_;
  CoercionPath path_;
};

} // namespace

TarnelType* coerce(TarnelType* expected, TarnelType* actual, TarnelTypeResolutionContext* context) {
  return Coercion(context).coerce(expected, actual);
}

bool isNamespaceObjectType(const ObjectType& objectType) {
  const ObjectTypeHelper& objects = ObjectTypeHelper::instance();
  const TarnelType* prefix = objects.selectPropertyValue(prefixName(), objectType);
  // Null means that the property is missing, and must be ruled out before the isa tests below.
  if (prefix == nullptr)
    return false;
  const TarnelType* uri = objects.selectPropertyValue(uriName(), objectType);
  return uri != nullptr && isa<StringType>(prefix) && isa<StringType>(uri);
}

ObjectType* namespaceAsObjectType() {
  // The key's name type stores the address of `name`, so the lambda must be given the function
  // statics and not a temporary.
  const auto property = [](const QName& name) {
    return KeyValuePairType::create(KeyType::create(NameType::create(&name), {}), StringType::create(), false,
                                    false);
  };
  return ObjectType::create({property(prefixName()), property(uriName())}, false, false);
}

} // namespace korvane::ts::TypeCoercer
