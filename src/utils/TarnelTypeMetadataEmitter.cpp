/*
 * Turns a metadata entry into text by one recursive walk over its value. toString() makes the
 * writer and prints the name, then printMetadataValue() chooses the notation by kind and calls
 * itself for array elements, pair values and object properties. The writer is the state shared
 * along the walk: it holds the text so far and the indentation level, which an object raises and
 * puts back before it returns.
 */
#include "utils/TarnelTypeMetadataEmitter.h"

#include "ts/Metadata.h"
#include "ts/PlainTypes.h"
#include "ts/ScalarTypes.h"
#include "utils/StringEscapeHelper.h"

namespace korvane::utils {

namespace {

// How a literal's text is framed, by the exact kind of its type.
enum class LiteralFrame : uint8_t { Bare, Bars, Slashes, Quoted };

LiteralFrame frameOf(const ts::TarnelType* type) {
  // A literal without a type is printed like a string, as is a literal of a kind not named below.
  if (type == nullptr)
    return LiteralFrame::Quoted;
  switch (type->kind()) {
  case ts::TypeKind::BooleanType:
  case ts::TypeKind::NullType:
  case ts::TypeKind::NumberType:
  case ts::TypeKind::UriType:
    return LiteralFrame::Bare;
  case ts::TypeKind::DateTimeType:
  case ts::TypeKind::LocalDateType:
  case ts::TypeKind::LocalDateTimeType:
  case ts::TypeKind::LocalTimeType:
  case ts::TypeKind::PeriodType:
  case ts::TypeKind::TimeType:
  case ts::TypeKind::TimeZoneType:
    return LiteralFrame::Bars;
  case ts::TypeKind::RegexType:
    return LiteralFrame::Slashes;
  default:
    return LiteralFrame::Quoted;
  }
}

} // namespace

Text TarnelTypeMetadataEmitterConfig::toString() const {
  return prettyPrint ? Text(u"TarnelTypeMetadataEmitterConfig(true)")
                     : Text(u"TarnelTypeMetadataEmitterConfig(false)");
}

Text TarnelTypeMetadataEmitter::toString(const ts::Metadata& entry) const {
  codegen::StringCodeWriter writer(2);
  writer.printQuoted(entry.name);
  writer.printSpace(u":");
  // The value is dereferenced unchecked, so an entry must have one; the same holds for elements,
  // pairs and properties further down.
  printMetadataValue(writer, *entry.value);
  return writer.toString();
}

void TarnelTypeMetadataEmitter::printMetadataValue(codegen::StringCodeWriter& writer,
                                                   const ts::MetadataValue& value) const {
  using Kind = ts::MetadataValue::Kind;
  switch (value.kind()) {
  case Kind::Literal: {
    const auto& literal = static_cast<const ts::LiteralMetadataValue&>(value);
    // Bare, barred and slashed literals are printed exactly as stored. Only the quoted frame
    // passes the value through escapeString.
    switch (frameOf(literal.tarnelType)) {
    case LiteralFrame::Bare:
      writer.print(literal.value);
      break;
    case LiteralFrame::Bars:
      writer.print(u"|").print(literal.value).print(u"|");
      break;
    case LiteralFrame::Slashes:
      writer.print(u"/").print(literal.value).print(u"/");
      break;
    case LiteralFrame::Quoted:
      writer.print(StringEscapeHelper::escapeString(literal.value, u'"', true));
      break;
    }
    return;
  }
  case Kind::Array: {
    const auto& array = static_cast<const ts::ArrayMetadataValue&>(value);
    // The array adds no line breaks of its own, but an object of several properties inside it
    // still does when pretty printing.
    writer.print(u"[");
    for (size_t i = 0; i < array.elements.size(); ++i) {
      if (i > 0)
        writer.printSpace(u",");
      printMetadataValue(writer, *array.elements[i]);
    }
    writer.print(u"]");
    return;
  }
  case Kind::KeyValuePair: {
    const auto& pair = static_cast<const ts::KeyValuePairMetadataValue&>(value);
    writer.printQuoted(pair.key);
    writer.printSpace(u":");
    printMetadataValue(writer, *pair.value);
    return;
  }
  case Kind::VariableReference:
    writer.print(StringEscapeHelper::escapeString(
        static_cast<const ts::VariableReferenceMetadataValue&>(value).fullQualifiedName, u'"', true));
    return;
  case Kind::Object: {
    const auto& properties = static_cast<const ts::ObjectMetadataValue&>(value).properties;
    writer.print(u"{");
    // The level goes up before the number of properties is looked at, so both ways out below must
    // lower it again. A broken object inside a single property therefore has its properties two
    // levels deeper than this one and its closing brace one level deeper.
    writer.indent();
    // One property stays on the line with a space on either side, even when pretty printing. With
    // none, both spaces are still written between the braces.
    if (properties.size() <= 1) {
      writer.print(u" ");
      if (!properties.empty())
        printMetadataValue(writer, *properties.front());
      writer.print(u" ");
      writer.dedent();
      writer.print(u"}");
      return;
    }
    for (size_t i = 0; i < properties.size(); ++i) {
      if (i > 0)
        writer.printSpace(u",");
      if (config_.prettyPrint)
        writer.println().printIndent();
      printMetadataValue(writer, *properties[i]);
    }
    // Lowered before the line break, so that the closing brace lines up with the line that opened
    // the object.
    writer.dedent();
    if (config_.prettyPrint)
      writer.println().printIndent();
    writer.print(u"}");
    return;
  }
  case Kind::Unknown:
    writer.printQuoted(u"unknown");
    return;
  }
}

} // namespace korvane::utils
