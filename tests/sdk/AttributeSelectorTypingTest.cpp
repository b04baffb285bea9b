// Selections of attributes, key-value pairs and descendants on types.
#include <string>
#include <vector>

#include "TestSupport.h"
#include "parser/ast/NameIdentifier.h"
#include "sdk/SelectorTestSupport.h"
#include "sdk/selectors/AttributeSelectors.h"
#include "ts/FlowConstraints.h"
#include "ts/PlainTypes.h"
#include "ts/ReferenceTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/TypeTextSupport.h"

namespace korvane::sdk {
namespace {

using namespace ts;
namespace kt = ::korvane::test;

// The resolvers are shared instances held through their common base, so that a table row can name
// the one it runs.
const BaseValueSelectorCustomTypeResolver* const ATTRIBUTE = &AttributeSelectorCustomTypeResolver::instance();
const BaseValueSelectorCustomTypeResolver* const MULTI =
    &MultiAttributeSelectorCustomTypeResolver::instance();
const BaseValueSelectorCustomTypeResolver* const KEY_VALUE = &ObjectKeyValueSelectorTypeResolver::instance();

class AttributeSelectorTypingTest : public kt::ResolutionFixture {
 protected:
  // The value type of the object's first property, which reaches the key's attributes.
  static TarnelType* firstValue(TarnelType* object) { return cast<ObjectType>(object)->properties[0]->value; }
};

// Each row runs one resolver on one property value and one selector, then checks the outcome. The
// resolvers get the value, not the object around it, because attributes are reached through the
// value's parent key.
TEST_F(AttributeSelectorTypingTest, AttributesOfTheParentKey) {
  // Every text that the rows and checks below look up is listed here, so a new row's selector and
  // expected type belong in this list too.
  kt::TypeTexts types({"{a @(id: Number, lang?: String): Boolean}", "{a @(id: Number, id: String): Boolean}",
                       "{a: Boolean}", "{a @(id: \"x\"): Boolean}", "\"id\"", "\"lang\"", "\"x\"", "String",
                       "Number", "Array<Number>", "Array<Number | String>", "Array<String>",
                       "Number | String"});
  TarnelType* withAttributes = firstValue(types.typeOf("{a @(id: Number, lang?: String): Boolean}"));
  TarnelType* twoIds = firstValue(types.typeOf("{a @(id: Number, id: String): Boolean}"));
  TarnelType* noAttributes = firstValue(types.typeOf("{a: Boolean}"));
  TarnelType* literalAttribute = firstValue(types.typeOf("{a @(id: \"x\"): Boolean}"));
  // Made directly instead of being taken from a property. The rows expect unknown for it, which
  // differs from the miss expected for a key that exists but has no attributes.
  TarnelType* withoutParentKey = StringType::create();
  // M: matched (expected, optional); O / C: open / closed miss; U: unknown.
  struct Row {
    const char* what;
    const BaseValueSelectorCustomTypeResolver* resolver;
    TarnelType* value;
    const char* selector;
    char outcome;
    // Read only for rows with outcome M; the other rows leave it null and `optional` false.
    const char* expected;
    bool optional;
  };
  // The any-name rows use the selector String, which has no literal. Over `id: Number, lang?:
  // String` the single selector joins both values to `Number | String`. The multi selector over
  // `id: "x"` gives `Array<String>`, with the literal widened to its base type.
  const Row rows[] = {
      {".@id: the attribute's type", ATTRIBUTE, withAttributes, "\"id\"", 'M', "Number", false},
      {".@lang: optional as the attribute", ATTRIBUTE, withAttributes, "\"lang\"", 'M', "String", true},
      {".@x missing: open miss", ATTRIBUTE, withAttributes, "\"x\"", 'O', nullptr, false},
      {".*@x missing: closed miss", MULTI, withAttributes, "\"x\"", 'C', nullptr, false},
      {".@id without a parent key", ATTRIBUTE, withoutParentKey, "\"id\"", 'U', nullptr, false},
      {".*@id without a parent key", MULTI, withoutParentKey, "\"id\"", 'U', nullptr, false},
      {".@id with two id attributes: the first", ATTRIBUTE, twoIds, "\"id\"", 'M', "Number", false},
      {".*@id with two id attributes: both", MULTI, twoIds, "\"id\"", 'M', "Array<Number | String>", false},
      {".*@id: an array of the attribute", MULTI, withAttributes, "\"id\"", 'M', "Array<Number>", false},
      {"any-name attribute: the values, optional", ATTRIBUTE, withAttributes, "String", 'M',
       "Number | String", true},
      {"any-name attribute without attributes", ATTRIBUTE, noAttributes, "String", 'O', nullptr, false},
      {"any-name multi-attribute: array of the base types", MULTI, literalAttribute, "String", 'M',
       "Array<String>", false},
      {"any-name multi-attribute without attributes", MULTI, noAttributes, "String", 'C', nullptr, false},
      {"a Number operand names nothing", ATTRIBUTE, withAttributes, "Number", 'U', nullptr, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string before = kt::attributeSnapshot(row.value->parentKey());
    const SelectionResult r = row.resolver->resolve(row.value, types.typeOf(row.selector), ctx, *node, false);
    switch (row.outcome) {
    case 'M':
      // A fatal check, because the next lines read through the result. A failure here ends the
      // test, so the later rows do not run.
      ASSERT_TRUE(r.isMatched());
      EXPECT_TRUE(r.maybeResult()->equals(types.typeOf(row.expected))) << kt::u8(r.maybeResult()->toString());
      // The flag needs its own check: the `.@lang` row expects a type equal to plain String that
      // is also optional.
      EXPECT_EQ(r.maybeResult()->isOptional(), row.optional);
      break;
    case 'O':
      // The argument of noMatch tells whether the miss is closed, so false stands for an open miss
      // and true for a closed one.
      EXPECT_EQ(r, SelectionResult::noMatch(false));
      break;
    case 'C':
      EXPECT_EQ(r, SelectionResult::noMatch(true));
      break;
    // Reached by U and by any letter other than M, O and C.
    default:
      EXPECT_EQ(r, SelectionResult::unknown());
    }
    EXPECT_EQ(kt::attributeSnapshot(row.value->parentKey()), before) << "the key's attributes were written";
  }
  // None of the rows records a warning, not even the closed misses. A closed miss of a key-value
  // pair does record one.
  EXPECT_TRUE(messages.nodeWarnings().empty());

  // The element of a multi-attribute selection is optional in the any-name case, the key's own
  // attribute type is not.
  const SelectionResult anyName = MULTI->resolve(literalAttribute, types.typeOf("String"), ctx, *node, false);
  ASSERT_TRUE(anyName.isMatched());
  EXPECT_TRUE(cast<ArrayType>(anyName.maybeResult())->of->isOptional());
  // Read after the selection, so it shows that the optional flag was put on the result's element
  // and not on the attribute type the key still holds.
  EXPECT_FALSE(cast<KeyType>(literalAttribute->parentKey())->attrs[0]->value->isOptional());

  // Over an array: the element's array is passed through, not wrapped again.
  const SelectionResult overArray =
      MULTI->resolve(ArrayType::create(withAttributes), types.typeOf("\"id\""), ctx, *node, false);
  ASSERT_TRUE(overArray.isMatched());
  // The element alone already gives `Array<Number>`, and selecting over an array of such elements
  // gives the same type, not `Array<Array<Number>>`.
  EXPECT_TRUE(overArray.maybeResult()->equals(types.typeOf("Array<Number>")));
}

// A key-value selection gives an object with the matching pairs, not their values. The cases
// differ in whether the source is open or closed and whether the selector names a key. They share
// one message collector, so their order matters to the warning checks.
TEST_F(AttributeSelectorTypingTest, KeyValuePairsOfAnObject) {
  kt::TypeTexts types({"{a: String, b: Number, a: Boolean}", "{| a: String, b: Number, a: Boolean |}",
                       "{-| a: String, b: Number |-}", "\"a\"", "\"c\"", "String", "Any",
                       "{a: String, a: Boolean}", "{a: String}", "{}"});
  TarnelType* a = types.typeOf("\"a\"");
  TarnelType* c = types.typeOf("\"c\"");

  const SelectionResult both =
      KEY_VALUE->resolve(types.typeOf("{a: String, b: Number, a: Boolean}"), a, ctx, *node, false);
  ASSERT_TRUE(both.isMatched());
  // Both pairs named `a` stay, in source order, and `b` is dropped.
  EXPECT_TRUE(both.maybeResult()->equals(types.typeOf("{a: String, a: Boolean}")));
  EXPECT_FALSE(both.maybeResult()->isOptional());

  const SelectionResult fromOrdered =
      KEY_VALUE->resolve(types.typeOf("{-| a: String, b: Number |-}"), a, ctx, *node, false);
  ASSERT_TRUE(fromOrdered.isMatched());
  const auto* reduced = cast<ObjectType>(fromOrdered.maybeResult());
  // The source is closed and ordered, yet the selected object is neither.
  EXPECT_FALSE(reduced->close);
  EXPECT_FALSE(reduced->ordered);
  EXPECT_TRUE(reduced->equals(types.typeOf("{a: String}")));
  // This must come before the closed miss below, which adds a warning to the same collector.
  EXPECT_TRUE(messages.nodeWarnings().empty());

  const SelectionResult openMiss =
      KEY_VALUE->resolve(types.typeOf("{a: String, b: Number, a: Boolean}"), c, ctx, *node, false);
  // A key absent from an open object still counts as a match: the result is `{}` marked optional,
  // where the closed object below gives a miss.
  ASSERT_TRUE(openMiss.isMatched());
  EXPECT_TRUE(openMiss.maybeResult()->equals(types.typeOf("{}")));
  EXPECT_TRUE(openMiss.maybeResult()->isOptional());
  EXPECT_TRUE(messages.nodeWarnings().empty());

  const SelectionResult closedMiss =
      KEY_VALUE->resolve(types.typeOf("{| a: String, b: Number, a: Boolean |}"), c, ctx, *node, false);
  EXPECT_EQ(closedMiss, SelectionResult::noMatch(true));
  // The whole list is compared, so exactly one warning may have been recorded up to here. The
  // options follow the order of the properties, and the repeated `a` is listed twice.
  EXPECT_EQ(warnings(), std::vector<std::u16string>{
                            u"Property: `c` was not found. Similar options are: \n\t- a\n\t- b\n\t- a"});

  const SelectionResult anyName = KEY_VALUE->resolve(types.typeOf("{| a: String, b: Number, a: Boolean |}"),
                                                     types.typeOf("String"), ctx, *node, false);
  // Without a literal there is no name to look for, so even a closed object gives an optional `{}`
  // instead of a closed miss.
  ASSERT_TRUE(anyName.isMatched());
  EXPECT_TRUE(anyName.maybeResult()->equals(types.typeOf("{}")));
  EXPECT_TRUE(anyName.maybeResult()->isOptional());

  // A value that is no object gives unknown and not a miss, and Any is treated the same way.
  for (const char* text : {"String", "Any"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(KEY_VALUE->resolve(types.typeOf(text), a, ctx, *node, false), SelectionResult::unknown());
  }
}

TEST_F(AttributeSelectorTypingTest, AllAttributes) {
  kt::TypeTexts types(
      {"{a @(id: Number, lang?: String): Boolean}", "{a: Boolean}", "{id: Number, lang: String}"});
  TarnelType* value =
      cast<ObjectType>(types.typeOf("{a @(id: Number, lang?: String): Boolean}"))->properties[0]->value;
  const auto& resolver = AllAttributesSelectorCustomTypeResolver::instance();
  const std::string before = kt::attributeSnapshot(value->parentKey());
  TarnelType* attributes = resolver.resolve({value}, *node, ctx);
  // Each attribute becomes a property with its own name and type, so the two attributes of `a`
  // read as one object with `id` and `lang`.
  EXPECT_TRUE(attributes->equals(types.typeOf("{id: Number, lang: String}")))
      << kt::u8(attributes->toString());
  EXPECT_EQ(kt::attributeSnapshot(value->parentKey()), before);
  TarnelType* none = cast<ObjectType>(types.typeOf("{a: Boolean}"))->properties[0]->value;
  // Any is the answer both for a key without attributes and, on the next line, for a type that was
  // never a property's value.
  EXPECT_TRUE(isa<AnyType>(resolver.resolve({none}, *node, ctx)));
  EXPECT_TRUE(isa<AnyType>(resolver.resolve({StringType::create()}, *node, ctx)));
}

TEST_F(AttributeSelectorTypingTest, Descendants) {
  kt::TypeTexts types({"Array<{a: String}>", "{a: {b: Number}, c: Boolean}", "T2"}, "type T2 = {next: T2}");
  // Each walk starts with a detector of its own, so the types met in one walk cannot cut another
  // short.
  const auto descendants = [](TarnelType* type) {
    auto detector = DescendantsSelectorTypeResolver::newDetector();
    return DescendantsSelectorTypeResolver::descendants(type, *detector);
  };
  auto* array = cast<ArrayType>(types.typeOf("Array<{a: String}>"));
  const TypeList ofArray = descendants(array);
  ASSERT_EQ(ofArray.size(), 2u);
  // Compared by pointer: the list holds the element type itself, not an equal copy. The element
  // comes first and then what it holds, so `Array<{a: String}>` gives the object and then String.
  EXPECT_EQ(ofArray[0], array->of);
  EXPECT_TRUE(isa<StringType>(ofArray[1]));

  auto* object = cast<ObjectType>(types.typeOf("{a: {b: Number}, c: Boolean}"));
  const TypeList ofObject = descendants(object);
  // The walk goes level by level: `{b: Number}` and Boolean are the object's direct values, and
  // the nested Number follows only after both.
  ASSERT_EQ(ofObject.size(), 3u);
  EXPECT_EQ(ofObject[0], object->properties[0]->value);
  EXPECT_TRUE(isa<BooleanType>(ofObject[1]));
  EXPECT_TRUE(isa<NumberType>(ofObject[2]));

  // The reference the declaration holds (the value of `next`) is found once; below it the walk
  // meets its own target again and ends.
  TarnelType* declared = cast<ReferenceType>(types.typeOf("T2"))->resolveType();
  // The walk has to start from the reference inside the declaration. `typeOf` returns another
  // reference to T2, which is resolved first to reach this one.
  TarnelType* next = cast<ObjectType>(declared)->properties[0]->value;
  const TypeList ofRecursive = descendants(next);
  ASSERT_EQ(ofRecursive.size(), 1u);
  EXPECT_EQ(ofRecursive[0], next);

  // The contract: an array of the descendants unified.
  TarnelType* result = DescendantsSelectorTypeResolver::instance().resolve({object}, *node, ctx);
  // The three descendants found above become the element type, a union inside one array. Only the
  // shape is checked here, not the members.
  ASSERT_TRUE(isa<ArrayType>(result));
  EXPECT_TRUE(isa<UnionType>(cast<ArrayType>(result)->of));
}

} // namespace
} // namespace korvane::sdk
