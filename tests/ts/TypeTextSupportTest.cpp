// The type-text helper: one parameter object per table, abstract parameters on request, names of
// the table's own declarations, and the alias cycles the type model must survive.
#include "ts/TypeTextSupport.h"

#include <string>

#include "TestSupport.h"
#include "ts/FunctionTypes.h"
#include "ts/Metadata.h"
#include "ts/PlainTypes.h"
#include "ts/ReferenceTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TarnelTypeCloneHelper.h"

namespace korvane::ts {
namespace {

using test::u8;

TEST(TypeTextSupportTest, EveryTextOfATableSharesItsParameters) {
  test::TypeTexts types({"T", "Array<T>", "{a: T, b: U}", "U", "Pair", "String | T"},
                        "type Pair = {first: String}");
  auto* t = dyn_cast<TypeParameter>(types.typeOf("T"));
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->instanceId.has_value());
  EXPECT_EQ(cast<ArrayType>(types.typeOf("Array<T>"))->of, t);
  const auto* object = cast<ObjectType>(types.typeOf("{a: T, b: U}"));
  EXPECT_EQ(object->properties[0]->value, t);
  EXPECT_EQ(object->properties[1]->value, types.typeOf("U"));
  EXPECT_NE(types.typeOf("U"), t);
  EXPECT_EQ(u8(types.typeOf("String | T")->toString()), "String | T");
  EXPECT_TRUE(isa<ReferenceType>(types.typeOf("Pair")));
  EXPECT_EQ(u8(types.typeOf("Pair")->toString(false, false)), "{ first: String }");

  auto* abstract = dyn_cast<TypeParameter>(cast<ArrayType>(types.abstractOf("Array<T>"))->of);
  ASSERT_NE(abstract, nullptr);
  EXPECT_NE(abstract, t);
  EXPECT_FALSE(abstract->instanceId.has_value());
  EXPECT_EQ(types.abstractOf("T"), abstract);
}

TEST(TypeTextSupportTest, ParametersMayBeBounded) {
  test::TypeTexts types({"T", "U"}, "", "T <: Number, U <: Array<String>");
  auto* t = cast<TypeParameter>(types.typeOf("T"));
  ASSERT_NE(t->top, nullptr);
  EXPECT_EQ(u8(t->top->toString()), "Number");
  EXPECT_EQ(u8(cast<TypeParameter>(types.typeOf("U"))->top->toString()), "Array<String>");
}

// Alias cycles written in a script: printing with the default text, reading the metadata,
// copying the additional information and following the chain all end, on the stack a host thread
// may give a compile.
TEST(TypeTextSupportTest, AliasCyclesOfAScriptPrintAndCopyWithoutEnd) {
  test::TypeTexts types({"A", "B", "C"}, "type A = B\ntype B = A\ntype C = C");
  for (const char* name : {"A", "B", "C"}) {
    SCOPED_TRACE(name);
    TarnelType* alias = types.typeOf(name);
    std::string printed;
    bool noMetadata = false;
    TarnelType* followed = alias;
    TarnelType* copy = nullptr;
    test::runOnSmallStack([&] {
      TypeStoreScope open(types.store());
      printed = u8(alias->toString());
      noMetadata = alias->metadata().empty() && alias->metadataConstraints().empty();
      copy = AnyType::create();
      TarnelTypeCloneHelper::copyAdditionalTypeInformation(alias, copy);
      followed = resolveReferenceChain(alias);
    });
    EXPECT_FALSE(printed.empty());
    EXPECT_TRUE(noMetadata);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->rawMetadata(), nullptr);
    EXPECT_EQ(followed, nullptr);
  }
}

} // namespace
} // namespace korvane::ts
