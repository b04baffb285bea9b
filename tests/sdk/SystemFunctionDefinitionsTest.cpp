// The function types that operators and selectors are typed with.
#include <set>
#include <string>

#include "TestSupport.h"
#include "grammar/OpIdentifier.h"
#include "sdk/CustomTypeResolvers.h"
#include "sdk/SystemFunctionDefinitions.h"
#include "sdk/selectors/AttributeSelectors.h"
#include "sdk/selectors/ValueSelectors.h"
#include "ts/FunctionTypes.h"
#include "ts/TypeStore.h"

namespace korvane::sdk {
namespace {

using namespace ts;
namespace kt = ::korvane::test;

// The custom resolvers the overloads of a definition carry, in overload order.
std::vector<const CustomTypeResolver*> resolversOf(const FunctionType* definition) {
  std::vector<const CustomTypeResolver*> out;
  // Overloads without a custom resolver are skipped, so the result may be shorter than the
  // overload list and an index into it is not an overload index.
  for (const FunctionType* overload : definition->overloads)
    if (overload->customReturnTypeResolver != nullptr)
      out.push_back(overload->customReturnTypeResolver);
  return out;
}

// The walk over all() goes by index beside the list of names, so it pins the order and the number
// of the definitions as well as their names.
TEST(SystemFunctionDefinitionsTest, TheDefinitionsInTheirOrderMadeOnceAndNeverWritable) {
  // The position of a name here is its index in all(). A definition added in the middle needs its
  // name at the same place, or each later row fails.
  const char* const names[] = {
      "addition",
      "multiply",
      "divide",
      "minusOps",
      "rightShift",
      "leftShift",
      "comparator",
      "metadataInjector",
      "schemaSelector",
      "valueSelectorOps",
      "objectKeyValueSelectorOps",
      "descendantsSelectorOps",
      "multiValueSelectorOps",
      "attributeSelectorOps",
      "multiAttributeSelectorOps",
      "rangeSelectorOps",
      "indexSelectorOps",
      "filterSelector",
      "minusUnary",
      "allSchemaSelector",
      "allAttributes",
      "namespaceSelector",
      "notUnary",
      "dynamicSelectorOps",
  };
  const SystemFunctionDefinitions& definitions = SystemFunctionDefinitions::instance();
  EXPECT_EQ(&definitions, &SystemFunctionDefinitions::instance());
  // This must stop the test on a mismatch, because the loop indexes all() up to the length of
  // names and would read past the end of a shorter list.
  ASSERT_EQ(definitions.all().size(), std::size(names));
  for (size_t i = 0; i < std::size(names); ++i) {
    SCOPED_TRACE(names[i]);
    FunctionType* definition = definitions.all()[i];
    ASSERT_TRUE(definition->name.has_value());
    EXPECT_EQ(*definition->name, kt::u16(names[i]));
    // Pointers are compared, so byName has to answer the same object that the ordered list holds
    // and not an equal one.
    EXPECT_EQ(definitions.byName(kt::u16(names[i])), definition);
    EXPECT_FALSE(definition->overloads.empty());
    EXPECT_FALSE(isWritable(definition));
    // The overloads are function types of their own, so each is asked separately and not taken as
    // covered by the definition's answer.
    for (FunctionType* overload : definition->overloads)
      EXPECT_FALSE(isWritable(overload));
  }
  // The lookup is exact in case: addition was found in the loop above, while Addition gives null.
  EXPECT_EQ(definitions.byName(u"Addition"), nullptr);
}

TEST(SystemFunctionDefinitionsTest, ResolversCarriedAndOperatorsLookedUp) {
  const SystemFunctionDefinitions& d = SystemFunctionDefinitions::instance();
  using Resolvers = std::vector<const CustomTypeResolver*>;
  // The comparison is by address against the resolvers' single instances, so it checks which
  // resolvers are carried, how many there are and their order.
  EXPECT_EQ(resolversOf(d.notUnary()), Resolvers{&NotTypeResolver::instance()});
  EXPECT_EQ(resolversOf(d.minusOps()), Resolvers{&ObjectSubtractionTypeResolver::instance()});
  // The extra parentheses are needed because the preprocessor would split the macro's argument at
  // the comma inside the braces. Lists of one resolver do without them.
  EXPECT_EQ(resolversOf(d.objectKeyValueSelectorOps()),
            (Resolvers{&ObjectKeyValueSelectorTypeResolver::instance(),
                       &ObjectKeyValuePairIndexSelector::instance()}));
  EXPECT_EQ(resolversOf(d.valueSelectorOps()), (Resolvers{&ZonedInstantValueSelectorTypeResolver::instance(),
                                                          &ValueSelectorCustomTypeResolver::instance()}));
  EXPECT_EQ(resolversOf(d.descendantsSelectorOps()), Resolvers{&DescendantsSelectorTypeResolver::instance()});
  EXPECT_EQ(resolversOf(d.allAttributes()), Resolvers{&AllAttributesSelectorCustomTypeResolver::instance()});
  EXPECT_TRUE(resolversOf(d.addition()).empty());

  // A null in expected means that forOperator has no definition for that operator.
  struct Row {
    const grammar::OpIdentifier* op;
    FunctionType* expected;
  };
  // Subtraction and minus are separate operators with separate definitions: the first gives
  // minusOps, the second minusUnary. Mixing them up would type one with the other's overloads.
  const Row rows[] = {
      {&grammar::AdditionOpId, d.addition()},
      {&grammar::SubtractionOpId, d.minusOps()},
      {&grammar::MinusOpId, d.minusUnary()},
      {&grammar::LessOrEqualThanOpId, d.comparator()},
      {&grammar::ValueSelectorOpId, d.valueSelectorOps()},
      {&grammar::DynamicSelectorOpId, d.dynamicSelectorOps()},
      {&grammar::NotOpId, d.notUnary()},
      {&grammar::AllAttributesSelectorOpId, d.allAttributes()},
      {&grammar::EqOpId, nullptr},
      {&grammar::IsOpId, nullptr},
      {&grammar::AsOpId, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(kt::u8(row.op->name()));
    EXPECT_EQ(d.forOperator(*row.op), row.expected);
  }
}

} // namespace
} // namespace korvane::sdk
