// The exported set-up functions and the host records as a host sees them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "api/host_records.h"
#include "foundation/job_state.h"
#include "foundation/small_block_pool.h"
#include "qvzep.h"

namespace {

TEST(HostRecords, SizesMatchThePointerWidth) {
  EXPECT_EQ(sizeof(UserPrefs), 28u);
  EXPECT_EQ(sizeof(GuidePoint), 12u);
  if (sizeof(void*) == 4) {
    EXPECT_EQ(sizeof(InputPhotos), 232u);
    EXPECT_EQ(offsetof(InputPhotos, sideData), 128u);
    // Seven side points of 12 bytes each end at 148 + 84 = 232, which is the size of the whole
    // record with 4-byte pointers.
    EXPECT_EQ(offsetof(InputPhotos, sidePoints), 148u);
  } else {
    EXPECT_EQ(sizeof(InputPhotos), 248u);
  }
}

TEST(HostApi, GetCapsStoresTheFixedWord) {
  int caps = -1;
  EXPECT_EQ(QVZEP_GetCaps(&caps), &caps);
  EXPECT_EQ(caps, 0x33);
  EXPECT_EQ(caps & ZEP_CAP_AUTO_FRONT_POINTS, 0);
  EXPECT_EQ(caps & ZEP_CAP_AUTO_SIDE_POINTS, 0);
  EXPECT_NE(caps & ZEP_CAP_SIDE_OPTIONAL, 0);
}

TEST(HostApi, InitUserPrefsOverwritesEveryByte) {
  UserPrefs prefs;
  std::memset(&prefs, 0xFF, sizeof prefs);
  EXPECT_EQ(QVZEP_InitUserPrefs(&prefs), &prefs);
  EXPECT_EQ(prefs.sexCode, 1);
  EXPECT_EQ(prefs.ageCode, 1);
  EXPECT_EQ(prefs.hairCode, 100);
  EXPECT_EQ(prefs.hairColourChoice, -1);
  EXPECT_EQ(prefs.hairRed, 0);
  EXPECT_EQ(prefs.hairGreen, 0);
  EXPECT_EQ(prefs.hairBlue, 0);
  EXPECT_EQ(prefs.hairUnused, 0);
  EXPECT_EQ(prefs.specsCode, 9100);
  EXPECT_EQ(prefs.specsColourChoice, -1);
}

TEST(HostApi, InitPhotosZeroesTheWholeRecord) {
  InputPhotos photos;
  std::memset(&photos, 0xA5, sizeof photos);
  EXPECT_EQ(QVZEP_InitPhotos(&photos), &photos);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&photos);
  // Goes byte by byte, so padding counts as well as fields. ASSERT_EQ stops at the first byte that
  // is not zero instead of reporting them all.
  for (size_t i = 0; i < sizeof photos; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
}

TEST(HostApi, ReleaseAndInitExtraDoNothing) {
  EXPECT_EQ(QVZEP_Release(), 0);
  EXPECT_EQ(QVZEP_InitExtra(), 0);
}

TEST(HostApi, InterruptSetsTheFlag) {
  QVZEP_Interrupt();
  EXPECT_EQ(InterruptFlag.load(), 1);
}

// Hooks that count their calls and hand on to the C runtime.
int g_mallocCalls = 0;
// The blocks in the order they were freed, so a test can tell which block came through the hook
// and not just how many.
std::vector<void*> g_freed;
void* CountingMalloc(size_t size) {
  ++g_mallocCalls;
  return std::malloc(size);
}
void CountingFree(void* p) {
  g_freed.push_back(p);
  std::free(p);
}
int ProgressA(int) { return 1; }
int ProgressB(int) { return 2; }

class HostInitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_mallocCalls = 0;
    g_freed.clear();
  }
  // Every test leaves the C runtime's hooks and a fresh pool behind.
  void TearDown() override {
    // The hooks and the callback are shared by the whole process. Without this, later tests would
    // allocate through the counting hooks and report to ProgressA or ProgressB.
    SetAllocatorHooks(&RuntimeMalloc, &RuntimeFree);
    ProgressCallback.store(nullptr);
  }
  // Static, because a non-static member function does not convert to a plain function pointer.
  static void* RuntimeMalloc(size_t n) { return std::malloc(n); }
  static void RuntimeFree(void* p) { std::free(p); }
};

TEST_F(HostInitTest, NullArgumentsOnlyTakeAFreshArena) {
  void* held = PoolAllocate(16);  // a block of the arena in force
  ASSERT_NE(held, nullptr);
  // Earlier tests may have retired arenas too, so only the difference counts.
  const int retiredBefore = GetSmallBlockPoolStats().retiredArenas;
  ProgressCallback.store(&ProgressA);
  EXPECT_EQ(QVZEP_Init(nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr, 0), 0);
  const SmallBlockPoolStats stats = GetSmallBlockPoolStats();
  EXPECT_TRUE(stats.hasArena);
  // The held block is still out, but it belongs to the arena that was retired; the fresh one
  // starts with no blocks.
  EXPECT_EQ(stats.blocksInUse, 0);
  EXPECT_EQ(stats.retiredArenas, retiredBefore + 1);
  EXPECT_EQ(ProgressCallback.load(), &ProgressA);  // a null callback keeps the old one
  // A block of a retired arena can still be released, so blocks taken before QVZEP_Init may be
  // given back after it.
  PoolRelease(held);
}

TEST_F(HostInitTest, DefaultsRecordsInstallsHooksAndCallback) {
  InputPhotos photos;
  UserPrefs prefs;
  std::memset(&photos, 0xFF, sizeof photos);
  std::memset(&prefs, 0xFF, sizeof prefs);
  const uintptr_t wide = ~uintptr_t{0};  // reserved words of any width are ignored
  EXPECT_EQ(QVZEP_Init(&photos, &prefs, &CountingMalloc, &CountingFree, wide, wide, wide, wide,
                       wide, &ProgressB, 7),
            0);
  EXPECT_EQ(photos.frontData, nullptr);
  // The seventh side point lies at the far end of the array, so its zero shows that the clearing
  // reached that far.
  EXPECT_EQ(photos.sidePoints[6].y, 0);
  EXPECT_EQ(prefs.specsCode, 9100);
  // Both blocks come through CountingMalloc, so QVZEP_Init has to install the hooks before it
  // takes the fresh arena.
  EXPECT_EQ(g_mallocCalls, 2);  // the arena and its occupancy map
  EXPECT_EQ(CurrentMallocHook(), &CountingMalloc);
  EXPECT_EQ(ProgressCallback.load(), &ProgressB);

  // QVZEP_Free goes through the free hook in force; null is ignored.
  QVZEP_Free(nullptr);
  // The empty list also means that QVZEP_Init handed nothing of the old arena to the new free
  // hook.
  EXPECT_TRUE(g_freed.empty());
  void* buffer = CountingMalloc(614400);
  QVZEP_Free(buffer);
  ASSERT_EQ(g_freed.size(), 1u);
  EXPECT_EQ(g_freed[0], buffer);
}

}  // namespace
