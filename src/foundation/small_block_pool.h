// The small-block pool and the host's allocation hooks.
//
// The library's objects are allocated through PoolAllocate/PoolRelease:
// requests of at most 80 bytes come from a fixed arena of 38,000 blocks of 80
// bytes; larger requests, and small ones the pool cannot serve, go to the
// host's MallocHook. Releases return to the pool when the pointer lies in an
// arena and go to FreeHook otherwise.
//
// The pool never replaces the global operator new: classes of the library
// derive from PoolObject (class-level new/delete), and raw buffers use
// PoolNewArray/PoolDeleteArray.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

// Under AddressSanitizer the arena's bytes are poisoned except the bytes of
// each request while it is given out, so that the sanitizer sees a read or
// write past a small object, or into one already returned, as it sees them
// for the runtime's own blocks.
#if defined(__SANITIZE_ADDRESS__)
#define QVZEP_POOL_POISONING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QVZEP_POOL_POISONING 1
#endif
#endif
#ifdef QVZEP_POOL_POISONING
#include <sanitizer/asan_interface.h>
#endif

// Bytes that the sanitizer reports every access to (poisoned), and bytes
// that it lets through again; both do nothing in other builds.
inline void PoisonBytes(const void* start, size_t size) {
#ifdef QVZEP_POOL_POISONING
  ASAN_POISON_MEMORY_REGION(start, size);
#else
  (void)start;
  (void)size;
#endif
}

inline void UnpoisonBytes(const void* start, size_t size) {
#ifdef QVZEP_POOL_POISONING
  ASAN_UNPOISON_MEMORY_REGION(start, size);
#else
  (void)start;
  (void)size;
#endif
}

// Of the size bytes at start, the first used usable and the rest poisoned:
// the inline storage of an object that holds fewer elements than it has room
// for.
inline void MarkBytesInUse(const void* start, size_t size, size_t used) {
  UnpoisonBytes(start, used);
  PoisonBytes(static_cast<const unsigned char*>(start) + used, size - used);
}

using MallocHookFn = void* (*)(size_t size);
using FreeHookFn = void (*)(void* pointer);

constexpr int kSmallBlockSize = 80;
constexpr int kSmallBlockCount = 38000;
constexpr int kSmallBlockCacheSize = 20;

// Installs the hooks (a null argument keeps the current one) and starts an
// empty pool in a new arena taken from MallocHook. An earlier arena is
// released as soon as none of its blocks is in use any more.
void SetAllocatorHooks(MallocHookFn mallocHook, FreeHookFn freeHook);

MallocHookFn CurrentMallocHook();
FreeHookFn CurrentFreeHook();

// operator new semantics: a block of the pool or MallocHook(size); null on
// failure, never a throw. A request of 0 bytes is served by the pool.
void* PoolAllocate(size_t size) noexcept;

// True once MallocHook has refused a request of PoolAllocate since the last
// ClearAllocationFailure. A job clears it when it starts; a job that ends
// with it set ends with the out-of-memory result, whatever the failed
// allocation led to.
bool AllocationFailed();
void ClearAllocationFailure();

// operator delete semantics: null does nothing; a pool block returns to its
// arena; any other pointer goes to FreeHook.
void PoolRelease(void* pointer) noexcept;

// Inspection, for tests and diagnostics.
struct SmallBlockPoolStats {
  int blocksInUse = 0;        // in the current arena
  int retiredArenas = 0;      // earlier arenas still holding blocks
  int hint = 0;
  int cache[kSmallBlockCacheSize] = {};
  bool hasArena = false;
};
SmallBlockPoolStats GetSmallBlockPoolStats();
// Index of the block of the current arena that holds the pointer, else -1.
int SmallBlockIndex(const void* pointer);
// True while an allocation or release is running (the allocator guard).
bool AllocatorGuardBusy();

// Base of the library's classes: every new/delete of a derived class goes
// through the pool. new returns null on failure (the operators are noexcept),
// so a new-expression yields null instead of throwing.
class PoolObject {
 public:
  static void* operator new(std::size_t size) noexcept { return PoolAllocate(size); }
  static void* operator new[](std::size_t size) noexcept { return PoolAllocate(size); }
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return PoolAllocate(size);
  }
  static void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return PoolAllocate(size);
  }
  static void* operator new(std::size_t, void* where) noexcept { return where; }
  static void operator delete(void* pointer) noexcept { PoolRelease(pointer); }
  static void operator delete[](void* pointer) noexcept { PoolRelease(pointer); }
  static void operator delete(void* pointer, const std::nothrow_t&) noexcept {
    PoolRelease(pointer);
  }
  static void operator delete[](void* pointer, const std::nothrow_t&) noexcept {
    PoolRelease(pointer);
  }
  static void operator delete(void*, void*) noexcept {}
};

// Raw buffers of trivial elements through the pool; null on failure or when
// the byte count would overflow.
template <typename T>
T* PoolNewArray(size_t count) noexcept {
  static_assert(std::is_trivially_default_constructible_v<T> &&
                    std::is_trivially_destructible_v<T>,
                "PoolNewArray holds trivial elements only");
  if (count > SIZE_MAX / sizeof(T)) return nullptr;
  return static_cast<T*>(PoolAllocate(count * sizeof(T)));
}

// new T[count] for a class of the library (a PoolObject) with a count that
// may come from data: null, like a refused allocation, when the array would
// take more than PTRDIFF_MAX bytes (on a 32-bit build, more than 2 GB: 2^28
// objects of 8 bytes), where the new-expression itself would throw
// std::bad_array_new_length before any allocation function could refuse.
template <typename T>
T* PoolNewObjects(size_t count) {
  static_assert(std::is_base_of_v<PoolObject, T>, "PoolNewObjects is for the library's classes");
  // Room for the array cookie that the new-expression puts before the
  // elements of a class with a destructor.
  constexpr size_t kCookie = alignof(T) > sizeof(size_t) ? alignof(T) : sizeof(size_t);
  constexpr size_t kMaxBytes = static_cast<size_t>(PTRDIFF_MAX);
  if (count > (kMaxBytes - kCookie) / sizeof(T)) return nullptr;
  return new T[count];
}

template <typename T>
void PoolDeleteArray(T* pointer) noexcept {
  PoolRelease(static_cast<void*>(const_cast<std::remove_cv_t<T>*>(pointer)));
}
