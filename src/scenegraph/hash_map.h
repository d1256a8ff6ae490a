// Chained hash map with caller-supplied hashing and equality. Keys and
// values are pointer-sized words; operations that return an entry return a
// pointer to its {key, value} pair. Allocation failures set `error`.
//
// Iteration runs bucket by bucket and, within a chain, from its head (newest
// distinct key first). Owned keys and values are released to the small-block
// pool (PoolRelease) by clear: they must come from PoolAllocate or be
// trivially destructible PoolObjects.
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"

struct QVSG_HASH_PAIR {
  void* key = nullptr;
  void* value = nullptr;
};

struct QVSG_HASH_ENTRY : public PoolObject {
  QVSG_HASH_ENTRY* next = nullptr;
  QVSG_HASH_PAIR pair;
};

struct QVSG_HASH_ITERATOR {
  int32_t bucket = 0;
  QVSG_HASH_ENTRY* entry = nullptr;  // null at the end
};

class QVSG_HASH_MAP : public PoolObject {
 public:
  using HashFn = uint32_t (*)(const void* key);
  // Returns 0 for equal keys.
  using EqualFn = int (*)(const void* a, const void* b);

  QVSG_HASH_MAP() = default;
  virtual ~QVSG_HASH_MAP();
  QVSG_HASH_MAP(const QVSG_HASH_MAP&) = delete;
  QVSG_HASH_MAP& operator=(const QVSG_HASH_MAP&) = delete;

  // Clears an earlier table, stores the settings and allocates the empty
  // chains (error 1 when that fails or bucketCount is not positive).
  void init(int32_t bucketCount, HashFn hash, EqualFn equal, int32_t duplicates,
            int32_t keysNotOwned, int32_t valuesNotOwned);
  // insertInBucket in chain hash(key) mod bucketCount.
  QVSG_HASH_PAIR* insert(void* key, void* value);
  // At the first equal key: duplicates 0 returns that entry's pair
  // unchanged; duplicates 1 links a new entry right after it. No equal key:
  // a new entry at the head of the chain. Null and error = 1 when no entry
  // can be allocated.
  QVSG_HASH_PAIR* insertInBucket(void* key, void* value, int32_t bucket);
  // The pair of the first equal key in the key's chain, or null.
  QVSG_HASH_PAIR* find(const void* key) const;
  QVSG_HASH_ITERATOR first() const;
  // {bucketCount, null} after the last entry.
  QVSG_HASH_ITERATOR next(QVSG_HASH_ITERATOR at) const;
  // Frees every entry (releasing owned keys and values) and the chains.
  void clear();

  int32_t getEntryCount() const { return entryCount; }
  int32_t getBucketCount() const { return bucketCount; }
  int32_t getError() const { return error; }

 private:
  int32_t bucketOf(const void* key) const;

  int32_t error = 0;
  int32_t duplicates = 0;
  int32_t keysNotOwned = 0;
  int32_t valuesNotOwned = 0;
  HashFn hash = nullptr;
  EqualFn equal = nullptr;
  int32_t bucketCount = 0;
  QVSG_HASH_ENTRY** buckets = nullptr;  // owned chain heads
  int32_t entryCount = 0;
};
