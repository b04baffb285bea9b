/*
 * Builds the table of function types through which operators and selectors are typed as calls. The
 * constructor opens a scope on the static type store, then fills 24 slots from small builders:
 * signature makes one overload, and definition wraps a group of them under a name. The slot index
 * ties together the name table, the constructor, the header's accessors and the operator rows, so
 * a change of order must be made in all of them. Lookups by name or by operator identity only read
 * the finished array.
 */
#include "sdk/SystemFunctionDefinitions.h"

#include <initializer_list>

#include "grammar/OpIdentifier.h"
#include "sdk/CustomTypeResolvers.h"
#include "sdk/selectors/AttributeSelectors.h"
#include "sdk/selectors/ValueSelectors.h"
#include "ts/CombinationTypes.h"
#include "ts/FlowConstraints.h"
#include "ts/FunctionTypes.h"
#include "ts/PlainTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TypeStore.h"

namespace korvane::sdk {

using namespace ts;

namespace {

// Entry i names the function type in slot i, so the order must match the assignments in the
// constructor. A name in the wrong place would still compile, but byName would return another
// definition for it.
constexpr std::array<const char16_t*, SystemFunctionDefinitions::COUNT> NAMES = {
    u"addition",
    u"multiply",
    u"divide",
    u"minusOps",
    u"rightShift",
    u"leftShift",
    u"comparator",
    u"metadataInjector",
    u"schemaSelector",
    u"valueSelectorOps",
    u"objectKeyValueSelectorOps",
    u"descendantsSelectorOps",
    u"multiValueSelectorOps",
    u"attributeSelectorOps",
    u"multiAttributeSelectorOps",
    u"rangeSelectorOps",
    u"indexSelectorOps",
    u"filterSelector",
    u"minusUnary",
    u"allSchemaSelector",
    u"allAttributes",
    u"namespaceSelector",
    u"notUnary",
    u"dynamicSelectorOps",
};

// Builders of the signatures; every value is new (nothing is shared between overloads but the
// type parameters of one overload).
TypeParameter* parameter(const char16_t* name) {
  return TypeParameter::create(name, nullptr, nullptr, std::nullopt, false);
}
TarnelType* number() {
  return NumberType::create();
}
TarnelType* string() {
  return StringType::create();
}
TarnelType* boolean() {
  return BooleanType::create(std::nullopt, VariableConstraints::createEmpty());
}
TarnelType* any() {
  return AnyType::create();
}
TarnelType* object() {
  return ObjectType::create({}, false, false);
}
TarnelType* array(TarnelType* of) {
  return ArrayType::create(of);
}
TarnelType* anyOf(std::initializer_list<TarnelType*> members) {
  return UnionType::create(TypeList(members));
}
// What a name operand may be: a string or a name.
TarnelType* keyName() {
  return anyOf({string(), NameType::create()});
}

using Temporal = TarnelType* (*)();
// Functions rather than finished types: each call makes a new type, and none is made before the
// constructor has opened its store scope.
constexpr std::array<Temporal, 5> INSTANTS = {
    [] { return static_cast<TarnelType*>(DateTimeType::create()); },
    [] { return static_cast<TarnelType*>(LocalDateTimeType::create()); },
    [] { return static_cast<TarnelType*>(LocalDateType::create()); },
    [] { return static_cast<TarnelType*>(LocalTimeType::create()); },
    [] { return static_cast<TarnelType*>(TimeType::create()); },
};

// Makes one unnamed overload. Parameters are named by position, and there are only two names, so a
// list of three would read past the array. Type parameters used in the operands must also be
// passed in typeParams.
FunctionType* signature(std::initializer_list<TarnelType*> parameters, TarnelType* result,
                        const CustomTypeResolver* resolver = nullptr, TypeParameterList typeParams = {}) {
  static constexpr std::array<const char16_t*, 2> PARAMETER_NAMES = {u"lhs", u"rhs"};
  FunctionTypeParameterList params;
  size_t index = 0;
  for (TarnelType* type : parameters)
    params.push_back(FunctionTypeParameter::create(PARAMETER_NAMES[index++], type, false, nullptr));
  return FunctionType::create(std::move(typeParams), std::move(params), result, {}, std::nullopt, resolver);
}

// Wraps the overloads in an outer function type that has no parameters of its own and declares
// Any; the operand types are found only in the overloads.
FunctionType* definition(size_t index, FunctionTypeList overloads) {
  return FunctionType::create({}, {}, AnyType::create(), std::move(overloads), utils::Text(NAMES[index]),
                              nullptr);
}

// A generic overload over one element type: Array<T> and T.
template <class Make> FunctionType* generic(const char16_t* name, Make make) {
  TypeParameter* t = parameter(name);
  return make(t);
}

} // namespace

SystemFunctionDefinitions::SystemFunctionDefinitions() {
  // Must stand before the first create call, so that the types go into the static store and last
  // as long as the one instance that points to them.
  TypeStoreScope scope(TypeStore::staticStore());
  const auto instantOverloads = [](auto make) {
    FunctionTypeList list;
    for (Temporal instant : INSTANTS)
      list.push_back(make(instant));
    return list;
  };
  // Keeps the given overloads first and appends one for each instant type: the single head of
  // addition becomes six overloads, the three of subtraction become eight.
  const auto withInstants = [&](FunctionTypeList head, auto make) {
    FunctionTypeList more = instantOverloads(make);
    head.insert(head.end(), more.begin(), more.end());
    return head;
  };
  // The instant stands on the left and the period on the right, and the result is the same kind of
  // instant. Subtraction reuses this shape. Calling instant twice keeps operand and result
  // separate objects.
  const auto plusPeriod = [](Temporal instant) {
    return signature({instant(), PeriodType::create()}, instant());
  };

  all_[0] = definition(0, withInstants({signature({number(), number()}, number())}, plusPeriod));
  all_[1] = definition(1, {signature({number(), number()}, number())});
  all_[2] = definition(2, {signature({number(), number()}, number())});
  // Only the object overload needs a resolver, since the properties that remain depend on the key.
  // Taking a value from an array keeps the element type, whatever the type of that value.
  all_[3] = definition(3, withInstants({signature({number(), number()}, number()),
                                        generic(u"T",
                                                [](TypeParameter* t) {
                                                  return signature({array(t), any()}, array(t), nullptr, {t});
                                                }),
                                        signature({object(), keyName()}, object(),
                                                  &ObjectSubtractionTypeResolver::instance())},
                                       plusPeriod));
  // The value's type joins the element type: a Number on the left and an Array<String> on the
  // right give Array<Number | String>. T and S are made once so that operands and result refer to
  // the same parameters.
  all_[4] = definition(4, {[] {
                         TypeParameter* t = parameter(u"T");
                         TypeParameter* s = parameter(u"S");
                         return signature({t, array(s)}, array(anyOf({t, s})), nullptr, {t, s});
                       }()});
  all_[5] = definition(5, {[] {
                         TypeParameter* s = parameter(u"S");
                         TypeParameter* t = parameter(u"T");
                         return signature({array(s), t}, array(anyOf({s, t})), nullptr, {s, t});
                       }()});
  // Each overload pairs a kind with itself, so there is none for a String against a Number.
  all_[6] = definition(
      6, withInstants({signature({number(), number()}, boolean()), signature({string(), string()}, boolean()),
                       signature({boolean(), boolean()}, boolean())},
                      [](Temporal instant) {
                        return signature({instant(), instant()}, boolean());
                      }));
  // The result is the left operand's own T, so attaching metadata leaves the type of the value as
  // it was.
  all_[7] = definition(7, {generic(u"T", [](TypeParameter* t) {
                         return signature({t, object()}, t, nullptr, {t});
                       })});
  all_[8] = definition(8, {signature({any(), keyName()}, any())});
  // The instant overload is listed ahead of the general one, whose Any operand covers instants
  // too; the two carry different resolvers.
  all_[9] =
      definition(9, {signature({anyOf({DateTimeType::create(), LocalDateTimeType::create(),
                                       LocalDateType::create(), LocalTimeType::create(), TimeType::create()}),
                                keyName()},
                               any(), &ZonedInstantValueSelectorTypeResolver::instance()),
                     signature({any(), keyName()}, any(), &ValueSelectorCustomTypeResolver::instance())});
  all_[10] = definition(
      10, {signature({any(), keyName()}, any(), &ObjectKeyValueSelectorTypeResolver::instance()),
           signature({object(), number()}, object(), &ObjectKeyValuePairIndexSelector::instance())});
  all_[11] = definition(11, {signature({any()}, array(any()), &DescendantsSelectorTypeResolver::instance())});
  all_[12] = definition(
      12, {signature({any(), keyName()}, any(), &MultiValueSelectorCustomTypeResolver::instance())});
  all_[13] = definition(
      13, {signature({any(), keyName()}, any(), &AttributeSelectorCustomTypeResolver::instance())});
  all_[14] = definition(
      14, {signature({any(), keyName()}, any(), &MultiAttributeSelectorCustomTypeResolver::instance())});
  // Called once each for slots 16 and 23, so that the two definitions have type objects of their
  // own. Slot 23 then adds selection by key.
  const auto indexOverloads = [] {
    return FunctionTypeList{
        generic(u"T",
                [](TypeParameter* t) {
                  return signature({array(t), number()}, t, nullptr, {t});
                }),
        signature({string(), number()}, string()),
        signature({object(), number()}, any(), &ObjectIndexSelectorCustomTypeResolver::instance()),
    };
  };
  all_[15] =
      definition(15, {generic(u"T",
                              [](TypeParameter* t) {
                                return signature({array(t), RangeType::create()}, array(t), nullptr, {t});
                              }),
                      signature({string(), RangeType::create()}, string())});
  all_[16] = definition(16, indexOverloads());
  // The condition takes the same T as the array's elements, which ties its parameter to them, and
  // its Any result leaves the condition's own result type open. The object overload has no element
  // type, so its condition takes Any.
  all_[17] = definition(17, {generic(u"T",
                                     [](TypeParameter* t) {
                                       FunctionType* condition = signature({t}, any());
                                       return signature({array(t), condition}, array(t), nullptr, {t});
                                     }),
                             signature({object(), signature({any()}, any())}, object())});
  all_[18] = definition(18, {signature({number()}, number())});
  all_[19] = definition(19, {signature({any()}, object())});
  all_[20] =
      definition(20, {signature({any()}, any(), &AllAttributesSelectorCustomTypeResolver::instance())});
  all_[21] = definition(21, {signature({any()}, NamespaceType::create())});
  all_[22] = definition(22, {signature({boolean()}, boolean(), &NotTypeResolver::instance())});
  FunctionTypeList dynamic = indexOverloads();
  dynamic.push_back(signature({any(), keyName()}, any(), &ValueSelectorCustomTypeResolver::instance()));
  all_[23] = definition(23, std::move(dynamic));
}

// The function-local static is built on the first call, and only once even when several threads
// arrive together.
const SystemFunctionDefinitions& SystemFunctionDefinitions::instance() {
  static const SystemFunctionDefinitions one;
  return one;
}

FunctionType* SystemFunctionDefinitions::byName(utils::TextView name) const {
  for (size_t i = 0; i < COUNT; ++i)
    if (name == utils::TextView(NAMES[i]))
      return all_[i];
  return nullptr;
}

// Compares addresses, not contents, so op must be the grammar constant itself and not a copy.
// Several operators may share a slot: LessThanOpId and GreaterThanOpId both give slot 6, the
// comparator. Slot 16 has no row and is reached by name or accessor.
FunctionType* SystemFunctionDefinitions::forOperator(const grammar::OpIdentifier& op) const {
  using namespace grammar;
  struct Row {
    const OpIdentifier* op;
    size_t definition;
  };
  static constexpr Row ROWS[] = {
      {&AdditionOpId, 0},
      {&MultiplicationOpId, 1},
      {&DivisionOpId, 2},
      {&SubtractionOpId, 3},
      {&RightShiftOpId, 4},
      {&LeftShiftOpId, 5},
      {&GreaterThanOpId, 6},
      {&LessThanOpId, 6},
      {&GreaterOrEqualThanOpId, 6},
      {&LessOrEqualThanOpId, 6},
      {&MetadataInjectorOpId, 7},
      {&SchemaValueSelectorOpId, 8},
      {&ValueSelectorOpId, 9},
      {&ObjectKeyValueSelectorOpId, 10},
      {&DescendantsSelectorOpId, 11},
      {&MultiValueSelectorOpId, 12},
      {&AttributeValueSelectorOpId, 13},
      {&MultiAttributeValueSelectorOpId, 14},
      {&RangeSelectorOpId, 15},
      {&FilterSelectorOpId, 17},
      {&MinusOpId, 18},
      {&AllSchemaSelectorOpId, 19},
      {&AllAttributesSelectorOpId, 20},
      {&NamespaceSelectorOpId, 21},
      {&NotOpId, 22},
      {&DynamicSelectorOpId, 23},
  };
  for (const Row& row : ROWS)
    if (row.op == &op)
      return all_[row.definition];
  return nullptr;
}

} // namespace korvane::sdk
