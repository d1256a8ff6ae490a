// The int set of the simplification and the progressive meshes: it must
// iterate exactly as a chained hash map of ints with the same bucket count
// (bucket by bucket, newest first within a chain), whatever its size.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "scenegraph/hash_map.h"
#include "scenegraph/int_hash_set.h"

namespace {

void* KeyOf(int32_t value) { return reinterpret_cast<void*>(static_cast<intptr_t>(value)); }
int32_t ValueOf(const void* key) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(key)); }
uint32_t HashOf(const void* key) { return static_cast<uint32_t>(ValueOf(key)); }
int Equal(const void* a, const void* b) { return ValueOf(a) == ValueOf(b) ? 0 : 1; }

struct SetCase {
  int32_t buckets;
  int32_t inserts;  // values drawn, with repeats
  int32_t range;    // values in [-range / 8, range)
};

TEST(IntSetTest, IteratesAsTheChainedHashMap) {
  const SetCase cases[] = {
      {1, 30, 20},    {7, 5, 10},      {7, 60, 40},       {15, 20, 12},     {15, 200, 150},
      {15, 2000, 900}, {63, 100, 80},  {64, 300, 500},    {2047, 5000, 30000}, {3, 47, 1000},
      {15, 49, 1000}, {15, 25, 25},
  };
  uint32_t state = 99;
  auto next = [&state] { return state = state * 1664525u + 1013904223u; };
  for (const SetCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.buckets << " buckets, " << c.inserts << " inserts");
    QVSG_INTSET set(c.buckets);
    QVSG_HASH_MAP map;
    map.init(c.buckets, &HashOf, &Equal, 0, 1, 1);
    for (int32_t i = 0; i < c.inserts; ++i) {
      const int32_t value = static_cast<int32_t>((next() >> 8) % static_cast<uint32_t>(c.range + c.range / 8)) -
                            c.range / 8;
      const int32_t before = map.getEntryCount();
      map.insert(KeyOf(value), nullptr);
      const bool added = map.getEntryCount() != before;
      ASSERT_EQ(set.insert(value), added) << value;
      ASSERT_TRUE(set.contains(value));
    }
    EXPECT_FALSE(set.failed());
    ASSERT_EQ(set.getCount(), map.getEntryCount());
    std::vector<int32_t> expected;
    for (QVSG_HASH_ITERATOR it = map.first(); it.entry != nullptr; it = map.next(it)) {
      expected.push_back(ValueOf(it.entry->pair.key));
    }
    std::vector<int32_t> actual;
    set.forEach([&](int32_t value) { actual.push_back(value); });
    EXPECT_EQ(actual, expected);
    EXPECT_FALSE(set.contains(c.range + 1));
  }
}

}  // namespace
