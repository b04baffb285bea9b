// The walk of an update's type along its tree of updaters: selected properties, attributes and
// elements take their cases' types, conditional cases keep the old type beside the new one,
// forced cases create what is missing, and every input shape (unions, intersections, type
// parameters, references, alias cycles) is rewritten without writing the input.
#include "ts/updaters/UpdaterDispatcher.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "parser/ast/NameIdentifier.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TypeLimits.h"
#include "ts/TypeStore.h"
#include "ts/TypeTextSupport.h"

namespace korvane::ts::updaters {
namespace {

using parser::ast::QName;
using test::u16;
using test::u8;

// One case of an update: its path, written as steps ".a", ".*a" (every property a), ".@x" (an
// attribute), "[]" (an element), "._" (a property step without name); a name may carry its
// namespace in braces (".{urn:x}a"). `type`: the text of the case's type, null when the case
// cannot be typed.
struct Case {
  const char* path;
  const char* type;
  bool conditional = false;
  bool forced = false;
};

// A tree built from cases the way an update's cases merge (a step shares the first updater of its
// kind and name under the same parent), the names kept for the types' lifetime, and the branch
// typing function over the cases' types, which records every call.
class Update {
 public:
  Update(const test::TypeTexts& types, const std::vector<Case>& cases) : types_(types), cases_(cases) {
    for (size_t i = 0; i < cases.size(); ++i)
      add(cases[i], static_cast<int32_t>(i));
  }

  TarnelType* apply(TarnelType* value) {
    return UpdaterDispatcher::dispatchUpdate(
        value, tree_.root().children(),
        [this](utils::TextView branchId, TarnelType* selected) -> TarnelType* {
          calls_.emplace_back(u8(branchId), u8(selected->toString(false, false)));
          const Case& c = cases_.at(std::stoul(u8(branchId)));
          return c.type != nullptr ? types_.typeOf(c.type) : nullptr;
        });
  }
  std::string text(TarnelType* value) {
    TarnelType* result = apply(value);
    return result != nullptr ? u8(result->toString(false, false)) : "(none)";
  }

  // The calls of the branch typing function: the branch id and the selected type's text.
  const std::vector<std::pair<std::string, std::string>>& calls() const { return calls_; }
  UpdaterTree& tree() { return tree_; }

  // A name that lives as long as this object.
  const QName* name(const utils::Text& local, const char16_t* ns = nullptr) {
    auto& made = names_.emplace_back(std::make_unique<QName>(local, std::nullopt));
    if (ns != nullptr)
      made->ns = utils::Text(ns);
    return made.get();
  }

 private:
  void add(const Case& c, int32_t branch) {
    TypeUpdater* parent = &tree_.root();
    std::string path = c.path;
    size_t at = 0;
    while (at < path.size()) {
      TypeUpdater* step = nullptr;
      if (path.compare(at, 2, "[]") == 0) {
        at += 2;
        for (TypeUpdater* child : parent->children())
          if (child->kind() == UpdaterKind::IndexField && step == nullptr)
            step = child;
        if (step == nullptr)
          step = IndexFieldUpdater::create(tree_.arena(), *parent);
      } else {
        ++at; // the dot
        const bool attribute = path[at] == '@';
        const bool multi = path[at] == '*';
        if (attribute || multi)
          ++at;
        utils::Text ns;
        if (path[at] == '{') {
          const size_t close = path.find('}', at);
          ns = u16(path.substr(at + 1, close - at - 1));
          at = close + 1;
        }
        const size_t end = path.find_first_of(".[", at);
        const std::string local = path.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? path.size() : end;
        const QName* qname = local == "_" ? nullptr : name(u16(local), ns.empty() ? nullptr : ns.c_str());
        if (attribute) {
          for (TypeUpdater* child : parent->children())
            if (auto* a = updaterAs<AttributeFieldUpdater>(child);
                a != nullptr && step == nullptr && a->attributeName == *qname)
              step = a;
          if (step == nullptr)
            step = AttributeFieldUpdater::create(tree_.arena(), *qname, *parent);
        } else {
          for (TypeUpdater* child : parent->children())
            if (auto* p = updaterAs<ObjectFieldUpdater>(child);
                p != nullptr && step == nullptr &&
                (p->maybeQName == qname || (p->maybeQName && qname && *p->maybeQName == *qname)))
              step = p;
          if (step == nullptr)
            step = ObjectFieldUpdater::create(tree_.arena(), qname, *parent, multi);
        }
      }
      if (c.forced)
        step->forceCreate(true);
      parent = step;
    }
    TerminalNodeUpdater::create(tree_.arena(), branch, c.conditional, c.forced, *parent);
  }

  const test::TypeTexts& types_;
  std::vector<Case> cases_;
  UpdaterTree tree_;
  std::vector<std::unique_ptr<QName>> names_;
  std::vector<std::pair<std::string, std::string>> calls_;
};

struct Row {
  const char* title;
  const char* value;
  std::vector<Case> cases;
  const char* expected; // null: the value itself, unchanged
};

std::vector<std::string> textsOf(const std::vector<Row>& rows) {
  std::vector<std::string> texts;
  for (const Row& row : rows) {
    texts.emplace_back(row.value);
    for (const Case& c : row.cases)
      if (c.type != nullptr)
        texts.emplace_back(c.type);
  }
  return texts;
}

void runRows(const std::vector<Row>& rows, const std::string& declarations = "",
             const std::string& parameters = "T, U") {
  test::TypeTexts types(textsOf(rows), declarations, parameters);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.title);
    Update update(types, row.cases);
    TarnelType* value = types.typeOf(row.value);
    if (row.expected == nullptr)
      EXPECT_EQ(update.apply(value), value);
    else
      EXPECT_EQ(update.text(value), row.expected);
  }
}

TEST(UpdaterDispatcherTest, SelectedPropertiesTakeTheTypesOfTheirCases) {
  runRows({
      {"an unconditional case replaces the property; order and flags stay",
       "{-| a: String, b: Boolean |-}",
       {{".a", "Number"}},
       "{-|a: Number, b: Boolean|-}"},
      {"a conditional case keeps the old type first",
       "{a: String, b: Boolean}",
       {{".a", "Number", true}},
       "{a: String | Number, b: Boolean}"},
      {"two unconditional cases on one property give both, in case order",
       "{a: String, b: Boolean}",
       {{".a", "Number"}, {".a", "String"}},
       "{a: Number | String, b: Boolean}"},
      {"an unconditional case hides a deeper one on the same property",
       "{a: {b: Boolean}}",
       {{".a.b", "Number"}, {".a", "String"}},
       "{ a: String }"},
      {"a conditional case joins the deeper rewrite",
       "{a: {b: Boolean}}",
       {{".a.b", "Number"}, {".a", "String", true}},
       "{ a: { b: Number } | String }"},
      {"every union member is rewritten by itself",
       "{a: String} | Null",
       {{".a", "Number"}},
       "{ a: Number } | Null"},
      {"a case that cannot be typed leaves the selected type",
       "{a: String, b: Boolean}",
       {{".a", nullptr}},
       "{a: String, b: Boolean}"},
      {"a missing property is not created without the force mark",
       "{x: String}",
       {{".a.b", "Number"}},
       "{ x: String }"},
      {"a forced case creates the path, typed for a Null old value",
       "{x: String}",
       {{".a.b", "Number", false, true}},
       "{x: String, a: { b: Number }}"},
      {"a forced case on an optional property makes it required",
       "{a?: String}",
       {{".a", "Number", false, true}},
       "{ a: Number }"},
      {"a forced case on an attribute keeps its optional mark",
       "{a @(x?: String): Boolean}",
       {{".a.@x", "Number", false, true}},
       "{ a @(x?: Number): Boolean }"},
      {"a forced attribute case creates a missing attribute",
       "{a: Boolean}",
       {{".a.@x", "Number", false, true}},
       "{ a @(x: Number): Boolean }"},
      {"a repeated key selected by name keeps its old type too",
       "{a*: String}",
       {{".a", "Number"}},
       "{ a*: Number | String }"},
      {"a repeated key selected by every-name takes the new type only",
       "{a*: String}",
       {{".*a", "Number"}},
       "{ a*: Number }"},
      {"an element case keeps the old element type",
       "Array<String>",
       {{"[]", "Number"}},
       "Array<Number | String>"},
      {"a forced element case under a missing property creates an array",
       "{x: String}",
       {{".items[]", "Number", false, true}},
       "{x: String, items: Array<Number>}"},
      {"a nameless step rewrites every property",
       "{a: String, b: Boolean}",
       {{"._", "Number"}},
       "{a: Number, b: Number}"},
      {"a forced nameless step that matched creates nothing",
       "{a: String}",
       {{"._", "Number", false, true}},
       "{ a: Number }"},
      {"a forced nameless step that matched nothing creates a key of any name",
       "{}",
       {{"._", "Number", false, true}},
       "{ _: Number }"},
      {"a key of unknown name is taken by a named step", "{_: String}", {{".a", "Number"}}, "{ _: Number }"},
      {"an attribute of unknown name is left alone",
       "{a @(_: String): Boolean}",
       {{".a.@x", "Number"}},
       "{ a @(_: String): Boolean }"},
      {"a step that does not fit the type does nothing", "String", {{"[].a.@x", "Number"}}, nullptr},
  });
}

TEST(UpdaterDispatcherTest, InputsAreFollowedToTheTypesTheyStandFor) {
  runRows(
      {
          {"a type parameter through its bound", "T", {{".a", "Number"}}, "{ a: Number }"},
          {"a named reference through the type it names", "Pair", {{".a", "Number"}}, "{ a: Number }"},
          {"an intersection that resolves to an object",
           "{a: String} & {b: Boolean}",
           {{".a", "Number"}},
           "{a: Number, b: Boolean}"},
          {"an alias cycle is kept as it is", "Cycle", {{".a", "Number"}}, nullptr},
          {"an unbounded type parameter is kept as it is", "U", {{".a", "Number"}}, nullptr},
          {"a case on the value itself", "String | Null", {{"", "Number"}}, "Number"},
      },
      "type Pair = {a: String}\ntype Cycle = Loop\ntype Loop = Cycle", "T <: {a: String}, U");
}

// The selected type is handed to the case as it is found: a union once per member, a created
// value as a plain Null.
TEST(UpdaterDispatcherTest, CasesAreTypedOncePerSelectedMember) {
  test::TypeTexts types({"{a: String | Null}", "{x: String}", "Number"});
  {
    Update update(types, {{".a", "Number"}});
    EXPECT_EQ(update.text(types.typeOf("{a: String | Null}")), "{ a: Number }");
    const std::vector<std::pair<std::string, std::string>> calls = {{"0", "String"}, {"0", "Null"}};
    EXPECT_EQ(update.calls(), calls);
  }
  {
    Update update(types, {{".x", "Number"}, {".y", "Number", false, true}});
    update.text(types.typeOf("{x: String}"));
    const std::vector<std::pair<std::string, std::string>> calls = {{"0", "String"}, {"1", "Null"}};
    EXPECT_EQ(update.calls(), calls);
  }
}

// Which case takes which key: each case's type is the literal of its branch id. The first
// accepting updater in case order wins; a nameless updater and one of the same local name compete
// by position, and a namespaced name selects only keys of its namespace. With padding updaters
// (names no key has) the candidates are found through the index by name, with the same answers.
TEST(UpdaterDispatcherTest, TheFirstAcceptingUpdaterInOrderTakesEachKey) {
  test::TypeTexts keys({"Keys"},
                       "ns x urn:x\nns y urn:y\ntype Keys = {x#a: Boolean, y#a: Boolean, b: Boolean, "
                       "a: Boolean, z: Boolean}");
  for (int padding : {0, 12}) {
    SCOPED_TRACE(padding);
    Update update(keys, {});
    UpdaterTree& tree = update.tree();
    const std::vector<const QName*> names = {update.name(u"a", u"urn:y"), update.name(u"b"), nullptr,
                                             update.name(u"a")};
    int32_t branch = 0;
    for (const QName* name : names)
      TerminalNodeUpdater::create(tree.arena(), branch++, false, false,
                                  *ObjectFieldUpdater::create(tree.arena(), name, tree.root(), false));
    for (int i = 0; i < padding; ++i)
      TerminalNodeUpdater::create(tree.arena(), branch++, false, false,
                                  *ObjectFieldUpdater::create(tree.arena(),
                                                              update.name(u"p" + utils::toText(i)),
                                                              tree.root(), false));
    TarnelType* result =
        UpdaterDispatcher::dispatchUpdate(keys.typeOf("Keys"), tree.root().children(),
                                          [](utils::TextView branchId, TarnelType*) -> TarnelType* {
                                            return StringType::create(utils::Text(branchId));
                                          });
    EXPECT_EQ(u8(result->toString(false, false)),
              "{ns0#a: \"2\", ns1#a: \"0\", b: \"1\", a: \"2\", z: \"2\"} \nns ns0 urn:x\nns ns1 urn:y\n");
  }
}

TEST(UpdaterDispatcherTest, TheInputTypeIsNotWritten) {
  test::TypeTexts types({"{a: String, b: {c: Boolean}}", "Number"});
  TarnelType* value = types.typeOf("{a: String, b: {c: Boolean}}");
  const auto* object = cast<ObjectType>(value);
  const PropertyList before = object->properties;
  TarnelType* const keyOfB = object->properties[1]->value->parentKey();
  Update update(types, {{".b.c", "Number", true}, {".a", "Number"}});
  EXPECT_EQ(update.text(value), "{a: Number, b: { c: Boolean | Number }}");
  EXPECT_EQ(object->properties, before);
  EXPECT_EQ(object->properties[1]->value->parentKey(), keyOfB);
  EXPECT_EQ(u8(value->toString(false, false)), "{a: String, b: { c: Boolean }}");
}

// A deep value type along a deep path ends in TypeNestingTooDeep on a small stack, never in a
// crash.
TEST(UpdaterDispatcherTest, DeepPathsEndCleanlyOnASmallStack) {
  utils::Arena arena;
  TypeStore store(arena);
  TypeStoreScope open(store);
  UpdaterTree tree;
  const QName a(u"a", std::nullopt);
  TarnelType* value = StringType::create();
  TypeUpdater* step = &tree.root();
  for (int i = 0; i < 6000; ++i) {
    value = ObjectType::create(
        {KeyValuePairType::create(KeyType::create(NameType::create(&a), {}), value, false, false)}, false,
        false);
    step = ObjectFieldUpdater::create(tree.arena(), &a, *step, false);
  }
  TerminalNodeUpdater::create(tree.arena(), 0, false, false, *step);
  bool tooDeep = false;
  test::runOnSmallStack([&] {
    TypeStoreScope inner(store);
    try {
      UpdaterDispatcher::dispatchUpdate(value, tree.root().children(),
                                        [](utils::TextView, TarnelType*) -> TarnelType* { return nullptr; });
    } catch (const TypeNestingTooDeep&) {
      tooDeep = true;
    }
  });
  EXPECT_TRUE(tooDeep);
}

} // namespace
} // namespace korvane::ts::updaters
