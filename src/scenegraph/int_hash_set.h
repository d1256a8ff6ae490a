// A set of ints that iterates as a chained hash set with the given number
// of buckets, hashed by the int itself (taken as unsigned modulo the bucket
// count) and a new value put at the head of its chain: bucket by bucket,
// and within a bucket newest first, so that an order that depends on it is
// the same on every run. Used by the mesh simplification and the
// progressive meshes.
//
// The values are kept in insertion order (the first 256 inside the object,
// with their index, so that the sets of a mesh neighbourhood allocate
// nothing); membership is a scan while the set is small and an
// open-addressing index beyond that. forEach puts the values
// into the chain order with a counting sort by bucket, walking the
// insertion order backwards.
#pragma once

#include <cstdint>
#include <cstring>

#include "foundation/small_block_pool.h"

class QVSG_INTSET {
 public:
  explicit QVSG_INTSET(int32_t bucketCount) : buckets(bucketCount > 0 ? bucketCount : 1) {}
  ~QVSG_INTSET() {
    if (values != inlineValues) PoolDeleteArray(values);
    if (index != inlineIndex) PoolDeleteArray(index);
  }
  QVSG_INTSET(const QVSG_INTSET&) = delete;
  QVSG_INTSET& operator=(const QVSG_INTSET&) = delete;

  // True when the value was not in the set yet.
  bool insert(int32_t value) {
    if (contains(value)) return false;
    if (count == capacity && !grow()) return false;
    values[count] = value;
    if (index != nullptr) addToIndex(count);
    ++count;
    if (index == nullptr && count > kScanLimit) buildIndex();
    return true;
  }
  bool contains(int32_t value) const {
    if (index == nullptr) {
      for (int32_t i = 0; i < count; ++i) {
        if (values[i] == value) return true;
      }
      return false;
    }
    for (uint32_t slot = Hash(value) & indexMask;; slot = (slot + 1) & indexMask) {
      const int32_t at = index[slot];
      if (at < 0) return false;
      if (values[at] == value) return true;
    }
  }
  int32_t getCount() const { return count; }
  // True after an allocation failure (the values that did not fit are lost).
  bool failed() const { return error; }

  template <typename Visit>
  void forEach(Visit visit) const {
    if (count == 0) return;
    if (buckets == 1) {
      for (int32_t i = count - 1; i >= 0; --i) visit(values[i]);
      return;
    }
    int32_t inlineStarts[kInlineBuckets + 1];
    int32_t inlineOrder[kInlineValues];
    int32_t* starts = buckets <= kInlineBuckets ? inlineStarts : PoolNewArray<int32_t>(static_cast<size_t>(buckets) + 1);
    int32_t* order = count <= kInlineValues ? inlineOrder : PoolNewArray<int32_t>(static_cast<size_t>(count));
    if (starts == nullptr || order == nullptr) {
      // Without scratch room: one pass over the values per bucket.
      for (int32_t b = 0; b < buckets; ++b) {
        for (int32_t i = count - 1; i >= 0; --i) {
          if (BucketOf(values[i], buckets) == b) visit(values[i]);
        }
      }
    } else {
      for (int32_t b = 0; b <= buckets; ++b) starts[b] = 0;
      for (int32_t i = 0; i < count; ++i) ++starts[BucketOf(values[i], buckets) + 1];
      for (int32_t b = 0; b < buckets; ++b) starts[b + 1] += starts[b];
      for (int32_t i = count - 1; i >= 0; --i) order[starts[BucketOf(values[i], buckets)]++] = values[i];
      for (int32_t i = 0; i < count; ++i) visit(order[i]);
    }
    if (starts != inlineStarts) PoolDeleteArray(starts);
    if (order != inlineOrder) PoolDeleteArray(order);
  }

 private:
  static constexpr int32_t kInlineValues = 256;
  static constexpr uint32_t kInlineIndex = 2 * kInlineValues;
  static constexpr int32_t kInlineBuckets = 63;
  static constexpr int32_t kScanLimit = 24;

  static int32_t BucketOf(int32_t value, int32_t n) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) % static_cast<uint32_t>(n));
  }
  static uint32_t Hash(int32_t value) { return static_cast<uint32_t>(value) * 0x9E3779B1u >> 7; }

  bool grow() {
    const int32_t wanted = capacity * 2;
    int32_t* larger = wanted > capacity ? PoolNewArray<int32_t>(static_cast<size_t>(wanted)) : nullptr;
    if (larger == nullptr) {
      error = true;
      return false;
    }
    std::memcpy(larger, values, sizeof(int32_t) * static_cast<size_t>(count));
    if (values != inlineValues) PoolDeleteArray(values);
    values = larger;
    capacity = wanted;
    if (index != nullptr) buildIndex();
    return true;
  }
  // An index of at least twice the capacity, so it never fills.
  void buildIndex() {
    uint32_t size = 64;
    while (size < 2u * static_cast<uint32_t>(capacity)) size *= 2;
    if (index != inlineIndex) PoolDeleteArray(index);
    index = size <= kInlineIndex ? inlineIndex : PoolNewArray<int32_t>(size);
    if (index == nullptr) {
      // Membership falls back to the scan.
      indexMask = 0;
      return;
    }
    indexMask = size - 1;
    for (uint32_t i = 0; i < size; ++i) index[i] = -1;
    for (int32_t i = 0; i < count; ++i) addToIndex(i);
  }
  void addToIndex(int32_t at) {
    uint32_t slot = Hash(values[at]) & indexMask;
    while (index[slot] >= 0) slot = (slot + 1) & indexMask;
    index[slot] = at;
  }

  int32_t buckets;
  int32_t count = 0;
  int32_t capacity = kInlineValues;
  int32_t* values = inlineValues;
  int32_t* index = nullptr;  // owned; -1 marks a free slot
  uint32_t indexMask = 0;
  bool error = false;
  int32_t inlineValues[kInlineValues];
  int32_t inlineIndex[kInlineIndex];
};
