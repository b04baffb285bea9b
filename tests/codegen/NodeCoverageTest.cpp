// Every node class of the tree, handed to the printer on its own: it prints its text, or, for the
// classes only ever printed through their parents' fields, fails naming the node.
#include "PrinterTestSupport.h"
#include "parser/NameIdentifierErrors.h"
#include "parser/ast/functions/MissingFunctionParameter.h"
#include "parser/ast/header/directives/ErrorDirectiveNode.h"
#include "parser/ast/structure/schema/MissingSchemaNode.h"

namespace korvane::codegen::test {
namespace {

using namespace grammar;

// A node of the kind and its text; no text where printing must fail.
struct Sample {
  AstNode* node;
  // An absent text and an empty one differ: absent means printing must throw, empty means printing
  // must succeed and write nothing.
  std::optional<utils::Text> text;
};

// Makes one small tree per node kind and checks what the printer does when that node is the root.
// The members up to sample() build children that several samples share; sample() picks the tree
// and its expected text, and the test at the end runs it over the list of kinds.
class NodeCoverage : public PrinterFixture {
 protected:
  // Its name shows when an import directive holds it, as in import m::M, but the element printed
  // alone is expected to give an empty text.
  ImportedElement* element(const char16_t* text) { return make<ImportedElement>(name(text), nullptr); }
  // Gives the line %zr 2.0. The document and header samples reuse it, so the same line has to
  // appear at the top of their texts.
  VersionDirective* version() {
    return make<VersionDirective>(make<VersionMajor>(u"2"), make<VersionMinor>(u"0"), CodeAnnotations{});
  }
  DirectiveOption* option() { return make<DirectiveOption>(make<DirectiveOptionName>(u"a"), num(u"1")); }
  // A function without parameters whose body is 1. In a directive the parameter list moves behind
  // the name and the arrow disappears: fun f() = with the body on the next line.
  FunctionDirectiveNode* fun() {
    return make<FunctionDirectiveNode>(name(u"f"), lambda({}, num(u"1")), CodeAnnotations{});
  }
  // Both names are the implicit ones and nothing is forced or conditional, so the text is the
  // shortest form, case .a -> 1.
  UpdateExpressionNode* updateCase() {
    return make<UpdateExpressionNode>(NameIdentifier::dollar(arena), NameIdentifier::dollarDollar(arena),
                                      make<FieldNameUpdateSelectorNode>(field(u"a")), false, nullptr,
                                      num(u"1"));
  }
  // Fails when printed directly, as does the list around it: the text of annotation arguments is
  // written by the node that owns the annotation.
  AnnotationArgumentNode* argument() { return make<AnnotationArgumentNode>(name(u"x"), num(u"1")); }
  AnnotationParameterNode* annotationParameter() {
    return make<AnnotationParameterNode>(name(u"x"), type(u"String"), nullptr);
  }

  // Returns a tree whose root is of the given kind, with its expected text. Only the nodes of the
  // chosen case are built, apart from the shared implicit name. The root must be the kind itself
  // and not a parent that contains it, because the test compares the two before printing.
  Sample sample(Kind kind) {
    // A readable name for the absent text; it converts to an empty optional in the returned
    // Sample.
    const std::nullopt_t fails = std::nullopt;
    // Declared ahead of the switch because C++ does not allow a jump to a later case label past an
    // initialised variable in the same scope.
    auto* dollar = NameIdentifier::dollar(arena);
    // There is no default label, so a compiler with switch warnings on can report a kind that has
    // no case. One that slips through still reaches the failure after the switch.
    switch (kind) {
    case Kind::NameIdentifier:
      return {name(u"a"), u"a"};
    case Kind::CommentNode:
      // Empty although the comment has text: a comment is written together with the node it is
      // attached to, not as a node of its own.
      return {make<CommentNode>(u"c", CommentType::LineComment), u""};
    case Kind::UndefinedExpressionNode:
      return {make<UndefinedExpressionNode>(), u"???"};
    case Kind::AnnotationNode:
      // Annotations appear only as part of what they annotate, such as a function parameter, so a
      // lone one has to throw.
      return {make<AnnotationNode>(name(u"A")), fails};
    case Kind::AnnotationArgumentsNode:
      return {make<AnnotationArgumentsNode>(std::vector<AnnotationArgumentNode*>{argument()}), fails};
    case Kind::AnnotationArgumentNode:
      return {argument(), fails};
    case Kind::BinaryOpNode:
      return {bin(AdditionOpId, ref(u"a"), ref(u"b")), u"a + b"};
    case Kind::UnaryOpNode:
      return {un(MinusOpId, ref(u"a")), u"-a"};
    case Kind::AndNode:
      return {make<AndNode>(ref(u"a"), ref(u"b")), u"a and b"};
    case Kind::OrNode:
      return {make<OrNode>(ref(u"a"), ref(u"b")), u"a or b"};
    case Kind::DefaultNode:
      return {make<DefaultNode>(ref(u"a"), ref(u"b")), u"a default b"};
    case Kind::IfNode:
      return {make<IfNode>(num(u"1"), ref(u"c"), num(u"2")), u"if (c)\n  1\nelse\n  2"};
    case Kind::UnlessNode:
      // The empty line after the condition is part of the expected text; the if sample above has
      // none.
      return {make<UnlessNode>(num(u"1"), ref(u"c"), num(u"2")), u"unless (c)\n\n  1\nelse\n  2"};
    case Kind::NullSafeNode:
      return {make<NullSafeNode>(bin(ValueSelectorOpId, ref(u"a"), field(u"b"))), u"a.b"};
    case Kind::NullUnSafeNode:
      return {make<NullUnSafeNode>(bin(ValueSelectorOpId, ref(u"a"), field(u"b"))), u"a.b!"};
    case Kind::ExistsSelectorNode:
      return {make<ExistsSelectorNode>(bin(ValueSelectorOpId, ref(u"a"), field(u"b"))), u"a.b?"};
    case Kind::VariableReferenceNode:
      return {ref(u"a"), u"a"};
    case Kind::FunctionNode:
      return {lambda({param(u"x")}, ref(u"x")), u"(x) -> x"};
    case Kind::FunctionParameters:
      return {params({param(u"x"), param(u"y")}), u"(x, y)"};
    case Kind::FunctionParameter:
      return {param(u"x", type(u"String")), u"x: String"};
    case Kind::FunctionCallNode:
      return {call(ref(u"f"), {ref(u"a")}), u"f(a)"};
    case Kind::FunctionCallParametersNode:
      return {make<FunctionCallParametersNode>(NodeList{ref(u"a"), ref(u"b")}), u"(a, b)"};
    case Kind::OverloadedFunctionNode:
      // The function inside is not printed either, so the whole sample yields an empty text, not
      // an error.
      return {make<OverloadedFunctionNode>(NodeList{fun()}), u""};
    case Kind::DoBlockNode:
      return {make<DoBlockNode>(HeaderNode::emptyHeader(arena), num(u"1")), u"do {\n  1\n}"};
    case Kind::UsingNode:
      // With no assignments the parentheses remain: using () and then the body on its own line.
      return {
          make<UsingNode>(make<UsingVariableAssignments>(std::vector<UsingVariableAssignment*>{}), num(u"1")),
          u"using ()\n  1"};
    case Kind::UsingVariableAssignments:
      // The list writes its assignments itself, from their names and values. That is why it has a
      // text while a single assignment, in the next sample, has none.
      return {make<UsingVariableAssignments>(std::vector<UsingVariableAssignment*>{
                  make<UsingVariableAssignment>(name(u"a"), num(u"1"))}),
              u"(a = 1)"};
    case Kind::UsingVariableAssignment:
      return {make<UsingVariableAssignment>(name(u"a"), num(u"1")), fails};
    case Kind::UpdateNode:
      // The line break after the closing brace comes from the list of cases: the next sample, the
      // list alone, ends with the same one.
      return {make<UpdateNode>(ref(u"x"),
                               make<UpdateExpressionsNode>(std::vector<UpdateExpressionNode*>{updateCase()})),
              u"x update {\n  case .a -> 1\n}\n"};
    case Kind::UpdateExpressionsNode:
      return {make<UpdateExpressionsNode>(std::vector<UpdateExpressionNode*>{updateCase()}),
              u"{\n  case .a -> 1\n}\n"};
    case Kind::UpdateExpressionNode:
      return {updateCase(), u"case .a -> 1"};
    case Kind::FieldNameUpdateSelectorNode:
      return {make<FieldNameUpdateSelectorNode>(field(u"a")), u".a"};
    case Kind::MultiFieldNameUpdateSelectorNode:
      return {make<MultiFieldNameUpdateSelectorNode>(field(u"a")), u".*a"};
    case Kind::AttributeNameUpdateSelectorNode:
      return {make<AttributeNameUpdateSelectorNode>(field(u"a")), u".@a"};
    case Kind::ArrayIndexUpdateSelectorNode:
      return {make<ArrayIndexUpdateSelectorNode>(num(u"0")), u"[0]"};
    case Kind::PatternMatcherNode:
      // The text is the value, the word match and then what the list of patterns prints, with else
      // as the sole line inside the braces.
      return {make<PatternMatcherNode>(ref(u"x"),
                                       make<PatternExpressionsNode>(std::vector<PatternExpressionNode*>{
                                           make<DefaultPatternNode>(num(u"0"), dollar)})),
              u"x match {\n  else -> 0\n}"};
    case Kind::PatternExpressionsNode:
      // Two patterns show where the word case comes from: the list puts it before [] but not
      // before else, and the pattern samples below start without it.
      return {make<PatternExpressionsNode>(std::vector<PatternExpressionNode*>{
                  make<EmptyArrayPatternNode>(num(u"1")), make<DefaultPatternNode>(num(u"0"), dollar)}),
              u"{\n  case [] -> 1\n  else -> 0\n}"};
    case Kind::RegexPatternNode:
      return {make<RegexPatternNode>(make<RegexNode>(u"a"), dollar, num(u"1")), u"matches /a/ -> 1"};
    case Kind::TypePatternNode:
      return {make<TypePatternNode>(type(u"String"), dollar, num(u"1")), u"is String -> 1"};
    case Kind::LiteralPatternNode:
      return {make<LiteralPatternNode>(num(u"1"), dollar, num(u"2")), u"1 -> 2"};
    case Kind::ExpressionPatternNode:
      return {make<ExpressionPatternNode>(ref(u"c"), name(u"x"), num(u"1")), u"x if c -> 1"};
    case Kind::DeconstructArrayPatternNode:
      return {make<DeconstructArrayPatternNode>(name(u"h"), name(u"t"), ref(u"h")), u"[h ~ t] -> h"};
    case Kind::DeconstructObjectPatternNode:
      return {make<DeconstructObjectPatternNode>(name(u"k"), name(u"v"), name(u"t"), ref(u"v")),
              u"{k: v ~ t} -> v"};
    case Kind::DefaultPatternNode:
      return {make<DefaultPatternNode>(num(u"0"), dollar), u"else -> 0"};
    case Kind::EmptyArrayPatternNode:
      return {make<EmptyArrayPatternNode>(num(u"1")), u"[] -> 1"};
    case Kind::EmptyObjectPatternNode:
      return {make<EmptyObjectPatternNode>(num(u"1")), u"{} -> 1"};
    case Kind::DocumentNode:
      // The header ends with the --- line and its break, so the body starts in the first column.
      // Nothing follows the body, not even a line break.
      return {make<DocumentNode>(header({version()}), num(u"1")), u"%zr 2.0\n---\n1"};
    case Kind::ObjectNode:
      return {object({pair(u"a", num(u"1"))}), u"{\n  a: 1\n}"};
    case Kind::KeyValuePairNode:
      return {pair(u"a", num(u"1")), u"a: 1"};
    case Kind::HeadTailObjectNode:
      return {make<HeadTailObjectNode>(key(u"k"), ref(u"v"), ref(u"t")), u"{k: v ~ t}"};
    case Kind::ArrayNode:
      return {array({num(u"1"), num(u"2")}), u"[1, 2]"};
    case Kind::ConditionalNode:
      return {make<ConditionalNode>(num(u"1"), ref(u"c")), u"(1) if (c)"};
    case Kind::HeadTailArrayNode:
      return {make<HeadTailArrayNode>(ref(u"h"), ref(u"t")), u"[h ~ t]"};
    case Kind::KeyNode:
      // The colon and the blank after it belong to the key, so a pair only has to add its value.
      return {key(u"a"), u"a: "};
    case Kind::DynamicKeyNode:
      return {make<DynamicKeyNode>(enclosed(ref(u"k")), nullptr), u"(k): "};
    case Kind::NameNode:
      return {field(u"a"), u"a"};
    case Kind::DynamicNameNode:
      return {make<DynamicNameNode>(enclosed(ref(u"n"))), u"(n)"};
    case Kind::NameValuePairNode:
      return {make<NameValuePairNode>(field(u"a"), num(u"1"), nullptr), u"a: 1"};
    case Kind::AttributesNode:
      // The leading blank is part of the text: a key can put the attributes straight after its
      // name, and they still stand apart.
      return {make<AttributesNode>(NodeList{make<NameValuePairNode>(field(u"a"), num(u"1"), nullptr)}),
              u" @(a: 1)"};
    case Kind::NamespaceNode:
      return {make<NamespaceNode>(name(u"xs")), u"xs"};
    case Kind::NumberNode:
      return {num(u"1e3"), u"1e3"};
    case Kind::BooleanNode:
      return {make<BooleanNode>(u"false"), u"false"};
    case Kind::NullNode:
      return {make<NullNode>(), u"null"};
    case Kind::RegexNode:
      // The content is a single slash, the one character that needs escaping here. The result has
      // four characters: opening slash, backslash, slash, closing slash.
      return {make<RegexNode>(u"/"), u"/\\//"};
    case Kind::UriNode:
      return {make<UriNode>(u"urn:a"), u"urn:a"};
    case Kind::DateTimeNode:
      return {make<DateTimeNode>(u"2020-01-01T00:00:00Z"), u"|2020-01-01T00:00:00Z|"};
    case Kind::LocalDateNode:
      return {make<LocalDateNode>(u"2020-01-01"), u"|2020-01-01|"};
    case Kind::LocalDateTimeNode:
      return {make<LocalDateTimeNode>(u"2020-01-01T00:00:00"), u"|2020-01-01T00:00:00|"};
    case Kind::LocalTimeNode:
      return {make<LocalTimeNode>(u"00:00:00"), u"|00:00:00|"};
    case Kind::TimeNode:
      return {make<TimeNode>(u"00:00:00Z"), u"|00:00:00Z|"};
    case Kind::TimeZoneNode:
      return {make<TimeZoneNode>(u"Z"), u"|Z|"};
    case Kind::PeriodNode:
      return {make<PeriodNode>(u"PT1H"), u"|PT1H|"};
    case Kind::StringNode:
      return {str(u"s"), u"\"s\""};
    case Kind::StringInterpolationNode:
      // Neither the string nor the reference carries a mark, so this shows both fallbacks: double
      // quotes, and $( ) around the expression.
      return {make<StringInterpolationNode>(NodeList{str(u"a", 0), ref(u"b")}), u"\"a$(b)\""};
    case Kind::SchemaNode:
      // A schema stays on one line, unlike an object, which puts each member on its own.
      return {schema({schemaProperty(u"a", num(u"1")), schemaProperty(u"b", num(u"2"))}), u"{a: 1, b: 2}"};
    case Kind::SchemaPropertyNode:
      return {schemaProperty(u"a", num(u"1")), u"a: 1"};
    case Kind::HeaderNode:
      // Even with one directive the header closes with the --- line; the directive's own text, in
      // the next sample, stops before it.
      return {header({version()}), u"%zr 2.0\n---\n"};
    case Kind::VersionDirective:
      return {version(), u"%zr 2.0\n"};
    case Kind::VersionMajor:
      return {make<VersionMajor>(u"2"), u"2"};
    case Kind::VersionMinor:
      return {make<VersionMinor>(u"1"), u"1"};
    case Kind::ImportDirective:
      // With an empty list of elements the directive names only the module.
      return {make<ImportDirective>(element(u"m::M"), make<ImportedElements>(std::vector<ImportedElement*>{}),
                                    CodeAnnotations{}),
              u"import m::M\n"};
    case Kind::ImportedElements:
      // The list throws while the single element below it prints an empty text, so the two must
      // not be given the same expectation.
      return {make<ImportedElements>(std::vector<ImportedElement*>{element(u"a")}), fails};
    case Kind::ImportedElement:
      return {element(u"a"), u""};
    case Kind::NamespaceDirective:
      return {make<NamespaceDirective>(name(u"xs"), make<UriNode>(u"urn:x"), CodeAnnotations{}),
              u"ns xs urn:x\n"};
    case Kind::ErrorDirectiveNode:
      // The placeholder child adds nothing, and the directive writes no keyword and no line break
      // of its own.
      return {make<ErrorDirectiveNode>(NodeList{make<MissingVersionMajor>()}, CodeAnnotations{}), u""};
    case Kind::ModuleNode:
      // The module's name does not appear in the text, only its directives do. The second line
      // break at the end is the module's: the function directive by itself ends with one.
      return {make<ModuleNode>(name(u"m::M"), std::vector<DirectiveNode*>{fun()}), u"fun f() =\n  1\n\n"};
    case Kind::InputDirective:
      // Parts passed as null or nullopt are left out, but the blanks that would separate them
      // stay: two before the line break here, one for the output directive.
      return {make<InputDirective>(name(u"in"), make<DataFormatId>(u"json"), nullptr, std::nullopt, nullptr,
                                   CodeAnnotations{}),
              u"input in json  \n"};
    case Kind::OutputDirective:
      return {make<OutputDirective>(make<DataFormatId>(u"json"), nullptr, std::nullopt, nullptr,
                                    CodeAnnotations{}),
              u"output json \n"};
    case Kind::DirectiveOption:
      // An option has no blanks around its equals sign, unlike a variable directive, which is
      // written var a = 1.
      return {option(), u"a=1"};
    case Kind::DirectiveOptionName:
      return {make<DirectiveOptionName>(u"a"), u"a"};
    case Kind::ContentType:
      return {make<ContentType>(u"application/json"), fails};
    case Kind::DataFormatId:
      // The json of the input and output samples is written by those directives; the id node has
      // no printing of its own and must throw.
      return {make<DataFormatId>(u"json"), fails};
    case Kind::VarDirective:
      return {make<VarDirective>(name(u"a"), num(u"1"), nullptr, CodeAnnotations{}), u"var a = 1\n"};
    case Kind::FunctionDirectiveNode:
      return {fun(), u"fun f() =\n  1\n"};
    case Kind::TypeDirective:
      return {make<TypeDirective>(name(u"T"), nullptr, type(u"String"), CodeAnnotations{}),
              u"type T = String\n"};
    case Kind::AnnotationDirectiveNode:
      // An annotation without parameters still shows its empty parentheses.
      return {make<AnnotationDirectiveNode>(
                  name(u"A"), make<AnnotationParametersNode>(std::vector<AnnotationParameterNode*>{}),
                  CodeAnnotations{}),
              u"annotation A()\n"};
    case Kind::AnnotationParametersNode:
      // The parameter list and, in the next sample, a single parameter both throw: the directive
      // that declares the annotation writes them.
      return {make<AnnotationParametersNode>(std::vector<AnnotationParameterNode*>{annotationParameter()}),
              fails};
    case Kind::AnnotationParameterNode:
      return {annotationParameter(), fails};
    case Kind::TypeReferenceNode:
      return {type(u"String"), u"String"};
    case Kind::TypeSelectorNode:
      // The constructor takes the selected name first and the type second; the text has them the
      // other way round, T.a.
      return {make<TypeSelectorNode>(field(u"a"), type(u"T"), nullptr, nullptr), u"T.a"};
    case Kind::NativeTypeNode:
      // Ends with a line break, whereas a reference to the same type name does not.
      return {make<NativeTypeNode>(u"String", nullptr), u"String\n"};
    case Kind::DynamicReturnTypeNode:
      return {make<DynamicReturnTypeNode>(), u"?"};
    case Kind::FunctionTypeNode:
      // A parameter without a name shows its type alone. The next sample gives one a name, which
      // puts a: in front of the type.
      return {make<FunctionTypeNode>(std::vector<FunctionParameterTypeNode*>{make<FunctionParameterTypeNode>(
                                         nullptr, type(u"String"), false)},
                                     type(u"Number"), nullptr, nullptr),
              u"(String) -> Number"};
    case Kind::FunctionParameterTypeNode:
      return {make<FunctionParameterTypeNode>(name(u"a"), type(u"String"), false), u"a: String"};
    case Kind::TypeParameterNode:
      return {make<TypeParameterNode>(name(u"T"), nullptr), u"T"};
    case Kind::TypeParametersListNode:
      // Throws here although a function with such a list prints <T>: the function writes the
      // brackets and names itself. The list of applied type arguments, by contrast, prints
      // <String> on its own.
      return {make<TypeParametersListNode>(
                  std::vector<TypeParameterNode*>{make<TypeParameterNode>(name(u"T"), nullptr)}),
              fails};
    case Kind::TypeParametersApplicationListNode:
      return {make<TypeParametersApplicationListNode>(TypeNodeList{type(u"String")}), u"<String>"};
    case Kind::UnionTypeNode:
      return {make<UnionTypeNode>(TypeNodeList{type(u"A"), type(u"B")}, nullptr, nullptr), u"A | B"};
    case Kind::IntersectionTypeNode:
      return {make<IntersectionTypeNode>(TypeNodeList{type(u"A"), type(u"B")}, nullptr, nullptr), u"A & B"};
    case Kind::LiteralTypeNode:
      return {make<LiteralTypeNode>(num(u"1"), nullptr, nullptr), u"1"};
    case Kind::ObjectTypeNode:
      // The braces have a blank on the inside, { a: String }, while a schema is written without
      // them.
      return {make<ObjectTypeNode>(TypeNodeList{propertyType(u"a", type(u"String"))}, nullptr, nullptr, false,
                                   false),
              u"{ a: String }"};
    case Kind::KeyValueTypeNode:
      return {propertyType(u"a", type(u"String")), u"a: String"};
    case Kind::KeyTypeNode:
      // The key prints the name held in its name node, because that node printed by itself, two
      // samples further down, has to throw.
      return {make<KeyTypeNode>(make<NameTypeNode>(utils::Text(u"a"), nullptr), TypeNodeList{}), u"a"};
    case Kind::NameValueTypeNode:
      return {make<NameValueTypeNode>(make<NameTypeNode>(utils::Text(u"a"), nullptr), type(u"String"), false),
              u"a: String"};
    case Kind::NameTypeNode:
      return {make<NameTypeNode>(utils::Text(u"a"), nullptr), fails};

    // The placeholders of error recovery print nothing.
    case Kind::MissingTokenErrorAstNode:
      // Neither the message nor the token that was expected ends up in the text. The printer must
      // also not throw, so a tree that holds such a node can still be printed around it.
      return {make<parser::MissingTokenErrorAstNode>(u"Missing else", u"else"), u""};
    case Kind::MissingExpressionErrorAstNode:
      return {make<parser::MissingExpressionErrorAstNode>(u"Missing Expression"), u""};
    case Kind::MissingFunctionDefinitionErrorAstNode:
      return {make<parser::MissingFunctionDefinitionErrorAstNode>(u"Missing definition"), u""};
    case Kind::MissingSelectorExpressionErrorAstNode:
      return {make<parser::MissingSelectorExpressionErrorAstNode>(u"Missing selector"), u""};
    case Kind::MissingNameIdentifierError:
      return {make<parser::MissingNameIdentifierError>(u"Missing name"), u""};
    case Kind::InvalidNameIdentifierError:
      // The segment that was read before the error is dropped along with the message, so not even
      // a appears.
      return {
          make<parser::InvalidNameIdentifierError>(u"Missing Name Segment", std::vector<utils::Text>{u"a"}),
          u""};
    case Kind::InvalidVariableNameIdentifierError:
      return {make<parser::InvalidVariableNameIdentifierError>(u"if"), u""};
    case Kind::InvalidFieldNameIdentifierError:
      return {make<parser::InvalidFieldNameIdentifierError>(u"a b"), u""};
    case Kind::MissingFunctionParameter:
      return {make<MissingFunctionParameter>(), u""};
    case Kind::MissingKeySelector:
      return {make<MissingKeySelector>(u"Missing key"), u""};
    case Kind::MissingSchemaNode:
      return {make<MissingSchemaNode>(), u""};
    case Kind::MissingUri:
      return {make<MissingUri>(), u""};
    case Kind::MissingVersionMajor:
      return {make<MissingVersionMajor>(), u""};
    case Kind::MissingVersionMinor:
      return {make<MissingVersionMinor>(), u""};
    case Kind::MissingFormatDefinition:
      return {make<MissingFormatDefinition>(u"Missing format"), u""};
    case Kind::MissingDataFormatDefinition:
      return {make<MissingDataFormatDefinition>(u"Missing data format"), u""};
    }
    // Records the failure but does not leave the function. The null node returned next is what
    // makes the test stop, at its first assertion, before anything uses the pointer.
    ADD_FAILURE() << "no sample for " << kindName(kind);
    return {nullptr, fails};
  }
};

// Defines the macro to keep just the class name and includes the list of node classes, which turns
// each entry into an enumerator. A class added to that list therefore joins the loop below by
// itself and needs a case in sample().
constexpr Kind ALL_KINDS[] = {
#define KORVANE_NODE(Class, Base, Families) Kind::Class,
#include "parser/ast/NodeKinds.def"
#undef KORVANE_NODE
};

// Takes the kinds one after another. A text that differs is reported and the loop goes on, whereas
// a failed ASSERT ends the test and leaves the later kinds unchecked.
TEST_F(NodeCoverage, EveryNodeClassPrintsOrFailsWhereItHasNoTextOfItsOwn) {
  for (Kind kind : ALL_KINDS) {
    // The samples share the same few checks, so the trace adds the kind to a failure message;
    // without it the message would not say which node was being printed.
    SCOPED_TRACE(kindName(kind));
    const Sample s = sample(kind);
    ASSERT_NE(s.node, nullptr);
    // Guards against a sample filed under another kind's label. Its text could still match, and
    // the kind being tested would then go unchecked without a sign.
    ASSERT_EQ(s.node->kind(), kind);
    // Asks whether a text is present, not whether it has characters, so a sample with an empty
    // text takes this branch and is compared.
    if (s.text) {
      EXPECT_EQ(u8(print(s.node)), u8(*s.text));
    } else {
      // Only this exception type passes: printing something, or throwing an unrelated type, both
      // count as failures.
      EXPECT_THROW(print(s.node), UnsupportedNodeError);
    }
  }
}

} // namespace
} // namespace korvane::codegen::test
