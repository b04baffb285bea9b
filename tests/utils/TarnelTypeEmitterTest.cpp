/*
 * Builds types by hand and compares their printed text, character by character, under different
 * emitter configurations. The fixture's helpers create keys, objects, references and metadata, and
 * most tests pass their types with a configuration and an expected text to expectTexts. Further
 * tests cover references that lead back to themselves or never end, flow constraints, key names
 * and metadata values. The last ones check the configuration builder and the shortened texts used
 * in messages. Blanks and line breaks in the expected strings are part of the result, so a change
 * of layout in the emitter shows up here.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "../ts/TypeTestSupport.h"
#include "TestSupport.h"
#include "parser/Message.h"
#include "ts/CombinationTypes.h"
#include "ts/FlowConstraints.h"
#include "ts/FunctionTypes.h"
#include "ts/Metadata.h"
#include "ts/PlainTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TarnelTypePair.h"
#include "utils/TarnelTypeEmitter.h"
#include "utils/TarnelTypeMetadataEmitter.h"

namespace korvane::test {
namespace {

using namespace ts;
using utils::TarnelTypeEmitter;
using utils::TarnelTypeEmitterConfig;
using utils::TarnelTypeEmitterConfigBuilder;
using Change = std::function<void(TarnelTypeEmitterConfig&)>;

// Applies the change to a copy of the default text configuration, so a case spells out only the
// settings in which it differs.
TarnelTypeEmitterConfig defaultWith(const Change& change) {
  return TarnelTypeEmitterConfig::defaultText().copy(change);
}

class TarnelTypeEmitterTest : public TypeTest {
 protected:
  // The returned pointer leads into names_ and is valid as long as the fixture, so types built
  // from it must not outlive the test. Without a namespace the name prints bare; with one it gets
  // a numbered prefix.
  const parser::ast::QName* qname(const char* name, const char16_t* ns = nullptr) {
    const utils::Text text = u16(name);
    if (ns == nullptr)
      return &names_.emplace_back(text, std::nullopt);
    return &names_.emplace_back(text, utils::Text(ns));
  }
  // The two flags show up behind the key, the star of a repeated property before the question mark
  // of an optional one, as in a*?.
  KeyValuePairType* prop(const char* name, TarnelType* value, bool optional = false, bool repeated = false) {
    return KeyValuePairType::create(KeyType::create(NameType::create(qname(name)), {}), value, optional,
                                    repeated);
  }
  // A closed object is printed with bars inside its braces, and an ordered one also with dashes,
  // giving {-| and |-}.
  ObjectType* object(PropertyList properties, bool close = false, bool ordered = false) {
    return ObjectType::create(std::move(properties), close, ordered);
  }
  // Each call builds a new object. A test that needs one target in several places, or compares its
  // address, has to keep the result in a variable.
  ObjectType* ab() { return object({prop("a", StringType::create()), prop("b", NumberType::create())}); }
  const parser::ast::NameIdentifier* name(const char* text) {
    return arena.make<parser::ast::NameIdentifier>(u16(text));
  }
  // The label and the target are independent: refName is what prints when the reference is shown
  // by name, and target is what prints when it is followed. Arguments appear only with the label.
  SimpleReferenceType* reference(const char* refName, TarnelType* target,
                                 const TypeList* arguments = nullptr) {
    return SimpleReferenceType::create(name(refName), arguments, arena.make<TargetTypeRef>(target));
  }
  const Metadata* entry(const char* entryName, const MetadataValue* value) {
    return Metadata::create(u16(entryName), value);
  }
  const MetadataValue* text(const char* value) {
    return LiteralMetadataValue::create(u16(value), StringType::create(),
                                        parser::location::TarnelLocation::unknown());
  }
  // The value is always handed over as text, and the type decides how it is printed: 1 stays bare
  // as a number, a date gets bars and a regex gets slashes.
  const MetadataValue* literal(const char* value, TarnelType* type) {
    return LiteralMetadataValue::create(u16(value), type, parser::location::TarnelLocation::unknown());
  }
  const KeyValuePairMetadataValue* pair(const char* key, const MetadataValue* value) {
    return KeyValuePairMetadataValue::create(u16(key), value, parser::location::TarnelLocation::unknown());
  }
  const MetadataValue* objectValue(KeyValuePairMetadataValueList properties) {
    return ObjectMetadataValue::create(std::move(properties), parser::location::TarnelLocation::unknown());
  }

 private:
  // A deque, because adding at its end leaves the addresses of earlier elements valid. The types
  // hold pointers to these names, which a growing vector would break.
  std::deque<parser::ast::QName> names_;
};

struct TextCase {
  const char* what;
  TarnelType* type;
  // Held by value, so a configuration returned by defaultWith lives as long as the case that uses
  // it.
  TarnelTypeEmitterConfig config;
  std::string expected;
};

// Failures do not stop the loop, so one run reports each wrong text along with its label.
void expectTexts(const std::vector<TextCase>& cases) {
  for (const TextCase& c : cases)
    EXPECT_EQ(u8(c.type->toString(c.config)), c.expected) << c.what;
}

TEST_F(TarnelTypeEmitterTest, ObjectsKeysAndNames) {
  const auto& def = TarnelTypeEmitterConfig::defaultText();
  const auto flat = defaultWith([](auto& c) { c.prettyPrint = false; });
  // An open object without properties accepts anything and prints as Object. The closed one keeps
  // its bars around nothing, unless emptyObjectWithText is set.
  TarnelType* openEmpty = object({});
  TarnelType* closedEmpty = object({}, true);
  TarnelType* ordered =
      object({prop("a", StringType::create()), prop("b", NumberType::create())}, true, true);
  TarnelType* key = KeyType::create(NameType::create(qname("k")), {});
  // Layout depends on the properties as well as on prettyPrint. A single simple property always
  // gets inner blanks, while a single property holding a wide object is treated like several.
  // Inside an array the line breaks are dropped but the indentation stays, which explains the runs
  // of blanks there. Namespace prefixes are numbered by first use: urn:y, urn:x, urn:y give ns0,
  // ns1, ns0, and each is declared once after the text.
  expectTexts({
      {"two properties, pretty", ab(), def, "{\n  a: String, \n  b: Number\n}"},
      {"two properties, one line", ab(), flat, "{a: String, b: Number}"},
      {"one simple property", object({prop("a", StringType::create())}), def, "{ a: String }"},
      {"a property holding a wide object breaks", object({prop("o", ab())}), flat,
       "{o: {a: String, b: Number}}"},
      {"empty open object", openEmpty, def, "Object"},
      {"empty open object, message configuration", openEmpty, TarnelTypeEmitter::MESSAGE_CONFIG, "Object"},
      {"empty closed object", closedEmpty, def, "{|  |}"},
      {"empty closed object with text", closedEmpty,
       defaultWith([](auto& c) { c.emptyObjectWithText = true; }), "Object"},
      {"closed ordered object", ordered, flat, "{-|a: String, b: Number|-}"},
      {"repeated and optional", object({prop("a", StringType::create(), true, true)}), def,
       "{ a*?: String }"},
      {"depth 1 cuts key and value", object({prop("a", StringType::create())}),
       defaultWith([](auto& c) { c.maxDepth = 1; }), "{ ...: ... }"},
      {"array keeps an object on one line", ArrayType::create(ab()), def,
       "Array<{  a: String,   b: Number}>"},
      {"namespaced key",
       object({KeyValuePairType::create(KeyType::create(NameType::create(qname("b", u"urn:x")), {}),
                                        StringType::create(), false, false)}),
       def, "{ ns0#b: String } \nns ns0 urn:x\n"},
      {"two namespaces in first-use order",
       object({KeyValuePairType::create(KeyType::create(NameType::create(qname("b", u"urn:y")), {}),
                                        StringType::create(), false, false),
               KeyValuePairType::create(KeyType::create(NameType::create(qname("c", u"urn:x")), {}),
                                        NumberType::create(), false, false),
               KeyValuePairType::create(KeyType::create(NameType::create(qname("d", u"urn:y")), {}),
                                        NumberType::create(), false, false)}),
       flat, "{ns0#b: String, ns1#c: Number, ns0#d: Number} \nns ns0 urn:y\nns ns1 urn:x\n"},
      {"key type outside a key", key, def, "Key"},
      {"name type without name", NameType::create(), def, "Name"},
      {"key without name",
       object({KeyValuePairType::create(KeyType::create(NameType::create(), {}), StringType::create(), false,
                                        false)}),
       def, "{ _: String }"},
      {"name with a blank is quoted", object({prop("a b", StringType::create())}), def,
       "{ \"a b\": String }"},
      {"reserved word is quoted", object({prop("if", StringType::create())}), def, "{ \"if\": String }"},
      {"key attributes",
       object({KeyValuePairType::create(
           KeyType::create(
               NameType::create(qname("k")),
               {NameValuePairType::create(NameType::create(qname("x")), StringType::create(), true),
                NameValuePairType::create(NameType::create(qname("y")), NumberType::create(), false)}),
           StringType::create(), false, false)}),
       def, "{ k @(x?: String, y: Number): String }"},
  });
}

TEST_F(TarnelTypeEmitterTest, ScalarsCombinationsAndFunctions) {
  const auto& def = TarnelTypeEmitterConfig::defaultText();
  const auto noLiterals = defaultWith([](auto& c) { c.useLiteralType = false; });
  const auto simplified = defaultWith([](auto& c) { c.simplifyTypes = true; });
  // The builder is copied before it is changed. Altering the shared one would spoil the later test
  // that compares its result with MESSAGE_CONFIG.
  const auto functions = [] {
    TarnelTypeEmitterConfigBuilder b = TarnelTypeEmitter::DEFAULT_MESSAGE_CONFIG_BUILDER;
    b.printFunctionConstrains = true;
    return b.build();
  }();
  // The arguments after the name are the upper bound, the lower bound and the instance id. With
  // only an upper bound this prints as T <: String.
  TypeParameter* t = TypeParameter::create(u"T", StringType::create(), nullptr, std::nullopt, false);
  // The same parameter object serves as declaration, argument type and return type. Its bound is
  // printed only in the declaration, so the rest of the text reads (x: T) -> T.
  TarnelType* f = FunctionType::create({t}, {FunctionTypeParameter::create(u"x", t, false, nullptr)}, t, {},
                                       std::nullopt, nullptr);
  // Covers three forms of parameter: a plain one, an optional one with a question mark after its
  // name, and a dynamic one that prints its name without a type.
  TarnelType* g = FunctionType::create(
      {},
      {FunctionTypeParameter::create(u"a", StringType::create(), false, nullptr),
       FunctionTypeParameter::create(u"b", NumberType::create(), true, nullptr),
       FunctionTypeParameter::create(u"c", FunctionTypeHelper::createDynamicParameter(0), false, nullptr)},
      BooleanType::create(std::nullopt, VariableConstraints::createEmpty()), {}, std::nullopt, nullptr);
  TarnelType* union2 = UnionType::create({StringType::create(), NumberType::create()});
  // Changes the union in place. The printed text then needs parentheses, or the constraint would
  // seem to belong to Number alone.
  union2->withMetadataConstraint(MetadataConstraint::create(u"k", u"v"));
  // Ten arrays around a String are the deepest nesting the default configuration prints in full.
  // One more array pushes the String past the limit, and three dots take its place.
  TarnelType* nested10 = StringType::create();
  for (int i = 0; i < 10; ++i)
    nested10 = ArrayType::create(nested10);
  // Where both bounds are given, only the lower one is printed. In the flat intersection each part
  // follows the object layout by itself, so the first has no inner blanks and the second, with its
  // single property, has them.
  expectTexts({
      {"string literal, escaped", StringType::create(u"a\"b"), def, "\"a\\\"b\""},
      {"string literal without literal types", StringType::create(u"a"), noLiterals, "String"},
      {"number literal", NumberType::create(u"1.50"), def, "1.50"},
      {"boolean literal", BooleanType::create(true, VariableConstraints::createEmpty()), def, "true"},
      {"uri literal never prints", UriType::create(u"http://x"), def, "Uri"},
      {"date kinds",
       UnionType::create({LocalDateType::create(), LocalTimeType::create(), DateTimeType::create()}), def,
       "Date | LocalTime | DateTime"},
      {"intersection", IntersectionType::create({ab(), object({prop("c", AnyType::create())})}),
       defaultWith([](auto& c) { c.prettyPrint = false; }), "{a: String, b: Number} & { c: Any }"},
      {"simplified union drops repeated texts",
       UnionType::create({StringType::create(), NumberType::create(), StringType::create()}), simplified,
       "String | Number"},
      {"union with constraints is parenthesised", union2, def, "(String | Number) {\"k\": \"v\"}"},
      {"type of a type", TypeType::create(StringType::create()), def, "Type<String>"},
      {"depth 10 still prints", nested10, def,
       "Array<Array<Array<Array<Array<Array<Array<Array<Array<Array<String>>>>>>>>>>"},
      {"depth 11 is cut", ArrayType::create(nested10), def,
       "Array<Array<Array<Array<Array<Array<Array<Array<Array<Array<Array<...>>>>>>>>>>>"},
      {"upper bound", t, def, "T <: String"},
      {"lower bound wins", TypeParameter::create(u"U", StringType::create(), NumberType::create(), 3, false),
       def, "U :> Number"},
      {"bounds off", t, TarnelTypeEmitter::MESSAGE_CONFIG, "T"},
      {"instance id", TypeParameter::create(u"U", nullptr, nullptr, 3, false),
       defaultWith([](auto& c) { c.printTypeParamInstanceId = true; }), "U@3"},
      {"function with constraints", f, functions, "<T <: String>(x: T) -> T"},
      {"function without constraints", f, TarnelTypeEmitter::MESSAGE_CONFIG, "(x: T) -> T"},
      {"optional and dynamic parameters", g, def, "(a: String, b?: Number, c) -> Boolean"},
  });
}

TEST_F(TarnelTypeEmitterTest, References) {
  // Following a reference into its target takes more than the default text, which prints just the
  // name. Here pretty printing is off and the depth limit is removed, so only the guard against
  // cycles can end the text for the type that contains itself.
  const auto flat = defaultWith([](auto& c) {
    c.prettyPrint = false;
    c.maxDepth = std::nullopt;
  });
  const auto unfollowed = defaultWith([](auto& c) { c.followReference = false; });
  const auto skip = defaultWith([](auto& c) { c.skipRecursive = true; });
  auto* arguments = arena.make<TypeList>(TypeList{StringType::create(), NumberType::create()});
  TarnelType* pairTarget = ab();
  TarnelType* pairRef = reference("Pair", pairTarget, arguments);
  // t = { a: T }, where T resolves to t itself.
  auto* selfRef = arena.make<TargetTypeRef>();
  TarnelType* self = SimpleReferenceType::create(name("T"), nullptr, selfRef);
  TarnelType* t = object({prop("a", self)});
  // Closes the cycle. The object needs the reference and the reference needs the object, so the
  // target is filled in last, and this has to happen before anything is printed.
  selfRef->target = t;
  // Following Outer prints the object. The T inside resolves to that same object, which is still
  // being printed, so its name appears instead: { a: T }.
  TarnelType* outer = reference("Outer", t);
  // One target under two names. Both are expanded, which shows that the guard applies to targets
  // still being printed and not to those already finished.
  TarnelType* shared = ab();
  // With skipRecursive the target's kind decides the replacement: an object becomes {}, an array
  // becomes Array<Any> and a string becomes Any. The unfollowed form joins its arguments with a
  // bare comma, while the other named forms put a blank after it.
  expectTexts({
      {"unfollowed arguments", pairRef, unfollowed, "Pair<String,Number>"},
      {"followed, pretty", pairRef, TarnelTypeEmitterConfig::defaultText(), "Pair<String, Number>"},
      {"followed prints the target", pairRef, flat, "{a: String, b: Number}"},
      {"a cycle prints the name", outer, flat, "{ a: T }"},
      {"two names of one target print alike",
       object({prop("x", reference("A", shared)), prop("y", reference("B", shared))}), flat,
       "{x: {a: String, b: Number}, y: {a: String, b: Number}}"},
      {"skipped object", pairRef, skip, "{}"},
      {"skipped array", reference("L", ArrayType::create(AnyType::create())), skip, "Array<Any>"},
      {"skipped other", reference("S", StringType::create()), skip, "Any"},
      {"name only prints the label", pairRef, TarnelTypeEmitter::MESSAGE_CONFIG, "Pair<String, Number>"},
  });
  EXPECT_EQ(u8(cast<SimpleReferenceType>(pairRef)->referenceTypeName()), "Pair<String, Number>");

  // Printed by name, a reference is recorded for the declarations that follow the text.
  TarnelTypeEmitter emitter(TarnelTypeEmitterConfig::defaultText());
  // The emitter is created here, not inside a type's toString, because its typesToEmit has to be
  // read after printing.
  emitter.toString(*pairRef, false);
  ASSERT_EQ(emitter.typesToEmit.size(), 1u);
  // The entry is filed under the plain name, without the arguments, and holds the very object the
  // reference leads to.
  EXPECT_EQ(emitter.typesToEmit.at(u"Pair"), pairTarget);
}

// A reference whose every resolution is a new object holding the next such reference: the guard
// never meets a target twice.
class EndlessTypeRef final : public TypeRef {
 public:
  explicit EndlessTypeRef(utils::Arena& arena, const parser::ast::NameIdentifier* name)
      : arena_(arena), name_(name) {}
  // Builds one more link and returns. The link after it is made only when someone resolves the new
  // reference, so a single call ends although the chain does not. Each call also takes more memory
  // from the arena.
  TarnelType* ref() const override {
    auto* next = SimpleReferenceType::create(name_, nullptr, arena_.make<EndlessTypeRef>(arena_, name_));
    return ObjectType::create(
        {KeyValuePairType::create(KeyType::create(NameType::create(), {}), next, false, false),
         KeyValuePairType::create(KeyType::create(NameType::create(), {}), StringType::create(), false,
                                  false)},
        false, false);
  }

 private:
  // Kept as a reference and handed on to each further link, so the arena must outlive the whole
  // chain.
  utils::Arena& arena_;
  const parser::ast::NameIdentifier* name_;
};

TEST_F(TarnelTypeEmitterTest, ReferencesResolvingToNewValuesEndAtTheInternalDepth) {
  auto* r = SimpleReferenceType::create(name("R"), nullptr, arena.make<EndlessTypeRef>(arena, name("R")));
  const std::string keyText = u8(r->toString(TarnelTypeEmitterConfig::keyName()));
  // The bound is deliberately loose. What matters is that printing ends and leaves a text of
  // reasonable size; the three dots checked next show that it was cut by depth.
  EXPECT_LT(keyText.size(), 10000u);
  EXPECT_NE(keyText.find("..."), std::string::npos);
  // Pretty printing names a followed reference instead of expanding it.
  EXPECT_EQ(u8(r->toString()), "R");
}

TEST_F(TarnelTypeEmitterTest, MetadataAndConstraintBlocks) {
  // The setting is a negative one, so false is what makes metadata appear.
  const auto withMetadata = defaultWith([](auto& c) { c.skipTarnelTypeMetadata = false; });
  TarnelType* documented = StringType::create();
  // Adding metadata returns the type, which allows the calls to be chained. The entries are
  // printed in the order they were added.
  documented->withMetadata(entry("a", text("x")))
      ->withMetadata(entry("b", literal("1", NumberType::create())));
  TarnelType* constrained = StringType::create();
  constrained->withMetadataConstraint(MetadataConstraint::create(u"min", u"1"))
      ->withMetadataConstraint(MetadataConstraint::create(u"max", u"9"));
  // Prints as Undefined1, from the index passed here. The metadata added next must stay out of the
  // text even when metadata is switched on.
  TarnelType* undefined = FunctionTypeHelper::createDynamicParameter(1);
  undefined->withMetadata(entry("a", text("x")));
  // When all entries are ignored, the arrow and braces vanish too, leaving just String. Inside a
  // pretty object the second constraint starts a new line indented by two blanks like the
  // properties, whereas the second metadata entry of a bare type starts at the margin.
  expectTexts({
      {"metadata block", documented, withMetadata, "String <~ { \"a\": \"x\",\n\"b\": 1}"},
      {"ignored entries", documented, defaultWith([](auto& c) {
         c.skipTarnelTypeMetadata = false;
         c.tarnelTypeMetadataToIgnore = {u"a", u"b"};
       }),
       "String"},
      {"skipped by default", documented, TarnelTypeEmitterConfig::defaultText(), "String"},
      {"dynamic parameter never shows metadata", undefined, withMetadata, "Undefined1"},
      {"two constraints, indented", object({prop("x", constrained), prop("y", NumberType::create())}),
       TarnelTypeEmitterConfig::defaultText(),
       "{\n  x: String {\"min\": \"1\",\n  \"max\": \"9\"}, \n  y: Number\n}"},
      {"constraints skipped", constrained, TarnelTypeEmitter::MESSAGE_CONFIG, "String"},
  });
}

TEST_F(TarnelTypeEmitterTest, BooleanFlowConstraints) {
  auto* x = name("x");
  auto* y = name("y");
  // Holds what is known when the boolean is true, here that x is a String. The map below does the
  // same for false, where y is anything but Null.
  auto* positive = arena.make<ConstraintMap>();
  positive->put(scope::Reference(x, nullptr), arena.make<VariableConstraintList>(VariableConstraintList{
                                                  IsConstraint::create(StringType::create())}));
  auto* negative = arena.make<ConstraintMap>();
  negative->put(scope::Reference(y, nullptr), arena.make<VariableConstraintList>(VariableConstraintList{
                                                  NotConstraint::create(NullType::create())}));
  const auto constraints = defaultWith([](auto& c) { c.printConstrains = true; });
  // A line break follows each arrow even when the map is empty. The single entries here add no
  // break of their own, so the next case or the closing brace comes directly behind them.
  expectTexts({
      {"both sides", BooleanType::create(std::nullopt, VariableConstraints::create(positive, negative)),
       constraints, "Boolean match { \n   case true => \nx is String   case false => \ny is ^Null}"},
      {"empty maps", BooleanType::create(std::nullopt, VariableConstraints::createEmpty()), constraints,
       "Boolean match { \n   case true => \n   case false => \n}"},
      {"not printed by default",
       BooleanType::create(std::nullopt, VariableConstraints::create(positive, negative)),
       TarnelTypeEmitterConfig::defaultText(), "Boolean"},
  });
  // The condition itself is not spelled out, only marked as if(...), and the trailing blank is
  // part of the text.
  EXPECT_EQ(u8(TarnelTypeEmitter::constrainToString(
                *ConditionalConstraint::create(IsConstraint::create(StringType::create()), nullptr))),
            "is String if(...) ");
}

TEST_F(TarnelTypeEmitterTest, KeyNamesAndTexts) {
  struct Case {
    const char* what;
    KeyValuePairType* property;
    std::string expected;
  };
  // A key name is printed by the same rules as a key inside an object: quoted when it holds a
  // blank, an underscore when it has no name, and followed by its namespace declaration when it
  // has one. A key that is a string literal type prints as that literal.
  const std::vector<Case> cases = {
      {"plain name", prop("b", StringType::create()), "b"},
      {"quoted name", prop("a b", StringType::create()), "\"a b\""},
      {"namespaced name",
       KeyValuePairType::create(KeyType::create(NameType::create(qname("b", u"urn:x")), {}),
                                StringType::create(), false, false),
       "ns0#b \nns ns0 urn:x\n"},
      {"any name",
       KeyValuePairType::create(KeyType::create(NameType::create(), {}), StringType::create(), false, false),
       "_"},
      {"key that is not a key type",
       KeyValuePairType::create(StringType::create(u"k"), AnyType::create(), false, false), "\"k\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(u8(c.property->getKeyName()), c.expected) << c.what;

  EXPECT_EQ(u8(TarnelTypePair(StringType::create(), NumberType::create()).toString()),
            "l = String ,  r = Number");
  EXPECT_EQ(u8(ab()->toString(false, true)), "{a: String, b: Number}");
  // The same type twice gives the same text.
  TarnelType* type = ab();
  EXPECT_EQ(type->toString(), type->toString());
}

TEST_F(TarnelTypeEmitterTest, MetadataValues) {
  const auto& here = parser::location::TarnelLocation::unknown();
  struct Case {
    const char* what;
    const Metadata* entry;
    std::string pretty;
    std::string flat;
  };
  // Used both at the top and nested in another object, to show the indentation growing from two
  // blanks to four. Within this test the name hides the fixture's ab().
  const MetadataValue* ab =
      objectValue({pair("a", text("x")), pair("b", literal("1", NumberType::create()))});
  // As with types, an object of one property stays on a single line even when pretty, and so does
  // an array. A literal without a type is quoted like a string. An empty object keeps the blank
  // after its opening and the one before its closing brace, hence the two blanks.
  const std::vector<Case> cases = {
      {"object of two", entry("name", ab), "\"name\": {\n  \"a\": \"x\", \n  \"b\": 1\n}",
       "\"name\": {\"a\": \"x\", \"b\": 1}"},
      {"nested object",
       entry("n", objectValue({pair("o", ab),
                               pair("c", literal("true", BooleanType::create(
                                                             true, VariableConstraints::createEmpty())))})),
       "\"n\": {\n  \"o\": {\n    \"a\": \"x\", \n    \"b\": 1\n  }, \n  \"c\": true\n}",
       "\"n\": {\"o\": {\"a\": \"x\", \"b\": 1}, \"c\": true}"},
      {"empty object", entry("e", objectValue({})), "\"e\": {  }", "\"e\": {  }"},
      {"one property", entry("e", objectValue({pair("k\"", text("v"))})), "\"e\": { \"k\"\": \"v\" }",
       "\"e\": { \"k\"\": \"v\" }"},
      {"empty array", entry("a", ArrayMetadataValue::create({}, here)), "\"a\": []", "\"a\": []"},
      {"array",
       entry("a", ArrayMetadataValue::create({text("x"), literal("null", NullType::create())}, here)),
       "\"a\": [\"x\", null]", "\"a\": [\"x\", null]"},
      {"date", entry("d", literal("2020-01-01", LocalDateType::create())), "\"d\": |2020-01-01|",
       "\"d\": |2020-01-01|"},
      {"regex", entry("r", literal("a+", RegexType::create())), "\"r\": /a+/", "\"r\": /a+/"},
      {"escaped string", entry("s", text("a\"b")), "\"s\": \"a\\\"b\"", "\"s\": \"a\\\"b\""},
      {"literal without type", entry("s", literal("t", nullptr)), "\"s\": \"t\"", "\"s\": \"t\""},
      {"unknown", entry("u", UnknownMetadataValue::create(here)), "\"u\": \"unknown\"", "\"u\": \"unknown\""},
      {"variable reference", entry("v", VariableReferenceMetadataValue::create(u"a::b", here)),
       "\"v\": \"a::b\"", "\"v\": \"a::b\""},
  };
  const utils::TarnelTypeMetadataEmitter pretty(utils::TarnelTypeMetadataEmitterConfig::apply(true));
  const utils::TarnelTypeMetadataEmitter flat(utils::TarnelTypeMetadataEmitterConfig::apply(false));
  for (const Case& c : cases) {
    EXPECT_EQ(u8(pretty.toString(*c.entry)), c.pretty) << c.what;
    EXPECT_EQ(u8(flat.toString(*c.entry)), c.flat) << c.what;
    // An entry's own toString has to match the pretty form, not the flat one.
    EXPECT_EQ(u8(c.entry->toString()), c.pretty) << c.what;
  }
  EXPECT_EQ(u8(pretty.config().toString()), "TarnelTypeMetadataEmitterConfig(true)");
}

TEST(TarnelTypeEmitterConfigTest, MessageConfigurationAndBuilder) {
  // Ties the ready-made configuration to the default builder, so the two cannot drift apart
  // unnoticed.
  EXPECT_EQ(TarnelTypeEmitter::MESSAGE_CONFIG, TarnelTypeEmitter::DEFAULT_MESSAGE_CONFIG_BUILDER.build());
  // Pins the value and position of each setting in the text, so a changed default or a reordered
  // field fails here. The empty list and None at the end are the ignored metadata and the missing
  // depth limit.
  EXPECT_EQ(
      u8(TarnelTypeEmitter::MESSAGE_CONFIG.toString()),
      "TarnelTypeEmitterConfig(false,true,false,true,true,true,false,false,false,false,false,false,List(),true,"
      "true,None)");
  // Whatever the builder says, these four are fixed.
  TarnelTypeEmitterConfigBuilder all;
  // Every switch assigned here is turned on, so a false among the results below must come from
  // build() itself.
  all.prettyPrint = all.nameOnly = all.generateMultiTypes = all.skipMetadataConstraints = true;
  all.emptyObjectWithText = all.useLiteralType = all.skipRecursive = all.simplifiedTypes = true;
  all.printTypeBounds = all.printFunctionConstrains = all.skipTarnelTypeMetadata = true;
  all.tarnelTypeMetadataToIgnore = {u"x"};
  const TarnelTypeEmitterConfig built = all.build();
  // The builder calls this setting simplifiedTypes and the configuration calls it simplifyTypes;
  // build() has to carry it across.
  EXPECT_TRUE(built.simplifyTypes);
  EXPECT_FALSE(built.printTypeParamInstanceId);
  EXPECT_FALSE(built.printConstrains);
  EXPECT_TRUE(built.followReference);
  EXPECT_FALSE(built.maxDepth.has_value());
  EXPECT_EQ(built.tarnelTypeMetadataToIgnore, std::vector<utils::Text>{u"x"});
  // Equal values hash alike; one changed field makes another value.
  const TarnelTypeEmitterConfig again = all.build();
  EXPECT_EQ(built, again);
  EXPECT_EQ(built.hash(), again.hash());
  EXPECT_NE(built, built.copy([](auto& c) { c.maxDepth = 3; }));
  // Different values may share a hash in general. This line asks for more, namely that the list of
  // ignored metadata takes part in the hash.
  EXPECT_NE(built.hash(), built.copy([](auto& c) { c.tarnelTypeMetadataToIgnore.clear(); }).hash());
}

TEST_F(TarnelTypeEmitterTest, MessageTexts) {
  TarnelType* closedEmpty = object({}, true);
  // The static call keeps the bars of a closed empty object, while the message configuration on
  // the next line writes Object for the same type.
  EXPECT_EQ(u8(TarnelTypeEmitter::toString(*closedEmpty, false, true, true)), "{|  |}");
  EXPECT_EQ(u8(closedEmpty->toString(TarnelTypeEmitter::MESSAGE_CONFIG)), "Object");

  // At 22 units the text is short enough to stay whole, and the message adds only the backticks.
  EXPECT_EQ(u8(parser::Message::typeToString(ab())), "`{a: String, b: Number}`");
  TarnelType* wide =
      object({prop("first", StringType::create()), prop("second", NumberType::create()),
              prop("third", BooleanType::create(std::nullopt, VariableConstraints::createEmpty()))});
  const std::string shortened = u8(parser::Message::typeToString(wide));
  EXPECT_EQ(u8(wide->toString(TarnelTypeEmitter::MESSAGE_CONFIG)),
            "{first: String, second: Number, third: Boolean}");
  // The flat text has 47 units. The first 20 and the last 20 are kept around three dots, 43 in
  // all, and the backticks are added outside that count.
  EXPECT_EQ(shortened, "`{first: String, seco...ber, third: Boolean}`");
  TypeParameter* t = TypeParameter::create(u"T", StringType::create(), nullptr, std::nullopt, false);
  TarnelType* f = FunctionType::create({t}, {FunctionTypeParameter::create(u"x", t, false, nullptr)}, t, {},
                                       std::nullopt, nullptr);
  // A function type gets no backticks in a message, and its type parameters are shown with their
  // bounds, which MESSAGE_CONFIG alone would leave out.
  EXPECT_EQ(u8(parser::Message::typeToString(f)), "<T <: String>(x: T) -> T");
}

} // namespace
} // namespace korvane::test
