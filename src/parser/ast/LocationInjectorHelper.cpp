#include "parser/ast/LocationInjectorHelper.h"

#include <vector>

#include "parser/ast/NameIdentifier.h"
#include "parser/ast/NodeSourcePrinter.h"
#include "utils/Arena.h"

namespace korvane::parser::ast::LocationInjectorHelper {

namespace {

// The line text of a synthetic position: the node printed back, anew on every request.
class PrintedNodeLineSource final : public location::LineSource {
 public:
  PrintedNodeLineSource(const AstNode* node, const NodeSourcePrinter* printer)
      : node_(node), printer_(printer) {}
  utils::Text lineText() const override {
    return printer_ != nullptr ? printer_->print(*node_) : utils::Text();
  }

 private:
  const AstNode* node_;
  const NodeSourcePrinter* printer_;
};

void relocate(utils::Arena& arena, AstNode* node, int32_t start, int32_t end,
              const NodeSourcePrinter* printer) {
  if (node->isFrozen())
    return;
  const location::TarnelLocation* before = node->storedLocation();
  const NameIdentifier* resource =
      before != nullptr ? before->resourceName : NameIdentifier::ANONYMOUS_NAME();
  const auto* source = arena.make<PrintedNodeLineSource>(node, printer);
  node->setLocation(arena.make<location::TarnelLocation>(location::Position::simple(start, -1, -1, source),
                                                         location::Position::simple(end, -1, -1, source),
                                                         resource,
                                                         /*extended=*/true));
}

struct Frame {
  AstNode* node;
  NodeList children;
  size_t next;   // the next child to number
  int32_t start; // the node's own number
  int32_t last;  // the end index returned by the previous child
};

} // namespace

int32_t injectPosition(utils::Arena& arena, AstNode* node, int32_t index, const NodeSourcePrinter* printer) {
  // Depth-first with an explicit stack; a node's location is replaced after its children's.
  std::vector<Frame> stack;
  stack.push_back({node, node->children(), 0, index, index});
  int32_t result = index;
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next < frame.children.size()) {
      AstNode* child = frame.children[frame.next];
      const int32_t childStart = frame.last + 1;
      ++frame.next;
      stack.push_back({child, child->children(), 0, childStart, childStart}); // may move `frame`
      continue;
    }
    const int32_t end = frame.last + 1;
    relocate(arena, frame.node, frame.start, end, printer);
    stack.pop_back();
    if (stack.empty()) {
      result = end;
    } else {
      stack.back().last = end;
    }
  }
  return result;
}

} // namespace korvane::parser::ast::LocationInjectorHelper
