// Operators, selectors, literals, strings, names, keys, objects, arrays and comments.
#include "PrinterTestSupport.h"

namespace korvane::codegen::test {
namespace {

using namespace grammar;

// Adds mark-setting helpers to PrinterFixture, whose builders make the trees by hand. Each test
// pairs a tree with its exact text and passes the table to expectPrints. The helpers return the
// node they mark, so they can be nested inside a larger tree.
class ExpressionPrinting : public PrinterFixture {
 protected:
  // Sets only a mark: the operator and operands stay those of the dotted form. A value selector on
  // a and "b" then reads a["b"], while an unmarked one on a and b reads a.b.
  BinaryOpNode* bracketed(BinaryOpNode* node) { return marked<marks::BracketSelectorAnnotation>(node); }
  // The optional keeps three situations apart: marked as !, marked as a word, and no mark at all.
  // The last two are expected to give the same text, not x.
  UnaryOpNode* negation(AstNode* operand, std::optional<marks::NotType> written) {
    auto* node = un(NotOpId, operand);
    if (written)
      marked<marks::BooleanNotTypeAnnotation>(node, *written);
    return node;
  }
  // An embedded expression of a string, written $(e) (enclosed) or $name.
  template <class T> T* embedded(T* node, bool enclosedExpression) {
    // The flag is stored even when it is false, and false is not the same as no mark: a name
    // marked false reads $b, while an expression with no mark is expected inside $( ).
    return marked<marks::InterpolationExpressionAnnotation>(node, enclosedExpression);
  }
};

// The operands are plain a and b throughout the table, so a difference between two rows can only
// come from the operator.
TEST_F(ExpressionPrinting, PrintsEveryBinaryOperator) {
  struct Op {
    const BinaryOpIdentifier* id;
    const char16_t* text;
  };
  // The dynamic and the range selector share the text a[b]. The printed form does not tell them
  // apart, so both need a row of their own to be covered.
  const Op ops[] = {
      {&GreaterOrEqualThanOpId, u"a >= b"},
      {&AdditionOpId, u"a + b"},
      {&SubtractionOpId, u"a - b"},
      {&DivisionOpId, u"a / b"},
      {&MultiplicationOpId, u"a * b"},
      {&LeftShiftOpId, u"a << b"},
      {&RightShiftOpId, u"a >> b"},
      {&DynamicSelectorOpId, u"a[b]"},
      {&EqOpId, u"a == b"},
      {&NotEqOpId, u"a != b"},
      {&GreaterThanOpId, u"a > b"},
      {&SchemaValueSelectorOpId, u"a.^b"},
      {&SimilarOpId, u"a ~= b"},
      {&RangeSelectorOpId, u"a[b]"},
      {&LessThanOpId, u"a < b"},
      {&LessOrEqualThanOpId, u"a <= b"},
      {&MetadataInjectorOpId, u"a <~ b"},
      {&ValueSelectorOpId, u"a.b"},
      {&AttributeValueSelectorOpId, u"a.@b"},
      {&MultiValueSelectorOpId, u"a.*b"},
      {&MultiAttributeValueSelectorOpId, u"a.*@b"},
      {&ObjectKeyValueSelectorOpId, u"a.&b"},
  };
  std::vector<PrintCase> cases;
  // Each row gets fresh operand nodes, and its label comes from the operator itself, which spares
  // the table a label column.
  for (const Op& op : ops)
    cases.push_back({u8(op.id->name()), bin(*op.id, ref(u"a"), ref(u"b")), op.text});
  // These two stand outside the table because their right operand is a type node, not a reference
  // as the loop builds.
  cases.push_back({"is", bin(IsOpId, ref(u"a"), type(u"String")), u"a is String"});
  cases.push_back({"as", bin(AsOpId, ref(u"a"), type(u"Number")), u"a as Number"});
  expectPrints(cases);
}

TEST_F(ExpressionPrinting, PrintsUnaryOperatorsAndSelectors) {
  // A filter's right operand is a whole function, but only its body may show: the parameter $ and
  // the arrow are left out and the body goes inside [?( )].
  auto* filter = lambda({param(u"$")},
                        bin(GreaterThanOpId, bin(ValueSelectorOpId, ref(u"$"), field(u"price")), num(u"10")));
  // Minus goes before its operand, the other selectors here after it. In the descendants case the
  // inner node already gives a.., so the value selector must add the name without another dot:
  // a..b, not a...b.
  expectPrints({
      {"minus", un(MinusOpId, ref(u"a")), u"-a"},
      {"all schema", un(AllSchemaSelectorOpId, ref(u"a")), u"a.^"},
      {"descendants", un(DescendantsSelectorOpId, ref(u"a")), u"a.."},
      {"all attributes", un(AllAttributesSelectorOpId, ref(u"a")), u"a.@"},
      {"namespace", un(NamespaceSelectorOpId, ref(u"a")), u"a.#"},
      {"not written !", negation(ref(u"x"), marks::NotType::Exclamation), u"!x"},
      {"not written as a word", negation(ref(u"x"), marks::NotType::Word), u"not x"},
      {"not without mark", negation(ref(u"x"), std::nullopt), u"not x"},
      {"bracket value selector", bracketed(bin(ValueSelectorOpId, ref(u"a"), str(u"b"))), u"a[\"b\"]"},
      {"bracket attribute selector", bracketed(bin(AttributeValueSelectorOpId, ref(u"a"), str(u"b"))),
       u"a[@\"b\"]"},
      {"bracket multi-value selector", bracketed(bin(MultiValueSelectorOpId, ref(u"a"), str(u"b"))),
       u"a[*\"b\"]"},
      {"descendants then name", bin(ValueSelectorOpId, un(DescendantsSelectorOpId, ref(u"a")), field(u"b")),
       u"a..b"},
      {"filter prints the body", bin(FilterSelectorOpId, ref(u"payload"), filter),
       u"payload[?($.price > 10)]"},
      {"null-safe chain", make<NullSafeNode>(bin(ValueSelectorOpId, ref(u"a"), field(u"b"))), u"a.b"},
      {"null-unsafe chain", make<NullUnSafeNode>(bin(ValueSelectorOpId, ref(u"a"), field(u"b"))), u"a.b!"},
      {"exists", make<ExistsSelectorNode>(bin(ValueSelectorOpId, ref(u"a"), field(u"b"))), u"a.b?"},
      {"and", make<AndNode>(ref(u"a"), ref(u"b")), u"a and b"},
      {"or", make<OrNode>(ref(u"a"), ref(u"b")), u"a or b"},
      {"default", make<DefaultNode>(ref(u"a"), num(u"1")), u"a default 1"},
  });
}

// The printer is expected to add no parentheses from the shape of the tree. Code that builds or
// rearranges nodes has to mark the ones that need them, or the text can read as a different
// expression.
TEST_F(ExpressionPrinting, ParenthesesComeOnlyFromMarks) {
  // Both trees mean (1 + 2) * 3, which is 9. Without the mark the text is 1 + 2 * 3, which under
  // the usual precedence reads as 7.
  expectPrints({
      {"tree shape alone", bin(MultiplicationOpId, bin(AdditionOpId, num(u"1"), num(u"2")), num(u"3")),
       u"1 + 2 * 3"},
      {"marked addition",
       bin(MultiplicationOpId, enclosed(bin(AdditionOpId, num(u"1"), num(u"2"))), num(u"3")), u"(1 + 2) * 3"},
  });
}

TEST_F(ExpressionPrinting, PrintsLiteralsAsWritten) {
  // Literal text is kept, so 1.50 does not shrink to 1.5. The regex text a/b+ gains a backslash
  // because a bare slash would end the literal, whereas a string already holds its escapes and
  // gets none. A quote of 0 means no quotes. The comment node yields nothing here, since comments
  // are written with the node that carries them.
  expectPrints({
      {"number", num(u"1.50"), u"1.50"},
      {"boolean", make<BooleanNode>(u"true"), u"true"},
      {"null", make<NullNode>(), u"null"},
      {"uri", make<UriNode>(u"http://a.org"), u"http://a.org"},
      {"regex escapes its slashes", make<RegexNode>(u"a/b+"), u"/a\\/b+/"},
      {"date time", make<DateTimeNode>(u"2021-03-04T10:15:30Z"), u"|2021-03-04T10:15:30Z|"},
      {"local date", make<LocalDateNode>(u"2021-03-04"), u"|2021-03-04|"},
      {"local date time", make<LocalDateTimeNode>(u"2021-03-04T10:15"), u"|2021-03-04T10:15|"},
      {"local time", make<LocalTimeNode>(u"10:15"), u"|10:15|"},
      {"time", make<TimeNode>(u"10:15Z"), u"|10:15Z|"},
      {"time zone", make<TimeZoneNode>(u"-03:00"), u"|-03:00|"},
      {"period", make<PeriodNode>(u"P1D"), u"|P1D|"},
      {"single-quoted string keeps its escapes", str(u"it\\'s", u'\''), u"'it\\'s'"},
      {"double-quoted string with \\n", str(u"a\\nb"), u"\"a\\nb\""},
      {"back-tick string", str(u"x", u'`'), u"`x`"},
      {"bare string", str(u"name", 0), u"name"},
      {"comment handed to generate", make<CommentNode>(u"x", CommentType::LineComment), u""},
  });
}

TEST_F(ExpressionPrinting, PrintsInterpolatedStrings) {
  // Pieces are built with quote 0 because the quotes belong to the whole string; a piece with its
  // own would put them in the middle of the text.
  auto text = [&](const char16_t* t) { return str(t, 0); };
  // Without a quote the node stays unmarked, and the expected text then falls back to double
  // quotes.
  auto interpolated = [&](NodeList parts, std::optional<char16_t> quote) {
    auto* node = make<StringInterpolationNode>(std::move(parts));
    if (quote)
      marked<marks::QuotedStringAnnotation>(node, *quote);
    return node;
  };
  // The names $ and $$ already start with the sign, so none is added: together they give $$$,
  // where a prefix on each would give five signs. The addition carries no mark and is therefore
  // enclosed, as $(a + 1).
  expectPrints({
      {"enclosed expression", interpolated({text(u"a"), embedded(ref(u"b"), true), text(u"c")}, u'"'),
       u"\"a$(b)c\""},
      {"bare name", interpolated({text(u"a"), embedded(ref(u"b"), false)}, u'\''), u"'a$b'"},
      {"implicit parameters stay bare",
       interpolated({embedded(ref(u"$"), false), embedded(ref(u"$$"), false)}, u'"'), u"\"$$$\""},
      {"expression without mark", interpolated({bin(AdditionOpId, ref(u"a"), num(u"1"))}, u'`'),
       u"`$(a + 1)`"},
      {"no quote mark", interpolated({text(u"x"), embedded(ref(u"y"), true)}, std::nullopt), u"\"x$(y)\""},
  });
}

TEST_F(ExpressionPrinting, PrintsNamesKeysAndMembers) {
  // This one node is used by three cases below, and the key's attributes sit in a tree with it, so
  // the table relies on printing leaving nodes unchanged.
  auto* ns = make<NamespaceNode>(name(u"xs"));
  // The third argument is the condition. Null gives the plain id: 1, while a reference wraps the
  // pair, as in (x: 2) if (c).
  auto* attributes = make<AttributesNode>(NodeList{
      make<NameValuePairNode>(field(u"id"), num(u"1"), nullptr),
      make<NameValuePairNode>(field(u"x"), num(u"2"), ref(u"c")),
  });
  // The loader is held beside the name, not cut from it, so zr appears twice in the text: once
  // before the exclamation mark and once as the first segment.
  auto* loaderName = make<NameIdentifier>(u"zr::Core::f", utils::Text(u"zr"));
  // A key ends with its own colon and blank, so a pair only appends the value: "a: " and 1 make a:
  // 1. In a full key the order is namespace, name, attributes, colon. The parentheses of (n) and
  // (k) come from the enclosed expression.
  expectPrints({
      {"qualified name with loader", loaderName, u"zr!zr::Core::f"},
      {"reference", ref(u"a::b"), u"a::b"},
      {"namespace prefix", ns, u"xs"},
      {"namespaced name", make<NameNode>(str(u"a", 0), ns), u"xs#a"},
      {"dynamic name", make<DynamicNameNode>(enclosed(ref(u"n"))), u"(n)"},
      {"key", make<KeyNode>(str(u"a", 0), ns, attributes), u"xs#a @(id: 1, (x: 2) if (c)): "},
      {"dynamic key", make<DynamicKeyNode>(enclosed(ref(u"k")), nullptr), u"(k): "},
      {"pair", pair(u"a", num(u"1")), u"a: 1"},
      {"conditional pair", make<KeyValuePairNode>(key(u"a"), num(u"1"), ref(u"c")), u"(a: 1) if (c)"},
      {"conditional element", make<ConditionalNode>(num(u"1"), ref(u"c")), u"(1) if (c)"},
      {"head-tail array", make<HeadTailArrayNode>(num(u"1"), ref(u"t")), u"[1 ~ t]"},
      {"head-tail object", make<HeadTailObjectNode>(key(u"k"), ref(u"v"), ref(u"t")), u"{k: v ~ t}"},
  });
}

TEST_F(ExpressionPrinting, PrintsObjectsOneMemberPerLine) {
  // The constructor takes the value first, then the condition, then the else branch, so this reads
  // if (c) 1 else 2.
  auto* conditional = make<IfNode>(num(u"1"), ref(u"c"), num(u"2"));
  // The mark drops the braces but keeps the line breaks and the indent that go with them.
  auto* single = marked<marks::SingleKeyValuePairNodeAnnotation>(object({pair(u"a", num(u"1"))}));
  // Each level indents by two blanks, and a comma stands between members, not after the last. When
  // the value moves to the next line, the blank that ends the key stays behind, hence "a: " before
  // the break.
  expectPrints({
      {"empty", object({}), u"{}"},
      {"members", object({pair(u"a", num(u"1")), pair(u"b", object({pair(u"c", num(u"2"))}))}),
       u"{\n  a: 1,\n  b: {\n    c: 2\n  }\n}"},
      {"conditional value on the next line", object({pair(u"a", conditional)}),
       u"{\n  a: \n    if (c)\n      1\n    else\n      2\n}"},
      {"brace-less single pair", single, u"\n  a: 1\n"},
      {"object expansion", object({enclosed(ref(u"o"))}), u"{\n  (o)\n}"},
  });
}

TEST_F(ExpressionPrinting, PrintsArraysOnOneLineOrOneElementPerLine) {
  // The mark takes a source location, but the expected text shows just the comma and nothing of
  // the position.
  auto* trailing = marked<marks::TrailingCommaAnnotation>(array({num(u"1"), num(u"2")}), *loc(0, 1));
  // The first element settles the layout: [1, a] stays on one line although a is no literal, while
  // a in front opens the array up. The nested case opens at both levels, because the outer array
  // starts with an array.
  expectPrints({
      {"empty", array({}), u"[]"},
      {"literals first", array({num(u"1"), num(u"2"), num(u"3")}), u"[1, 2, 3]"},
      {"literal first then others", array({num(u"1"), ref(u"a")}), u"[1, a]"},
      {"expression first", array({ref(u"a"), ref(u"b")}), u"[\n  a,\n  b\n]"},
      {"trailing comma", trailing, u"[1, 2,]"},
      {"nested", array({array({ref(u"a")})}), u"[\n  [\n    a\n  ]\n]"},
  });
}

TEST_F(ExpressionPrinting, PrintsCommentsOfEachKind) {
  // The comments stand before the node that carries them (x at 50..51).
  auto withComment = [&](CommentNode* c) {
    // The comments built below end at 9 or 40, before x starts at 50. A new x is made per call,
    // since adding a comment changes the node and a shared one would collect them all.
    auto* x = located(ref(u"x"), 50, 51);
    x->addComment(c);
    return x;
  };
  // Mixes two kinds of line break. The carriage return and line feed pair must count as one break,
  // or an empty line would appear after first, and the form feed must count as a break too.
  auto* docInArray = withComment(comment(u"first\r\nsecond\fthird", CommentType::DocComment, 10, 40));
  // The block text loses its outer blanks and gets one on each side. In the documentation case the
  // second line shows two blanks after the star: the one the printer adds and the one the line
  // had.
  expectPrints({
      {"block", withComment(comment(u"   x   ", CommentType::BlockComment, 0, 9)), u"/* x */\nx"},
      {"line", withComment(comment(u" note", CommentType::LineComment, 0, 9)), u"// note\nx"},
      // Only the whole text is trimmed: a line keeps its own leading blanks.
      {"documentation", withComment(comment(u" two\n lines ", CommentType::DocComment, 0, 9)),
       u"/**\n* two\n*  lines\n**/\nx"},
      // At the start of an indented line the opening stays at column 0, the other lines indent.
      {"documentation indented", array({docInArray}),
       u"[\n/**\n  * first\n  * second\n  * third\n  **/\n  x\n]"},
  });
}

} // namespace
} // namespace korvane::codegen::test
