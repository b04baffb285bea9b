#include "qxl/CompileDriver.h"

#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "parser/phase/ParsingContext.h"
#include "ts/TypeConversionError.h"
#include "ts/TypeLimits.h"
#include "ts/TypeStore.h"
#include "utils/ThreadObject.h"

namespace korvane::qxl {

namespace {

// The mapping list and the input list a thread read last, by their exact bytes. A host sends the
// same two lists with nearly every request, so a request whose lists equal the previous ones of
// its thread takes their parsed form from here instead of decoding and splitting them again. Only
// lists that were read without a failure are kept; a failing list is read anew every time, so its
// failure is always the one the reading gives. The thread's own object (utils::ThreadObject).
struct LastRequestLists {
  bool haveMappings = false;
  std::string mappingBytes;
  FunctionMappings mappings;
  bool haveInputs = false;
  std::string inputBytes;
  std::vector<utils::Text> inputs;
  // The same names as the parsing context's implicit inputs (no type, no format), lent to each
  // request's context instead of copied into it.
  std::vector<parser::phase::ImplicitInputData> implicitInputs;
};

bool sameBytes(const std::string& kept, const char* text) {
  return text != nullptr && std::strcmp(kept.c_str(), text) == 0;
}

IsmeralCompilationResult
runRequest(parser::phase::RuntimeContext& context, utils::Arena& requestArena, const char* script,
           const char* mappings, const char* inputs,
           const std::shared_ptr<const parser::phase::ParsingNotificationManager>& listeners) {
  auto scriptText = decodeRequestText(script, "script");
  if (auto* failure = std::get_if<FailureIsmeralCompilationResult>(&scriptText))
    return *failure;

  LastRequestLists* kept = utils::ThreadObject<LastRequestLists>::get();
  // A request on a thread that is ending reads its lists for itself.
  std::optional<LastRequestLists> own;
  LastRequestLists& last = kept != nullptr ? *kept : own.emplace();
  if (!last.haveMappings || !sameBytes(last.mappingBytes, mappings)) {
    last.haveMappings = false;
    auto mappingText = decodeRequestText(mappings, "mapping list");
    if (auto* failure = std::get_if<FailureIsmeralCompilationResult>(&mappingText))
      return *failure;
    auto parsedMappings = parseMappingList(std::get<utils::Text>(mappingText));
    if (auto* failure = std::get_if<FailureIsmeralCompilationResult>(&parsedMappings))
      return *failure;
    last.mappings = std::move(std::get<FunctionMappings>(parsedMappings));
    last.mappingBytes.assign(mappings);
    last.haveMappings = true;
  }

  if (!last.haveInputs || !sameBytes(last.inputBytes, inputs)) {
    last.haveInputs = false;
    auto inputText = decodeRequestText(inputs, "input list");
    if (auto* failure = std::get_if<FailureIsmeralCompilationResult>(&inputText))
      return *failure;
    last.inputs = parseInputList(std::get<utils::Text>(inputText));
    last.implicitInputs.clear();
    for (const utils::Text& name : last.inputs)
      last.implicitInputs.emplace_back(name, std::nullopt, std::nullopt);
    last.inputBytes.assign(inputs);
    last.haveInputs = true;
  }

  return compileToQxl(context, requestArena, std::move(std::get<utils::Text>(scriptText)), last.mappings,
                      last.inputs, listeners, &last.implicitInputs);
}

} // namespace

utils::Text currentExceptionMessage() {
  try {
    throw;
  } catch (const CompilationException& e) {
    return e.message();
  } catch (const ts::TypeLimitExceeded& e) {
    return e.text();
  } catch (const ts::TypeConversionError& e) {
    return e.text();
  } catch (const std::bad_alloc&) {
    return u"Out of memory while compiling the script.";
  } catch (const std::exception& e) {
    return u"Internal compiler error: " + utils::utf8ToUtf16(e.what());
  } catch (...) {
    return u"Internal compiler error.";
  }
}

IsmeralCompilationResult getIsmeralCompilationResult(
    parser::phase::RuntimeContext& context, utils::Arena& requestArena, const char* script,
    const char* mappings, const char* inputs, IsmeralCompilationResult::ErrorTexts texts,
    const std::shared_ptr<const parser::phase::ParsingNotificationManager>& listeners) {
  try {
    // Type values the request makes live in its arena, but they reach their store (its lock, the
    // names a reference prints once) through this object, and printing one may make new values in
    // the current store: the failure's texts are made while both are open.
    ts::TypeStore requestTypes(requestArena);
    ts::TypeWorkBudget typeWork(ts::TypeWorkBudget::limitFor(script != nullptr ? std::strlen(script) : 0));
    ts::TypeStoreScope typeScope(requestTypes);
    IsmeralCompilationResult result = runRequest(context, requestArena, script, mappings, inputs, listeners);
    result.makeTexts(texts);
    return result;
  } catch (...) {
    return FailureIsmeralCompilationResult(currentExceptionMessage());
  }
}

} // namespace korvane::qxl
