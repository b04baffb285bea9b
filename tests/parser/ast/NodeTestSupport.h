// Builders shared by the tests of expression and structure nodes and of the tree queries.
#pragma once

#include "TestSupport.h"
#include "parser/SafeStringBasedParserInput.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/structure/LiteralNodes.h"
#include "parser/ast/variables/VariableReferenceNode.h"
#include "utils/Arena.h"

namespace korvane::parser::ast::test {

// Base for node tests. The arena owns the nodes built here and locations point at `input`, so the
// pointers these builders return must not outlive the fixture.
class NodeFixture : public ::testing::Test {
 protected:
  template <class T, class... Args> T* make(Args&&... args) {
    return arena.make<T>(std::forward<Args>(args)...);
  }
  NameIdentifier* name(const char16_t* text) { return make<NameIdentifier>(text); }
  VariableReferenceNode* ref(const char16_t* text) { return make<VariableReferenceNode>(name(text)); }
  NumberNode* lit(const char16_t* text) { return make<NumberNode>(text); }
  // Both positions are indexes into the 200 units of `input`; the text there is filler, so only
  // the numbers matter to a test.
  const location::TarnelLocation* loc(int32_t start, int32_t end) {
    return make<location::TarnelLocation>(location::Position::indexed(start, &input),
                                          location::Position::indexed(end, &input),
                                          NameIdentifier::ANONYMOUS_NAME());
  }
  // Changes the given node and returns that same pointer, so a node can be built and placed within
  // one expression.
  template <class T> T* located(T* node, int32_t start, int32_t end) {
    node->setLocation(loc(start, end));
    return node;
  }

  utils::Arena arena;
  SafeStringBasedParserInput input{utils::Text(200, u'x')};
};

} // namespace korvane::parser::ast::test
