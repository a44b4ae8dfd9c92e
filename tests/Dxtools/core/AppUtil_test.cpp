/*
 * Checks the dynamic array's two storage families, the live-block counter of the counted heap, and
 * the seeded random streams. The array tests that store data set elemSize before the first write
 * and release the storage with the call that belongs to the family used: FreeDynArrayStorage after
 * Push or Resize, HeapRelease after the Heap calls. Most random tests draw from streams, or from a
 * stream and ReferenceRandom, in step and compare the results, so seeding must come before the
 * draws and both sides must be advanced equally often.
 */
#include "Dxtools/AppUtil.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace {

struct Growth {
  unsigned pushes;
  unsigned capacity;
};

TEST(DynArray, RunTimeFamilyGrowsBy125Percent) {
  // The new capacity follows from the count needed, not from the old capacity: push 17 gives
  // trunc(17 * 1.25) = 21, where 16 * 1.25 would give 20.
  const Growth cases[] = {{1, 16}, {16, 16}, {17, 21}, {21, 21}, {22, 27}};
  for (const Growth& c : cases) {
    DynArray a;
    a.elemSize = 4;
    for (unsigned i = 0; i < c.pushes; ++i) {
      int v = static_cast<int>(i);
      ASSERT_EQ(a.Push(&v), host::kResultOk);
    }
    EXPECT_EQ(a.count, c.pushes);
    EXPECT_EQ(a.capacity, c.capacity) << c.pushes << " pushes";
    EXPECT_EQ(a.As<int>()[c.pushes - 1], static_cast<int>(c.pushes - 1));
    FreeDynArrayStorage(&a);
  }
}

TEST(DynArray, HeapFamilyGrowsBy130PercentAndCountsBlocks) {
  // Again from the count needed: trunc(17 * 1.3) = 22 and trunc(23 * 1.3) = 29.
  const Growth cases[] = {{1, 16}, {16, 16}, {17, 22}, {22, 22}, {23, 29}};
  for (const Growth& c : cases) {
    int live = LiveBlockCount;
    DynArray a;
    a.elemSize = 8;
    for (unsigned i = 0; i < c.pushes; ++i) {
      int64_t v = i * 3;
      ASSERT_EQ(a.HeapPush(&v), host::kResultOk);
    }
    EXPECT_EQ(a.capacity, c.capacity) << c.pushes << " pushes";
    EXPECT_EQ(a.As<int64_t>()[c.pushes - 1], static_cast<int64_t>((c.pushes - 1) * 3));
    // Still one block after regrowth, so the outgrown block must not stay counted.
    EXPECT_EQ(LiveBlockCount, live + 1);
    a.HeapRelease();
    EXPECT_EQ(LiveBlockCount, live);
  }
}

TEST(DynArray, PointerModeStoresThePointerItself) {
  DynArray a;
  a.pointerMode = 1;
  a.elemSize = sizeof(void*);
  int x = 5;
  ASSERT_EQ(a.Push(&x), host::kResultOk);
  EXPECT_EQ(a.PointerAt(0), &x);
  FreeDynArrayStorage(&a);
}

TEST(DynArray, ResizeOnlyGrowsAndZeroesPointerSlots) {
  DynArray a;
  a.pointerMode = 1;
  a.elemSize = sizeof(void*);
  ASSERT_EQ(a.Resize(4), host::kResultOk);
  EXPECT_EQ(a.count, 4u);
  EXPECT_EQ(a.capacity, 5u);  // trunc(4 * 1.25)
  for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(a.PointerAt(i), nullptr);
  EXPECT_EQ(a.Resize(4), host::kResultFail);
  EXPECT_EQ(a.Resize(2), host::kResultFail);
  EXPECT_EQ(a.count, 4u);
  FreeDynArrayStorage(&a);

  DynArray h;
  h.pointerMode = 1;
  h.elemSize = sizeof(void*);
  ASSERT_EQ(h.HeapReserve(10, 0), host::kResultOk);
  EXPECT_EQ(h.count, 0u);  // reserve leaves the count to the caller
  EXPECT_EQ(h.capacity, 10u);
  for (unsigned i = 0; i < 10; ++i) EXPECT_EQ(h.PointerAt(i), nullptr);
  ASSERT_EQ(h.HeapResize(12), host::kResultOk);
  EXPECT_EQ(h.count, 12u);
  // Exactly the size asked for, without the headroom that Resize adds.
  EXPECT_EQ(h.capacity, 12u);
  EXPECT_EQ(h.HeapResize(12), host::kResultFail);
  h.HeapRelease();
}

TEST(DynArray, ZeroElementSizeRefusesEverything) {
  DynArray a;
  int v = 1;
  EXPECT_EQ(a.Push(&v), host::kResultFail);
  EXPECT_EQ(a.HeapPush(&v), host::kResultFail);
  EXPECT_EQ(a.Resize(3), host::kResultFail);
  EXPECT_EQ(a.HeapReserve(3, 1), host::kResultFail);
  EXPECT_EQ(a.items, nullptr);
}

TEST(DynArray, FailedHeapAllocationLeavesTheArrayAlone) {
  DynArray a;
  a.elemSize = 4;
  int v = 1;
  host::FailNextHeapAllocs(1);
  EXPECT_EQ(a.HeapPush(&v), host::kResultFail);
  EXPECT_EQ(a.count, 0u);
  EXPECT_EQ(a.items, nullptr);
  host::FailNextHeapAllocs(0);
}

TEST(CountedHeap, ZeroSizeGivesNullWithoutCounting) {
  int live = LiveBlockCount;
  EXPECT_EQ(HeapAllocCounted(0), nullptr);
  EXPECT_EQ(LiveBlockCount, live);
  HeapFreeCounted(nullptr);
  EXPECT_EQ(LiveBlockCount, live);
}

// An independent model of the generator: 64-bit arithmetic, reduced to the
// 32-bit two's-complement word at every store.
class ReferenceRandom {
 public:
  explicit ReferenceRandom(int32_t seed) {
    // Widened before negating, because the magnitude of INT_MIN, 2147483648, does not fit a signed
    // 32-bit word.
    int64_t mag = seed < 0 ? -static_cast<int64_t>(seed) : seed;
    int64_t mj = Wrap(161803398 - mag);
    t_[55] = mj;
    int64_t mk = 1;
    // Since 21 and 55 share no factor, the 54 steps reach slots 1 to 54 once each; slot 55 was
    // filled first.
    for (int i = 21; i <= 1134; i += 21) {
      int ii = i % 55;
      t_[ii] = mk;
      mk = Wrap(mj - mk);
      if (mk < 0) mk = Wrap(mk + 2147483647);
      mj = t_[ii];
    }
    for (int k = 0; k < 4; ++k) {
      for (int i = 1; i <= 55; ++i) {
        t_[i] = Wrap(t_[i] - t_[1 + (i + 30) % 55]);
        if (t_[i] < 0) t_[i] = Wrap(t_[i] + 2147483647);
      }
    }
  }
  int32_t Next() {
    if (++i_ == 56) i_ = 1;
    // The partner lies 21 slots ahead, wrapped into 1..55: i_ = 1 gives 22, 34 gives 55 and 35
    // gives 1.
    int j = (i_ + 21 - 1) % 55 + 1;
    int64_t v = Wrap(t_[i_] - t_[j]);
    if (v < 0) v = Wrap(v + 2147483647);
    t_[i_] = v;
    return static_cast<int32_t>(v);
  }

 private:
  static int64_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
  int64_t t_[56] = {};
  int i_ = 0;
};

TEST(RandomStream, MatchesTheReferenceForSeveralSeeds) {
  // 161803398 makes the first table value 0 and 161803399 makes it -1, the two sides of the sign
  // test.
  const int32_t seeds[] = {0, 1, 12345, -12345, 161803398, 161803399, 2000000000, INT_MAX, INT_MIN};
  for (int32_t seed : seeds) {
    SeedRandomStream(seed, 3);
    ReferenceRandom ref(seed);
    for (int n = 0; n < 500; ++n) {
      ASSERT_EQ(NextStreamRandom(3), ref.Next()) << "seed " << seed << " draw " << n;
    }
  }
}

TEST(RandomStream, NegatedSeedAndEqualSeedsGiveTheSameSequence) {
  SeedRandomStream(987654, 1);
  SeedRandomStream(-987654, 2);
  SeedRandomStream(987654, 4);
  for (int n = 0; n < 200; ++n) {
    int a = NextStreamRandom(1);
    EXPECT_EQ(a, NextStreamRandom(2));
    EXPECT_EQ(a, NextStreamRandom(4));
  }
}

TEST(RandomStream, GlobalStreamCountsItsDraws) {
  SeedRandomStream(42, kGlobalRandomStream);
  RandomDrawCount = 0;
  ReferenceRandom ref(42);
  int a = NextRandom();
  EXPECT_EQ(a, ref.Next());
  EXPECT_EQ(LastRandom, a);
  EXPECT_EQ(RandomDrawCount, 1);
  // Takes a value from the same stream, hence ref.Next() below, yet leaves the draw count at 1.
  long double u = NextRandomUnit();
  EXPECT_EQ(u, static_cast<long double>(ref.Next()) * 4.656612875e-10L);
  EXPECT_EQ(RandomDrawCount, 1);
}

TEST(RandomStream, LargestValueAsUnitRoundsToOneInSinglePrecision) {
  long double u = 2147483646.0L * 4.656612875e-10L;
  EXPECT_LT(u, 1.0L);
  // The product is about 1 - 5e-10, nearer to 1 than to the next lower float, 1 - 2^-24.
  EXPECT_EQ(static_cast<float>(u), 1.0f);
}

}  // namespace
