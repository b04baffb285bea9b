// What a script case can show of the inside of its request: a dump of the tree, of the scope graph
// or of a named type, taken right after a named phase of the script chain.
//
// The request runs in this process through the same driver as the shared library's
// (qxl::getIsmeralCompilationResult), with a listener on the request's phases that prints each
// dump when the phase it names ends. Only a case that asks for dumps runs this way; the library's
// own road has no listener.
#pragma once

#include <string>
#include <vector>

#include "ScriptCases.h"

namespace korvane::test {

// One text per dump of the case, in the case's order. A dump whose phase did not run says so
// (the chain stops after the first phase that records an error); one that names no phase of the
// script chain lists the names there are.
std::vector<std::string> scriptDumps(const ScriptCase& c);

// The names of the script chain's phases, in the order they run.
const std::vector<std::string>& scriptPhaseNames();

} // namespace korvane::test
