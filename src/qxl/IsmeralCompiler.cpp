#include "qxl/IsmeralCompiler.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <unordered_set>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "codegen/CodeGenerator.h"
#include "codegen/CodeGeneratorError.h"
#include "grammar/OpIdentifier.h"
#include "parser/ast/conditional/IfNode.h"
#include "parser/ast/functions/FunctionCallNode.h"
#include "parser/ast/header/HeaderNode.h"
#include "parser/ast/header/directives/InputOutputDirectives.h"
#include "parser/ast/logical/LogicalNodes.h"
#include "parser/ast/operators/OpNode.h"
#include "parser/ast/selectors/SelectorNodes.h"
#include "parser/ast/structure/ArrayNode.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/ast/structure/KeyNodes.h"
#include "parser/ast/structure/StringNodes.h"
#include "parser/ast/variables/VariableReferenceNode.h"
#include "parser/exception/Exceptions.h"
#include "qxl/QxlEscaping.h"
#include "scope/ScopeFactory.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"
#include "utils/Arena.h"
#include "utils/BlockStack.h"
#include "utils/Utf8Buffer.h"

namespace korvane::qxl {

using parser::ast::AstNode;
using parser::ast::Kind;
using parser::ast::NodeList;
using utils::Text;
using utils::TextView;

namespace {

// The operators QXL has, by the display names of their identities, and the QXL operator of those
// whose name differs from it.
constexpr TextView kAllowedOperations[] = {
    u"not", u"Dynamic Selector", u"Value Selector", u">=", u"==", u"!=", u">", u"<", u"<="};
struct QxlOperation {
  TextView name;
  TextView qxl;
};
constexpr QxlOperation kQxlOperations[] = {
    {u"Dynamic Selector", u"."}, {u"Value Selector", u"."}, {u"not", u"!"}};

// The lookups below compare a name with the one entry of its length: no two entries of the tables
// may share a length (the comparisons of one and two characters aside, which are matched apart).
template <class Entry, size_t N, class NameOf>
constexpr bool lengthsAreDistinct(const Entry (&entries)[N], NameOf nameOf) {
  for (size_t i = 0; i < N; ++i)
    for (size_t j = i + 1; j < N; ++j)
      if (nameOf(entries[i]).size() > 2 && nameOf(entries[i]).size() == nameOf(entries[j]).size())
        return false;
  return true;
}
static_assert(lengthsAreDistinct(kAllowedOperations, [](TextView name) { return name; }));
static_assert(lengthsAreDistinct(kQxlOperations,
                                 [](const QxlOperation& operation) { return operation.name; }));
static_assert(std::all_of(std::begin(kQxlOperations), std::end(kQxlOperations),
                          [](const QxlOperation& operation) { return operation.name.size() > 2; }));

// The failure of the node the translation started from (or of one it reached through the rows that
// hand their child's result on). compile() returns it as a failure; every other failure is thrown
// as CompilationException.
struct OwnFailure {
  Text message;
};

// The bytes that start the array of a tag, `["` tag `", "`, kept padded to a fixed room so that
// they are copied as one block of that size (the room past their size is overwritten next).
struct Opening {
  static constexpr size_t kRoom = 24;
  char bytes[kRoom] = {};
  // 0 for a tag too long for the room, which is written piece by piece.
  uint8_t size = 0;
};
constexpr Opening openingOf(std::string_view tag) {
  Opening opening;
  if (tag.size() + 6 > Opening::kRoom)
    return opening;
  size_t at = 0;
  for (const char c : std::string_view("[\""))
    opening.bytes[at++] = c;
  for (const char c : tag)
    opening.bytes[at++] = c;
  for (const char c : std::string_view("\", \""))
    opening.bytes[at++] = c;
  opening.size = static_cast<uint8_t>(at);
  return opening;
}
constexpr Opening kRefOpening = openingOf(":ref");
constexpr Opening kNumberOpening = openingOf(":nbr");
constexpr Opening kStringOpening = openingOf(":str");
constexpr Opening kBooleanOpening = openingOf(":bool");
constexpr Opening kLocalDateOpening = openingOf(":ldate");
constexpr Opening kLocalTimeOpening = openingOf(":ltime");
constexpr Opening kTimeOpening = openingOf(":time");
constexpr Opening kLocalDateTimeOpening = openingOf(":ldatetime");
constexpr Opening kDateTimeOpening = openingOf(":datetime");
constexpr Opening kAndOpening = openingOf("&&");
constexpr Opening kOrOpening = openingOf("||");
constexpr Opening kDefaultOpening = openingOf(":default");
constexpr Opening kIfOpening = openingOf(":if");
constexpr Opening kArrayOpening = openingOf(":array");
constexpr Opening kApplyOpening = openingOf(":apply");
static_assert(kLocalDateTimeOpening.size == 16, "every fixed tag fits the room");

// One translation: the request's three values, the output buffer and the stack of nodes whose
// operands are being translated.
class Translation {
 public:
  Translation(const FunctionMappings& mappings, const std::vector<Text>& inputs,
              const scope::ScopesNavigator& navigator)
      : mappings_(mappings), inputs_(inputs), navigator_(navigator) {}

  // Translates the tree, writing its text into out(). Throws OwnFailure or CompilationException.
  void run(const AstNode* root) {
    reserveFor(*root);
    const AstNode* pending = root;
    while (pending != nullptr) {
      open(pending);
      pending = nullptr;
      while (!frames_.empty()) {
        Frame& top = frames_.top();
        if (top.next < top.count) {
          if (top.node->kind() == Kind::IfNode)
            ifSeparators_.top().at[top.next] = out_.size();
          out_.append(", ");
          pending = operand(top.node, top.next++);
          break;
        }
        close();
      }
      if (doomed_)
        out_.commit(out_.data() + kept_);
    }
  }

  utils::Utf8Buffer& out() { return out_; }

 private:
  // A node whose operands are being translated, in translation order; the operands are read from
  // the node (operand()). A list holds fewer than 2^32 operands: a script has at most 2^30 code
  // units.
  struct Frame {
    const AstNode* node;
    uint32_t count : 31;
    // An operator QXL does not have: it fails when the frame closes.
    uint32_t refused : 1;
    uint32_t next;
  };
  static_assert(sizeof(Frame) == 16);
  // Where the ", " before each operand of an `if` begins in the output; one per open `if` frame.
  struct IfSeparators {
    size_t at[3];
  };

  // The operand `i` of a node that has a frame.
  static const AstNode* operand(const AstNode* node, uint32_t i) {
    using namespace parser::ast;
    switch (node->kind()) {
    case Kind::UnaryOpNode:
      return static_cast<const UnaryOpNode*>(node)->rhs;
    case Kind::BinaryOpNode: {
      const auto* op = static_cast<const BinaryOpNode*>(node);
      return i == 0 ? op->lhs : op->rhs;
    }
    case Kind::AndNode:
    case Kind::OrNode:
    case Kind::DefaultNode: {
      const auto* connective = static_cast<const BinaryConnectiveNode*>(node);
      return i == 0 ? connective->lhs : connective->rhs;
    }
    case Kind::IfNode: {
      const auto* conditional = static_cast<const IfNode*>(node);
      return i == 0 ? conditional->ifExpr : i == 1 ? conditional->condition : conditional->elseExpr;
    }
    case Kind::ArrayNode:
      return static_cast<const ArrayNode*>(node)->elements[i];
    default: // a call, the only other node with a frame
      return static_cast<const FunctionCallNode*>(node)->args->args[i];
    }
  }

  // --- failures ---
  [[noreturn]] void fail(Text message) const {
    if (frames_.empty())
      throw OwnFailure{std::move(message)};
    throw CompilationException(std::move(message));
  }

  [[noreturn]] void failUnsupported(const AstNode* node) const {
    Text printed;
    try {
      printed = codegen::CodeGenerator::generate(*node, codegen::DEFAULT_SETTINGS);
    } catch (const codegen::CodeGeneratorError& e) {
      // A fragment the source printer cannot render (nested beyond its bound): the failure still
      // names the place, with the printer's reason instead of the source.
      fail(u"Unable to compile the construct at location " + IsmeralCompiler::location(*node) + u" to QXL: " +
           e.message());
    }
    fail(u"Unable to compile: " + printed + u" to QXL. Error at location " +
         IsmeralCompiler::location(*node));
  }

  // --- output ---

  // The text of a tree is several times as long in QXL (each node gets its tag and location): the
  // buffer starts with room for about that much, so that the bytes are rarely moved. Only a hint:
  // where that much memory is not to be had, the buffer grows as the text needs.
  void reserveFor(const AstNode& root) {
    constexpr size_t kBytesPerSourceUnit = 8;
    constexpr size_t kSmallest = 128; // the text of a one-value script, in one block
    const int32_t end = root.peekLocation(scratch_).endPosition.index();
    if (end >= kHandBackFreeHeapFrom)
      handBackFreeHeap();
    (void)out_.tryReserve(std::max(kSmallest, static_cast<size_t>(std::max(end, 0)) * kBytesPerSourceUnit));
  }

  // The phases before the translation leave their scratch of a large tree (reference lists, walk
  // stacks, per-node tables) on the heap as free memory, which the allocator keeps resident: it
  // gives its top back only past a threshold that rises with the large blocks it has released, and
  // never the free room between blocks still in use. The output of such a tree is several times
  // the script's size and is written while the tree is alive, so that free memory is handed back
  // before the output grows (about 50 MB of 400 at 100,000 lines). Small scripts skip it: their
  // scratch is small, and memory handed back is faulted in again by the next request.
  static constexpr int32_t kHandBackFreeHeapFrom = 256 * 1024; // source units
  static void handBackFreeHeap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
  }

  void quoted(TextView text) {
    out_.push('"');
    out_.appendUtf16(text);
    out_.push('"');
  }
  // "[" tag, location: the start of every array, written in one piece.
  void openArray(const Opening& opening, const AstNode* node) {
    char* at = out_.tail(Opening::kRoom + kOffsetsBytes);
    std::memcpy(at, opening.bytes, Opening::kRoom);
    out_.commit(writeOffsets(at + opening.size, node));
  }
  // The same for a tag too long for an opening of fixed room.
  void openLongArray(std::string_view tag, const AstNode* node) {
    char* at = out_.tail(2 + tag.size() + 4 + kOffsetsBytes);
    at = put(at, "[\"");
    std::memcpy(at, tag.data(), tag.size());
    at = put(at + tag.size(), "\", \"");
    out_.commit(writeOffsets(at, node));
  }

  // The most bytes writeOffsets() writes: two offsets of up to eleven characters each, the '-'
  // between them and the closing quote.
  static constexpr size_t kOffsetsBytes = 2 * 11 + 2;

  template <size_t N> static char* put(char* at, const char (&text)[N]) {
    std::memcpy(at, text, N - 1);
    return at + N - 1;
  }
  // `start-end"`, the rest of the quoted location text after an opening, at `at` (room for
  // kOffsetsBytes); returns the end. Offsets that a node keeps (its own, or a container's span) are
  // read without making a location.
  char* writeOffsets(char* at, const AstNode* node) {
    int32_t start = 0;
    int32_t end = 0;
    if (!node->locationOffsets(start, end)) {
      const auto* container = parser::ast::dyn_cast<parser::ast::ContainerAstNode>(node);
      if (container == nullptr || !container->spanOffsets(start, end)) {
        const parser::location::TarnelLocation& where = node->peekLocation(scratch_);
        start = where.startPosition.index();
        end = where.endPosition.index();
      }
    }
    if (start == lastStart_ && lastStartSize_ != 0) {
      std::memcpy(at, lastStartDigits_, sizeof lastStartDigits_);
      at += lastStartSize_;
    } else {
      char* const digits = at;
      at = utils::Utf8Buffer::putDecimal(at, start);
      lastStart_ = start;
      lastStartSize_ = static_cast<uint8_t>(at - digits);
      std::memcpy(lastStartDigits_, digits, sizeof lastStartDigits_);
    }
    *at++ = '-';
    at = utils::Utf8Buffer::putDecimal(at, end);
    *at++ = '"';
    return at;
  }
  // A leaf: its opening, location and text in one piece (a long text is written as the buffer
  // appends library text).
  void leaf(const Opening& opening, const AstNode* node, TextView text) {
    constexpr size_t kWholeUpTo = 256; // units: room for three bytes each is taken at once
    if (text.size() > kWholeUpTo) {
      openArray(opening, node);
      out_.commit(put(out_.tail(3), ", \""));
      out_.appendUtf16(text);
      out_.commit(put(out_.tail(2), "\"]"));
      return;
    }
    char* at = out_.tail(Opening::kRoom + kOffsetsBytes + 3 + 3 * text.size() + 2);
    std::memcpy(at, opening.bytes, Opening::kRoom);
    at = writeOffsets(at + opening.size, node);
    at = put(at, ", \"");
    at = putText(at, text);
    out_.commit(put(at, "\"]"));
  }
  // Library text as UTF-8 at `at` (room for three bytes a unit): ASCII a unit at a time, from the
  // first other unit on through the general encoder.
  static char* putText(char* at, TextView text) {
    for (size_t i = 0; i < text.size(); ++i) {
      const char16_t unit = text[i];
      if (unit >= 0x80)
        return utils::writeUtf8(text.substr(i), at);
      *at++ = static_cast<char>(unit);
    }
    return at;
  }

  void push(const AstNode* node, uint32_t count, bool refused = false) {
    frames_.push(Frame{node, count, refused ? 1u : 0u, 0});
  }
  void pushList(const AstNode* node, const parser::ast::NodeSeq<>& operands) {
    frames_.push(Frame{node, static_cast<uint32_t>(operands.size()), 0, 0});
  }

  // --- operators ---

  // What the translation needs of an operator: its QXL operator and whether QXL has it. Kept by
  // the operator's identity (one object per operator, living as long as the library), so a script
  // asks the name tables once per operator it uses.
  struct OperatorFacts {
    const grammar::OpIdentifier* identity;
    std::string qxl; // as UTF-8
    Opening opening; // of qxl; its size 0 when qxl is too long for it
    bool allowed;
  };
  const OperatorFacts& operatorFacts(const grammar::OpIdentifier& identity) {
    for (const OperatorFacts& known : operators_) {
      if (known.identity == &identity)
        return known;
    }
    const TextView name = identity.name();
    // A script uses a few operators: room for them at the first, instead of a move per doubling.
    if (operators_.empty())
      operators_.reserve(kOperatorsAtFirst);
    std::string qxl = utils::utf16ToUtf8(IsmeralCompiler::qxlOperationId(name));
    const Opening opening = openingOf(qxl);
    operators_.push_back({&identity, std::move(qxl), opening, IsmeralCompiler::isAllowedOperation(name)});
    return operators_.back();
  }

  // --- the rows ---

  // The rows that hand on their child's result, followed in a loop: the document (after its header
  // check), the selector wrappers and name nodes.
  const AstNode* followPassThrough(const AstNode* node) const {
    for (;;) {
      if (node == nullptr)
        throw std::invalid_argument("The translator met a missing node in the syntax tree.");
      switch (node->kind()) {
      case Kind::DocumentNode: {
        const auto* document = static_cast<const parser::ast::DocumentNode*>(node);
        checkHeader(document->header);
        node = document->root;
        break;
      }
      case Kind::NullSafeNode:
      case Kind::NullUnSafeNode:
        node = static_cast<const parser::ast::SelectorWrapperNode*>(node)->selector;
        break;
      case Kind::NameNode:
      case Kind::MissingKeySelector: // the namespace prefix is not translated
        node = static_cast<const parser::ast::NameNode*>(node)->keyName;
        break;
      default:
        return node;
      }
    }
  }

  // Writes a leaf whole, or the start of a composite node and its frame.
  void open(const AstNode* start) {
    using namespace parser::ast;
    const AstNode* node = followPassThrough(start);
    switch (node->kind()) {
    case Kind::VariableReferenceNode:
      leaf(kRefOpening, node, static_cast<const VariableReferenceNode*>(node)->variable->name);
      return;
    case Kind::NumberNode:
      leaf(kNumberOpening, node, node->literalValue());
      return;
    case Kind::StringNode:
      openArray(kStringOpening, node);
      out_.commit(put(out_.tail(3), ", \""));
      try {
        appendReEscaped(out_, *static_cast<const StringNode*>(node));
      } catch (const parser::exception::InvalidEscapeException& e) {
        fail(e.message()); // what is written so far is dropped with the translation
      }
      out_.commit(put(out_.tail(2), "\"]"));
      return;
    case Kind::BooleanNode:
      leaf(kBooleanOpening, node, node->literalValue());
      return;
    case Kind::LocalDateNode:
      leaf(kLocalDateOpening, node, node->literalValue());
      return;
    case Kind::LocalTimeNode:
      leaf(kLocalTimeOpening, node, node->literalValue());
      return;
    case Kind::TimeNode:
      leaf(kTimeOpening, node, node->literalValue());
      return;
    case Kind::LocalDateTimeNode:
      leaf(kLocalDateTimeOpening, node, node->literalValue());
      return;
    case Kind::DateTimeNode:
      leaf(kDateTimeOpening, node, node->literalValue());
      return;
    case Kind::UnaryOpNode:
      openOperator(operatorFacts(static_cast<const UnaryOpNode*>(node)->opId()), node, 1);
      return;
    case Kind::BinaryOpNode:
      openOperator(operatorFacts(static_cast<const BinaryOpNode*>(node)->opId()), node, 2);
      return;
    case Kind::AndNode:
    case Kind::OrNode:
    case Kind::DefaultNode:
      openArray(node->kind() == Kind::AndNode  ? kAndOpening
                : node->kind() == Kind::OrNode ? kOrOpening
                                               : kDefaultOpening,
                node);
      push(node, 2);
      return;
    case Kind::IfNode:
      openArray(kIfOpening, node);
      push(node, 3);
      ifSeparators_.push(IfSeparators{});
      return;
    case Kind::ArrayNode:
      openArray(kArrayOpening, node);
      pushList(node, static_cast<const ArrayNode*>(node)->elements);
      return;
    case Kind::FunctionCallNode: {
      const auto* call = static_cast<const FunctionCallNode*>(node);
      if (call->function == nullptr || call->function->kind() != Kind::VariableReferenceNode ||
          call->args == nullptr)
        break;
      openCall(call, static_cast<const VariableReferenceNode*>(call->function));
      return;
    }
    default:
      break;
    }
    failUnsupported(node);
  }

  // An operator QXL does not have fails when its frame closes, unless an operand fails first: from
  // its opening on no text can be returned, so what is written from there on is dropped after each
  // step instead of kept (the operand walk still runs, for the failure that comes first).
  void openOperator(const OperatorFacts& facts, const AstNode* node, uint32_t operands) {
    if (facts.opening.size != 0)
      openArray(facts.opening, node);
    else
      openLongArray(facts.qxl, node);
    push(node, operands, !facts.allowed);
    if (!facts.allowed && !doomed_) {
      doomed_ = true;
      kept_ = out_.size();
    }
  }

  // The QXL name a callee is mapped to, through its resolution; fails where it resolves to nothing
  // or to a function the mapping list does not name.
  const Text& qxlNameOf(const parser::ast::VariableReferenceNode* callee) {
    const Text& written = callee->variable->name;
    std::optional<scope::Reference> reference = navigator_.resolveVariable(*callee->variable);
    // A name the node-to-scope map does not hold was added to the tree after the map was built
    // (phases after the scope phase only add nodes, they move none): the map is built again over
    // the tree as it stands, once, unless the navigator is shared.
    if (!reference && !scopesRebuilt_ && !navigator_.prepared() &&
        navigator_.scopeOf(callee->variable) == nullptr) {
      scopesRebuilt_ = true;
      navigator_.dropAstNodeToScope();
      reference = navigator_.resolveVariable(*callee->variable);
    }
    if (!reference) {
      fail(u"Unable to resolve reference of: `" + written + u"`. Error at location " +
           IsmeralCompiler::location(*callee));
    }
    reference->writeFqnReferenceName(calleeName_);
    const Text* qxlName = mappings_.findEscapedQxlName(calleeName_);
    if (qxlName == nullptr) {
      fail(u"Function `" + written + u"` is not allowed. Error at location " +
           IsmeralCompiler::location(*callee));
    }
    return *qxlName;
  }

  // The callee is resolved and looked up in the mapping list before any argument is translated.
  void openCall(const parser::ast::FunctionCallNode* call, const parser::ast::VariableReferenceNode* callee) {
    const parser::ast::NameIdentifier& variable = *callee->variable;
    // A scope resolves a name the same way wherever in it the name stands, and a script calls a
    // few functions many times: a callee already met in the same scope, under the same name without
    // loader, has the QXL name found then.
    const scope::VariableScope* scope = variable.loader ? nullptr : navigator_.scopeOf(&variable);
    const Text* qxlName = nullptr;
    if (scope != nullptr) {
      for (const KnownCallee& known : knownCallees_) {
        if (known.scope == scope && known.name == TextView(variable.name)) {
          qxlName = known.qxlName;
          break;
        }
      }
    }
    if (qxlName == nullptr) {
      qxlName = &qxlNameOf(callee);
      if (scope != nullptr) {
        knownCallees_[nextKnownCallee_] = KnownCallee{scope, variable.name, qxlName};
        nextKnownCallee_ = (nextKnownCallee_ + 1) % kKnownCallees;
      }
    }
    openArray(kApplyOpening, call);
    out_.append(", ");
    openArray(kRefOpening, callee);
    out_.append(", ");
    quoted(*qxlName); // stored escaped
    out_.push(']');
    pushList(call, call->args->args);
  }

  // Ends the top frame once its operands are written: the operator check, the order of `if`.
  void close() {
    const Frame& top = frames_.top();
    const AstNode* node = top.node;
    if (top.refused) {
      const grammar::OpIdentifier& identity = static_cast<const parser::ast::OpNode*>(node)->opId();
      fail(u"Operation `" + Text(identity.name()) + u"` is not allowed. Error at location " +
           IsmeralCompiler::location(*node));
    } else if (node->kind() == Kind::IfNode) {
      // Translated as branch, condition, else; written as condition, branch, else. A doomed
      // translation has dropped the text (the `if` opened after the operator that dooms it).
      const IfSeparators& separators = ifSeparators_.top();
      if (!doomed_)
        swapAdjacent(separators.at[0], separators.at[1], separators.at[2]);
      ifSeparators_.pop();
    }
    out_.push(']');
    frames_.pop();
  }

  // Swaps the adjacent byte ranges [first, middle) and [middle, last) of the output. The shorter
  // one waits in the room past the output's end while the longer one moves over in one block: a
  // byte moves twice at most, where a rotation in place swaps its way through both ranges.
  void swapAdjacent(size_t first, size_t middle, size_t last) {
    const size_t front = middle - first;
    const size_t back = last - middle;
    char* spare = out_.tail(std::min(front, back)); // may move the block: taken before data()
    char* bytes = out_.data();
    if (front <= back) {
      std::memcpy(spare, bytes + first, front);
      std::memmove(bytes + first, bytes + middle, back);
      std::memcpy(bytes + first + back, spare, front);
    } else {
      std::memcpy(spare, bytes + middle, back);
      std::memmove(bytes + first + back, bytes + first, front);
      std::memcpy(bytes + first, spare, back);
    }
  }

  // Only the version directive, imports and input directives of the request's inputs may stand in
  // the header; every other directive is listed, in header order.
  void checkHeader(const parser::ast::HeaderNode* header) const {
    if (header == nullptr)
      return;
    // The message has a line per refused directive, so a long header makes it longer than the
    // header itself. Its length is counted first and the text made in one block of that size: grown
    // by doubling, it held up to three times its size while the request's tree was still alive.
    constexpr TextView kIntroduction =
        u"Directives are not supported in Ismeral Expression Language. Invalid directives:\n";
    constexpr TextView kAtLocation = u". Invalid directive at location ";
    // The request's inputs by name, built at the first input directive of a long list (a short
    // one is searched in place).
    std::unordered_set<std::u16string_view> inputs;
    size_t length = 0;
    for (const parser::ast::DirectiveNode* directive : header->directives) {
      if (!allowedDirective(directive, inputs))
        length += 1 + directive->name().size() + kAtLocation.size() +
                  IsmeralCompiler::location(*directive).size() + 1;
    }
    if (length == 0)
      return;
    Text invalid;
    invalid.reserve(kIntroduction.size() - 1 + length);
    for (const parser::ast::DirectiveNode* directive : header->directives) {
      if (allowedDirective(directive, inputs))
        continue;
      invalid += invalid.empty() ? kIntroduction : TextView(u"\n");
      invalid += directive->name();
      invalid += kAtLocation;
      invalid += IsmeralCompiler::location(*directive);
      invalid += u'.';
    }
    fail(std::move(invalid));
  }

  bool allowedDirective(const parser::ast::DirectiveNode* directive,
                        std::unordered_set<std::u16string_view>& inputs) const {
    switch (directive->kind()) {
    case Kind::VersionDirective:
    case Kind::ImportDirective:
      return true;
    case Kind::InputDirective: {
      const parser::ast::NameIdentifier* variable =
          static_cast<const parser::ast::InputDirective*>(directive)->variable;
      if (variable == nullptr)
        return false;
      const TextView name = variable->name;
      if (inputs_.size() <= kInputsSearchedInPlace)
        return std::find(inputs_.begin(), inputs_.end(), name) != inputs_.end();
      if (inputs.empty())
        inputs.insert(inputs_.begin(), inputs_.end());
      return inputs.contains(name);
    }
    default:
      return false;
    }
  }

  static constexpr size_t kInputsSearchedInPlace = 16;

  const FunctionMappings& mappings_;
  const std::vector<Text>& inputs_;
  const scope::ScopesNavigator& navigator_;
  bool scopesRebuilt_ = false;
  // Set at the opening of an operator QXL does not have: the output is kept only up to kept_.
  bool doomed_ = false;
  size_t kept_ = 0;
  // Where a node's location is read when it is not kept as offsets (made once, not per node).
  parser::location::TarnelLocation scratch_;
  // The start offset written last and its digits (a block of fixed size, the digits first): a node
  // and its first child start at one offset, so about two starts in five are the one before.
  int32_t lastStart_ = 0;
  uint8_t lastStartSize_ = 0; // 0: none written yet
  char lastStartDigits_[16] = {};
  static_assert(sizeof(lastStartDigits_) <= kOffsetsBytes, "the block is copied into the offsets' room");
  // The fully qualified name of the callee being looked up (its block reused from call to call).
  Text calleeName_;
  // The callees met last, each with the scope it was resolved in (see openCall()).
  struct KnownCallee {
    const scope::VariableScope* scope;
    TextView name;
    const Text* qxlName;
  };
  static constexpr size_t kKnownCallees = 8;
  KnownCallee knownCallees_[kKnownCallees] = {};
  size_t nextKnownCallee_ = 0;
  utils::Utf8Buffer out_;
  // Blocks that never move: a stack as deep as a line of operators is long is held once, without
  // the copy a doubling array makes.
  utils::BlockStack<Frame, 32, 256> frames_;
  utils::BlockStack<IfSeparators, 4, 64> ifSeparators_;
  static constexpr size_t kOperatorsAtFirst = 8;
  std::vector<OperatorFacts> operators_;
};

} // namespace

IsmeralCompilationResult IsmeralCompiler::compile(const AstNode& node, const FunctionMappings& mappings,
                                                  const std::vector<Text>& inputs,
                                                  const scope::ScopesNavigator& navigator) const {
  Translation translation(mappings, inputs, navigator);
  try {
    translation.run(&node);
  } catch (OwnFailure& failure) {
    return FailureIsmeralCompilationResult(std::move(failure.message));
  }
  return SuccessIsmeralCompilationResult(std::move(translation.out()));
}

Text IsmeralCompiler::compileUnsafe(const AstNode& node, const FunctionMappings& mappings,
                                    const std::vector<Text>& inputs,
                                    const scope::ScopesNavigator& navigator) const {
  IsmeralCompilationResult result = compile(node, mappings, inputs, navigator);
  if (!result.success())
    throw CompilationException(result.firstErrorMessage());
  return result.qxlExpression();
}

Text IsmeralCompiler::location(const AstNode& node) {
  parser::location::TarnelLocation scratch;
  const parser::location::TarnelLocation& where = node.peekLocation(scratch);
  return utils::toText(where.startPosition.index()) + u"-" + utils::toText(where.endPosition.index());
}

TextView IsmeralCompiler::qxlOperationId(TextView name) {
  // Every renamed operator has a name of its own length: one compare decides.
  for (const QxlOperation& operation : kQxlOperations) {
    if (operation.name.size() == name.size())
      return operation.name == name ? operation.qxl : name;
  }
  return name;
}

bool IsmeralCompiler::isAllowedOperation(TextView name) {
  // The one- and two-character names are the comparisons; each longer one has a length of its own.
  switch (name.size()) {
  case 1:
    return name[0] == u'>' || name[0] == u'<';
  case 2:
    return name[1] == u'=' && (name[0] == u'>' || name[0] == u'=' || name[0] == u'!' || name[0] == u'<');
  default:
    for (const TextView allowed : kAllowedOperations) {
      if (allowed.size() == name.size())
        return allowed == name;
    }
    return false;
  }
}

IsmeralCompilationResult translateScript(parser::ast::DocumentNode& document,
                                         const FunctionMappings& mappings, const std::vector<Text>& inputs,
                                         const scope::ScopeContext& scopeContext,
                                         utils::Arena& requestArena) {
  scope::VariableScope* root = scope::ScopeFactory(scopeContext, requestArena).create(&document);
  return translateScript(document, mappings, inputs, *requestArena.make<scope::ScopesNavigator>(*root));
}

IsmeralCompilationResult translateScript(parser::ast::DocumentNode& document,
                                         const FunctionMappings& mappings, const std::vector<Text>& inputs,
                                         const scope::ScopesNavigator& navigator) {
  try {
    return IsmeralCompiler().compile(document, mappings, inputs, navigator);
  } catch (const CompilationException& e) {
    return FailureIsmeralCompilationResult(e.message());
  }
}

} // namespace korvane::qxl
