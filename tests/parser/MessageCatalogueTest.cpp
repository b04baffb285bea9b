// Every message class of the catalogue rendered with representative values, compared with the
// exact expected text.
#include <set>

#include "MessageTestSupport.h"
#include "TestSupport.h"
#include "parser/ModuleMessages.h"
#include "parser/ParsingMessages.h"
#include "parser/SafeStringBasedParserInput.h"
#include "parser/ScopeMessages.h"
#include "parser/StreamingReasons.h"
#include "parser/TypeMessages.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/types/TypeReferenceNode.h"
#include "parser/ast/variables/VariableReferenceNode.h"
#include "ts/SelectionPath.h"
#include "utils/Arena.h"

namespace korvane::parser {
namespace {

using ast::NameIdentifier;
using location::Position;
using location::TarnelLocation;
using Shape = MessageTypeSupport::Shape;

// A character outside the basic plane takes two columns: the caret under "a" stands at column 6.
const utils::Text kSource = u"\U0001F600 = a + a\nvar b = [1, 2]\n";

// Supplies what a message needs to be rendered: locations in one shared source text, names, fake
// types, and an arena for the messages themselves. Everything the helpers hand out depends on the
// members below, so none of it may be kept beyond the test that made it.
class MessageCatalogue : public ::testing::Test {
 protected:
  // Start and end are UTF-16 indexes into kSource, with the end exclusive. The positions are given
  // the address of the input member, so a location is usable only while the fixture exists.
  TarnelLocation at(int32_t start, int32_t end) const {
    return TarnelLocation(Position::indexed(start, &input), Position::indexed(end, &input),
                          NameIdentifier::ANONYMOUS_NAME());
  }
  // The loader is part of the identifier but does not show in the messages: a name made from
  // `m::Self` and `java` is expected as `m::Self` alone.
  const NameIdentifier* name(utils::Text text, std::optional<utils::Text> loader = std::nullopt) {
    return arena.make<NameIdentifier>(std::move(text), std::move(loader));
  }
  // Returns the base type so that messages of different classes fit into one table. Because the
  // arguments are forwarded through a template, a bare braced list cannot be deduced, which is why
  // callers spell out std::vector, and for an empty list its element type too.
  template <class M, class... Args> const Message* make(Args&&... args) {
    return arena.make<M>(std::forward<Args>(args)...);
  }

  // Owns the names, nodes and messages; the tests hold plain pointers to them and delete nothing.
  utils::Arena arena;
  SafeStringBasedParserInput input{kSource};
  // Makes types from a text and prints them as that same text, so expected messages can quote it
  // without depending on how real types are written.
  fake::ScopedFakeTypes types;
};

// The caret line is indented by the three characters of the `1| ` prefix plus the start index
// within the line. Here that is 3 + 5 = 8 blanks, since the first character fills indexes 0 and 1
// and puts `a` at 5.
const utils::Text kFirstA = u"\n1| \U0001F600 = a + a\n        ^";
// The second `a` stands at index 9, which gives 3 + 9 = 12 blanks.
const utils::Text kSecondA = u"\n1| \U0001F600 = a + a\n            ^";
// Columns restart on each line. The second line begins at index 11, so the bracket at 19 is 8
// units into it and the carets get 3 + 8 = 11 blanks; the range 19 to 25 gives six of them.
const utils::Text kArray = u"\n2| var b = [1, 2]\n           ^^^^^^";
// Stands before each snippet in a list of locations. It ends in a line break and every snippet
// begins with one, so an empty line appears between the two.
const utils::Text kSeparator = u"\n---------------------------\n";

// Checks the snippets by themselves first, because the tests below build their expected texts from
// the same constants. Counting whole characters instead of UTF-16 units would move the carets of
// the first line one place to the left, while the second line would stay right.
TEST_F(MessageCatalogue, LocationSnippetsCountUtf16Columns) {
  EXPECT_EQ(at(5, 6).locationString(), kFirstA);
  EXPECT_EQ(at(9, 10).locationString(), kSecondA);
  EXPECT_EQ(at(19, 25).locationString(), kArray);
}

// Renders the table, then checks that each message class occurred in it at least once. A new class
// therefore needs a row here, or the last loop fails and names it. Classes whose text depends on
// their values have several rows, for example with an empty list, a missing option or a count on
// either side of the expected one.
TEST_F(MessageCatalogue, EveryClassRendersItsExactText) {
  // Two reads of the same variable on the first line and a list on the second, so a message that
  // lists several locations can show them in the order given.
  const TarnelLocation firstA = at(5, 6), secondA = at(9, 10), array = at(19, 25);
  // A reference without type arguments or schemas. Two message classes use it, and both are
  // expected to print its name without the loader.
  auto* typeRef = arena.make<ast::TypeReferenceNode>(arena.make<NameIdentifier>(u"Pair", u"java"),
                                                     std::nullopt, nullptr, nullptr);
  // Shares its name with the reference above but declares a variable, which is the wrong kind of
  // target for a type reference. The message prints the kind of the node, `VarDirective`, so the
  // parts left null do not matter to the text.
  auto* varDirective = arena.make<ast::VarDirective>(arena.make<NameIdentifier>(u"Pair"), nullptr, nullptr,
                                                     ast::CodeAnnotations{});
  // Two types with different texts, so that a row using both fails if the message prints them in
  // swapped places. A row that passes the same type twice cannot show this.
  const ts::TarnelType* string = types.type(u"String");
  const ts::TarnelType* object = types.type(u"{name: String}");

  // The message belongs to the arena. The expected text is an owned value because many rows join
  // it from the snippet constants.
  struct Case {
    const Message* message;
    utils::Text text;
  };
  // Argument order differs between classes, so read the expected text before copying a row.
  // InvalidTypeParameterCall takes the actual count before the expected one, and 1, 2 prints
  // `expecting 2 but was 1`; InvalidAmountTypeParametersMessage takes the expected count first.
  // TypeCoercedMessage takes the target type before the source, NoCoercionAvailableMessage the
  // source before the target. For DeprecatedFeature a replacement of nothing but blanks counts as
  // none, while ` newer ` is printed with its blanks kept. An empty location list still prints one
  // separator.
  const std::vector<Case> cases = {
      {make<DefaultMessage>(u"MissingToken", u"Missing Else", MessageCategory::ParsingPhaseCategory),
       u"Missing Else"},
      // parsing and validations
      {make<InvalidSyntaxMessage>(u"Invalid input '}', expected Expression (line 1, column 3)"),
       u"Invalid input '}', expected Expression (line 1, column 3)"},
      {make<DuplicatedNamespaceMessage>(u"ns0"), u"Duplicated namespace `ns0` definition."},
      {make<DuplicatedParameterMessage>(u"p"), u"Duplicated parameter `p` name."},
      {make<DuplicatedSyntaxDirective>(), u"Duplicated syntax directive"},
      {make<DuplicatedVariableMessage>(u"a"), u"Duplicated variable: `a`."},
      {make<FunctionInvalidDefaultValueMessage>(),
       u"Functions can only have head or tail default function values."},
      {make<FunctionNameClashedWithVariableMessage>(u"f"), u"Function `f` is already used by a variable."},
      {make<InvalidDirectiveInDoBlock>(std::vector<utils::Text>{u"var", u"fun", u"ns", u"type", u"import"},
                                       u"input"),
       u"Invalid `input` directive in do block. Expected directives are: `var, fun, ns, type, import``"},
      {make<InvalidSyntaxDirectivePlacement>(), u"Syntax directive must be at the top of the script"},
      {make<OnlyOneDefaultPattern>(), u"Default can be only one."},
      // versions, modules, canonical transformations
      {make<InvalidTarnelVersion>(u"2.0", u"3.0"),
       u"Invalid tarnel version `3.0`. Supported version is `2.0``"},
      {make<CyclicTarnelImport>(name(u"a::A", u"loader"),
                                std::vector{name(u"b::B"), name(u"a::A", u"loader")}),
       u"ImportError: Cyclic import `a::A`.\nPath is:\n- b::B is imported by: \n- a::A"},
      {make<SelfImportingModule>(name(u"m::Self", u"java")), u"ImportError: Module `m::Self` imports itself"},
      {make<UnableToResolveModule>(name(u"x::Missing", u"java")),
       u"Unable to resolve module with identifier x::Missing."},
      {make<ArrayFunctionInjectionNotPossible>(u"map"),
       u"Unable to inject function as there is an overload of the function `map` that its second argument is Array "
       u"but not Array<Function>."},
      {make<FunctionInjectionNotPossible>(u"map"),
       u"Unable to inject function as there is an overload of the function `map` that is not of type Function."},
      {make<VariableNameClashedWithImplicitInputMessage>(u"payload"),
       u"Variable`payload` is being used as a variable and implicit input. Implicit input will be ignored in favor of "
       u"variable `payload` definition."},
      {make<IncompatibleRuntimeVersion>(u"2.4", u"2.6", name(u"zr::Foo", u"java")),
       u"`zr::Foo` requires runtime version `2.6`, but your version level is `2.4`."},
      {make<LanguageFeatureNotAvailable>(u"2.4", u"2.6", u"match"),
       u"`match` was introduced on version `2.6`, but your version level is `2.4`.`"},
      // streaming and materialization reasons
      {make<VariableReferencedMoreThanOnce>(name(u"x"), std::vector{firstA, secondA}),
       u"Variable x is referenced more than once. Locations: " + kSeparator + kFirstA + kSeparator +
           kSecondA},
      {make<VariableReferencedMoreThanOnce>(name(u"x"), std::vector<TarnelLocation>{}),
       u"Variable x is referenced more than once. Locations: " + kSeparator},
      {make<VariableReferencedInOtherScope>(name(u"x", u"java"), std::vector{array}),
       u"Variable x is referenced in a different scope from where it was defined. Locations: " + kSeparator +
           kArray},
      {make<VariableModuleOpenAccess>(name(u"a")),
       u"Module variable a is publicly accessible so there is no way to verify its access."},
      {make<ComplexType>(), u"Complex type operation requires value to be materialized."},
      {make<DynamicAccess>(), u"Dynamic access."},
      {make<DynamicFunctionsCanNotBeChecked>(), u"Invoking dynamic functions can not be validated."},
      {make<ExpressionPatternForceMaterialize>(),
       u"Expression pattern node requires value to be materialized."},
      {make<NativeFunctionParameterNotAnnotated>(),
       u"Native function parameter is not annotated as StreamCapable"},
      {make<NegativeIndexAccess>(u"-1"), u"Negative index '-1' access."},
      {make<NegativeIndexAccess>(u"1.5"), u"Negative index '1.5' access."},
      {make<NonStreamableParameter>(), u"Invoking a function whose parameter is not StreamCapable."},
      {make<NotStreamableOperator>(utils::Text(MessageText::DESCENDANT_SELECTOR_OPERATOR)),
       u"Operator `Descendant Selector` is not stream capable."},
      {make<RevertSelection>(), u"Range selector is inverted (from bigger than to) so it breaks streaming."},
      {make<UsingUpsert>(), u"Using upsert expression."},
      // scope phases
      {make<InvalidReferenceMessage>(
           arena.make<ast::VariableReferenceNode>(arena.make<NameIdentifier>(u"f", u"java"))),
       u"Unable to resolve reference of: `f`."},
      {make<InvalidReferenceMessage>(typeRef), u"Unable to resolve reference of: `Pair`."},
      {make<ForwardReference>(name(u"b")), u"Variable: `b` is not yet initialized."},
      {make<InvalidTypeRef>(typeRef, varDirective),
       u"Type Reference `Pair` should reference a Type Directive but got: `VarDirective`."},
      {make<InvalidTypeParameterCall>(u"Pair", 1, 2),
       u"Not enough type parameters specified for `Pair` expecting 2 but was 1."},
      {make<InvalidTypeParameterCall>(u"Box", 2, 0),
       u"Too many type parameters specified for `Box` expecting 0 but was 2."},
      {make<InvalidTypeParameterCall>(u"Box", 1, 1),
       u"Not enough type parameters specified for `Box` expecting 1 but was 1."},
      {make<InvalidAnnotationTarget>(std::vector<utils::Text>{u"Function", u"Variable"}),
       u"Annotation is only valid on: `Function`, `Variable` targets."},
      {make<InvalidAnnotationTarget>(std::vector<utils::Text>{}), u"Annotation is only valid on:  targets."},
      {make<FunctionIsNotTailRecCapable>(name(u"fact")), u"Function `fact` is not tail recursive."},
      {make<ParameterIsNotStreamCapable>(name(u"p"), std::vector<MessageEntry>{}),
       u"Parameter `p` is not stream capable."},
      {make<ParameterIsNotStreamCapable>(
           name(u"p"),
           std::vector<MessageEntry>{{array, make<DynamicAccess>()},
                                     {TarnelLocation::unknown(), make<NegativeIndexAccess>(u"-2")}}),
       u"Parameter `p` is not stream capable.\nReasons:\n - Dynamic access. at " + kArray +
           u"\n - Negative index '-2' access. at Unknown location"},
      {make<AccessViolation>(name(u"f"), u"anonymous", std::vector<utils::Text>{u"zr::", u"pim::"}),
       u"`f` can not be access from `anonymous` as it is constrained to: `zr::` or `pim::` subdomain."},
      {make<DeprecatedFeature>(name(u"zr::Core::old"), u"2.4.0", std::nullopt),
       u"`zr::Core::old` has been deprecated since `2.4.0`"},
      {make<DeprecatedFeature>(name(u"zr::Core::old"), u"2.4.0", u" \t\n"),
       u"`zr::Core::old` has been deprecated since `2.4.0`"},
      {make<DeprecatedFeature>(name(u"zr::Core::old"), u"", u" newer "),
       u"`zr::Core::old` has been deprecated since `` and has been replaced with ` newer `. We strongly advice to use "
       u"new functionality."},
      {make<ExperimentalFeature>(name(u"f", u"java")),
       u"`f` is experimental this means that it may change or even be removed in the future. Use it at your own risk."},
      {make<IncorrectTypeForTypeSelection>(string), u"Type selection is not allowed on type: `String`."},
      {make<InterpolationInTypeSelector>(), u"String interpolation is not supported for type selectors."},
      {make<TypeSelectorKeyNotFound>(u"nme", object),
       u"Key with name `nme` was not found on type: `{name: String}`."},
      // the type system (its full table is in TypeMessagesTest)
      {make<TypeMismatch>(string, object, ts::ObjectSelectionPath::empty()->field(u"a")),
       u"Expecting Type: `String`, but got: `{name: String}` at `a`."},
      {make<CloseDoesNotAllowExtraProperties>(ts::ObjectSelectionPath::empty(),
                                              types.property(u"x", u"age: Number"), object, object),
       u"Property: `age: Number` was not defined in: `{name: String}`. No additional properties is allowed."},
      {make<CloseDoesNotAllowOpen>(object, object),
       u"Closed object (``{name: String}``) does not allow assignment of open object (``{name: String}``)"},
      {make<MissingRequiredProperty>(ts::ObjectSelectionPath::empty()->field(u"name"), object, string),
       u"Missing required property: `name` required by `{name: String}`."},
      {make<RepeatedFieldNotSupported>(ts::ObjectSelectionPath::empty()->field(u"name"), object, object),
       u"Repeated field: `name` is not supported by: `{name: String}`."},
      {make<InvalidMethodTypesMessage>(u"f", std::vector{string},
                                       std::vector<InvalidMethodTypesMessage::Option>{}),
       u"Unable to call: `f` with arguments: (`String`).\n \t"},
      {make<NotEnoughArgumentMessage>(std::vector{string}, std::vector<const ts::TarnelType*>{}, string,
                                      string),
       u"Expects `1` argument but got `0`. Expecting: (String), but got: ()."},
      {make<TooManyArgumentMessage>(std::vector<const ts::TarnelType*>{}, std::vector{string}, string,
                                    string),
       u"Expects `0` argument but got `1`. Expecting: , but got: (String)."},
      {make<InvalidAmountTypeParametersMessage>(1, 3, string, string),
       u"Function expects 1 type parameters but got 3"},
      {make<UnfulfilledConstraint>(arena.make<CloseDoesNotAllowOpen>(object, string)),
       u"`String` does not satisfy `{name: String}` constraint. \t\n\t- Closed object (``{name: String}``) does not "
       u"allow assignment of open object (``String``)"},
      {make<InvalidDynamicReturnMessage>(make<DynamicAccess>(), array), kArray + u"\n\t- Dynamic access."},
      {make<NestedTypeMessage>(types.typeParameter(u"T"), object),
       u"Type: T. Is nested inside: {name: String}"},
      {make<NoCoercionAvailableMessage>(object, string),
       u"No coercion available from: `{name: String}` to: `String`."},
      {make<MultipleValidFunctions>(std::vector{string}, std::vector{object, string}),
       u"Multiple valid coercion functions: \n{name: String}\n\t-String\nArguments: String.\nHINT: To avoid this "
       u"warning please coerce the argument to match the one wanted"},
      {make<PropertyNotDefined>(u"nme", std::vector<utils::Text>{u"name"}),
       u"Property: `nme` was not found. Similar options are: \n\t- name"},
      {make<TypeCoercedMessage>(string, object), u"Auto-Coercing type from: `{name: String}` to: `String`."},
      {make<MaxTypeGraphExecution>(u"resolution", 7),
       u"Type resolution graph execution was not able to reach a stable point after: `7` attempts"},
  };

  // Collects the classes that the rows really produced, taken from the messages and not from a
  // second list that would have to be kept in step.
  std::set<MessageClass> covered;
  for (const Case& c : cases) {
    // Adds the class name to a failure, since the rows have no names of their own and the loop
    // reports the same source line for all of them.
    SCOPED_TRACE(c.message->className());
    // Both sides are converted to UTF-8 so that a failure prints readable text. The check does not
    // end the test, so one wrong text neither hides later ones nor makes their classes look
    // uncovered.
    EXPECT_EQ(korvane::test::u8(c.message->message()), korvane::test::u8(c.text));
    // Marks the class even when its text was wrong; the loop below reports missing rows, not
    // failed ones.
    covered.insert(c.message->messageClass());
  }
  // Walks the enumeration by number, which relies on the classes being numbered from 0 without
  // gaps up to MESSAGE_CLASS_COUNT.
  for (size_t i = 0; i < MESSAGE_CLASS_COUNT; ++i) {
    const auto cls = static_cast<MessageClass>(i);
    EXPECT_TRUE(covered.count(cls)) << "no case renders " << messageClassName(cls);
  }
}

// The full form of a problem is the message, the snippet, and then a location line with the name,
// line and column. Columns in that line count from 1, so index 5 prints as column 6, in agreement
// with the caret.
TEST_F(MessageCatalogue, RecordedProblemRendersWithItsLocation) {
  const DuplicatedVariableMessage message(u"a");
  EXPECT_EQ(Message::toMessageString(at(5, 6), message),
            u"Duplicated variable: `a`.\n" + kFirstA + u"\nLocation:\nanonymous (line: 1, column:6)");
  // Without a position there is no snippet: a fixed phrase takes its place, and line and column
  // both print as 0, which no real position uses.
  EXPECT_EQ(Message::toMessageString(TarnelLocation::unknown(), message),
            u"Duplicated variable: `a`.\nUnknown location\nLocation:\nanonymous (line: 0, column:0)");
}

// Pins the text behind each kind constant and the phase it belongs to. The text is repeated here
// as a literal, so a changed constant fails the test instead of changing the expectation with it.
TEST_F(MessageCatalogue, KindIdentifiersAndCategories) {
  // Views are enough here because the literals they refer to live as long as the program.
  struct Case {
    utils::TextView constant;
    utils::TextView text;
    MessageCategory category;
  };
  using enum MessageCategory;
  const Case cases[] = {
      {MessageKind::ERROR_DIRECTIVE_MESSAGE_KIND, u"ErrorDirective", ParsingPhaseCategory},
      {MessageKind::INVALID_INPUT_DIRECTIVE_IN_MODULE_MESSAGE_KIND, u"InvalidInputDirectiveInModule",
       CanonicalPhaseCategory},
      {MessageKind::INVALID_REGEX_MESSAGE_KIND, u"InvalidRegex", CanonicalPhaseCategory},
      {MessageKind::INVALID_OVERLOADED_FUNCTION_TYPE_MESSAGE_KIND, u"InvalidOverloadedFunctionType",
       TypePhaseCategory},
      {MessageKind::INVALID_TYPE_DECLARATION_MESSAGE_KIND, u"InvalidTypeDeclaration", TypePhaseCategory},
      {MessageKind::INVALID_URI_MESSAGE_KIND, u"InvalidUri", ParsingPhaseCategory},
      {MessageKind::MISSING_VERSION_MINOR_MESSAGE_KIND, u"MissingVersionMinor", ParsingPhaseCategory},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.constant, c.text);
    // Looks the category up by the literal and not by the constant, so the match must be on the
    // characters. The result is optional, and an empty one compares unequal to any category, so an
    // unregistered kind fails here without being dereferenced.
    EXPECT_EQ(MessageKind::categoryOf(c.text), c.category) << korvane::test::u8(c.text);
  }
  // An unknown kind yields an empty result, not some default category, so callers have to handle
  // that case.
  EXPECT_FALSE(MessageKind::categoryOf(u"NoSuchKind").has_value());
}

// Covers texts that are filled in through formatMessage directly, without a message class. The
// value at position n replaces the hole {n}. The last check passes one value for two holes: {0}
// becomes the literal text {1}, which stays as it is, and the template's own {1}, having no value,
// disappears.
TEST_F(MessageCatalogue, FixedTextsOfOtherProducers) {
  EXPECT_EQ(formatMessage(MessageText::INVALID_REGEX, {u"missing )"}), u"Invalid Regex: missing )");
  // The backquotes belong to the template, so callers pass the bare name.
  EXPECT_EQ(formatMessage(MessageText::RESERVED_TYPE_NAME, {u"String"}),
            u"Cannot use `String` as a type name. It is a system reserved type.");
  EXPECT_EQ(formatMessage(MessageText::UNKNOWN_NATIVE_TYPE, {u"Foo"}), u"Native type `Foo` doesn't exist.");
  // An inserted text is not scanned for holes again.
  EXPECT_EQ(formatMessage(u"a{0}b{1}", {u"{1}"}), u"a{1}b");
}

} // namespace
} // namespace korvane::parser
