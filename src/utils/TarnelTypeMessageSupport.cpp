/*
 * Implements the parser's type interface on top of the type model and the type printer. A caller
 * has to know the shape of a type, as shapeOf() reports it, before asking for members or a name,
 * because those methods downcast without a check. print() picks the printer settings for the kind
 * of message, and one shared object serves all callers.
 */
#include "utils/TarnelTypeMessageSupport.h"

#include "parser/MessageTypeSupport.h"
#include "ts/CombinationTypes.h"
#include "ts/FunctionTypes.h"
#include "ts/PlainTypes.h"
#include "utils/TarnelTypeEmitter.h"

namespace korvane::utils {

namespace {

class TarnelTypeMessageSupport final : public parser::MessageTypeSupport {
 public:
  Shape shapeOf(const ts::TarnelType& type) const override {
    switch (type.kind()) {
    case ts::TypeKind::FunctionType:
      return Shape::Function;
    case ts::TypeKind::IntersectionType:
      return Shape::Intersection;
    case ts::TypeKind::TypeParameter:
      return Shape::TypeParameter;
    default:
      return Shape::Other;
    }
  }

  std::vector<const ts::TarnelType*> intersectionMembers(const ts::TarnelType& type) const override {
    // Valid for Shape::Intersection alone. The returned vector is a new one in the order of the
    // members, but it holds plain pointers to the same type objects.
    const auto& members = static_cast<const ts::IntersectionType&>(type).of;
    return std::vector<const ts::TarnelType*>(members.begin(), members.end());
  }

  Text print(const ts::TarnelType& type, Config config) const override {
    if (config == Config::Property)
      return TarnelTypeEmitter::toString(type, true, true, true);
    TarnelTypeEmitter emitter(config == Config::FunctionType ? functionConfig_
                                                             : TarnelTypeEmitter::MESSAGE_CONFIG);
    return emitter.toString(type, false);
  }

  Text toString(const ts::TarnelType& type) const override { return type.toString(); }
  bool equals(const ts::TarnelType& a, const ts::TarnelType& b) const override { return a.equals(&b); }
  // Going through uint32_t stops sign extension: a hash code of -1 becomes 4294967295 instead of
  // filling the upper half of a 64-bit size_t.
  size_t hash(const ts::TarnelType& type) const override { return static_cast<uint32_t>(type.hashCode()); }
  Text nameOf(const ts::TarnelType& typeParameter) const override {
    return static_cast<const ts::TypeParameter&>(typeParameter).name;
  }
  const ts::TarnelType* newNullType() const override { return ts::NullType::create(); }

 private:
  // The message configuration with the type parameters of function types printed, built from a
  // copy of the shared builder.
  const TarnelTypeEmitterConfig functionConfig_ = [] {
    TarnelTypeEmitterConfigBuilder builder = TarnelTypeEmitter::DEFAULT_MESSAGE_CONFIG_BUILDER;
    builder.printFunctionConstrains = true;
    return builder.build();
  }();
};

} // namespace

void installTarnelTypeMessageSupport() {
  // Being local to the function, the object is constructed at the first call, and only then is the
  // shared builder read for functionConfig_. Its address stays valid until the program ends.
  static const TarnelTypeMessageSupport support;
  parser::MessageTypeSupport::install(&support);
}

} // namespace korvane::utils
