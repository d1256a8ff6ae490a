/*
 * Serves small requests from one arena of equal blocks and passes the rest to the installed malloc
 * and free hooks. The arena's map is the authority on which blocks are free; the hint, the cache
 * of freed indices and firstMaybeFree only shorten the search for one. Until SetAllocatorHooks has
 * made an arena, every request goes to the hooks. Installing hooks again retires an arena that
 * still holds blocks: it gives out no more, but takes its blocks back until the last one returns.
 */
#include "foundation/small_block_pool.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kArenaBytes = size_t{kSmallBlockSize} * kSmallBlockCount;

void* RuntimeMalloc(size_t size) { return std::malloc(size); }
void RuntimeFree(void* pointer) { std::free(pointer); }

struct Arena {
  uint8_t* blocks = nullptr;    // kSmallBlockCount blocks of kSmallBlockSize bytes
  uint8_t* map = nullptr;       // one byte a block: 0 free, 1 given out
  int inUse = 0;
  int firstMaybeFree = 0;       // every block before this one is given out
  FreeHookFn releaseWith = nullptr;  // the free hook of the malloc that made it

  bool Contains(const void* pointer) const {
    if (blocks == nullptr) return false;
    const uintptr_t p = reinterpret_cast<uintptr_t>(pointer);
    const uintptr_t start = reinterpret_cast<uintptr_t>(blocks);
    return p >= start && p - start < kArenaBytes;
  }
  int IndexOf(const void* pointer) const {
    // Valid only for a pointer that Contains accepts. The division rounds down, so a pointer
    // inside a block finds its block: offset 200 gives index 2.
    return static_cast<int>((reinterpret_cast<uintptr_t>(pointer) -
                             reinterpret_cast<uintptr_t>(blocks)) / kSmallBlockSize);
  }
  uint8_t* Block(int index) const { return blocks + size_t{kSmallBlockSize} * index; }
  // Uses the free hook stored with the arena, since the pool's own hook may have been replaced by
  // now. The bytes are unpoisoned first because their next owner knows nothing of the pool's
  // marking.
  void Release() {
    if (releaseWith != nullptr) {
      UnpoisonBytes(blocks, kArenaBytes);
      releaseWith(blocks);
      releaseWith(map);
    }
    *this = Arena{};
  }
};

struct PoolState {
  MallocHookFn mallocHook = &RuntimeMalloc;
  FreeHookFn freeHook = &RuntimeFree;
  Arena current;
  // Earlier arenas that still hold blocks; each is released with its last block.
  std::vector<Arena> retired;
  // Index tried first by the next small request: the block after the one last given out.
  int hint = 0;
  // Indices of freed blocks, newest first, with -1 for an empty entry. An entry may be out of
  // date, so the map must be checked before its block is used.
  int cache[kSmallBlockCacheSize];
  // Set while a request is inside the pool. Atomic: a process that never
  // installs the hooks (a tool) may allocate on several threads, each
  // request going straight to the runtime, and all of them pass here.
  std::atomic<bool> guardBusy{false};

  PoolState() { ClearCache(); }
  void ClearCache() {
    for (int& entry : cache) entry = -1;
  }
};

std::atomic<bool> AllocationFailure{false};

// Built on first use, so allocations made during static initialisation already find a working
// pool.
PoolState& Pool() {
  static PoolState state;
  return state;
}

// Needs a current arena with both buffers present. The hint may keep its old value, because
// AllocSmallBlock checks it against the map.
void ResetSmallBlockPool(PoolState& pool) {
  PoisonBytes(pool.current.blocks, kArenaBytes);
  std::memset(pool.current.map, 0, kSmallBlockCount);
  pool.current.inUse = 0;
  pool.current.firstMaybeFree = 0;
  pool.ClearCache();
}

int PopFreeBlockIndex(PoolState& pool) {
  const int index = pool.cache[0];
  std::memmove(pool.cache, pool.cache + 1, sizeof(int) * (kSmallBlockCacheSize - 1));
  pool.cache[kSmallBlockCacheSize - 1] = -1;
  return index;
}

// The caller must have seen map[index] == 0. After the last block, 37999, the hint wraps to 0.
void* TakeBlock(PoolState& pool, int index, size_t size) {
  pool.current.map[index] = 1;
  ++pool.current.inUse;
  if (index == pool.current.firstMaybeFree) ++pool.current.firstMaybeFree;
  pool.hint = index + 1 < kSmallBlockCount ? index + 1 : 0;
  uint8_t* block = pool.current.Block(index);
  // Only the requested bytes become accessible: a request of 24 leaves the block's other 56
  // poisoned.
  UnpoisonBytes(block, size);
  return block;
}

// Tries the hint, then the freed indices, then a scan of the map. A null result makes PoolAllocate
// turn to the malloc hook.
void* AllocSmallBlock(PoolState& pool, size_t size) {
  if (pool.current.blocks == nullptr) return nullptr;
  const uint8_t* map = pool.current.map;
  if (pool.hint >= 0 && pool.hint < kSmallBlockCount && map[pool.hint] == 0) {
    return TakeBlock(pool, pool.hint, size);
  }
  for (int attempt = 0; attempt < kSmallBlockCacheSize; ++attempt) {
    const int index = PopFreeBlockIndex(pool);
    if (index < 0) {
      // The first free block of the map; none lies before firstMaybeFree.
      const int from = pool.current.firstMaybeFree;
      // When firstMaybeFree has reached kSmallBlockCount the length is 0 and nothing is found, so
      // a full arena costs no scan.
      const void* free = std::memchr(map + from, 0, static_cast<size_t>(kSmallBlockCount - from));
      if (free == nullptr) {
        pool.current.firstMaybeFree = kSmallBlockCount;
        return nullptr;
      }
      const int found = static_cast<int>(static_cast<const uint8_t*>(free) - map);
      pool.current.firstMaybeFree = found;  // the blocks scanned before it are in use
      return TakeBlock(pool, found, size);
    }
    // A freed block can be given out again through the hint while its index is still cached;
    // without this test it would get two owners.
    if (map[index] == 0) return TakeBlock(pool, index, size);
  }
  return nullptr;
}

// Returns false when the pointer is not a block of any arena.
bool FreeSmallBlock(PoolState& pool, void* pointer) {
  if (pool.current.Contains(pointer)) {
    const int index = pool.current.IndexOf(pointer);
    // Only a block marked as given out changes the count, so inUse stays equal to the number of
    // ones in the map.
    if (pool.current.map[index] != 0) {
      pool.current.map[index] = 0;
      --pool.current.inUse;
      PoisonBytes(pool.current.Block(index), kSmallBlockSize);
      if (index < pool.current.firstMaybeFree) pool.current.firstMaybeFree = index;
    }
    // The oldest entry drops off the end. Its block is not lost, since firstMaybeFree is at or
    // below it and a scan can reach it.
    std::memmove(pool.cache + 1, pool.cache, sizeof(int) * (kSmallBlockCacheSize - 1));
    pool.cache[0] = index;
    return true;
  }
  for (size_t i = 0; i < pool.retired.size(); ++i) {
    Arena& arena = pool.retired[i];
    if (!arena.Contains(pointer)) continue;
    const int index = arena.IndexOf(pointer);
    if (arena.map[index] != 0) {
      arena.map[index] = 0;
      PoisonBytes(arena.Block(index), kSmallBlockSize);
      if (--arena.inUse == 0) {
        // Erasing shifts the later arenas and ends the life of this reference, so the loop must
        // not go on; the return below sees to that.
        arena.Release();
        pool.retired.erase(pool.retired.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    return true;
  }
  return false;
}

// Raises the flag that AllocatorGuardBusy reports and lowers it on every way out of the scope. It
// is a marker, not a lock: no other request waits for it.
class GuardScope {
 public:
  explicit GuardScope(PoolState& pool) : pool_(pool) {
    pool_.guardBusy.store(true, std::memory_order_relaxed);
  }
  ~GuardScope() { pool_.guardBusy.store(false, std::memory_order_relaxed); }
  GuardScope(const GuardScope&) = delete;
  GuardScope& operator=(const GuardScope&) = delete;

 private:
  PoolState& pool_;
};

}  // namespace

void SetAllocatorHooks(MallocHookFn mallocHook, FreeHookFn freeHook) {
  PoolState& pool = Pool();
  if (mallocHook != nullptr) pool.mallocHook = mallocHook;
  if (freeHook != nullptr) pool.freeHook = freeHook;

  if (pool.current.blocks != nullptr) {
    if (pool.current.inUse == 0) {
      pool.current.Release();
    } else {
      // The copy takes over both buffers, so current must be emptied next or two arenas would own
      // them.
      pool.retired.push_back(pool.current);
      pool.current = Arena{};
    }
  }

  Arena fresh;
  fresh.blocks = static_cast<uint8_t*>(pool.mallocHook(kArenaBytes));
  fresh.map = static_cast<uint8_t*>(pool.mallocHook(kSmallBlockCount));
  fresh.releaseWith = pool.freeHook;
  // An arena needs both buffers, so if one was refused the other is given back.
  if (fresh.blocks == nullptr || fresh.map == nullptr) {
    // Without an arena every request goes to the hooks.
    if (fresh.blocks != nullptr) pool.freeHook(fresh.blocks);
    if (fresh.map != nullptr) pool.freeHook(fresh.map);
    fresh = Arena{};
  }
  pool.current = fresh;
  if (pool.current.blocks != nullptr) {
    ResetSmallBlockPool(pool);
  } else {
    pool.ClearCache();
  }
}

MallocHookFn CurrentMallocHook() { return Pool().mallocHook; }
FreeHookFn CurrentFreeHook() { return Pool().freeHook; }

void* PoolAllocate(size_t size) noexcept {
  PoolState& pool = Pool();
  GuardScope guard(pool);
  void* block = size <= static_cast<size_t>(kSmallBlockSize) ? AllocSmallBlock(pool, size) : nullptr;
  if (block == nullptr) block = pool.mallocHook(size);
  // The flag stays set through later successes, until ClearAllocationFailure.
  if (block == nullptr) AllocationFailure.store(true, std::memory_order_relaxed);
  return block;
}

bool AllocationFailed() { return AllocationFailure.load(std::memory_order_relaxed); }

void ClearAllocationFailure() { AllocationFailure.store(false, std::memory_order_relaxed); }

void PoolRelease(void* pointer) noexcept {
  if (pointer == nullptr) return;
  PoolState& pool = Pool();
  GuardScope guard(pool);
  if (!FreeSmallBlock(pool, pointer)) pool.freeHook(pointer);
}

SmallBlockPoolStats GetSmallBlockPoolStats() {
  const PoolState& pool = Pool();
  SmallBlockPoolStats stats;
  stats.blocksInUse = pool.current.inUse;
  stats.retiredArenas = static_cast<int>(pool.retired.size());
  stats.hint = pool.hint;
  std::memcpy(stats.cache, pool.cache, sizeof stats.cache);
  stats.hasArena = pool.current.blocks != nullptr;
  return stats;
}

// Looks at the current arena only, so a block of a retired one gives -1.
int SmallBlockIndex(const void* pointer) {
  const Arena& arena = Pool().current;
  return arena.Contains(pointer) ? arena.IndexOf(pointer) : -1;
}

bool AllocatorGuardBusy() { return Pool().guardBusy.load(std::memory_order_relaxed); }
