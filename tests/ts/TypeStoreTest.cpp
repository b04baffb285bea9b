/*
 * Checks which store a type value is created in, who may write to it afterwards and how long it
 * can be kept. A new value goes to the store of the innermost TypeStoreScope open on the current
 * thread, and the end of a scope brings back the one before it. A value of a shared store can be
 * written only while the scope it was made under is open, and only on that thread; afterwards it
 * is there to be read. The fixture keeps a request store open, so values made outside a nested
 * scope belong to that store.
 */
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "ts/HeldType.h"
#include "ts/Metadata.h"
#include "ts/PlainTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/SystemTarnelTypes.h"
#include "ts/TypeStore.h"
#include "ts/TypeTestSupport.h"

namespace korvane::ts {
namespace {

class TypeStoreTest : public test::TypeTest {};

#ifdef NDEBUG
// With NDEBUG defined, the tests that expect a refused write or link skip themselves.
constexpr bool kDebugChecks = false;
#else
constexpr bool kDebugChecks = true;
#endif

TEST_F(TypeStoreTest, ValuesLiveInTheStoreOfTheInnermostScope) {
  TypeStore shared(TypeStore::Kind::Shared);
  TarnelType* outer = AnyType::create();
  TarnelType* inner = nullptr;
  {
    TypeStoreScope s(shared);
    inner = AnyType::create();
    EXPECT_EQ(&inner->cloneType()->store(), &shared);
  }
  EXPECT_EQ(&outer->store(), &store);
  EXPECT_EQ(&inner->store(), &shared);
  EXPECT_EQ(&TypeStoreScope::currentStore(), &store);
  EXPECT_EQ(&AnyType::create()->store(), &store);
}

TEST_F(TypeStoreTest, AThreadWithoutAScopeCannotAllocate) {
  bool refused = false;
  // The scope opened by the fixture belongs to the main thread and does not count here. The
  // exception is caught inside the thread, as one that left it would end the process, and the join
  // comes before refused is read.
  std::thread([&] {
    try {
      AnyType::create();
    } catch (const std::logic_error&) {
      refused = true;
    }
  }).join();
  EXPECT_TRUE(refused);
}

TEST_F(TypeStoreTest, SharedValuesAreWritableOnlyByTheirOpenScope) {
  TypeStore shared(TypeStore::Kind::Shared);
  TarnelType* requestValue = AnyType::create();
  TarnelType* published = nullptr;
  {
    TypeStoreScope loading(shared);
    published = AnyType::create();
    EXPECT_TRUE(isWritable(published));
    published->label(u"set while loading");
    {
      // A nested computation in another store leaves the outer computation's values writable.
      TypeStore other(TypeStore::Kind::Shared);
      TypeStoreScope nested(other);
      EXPECT_TRUE(isWritable(published));
    }
    bool writableElsewhere = true;
    // Asked on another thread while the scope is still open here: the right to write is bound to
    // the thread as well as the scope.
    std::thread([&] { writableElsewhere = isWritable(published); }).join();
    EXPECT_FALSE(writableElsewhere);
  }
  EXPECT_FALSE(isWritable(published));
  {
    // A later computation in the same store does not own the published value.
    TypeStoreScope later(shared);
    EXPECT_FALSE(isWritable(published));
    EXPECT_TRUE(isWritable(AnyType::create()));
  }
  EXPECT_TRUE(isWritable(requestValue));
  TarnelType* fromStatic = nullptr;
  {
    TypeStoreScope s(TypeStore::staticStore());
    fromStatic = NothingType::create();
  }
  EXPECT_FALSE(isWritable(fromStatic));
}

TEST_F(TypeStoreTest, DebugBuildsRefuseWritesToPublishedValues) {
  if (!kDebugChecks)
    GTEST_SKIP() << "the store checks run in debug builds";
  TypeStore shared(TypeStore::Kind::Shared);
  TarnelType* published;
  {
    TypeStoreScope s(shared);
    published = AnyType::create();
  }
  EXPECT_THROW(published->label(u"x"), std::logic_error);
  EXPECT_THROW(published->markOptional(), std::logic_error);
  EXPECT_THROW(published->markWithEmptyMetadata(), std::logic_error);
  // Refused even for null, because the check is on the value being written and not on the
  // argument.
  EXPECT_THROW(published->setParentKey(nullptr), std::logic_error);
  EXPECT_FALSE(published->label());
}

TEST_F(TypeStoreTest, DebugBuildsRefuseSharedValuesPointingIntoARequestStore) {
  if (!kDebugChecks)
    GTEST_SKIP() << "the store checks run in debug builds";
  // Both are made before the shared scope opens, so they belong to the request store, which a
  // shared value may outlive.
  TarnelType* requestAny = AnyType::create();
  UriType* requestUri = UriType::create(u"u");
  TypeStore shared(TypeStore::Kind::Shared);
  TypeStoreScope s(shared);
  EXPECT_THROW(TypeType::create(requestAny), std::logic_error);
  EXPECT_THROW(NamespaceType::create(u"p", requestUri), std::logic_error);
  // The new Any is writable here, so the refusal comes from the store of the argument.
  EXPECT_THROW(AnyType::create()->setParentKey(requestAny), std::logic_error);
  // Shared over shared is fine, and so is a request value over a shared one.
  TarnelType* sharedAny = AnyType::create();
  EXPECT_NO_THROW(TypeType::create(sharedAny));
  TypeStoreScope back(store);
  EXPECT_NO_THROW(TypeType::create(sharedAny));
}

// Only a store whose life a holder can extend hands out held types: one in shared ownership, which
// lives while a holder does, and the static store, which is never released.
TEST_F(TypeStoreTest, HeldTypesComeOnlyFromStoresAHolderCanKeep) {
  std::shared_ptr<TypeStore> owned = TypeStore::makeShared();
  std::weak_ptr<TypeStore> seen = owned;
  TypeStore ownedElsewhere(TypeStore::Kind::Shared);
  TarnelType* ownedValue;
  TarnelType* elsewhereValue;
  {
    TypeStoreScope s(*owned);
    ownedValue = TypeType::create(AnyType::create());
  }
  {
    TypeStoreScope s(ownedElsewhere);
    elsewhereValue = AnyType::create();
  }
  {
    HeldType held = holdType(*ownedValue);
    // Drops the last owner besides held, so the store now lives only through it.
    owned.reset();
    EXPECT_FALSE(seen.expired());
    EXPECT_EQ(held.get(), ownedValue);
    EXPECT_EQ(held->productPrefix(), u"TypeType");
  }
  // With held gone the store is released, and ownedValue must not be read from here on.
  EXPECT_TRUE(seen.expired());

  TarnelType* builtIn = SystemTarnelTypes::simpleType(u"String");
  EXPECT_EQ(holdType(*builtIn).get(), builtIn);
  EXPECT_THROW(holdType(*AnyType::create()), std::logic_error); // the fixture's request store
  // Being of the Shared kind is not enough: this store is a local object without shared ownership.
  EXPECT_THROW(holdType(*elsewhereValue), std::logic_error);
}

TEST_F(TypeStoreTest, AttributesOfAValueAreAllocatedInItsOwnStore) {
  TypeStore shared(TypeStore::Kind::Shared);
  TarnelType* t;
  {
    TypeStoreScope s(shared);
    t = AnyType::create();
    // The current store is another one while the documentation is added.
    TypeStoreScope requestAgain(store);
    // t stays writable because the scope it was made under is still open beneath the request
    // scope.
    t->withDocumentation(utils::TextView(u"doc"), at(0, 1));
  }
  const auto* doc = dyn_cast<LiteralMetadataValue>(t->metadata().at(0)->value);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(&doc->tarnelType->store(), &shared);
}

// Eight threads hash and compare the same published values; the first hash of each is computed
// by the threads concurrently.
TEST_F(TypeStoreTest, ConcurrentHashAndEqualityOfSharedValues) {
  TypeStore shared(TypeStore::Kind::Shared);
  std::vector<TarnelType*> values;
  // Equal in content to values but separate objects, so equals cannot succeed by comparing
  // addresses alone.
  std::vector<TarnelType*> twins;
  {
    TypeStoreScope s(shared);
    auto build = [](std::vector<TarnelType*>& out) {
      TarnelType* nested = AnyType::create();
      for (int i = 0; i < 20; ++i)
        nested = TypeType::create(nested);
      out = {AnyType::create(),
             NullType::create(),
             StringType::create(u"s"),
             NumberType::create(u"1.5"),
             NamespaceType::create(u"p", UriType::create(u"u")),
             nested};
    };
    build(values);
    build(twins);
  }
  std::vector<std::vector<int32_t>> hashes(8);
  std::atomic<int> ready{0};
  std::atomic<bool> allEqual{true};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // These threads open no scope, so hashing and comparing must work without creating type
    // values. Each thread appends only to its own vector of hashes, which exists before the
    // threads start.
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      // Holds every thread until all eight have started, so that the first hashes can overlap.
      while (ready.load() < 8)
        std::this_thread::yield();
      for (size_t i = 0; i < values.size(); ++i) {
        hashes[t].push_back(values[i]->hashCode());
        if (!values[i]->equals(twins[i]) || twins[i]->hashCode() != values[i]->hashCode())
          allEqual = false;
      }
    });
  }
  for (auto& th : threads)
    th.join();
  EXPECT_TRUE(allEqual);
  for (int t = 1; t < 8; ++t)
    EXPECT_EQ(hashes[t], hashes[0]);
}

} // namespace
} // namespace korvane::ts
