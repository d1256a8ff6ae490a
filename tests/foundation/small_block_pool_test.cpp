#include "foundation/small_block_pool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <new>
#include <random>
#include <set>
#include <vector>

namespace {

// Hooks that count what passes through them.
struct HookCounts {
  long mallocCalls = 0;
  long freeCalls = 0;
  std::map<void*, size_t> live;  // allocations made by the hook and not freed yet
  size_t LiveBytes() const {
    size_t total = 0;
    for (const auto& entry : live) total += entry.second;
    return total;
  }
};
HookCounts g_hooks;
bool g_failMalloc = false;

void* CountingMalloc(size_t size) {
  if (g_failMalloc) return nullptr;
  ++g_hooks.mallocCalls;
  void* p = std::malloc(size == 0 ? 1 : size);
  g_hooks.live[p] = size;
  return p;
}
void CountingFree(void* p) {
  ++g_hooks.freeCalls;
  EXPECT_EQ(g_hooks.live.erase(p), 1u) << "free of a pointer the hook did not give out";
  std::free(p);
}
void* RuntimeMalloc(size_t size) { return std::malloc(size); }
void RuntimeFree(void* p) { std::free(p); }

class SmallBlockPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_hooks = HookCounts{};
    g_failMalloc = false;
    SetAllocatorHooks(&CountingMalloc, &CountingFree);
    baselineMallocs_ = g_hooks.mallocCalls;
  }
  void TearDown() override {
    for (void* p : held_) PoolRelease(p);
    held_.clear();
    SetAllocatorHooks(&RuntimeMalloc, &RuntimeFree);
    // The counting hooks' arena is released by the switch: nothing may be left.
    EXPECT_TRUE(g_hooks.live.empty());
  }
  void* Take(size_t size) {
    void* p = PoolAllocate(size);
    held_.push_back(p);
    return p;
  }
  void Give(void* p) {
    for (auto it = held_.begin(); it != held_.end(); ++it) {
      if (*it == p) {
        held_.erase(it);
        break;
      }
    }
    PoolRelease(p);
  }
  // Moves the hint forward by taking blocks up to (excluding) index.
  void TakeBlocksUpTo(int index) {
    while (GetSmallBlockPoolStats().hint < index) Take(16);
  }
  long HookMallocsSinceSetUp() const { return g_hooks.mallocCalls - baselineMallocs_; }

  std::vector<void*> held_;
  long baselineMallocs_ = 0;
};

TEST_F(SmallBlockPoolTest, SizeDecidesBetweenArenaAndHook) {
  struct Case {
    size_t size;
    bool fromArena;
  } cases[] = {{0, true}, {1, true}, {79, true}, {80, true}, {81, false}, {4096, false}};
  for (const Case& c : cases) {
    const long before = g_hooks.mallocCalls;
    void* p = Take(c.size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(SmallBlockIndex(p) >= 0, c.fromArena) << c.size;
    EXPECT_EQ(g_hooks.mallocCalls - before, c.fromArena ? 0 : 1) << c.size;
  }
}

// The hint survives a new arena, so block indices are relative to where the
// hint stands when a test starts.
int Wrap(int index) { return ((index % kSmallBlockCount) + kSmallBlockCount) % kSmallBlockCount; }

TEST_F(SmallBlockPoolTest, HintComesBeforeTheCache) {
  const int first = GetSmallBlockPoolStats().hint;
  std::vector<void*> blocks;
  for (int i = 0; i < 10; ++i) blocks.push_back(Take(32));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(SmallBlockIndex(blocks[i]), Wrap(first + i));
  Give(blocks[3]);
  EXPECT_EQ(SmallBlockIndex(Take(32)), Wrap(first + 10));
}

class FullArenaTest : public SmallBlockPoolTest {
 protected:
  void SetUp() override {
    SmallBlockPoolTest::SetUp();
    first_ = GetSmallBlockPoolStats().hint;
    blocks_.resize(kSmallBlockCount);
    for (int i = 0; i < kSmallBlockCount; ++i) {
      void* p = Take(8);
      ASSERT_EQ(SmallBlockIndex(p), Wrap(first_ + i));
      blocks_[SmallBlockIndex(p)] = p;
    }
    ASSERT_EQ(GetSmallBlockPoolStats().hint, first_);  // wrapped onto a used block
    ASSERT_EQ(HookMallocsSinceSetUp(), 0);
  }
  int IndexOfNext() { return SmallBlockIndex(Take(8)); }
  // Frees the block at the hint and takes it again through the hint: the
  // cache then names a block that is in use, and the hint moves on.
  void PushUsedIndexIntoCache() {
    const int hint = GetSmallBlockPoolStats().hint;
    Give(blocks_[hint]);
    ASSERT_EQ(IndexOfNext(), hint);
  }
  int first_ = 0;
  std::vector<void*> blocks_;
};

TEST_F(FullArenaTest, CacheServesWhenTheHintBlockIsInUse) {
  Give(blocks_[3]);
  EXPECT_EQ(IndexOfNext(), 3);
}

TEST_F(FullArenaTest, LastFreedBlockIsTakenAgain) {
  const int last = Wrap(first_ - 1);
  Give(blocks_[last]);
  EXPECT_EQ(IndexOfNext(), last);
}

TEST_F(FullArenaTest, LowestFreeBlockWhenTheCacheIsEmpty) {
  Give(blocks_[900]);
  Give(blocks_[600]);
  // Push 600 and 900 out of the cache, then drain it.
  std::vector<int> flood;
  for (int i = 0; i < kSmallBlockCacheSize; ++i) flood.push_back(Wrap(first_ + 2000 + i));
  for (int index : flood) Give(blocks_[index]);
  for (int i = 0; i < kSmallBlockCacheSize; ++i) {
    EXPECT_EQ(IndexOfNext(), flood[kSmallBlockCacheSize - 1 - i]);  // most recent first
  }
  EXPECT_EQ(GetSmallBlockPoolStats().cache[0], -1);
  EXPECT_EQ(IndexOfNext(), 600);
  EXPECT_EQ(IndexOfNext(), 900);
  // A block freed below the ones the scan found is still the lowest.
  Give(blocks_[100]);
  for (int index : flood) Give(blocks_[index]);
  for (int i = 0; i < kSmallBlockCacheSize; ++i) IndexOfNext();
  ASSERT_EQ(GetSmallBlockPoolStats().cache[0], -1);
  EXPECT_EQ(IndexOfNext(), 100);
}

TEST_F(FullArenaTest, TwentyCachedBlocksInUseSendTheRequestToTheHook) {
  const int spare = Wrap(first_ + 5000);
  Give(blocks_[spare]);  // free, but about to fall out of the cache
  for (int i = 0; i < kSmallBlockCacheSize; ++i) PushUsedIndexIntoCache();
  const long mallocs = g_hooks.mallocCalls;
  EXPECT_EQ(SmallBlockIndex(Take(8)), -1);
  EXPECT_EQ(g_hooks.mallocCalls, mallocs + 1);
  // The cache is now empty: the scan finds the spare block.
  EXPECT_EQ(IndexOfNext(), spare);
}

TEST_F(FullArenaTest, ExhaustedArenaFallsBackToTheHooks) {
  const long mallocs = g_hooks.mallocCalls;
  void* overflow = Take(8);
  EXPECT_EQ(SmallBlockIndex(overflow), -1);
  EXPECT_EQ(g_hooks.mallocCalls, mallocs + 1);
  const long frees = g_hooks.freeCalls;
  Give(overflow);
  EXPECT_EQ(g_hooks.freeCalls, frees + 1);
}

TEST_F(SmallBlockPoolTest, NullDeleteDoesNothing) {
  const long frees = g_hooks.freeCalls;
  PoolRelease(nullptr);
  EXPECT_EQ(g_hooks.freeCalls, frees);
  EXPECT_FALSE(AllocatorGuardBusy());
}

TEST_F(SmallBlockPoolTest, PointerInsideABlockFreesThatBlock) {
  char* p = static_cast<char*>(Take(64));
  const int index = SmallBlockIndex(p);
  const int inUse = GetSmallBlockPoolStats().blocksInUse;
  held_.clear();
  PoolRelease(p + 17);
  EXPECT_EQ(GetSmallBlockPoolStats().blocksInUse, inUse - 1);
  EXPECT_EQ(GetSmallBlockPoolStats().cache[0], index);
}

TEST_F(SmallBlockPoolTest, NullHooksKeepTheHooksAndStartAnEmptyPool) {
  Take(8);
  Take(8);
  SetAllocatorHooks(nullptr, nullptr);
  EXPECT_EQ(CurrentMallocHook(), &CountingMalloc);
  EXPECT_EQ(CurrentFreeHook(), &CountingFree);
  const SmallBlockPoolStats stats = GetSmallBlockPoolStats();
  EXPECT_EQ(stats.blocksInUse, 0);
  EXPECT_EQ(stats.retiredArenas, 1);  // the first arena still holds two blocks
  for (int entry : stats.cache) EXPECT_EQ(entry, -1);
}

TEST_F(SmallBlockPoolTest, BlocksOfAnEarlierArenaReturnToIt) {
  void* a = Take(8);
  void* b = Take(8);
  SetAllocatorHooks(nullptr, nullptr);
  ASSERT_EQ(SmallBlockIndex(a), -1);  // not in the current arena
  const long frees = g_hooks.freeCalls;
  Give(a);
  EXPECT_EQ(g_hooks.freeCalls, frees);  // not passed to the free hook
  EXPECT_EQ(GetSmallBlockPoolStats().retiredArenas, 1);
  Give(b);  // last block: the old arena and its map are released
  EXPECT_EQ(GetSmallBlockPoolStats().retiredArenas, 0);
  EXPECT_EQ(g_hooks.freeCalls, frees + 2);
}

TEST_F(SmallBlockPoolTest, RepeatedInitialisationDoesNotGrowMemory) {
  const size_t liveAfterFirst = g_hooks.LiveBytes();
  for (int i = 0; i < 1000; ++i) {  // the live bytes are exact: one leak shows
    void* p = PoolAllocate(40);
    PoolRelease(p);
    SetAllocatorHooks(nullptr, nullptr);
  }
  EXPECT_EQ(g_hooks.LiveBytes(), liveAfterFirst);
  EXPECT_EQ(GetSmallBlockPoolStats().retiredArenas, 0);
}

TEST_F(SmallBlockPoolTest, WithoutAnArenaRequestsGoToTheHook) {
  g_failMalloc = true;
  SetAllocatorHooks(nullptr, nullptr);  // cannot get an arena
  g_failMalloc = false;
  EXPECT_FALSE(GetSmallBlockPoolStats().hasArena);
  void* p = Take(8);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(SmallBlockIndex(p), -1);
  EXPECT_TRUE(g_hooks.live.count(p));
  g_failMalloc = true;
  EXPECT_EQ(PoolAllocate(8), nullptr);  // nothing can serve it: null, no throw
  g_failMalloc = false;
}

struct Sized : PoolObject {
  char payload[48];
};
struct Big : PoolObject {
  char payload[200];
};

TEST_F(SmallBlockPoolTest, ClassLevelNewUsesThePool) {
  Sized* small = new Sized;
  Big* big = new Big;
  EXPECT_GE(SmallBlockIndex(small), 0);
  EXPECT_EQ(SmallBlockIndex(big), -1);
  EXPECT_TRUE(g_hooks.live.count(big));
  delete small;
  delete big;
  float* buffer = PoolNewArray<float>(20);
  EXPECT_GE(SmallBlockIndex(buffer), 0);
  PoolDeleteArray(buffer);
  EXPECT_EQ(PoolNewArray<double>(SIZE_MAX / 4), nullptr);  // overflowing count
}

// An array of the library's objects of more than PTRDIFF_MAX bytes (on a
// 32-bit build, 2^28 objects of 8 bytes): the new-expression itself throws,
// before any allocation function can refuse; PoolNewObjects yields null
// instead, as for a refused allocation. A count that fits still gives
// constructed objects from the pool.
struct WithDestructor : PoolObject {
  virtual ~WithDestructor() = default;
  int32_t value = 7;
};

TEST_F(SmallBlockPoolTest, ObjectArraysWhoseBytesOverflowYieldNull) {
  volatile size_t tooMany = static_cast<size_t>(PTRDIFF_MAX) / sizeof(WithDestructor) + 1;
  EXPECT_THROW(delete[] new WithDestructor[tooMany], std::bad_array_new_length);
  EXPECT_EQ(PoolNewObjects<WithDestructor>(tooMany), nullptr);
  EXPECT_EQ(PoolNewObjects<WithDestructor>(SIZE_MAX / sizeof(WithDestructor)), nullptr);
  EXPECT_EQ(PoolNewObjects<Sized>(SIZE_MAX / sizeof(Sized) + 1), nullptr);
  WithDestructor* three = PoolNewObjects<WithDestructor>(3);
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(three[2].value, 7);
  delete[] three;
}

TEST_F(SmallBlockPoolTest, FailingHookMakesNewYieldNull) {
  for (int i = 0; i < kSmallBlockCount; ++i) Take(8);
  g_failMalloc = true;
  Sized* none = new Sized;
  g_failMalloc = false;
  EXPECT_EQ(none, nullptr);
}

TEST_F(SmallBlockPoolTest, MillionOperationTraceNeverHandsOutABlockTwice) {
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> sizeOf(0, 160);
  std::vector<std::pair<char*, size_t>> live;
  std::set<char*> pool;  // live pool blocks
  for (int op = 0; op < 1000000; ++op) {
    const bool allocate = live.empty() || (rng() % 100) < (live.size() < 45000 ? 55u : 40u);
    if (allocate) {
      const size_t size = static_cast<size_t>(sizeOf(rng));
      char* p = static_cast<char*>(PoolAllocate(size));
      ASSERT_NE(p, nullptr);
      if (SmallBlockIndex(p) >= 0) {
        ASSERT_TRUE(pool.insert(p).second) << "block handed out twice at op " << op;
        ASSERT_LE(size, static_cast<size_t>(kSmallBlockSize));
      }
      if (size) {
        p[0] = 1;
        p[size - 1] = 2;
      }
      live.emplace_back(p, size);
    } else {
      const size_t which = rng() % live.size();
      char* p = live[which].first;
      live[which] = live.back();
      live.pop_back();
      pool.erase(p);
      PoolRelease(p);
    }
  }
  for (auto& entry : live) PoolRelease(entry.first);
  EXPECT_EQ(GetSmallBlockPoolStats().blocksInUse, 0);
  // Only the live arena and its map remain allocated from the hooks.
  EXPECT_EQ(g_hooks.live.size(), 2u);
  EXPECT_EQ(g_hooks.LiveBytes(), size_t{kSmallBlockSize} * kSmallBlockCount + kSmallBlockCount);
}

#ifdef QVZEP_POOL_POISONING
// The sanitizer sees the pool's blocks as it sees the runtime's: the bytes of
// a request are usable, the rest of its block and a returned block are not.
// The accesses go through a volatile pointer so that none is optimised away.
using PoolPoisoningDeathTest = SmallBlockPoolTest;

TEST_F(PoolPoisoningDeathTest, AccessOutsideAGivenOutRequestIsReported) {
  struct Case {
    const char* what;
    size_t request;
    size_t offset;   // of the byte touched
    bool release;    // the block is returned before the access
  };
  const Case cases[] = {
      {"one past a 24-byte request", 24, 24, false},
      {"last byte of the block behind a 1-byte request", 1, kSmallBlockSize - 1, false},
      {"into the next block", kSmallBlockSize, kSmallBlockSize, false},
      {"a returned block", 40, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_DEATH(
        {
          volatile char* p = static_cast<char*>(PoolAllocate(c.request));
          if (SmallBlockIndex(const_cast<char*>(p)) < 0) std::abort();
          if (c.release) PoolRelease(const_cast<char*>(p));
          p[c.offset] = 1;
          std::exit(0);
        },
        "AddressSanitizer: use-after-poison");
  }
}

TEST_F(PoolPoisoningDeathTest, EveryRequestedByteIsUsable) {
  for (size_t size = 0; size <= static_cast<size_t>(kSmallBlockSize); ++size) {
    volatile char* p = static_cast<char*>(Take(size));
    ASSERT_GE(SmallBlockIndex(const_cast<char*>(p)), 0);
    for (size_t i = 0; i < size; ++i) p[i] = static_cast<char>(i);
  }
  // A block taken again after its release is usable for its new request.
  void* first = Take(8);
  Give(first);
  volatile char* again = static_cast<char*>(Take(64));
  for (size_t i = 0; i < 64; ++i) again[i] = 1;
}
#endif

}  // namespace
