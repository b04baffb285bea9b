// The road of one request from the three C texts to its outcome. The exported C functions call
// getIsmeralCompilationResult and nothing else.
#pragma once

#include <memory>
#include <vector>

#include "qxl/IsmeralCompilationResult.h"
#include "qxl/RequestParser.h"

namespace korvane::utils {
class Arena;
}
namespace korvane::parser::phase {
struct ImplicitInputData;
class ParsingContext;
class ParsingNotificationManager;
class RuntimeContext;
} // namespace korvane::parser::phase

namespace korvane::qxl {

// Decodes the script, parses the mapping list (a malformed entry ends the request at once, before
// the input list is read and the script is parsed), parses the input list, and compiles. Never
// throws for a problem of the request: a null or too long text, a malformed mapping entry, a
// failure carried by CompilationException, running out of memory and any internal error all end
// as a failure. Everything the request builds lives in requestArena, which the caller releases
// once it has read the outcome (error locations may point into it). The request's type values live
// in a type store that closes when this returns, so the failure's texts (those `texts` names) are
// made before: the result's texts read nothing of the request. `listeners` (none on the library's
// road) hears the phases of the request's pipeline: the script cases take their dumps through it.
IsmeralCompilationResult getIsmeralCompilationResult(
    parser::phase::RuntimeContext& context, utils::Arena& requestArena, const char* script,
    const char* mappings, const char* inputs,
    IsmeralCompilationResult::ErrorTexts texts = IsmeralCompilationResult::ErrorTexts::All,
    const std::shared_ptr<const parser::phase::ParsingNotificationManager>& listeners = nullptr);

// The message for the exception being handled (call it only inside a catch block): its own message
// for a CompilationException, the text of a type limit (ts::TypeLimitExceeded), "Out of memory
// while compiling the script." for std::bad_alloc,
// "Internal compiler error: " and the text of any other std::exception, "Internal compiler error."
// for anything else. May itself throw std::bad_alloc.
utils::Text currentExceptionMessage();

// The parsing context of one request: named "anonymous" (the module name of the script's own
// functions), on the module manager every request of the context shares, with one implicit input
// per name of the input list. Made in the request arena, like everything the request builds.
// With `implicitInputs` (the same names as implicit inputs, kept by the caller for as long as the
// context lives), the context reads that list instead of making its own.
parser::phase::ParsingContext& requestParsingContext(
    parser::phase::RuntimeContext& context, utils::Arena& requestArena,
    const std::vector<utils::Text>& inputs,
    const std::shared_ptr<const parser::phase::ParsingNotificationManager>& listeners = nullptr,
    const std::vector<parser::phase::ImplicitInputData>* implicitInputs = nullptr);

// Compiles a decoded script with the request's mappings and input names: runs the script pipeline
// under a fresh parsing context on the context's module manager, turns its errors into a failure,
// and otherwise translates the accepted tree into QXL text. The one point where the pipeline and
// the translator meet the library interface. It may let a CompilationException pass; the caller
// turns it into a failure.
IsmeralCompilationResult
compileToQxl(parser::phase::RuntimeContext& context, utils::Arena& requestArena, utils::Text script,
             const FunctionMappings& mappings, const std::vector<utils::Text>& inputs,
             const std::shared_ptr<const parser::phase::ParsingNotificationManager>& listeners = nullptr,
             const std::vector<parser::phase::ImplicitInputData>* implicitInputs = nullptr);

} // namespace korvane::qxl
