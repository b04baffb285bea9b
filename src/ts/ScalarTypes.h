// The kinds that may carry a literal value: String, Number and Uri (a literal text, kept as
// written and compared code unit by code unit), Name (a qualified key or attribute name),
// Namespace (a prefix and a Uri type) and Type (the type of type values). Without a value a kind
// stands for all its values.
#pragma once

#include <optional>

#include "ts/TarnelType.h"

namespace korvane::ts {

// String, Number and Uri share their shape: one optional text.
class LiteralTextType : public TarnelType {
 public:
  static bool classof(const TarnelType* t) {
    return t->kind() == TypeKind::StringType || t->kind() == TypeKind::NumberType ||
           t->kind() == TypeKind::UriType;
  }
  int productArity() const override { return 1; }
  ProductElement productElement(int index) const override;

  const std::optional<utils::Text> value;

 protected:
  LiteralTextType(TypeKind kind, std::optional<utils::Text> value)
      : TarnelType(kind), value(std::move(value)) {}
  ~LiteralTextType() = default;
  bool fieldsEqual(const TarnelType& other) const override;
  int32_t fieldsHash() const override;
};

// Its base type is a new value-less String on every call.
class StringType final : public LiteralTextType {
 public:
  KORVANE_TYPE_CLASS(StringType)
  static StringType* create(std::optional<utils::Text> value = std::nullopt);
  explicit StringType(std::optional<utils::Text> value) : LiteralTextType(KIND, std::move(value)) {}
  TarnelType* baseType() override;
  TarnelType* cloneType() const override;
};

// Its base type is a new value-less Number on every call. The value is the literal as written
// ("1", "1.0" and "1e0" are three types).
class NumberType final : public LiteralTextType {
 public:
  KORVANE_TYPE_CLASS(NumberType)
  static NumberType* create(std::optional<utils::Text> value = std::nullopt);
  explicit NumberType(std::optional<utils::Text> value) : LiteralTextType(KIND, std::move(value)) {}
  TarnelType* baseType() override;
  TarnelType* cloneType() const override;
};

// A Uri literal type is its own base type.
class UriType final : public LiteralTextType {
 public:
  KORVANE_TYPE_CLASS(UriType)
  static UriType* create(std::optional<utils::Text> value = std::nullopt);
  explicit UriType(std::optional<utils::Text> value) : LiteralTextType(KIND, std::move(value)) {}
  TarnelType* cloneType() const override;
};

// The name of a key or attribute; no value stands for any name. The QName is shared, not copied,
// and compares by name and namespace (its match-every-namespace flag takes no part).
class NameType final : public TarnelType {
 public:
  KORVANE_TYPE_CLASS(NameType)
  static NameType* create(const parser::ast::QName* value = nullptr);
  explicit NameType(const parser::ast::QName* value) : TarnelType(KIND), value(value) {}
  TarnelType* cloneType() const override;
  int productArity() const override { return 1; }
  ProductElement productElement(int index) const override;

  const parser::ast::QName* const value; // null: any name

 protected:
  bool fieldsEqual(const TarnelType& other) const override;
  int32_t fieldsHash() const override;
};

// A namespace: an optional prefix and an optional Uri type for the namespace URI (compared by the
// Uri type's own equality).
class NamespaceType final : public TarnelType {
 public:
  KORVANE_TYPE_CLASS(NamespaceType)
  static NamespaceType* create(std::optional<utils::Text> prefix = std::nullopt, UriType* ns = nullptr);
  NamespaceType(std::optional<utils::Text> prefix, UriType* ns);
  TarnelType* cloneType() const override;
  int productArity() const override { return 2; }
  ProductElement productElement(int index) const override;

  const std::optional<utils::Text> prefix;
  UriType* const ns; // the field named "namespace"; null when absent

 protected:
  bool fieldsEqual(const TarnelType& other) const override;
  int32_t fieldsHash() const override;
};

// Type<t>: the type of the type values that denote t.
class TypeType final : public TarnelType {
 public:
  KORVANE_TYPE_CLASS(TypeType)
  static TypeType* create(TarnelType* t);
  explicit TypeType(TarnelType* t);
  TarnelType* cloneType() const override;
  int productArity() const override { return 1; }
  ProductElement productElement(int index) const override;

  TarnelType* const t; // never null

 protected:
  bool fieldsEqual(const TarnelType& other) const override;
  int32_t fieldsHash() const override;
};

} // namespace korvane::ts
