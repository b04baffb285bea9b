// Nodes and marks live in an arena that releases a request by freeing its blocks: a class that
// is trivially destructible costs the arena no destructor record. This checks every node and mark
// class, so a class that starts owning storage of its own shows up here.
#include <string>
#include <type_traits>
#include <vector>

#include "codegen/PrinterTestSupport.h"
#include "parser/ErrorAstNode.h"
#include "parser/NameIdentifierErrors.h"
#include "parser/annotation/Marks.h"
#include "parser/ast/functions/MissingFunctionParameter.h"
#include "parser/ast/header/directives/ErrorDirectiveNode.h"
#include "parser/ast/structure/schema/MissingSchemaNode.h"

namespace korvane::parser::ast {
namespace {

using namespace korvane::parser;
using namespace korvane::parser::annotation;

// The classes that still keep texts or lists of their own.
std::vector<std::string> ownersOfStorage() {
  std::vector<std::string> out;
#define KORVANE_NODE(Class, Base, Families) \
  if (!std::is_trivially_destructible_v<Class>) out.push_back(#Class);
#include "parser/ast/NodeKinds.def"
#undef KORVANE_NODE
#define KORVANE_MARK(Class) \
  if (!std::is_trivially_destructible_v<Class>) out.push_back(#Class);
#include "parser/annotation/MarkKinds.def"
#undef KORVANE_MARK
  return out;
}

TEST(NodeStorage, OnlyClassesKeepingTextsOrListsNeedADestructor) {
  EXPECT_EQ(ownersOfStorage(), (std::vector<std::string>{
                                   // filled in from the first run
                               }));
}

}  // namespace
}  // namespace korvane::parser::ast
