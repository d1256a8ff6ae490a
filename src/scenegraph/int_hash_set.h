// A set of ints over the chained hash map, hashed by the int itself (taken as
// unsigned modulo the bucket count). Iteration runs bucket by bucket and,
// within a chain, newest first, so that an order that depends on it is the
// same on every run. Used by the mesh simplification and the progressive
// meshes.
#pragma once

#include <cstdint>

#include "scenegraph/hash_map.h"

class QVSG_INTSET {
 public:
  explicit QVSG_INTSET(int32_t bucketCount) {
    map.init(bucketCount, &Hash, &Equal, 0, 1, 1);
  }
  QVSG_INTSET(const QVSG_INTSET&) = delete;
  QVSG_INTSET& operator=(const QVSG_INTSET&) = delete;

  // True when the value was not in the set yet.
  bool insert(int32_t value) {
    const int32_t before = map.getEntryCount();
    map.insert(Key(value), nullptr);
    return map.getEntryCount() != before;
  }
  bool contains(int32_t value) const { return map.find(Key(value)) != nullptr; }
  int32_t getCount() const { return map.getEntryCount(); }
  // True after an allocation failure.
  bool failed() const { return map.getError() != 0; }

  template <typename Visit>
  void forEach(Visit visit) const {
    for (QVSG_HASH_ITERATOR it = map.first(); it.entry != nullptr; it = map.next(it)) {
      visit(Value(it.entry->pair.key));
    }
  }

 private:
  static void* Key(int32_t value) { return reinterpret_cast<void*>(static_cast<intptr_t>(value)); }
  static int32_t Value(const void* key) {
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(key));
  }
  static uint32_t Hash(const void* key) { return static_cast<uint32_t>(Value(key)); }
  static int Equal(const void* a, const void* b) { return Value(a) == Value(b) ? 0 : 1; }

  QVSG_HASH_MAP map;
};
