// The message contract: equality of value records and of generic messages, text forms, and the
// rendering of types inside message texts.
#include "MessageTestSupport.h"
#include "TestSupport.h"
#include "parser/ModuleMessages.h"
#include "parser/ParsingMessages.h"
#include "parser/SafeStringBasedParserInput.h"
#include "parser/ScopeMessages.h"
#include "parser/StreamingReasons.h"

namespace korvane::parser {
namespace {

using ast::NameIdentifier;
using location::Position;
using location::TarnelLocation;
using Shape = MessageTypeSupport::Shape;

TEST(MessageEquality, ValueRecordsCompareClassAndFields) {
  NameIdentifier plain(u"x::Missing"), loaded(u"x::Missing", u"java"), samePlain(u"x::Missing");
  SafeStringBasedParserInput in(u"a + a"), sameText(u"a + a");
  const TarnelLocation l1(Position::indexed(0, &in), Position::indexed(1, &in),
                          NameIdentifier::ANONYMOUS_NAME());
  const TarnelLocation l1again(Position::indexed(0, &sameText), Position::indexed(1, &sameText),
                               NameIdentifier::ANONYMOUS_NAME());
  const TarnelLocation l2(Position::indexed(4, &in), Position::indexed(5, &in),
                          NameIdentifier::ANONYMOUS_NAME());

  struct Case {
    const Message& a;
    const Message& b;
    bool equal;
  };
  const DuplicatedVariableMessage dupA(u"a"), dupA2(u"a"), dupB(u"b");
  const ArrayFunctionInjectionNotPossible arrayMap(u"map");
  const FunctionInjectionNotPossible functionMap(u"map");
  const UnableToResolveModule plainModule(&plain), loadedModule(&loaded), samePlainModule(&samePlain);
  const DynamicAccess access1, access2;
  const InterpolationInTypeSelector interpolation1, interpolation2;
  const NegativeIndexAccess minusOne(u"-1"), minusOneAgain(u"-1"), minusTwo(u"-2");
  const NameIdentifier x(u"x");
  const VariableReferencedMoreThanOnce twice(&x, {l1, l2}), twiceAgain(&x, {l1again, l2}),
      twiceReversed(&x, {l2, l1});
  // The same reasons kept as the read nodes: their locations are made when compared.
  NameIdentifier read1(u"a"), read2(u"a");
  read1.setLocation(&l1);
  read2.setLocation(&l2);
  const ast::AstNode* reads[] = {&read1, &read2};
  const ast::AstNode* readsReversed[] = {&read2, &read1};
  const VariableReferencedMoreThanOnce twiceAtNodes(&x, std::span<const ast::AstNode*const>(reads)),
      twiceAtNodesReversed(&x, std::span<const ast::AstNode*const>(readsReversed));
  const VariableReferencedInOtherScope inLiteral(&x, {l1}),
      inLiteralAtNode(&x, std::span<const ast::AstNode*const>(reads, 1));
  const InvalidTypeParameterCall call(u"T", 1, 2), swapped(u"T", 2, 1);
  const DeprecatedFeature none(&x, u"1", std::nullopt), blank(&x, u"1", u" ");
  const DynamicAccess reason;
  const ParameterIsNotStreamCapable p1(&x, {{l1, &reason}}), p2(&x, {{l1again, &access1}}),
      p3(&x, {{l2, &reason}});

  const Case cases[] = {
      {dupA, dupA2, true},
      {dupA, dupB, false},
      // the same field values in two classes
      {arrayMap, functionMap, false},
      // names compare over name and loader, though they print alike
      {plainModule, loadedModule, false},
      {plainModule, samePlainModule, true},
      // classes without fields: all values equal
      {access1, access2, true},
      {interpolation1, interpolation2, true},
      {access1, interpolation1, false},
      {minusOne, minusOneAgain, true},
      {minusOne, minusTwo, false},
      // locations compare by position and resource, element by element
      {twice, twiceAgain, true},
      {twice, twiceReversed, false},
      {twice, twiceAtNodes, true},
      {twiceAgain, twiceAtNodes, true},
      {twice, twiceAtNodesReversed, false},
      {inLiteral, inLiteralAtNode, true},
      {call, swapped, false},
      // an optional field that is absent differs from one holding blanks, though the texts agree
      {none, blank, false},
      // reasons: (location, message) pairs, messages by their own equality
      {p1, p2, true},
      {p1, p3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(korvane::test::u8(c.a.toString() + u" vs " + c.b.toString()));
    EXPECT_EQ(c.a.equals(c.b), c.equal);
    EXPECT_EQ(c.b.equals(c.a), c.equal);
    if (c.equal) {
      EXPECT_EQ(c.a.hash(), c.b.hash());
    }
  }
  EXPECT_EQ(none.message(), blank.message());
  EXPECT_EQ(twice.message(), twiceAtNodes.message());
  EXPECT_EQ(inLiteral.message(), inLiteralAtNode.message());
}

TEST(MessageEquality, DefaultMessagesAreEqualOnlyToThemselves) {
  const DefaultMessage a(u"MissingToken", u"Missing Else", MessageCategory::ParsingPhaseCategory);
  const DefaultMessage b(u"MissingToken", u"Missing Else", MessageCategory::ParsingPhaseCategory);
  EXPECT_TRUE(a.equals(a));
  EXPECT_FALSE(a.equals(b));
  EXPECT_EQ(a.message(), b.message());
}

TEST(MessageText, TextFormIsClassAndFields) {
  const NameIdentifier x(u"x", u"java");
  const DynamicAccess reason;
  const struct {
    utils::Text actual;
    utils::Text expected;
  } cases[] = {
      {DuplicatedNamespaceMessage(u"ns0").toString(), u"DuplicatedNamespaceMessage(ns0)"},
      {DynamicAccess().toString(), u"DynamicAccess()"},
      {InvalidTypeParameterCall(u"T", 1, 2).toString(), u"InvalidTypeParameterCall(T,1,2)"},
      {InvalidDirectiveInDoBlock({u"var", u"fun"}, u"input").toString(),
       u"InvalidDirectiveInDoBlock(List(var,fun),input)"},
      {DeprecatedFeature(&x, u"2.4", std::nullopt).toString(), u"DeprecatedFeature(x,2.4,None)"},
      {DeprecatedFeature(&x, u"2.4", u"y").toString(), u"DeprecatedFeature(x,2.4,Some(y))"},
      {ParameterIsNotStreamCapable(&x, {{TarnelLocation::unknown(), &reason}}).toString(),
       u"ParameterIsNotStreamCapable(x,List((" + TarnelLocation::unknown().toString() +
           u",DynamicAccess())))"},
      {DefaultMessage(u"InvalidRegex", u"Invalid Regex: x", MessageCategory::CanonicalPhaseCategory)
           .toString(),
       u"DefaultMessage(InvalidRegex,Invalid Regex: x,CanonicalPhaseCategory)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(korvane::test::u8(c.actual), korvane::test::u8(c.expected));
}

TEST(MessageTypes, TypesInsideTexts) {
  fake::ScopedFakeTypes types;
  const utils::Text text43(43, u'a');
  const utils::Text text44 = utils::Text(20, u'b') + u"cccc" + utils::Text(20, u'd');
  const utils::Text cut44 = utils::Text(20, u'b') + u"..." + utils::Text(20, u'd');
  const utils::Text member23 = utils::Text(23, u'm');
  const utils::Text member24 = utils::Text(12, u'p') + utils::Text(12, u'q');

  const ts::TarnelType* fn = types.function(u"(a: String) -> String\n  where a <: Any");
  const ts::TarnelType* param = types.type(u"T\nbound", Shape::TypeParameter);

  struct Case {
    const ts::TarnelType* type;
    utils::TextView prefix, suffix;
    utils::Text expected;
  };
  const Case cases[] = {
      // function types: bare, whole, line breaks kept, whatever the quotes
      {fn, u"`", u"`", u"(a: String) -> String\n  where a <: Any"},
      // other types: on one line, shortened at 40 (whole up to 43 units)
      {types.type(text43), u"`", u"`", u"`" + text43 + u"`"},
      {types.type(text44), u"`", u"`", u"`" + cut44 + u"`"},
      {types.type(u"{\n  a: String,\r\n  b: Number\n}"), u"<", u">", u"<{   a: String,\r   b: Number }>"},
      // type parameters: whole, line breaks kept
      {param, u"`", u"`", u"`T\nbound`"},
      // an intersection shares the forty units among its members, quoted once
      {types.intersection({types.type(member23), types.type(member24)}), u"`", u"`",
       u"`" + member23 + u" & " + utils::Text(10, u'p') + u"..." + utils::Text(10, u'q') + u"`"},
      // a function member shows bare, flattened and shortened like any member
      {types.intersection({fn, types.type(u"String")}), u"", u"", u"(a: String...e a <: Any & String"},
      // five members: width 8, so up to 11 units whole
      {types.intersection({types.type(u"Aaaaaaaaaaa"), types.type(u"Bbbbbbbbbbbb"), types.type(u"C"),
                           types.type(u"D"), types.type(u"E")}),
       u"`", u"`", u"`Aaaaaaaaaaa & Bbbb...bbbb & C & D & E`"},
      {nullptr, u"`", u"`", u"``"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(korvane::test::u8(Message::typeToString(c.type, c.prefix, c.suffix)),
              korvane::test::u8(c.expected));
  }
  EXPECT_EQ(Message::typeToString(types.type(u"String")), u"`String`");
}

TEST(MessageTypes, ManyMembersStillRender) {
  // Forty units among eleven or more members would fall below the narrowest width that shortening
  // accepts; members then keep that narrowest width (4) instead of failing.
  fake::ScopedFakeTypes types;
  std::vector<const ts::TarnelType*> members;
  for (int i = 0; i < 12; ++i)
    members.push_back(types.type(u"Member" + utils::toText(i)));
  utils::Text expected = u"`";
  for (int i = 0; i < 12; ++i) {
    if (i > 0)
      expected += u" & ";
    expected += i < 10 ? u"Member" + utils::toText(i) : u"Me..." + utils::toText(i);
  }
  expected += u"`";
  EXPECT_EQ(korvane::test::u8(Message::typeToString(types.intersection(members))),
            korvane::test::u8(expected));
  EXPECT_EQ(Message::typeToString(types.intersection({})), u"``");
}

TEST(MessageTypes, TypeFieldsCompareThroughTheTypeModel) {
  fake::ScopedFakeTypes types;
  const IncorrectTypeForTypeSelection a(types.type(u"String")), b(types.type(u"String")),
      c(types.type(u"Number"));
  EXPECT_TRUE(a.equals(b));
  EXPECT_EQ(a.hash(), b.hash());
  EXPECT_FALSE(a.equals(c));
  EXPECT_EQ(a.toString(), u"IncorrectTypeForTypeSelection(String)");
}

} // namespace
} // namespace korvane::parser
