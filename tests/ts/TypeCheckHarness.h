// Scripts typed end to end, for the tests of the type-graph resolvers: the script runs through the
// library's own script chain (a runtime context with its standard library, a request parsing
// context with the host's input names, a request type store), its type graph is built with the
// host's input types and expected output, and propagated once under one executor frame with a
// per-node message collector; the run's FunctionSubGraphs types function bodies per call. The run then
// answers the type and the messages of any part of the script, found by its text, and the dot dump of the
// graph.
//
// Host types are written as Korvane type text. A fault of the type-graph code met during the run
// (TypeInternalError), a type limit (TypeLimitExceeded) or any other exception ends the run as one
// failure with its text; so does a script the chain rejects.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ts/TypeGraphBuilder.h"

namespace korvane::parser::ast {
class AstNode;
}
namespace korvane::parser::phase {
class RuntimeContext;
}
namespace korvane::ts {
class NodeBaseMessageCollector;
class TypeGraph;
class TypeNode;
class TypeStore;
} // namespace korvane::ts

namespace korvane::test {

class TypeTexts;

// What the host says about a request: its inputs (name and type text; an empty text for an input
// without a type) and the type it expects of the result (empty: none).
struct HostTypes {
  std::vector<std::pair<std::string, std::string>> inputs;
  std::string expectedOutput;
};

class TypeCheckRun {
 public:
  // The runtime context of every run: one per process, with the standard library loaded.
  static parser::phase::RuntimeContext& sharedContext();

  // Runs the script now, on this thread, with the resolver selection the builder is given.
  explicit TypeCheckRun(std::string script, const HostTypes& host = {},
                        parser::phase::RuntimeContext& context = sharedContext(),
                        ts::TypeGraphBuilder::ResolverSelection selection = nullptr);
  ~TypeCheckRun();
  TypeCheckRun(const TypeCheckRun&) = delete;
  TypeCheckRun& operator=(const TypeCheckRun&) = delete;

  // Whether the run ended without a failure, and the failure's text.
  bool ok() const { return failure_.empty(); }
  const std::string& failure() const { return failure_; }

  // The type of the part of the script written as `snippet` (its `occurrence`th appearance in the
  // script, from 1) as messages show types; "none" when its node has no type; a test failure and
  // "no node" when no node of the graph covers exactly that text.
  std::string typeOf(const std::string& snippet, int occurrence = 1) const;
  // The errors and warnings recorded for that part, each as "start-end: text" (offsets into the
  // script).
  std::vector<std::string> errorsOf(const std::string& snippet, int occurrence = 1) const;
  std::vector<std::string> warningsOf(const std::string& snippet, int occurrence = 1) const;
  // Every error and warning of the run, in source order.
  std::vector<std::string> errors() const;
  std::vector<std::string> warnings() const;
  // The graph as dot text.
  std::string dot() const;

  const ts::TypeGraph* graph() const { return graph_; }
  // The node of the snippet (the first made among those covering exactly its text); null without.
  const ts::TypeNode* nodeOf(const std::string& snippet, int occurrence = 1) const;

 private:
  struct Recorded {
    bool error;
    int32_t start;
    int32_t end;
    std::string text;
  };
  // The messages within the node's text (all without a node).
  std::vector<std::string> messagesOf(bool errors, const parser::ast::AstNode* node) const;

  std::string script_;
  std::string failure_;
  std::unique_ptr<utils::Arena> arena_;
  std::unique_ptr<TypeTexts> hostTypes_;
  std::unique_ptr<ts::TypeStore> store_;
  std::unique_ptr<ts::NodeBaseMessageCollector> collector_;
  const ts::TypeGraph* graph_ = nullptr;
  std::vector<Recorded> messages_; // errors then warnings, each in source order
};

} // namespace korvane::test
