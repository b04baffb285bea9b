// Helpers of the tests of selections and custom result types: a resolution context with one
// executor frame whose per-node collector the test reads, a type-graph node to record for, and
// snapshots of the attributes a selection must not write.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parser/Message.h"
#include "parser/ast/NameIdentifier.h"
#include "ts/CombinationTypes.h"
#include "ts/NodeBaseMessageCollector.h"
#include "ts/StructureTypes.h"
#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TypeHelper.h"
#include "ts/TypeHelperProvider.h"
#include "ts/TypeNode.h"
#include "utils/Arena.h"

namespace korvane::test {

class ResolutionFixture : public ::testing::Test {
 protected:
  class Parsing final : public ts::TypeHelperProvider {
   public:
    const ts::TypeHelper& typeHelper() const override { return ts::TypeHelper::instance(); }
    utils::Text toString() const override { return u"ParsingContext(test)"; }
  };

  // The texts of the warnings recorded so far.
  std::vector<std::u16string> warnings() const {
    std::vector<std::u16string> texts;
    for (const auto& entry : messages.nodeWarnings())
      texts.push_back(entry.message->message());
    return texts;
  }

  utils::Arena arena;
  parser::ast::NameIdentifier* ast = arena.make<parser::ast::NameIdentifier>(utils::Text(u"x"));
  ts::TypeNode* node = arena.make<ts::TypeNode>(ast);
  ts::NodeBaseMessageCollector messages;
  Parsing parsing;
  ts::TarnelTypeResolutionContext ctx;
  ts::TarnelTypeResolutionContext::ExecutorFrame frame{ctx, {nullptr, nullptr, nullptr, &parsing, &messages}};
};

// The optional flags a selection could write, gathered over a type and what it holds (object
// properties and their values, key attributes, array elements, combination members), to a
// bounded depth, in walk order.
inline std::string attributeSnapshot(const ts::TarnelType* type, int depth = 4) {
  if (type == nullptr)
    return "-";
  std::string out = type->isOptional() ? "?" : ".";
  if (depth == 0)
    return out;
  out += "(";
  if (const auto* object = ts::dyn_cast<ts::ObjectType>(type)) {
    for (const ts::KeyValuePairType* property : object->properties) {
      out += attributeSnapshot(property->key, depth - 1) + attributeSnapshot(property->value, depth - 1);
      if (const auto* key = ts::dyn_cast<ts::KeyType>(property->key))
        for (const ts::NameValuePairType* attribute : key->attrs)
          out += attributeSnapshot(attribute->value, depth - 1);
    }
  } else if (const auto* array = ts::dyn_cast<ts::ArrayType>(type)) {
    out += attributeSnapshot(array->of, depth - 1);
  } else if (const auto* combination = ts::dyn_cast<ts::CombinationType>(type)) {
    for (const ts::TarnelType* member : combination->of)
      out += attributeSnapshot(member, depth - 1);
  }
  return out + ")";
}

} // namespace korvane::test
