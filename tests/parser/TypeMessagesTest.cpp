// The messages of the type system rendered with representative values: exact texts, the trace of
// type messages, equality outside the trace, and the suggestions of a missing property.
#include "parser/TypeMessages.h"

#include "MessageTestSupport.h"
#include "TestSupport.h"
#include "parser/MessageCollector.h"
#include "parser/SafeStringBasedParserInput.h"
#include "ts/SelectionPath.h"
#include "utils/Arena.h"

namespace korvane::parser {
namespace {

using location::Position;
using location::TarnelLocation;
using ts::ObjectSelectionPath;
using Option = InvalidMethodTypesMessage::Option;

// Member order matters here, since members are initialized in the order of declaration: `input`
// reads `source`, the type members call `types`, and `abItems` extends `empty`. Constructing
// `types` also installs the fake type support, which has to be in place before a message prints or
// compares a type; its destructor puts the previous support back.
class TypeMessages : public ::testing::Test {
 protected:
  // Gives messages out as pointers to const. They can still receive trace entries, because
  // addTrace is callable on a const message.
  template <class M, class... Args> const M* make(Args&&... args) {
    return arena.make<M>(std::forward<Args>(args)...);
  }
  // Each call makes a separate DefaultMessage, and those are equal only to themselves, so two
  // reasons with the same text are still different reasons.
  const Message* reason(utils::Text text) {
    return make<DefaultMessage>(u"TypeReason", std::move(text), MessageCategory::TypePhaseCategory);
  }
  // An entry without a usable position: where a block prints the place of its reason, this one
  // gives "Unknown location" instead of a source snippet.
  MessageEntry unknownAt(utils::Text text) { return {TarnelLocation::unknown(), reason(std::move(text))}; }

  utils::Arena arena;
  const utils::Text source = u"var b = [1, 2]\n";
  SafeStringBasedParserInput input{source};
  fake::ScopedFakeTypes types;
  const ts::TarnelType* string = types.type(u"String");
  const ts::TarnelType* number = types.type(u"Number");
  const ts::TarnelType* object = types.type(u"{a: String}");
  // The fake gives a function two texts: the signature for the function-type configuration, and a
  // marker sentence for the message configuration. If the marker turns up in a result, the
  // function was printed by the second way.
  const ts::TarnelType* fn = types.function(u"(x: String) -> Number");
  const ts::TarnelType* fn2 = types.function(u"(x: Number) -> Number");
  const ts::SelectionPathPtr empty = ObjectSelectionPath::empty();
  // Prints as `a.b[*]`: fields are joined by dots and the array step adds the brackets.
  const ts::SelectionPathPtr abItems = empty->field(u"a")->field(u"b")->itemArray();
};

TEST_F(TypeMessages, ExactTexts) {
  // Offsets 8 up to but not including 14 cover `[1, 2]` in the source line, which gives six
  // carets. In the expected snippet they stand after eleven spaces: three for the `1| ` prefix and
  // eight for the text before the bracket.
  const TarnelLocation array(Position::indexed(8, &input), Position::indexed(14, &input),
                             ast::NameIdentifier::ANONYMOUS_NAME());
  // What follows a function's signature in a block whose reason has no position. An option without
  // any reason prints not even this.
  const utils::Text kUnknown = u"\t\tUnknown location";
  // A path changes the wording of a message. TypeMismatch adds "at `a.b[*]`" only when its path is
  // not empty. An undefined extra property is named by its path if it has one, and otherwise by
  // the key form of its type, `c: Number`, which is why property() takes two texts.
  const struct {
    // The order of the type arguments differs between classes. TypeMismatch takes the expected
    // type first. NoCoercionAvailableMessage(string, number) reads from `String` to `Number`, and
    // so does TypeCoercedMessage(number, string), which takes the target first.
    const Message* message;
    // For a failed call the number of options picks the layout: none leaves the call line, one
    // shows its reasons alone, and several give one block each, with at most two blocks in these
    // rows. Options with fewer reasons go first: counts of 2, 1 and 1 show `b1` and `c1` and count
    // one more, while four options with one reason each show `a1` and `b1` and count two more.
    utils::Text text;
  } cases[] = {
      // assignment
      {make<TypeMismatch>(string, number, empty), u"Expecting Type: `String`, but got: `Number`."},
      {make<TypeMismatch>(string, number, abItems),
       u"Expecting Type: `String`, but got: `Number` at `a.b[*]`."},
      {make<CloseDoesNotAllowExtraProperties>(empty, types.property(u"{c: Number}", u"c: Number"), object,
                                              object),
       u"Property: `c: Number` was not defined in: `{a: String}`. No additional properties is allowed."},
      {make<CloseDoesNotAllowExtraProperties>(empty->field(u"c"),
                                              types.property(u"{c: Number}", u"c: Number"), object, object),
       u"Property: `c` was not defined in: `{a: String}`. No additional properties are allowed."},
      {make<CloseDoesNotAllowOpen>(object, types.type(u"{a: String, ...}")),
       u"Closed object (``{a: String}``) does not allow assignment of open object (``{a: String, ...}``)"},
      {make<MissingRequiredProperty>(empty->field(u"a"), object, types.type(u"{}")),
       u"Missing required property: `a` required by `{a: String}`."},
      {make<RepeatedFieldNotSupported>(empty->field(u"a"), object, object),
       u"Repeated field: `a` is not supported by: `{a: String}`."},
      // argument counts: the same text for both kinds, "argument" singular
      {make<NotEnoughArgumentMessage>(std::vector{string, string}, std::vector{string}, fn, fn),
       u"Expects `2` argument but got `1`. Expecting: (String, String), but got: (String)."},
      {make<TooManyArgumentMessage>(std::vector{string, string}, std::vector{string}, fn, fn),
       u"Expects `2` argument but got `1`. Expecting: (String, String), but got: (String)."},
      {make<TooManyArgumentMessage>(std::vector<const ts::TarnelType*>{}, std::vector{fn, number}, fn, fn),
       u"Expects `0` argument but got `2`. Expecting: , but got: ((x: String) -> Number, Number)."},
      {make<InvalidAmountTypeParametersMessage>(2, 1, fn, fn),
       u"Function expects 2 type parameters but got 1"},
      // a failed call: one option shows its reasons alone
      {make<InvalidMethodTypesMessage>(u"f", std::vector{number},
                                       std::vector<Option>{{fn, {unknownAt(u"r1")}}}),
       u"r1"},
      {make<InvalidMethodTypesMessage>(
           u"f", std::vector{number},
           std::vector<Option>{{fn, {unknownAt(u"r1"), unknownAt(u"r2"), unknownAt(u"r3")}}}),
       u"- r1\n- r2\n- r3"},
      {make<InvalidMethodTypesMessage>(u"f", std::vector{number}, std::vector<Option>{{fn, {}}}), u"- "},
      {make<InvalidMethodTypesMessage>(u"f", std::vector<const ts::TarnelType*>{}, std::vector<Option>{}),
       u"Unable to call: `f` with arguments: ().\n \t"},
      // several options: blocks with the function and the first reason's snippet
      {make<InvalidMethodTypesMessage>(
           u"f", std::vector{number, fn2},
           std::vector<Option>{{fn, {{array, reason(u"r1")}}}, {fn2, {unknownAt(u"r2")}}}),
       u"Unable to call: `f` with arguments: (`Number`, (x: Number) -> Number).\n Reasons:\n"
       u"\t- r1\t\n\t\t|- From: f(x: String) -> Number\t\t\n\t\t\t1| var b = [1, 2]\n\t\t\t           ^^^^^^\n"
       u"\t- r2\t\n\t\t|- From: f(x: Number) -> Number" +
           kUnknown},
      // 2, 1 and 1 reasons: the two with one reason, in order, then the rest counted
      {make<InvalidMethodTypesMessage>(u"f", std::vector{number},
                                       std::vector<Option>{{fn, {unknownAt(u"a1"), unknownAt(u"a2")}},
                                                           {fn2, {unknownAt(u"b1")}},
                                                           {fn, {unknownAt(u"c1")}}}),
       u"Unable to call: `f` with arguments: (`Number`).\n Reasons:\n"
       u"\t- b1\t\n\t\t|- From: f(x: Number) -> Number" +
           kUnknown + u"\n\t- c1\t\n\t\t|- From: f(x: String) -> Number" + kUnknown +
           u"\n\t- 1 more options ..."},
      {make<InvalidMethodTypesMessage>(u"f", std::vector{number},
                                       std::vector<Option>{{fn, {unknownAt(u"a1")}},
                                                           {fn2, {unknownAt(u"b1")}},
                                                           {fn, {unknownAt(u"c1")}},
                                                           {fn2, {unknownAt(u"d1")}}}),
       u"Unable to call: `f` with arguments: (`Number`).\n Reasons:\n"
       u"\t- a1\t\n\t\t|- From: f(x: String) -> Number" +
           kUnknown + u"\n\t- b1\t\n\t\t|- From: f(x: Number) -> Number" + kUnknown +
           u"\n\t- 2 more options ..."},
      // an option without reasons among several prints no location
      {make<InvalidMethodTypesMessage>(u"f", std::vector{number},
                                       std::vector<Option>{{fn, {}}, {fn2, {unknownAt(u"b1")}}}),
       u"Unable to call: `f` with arguments: (`Number`).\n Reasons:\n"
       u"\t- \t\n\t\t|- From: f(x: String) -> Number\n\t- b1\t\n\t\t|- From: f(x: Number) -> Number" +
           kUnknown},
      // a constraint restating a type message of two lines
      {make<UnfulfilledConstraint>(&make<TypeMismatch>(string, number, empty)->addTrace(object)),
       u"`Number` does not satisfy `String` constraint. \t\n\t- Expecting Type: `String`, but got: `Number`.\n\t\t|-- "
       u"From: `{a: String}`"},
      // plain messages
      {make<InvalidDynamicReturnMessage>(reason(u"bad body"), TarnelLocation::unknown()),
       u"Unknown location\n\t- bad body"},
      {make<NestedTypeMessage>(types.typeParameter(u"T"), types.type(u"Array<T>")),
       u"Type: T. Is nested inside: Array<T>"},
      {make<NoCoercionAvailableMessage>(string, number),
       u"No coercion available from: `String` to: `Number`."},
      {make<TypeCoercedMessage>(number, string), u"Auto-Coercing type from: `String` to: `Number`."},
      {make<MultipleValidFunctions>(std::vector{string}, std::vector{fn}),
       u"Multiple valid coercion functions: \n<message config must not be used for functions>\nArguments: String.\n"
       u"HINT: To avoid this warning please coerce the argument to match the one wanted"},
      {make<MultipleValidFunctions>(std::vector{string, number}, std::vector{object, number}),
       u"Multiple valid coercion functions: \n{a: String}\n\t-Number\nArguments: String, Number.\n"
       u"HINT: To avoid this warning please coerce the argument to match the one wanted"},
      {make<MaxTypeGraphExecution>(u"inference", 100),
       u"Type inference graph execution was not able to reach a stable point after: `100` attempts"},
  };
  for (const auto& c : cases) {
    // Labels a failure with the class and fields of the message, which tells apart rows whose
    // expected texts are the same, such as the two argument counts.
    SCOPED_TRACE(test::u8(c.message->toString()));
    EXPECT_EQ(test::u8(c.message->message()), test::u8(c.text));
  }
}

TEST_F(TypeMessages, TraceRendersEnclosingTypesAtEveryRendering) {
  const TypeMismatch* mismatch = make<TypeMismatch>(string, number, empty);
  const utils::Text error = u"Expecting Type: `String`, but got: `Number`.";
  EXPECT_EQ(mismatch->message(), error);

  // An entry is either a type alone or a function name with its type; the name is printed directly
  // before the signature. The call returns the message itself, not a copy, so entries can be
  // chained.
  const TypeMessage& same = mismatch->addTrace(object).addTrace(u"f", fn);
  EXPECT_EQ(&same, mismatch);
  // Entries print in the order they were added, each with two more dashes than the one before:
  // `|--`, then `|----`.
  EXPECT_EQ(test::u8(mismatch->message()),
            test::u8(error + u"\n\t|-- From: `{a: String}`\n\t|---- From: f(x: String) -> Number"));
  // Entries added after a rendering appear in the next one.
  mismatch->addTrace(string);
  EXPECT_EQ(
      test::u8(mismatch->message()),
      test::u8(
          error +
          u"\n\t|-- From: `{a: String}`\n\t|---- From: f(x: String) -> Number\n\t|------ From: `String`"));
  // Only message() includes the trace. errorMessage() stays the bare sentence however many entries
  // there are.
  EXPECT_EQ(mismatch->errorMessage(), error);
  EXPECT_EQ(mismatch->tip(), u"");
}

TEST_F(TypeMessages, EqualityIgnoresTheTraceAndCollectorsKeepOne) {
  const TypeMismatch* first = make<TypeMismatch>(string, number, abItems);
  // The path is built anew with the same steps, so the two messages can be equal only if paths
  // compare by content and not by pointer.
  const TypeMismatch* second =
      make<TypeMismatch>(string, number, empty->field(u"a")->field(u"b")->itemArray());
  // Only the second message has a trace. Equal results and equal hashes below therefore show that
  // the trace takes no part in either.
  second->addTrace(object);
  EXPECT_TRUE(first->equals(*second));
  EXPECT_EQ(first->hash(), second->hash());
  // The path does take part: the same two types at another place are another message.
  EXPECT_FALSE(first->equals(*make<TypeMismatch>(string, number, empty)));

  MessageCollector collector;
  collector.error(first, TarnelLocation::unknown());
  collector.error(second, TarnelLocation::unknown());
  ASSERT_EQ(collector.errorMessages().size(), 1u);
  // The message recorded first is the one kept. A trace that only the later, equal message carries
  // is dropped with it and doesn't show in the collected error.
  EXPECT_EQ(collector.errorMessages().front().second, first);

  // The two count kinds read alike but are different messages.
  const auto* notEnough =
      make<NotEnoughArgumentMessage>(std::vector{string}, std::vector<const ts::TarnelType*>{}, fn, fn);
  // One argument is expected and none is given, yet this class accepts that: the constructor does
  // not match the counts against the class, so the caller has to choose the right one.
  const auto* tooMany =
      make<TooManyArgumentMessage>(std::vector{string}, std::vector<const ts::TarnelType*>{}, fn, fn);
  EXPECT_EQ(notEnough->message(), tooMany->message());
  EXPECT_FALSE(notEnough->equals(*tooMany));
  EXPECT_TRUE(isa<TypeMessage>(notEnough));
  // Holding two types is not enough to be a TypeMessage; this message is outside that class.
  EXPECT_FALSE(isa<TypeMessage>(make<TypeCoercedMessage>(number, string)));
}

TEST_F(TypeMessages, FailedCallHasANewNullTypeEachTime) {
  const auto* call = make<InvalidMethodTypesMessage>(u"f", std::vector{number}, std::vector<Option>{});
  // A failed call has no single expected or actual type, so each request asks the installed
  // support for a new null type. The fake support keeps all of them, which leaves both pointers
  // valid until the fixture is destroyed.
  const ts::TarnelType* a = call->expectedType();
  const ts::TarnelType* b = call->actualType();
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);
  EXPECT_NE(a, call->expectedType());
  // Types from these calls have to be compared through the type model, as done here. By address
  // even two results of expectedType() differ.
  EXPECT_TRUE(messagefields::fieldEq(a, b));
  EXPECT_EQ(test::u8(messagefields::fieldText(a)), "Null");
}

TEST_F(TypeMessages, MissingPropertySuggestsTheNearestNames) {
  // Options are ordered by edit distance, and at most five are shown. Swapped letters count as two
  // edits, so `nmae` is 2 away from `name`. For `ab` the seven distances are 5, 0, 1, 1, 4, 1 and
  // 2, so `zzzzz` and `qqqq` drop out. There is no upper limit on the distance: `x` still gets
  // `completelyDifferent`. Without options the sentence ends after "was not found."
  const struct {
    utils::Text name;
    std::vector<utils::Text> options;
    utils::Text text;
  } cases[] = {
      // distances 2, 3, 3: the tie keeps the given order
      {u"nmae",
       {u"name", u"age", u"email"},
       u"Property: `nmae` was not found. Similar options are: \n\t- name\n\t- age\n\t- email"},
      // seven options: the five nearest; at the tie across the cut the first given
      {u"ab",
       {u"zzzzz", u"ab", u"xb", u"abc", u"qqqq", u"yb", u"abcd"},
       u"Property: `ab` was not found. Similar options are: \n\t- ab\n\t- xb\n\t- abc\n\t- yb\n\t- abcd"},
      {u"nmae", {}, u"Property: `nmae` was not found."},
      {u"x",
       {u"completelyDifferent"},
       u"Property: `x` was not found. Similar options are: \n\t- completelyDifferent"},
      // case matters: "name" is one edit away from "Name", "Nam" too, and both keep their order
      {u"Name",
       {u"name", u"Name2", u"Nam"},
       u"Property: `Name` was not found. Similar options are: \n\t- name\n\t- Name2\n\t- Nam"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(test::u8(c.name));
    // The message is a temporary outside the arena. It lives until the end of this full
    // expression, which is long enough for its text to be compared.
    EXPECT_EQ(test::u8(PropertyNotDefined(c.name, c.options).message()), test::u8(c.text));
  }
}

} // namespace
} // namespace korvane::parser
