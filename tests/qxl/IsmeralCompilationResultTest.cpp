/*
 * Checks the value that a compile hands back: either the QXL text or at least one error. A failure
 * can be made from a text, from a list of errors or from a message collector, and the last kind
 * reads the collector only when it is asked. Such a result depends on the collector and its
 * messages until makeTexts has copied what is needed, so that call has to come before they are
 * destroyed. Asking a failure for its QXL text throws.
 */
#include "qxl/IsmeralCompilationResult.h"

#include <memory>
#include <stdexcept>

#include "TestSupport.h"
#include "parser/Message.h"
#include "parser/MessageCollector.h"
#include "parser/SafeStringBasedParserInput.h"
#include "parser/ast/NameIdentifier.h"

namespace korvane::qxl {
namespace {

using parser::location::TarnelLocation;

TEST(IsmeralCompilationResult, SuccessHoldsTheTextAndNoErrors) {
  const IsmeralCompilationResult result = SuccessIsmeralCompilationResult(u"[\":nbr\", \"0-1\", \"1\"]");
  EXPECT_TRUE(result.success());
  EXPECT_TRUE(result.errors().empty());
  EXPECT_EQ(result.qxlExpression(), u"[\":nbr\", \"0-1\", \"1\"]");
}

// Callers have to look at success() before they ask for the text: on a failure the request throws
// and does not return an empty text.
TEST(IsmeralCompilationResult, FailureKeepsItsErrorsInOrderAndRefusesATextRequest) {
  const IsmeralCompilationResult result =
      FailureIsmeralCompilationResult({{u"first", TarnelLocation()}, {u"second", TarnelLocation()}});
  EXPECT_FALSE(result.success());
  ASSERT_EQ(result.errors().size(), 2u);
  EXPECT_EQ(result.errors()[0].message, u"first");
  EXPECT_EQ(result.errors()[1].message, u"second");
  // Written out instead of EXPECT_THROW because the exception's text is checked too; FAIL covers
  // the case that nothing is thrown.
  try {
    (void)result.qxlExpression();
    FAIL() << "a failure has no QXL text";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "There are compilation errors");
  }
}

// An empty list is replaced by one general error, so callers can read the front of errors() on
// every failure.
TEST(IsmeralCompilationResult, AFailureWithoutErrorsStillFails) {
  const IsmeralCompilationResult result = FailureIsmeralCompilationResult(std::vector<CompilationError>{});
  EXPECT_FALSE(result.success());
  ASSERT_EQ(result.errors().size(), 1u);
  EXPECT_EQ(result.errors()[0].message, u"The compilation failed without an error message.");
}

// A failure made from a bare text has no place in the script to point at.
TEST(IsmeralCompilationResult, AMessageFailureHasTheUnknownLocation) {
  const IsmeralCompilationResult result = FailureIsmeralCompilationResult(u"bad");
  ASSERT_EQ(result.errors().size(), 1u);
  EXPECT_EQ(result.errors()[0], (CompilationError{u"bad", TarnelLocation::unknown()}));
}

// Two parse errors of a two-line input, one at a place and one without.
struct TwoErrors {
  // Declared first because located takes its address, and members are initialised in the order of
  // their declaration.
  parser::SafeStringBasedParserInput input{u"a +\nb"};
  // Covers index 2 up to 3, the plus sign in "a +", just before the line break.
  TarnelLocation located{parser::location::Position::indexed(2, &input),
                         parser::location::Position::indexed(3, &input),
                         parser::ast::NameIdentifier::ANONYMOUS_NAME()};
  // The errors refer to both messages by pointer, so this struct has to outlive the results and
  // collectors that use them.
  parser::DefaultMessage first{u"MissingExpression", u"Missing expression",
                               parser::MessageCategory::ParsingPhaseCategory};
  parser::DefaultMessage second{u"InvalidSyntax", u"Invalid syntax",
                                parser::MessageCategory::ParsingPhaseCategory};
};

// The message text and the location are taken over one by one, and an error without a place stays
// without one.
TEST(IsmeralCompilationResult, AFailureOfThePipelineHasOneErrorPerRecordedErrorWithoutSnippet) {
  const TwoErrors two;
  const TarnelLocation& located = two.located;
  const IsmeralCompilationResult result =
      FailureIsmeralCompilationResult::fromErrors({{located, &two.first}, {TarnelLocation(), &two.second}});
  EXPECT_FALSE(result.success());
  EXPECT_EQ(result.errors(), (std::vector<CompilationError>{{u"Missing expression", located},
                                                            {u"Invalid syntax", TarnelLocation()}}));
}

TEST(IsmeralCompilationResult, AFailureOverACollectorReadsItsErrorsWhenAsked) {
  const TwoErrors two;
  const TarnelLocation& located = two.located;
  const parser::DefaultMessage warning(u"Dynamic", u"Dynamic access",
                                       parser::MessageCategory::ParsingPhaseCategory);
  parser::MessageCollector collector;
  // The warning stands between the two errors, so the check shows that it is skipped without
  // disturbing their order.
  collector.error(&two.first, located).warning(&warning, located).error(&two.second, TarnelLocation());
  const IsmeralCompilationResult result = FailureIsmeralCompilationResult::fromCollector(collector);
  EXPECT_FALSE(result.success());
  // The same errors as a failure made from the list at once; warnings are no errors.
  EXPECT_EQ(result.errors(), FailureIsmeralCompilationResult::fromErrors(collector.errorMessages()).errors());
  EXPECT_EQ(result.errors(), (std::vector<CompilationError>{{u"Missing expression", located},
                                                            {u"Invalid syntax", TarnelLocation()}}));
  // The first message is also available without going through the list.
  EXPECT_EQ(result.firstErrorMessage(), u"Missing expression");
  // The UTF-8 form refuses a failure in the same way as qxlExpression().
  try {
    (void)result.qxlUtf8();
    FAIL() << "a failure has no QXL text";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "There are compilation errors");
  }
}

// Runs each way of making a result through both forms of firstErrorMessage and checks that they
// agree with errors(). A success gives an empty text.
TEST(IsmeralCompilationResult, TheFirstErrorMessageIsTheFirstOfTheErrors) {
  const parser::DefaultMessage recorded(u"InvalidSyntax", u"Invalid syntax",
                                        parser::MessageCategory::ParsingPhaseCategory);
  // Both collectors are declared before the cases, whose results read them later.
  parser::MessageCollector collector;
  collector.error(&recorded, TarnelLocation());
  const parser::MessageCollector empty;
  struct Case {
    IsmeralCompilationResult result;
    const char16_t* first;
  };
  const Case cases[] = {
      {SuccessIsmeralCompilationResult(u"1"), u""},
      {FailureIsmeralCompilationResult(u"bad"), u"bad"},
      {FailureIsmeralCompilationResult({{u"first", TarnelLocation()}, {u"second", TarnelLocation()}}),
       u"first"},
      {FailureIsmeralCompilationResult(std::vector<CompilationError>{}),
       u"The compilation failed without an error message."},
      {FailureIsmeralCompilationResult::fromCollector(collector), u"Invalid syntax"},
      // A collector without errors still makes a failure, with the same text as an empty list.
      {FailureIsmeralCompilationResult::fromCollector(empty),
       u"The compilation failed without an error message."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.result.firstErrorMessage(), c.first);
    // Storage for a text that has to be made. It is fresh for each case and outlives the
    // comparison, since the returned view may point into it.
    utils::Text made;
    EXPECT_EQ(c.result.firstErrorMessage(made), c.first);
    // Success and an empty error list always go together; there is no failure with an empty list
    // and no success with errors.
    EXPECT_EQ(c.result.success(), c.result.errors().empty());
    // A success has no front element to look at.
    if (!c.result.success()) {
      EXPECT_EQ(c.result.errors().front().message, c.first);
    }
  }
}

// A text the result holds (the translator's failure, which can be as long as the script's header)
// is handed on where it is: nothing is made.
TEST(IsmeralCompilationResult, AHeldFirstErrorMessageIsReadWhereItIs) {
  const IsmeralCompilationResult result = FailureIsmeralCompilationResult(utils::Text(1000, u'x'));
  utils::Text made;
  // The view points into the result itself, so it is valid only while the result lives.
  const utils::TextView message = result.firstErrorMessage(made);
  EXPECT_EQ(message, utils::Text(1000, u'x'));
  EXPECT_TRUE(made.empty());
  // The same address on a second call shows that the held text is not copied.
  EXPECT_EQ(message.data(), result.firstErrorMessage(made).data());
}

// Made texts outlive the collector and its messages (AddressSanitizer sees any later read): the
// result then reads nothing of the request but its locations.
TEST(IsmeralCompilationResult, MadeTextsOutliveTheCollectorAndItsMessages) {
  using Texts = IsmeralCompilationResult::ErrorTexts;
  // Supplies the locations, whose input has to stay alive to the end. The messages under test are
  // separate heap objects, so that they can be destroyed early.
  const TwoErrors two;
  const std::vector<CompilationError> both{{u"Missing expression", two.located},
                                           {u"Invalid syntax", TarnelLocation()}};
  struct Case {
    Texts which;
    std::vector<CompilationError> errors;
  };
  // All keeps both errors. FirstOnly leaves a list of one, so the second error is no longer
  // available afterwards.
  for (const Case& c : {Case{Texts::All, both}, Case{Texts::FirstOnly, {both.front()}}}) {
    auto first = std::make_unique<parser::DefaultMessage>(u"MissingExpression", u"Missing expression",
                                                          parser::MessageCategory::ParsingPhaseCategory);
    auto second = std::make_unique<parser::DefaultMessage>(u"InvalidSyntax", u"Invalid syntax",
                                                           parser::MessageCategory::ParsingPhaseCategory);
    auto collector = std::make_unique<parser::MessageCollector>();
    collector->error(first.get(), two.located).error(second.get(), TarnelLocation());
    IsmeralCompilationResult result = FailureIsmeralCompilationResult::fromCollector(*collector);
    // Has to run while the collector and the messages still exist; it takes the texts out of them.
    result.makeTexts(c.which);
    // The collector goes before the messages it points to. From here on the checks can only use
    // what the result holds.
    collector.reset();
    first.reset();
    second.reset();
    EXPECT_FALSE(result.success());
    EXPECT_EQ(result.errors(), c.errors);
    EXPECT_EQ(result.firstErrorMessage(), u"Missing expression");
  }
  // Results that hold their texts already keep them.
  IsmeralCompilationResult given = FailureIsmeralCompilationResult(u"bad");
  // FirstOnly changes nothing here, as the result has just one error and already owns its text.
  given.makeTexts(IsmeralCompilationResult::ErrorTexts::FirstOnly);
  EXPECT_EQ(given.errors(), (std::vector<CompilationError>{{u"bad", TarnelLocation()}}));
  IsmeralCompilationResult success = SuccessIsmeralCompilationResult(u"1");
  // A success has no errors to make, and the call does not turn it into a failure.
  success.makeTexts(IsmeralCompilationResult::ErrorTexts::All);
  EXPECT_TRUE(success.success());
}

// The exception offers its message in UTF-16 through message() and in UTF-8 through what(). The
// letter U+00E9 is one unit in the first and the two bytes C3 A9 in the second.
TEST(CompilationException, CarriesItsMessageAlsoAsUtf8) {
  const CompilationException e(u"Function `f\u00E9` is not allowed.");
  EXPECT_EQ(e.message(), u"Function `f\u00E9` is not allowed.");
  EXPECT_STREQ(e.what(), "Function `f\xC3\xA9` is not allowed.");
}

} // namespace
} // namespace korvane::qxl
