// Builders of the type-walk tests: named declarations behind a resolver, properties with keys,
// functions and type parameters.
#pragma once

#include <deque>
#include <functional>
#include <map>

#include "parser/ast/NameIdentifier.h"
#include "ts/CombinationTypes.h"
#include "ts/FunctionTypes.h"
#include "ts/PlainTypes.h"
#include "ts/ReferenceTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TypeTestSupport.h"

namespace korvane::test {

// Declared types by name; a name without a declaration may be made on demand by `make`.
class DeclarationResolver final : public ts::TarnelTypeReferenceResolver {
 public:
  // Looks up by the plain name and ignores type arguments, so every use of a generic name gets the
  // same declared type. A null result means the name is unknown.
  ts::TarnelType* resolveType(const parser::ast::NameIdentifier& name, const ts::TypeList*) override {
    auto it = types.find(name.name);
    if (it != types.end())
      return it->second;
    // The made type is not stored in the map, so asking twice for a name calls make twice and may
    // give two distinct types.
    return make ? make(name.name) : nullptr;
  }
  std::optional<utils::Text> resolveNamespace(const parser::ast::NamespaceNode&) override {
    return std::nullopt;
  }

  std::map<utils::Text, ts::TarnelType*> types;
  // Left empty by default, in which case undeclared names resolve to null.
  std::function<ts::TarnelType*(const utils::Text&)> make;
};

class TypeWalkTest : public TypeTest {
 protected:
  parser::ast::NameIdentifier* name(const utils::Text& text) {
    return arena.make<parser::ast::NameIdentifier>(text);
  }
  // The reference and its resolver share one name node and one argument list, and the resolver
  // object keeps to the fixture's own declarations, so a test registers its types there.
  ts::SimpleReferenceType* ref(const utils::Text& text, const ts::TypeList* args = nullptr) {
    auto* n = name(text);
    return ts::SimpleReferenceType::create(n, args, ts::DefaultTypeReference::create(n, args, &resolver));
  }
  const ts::TypeList* list(ts::TypeList types) { return arena.make<ts::TypeList>(std::move(types)); }
  ts::KeyType* key(const char16_t* text, ts::AttributeList attrs = {}) {
    // The name type holds a pointer to the stored name, so the name has to outlive this call.
    names.emplace_back(text, std::nullopt);
    return ts::KeyType::create(ts::NameType::create(&names.back()), std::move(attrs));
  }
  ts::KeyValuePairType* prop(const char16_t* text, ts::TarnelType* value, bool optional = false) {
    return ts::KeyValuePairType::create(key(text), value, optional, false);
  }
  ts::ObjectType* obj(ts::PropertyList properties) {
    return ts::ObjectType::create(std::move(properties), false, false);
  }
  ts::TypeParameter* tp(const char16_t* text, ts::TarnelType* top = nullptr,
                        ts::TarnelType* bottom = nullptr) {
    return ts::TypeParameter::create(text, top, bottom, std::nullopt, false);
  }
  // Whether the parameter is optional follows from the default: giving one makes it optional, null
  // makes it required.
  const ts::FunctionTypeParameter* param(ts::TarnelType* type, ts::TarnelType* defaultValue = nullptr) {
    return ts::FunctionTypeParameter::create(u"p", type, defaultValue != nullptr, defaultValue);
  }
  ts::FunctionType* fn(ts::FunctionTypeParameterList params, ts::TarnelType* result,
                       ts::TypeParameterList typeParams = {}, ts::FunctionTypeList overloads = {}) {
    return ts::FunctionType::create(std::move(typeParams), std::move(params), result, std::move(overloads),
                                    std::nullopt, nullptr);
  }
  // Only the parameters are given; all other parts are left null or absent, so a walk must cope
  // with their absence.
  ts::DynamicReturnType* dynamicReturn(ts::FunctionTypeParameterList params) {
    return ts::DynamicReturnType::create(std::move(params), nullptr, nullptr, nullptr, std::nullopt, nullptr,
                                         nullptr);
  }

  DeclarationResolver resolver;
  // A deque, because appending leaves the addresses of earlier elements valid; a vector would move
  // them when it grows and leave older keys dangling.
  std::deque<parser::ast::QName> names;
};

} // namespace korvane::test
