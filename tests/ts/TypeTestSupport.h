// Helpers of the type-value tests: a request store open for the test's lifetime and locations.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "parser/ast/NameIdentifier.h"
#include "parser/location/TarnelLocation.h"
#include "ts/ReferenceTypes.h"
#include "ts/TypeStore.h"
#include "utils/Arena.h"

namespace korvane::test {

class TypeTest : public ::testing::Test {
 protected:
  // A location of its own, unequal to the unknown one and to every other (start, end) pair.
  const parser::location::TarnelLocation& at(int32_t start, int32_t end) {
    return *arena.make<parser::location::TarnelLocation>(
        parser::location::Position::simple(start, 1, start + 1, nullptr),
        parser::location::Position::simple(end, 1, end + 1, nullptr),
        parser::ast::NameIdentifier::ANONYMOUS_NAME());
  }

  utils::Arena arena;
  ts::TypeStore store{arena};
  ts::TypeStoreScope scope{store};
};

// A TypeRef that answers the target the test gives it (settable, so a cycle can be tied after the
// reference is made).
class TargetTypeRef final : public ts::TypeRef {
 public:
  explicit TargetTypeRef(ts::TarnelType* target = nullptr) : target(target) {}
  ts::TarnelType* ref() const override { return target; }
  ts::TarnelType* target;
};

// One row of an equality table: equality is checked both ways, and equal values must hash alike.
template <class T> struct EqualityCase {
  const char* what;
  const T* left;
  const T* right;
  bool equal;
};
template <class T> void expectEqualityTable(const std::vector<EqualityCase<T>>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.left->equals(c.right), c.equal);
    EXPECT_EQ(c.right->equals(c.left), c.equal);
    if (c.equal) {
      EXPECT_EQ(c.left->hashCode(), c.right->hashCode());
    }
  }
}

// productElement(index) of the record fails with std::out_of_range whose text is the index.
template <class Record> void expectProductIndexFailure(const Record* record, int index) {
  try {
    (void)record->productElement(index);
    ADD_FAILURE() << "position " << index << " answered";
  } catch (const std::out_of_range& e) {
    EXPECT_EQ(e.what(), std::to_string(index));
  }
}

} // namespace korvane::test
