// The base of every type value.
//
// A type value has constructor fields, fixed at construction (each kind's own const members), and
// six attributes that travel with it without being part of what the type is: metadata
// constraints, metadata, location, label, optional flag and parent key. Equality and the hash
// cover the exact kind and the constructor fields only; setters change the value in place and
// return it. Values live in a TypeStore (TypeStore.h) and hold plain pointers to each other; a
// value of a shared store is read by many threads, so its hash is cached in an atomic and its
// attributes are written only before it is published (isWritable).
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "utils/Text.h"

namespace korvane::utils {
struct TarnelTypeEmitterConfig;
}
namespace korvane::parser::location {
class TarnelLocation;
}
namespace korvane::parser::ast {
class AstNode;
class NameIdentifier;
class QName;
class TarnelTypeNode;
} // namespace korvane::parser::ast

namespace korvane::ts {

enum class TypeKind : uint8_t {
#define KORVANE_TYPE(Class, Families) Class,
#include "ts/TypeKinds.def"
#undef KORVANE_TYPE
};

inline constexpr int TYPE_KIND_COUNT = 0
#define KORVANE_TYPE(Class, Families) +1
#include "ts/TypeKinds.def"
#undef KORVANE_TYPE
    ;

// Groups of kinds, as the kind table lists them.
namespace typefamily {
enum : uint32_t {
  Plain = 1u << 0,     // no constructor fields
  Temporal = 1u << 1,  // the date and time kinds
  Scalar = 1u << 2,    // may carry a literal value
  Reference = 1u << 3, // a named reference, resolved lazily (ReferenceType)
};
} // namespace typefamily

// The class name of the kind, also its product prefix ("AnyType").
utils::TextView typeKindName(TypeKind kind);
uint32_t typeKindFamilies(TypeKind kind);

class TypeStore;
class TarnelType;
class Metadata;
class MetadataConstraint;
class MetadataValue;
class KeyValuePairMetadataValue;
class KeyValuePairType;
class NameValuePairType;
class TypeParameter;
class FunctionType;
class FunctionTypeParameter;
class VariableConstraints;
class TarnelTypeReferenceResolver;

using TypeList = std::vector<TarnelType*>;
using PropertyList = std::vector<KeyValuePairType*>;
using AttributeList = std::vector<NameValuePairType*>;
using TypeParameterList = std::vector<TypeParameter*>;
using FunctionTypeList = std::vector<FunctionType*>;
using FunctionTypeParameterList = std::vector<const FunctionTypeParameter*>;
using MetadataList = std::vector<const Metadata*>;
using MetadataConstraintList = std::vector<const MetadataConstraint*>;
using MetadataValueList = std::vector<const MetadataValue*>;
using KeyValuePairMetadataValueList = std::vector<const KeyValuePairMetadataValue*>;

// One constructor field as the product view shows it; monostate is an absent optional field, and
// `const void*` an opaque field compared by identity (graphs, navigators, resolvers).
using ProductElement =
    std::variant<std::monostate, bool, int32_t, utils::Text, TarnelType*, const parser::ast::QName*,
                 const parser::ast::AstNode*, const MetadataValue*, const FunctionTypeParameter*,
                 const TypeList*, const PropertyList*, const AttributeList*, const TypeParameterList*,
                 const FunctionTypeList*, const FunctionTypeParameterList*, const MetadataValueList*,
                 const KeyValuePairMetadataValueList*, const parser::location::TarnelLocation*,
                 const VariableConstraints*, const void*>;

// An optional text as a product field: the text, or monostate when absent.
inline ProductElement optionalText(const std::optional<utils::Text>& text) {
  return text ? ProductElement(*text) : ProductElement(std::monostate{});
}

// The failure of productElement for a position outside the fields: a std::out_of_range whose text
// is the position in decimal.
[[noreturn]] void throwProductIndex(int index);

class TarnelType {
 public:
  TarnelType(const TarnelType&) = delete;
  TarnelType& operator=(const TarnelType&) = delete;

  // A new type value for a written type expression, allocated in the current store
  // (TarnelTypeConversion.cpp). Named types become lazy references over the resolver; only
  // namespace prefixes are resolved now. Reads the nodes only. A node the conversion does not
  // accept ends it with a TypeConversionError.
  static TarnelType* apply(const parser::ast::TarnelTypeNode& node, TarnelTypeReferenceResolver& resolver);
  // Fails as apply would fail for the node (the same exception, at the same node), but makes
  // nothing: for code that answers a question from the nodes and converts only parts of them.
  static void checkApply(const parser::ast::TarnelTypeNode& node);

  TypeKind kind() const { return kind_; }
  bool is(uint32_t families) const { return (typeKindFamilies(kind_) & families) == families; }
  TypeStore& store() const { return *store_; }

  // ---- identity ----
  // Same exact kind and pairwise equal constructor fields; false for null.
  bool equals(const TarnelType* other) const;
  // Computed once, then read from the cache (safe from many threads).
  int32_t hashCode() const;

  // ---- product view ----
  utils::TextView productPrefix() const { return typeKindName(kind_); }
  virtual int productArity() const { return 0; }
  // The field at the position; std::out_of_range with the position as text outside them.
  virtual ProductElement productElement(int index) const;
  std::vector<ProductElement> productIterator() const;

  // The text of the type, by the type printer: the default text (pretty, literal values, type
  // bounds, references followed, no metadata, depth 10), the text under a configuration, and the
  // text with the two flags given (metadata skipped).
  utils::Text toString() const;
  utils::Text toString(const utils::TarnelTypeEmitterConfig& config) const;
  utils::Text toString(bool prettyPrint, bool nameOnly) const;

  // ---- derived values ----
  // The kind's base type: the receiver unless the kind says otherwise.
  virtual TarnelType* baseType() { return this; }
  // A new value of the same kind over the same field objects, every attribute initial; allocated
  // in the current store.
  virtual TarnelType* cloneType() const = 0;
  virtual std::optional<utils::TextView> defaultLabel() const { return std::nullopt; }

  // ---- attributes: reading ----
  bool isOptional() const { return optional_; }
  // The label when one is set, else defaultLabel().
  std::optional<utils::TextView> label() const;
  // The location set last; where it was set from a node, the node's location, made (in the node's
  // arena) on the first call.
  const parser::location::TarnelLocation& location() const;
  // The key (a KeyType) of the property whose value this is; null when none.
  TarnelType* parentKey() const { return parentKey_; }
  // The held list itself when present; an empty list (not stored) when absent.
  virtual const MetadataList& metadata() const;
  virtual const MetadataConstraintList& metadataConstraints() const;
  // The raw holders: null when absent.
  const MetadataList* rawMetadata() const { return metadata_; }
  const MetadataConstraintList* rawMetadataConstraints() const { return metadataConstraints_; }
  const utils::Text* rawLabel() const { return label_; }

  // ---- attributes: writing (in place; the receiver is returned) ----
  TarnelType* label(utils::TextView text);
  TarnelType* label(const utils::Text& text) { return label(utils::TextView(text)); }
  TarnelType* label(const char16_t* text) { return label(utils::TextView(text)); }
  TarnelType* label(std::optional<utils::TextView> text);
  TarnelType* markOptional() { return withOptional(true); }
  TarnelType* withOptional(bool optional);
  TarnelType* withLocation(const parser::location::TarnelLocation& location);
  // The node's location, without making its object now: most values converted from a script are
  // never asked for their location, and an object made for each would cost more than the value.
  TarnelType* withLocationOf(const parser::ast::AstNode& node);
  TarnelType* withMetadata(const Metadata* entry);
  TarnelType* withMetadataConstraint(const MetadataConstraint* entry);
  // Appends the "Documentation" entry: the text, a value-less StringType and the location.
  // A documentation entry of the metadata (defined with the metadata, Metadata.cpp).
  TarnelType* withDocumentation(utils::TextView text, const parser::location::TarnelLocation& location);
  TarnelType* withDocumentation(const std::optional<utils::Text>& text,
                                const parser::location::TarnelLocation& location);
  // The holder becomes a present, empty list.
  void markWithEmptyMetadata();
  void markWithEmptyMetadataConstraint();
  // Appends the receiver's entries to the target (nothing when the holder is absent).
  virtual void copyMetadataTo(TarnelType* target) const;
  virtual void copyMetadataConstraintsTo(TarnelType* target) const;
  void setParentKey(TarnelType* key);
  void setRawMetadata(MetadataList* list);
  void setRawMetadataConstraints(MetadataConstraintList* list);

 protected:
  explicit TarnelType(TypeKind kind);
  ~TarnelType() = default;

  // Same kind guaranteed; the kinds with fields compare them.
  virtual bool fieldsEqual(const TarnelType& /*other*/) const { return true; }
  // The kinds with fields hash them (ProductHasher); the others hash their kind name.
  virtual int32_t fieldsHash() const;
  // Kinds whose hash covers a field that can change turn the cache off.
  void disableHashCache() { cachesHash_ = false; }
  // Every constructor passes each type field here. A value over a field whose hash may change (a
  // type parameter, or a value over one) does not cache its hash either. Debug builds refuse, with
  // a logic error, a field in a request store when this value lives in a shared or static store.
  void checkField(const TarnelType* field);
  // Refuses (in debug builds, with a logic error) a write to a value this thread may not write.
  void checkWritable() const;
  // For a copy over the very field objects of `source`: what checkField learnt of them, and the
  // hash once computed, are the source's (instead of a walk over the fields).
  void takeFieldFactsOf(const TarnelType& source);

 private:
  friend bool isWritable(const TarnelType* type);

  TypeStore* store_;
  uint64_t scopeSerial_;
  // A TarnelLocation, or (tagged with kNodeLocation) the node whose location it is.
  uintptr_t location_;
  const utils::Text* label_ = nullptr;
  MetadataList* metadata_ = nullptr;
  MetadataConstraintList* metadataConstraints_ = nullptr;
  TarnelType* parentKey_ = nullptr;
  mutable std::atomic<uint64_t> hash_{0}; // 0: not computed yet; else 1 << 32 | hash
  const TypeKind kind_;
  bool optional_ = false;
  bool cachesHash_ = true;
};

// The two named-reference kinds. A reference whose own metadata holder is absent answers, and
// copies to a non-reference, the metadata of the type it resolves to; a present holder, even an
// empty one, stands for the reference's own metadata. Along a chain of references the first one
// with a holder of its own answers; a chain that comes back to a reference it passed (an alias
// cycle, `type A = B` with `type B = A`) has no metadata: it answers an empty list and copies
// nothing.
class ReferenceType : public TarnelType {
 public:
  static bool classof(const TarnelType* t) { return t->is(typefamily::Reference); }

  virtual const parser::ast::NameIdentifier* nameIdentifier() const = 0;
  virtual utils::Text referenceName() const = 0;
  virtual utils::Text referenceTypeName() const = 0;
  virtual TarnelType* resolveType() const = 0;

  // The most references one chain may pass before it counts as nested too deeply.
  static constexpr int32_t MAX_CHAIN = 1 << 16;
  // Follows resolveType() from `type` and answers the first type for which `stop` holds; `stop`
  // must hold for every type that is not a reference. Null when the chain comes back to a
  // reference it passed (or a reference has no target). Iterative, in constant memory (the
  // cycle test compares with one remembered reference, moved to the current one at every power
  // of two); a chain longer than MAX_CHAIN (references resolving to new values at every step)
  // ends with TypeNestingTooDeep.
  template <class Stop> static TarnelType* followChain(TarnelType* type, Stop&& stop);

  const MetadataList& metadata() const override;
  const MetadataConstraintList& metadataConstraints() const override;
  void copyMetadataTo(TarnelType* target) const override;
  void copyMetadataConstraintsTo(TarnelType* target) const override;

 protected:
  using TarnelType::TarnelType;
  ~ReferenceType() = default;
};

// ---- LLVM-style casts ----
template <class T> bool isa(const TarnelType* t) {
  return t != nullptr && T::classof(t);
}
template <class T> T* dyn_cast(TarnelType* t) {
  return isa<T>(t) ? static_cast<T*>(t) : nullptr;
}
template <class T> const T* dyn_cast(const TarnelType* t) {
  return isa<T>(t) ? static_cast<const T*>(t) : nullptr;
}
template <class T> T* cast(TarnelType* t) {
  return static_cast<T*>(t);
}
template <class T> const T* cast(const TarnelType* t) {
  return static_cast<const T*>(t);
}

// Out of line: it needs the casts.
[[noreturn]] void throwChainTooLong();
template <class Stop> TarnelType* ReferenceType::followChain(TarnelType* type, Stop&& stop) {
  TarnelType* remembered = nullptr;
  int32_t power = 1;
  int32_t sinceRemembered = 1;
  int32_t steps = 0;
  while (type != nullptr && !stop(static_cast<const TarnelType*>(type))) {
    if (sinceRemembered == power) {
      remembered = type;
      power *= 2;
      sinceRemembered = 0;
    }
    const auto* reference = dyn_cast<ReferenceType>(type);
    if (reference == nullptr)
      return type;
    type = reference->resolveType();
    ++sinceRemembered;
    if (type == remembered)
      return nullptr;
    if (++steps > MAX_CHAIN)
      throwChainTooLong();
  }
  return type;
}

// The kind constant and classof of a concrete kind.
#define KORVANE_TYPE_CLASS(Class)                                                                            \
  static constexpr ::korvane::ts::TypeKind KIND = ::korvane::ts::TypeKind::Class;                            \
  static bool classof(const ::korvane::ts::TarnelType* t) {                                                  \
    return t->kind() == KIND;                                                                                \
  }

// Functors for containers keyed by type value (structural); identity keys use
// utils::IdentityHashMap.
struct TypeValueHash {
  size_t operator()(const TarnelType* t) const {
    return t == nullptr ? 0 : static_cast<uint32_t>(t->hashCode());
  }
};
struct TypeValueEqual {
  bool operator()(const TarnelType* a, const TarnelType* b) const {
    return a == b || (a != nullptr && a->equals(b));
  }
};

// True when the value may be written in place by this thread: it lives in a request store, or
// the computation that allocated it (its store scope) is still running on this thread.
bool isWritable(const TarnelType* type);

// Field helpers of the kinds.
bool optionalTypeEquals(const TarnelType* a, const TarnelType* b);
uint32_t optionalTypeHash(const TarnelType* t);

} // namespace korvane::ts
