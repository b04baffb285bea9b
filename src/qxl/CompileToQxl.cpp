#include "qxl/CompileDriver.h"

namespace korvane::qxl {

// Until the compilation pipeline and the translator are in place, every well-formed request ends
// here with a failure that says so.
IsmeralCompilationResult compileToQxl(parser::phase::RuntimeContext&, utils::Arena&, const utils::Text&,
                                      const FunctionMappings&, const std::vector<utils::Text>&) {
  return FailureIsmeralCompilationResult(u"The compiler pipeline is not available yet.");
}

}  // namespace korvane::qxl
