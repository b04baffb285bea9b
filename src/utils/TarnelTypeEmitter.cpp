/*
 * Prints a type by walking it recursively and appending to a writer. The member toString creates
 * the writer and the recursion guard; generate then applies the depth limits and the label
 * shortcut, hands the type to a switch over its kind, and appends the constraint and metadata
 * blocks. References that are followed go through the guard, which ends cycles. Namespace prefixes
 * and references printed by name gather in the printer during the walk, and the namespaces are
 * declared after the finished text. Type parameters of functions are printed by a second printer
 * that shares the writer and guard, and its records are merged back afterwards.
 */
#include "utils/TarnelTypeEmitter.h"

#include <algorithm>
#include <string>

#include "parser/ast/NameIdentifier.h"
#include "sdk/NameIdentifierHelper.h"
#include "ts/CombinationTypes.h"
#include "ts/FlowConstraints.h"
#include "ts/FunctionTypes.h"
#include "ts/Metadata.h"
#include "ts/ReferenceTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TarnelTypeTraverse.h"
#include "ts/TypeLimits.h"
#include "ts/TypeStore.h"
#include "utils/StringEscapeHelper.h"
#include "utils/TarnelTypeMetadataEmitter.h"
#include "utils/ThreadStack.h"

namespace korvane::utils {

using codegen::StringCodeWriter;
namespace ast = parser::ast;

namespace {

// With nameOnly a labelled type prints as its label alone. Skipping constraints and metadata
// leaves both lists in generate empty, so no block follows a type and unions are not
// parenthesised.
TarnelTypeEmitterConfigBuilder messageBuilder() {
  TarnelTypeEmitterConfigBuilder b;
  b.nameOnly = true;
  b.skipMetadataConstraints = true;
  b.emptyObjectWithText = true;
  b.useLiteralType = true;
  b.skipTarnelTypeMetadata = true;
  return b;
}

// Room left on the type operations' depth guard for what one printed level may enter (a guarded
// reference and its resolution), and the stack each of those levels may take.
constexpr int32_t kGuardHeadroom = 8;
constexpr size_t kStackPerGuardLevel = utils::kStackPerNestingLevel;

// Two separate bounds: the printer's own count of levels, and the room left on the guard that the
// type operations use. Asking for room before going deeper lets a print end in "..." at this level
// instead of running into the limit while a reference is resolved. Depth 200 itself still prints;
// 201 does not.
bool tooDeep(int32_t depth) {
  return depth > TarnelTypeEmitter::MAX_PRINT_DEPTH ||
         !ts::TypeDepthGuard::roomFor(kGuardHeadroom, kStackPerGuardLevel);
}

Text decimal(int32_t value) {
  const std::string digits = std::to_string(value);
  return Text(digits.begin(), digits.end());
}

// An unchecked cast: the caller must have established the type through kind() first.
template <class T> const T& as(const ts::TarnelType& type) {
  return static_cast<const T&>(type);
}

// A guard whose short circuit prints the name of the reference met again.
TarnelTypeEmitter::Guard makeGuard() {
  return TarnelTypeEmitter::Guard(
      [](const ast::NameIdentifier* name, const TarnelTypeEmitter::Guard::Deferred&) { return name->name; });
}

} // namespace

// Objects in one source file are initialised in the order of their definitions, so the builder
// must stay above the configuration that is built from it.
const TarnelTypeEmitterConfigBuilder TarnelTypeEmitter::DEFAULT_MESSAGE_CONFIG_BUILDER = messageBuilder();
const TarnelTypeEmitterConfig TarnelTypeEmitter::MESSAGE_CONFIG = DEFAULT_MESSAGE_CONFIG_BUILDER.build();

Text TarnelTypeEmitter::toString(const ts::TarnelType& type, bool prettyPrint, bool nameOnly,
                                 bool skipTarnelTypeMetadata) {
  TarnelTypeEmitter emitter(TarnelTypeEmitterConfig().copy([&](TarnelTypeEmitterConfig& c) {
    c.prettyPrint = prettyPrint;
    c.nameOnly = nameOnly;
    c.generateMultiTypes = c.useLiteralType = c.printTypeBounds = c.followReference = true;
    c.skipTarnelTypeMetadata = skipTarnelTypeMetadata;
  }));
  return emitter.toString(type, false);
}

// The namespaces gathered here stay in the printer after the call, so a second text from the same
// printer would also declare those of the first. Use a new printer for each text.
Text TarnelTypeEmitter::toString(const ts::TarnelType& type, bool insideKey) {
  StringCodeWriter writer(2);
  Guard guard = makeGuard();
  // The writer is created outside the try block, so everything printed before the limit was hit is
  // kept and the dots are added to it.
  try {
    generate(type, writer, guard, insideKey, 0);
  } catch (const ts::TypeLimitExceeded&) {
    // Resolving a reference went past the type operations' limits: the text ends where it stopped.
    writer.print(u"...");
  }
  if (namespaces_.empty())
    return writer.toString();
  StringCodeWriter declarations(2);
  declarations.println();
  // The vector is in first-use order, so the lines run ns0, ns1 and so on, each giving the prefix
  // and then its URI.
  for (const auto& [uri, prefix] : namespaces_)
    declarations.println(u"ns " + prefix + u" " + uri);
  return writer.toString() + u" " + declarations.toString();
}

void TarnelTypeEmitter::generate(const ts::TarnelType& type, StringCodeWriter& writer, Guard& guard,
                                 bool insideKey, int32_t depth) {
  // The configured limit counts the top-level type as 0: with maxDepth 1, an array of arrays of
  // strings prints as Array<Array<...>>, since the string sits at depth 2.
  if ((config_.maxDepth && depth > *config_.maxDepth) || tooDeep(depth)) {
    writer.print(u"...");
    return;
  }
  // A label replaces the whole type, including its constraint and metadata blocks, so this has to
  // come before they are collected.
  if (config_.nameOnly) {
    if (auto label = type.label()) {
      writer.print(*label);
      return;
    }
  }
  static const ts::MetadataConstraintList kNoConstraints;
  const ts::MetadataConstraintList& constraints =
      config_.skipMetadataConstraints ? kNoConstraints : type.metadataConstraints();
  const ts::MetadataList metadata = filterTarnelTypeMetadata(type);
  // The blocks come after the type's text, but a union or intersection must know about them
  // beforehand: in (String | Number) {...} the parentheses tie the block to the whole union and
  // not to its last member.
  printKind(type, writer, guard, insideKey, depth, !constraints.empty() || !metadata.empty());
  printBlocks(constraints, metadata, writer);
}

// Constraints come first, then metadata. An empty list prints nothing at all, which lets generate
// call this for every type it prints in full.
void TarnelTypeEmitter::printBlocks(const ts::MetadataConstraintList& constraints,
                                    const ts::MetadataList& metadata, StringCodeWriter& writer) {
  if (!constraints.empty()) {
    writer.print(u" {");
    for (size_t i = 0; i < constraints.size(); ++i) {
      if (i > 0)
        writer.print(u",").println();
      writer.printQuoted(constraints[i]->name);
      writer.printSpace(u":");
      writer.print(StringEscapeHelper::escapeString(constraints[i]->value, u'"', true));
    }
    writer.print(u"}");
  }
  if (!metadata.empty()) {
    const TarnelTypeMetadataEmitter printer(TarnelTypeMetadataEmitterConfig::apply(config_.prettyPrint));
    writer.print(u" <~ { ");
    for (size_t i = 0; i < metadata.size(); ++i) {
      if (i > 0)
        writer.print(u",").println();
      writer.print(printer.toString(*metadata[i]));
    }
    writer.print(u"}");
  }
}

StringCodeWriter& TarnelTypeEmitter::printTypeParameter(const ts::TarnelType& type, StringCodeWriter& writer,
                                                        Guard& guard, bool insideKey, int32_t depth) {
  writer.print(u"<");
  // Pretty printing would otherwise break lines inside the angle brackets, for instance when the
  // parameter is an object with several properties.
  writer.startIgnoringNewLines();
  generate(type, writer, guard, insideKey, depth + 1);
  writer.endIgnoringNewLines();
  return writer.print(u">");
}

// A name that is not a valid identifier, such as one containing a space, is quoted so that it
// still reads as a single name.
void TarnelTypeEmitter::printName(TextView name, StringCodeWriter& writer) {
  if (sdk::NameIdentifierHelper::isValidIdentifier(name))
    writer.print(name);
  else
    writer.printQuoted(name);
}

// Appends the type's own text without its blocks. Each case returns by itself and there is no
// default, so a kind added to TypeKind prints nothing until it gets a case here.
void TarnelTypeEmitter::printKind(const ts::TarnelType& type, StringCodeWriter& writer, Guard& guard,
                                  bool insideKey, int32_t depth, bool parenthesise) {
  using K = ts::TypeKind;
  switch (type.kind()) {
  case K::ObjectType:
    printObject(as<ts::ObjectType>(type), writer, guard, insideKey, depth);
    return;
  case K::KeyValuePairType: {
    const auto& pair = as<ts::KeyValuePairType>(type);
    // The key is printed with insideKey set, so that a KeyType writes its name and not the word
    // "Key". It stays at the pair's depth, as pair and key count as one level; the value goes one
    // deeper and keeps the caller's flag.
    generate(*pair.key, writer, guard, true, depth);
    if (pair.repeated)
      writer.print(u"*");
    if (pair.optional)
      writer.print(u"?");
    writer.printSpace(u":");
    generate(*pair.value, writer, guard, insideKey, depth + 1);
    return;
  }
  case K::KeyType: {
    const auto& key = as<ts::KeyType>(type);
    // Outside a key neither the name nor the attributes are printed.
    if (!insideKey) {
      writer.print(u"Key");
      return;
    }
    generate(*key.name, writer, guard, insideKey, depth + 1);
    if (!key.attrs.empty()) {
      writer.print(u" @(");
      for (size_t i = 0; i < key.attrs.size(); ++i) {
        if (i > 0)
          writer.printSpace(u",");
        generate(*key.attrs[i], writer, guard, insideKey, depth + 1);
      }
      writer.print(u")");
    }
    return;
  }
  case K::NameValuePairType: {
    const auto& pair = as<ts::NameValuePairType>(type);
    generate(*pair.name, writer, guard, true, depth);
    if (pair.optional)
      writer.print(u"?");
    writer.print(u": ");
    generate(*pair.value, writer, guard, insideKey, depth + 1);
    return;
  }
  case K::NameType: {
    const ast::QName* name = as<ts::NameType>(type).value;
    // Without a value the type stands for a name in general: "_" where a key is expected, "Name"
    // elsewhere.
    if (name == nullptr) {
      writer.print(insideKey ? u"_" : u"Name");
      return;
    }
    // Asking for the prefix also registers the URI, and that is what makes toString declare it
    // later. The first URI met gives ns0#id for a name id.
    if (name->ns)
      writer.print(getPrefixFor(*name->ns)).print(u"#");
    printName(name->name, writer);
    return;
  }
  case K::ArrayType:
    writer.print(u"Array");
    printTypeParameter(*as<ts::ArrayType>(type).of, writer, guard, insideKey, depth);
    return;
  case K::UnionType:
  case K::IntersectionType: {
    // simplifyTypes affects unions only; an intersection prints every member, repeated texts
    // included.
    const bool isUnion = type.kind() == K::UnionType;
    if (parenthesise)
      writer.print(u"(");
    printCombination(as<ts::CombinationType>(type), isUnion ? u" | " : u" & ",
                     isUnion && config_.simplifyTypes, writer, guard, insideKey, depth);
    if (parenthesise)
      writer.print(u")");
    return;
  }
  case K::StringType: {
    const auto& value = as<ts::StringType>(type).value;
    if (value && config_.useLiteralType)
      writer.print(StringEscapeHelper::escapeString(*value, u'"', true));
    else
      writer.print(u"String");
    return;
  }
  case K::NumberType: {
    const auto& value = as<ts::NumberType>(type).value;
    // Both arms are made views so that the conditional has a single type and the literal's text is
    // not copied.
    writer.print(value && config_.useLiteralType ? TextView(*value) : TextView(u"Number"));
    return;
  }
  case K::BooleanType: {
    const auto& boolean = as<ts::BooleanType>(type);
    if (boolean.value && config_.useLiteralType)
      writer.print(*boolean.value ? u"true" : u"false");
    else
      writer.print(u"Boolean");
    // Follows a literal true or false as well as the plain word, and adds nothing unless
    // printConstrains is set.
    printConstrains(writer, *boolean.constraints);
    return;
  }
  case K::AnyType:
    writer.print(u"Any");
    return;
  case K::RangeType:
    writer.print(u"Range");
    return;
  case K::RegexType:
    writer.print(u"Regex");
    return;
  case K::UriType:
    writer.print(u"Uri");
    return;
  case K::NullType:
    writer.print(u"Null");
    return;
  case K::DateTimeType:
    writer.print(u"DateTime");
    return;
  case K::LocalDateTimeType:
    writer.print(u"LocalDateTime");
    return;
  case K::LocalDateType:
    writer.print(u"Date");
    return;
  case K::LocalTimeType:
    writer.print(u"LocalTime");
    return;
  case K::TimeType:
    writer.print(u"Time");
    return;
  case K::TimeZoneType:
    writer.print(u"TimeZone");
    return;
  case K::PeriodType:
    writer.print(u"Period");
    return;
  case K::BinaryType:
    writer.print(u"Binary");
    return;
  case K::NothingType:
    writer.print(u"Nothing");
    return;
  case K::NamespaceType:
    writer.print(u"Namespace");
    return;
  case K::DynamicReturnType:
    writer.print(u"?");
    return;
  case K::TypeParameter: {
    const auto& parameter = as<ts::TypeParameter>(type);
    writer.print(parameter.name);
    if (config_.printTypeParamInstanceId && parameter.instanceId)
      writer.print(u"@").print(decimal(*parameter.instanceId));
    if (config_.printTypeBounds) {
      // At most one bound is printed, and the lower one takes precedence. A parameter T with
      // instance id 3 and only the upper bound String gives T@3 <: String when both settings are
      // on.
      if (parameter.bottom != nullptr) {
        writer.print(u" :> ");
        generate(*parameter.bottom, writer, guard, insideKey, depth + 1);
      } else if (parameter.top != nullptr) {
        writer.print(u" <: ");
        generate(*parameter.top, writer, guard, insideKey, depth + 1);
      }
    }
    return;
  }
  case K::FunctionType:
    printFunction(as<ts::FunctionType>(type), writer, guard, insideKey, depth);
    return;
  case K::TypeType:
    writer.print(u"Type");
    printTypeParameter(*as<ts::TypeType>(type).t, writer, guard, insideKey, depth);
    return;
  case K::TypeSelectorType: {
    const auto& selector = as<ts::TypeSelectorType>(type);
    generate(*selector.referencedType, writer, guard, insideKey, depth + 1);
    writer.print(u".");
    printName(selector.refName, writer);
    return;
  }
  case K::SimpleReferenceType:
    printReference(as<ts::SimpleReferenceType>(type), writer, guard, insideKey, depth);
    return;
  }
}

void TarnelTypeEmitter::printObject(const ts::ObjectType& object, StringCodeWriter& writer, Guard& guard,
                                    bool insideKey, int32_t depth) {
  const ts::PropertyList& properties = object.properties;
  // With emptyObjectWithText every empty object prints as "Object", even a closed or ordered one.
  // Without it those two keep their braces, so the markers are not lost: a closed empty object
  // gives {|  |}.
  if (properties.empty() && (config_.emptyObjectWithText || (!object.close && !object.ordered))) {
    writer.print(u"Object");
    return;
  }
  writer.print(u"{");
  if (object.ordered)
    writer.print(u"-");
  if (object.close)
    writer.print(u"|");
  // Raised before the properties, so that line breaks inside nested objects indent from this
  // level, and lowered again before the closing line, so that the brace lines up with the line
  // that opened the object.
  writer.indent();
  const bool inlined = inlineObject(properties);
  if (inlined) {
    writer.print(u" ");
    // No separator is needed, because inlineObject accepts at most one property.
    for (const ts::KeyValuePairType* property : properties)
      generate(*property, writer, guard, insideKey, depth + 1);
    writer.print(u" ");
  } else {
    for (size_t i = 0; i < properties.size(); ++i) {
      if (i > 0)
        writer.printSpace(u",");
      if (config_.prettyPrint)
        writer.println().printIndent();
      generate(*properties[i], writer, guard, insideKey, depth + 1);
    }
  }
  writer.dedent();
  if (config_.prettyPrint && !inlined)
    writer.println().printIndent();
  // The closing markers mirror the opening ones: a closed and ordered object reads {-| ... |-}.
  if (object.close)
    writer.print(u"|");
  if (object.ordered)
    writer.print(u"-");
  writer.print(u"}");
}

void TarnelTypeEmitter::printCombination(const ts::CombinationType& combination, TextView separator,
                                         bool simplify, StringCodeWriter& writer, Guard& guard,
                                         bool insideKey, int32_t depth) {
  if (!simplify) {
    writer.printForeachWithSeparator(separator, combination.of, [&](const ts::TarnelType* member) {
      generate(*member, writer, guard, insideKey, depth + 1);
    });
    return;
  }
  // Each member to a text of its own; a text met before is dropped, the first keeps its place.
  std::vector<Text> texts;
  // The keys are views into the strings held by texts, so that vector must be complete before the
  // first view is taken and must not change while this map is in use.
  std::unordered_map<TextView, bool> seen;
  texts.reserve(combination.of.size());
  for (const ts::TarnelType* member : combination.of) {
    // Members are compared by their printed text and not as types: with literal values turned off,
    // two different string literals both print as "String" and only the first remains.
    StringCodeWriter own(2);
    generate(*member, own, guard, insideKey, depth + 1);
    texts.push_back(own.toString());
  }
  seen.reserve(texts.size());
  bool first = true;
  for (const Text& text : texts) {
    if (!seen.emplace(TextView(text), true).second)
      continue;
    if (!first)
      writer.print(separator);
    first = false;
    writer.print(text);
  }
}

void TarnelTypeEmitter::printFunction(const ts::FunctionType& function, StringCodeWriter& writer,
                                      Guard& guard, bool insideKey, int32_t depth) {
  if (config_.printFunctionConstrains && !function.typeParams.empty()) {
    // Only the list in angle brackets gets bounds from this printer. The parameters and the return
    // type below use this printer's own configuration, so a T mentioned there need not repeat its
    // bound.
    TarnelTypeEmitter bounds(config_.copy([](TarnelTypeEmitterConfig& c) { c.printTypeBounds = true; }));
    writer.print(u"<");
    writer.printForeachWithSeparator(u", ", function.typeParams, [&](const ts::TypeParameter* parameter) {
      bounds.generate(*parameter, writer, guard, insideKey, depth + 1);
    });
    // References that the bounds printed by name were recorded in the other printer, which is
    // about to go away; without this step they would be missing from typesToEmit.
    mergeEmitterMetadata(bounds);
    writer.print(u">");
  }
  writer.print(u"(");
  writer.printForeachWithSeparator(u", ", function.params, [&](const ts::FunctionTypeParameter* parameter) {
    writer.print(parameter->name);
    if (parameter->optional)
      writer.print(u"?");
    // A parameter with a dynamic type prints its name alone, with no colon or type after it.
    if (!ts::FunctionTypeHelper::isDynamicTypeParameter(parameter->wtype)) {
      writer.printSpace(u":");
      generate(*parameter->wtype, writer, guard, insideKey, depth + 1);
    }
  });
  writer.printSpace(u")");
  writer.printSpace(u"->");
  generate(*function.returnType, writer, guard, insideKey, depth + 1);
}

void TarnelTypeEmitter::printReference(const ts::SimpleReferenceType& reference, StringCodeWriter& writer,
                                       Guard& guard, bool insideKey, int32_t depth) {
  // Prints the name and arguments as they stand: the target is not resolved through the guard and
  // typesToEmit gains no entry.
  if (!config_.followReference) {
    writer.print(reference.refName->name);
    if (reference.typeParams != nullptr) {
      writer.print(u"<");
      writer.printForeachWithSeparator(u",", *reference.typeParams, [&](const ts::TarnelType* argument) {
        generate(*argument, writer, guard, insideKey, depth + 1);
      });
      writer.print(u">");
    }
    return;
  }
  // The guard keeps one Text per target, so the callback returns its text instead of appending to
  // the writer. When the same reference is met again while it is being followed, the guard answers
  // with its name and the callback is not entered.
  const Text text = guard.resolve(&reference, [&](ts::TarnelType* target) {
    return followedReferenceText(reference, target, guard, insideKey, depth);
  });
  writer.print(text);
}

Text TarnelTypeEmitter::followedReferenceText(const ts::SimpleReferenceType& reference,
                                              ts::TarnelType* target, Guard& guard, bool insideKey,
                                              int32_t depth) {
  // With skipRecursive every reference that gets here is cut short, whether its target is
  // recursive or not: an object gives {}, an array Array<Any>, anything else Any.
  if (config_.skipRecursive) {
    ts::TypeKind base = target->kind();
    // Only a union's base type can be of another kind than the type itself (or a new one of it).
    if (base == ts::TypeKind::UnionType) {
      // Computing a union's base type may create a type, so the target's store is made current for
      // the call. Only the kind, a plain value, is kept past the end of the scope.
      ts::TypeStoreScope scope(target->store());
      base = target->baseType()->kind();
    }
    if (base == ts::TypeKind::ObjectType)
      return u"{}";
    if (base == ts::TypeKind::ArrayType)
      return u"Array<Any>";
    return u"Any";
  }
  StringCodeWriter own(2);
  // Pretty printing writes the reference by name and records its target, so that the definition
  // can be printed separately; otherwise the target's text takes the place of the name. A name
  // already in emittedTypes is still printed but not recorded again.
  if (config_.prettyPrint) {
    const Text& name = reference.refName->name;
    own.print(name);
    if (reference.typeParams != nullptr) {
      own.print(u"<");
      own.startIgnoringNewLines();
      own.printForeachWithSeparator(u", ", *reference.typeParams, [&](const ts::TarnelType* argument) {
        generate(*argument, own, guard, insideKey, depth + 1);
      });
      own.endIgnoringNewLines();
      own.print(u">");
    }
    if (!emittedTypes.contains(name))
      typesToEmit.insert_or_assign(name, reference.typeRef->ref());
  } else {
    // Each followed reference costs a level. The guard cannot recognise a chain whose targets are
    // new values each time, and it is this count that brings such a chain to the depth limit.
    generate(*target, own, guard, insideKey, depth + 1);
  }
  return own.toString();
}

// The returned reference points into namespaces_ and is good only until another new URI is added,
// so print or copy it at once.
const Text& TarnelTypeEmitter::getPrefixFor(TextView uri) {
  const Text key(uri);
  auto found = namespaceIndex_.find(key);
  if (found != namespaceIndex_.end())
    return namespaces_[found->second].second;
  Text prefix = u"ns" + decimal(static_cast<int32_t>(namespaces_.size()));
  // The size before the append is the position the new entry will take, and also its number: the
  // first URI gets index 0 and ns0, the second index 1 and ns1. Appending first would make the
  // index one too high.
  namespaceIndex_.emplace(key, namespaces_.size());
  namespaces_.emplace_back(key, std::move(prefix));
  return namespaces_.back().second;
}

bool TarnelTypeEmitter::inlineObject(const ts::PropertyList& properties) {
  if (properties.empty())
    return true;
  // One property is not enough, as its value may hold a large object further down: {a: {b:
  // String}} stays on one line, while {a: {b: String, c: Number}} does not, because the inner
  // object has two properties.
  return properties.size() == 1 && isSimpleType(*properties.front()->value);
}

bool TarnelTypeEmitter::isSimpleType(const ts::TarnelType& type) {
  ts::RecursionDetector<bool> guard = ts::TarnelTypeTraverse::createQueryGuard(false);
  try {
    return !ts::TarnelTypeTraverse::exists(
        &type,
        [](const ts::TarnelType* t) {
          return t->kind() == ts::TypeKind::ObjectType && ts::cast<ts::ObjectType>(t)->properties.size() >= 2;
        },
        guard);
  } catch (const ts::TypeLimitExceeded&) {
    // Nested past the type operations' limits (references that resolve to new values at every
    // level): printed as a type that is not simple.
    return false;
  }
}

ts::MetadataList TarnelTypeEmitter::filterTarnelTypeMetadata(const ts::TarnelType& type) const {
  // Returning early leaves the type's metadata unread. The result decides both on the parentheses
  // and on the block, so the two agree.
  if (config_.skipTarnelTypeMetadata || ts::FunctionTypeHelper::isDynamicTypeParameter(&type))
    return {};
  ts::MetadataList out;
  for (const ts::Metadata* entry : type.metadata()) {
    const auto& ignored = config_.tarnelTypeMetadataToIgnore;
    if (std::find(ignored.begin(), ignored.end(), entry->name) == ignored.end())
      out.push_back(entry);
  }
  return out;
}

void TarnelTypeEmitter::mergeEmitterMetadata(const TarnelTypeEmitter& other) {
  for (const auto& [name, type] : other.emittedTypes)
    emittedTypes.insert_or_assign(name, type);
  for (const auto& [name, type] : other.typesToEmit)
    typesToEmit.insert_or_assign(name, type);
  for (const auto& [uri, prefix] : other.namespaces_) {
    auto found = namespaceIndex_.find(uri);
    if (found != namespaceIndex_.end()) {
      namespaces_[found->second].second = prefix;
    } else {
      namespaceIndex_.emplace(uri, namespaces_.size());
      namespaces_.emplace_back(uri, prefix);
    }
  }
}

StringCodeWriter& TarnelTypeEmitter::printConstrains(StringCodeWriter& writer,
                                                     const ts::VariableConstraints& constraints) {
  if (!config_.printConstrains)
    return writer;
  // Writes each variable's name followed by all constraints known for it on that side of the
  // condition.
  auto printSide = [&](const ts::ConstraintMap& side) {
    for (const auto& [variable, list] : side) {
      writer.print(variable.referencedNode->name);
      writer.print(u" ");
      for (const ts::VariableConstraint* constraint : *list)
        writer.print(constrainToString(*constraint));
    }
  };
  // The positive constraints are those that hold when the Boolean is true, the negative ones those
  // that hold when it is false.
  writer.println(u" match { ");
  writer.println(u"   case true => ");
  printSide(constraints.positiveConstrains());
  writer.println(u"   case false => ");
  printSide(constraints.negativeConstrains());
  return writer.print(u"}");
}

// Each type in a constraint is printed by a fresh printer on one line, by label where it has one.
// A conditional constraint wraps another and is unwrapped recursively, so a conditional test for
// String reads: is String if(...)
Text TarnelTypeEmitter::constrainToString(const ts::VariableConstraint& constraint) {
  if (const auto* is = ts::dyn_cast<ts::IsConstraint>(&constraint))
    return u"is " + toString(*is->typ, false, true, true);
  if (const auto* no = ts::dyn_cast<ts::NotConstraint>(&constraint))
    return u"is ^" + toString(*no->typ, false, true, true);
  // Unchecked: whatever is neither of the two kinds above is taken to be conditional, so a new
  // kind of constraint needs its own test before this line.
  const auto& conditional = static_cast<const ts::ConditionalConstraint&>(constraint);
  return constrainToString(*conditional.constraint) + u" if(...) ";
}

} // namespace korvane::utils
