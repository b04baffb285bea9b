// A stand-in for the type model behind message texts: types are plain records that say how they
// print, so message rendering can be tested before and apart from the real type printer.
#pragma once

#include <memory>
#include <vector>

#include "parser/MessageTypeSupport.h"

namespace korvane::parser::fake {

struct FakeType {
  MessageTypeSupport::Shape shape = MessageTypeSupport::Shape::Other;
  utils::Text text;                     // printed under the message configuration
  utils::Text functionText;             // printed under the function-type configuration
  std::vector<const FakeType*> members; // of an intersection
  utils::Text name;                     // of a type parameter
  utils::Text propertyText;             // printed as a property by its key
};

// Messages hold types only by pointer and hand them back to the installed support, so a fake
// travels through them under the type model's name and is turned back here.
inline const ts::TarnelType* asType(const FakeType* fake) {
  return reinterpret_cast<const ts::TarnelType*>(fake);
}
inline const FakeType& fakeOf(const ts::TarnelType& type) {
  return *reinterpret_cast<const FakeType*>(&type);
}

class FakeTypeSupport final : public MessageTypeSupport {
 public:
  Shape shapeOf(const ts::TarnelType& type) const override { return fakeOf(type).shape; }
  std::vector<const ts::TarnelType*> intersectionMembers(const ts::TarnelType& type) const override {
    std::vector<const ts::TarnelType*> out;
    for (const FakeType* m : fakeOf(type).members)
      out.push_back(asType(m));
    return out;
  }
  utils::Text print(const ts::TarnelType& type, Config config) const override {
    if (config == Config::Property)
      return fakeOf(type).propertyText;
    return config == Config::FunctionType ? fakeOf(type).functionText : fakeOf(type).text;
  }
  utils::Text toString(const ts::TarnelType& type) const override { return fakeOf(type).text; }
  bool equals(const ts::TarnelType& a, const ts::TarnelType& b) const override {
    return fakeOf(a).text == fakeOf(b).text;
  }
  size_t hash(const ts::TarnelType& type) const override { return utils::hashText(fakeOf(type).text); }
  utils::Text nameOf(const ts::TarnelType& type) const override { return fakeOf(type).name; }
  // A new value on every call, as the type model makes one.
  const ts::TarnelType* newNullType() const override {
    auto t = std::make_unique<FakeType>();
    t->text = u"Null";
    nulls_.push_back(std::move(t));
    return asType(nulls_.back().get());
  }

 private:
  mutable std::vector<std::unique_ptr<FakeType>> nulls_;
};

// Installs the fake for the life of a test and restores what was there before.
class ScopedFakeTypes {
 public:
  ScopedFakeTypes() : previous_(MessageTypeSupport::installed()) { MessageTypeSupport::install(&support_); }
  ~ScopedFakeTypes() { MessageTypeSupport::install(previous_); }

  const ts::TarnelType* type(utils::Text text,
                             MessageTypeSupport::Shape shape = MessageTypeSupport::Shape::Other) {
    auto t = std::make_unique<FakeType>();
    t->shape = shape;
    t->text = std::move(text);
    return keep(std::move(t));
  }
  const ts::TarnelType* function(utils::Text printed) {
    auto t = std::make_unique<FakeType>();
    t->shape = MessageTypeSupport::Shape::Function;
    t->functionText = std::move(printed);
    t->text = u"<message config must not be used for functions>";
    return keep(std::move(t));
  }
  const ts::TarnelType* intersection(const std::vector<const ts::TarnelType*>& members) {
    auto t = std::make_unique<FakeType>();
    t->shape = MessageTypeSupport::Shape::Intersection;
    for (const ts::TarnelType* m : members)
      t->members.push_back(&fakeOf(*m));
    return keep(std::move(t));
  }
  const ts::TarnelType* typeParameter(utils::Text name) {
    auto t = std::make_unique<FakeType>();
    t->shape = MessageTypeSupport::Shape::TypeParameter;
    t->text = name;
    t->name = std::move(name);
    return keep(std::move(t));
  }
  // A property type: `text` in messages, `keyText` in the short form by its key.
  const ts::TarnelType* property(utils::Text text, utils::Text keyText) {
    auto t = std::make_unique<FakeType>();
    t->text = std::move(text);
    t->propertyText = std::move(keyText);
    return keep(std::move(t));
  }

 private:
  const ts::TarnelType* keep(std::unique_ptr<FakeType> t) {
    types_.push_back(std::move(t));
    return asType(types_.back().get());
  }
  FakeTypeSupport support_;
  const MessageTypeSupport* previous_;
  std::vector<std::unique_ptr<FakeType>> types_;
};

} // namespace korvane::parser::fake
