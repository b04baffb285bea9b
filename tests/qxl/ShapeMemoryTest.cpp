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
  // Bounds a little above what each shape costs today, so that a regression shows; all but the
  // generics and the selection chain stay within the 50 bytes per byte a request may cost.
  const Case cases[] = {
      {"number array", ScriptShape::NumberArray, 20'000, 26}, // 24.1 today (28.1 with 40-byte nodes)
      // 24.9, the root scope's lists of names (in the arena) included.
      {"header variables", ScriptShape::HeaderVariables, 2'000, 27},
      {"whole-language header", ScriptShape::FullHeader, 400, 35}, // 32.6
      // About 42: the selections' check converts the declared types it selects from (about 5
      // bytes per byte of it), and every reference resolved keeps a copy of its declared type.
      {"typed header", ScriptShape::TypedHeader, 400, 45},
      // About 30 bytes per byte, the tree alone: the check of `payload is U` reads the first
      // member and makes no type value (converting every member cost 84), and the chain is one
      // node with one list. A chain that copied its member list at every step grew from 317 to
      // 528 between these two sizes.
      {"union chain", ScriptShape::UnionChain, 300, 33},
      {"intersection chain", ScriptShape::IntersectionChain, 300, 33},
      // About 35, the tree and its scopes: a selection finds its key among the keys the
      // declared object is written with, so the declared type is not converted (its values for
      // every field cost 19 more; converting each selection, its reference and the copy that
      // reference resolves to, 24 more again). A key's name is an arena text (a string with a
      // destructor record cost 1.3 more).
      {"selections", ScriptShape::Selections, 300, 38},
      // Above it too (about 72-77 bytes per byte: each reference to a generic type gets arguments
      // built from the bounds, a few levels of the chain deep; a bound that names a type is read,
      // not copied, to build one), and flat: the arguments built from bounds that share other
      // built arguments doubled with every declaration.
      {"bounded generics", ScriptShape::BoundedGenerics, 64, 80},
      // Flat at about 82 bytes per byte: a step is two bytes of script and its 160 bytes of nodes;
      // the check reads the value each step selects in the declared type and makes no type value
      // for it (its selection, target finder and the copy its target is cost 316 bytes more).
      // Each step was once converted and resolved again with every step below it (2.4 GB of peak
      // memory at 1,024 steps); its name, the whole path, is made only when asked for (made with
      // every step, the names held memory quadratic in the chain, outside this arena).
      {"selection chain", ScriptShape::SelectionChain, 1'000, 86},
      // The same chain over a type that is no reference: nothing can be selected at any step.
      // Flat at about 122: the tree, and the outermost selection's conversion of the chain below
      // it (a value per step), which shows that no step below is a reference. Each step was once
      // converted with every step below it (a 16 KB script took 1.7 s and 422 MB to fail as too
      // complex).
      {"selection chain of no reference", ScriptShape::SelectionChainOfNoReference, 1'000, 125},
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

// Generic types each bounded by the next, 64 of them: the request passes every phase (the
// translator then refuses the type directives), with the request arena's bytes per byte of script
// as in the table above.
TEST(ShapeMemory, ChainOfBoundedGenericsPassesEveryPhase) {
  parser::phase::RuntimeContext context;
  for (int64_t count : {64, 128}) {
    const test::ShapedScript request = test::shapedScript(ScriptShape::BoundedGenerics, count);
    utils::Arena requestArena;
    const IsmeralCompilationResult result = getIsmeralCompilationResult(
        context, requestArena, request.script.c_str(), request.mappings.c_str(), request.inputs.c_str());
    ASSERT_FALSE(result.success());
    EXPECT_EQ(test::u8(result.firstErrorMessage())
                  .rfind("Directives are not supported in Ismeral Expression Language.", 0),
              0u)
        << test::u8(result.firstErrorMessage()).substr(0, 200);
    EXPECT_LE(static_cast<double>(requestArena.bytesAllocated()) / static_cast<double>(request.script.size()),
              85);
  }
}

} // namespace
} // namespace korvane::qxl
