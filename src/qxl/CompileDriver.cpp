#include "qxl/CompileDriver.h"

#include <new>

#include "ts/TypeConversionError.h"
#include "ts/TypeLimits.h"
#include "ts/TypeStore.h"

namespace korvane::qxl {

namespace {

IsmeralCompilationResult runRequest(parser::phase::RuntimeContext& context, utils::Arena& requestArena,
                                    const char* script, const char* mappings, const char* inputs) {
  auto scriptText = decodeRequestText(script, "script");
  if (auto* failure = std::get_if<FailureIsmeralCompilationResult>(&scriptText)) return *failure;

  auto mappingText = decodeRequestText(mappings, "mapping list");
  if (auto* failure = std::get_if<FailureIsmeralCompilationResult>(&mappingText)) return *failure;
  auto parsedMappings = parseMappingList(std::get<utils::Text>(mappingText));
  if (auto* failure = std::get_if<FailureIsmeralCompilationResult>(&parsedMappings)) return *failure;

  auto inputText = decodeRequestText(inputs, "input list");
  if (auto* failure = std::get_if<FailureIsmeralCompilationResult>(&inputText)) return *failure;
  const std::vector<utils::Text> inputNames = parseInputList(std::get<utils::Text>(inputText));

  return compileToQxl(context, requestArena, std::get<utils::Text>(scriptText),
                      std::get<FunctionMappings>(parsedMappings), inputNames);
}

}  // namespace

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

IsmeralCompilationResult getIsmeralCompilationResult(parser::phase::RuntimeContext& context,
                                                     utils::Arena& requestArena, const char* script,
                                                     const char* mappings, const char* inputs) {
  try {
    // Type values the request makes live in its arena.
    ts::TypeStore requestTypes(requestArena);
    ts::TypeStoreScope typeScope(requestTypes);
    return runRequest(context, requestArena, script, mappings, inputs);
  } catch (...) {
    return FailureIsmeralCompilationResult(currentExceptionMessage());
  }
}

}  // namespace korvane::qxl
