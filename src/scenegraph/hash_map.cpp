/*
 * Stores key and value words in singly linked chains, one per bucket, using the hash and equality
 * functions given to init. A map has no buckets until init succeeds, and insert and find test for
 * that before they hash. The ownership flags matter only in clear, which init and the destructor
 * also run.
 */
#include "scenegraph/hash_map.h"

QVSG_HASH_MAP::~QVSG_HASH_MAP() { clear(); }

void QVSG_HASH_MAP::init(int32_t newBucketCount, HashFn newHash, EqualFn newEqual,
                         int32_t newDuplicates, int32_t newKeysNotOwned,
                         int32_t newValuesNotOwned) {
  // Must come before the settings change: the old entries are released under the ownership flags
  // they were inserted with.
  clear();
  hash = newHash;
  equal = newEqual;
  duplicates = newDuplicates;
  keysNotOwned = newKeysNotOwned;
  valuesNotOwned = newValuesNotOwned;
  entryCount = 0;
  error = 0;
  buckets = newBucketCount > 0 ? PoolNewArray<QVSG_HASH_ENTRY*>(static_cast<size_t>(newBucketCount))
                               : nullptr;
  if (buckets == nullptr) {
    bucketCount = 0;
    error = 1;
    return;
  }
  bucketCount = newBucketCount;
  for (int32_t i = 0; i < bucketCount; ++i) buckets[i] = nullptr;
}

int32_t QVSG_HASH_MAP::bucketOf(const void* key) const {
  // The remainder is taken unsigned, so a hash of 4294967295 with 10 buckets gives 5 and not a
  // negative index. The bucket count must not be zero.
  return static_cast<int32_t>(hash(key) % static_cast<uint32_t>(bucketCount));
}

QVSG_HASH_PAIR* QVSG_HASH_MAP::insert(void* key, void* value) {
  if (bucketCount <= 0) {
    error = 1;
    return nullptr;
  }
  return insertInBucket(key, value, bucketOf(key));
}

QVSG_HASH_PAIR* QVSG_HASH_MAP::insertInBucket(void* key, void* value, int32_t bucket) {
  if (bucket < 0 || bucket >= bucketCount) {
    error = 1;
    return nullptr;
  }
  QVSG_HASH_ENTRY* equalEntry = nullptr;
  for (QVSG_HASH_ENTRY* e = buckets[bucket]; e != nullptr; e = e->next) {
    if (equal(key, e->pair.key) == 0) {
      equalEntry = e;
      break;
    }
  }
  // The passed key and value are neither stored nor released here, so they remain the caller's
  // concern.
  if (equalEntry != nullptr && duplicates == 0) return &equalEntry->pair;
  QVSG_HASH_ENTRY* entry = new QVSG_HASH_ENTRY;
  if (entry == nullptr) {
    error = 1;
    return nullptr;
  }
  entry->pair.key = key;
  entry->pair.value = value;
  // Equal keys stay adjacent and the oldest stays in front, where find meets it. Inserting a, b, c
  // under one key leaves the order a, c, b.
  if (equalEntry != nullptr) {
    entry->next = equalEntry->next;
    equalEntry->next = entry;
  } else {
    entry->next = buckets[bucket];
    buckets[bucket] = entry;
  }
  ++entryCount;
  return &entry->pair;
}

QVSG_HASH_PAIR* QVSG_HASH_MAP::find(const void* key) const {
  if (bucketCount <= 0) return nullptr;
  for (QVSG_HASH_ENTRY* e = buckets[bucketOf(key)]; e != nullptr; e = e->next) {
    if (equal(key, e->pair.key) == 0) return &e->pair;
  }
  return nullptr;
}

QVSG_HASH_ITERATOR QVSG_HASH_MAP::first() const {
  for (int32_t i = 0; i < bucketCount; ++i) {
    if (buckets[i] != nullptr) return {i, buckets[i]};
  }
  return {bucketCount, nullptr};
}

QVSG_HASH_ITERATOR QVSG_HASH_MAP::next(QVSG_HASH_ITERATOR at) const {
  // Passing the end iterator is harmless: its entry is null and its bucket is past the last, so
  // the end comes back again.
  if (at.entry != nullptr && at.entry->next != nullptr) return {at.bucket, at.entry->next};
  for (int32_t i = at.bucket + 1; i < bucketCount; ++i) {
    if (buckets[i] != nullptr) return {i, buckets[i]};
  }
  return {bucketCount, nullptr};
}

void QVSG_HASH_MAP::clear() {
  for (int32_t i = 0; i < bucketCount; ++i) {
    QVSG_HASH_ENTRY* e = buckets[i];
    while (e != nullptr) {
      // Read before the delete, which takes the link with it.
      QVSG_HASH_ENTRY* following = e->next;
      if (keysNotOwned == 0) PoolRelease(e->pair.key);
      if (valuesNotOwned == 0) PoolRelease(e->pair.value);
      delete e;
      e = following;
    }
  }
  PoolDeleteArray(buckets);
  buckets = nullptr;
  // With zero buckets, insert reports error 1 and find returns null until init is called again.
  bucketCount = 0;
  entryCount = 0;
}
