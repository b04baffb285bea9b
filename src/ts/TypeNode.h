// The vertices and edges of the type graph.
//
// A TypeNode stands for one syntax-tree node that takes part in typing; its resolver computes the
// node's result type from the types arriving on its incoming edges. An Edge joins a source node to
// a target node: the source's result flows along it, is stored on it, and the target is scheduled
// to run again. An edge may carry a label naming the role of the arriving type (EdgeLabels.h) and
// an expected type the arriving type must satisfy.
//
// Nodes and edges are values by their fields (a node by its tree node and resolver, an edge by its
// five constructor fields), but every place that needs one particular object compares identity:
// the graph index, edge removal, the propagator's work list. Both live in the request arena and
// are trivially destructible: edge lists and label texts are kept in that arena (the fixed labels'
// texts are not copied). An edge list holds no arena of its own: the one edge constructor that
// appends to it is handed the arena.
//
// A graph and everything in it belong to one type-checking run on one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "ts/EdgeLabels.h"
#include "utils/Text.h"

namespace korvane::parser::ast {
class AstNode;
}
namespace korvane::utils {
class Arena;
}

namespace korvane::ts {

class Edge;
class TarnelType;
class TarnelTypePropagator;
class TarnelTypeResolutionContext;
class TarnelTypeResolver;
class TypeGraph;

// The incoming or outgoing edges of a node, in the order they were listed. A list of one edge
// keeps no storage of its own: it reads the edge's own slot that names the edge, in a line that a
// reader fetches anyway, so the many nodes with one input or one output cost no separate line for
// their list. The second edge moves the list into storage grown in the arena the appending edge is
// made in (grown storage stays there, and so does the edge's slot, so a reader that holds the old
// storage still reads valid entries); 16 bytes in the node, with no arena pointer of its own.
class EdgeList {
 public:
  using value_type = Edge*;
  using iterator = Edge* const*;
  using const_iterator = Edge* const*;

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Edge* const* begin() const { return data_; }
  Edge* const* end() const { return data_ + size_; }
  Edge* operator[](size_t i) const { return data_[i]; }
  Edge* front() const { return data_[0]; }
  Edge* back() const { return data_[size_ - 1]; }
  std::vector<Edge*> toVector() const { return std::vector<Edge*>(begin(), end()); }
  friend bool operator==(const EdgeList& list, const std::vector<Edge*>& edges) {
    return list.toVector() == edges;
  }

 private:
  friend class TypeNode;

  void push_back(utils::Arena& arena, Edge* edge);
  // Takes every entry that is this very edge out, keeping the order of the rest; the number taken.
  size_t removeEvery(const Edge* edge);

  // Storage of the list's own (capacity_ entries), or, while capacity_ is 0, the slot of its only
  // edge (null when empty). That slot is never written through the list.
  Edge* const* data_ = nullptr;
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;
};

class alignas(64) TypeNode {
 public:
  // The most runs a node may make in one propagation.
  static constexpr int32_t MAX_ATTEMPTS = 15;

  using TakesItsArena = void;
  // A node over the tree node with its resolver (null for a node nothing runs, as the per-node
  // message tests make); its edge lists grow in the arenas of the edges listed there.
  TypeNode(utils::Arena& arena, const parser::ast::AstNode* astNode,
           TarnelTypeResolver* typeResolver = nullptr);
  TypeNode(const TypeNode&) = delete;
  TypeNode& operator=(const TypeNode&) = delete;

  const parser::ast::AstNode* astNode() const { return astNode_; }
  TarnelTypeResolver* typeResolver() const { return typeResolver_; }

  // ---- edges ----
  // In the order they were made.
  const EdgeList& incomingEdges() const { return incoming_; }
  const EdgeList& outgoingEdges() const { return outgoing_; }
  // Every entry that is this very edge object; an equal but distinct edge stays.
  void removeIncomingEdge(Edge* edge);
  void removeOutputEdge(const Edge* edge);

  // The incoming edges labelled `label`, in list order; unlabelled edges never match.
  std::vector<Edge*> incomingEdges(const EdgeLabel& label) const;
  // The first of them, or null.
  Edge* incomingEdge(const EdgeLabel& label) const;
  // The type on incomingEdge(label); null without such an edge. An edge that exists but has
  // carried no type yet is a fault of the caller: TypeInternalError.
  TarnelType* incomingType(const EdgeLabel& label) const;
  // Whether some incoming edge is unlabelled or labelled `label`: an unlabelled edge counts for
  // every label.
  bool containsEdge(const EdgeLabel& label) const;
  // Ready to run: no incoming edges, or a literal resolver, or a type on every incoming edge.
  // O(1): the node counts its incoming edges that have carried no type yet.
  bool allDependenciesResolved() const;

  // ---- state of the propagation ----
  // The node's current result: what it sends along its outgoing edges. Null until it has one.
  TarnelType* incomingType() const { return incomingType_; }
  void setIncomingType(TarnelType* type) { incomingType_ = type; }
  // The resolver's last answer before it was placed at the node's location.
  TarnelType* originalIncomingType() const { return originalIncomingType_; }
  void setOriginalIncomingType(TarnelType* type) { originalIncomingType_ = type; }
  TypeGraph* parentGraph() const { return parentGraph_; }
  // Keeps the count of incoming edges from other graphs of this node and of its edges' targets.
  void setParentGraph(TypeGraph* graph);
  // Some incoming edge comes from a node of another graph (or of none). O(1): the node counts them
  // as edges are listed and removed and as nodes change graphs.
  bool hasIncomingFromOtherGraphs() const { return foreignIncoming_ != 0; }
  int32_t executionCount() const { return executionCount_; }
  // The run (its execution count) in which call typing last removed the node's DYNAMIC_RETURN_TYPE
  // edges; -1 before it ever did. The calls one run types through the node remove them once and
  // each joins its own.
  int32_t dynamicReturnEdgesRun() const { return dynamicReturnEdgesRun_; }
  void setDynamicReturnEdgesRun(int32_t run) { dynamicReturnEdgesRun_ = static_cast<int16_t>(run); }
  void setExecutionCount(int32_t count) { executionCount_ = static_cast<int16_t>(count); }
  // The result is placed at the tree node's location; true for every node.
  bool changeLocation() const { return true; }

  // Runs the node once: the resolver's answer, placed at the node's location, becomes the result
  // and is sent along every outgoing edge. An answer of none leaves the previous result and sends
  // nothing; so does an answer equal to the previous result (sameResult). Counts the run.
  void resolve(TarnelTypeResolutionContext& context);
  // Equal types with the same optional flag; Booleans also need the same literal and the very same
  // constraints object (Boolean equality does not look at either).
  static bool sameResult(const TarnelType* previous, const TarnelType* next);

  // ---- value view ----
  // The same object; else equal resolvers (both absent, or equal by their rule) and equal tree
  // nodes (AstNode::equals).
  bool equals(const TypeNode& other) const;
  // Agrees with equals; computed once.
  size_t hash() const;

  // The number that names the node in a graph dump: drawn from a process-wide counter when the node
  // is made, so it is fixed for the node's life, distinct for every node, and the same for the same
  // sequence of nodes made.
  uint64_t number() const { return number_; }

 private:
  friend class TarnelTypePropagator;
  friend class Edge;
  friend class TypeGraphBuilder;

  // Appended at the end, by the Edge constructor only (in the edge's arena): an edge is listed
  // once, at its own target.
  void addIncomingEdge(utils::Arena& arena, Edge* edge);
  void addOutgoingEdge(utils::Arena& arena, Edge* edge) { outgoing_.push_back(arena, edge); }
  static constexpr uint32_t kNoPosition = ~uint32_t{0};
  // The node may be due when a run begins: its bit in its graph's start list is set.
  void markStart();
  // The counts by a scan of the edges, for checking the kept counts.
  int32_t countUntypedIncoming() const;
  int32_t countForeignIncoming() const;

  // The fields a propagation reads at every scheduling, taking, readiness check and store on an
  // incoming edge come first, in the first 64 bytes, so that in a graph larger than the caches
  // those steps cost one line of memory; the whole node is 128 bytes.
  //
  // The propagator's work list: the list the node is due in and its place there (a list of the
  // propagator's own, so that scheduling writes no other node).
  TarnelTypePropagator* scheduledIn_ = nullptr;
  uint32_t scheduledAt_ = 0;
  // The incoming edges that have carried no type yet, kept as edges are listed, typed and removed,
  // so that readiness needs no walk over the edges.
  int32_t untypedIncoming_ = 0;
  // The incoming edges whose source is in another graph than this node (or in none).
  int32_t foreignIncoming_ = 0;
  // At most MAX_ATTEMPTS, and the run of the last removal of the DYNAMIC_RETURN_TYPE edges.
  int16_t executionCount_ = 0;
  int16_t dynamicReturnEdgesRun_ = -1;
  // The resolver gives a fixed type: the node is ready whatever its edges carry.
  bool fixedType_;
  // The tree node kept its location as offsets when the node was made: a run places its result by
  // reference to the tree node, without reading it (such a location is known for good).
  bool locatedByOffsets_;
  // The run cap has been reported for this node.
  bool capReported_ = false;
  mutable bool hashed_ = false;
  // The node's position in its graph's start list; kNoPosition outside one.
  uint32_t startPosition_ = kNoPosition;
  // Read with the start position whenever an edge into the node is typed (markStart), so that
  // storing a type touches this first line alone.
  TypeGraph* parentGraph_ = nullptr;
  EdgeList incoming_;
  // What a run reads next: the resolver, the results, the outgoing edges and the tree node.
  TarnelTypeResolver* typeResolver_;
  TarnelType* incomingType_ = nullptr;
  TarnelType* originalIncomingType_ = nullptr;
  EdgeList outgoing_;
  const parser::ast::AstNode* astNode_;
  // A node that sent this node a new result from its own last allowed run since this node was last
  // taken from a work list: when this node is then refused a run over the cap, that sender is part
  // of the same loop and reports too. Cleared whenever the node is taken.
  TypeNode* cappedSender_ = nullptr;
  uint64_t number_;
  mutable size_t hash_ = 0;
};

class Edge {
 public:
  using TakesItsArena = void;
  // Registers the edge at once: appended to the source's outgoing edges, then to the target's
  // incoming edges (their lists grow in `arena`). Duplicates are kept. The label's name is copied
  // into `arena`, unless it lives as long as the process (EdgeLabel::lastingName).
  Edge(utils::Arena& arena, TypeNode* source, TypeNode* target, const EdgeLabel* label, TarnelType* expected,
       bool supportsCoercion);
  // A labelled edge with an expected type that supports coercion.
  static Edge* apply(utils::Arena& arena, TypeNode* source, TypeNode* target, const EdgeLabel& label,
                     TarnelType* expected);
  Edge(const Edge&) = delete;
  Edge& operator=(const Edge&) = delete;

  TypeNode* source() const { return source_; }
  TypeNode* target() const { return target_; }
  bool hasLabel() const { return hasLabel_; }
  // A fixed label is found by its text's address first.
  bool hasLabel(const EdgeLabel& label) const {
    return hasLabel_ &&
           ((labelName_ != nullptr && labelName_ == label.lastingName()) || label.name() == labelName());
  }
  // The label's name; empty for an unlabelled edge.
  utils::TextView labelName() const { return utils::TextView(labelName_, labelSize_); }
  std::optional<EdgeLabel> label() const;
  TarnelType* expected() const { return expected_; }
  bool supportsCoercion() const { return supportsCoercion_; }

  bool hasIncomingType() const { return incomingType_ != nullptr; }
  // The type that last flowed along the edge; asking before one has flowed is a fault of the
  // caller (TypeInternalError).
  TarnelType* incomingType() const;
  // The same, null before one has flowed.
  TarnelType* incomingTypeOrNull() const { return incomingType_; }
  // The last type that flowed failed the expected type and was not coerced.
  bool error() const { return error_; }

  // Sends a type along the edge and schedules the target on the context's current executor
  // (also when the type is the one already there). With an expected type, the type is checked
  // first (not strict, with a collector of its own) and every error of the check is reported on
  // the source node at its location. A failing type is replaced by its coercion to the expected
  // type when the edge supports coercion and one exists; otherwise it is stored and the edge
  // marked as failed.
  void propagateType(TarnelType* type, TarnelTypeResolutionContext& context);
  // Takes the edge out of its two nodes' lists (this object only).
  void remove();

  // All five constructor fields: nodes by TypeNode::equals, label by name, expected type by
  // TarnelType::equals.
  bool equals(const Edge& other) const;

 private:
  friend class TypeNode;
  friend class EdgeList;

  // Stores the type, keeping the target's count of untyped edges while the edge is listed there.
  void store(TarnelType* type) {
    if (listedAtTarget_ && (incomingType_ == nullptr) != (type == nullptr)) {
      target_->untypedIncoming_ += type == nullptr ? 1 : -1;
      if (target_->untypedIncoming_ == 0)
        target_->markStart();
    }
    incomingType_ = type;
  }

  // This edge: the entry that a list of this edge alone reads (EdgeList).
  Edge* const self_;
  TypeNode* source_;
  TypeNode* target_;
  // The label's name: the fixed label's own text, or a copy in the edge's arena.
  const char16_t* labelName_;
  uint32_t labelSize_;
  bool hasLabel_;
  bool supportsCoercion_;
  bool error_ = false;
  // In the target's incoming list (from the constructor until the target removes it).
  bool listedAtTarget_ = false;
  TarnelType* expected_;
  TarnelType* incomingType_ = nullptr;
};

} // namespace korvane::ts
