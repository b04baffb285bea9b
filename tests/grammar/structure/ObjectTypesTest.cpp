/*
 * Checks object types: the four kinds of braces, the keys with their flags, attribute types, and
 * the source spans. Most cases compare a one-line dump built by two helpers, where an empty
 * expected text means that the source must be refused. Such a dump has only the outermost span, so
 * the last test walks from the object through property and key to the attribute and checks each
 * span there. It enters through typeExpression, which also reads a schema after the closing brace.
 */
#include "grammar/structure/TypeRuleSupport.h"
#include "parser/ast/types/ObjectTypeNode.h"

namespace korvane::test {
namespace {

using grammar::Grammar;
using parser::ast::KeyTypeNode;
using parser::ast::KeyValueTypeNode;
using parser::ast::NameTypeNode;
using parser::ast::NameValueTypeNode;
using parser::ast::ObjectTypeNode;

// An object type of one property "name: String" with the given key text and flags.
std::string one(const std::string& key, const char* flags, const char* objectFlags, int end) {
  // The two texts of flags go into the dump as they are, in the order of the node's fields. In
  // flags the first is set by "*" and the second by "?"; in objectFlags the first is set by the
  // bars and the second by the dashes. So "{-| a: String |-}" needs "false,false" and "true,true".
  return "[ObjectTypeNode(List(KeyValueTypeNode(" + key + ",TypeReferenceNode(String,None,None,None)," +
         flags + ")),None,None," + objectFlags + ") @0-" + std::to_string(end) + "]";
}
// The final List() holds no attributes, so a key with attributes has to be written out in full. A
// prefix is passed as dumped text, such as "NamespaceNode(xs)".
std::string key(const std::string& local, const char* ns = "None") {
  return "KeyTypeNode(NameTypeNode(" + local + "," + ns + "),List())";
}

TEST(ObjectTypes, TheFourFormsAndTheirBoundaries) {
  // Opening and closing marks are single units: "{ |" and "| }" with a blank inside are refused,
  // and so is "{|-", where bar and dash are swapped. One comma may trail, even in an otherwise
  // empty "{,}", but two in a row may not.
  expectRuleCases(
      &Grammar::objectTypeExpression,
      {
          {"{}", "[ObjectTypeNode(List(),None,None,false,false) @0-2]"},
          {"{ }", "[ObjectTypeNode(List(),None,None,false,false) @0-3]"},
          {"{,}", "[ObjectTypeNode(List(),None,None,false,false) @0-3]"},
          {"{||}", "[ObjectTypeNode(List(),None,None,true,false) @0-4]"},
          {"{| |}", "[ObjectTypeNode(List(),None,None,true,false) @0-5]"},
          {"{--}", "[ObjectTypeNode(List(),None,None,false,true) @0-4]"},
          {"{-||-}", "[ObjectTypeNode(List(),None,None,true,true) @0-6]"},
          {"{-| a: String |-}", one(key("a"), "false,false", "true,true", 17).c_str()},
          {"{a: String,}", one(key("a"), "false,false", "false,false", 12).c_str()},
          // The bar before "}" closes the object; the one before is a union.
          {"{|a: String|Number|}",
           "[ObjectTypeNode(List(KeyValueTypeNode(KeyTypeNode(NameTypeNode(a,None),List()),UnionTypeNode(List("
           "TypeReferenceNode(String,None,None,None),TypeReferenceNode(Number,None,None,None)),None,None),false,"
           "false)),None,None,true,false) @0-20]"},
          {"{a: String,,}", ""},
          {"{a: String b: Number}", ""},
          {"{|- a: String -|}", ""},
          {"{ | a: String | }", ""},
          {"{|a: String| }", ""},
          {"{-}", ""},
          {"{a: String", ""},
      });
}

TEST(ObjectTypes, KeysAndFlags) {
  // The flags have a fixed order, "*" before "?", with blanks allowed around them. A bare "_"
  // gives a key without a name, dumped as None, while a quoted '_' is a real name. Escapes stay as
  // written, so 'it\'s' keeps its backslash; in 'a\' the backslash takes the quote and the name
  // does not end. The blank in "{ --: String}" matters, since "{-" would open the form with
  // dashes. A key in parentheses is dumped as the bare type reference, without a KeyTypeNode.
  expectRuleCases(
      &Grammar::objectTypeExpression,
      {
          {"{a*?: String}", one(key("a"), "true,true", "false,false", 13).c_str()},
          {"{a * ? : String}", one(key("a"), "true,true", "false,false", 16).c_str()},
          {"{a?: String}", one(key("a"), "false,true", "false,false", 12).c_str()},
          {"{a?*: String}", ""},
          {"{_: String}", one(key("None"), "false,false", "false,false", 11).c_str()},
          {"{ _ ?: String }", one(key("None"), "false,true", "false,false", 15).c_str()},
          {"{_a: String}", ""},
          {"{'a b': String}", one(key("a b"), "false,false", "false,false", 15).c_str()},
          {"{\"it's\": String}", one(key("it's"), "false,false", "false,false", 16).c_str()},
          {"{'it\\'s': String}", one(key("it\\'s"), "false,false", "false,false", 17).c_str()},
          {"{'a\\n': String}", one(key("a\\n"), "false,false", "false,false", 15).c_str()},
          {"{'_': String}", one(key("_"), "false,false", "false,false", 13).c_str()},
          {"{'': String}", ""},
          {"{'a\\': String}", ""},
          {"{if: String}", ""},
          {"{'if': String}", one(key("if"), "false,false", "false,false", 14).c_str()},
          {"{xs#a: String}", one(key("a", "NamespaceNode(xs)"), "false,false", "false,false", 14).c_str()},
          {"{xs # 'a': String}",
           one(key("a", "NamespaceNode(xs)"), "false,false", "false,false", 18).c_str()},
          {"{ --: String}", one(key("--"), "false,false", "false,false", 13).c_str()},
          {"{--: String}", ""},
          {"{(T): String}",
           one("TypeReferenceNode(T,None,None,None)", "false,false", "false,false", 13).c_str()},
          {"{( K )?: String}",
           one("TypeReferenceNode(K,None,None,None)", "false,true", "false,false", 16).c_str()},
          {"{(T | U): String}", ""},
      });
}

TEST(ObjectTypes, AttributeTypes) {
  // Attributes have a single flag, so "c?" is accepted and "b*" is refused. An empty "@()" leaves
  // the same empty list as no attributes at all, and the "@" may touch the key.
  expectRuleCases(
      &Grammar::objectTypeExpression,
      {
          {"{a @(b: String, c?: Number,): Boolean}",
           "[ObjectTypeNode(List(KeyValueTypeNode(KeyTypeNode(NameTypeNode(a,None),List(NameValueTypeNode(NameTypeNode(b,"
           "None),TypeReferenceNode(String,None,None,None),false),NameValueTypeNode(NameTypeNode(c,None),TypeReferenceNode("
           "Number,None,None,None),true))),TypeReferenceNode(Boolean,None,None,None),false,false)),None,None,false,false) "
           "@0-38]"},
          {"{a @(): Boolean}",
           "[ObjectTypeNode(List(KeyValueTypeNode(KeyTypeNode(NameTypeNode(a,None),List()),TypeReferenceNode(Boolean,None,None,"
           "None),false,false)),None,None,false,false) @0-16]"},
          {"{a@(_: String): Boolean}",
           "[ObjectTypeNode(List(KeyValueTypeNode(KeyTypeNode(NameTypeNode(a,None),List(NameValueTypeNode(NameTypeNode(None,"
           "None),TypeReferenceNode(String,None,None,None),false))),TypeReferenceNode(Boolean,None,None,None),false,false)),"
           "None,None,false,false) @0-24]"},
          {"{a @(b*: String): Boolean}", ""},
          {"{a @(b: String: Boolean}", ""},
      });
}

TEST(ObjectTypes, LocationsAndTheTrailingSchema) {
  GrammarHarness h("{ xs#a @(b?: B) * : String, _: Number }  {s: 1}");
  RuleRun r = h.run(&Grammar::typeExpression);
  ASSERT_TRUE(r.matched);
  EXPECT_EQ(r.rest, "");
  auto* object = parser::ast::cast<ObjectTypeNode>(onlyNode(r));
  // The object's span reaches past its own "}" at 38 to take in the schema, which ends at 47.
  EXPECT_EQ(span(object), "0-47");
  ASSERT_NE(object->maybeSchema, nullptr);
  // Guards the two index accesses below.
  ASSERT_EQ(object->properties.size(), 2u);
  auto* first = parser::ast::cast<KeyValueTypeNode>(object->properties[0]);
  auto* firstKey = parser::ast::cast<KeyTypeNode>(first->key);
  auto* attribute = parser::ast::cast<NameValueTypeNode>(firstKey->attrs[0]);
  // The property ends with its type at 26; the key ends at 15, after the ")" of its attributes, so
  // the "*" at 16 belongs to the property and not to the key.
  EXPECT_EQ(span(first), "2-26");
  EXPECT_EQ(span(firstKey), "2-15");
  EXPECT_EQ(span(firstKey->name), "2-6");     // from the prefix to the end of the name
  EXPECT_EQ(span(firstKey->name->ns), "2-5"); // the prefix with its "#"
  EXPECT_EQ(span(attribute), "9-14");
  EXPECT_EQ(span(attribute->name), "9-10");
  auto* second = parser::ast::cast<KeyValueTypeNode>(object->properties[1]);
  EXPECT_EQ(span(second), "28-37");
  // The nameless "_" still has a name node with a place in the source.
  EXPECT_EQ(span(parser::ast::cast<KeyTypeNode>(second->key)->name), "28-29");

  // Blanks after "}" are consumed only when a schema follows them.
  expectRuleCases(&Grammar::typeExpression,
                  {{"{}  x", "[ObjectTypeNode(List(),None,None,false,false) @0-2]", "  x"}});
}

} // namespace
} // namespace korvane::test
