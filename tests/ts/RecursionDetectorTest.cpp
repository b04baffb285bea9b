/*
 * Tests the guards that compute one result for each resolved target and cut the recursion short
 * when a target is met again while its computation still runs. The fixture makes references whose
 * target can be set afterwards, so that a test can close a cycle. A test hands resolve() a
 * computation, often one that calls the same guard again, and then checks what was computed, what
 * the short-circuit callback received and what stayed stored. The first tests use the guard keyed
 * by a single target, the later ones the guard keyed by a pair, and the last one the pair key
 * itself.
 */
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "parser/ast/NameIdentifier.h"
#include "ts/PlainTypes.h"
#include "ts/RecursionDetector.h"
#include "ts/ReferenceTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TarnelTypePair.h"
#include "ts/TypeLimits.h"
#include "ts/TypeTestSupport.h"

namespace korvane::ts {
namespace {

using parser::ast::NameIdentifier;

class RecursionDetectorTest : public test::TypeTest {
 protected:
  // The target sits directly in the TargetTypeRef, so the name selects nothing here. A null target
  // is allowed for a type that does not exist yet; retarget() fills it in.
  SimpleReferenceType* reference(const char16_t* name, TarnelType* target) {
    auto* typeRef = store.make<test::TargetTypeRef>(target);
    return SimpleReferenceType::create(arena.make<NameIdentifier>(utils::Text(name)), nullptr, typeRef);
  }
  void retarget(SimpleReferenceType* ref, TarnelType* target) {
    // The cast is unchecked and holds because reference() gives its references a TargetTypeRef. A
    // reference made in another way must not be passed here.
    static_cast<test::TargetTypeRef*>(ref->typeRef)->target = target;
  }

  // Passes only if the call throws TypeInternalError with exactly this text. A normal return is
  // reported as a failure, and an exception of another type leaves the helper.
  template <class Call> void expectMissingResult(Call&& call, const std::string& keyText) {
    try {
      call();
      ADD_FAILURE() << "a missing result was answered";
    } catch (const TypeInternalError& e) {
      EXPECT_EQ(std::string(e.what()), "Unable to find result for : " + keyText);
    }
  }

  // A deque leaves its elements in place when it grows at the end, so the address of a name handed
  // to NameType::create stays valid when more names are added.
  std::deque<parser::ast::QName> names;
};

TEST_F(RecursionDetectorTest, AStoredResultIsAnsweredForEveryReferenceToTheSameTarget) {
  TarnelType* target = StringType::create();
  TarnelType* twin = StringType::create(); // equal, but another object
  // The counts below start at 1, so a short circuit taken by mistake would show up as -1.
  RecursionDetector<int> guard([](const NameIdentifier*, DeferredResult<int>) { return -1; });
  int computations = 0;
  auto count = [&](TarnelType* t) {
    EXPECT_TRUE(t == target || t == twin) << "the computation receives the target";
    return ++computations;
  };
  EXPECT_EQ(guard.resolve(reference(u"A", target), count), 1);
  EXPECT_EQ(guard.resolve(reference(u"B", target), count), 1);
  EXPECT_EQ(guard.resolve(reference(u"C", twin), count), 2) << "targets are keys by identity";
  EXPECT_EQ(computations, 2);
  EXPECT_FALSE(guard.alreadyInStack(target));
}

TEST_F(RecursionDetectorTest, AReferenceMetAgainShortCircuitsAndItsDeferredResultReadsTheStoredOne) {
  // type Node = {next: Node}
  SimpleReferenceType* node = reference(u"Node", nullptr);
  names.emplace_back(u"next", std::nullopt);
  auto* next =
      KeyValuePairType::create(KeyType::create(NameType::create(&names.back()), {}), node, false, false);
  TarnelType* object = ObjectType::create({next}, false, false);
  // Closes the cycle. The object needs `node` as its property's value, so `node` was made without
  // a target and receives it only now.
  retarget(node, object);

  using Result = std::vector<std::string>*;
  std::vector<std::pair<const NameIdentifier*, DeferredResult<Result>>> shortCircuits;
  RecursionDetector<Result> guard([&](const NameIdentifier* name, DeferredResult<Result> deferred) {
    // The deferred result is kept and not called, because the callback runs while the outer
    // computation is still on the stack.
    shortCircuits.emplace_back(name, deferred);
    return static_cast<Result>(nullptr);
  });
  std::vector<std::string> outer;
  // The outer call puts the object on the stack and runs this computation. The property found
  // inside is `node` again with the same target, so the inner call answers the callback's null and
  // its own computation, which would throw, never runs.
  Result answer = guard.resolve(node, [&](TarnelType* t) {
    EXPECT_TRUE(guard.alreadyInStack(t));
    auto* inner =
        cast<SimpleReferenceType>(cast<KeyValuePairType>(cast<ObjectType>(t)->properties[0])->value);
    EXPECT_EQ(
        guard.resolve(inner, [](TarnelType*) -> Result { throw std::logic_error("not computed twice"); }),
        nullptr);
    // The same deferred result is called at two moments: here, before the outer computation has
    // returned, it throws; after resolve() has ended it answers &outer.
    EXPECT_THROW(shortCircuits.at(0).second(), TypeInternalError) << "no result stored yet";
    return &outer;
  });
  EXPECT_EQ(answer, &outer);
  ASSERT_EQ(shortCircuits.size(), 1u);
  EXPECT_EQ(shortCircuits[0].first, node->refName);
  EXPECT_EQ(shortCircuits[0].second(), &outer) << "the very object stored";
}

// A cycle through more references than the guard's stack holds inline: R0 -> R1 -> ... -> R19 -> R0.
TEST_F(RecursionDetectorTest, ALongCycleClosesAtTheReferenceItStartedFrom) {
  constexpr int LENGTH = 20;
  std::vector<SimpleReferenceType*> refs;
  std::vector<TarnelType*> targets;
  for (int i = 0; i < LENGTH; ++i) {
    // nextOf finds a position by comparing pointers, so each target has to be an object of its
    // own.
    targets.push_back(AnyType::create());
    refs.push_back(reference(u"R", targets.back()));
  }
  // Each target's next reference, by position; the walk reads it from the table.
  auto nextOf = [&](TarnelType* t) {
    for (int i = 0; i < LENGTH; ++i)
      if (targets[i] == t)
        return refs[(i + 1) % LENGTH];
    // The cast gives this return the same type as the one in the loop, as a lambda with a deduced
    // return type requires.
    return static_cast<SimpleReferenceType*>(nullptr);
  };
  const NameIdentifier* metAgain = nullptr;
  RecursionDetector<int> guard([&](const NameIdentifier* name, DeferredResult<int>) {
    metAgain = name;
    return 0;
  });
  // Each level adds 1 to the answer of the next reference. The computation for target 19 meets R0
  // again and gets 0 from the callback, so it answers 1; target 1 answers 19 and target 0 answers
  // 20. The std::function lets the lambda name itself.
  std::function<int(TarnelType*)> depth = [&](TarnelType* t) { return 1 + guard.resolve(nextOf(t), depth); };
  EXPECT_EQ(guard.resolve(refs[0], depth), LENGTH);
  EXPECT_EQ(metAgain, refs[0]->refName);
  for (int i = 0; i < LENGTH; ++i)
    EXPECT_FALSE(guard.alreadyInStack(targets[i]));
  EXPECT_EQ(*guard.storedResult(targets[1]), LENGTH - 1);
}

TEST_F(RecursionDetectorTest, AFailedComputationStoresNothingAndLeavesTheStack) {
  TarnelType* target = AnyType::create();
  RecursionDetector<int> guard([](const NameIdentifier*, DeferredResult<int>) { return -1; });
  SimpleReferenceType* ref = reference(u"A", target);
  EXPECT_THROW(guard.resolve(ref, [](TarnelType*) -> int { throw std::runtime_error("fails"); }),
               std::runtime_error);
  EXPECT_FALSE(guard.alreadyInStack(target));
  // With nothing stored, storedResult() answers a null pointer, so its answer may be dereferenced
  // only after a computation has succeeded.
  EXPECT_EQ(guard.storedResult(target), nullptr);
  // Had the failed call left the target on the stack, this call would short-circuit to -1; had it
  // stored something, 7 would not be computed.
  EXPECT_EQ(guard.resolve(ref, [](TarnelType*) { return 7; }), 7);
}

TEST_F(RecursionDetectorTest, ThePairGuardKeysResolvedTargetsAndShortCircuitsWithTheOperandsAsPassed) {
  TarnelType* left = StringType::create();
  TarnelType* right = NumberType::create();
  SimpleReferenceType* leftRef = reference(u"L", left);
  SimpleReferenceType* rightRef = reference(u"R", right);
  std::vector<TarnelTypePair> shortCircuited;
  std::vector<TarnelTypePair> computed;
  DoubleRecursionDetector<bool> guard(
      [&](const TarnelTypePair& operands, DeferredResult<bool>) {
        shortCircuited.push_back(operands);
        return true;
      },
      true);
  // The outer operands resolve to the key (left, right), and so do the inner ones, which makes the
  // inner call answer the callback's true. The negation turns that into false, so the computed
  // answer cannot be mistaken for the callback's.
  bool answer = guard.resolve(leftRef, right, [&](const TarnelTypePair& key) {
    computed.push_back(key);
    // The same pair of targets, reached through other operands.
    return !guard.resolve(left, rightRef,
                          [](const TarnelTypePair&) -> bool { throw std::logic_error("again"); });
  });
  EXPECT_FALSE(answer);
  ASSERT_EQ(computed.size(), 1u);
  EXPECT_EQ(computed[0], TarnelTypePair(left, right));
  ASSERT_EQ(shortCircuited.size(), 1u);
  EXPECT_EQ(shortCircuited[0], TarnelTypePair(left, rightRef));
  EXPECT_FALSE(guard.resolve(leftRef, rightRef, [](const TarnelTypePair&) { return true; })) << "stored";
  EXPECT_FALSE(guard.getResult(TarnelTypePair(left, right)));

  // A pair of one object with itself, and a pair without references, are guarded alike.
  int selfVisits = 0;
  EXPECT_TRUE(guard.resolve(left, left, [&](const TarnelTypePair& key) {
    ++selfVisits;
    EXPECT_EQ(key, TarnelTypePair(left, left));
    // These operands resolve to (left, left), which is still on the stack. The callback's true is
    // answered; the false of this computation would show that it had run.
    return guard.resolve(left, leftRef, [](const TarnelTypePair&) { return false; });
  }));
  EXPECT_EQ(selfVisits, 1);
  EXPECT_EQ(shortCircuited.back(), TarnelTypePair(left, leftRef));
  EXPECT_TRUE(guard.getResult(TarnelTypePair(left, left)));
}

TEST_F(RecursionDetectorTest, APairGuardThatStoresNothingRecomputesAndItsDeferredResultsFail) {
  TarnelType* left = AnyType::create();
  TarnelType* right = StringType::create();
  DeferredResult<int> deferred;
  DoubleRecursionDetector<int> guard(
      [&](const TarnelTypePair&, DeferredResult<int> d) {
        deferred = d;
        return 0;
      },
      false);
  int computations = 0;
  auto compute = [&](const TarnelTypePair&) {
    ++computations;
    // The inner call meets its own key and gets the callback's 0, hence 0 + 5 = 5. Had the inner
    // computation run, the sum would be -1 + 5 = 4.
    return guard.resolve(left, right, [](const TarnelTypePair&) { return -1; }) + 5;
  };
  EXPECT_EQ(guard.resolve(left, right, compute), 5);
  EXPECT_EQ(guard.resolve(left, right, compute), 5);
  EXPECT_EQ(computations, 2);
  // Checks that the callback ran and left a callable behind; calling an empty std::function would
  // throw a different exception than the one expected below.
  ASSERT_TRUE(deferred);
  const std::string pairText = "l = Any ,  r = String";
  expectMissingResult([&] { (void)deferred(); }, pairText);
  expectMissingResult([&] { (void)guard.getResult(TarnelTypePair(left, right)); }, pairText);
}

TEST_F(RecursionDetectorTest, PairsAreKeysByTheIdentityAndOrderOfTheirMembers) {
  TarnelType* x = StringType::create();
  TarnelType* y = NumberType::create();
  TarnelType* xCopy = StringType::create();
  const TarnelTypePair xy(x, y);
  EXPECT_EQ(xy, TarnelTypePair(x, y));
  // Equal pairs must have equal hashes or a hash lookup would miss them. Unequal pairs may
  // collide, so nothing is asked of their hashes.
  EXPECT_EQ(xy.hashCode(), TarnelTypePair(x, y).hashCode());
  EXPECT_NE(xy, TarnelTypePair(y, x));
  EXPECT_NE(xy, TarnelTypePair(xCopy, y)) << "a structurally equal copy is another key";
  EXPECT_EQ(TarnelTypePair(nullptr, nullptr).hashCode(), 0);
  EXPECT_EQ(xy.toString(), u"l = String ,  r = Number");
}

} // namespace
} // namespace korvane::ts
