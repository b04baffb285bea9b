// The request arena's bytes per byte of script, for every shape of ScriptShapes.h at two sizes: under
// the bound a request may use, and not growing with the size. The arena's count is exact, so the
// test is deterministic where a peak of resident memory or a time would not be; the time and the
// process's peak per byte are the scaling benchmark's business.
#include <gtest/gtest.h>

#include "ScriptShapes.h"
#include "TestSupport.h"
#include "parser/phase/RuntimeContext.h"
#include "qxl/CompileDriver.h"
#include "utils/Arena.h"

namespace korvane::qxl {
namespace {

using test::ScriptShape;

// The most request-arena bytes a byte of script may cost.
constexpr double kBytesPerByte = 50;
// How much more a byte may cost at twice the size (blocks and tables round their sizes).
constexpr double kGrowth = 1.05;

double arenaBytesPerByte(parser::phase::RuntimeContext& context, const test::ShapedScript& request) {
  utils::Arena requestArena;
  const IsmeralCompilationResult result = getIsmeralCompilationResult(
      context, requestArena, request.script.c_str(), request.mappings.c_str(), request.inputs.c_str());
  (void)result;
  return static_cast<double>(requestArena.bytesAllocated()) / static_cast<double>(request.script.size());
}

TEST(ShapeMemory, RequestArenaPerByteIsBoundedAndFlat) {
  struct Case {
    const char* name;
    ScriptShape shape;
    int64_t count; // the smaller size; the larger is twice it
    double bound;  // bytes per byte
  };
  const Case cases[] = {
      {"number array", ScriptShape::NumberArray, 20'000, kBytesPerByte},
      {"header variables", ScriptShape::HeaderVariables, 2'000, kBytesPerByte},
      {"whole-language header", ScriptShape::FullHeader, 400, kBytesPerByte},
      // Above the bound today: every type selection and reference resolved keeps a copy of the
      // declared type in the request (57 bytes per byte, 9 of them the selections' check).
      {"typed header", ScriptShape::TypedHeader, 400, 60},
      // Above the bound today too (about 104 bytes per byte: the type values made for every member
      // or field), held there and flat: a chain that copied its member list at every step grew from
      // 317 to 528 between these two sizes.
      {"union chain", ScriptShape::UnionChain, 300, 110},
      {"intersection chain", ScriptShape::IntersectionChain, 300, 110},
      {"selections", ScriptShape::Selections, 300, 110},
  };
  parser::phase::RuntimeContext context;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double small = arenaBytesPerByte(context, test::shapedScript(c.shape, c.count));
    const double large = arenaBytesPerByte(context, test::shapedScript(c.shape, 2 * c.count));
    EXPECT_LE(small, c.bound);
    EXPECT_LE(large, c.bound);
    EXPECT_LE(large, small * kGrowth) << small << " -> " << large << " bytes per byte";
  }
}

} // namespace
} // namespace korvane::qxl
