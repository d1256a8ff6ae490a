/*
 * Checks the basic containers of the scene graph: a vector of fixed-size elements, a linked list,
 * a chained hash map and a set of lists split by key range. Each has to be set up with init before
 * use; the first three take their callbacks there, and the list and the map their ownership flags
 * too. A comparison callback returns 0 for equal. Elements on the stack go into lists that do not
 * own them, while owned elements come from the pool so that the container can release them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "scenegraph/bucket_list.h"
#include "scenegraph/hash_map.h"
#include "scenegraph/sg_list.h"
#include "scenegraph/sg_vector.h"

namespace {

// Looks at the first 4 bytes only, so it serves plain integers as well as Element, whose key comes
// first. It tells equal from unequal but gives no order.
int EqualFirstWord(const void* a, const void* b) {
  int32_t x;
  int32_t y;
  std::memcpy(&x, a, 4);
  std::memcpy(&y, b, 4);
  return x == y ? 0 : 1;
}

struct Element {
  int32_t key;
  int32_t payload;
  int32_t spare;
};

TEST(SceneVectorTest, GrowsToFourThenDoubles) {
  QVSG_VECTOR v;
  // A capacity of 0 makes init return 0, where the capacity of 8 in the next test returns 1. The
  // vector can be used all the same.
  EXPECT_EQ(v.init(0, 12, &EqualFirstWord), 0);
  EXPECT_EQ(v.getCapacity(), 0);
  const Element e{1, 2, 3};
  v.append(&e);
  EXPECT_EQ(v.getCapacity(), 4);
  // The fifth element no longer fits into 4 places, so the capacity doubles to 8.
  for (int i = 0; i < 4; ++i) v.append(&e);
  EXPECT_EQ(v.getCapacity(), 8);
  EXPECT_EQ(v.getCount(), 5);
  EXPECT_EQ(static_cast<Element*>(v.get(4))->payload, 2);
}

TEST(SceneVectorTest, SetCapacityKeepsTheLeadingElements) {
  QVSG_VECTOR v;
  ASSERT_EQ(v.init(8, 4, &EqualFirstWord), 1);
  for (int32_t i = 10; i < 15; ++i) v.append(&i);
  // Shrinking below the count drops elements from the end: of 10 to 14, just 10 and 11 stay.
  EXPECT_EQ(v.setCapacity(2), 1);
  EXPECT_EQ(v.getCount(), 2);
  EXPECT_EQ(*static_cast<int32_t*>(v.get(1)), 11);
  // A capacity of 0 empties the vector and still counts as success; resize can grow it again from
  // there.
  EXPECT_EQ(v.setCapacity(0), 1);
  EXPECT_EQ(v.getCount(), 0);
  v.resize(6);
  EXPECT_EQ(v.getCount(), 6);
  EXPECT_GE(v.getCapacity(), 6);
}

TEST(SceneVectorTest, RemoveAllKeepsTheOrderOfTheRest) {
  QVSG_VECTOR v;
  v.init(4, 4, &EqualFirstWord);
  // The vector copies the bytes of the element, so the address of the loop variable can be passed
  // each time.
  for (int32_t value : {1, 2, 1, 3}) v.append(&value);
  const int32_t one = 1;
  EXPECT_EQ(v.removeAll(&one), 2);
  ASSERT_EQ(v.getCount(), 2);
  EXPECT_EQ(*static_cast<int32_t*>(v.get(0)), 2);
  EXPECT_EQ(*static_cast<int32_t*>(v.get(1)), 3);
}

// Negative when the first value is smaller. The ordered list puts greater elements in front, so it
// holds 3, 5, 3 as 5, 3, 3.
int CompareFloats(const void* a, const void* b) {
  const float x = *static_cast<const float*>(a);
  const float y = *static_cast<const float*>(b);
  return x < y ? -1 : (x == y ? 0 : 1);
}

std::vector<const void*> Elements(const QVSG_LIST& list) {
  std::vector<const void*> out;
  // The tail is a marker behind the last element, so it ends the walk and its element is not read.
  for (QVSG_LISTNODE* n = list.first(); n != list.getTail(); n = n->next) out.push_back(n->element);
  return out;
}

TEST(SceneListTest, OrderedInsertPutsNewElementsBeforeEqualOnes) {
  float three = 3, five = 5, threeAgain = 3;
  QVSG_LIST list;
  list.init(QVSG_LIST::kOrdered, &CompareFloats, 0, nullptr);
  list.insert(&three, 0);
  list.insert(&five, 0);
  list.insert(&threeAgain, 0);
  EXPECT_EQ(Elements(list), (std::vector<const void*>{&five, &threeAgain, &three}));
  EXPECT_EQ(list.getCount(), 3);
}

TEST(SceneListTest, ArrivalOrderAppendPrependAndRemove) {
  int a = 1, b = 2, c = 3;
  QVSG_LIST list;
  list.init(QVSG_LIST::kArrival, nullptr, 0, nullptr);
  list.insert(&b, 20);
  list.append(&c, 30);
  QVSG_LISTNODE* first = list.prepend(&a, 10);
  EXPECT_EQ(Elements(list), (std::vector<const void*>{&a, &b, &c}));
  // The node after the removed one is returned, which lets a loop go on although its current node
  // is gone.
  QVSG_LISTNODE* after = list.remove(first);
  EXPECT_EQ(after->element, &b);
  EXPECT_EQ(after->value, 20);
  EXPECT_EQ(list.getCount(), 2);
}

int g_destroyed = 0;
// With a callback the list leaves the release to it, so the element must go back to the pool here.
void CountDestroy(void* element) {
  ++g_destroyed;
  PoolRelease(element);
}

TEST(SceneListTest, OwnedElementsAreDestroyedOnRemoveAndClear) {
  g_destroyed = 0;
  QVSG_LIST list;
  list.init(QVSG_LIST::kArrival, nullptr, 1, &CountDestroy);
  for (int i = 0; i < 3; ++i) list.append(PoolAllocate(16), i);
  list.remove(list.first());
  EXPECT_EQ(g_destroyed, 1);
  list.clear();
  EXPECT_EQ(g_destroyed, 3);
  // Without a callback owned elements go back to the pool (no leak under ASan).
  QVSG_LIST plain;
  plain.init(QVSG_LIST::kArrival, nullptr, 1, nullptr);
  plain.append(PoolAllocate(200), 0);
}

// The pointer value itself is the key and is not dereferenced, so the small numbers made by Word
// can serve as keys.
uint32_t HashInt(const void* key) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key)); }
int EqualInt(const void* a, const void* b) { return a == b ? 0 : 1; }
void* Word(uintptr_t value) { return reinterpret_cast<void*>(value); }

TEST(SceneHashMapTest, DuplicateKeysFollowTheMode) {
  QVSG_HASH_MAP unique;
  // The fourth argument permits duplicate keys when it is 1. The last two, when 1, keep the map
  // from releasing keys and values, which are plain numbers here and not pool memory.
  unique.init(7, &HashInt, &EqualInt, 0, 1, 1);
  QVSG_HASH_PAIR* first = unique.insert(Word(9), Word(100));
  EXPECT_EQ(unique.insert(Word(9), Word(200)), first);
  EXPECT_EQ(first->value, Word(100));
  EXPECT_EQ(unique.getEntryCount(), 1);

  QVSG_HASH_MAP multi;
  multi.init(7, &HashInt, &EqualInt, 1, 1, 1);
  multi.insert(Word(9), Word(100));
  multi.insert(Word(2), Word(50));  // same chain, at its head
  multi.insert(Word(9), Word(200));
  EXPECT_EQ(multi.getEntryCount(), 3);
  std::vector<uintptr_t> values;
  for (QVSG_HASH_ITERATOR it = multi.first(); it.entry != nullptr; it = multi.next(it)) {
    values.push_back(reinterpret_cast<uintptr_t>(it.entry->pair.value));
  }
  // Chain 2: key 2 (newest distinct key first), then key 9 and its duplicate.
  EXPECT_EQ(values, (std::vector<uintptr_t>{50, 100, 200}));
  EXPECT_EQ(multi.find(Word(9))->value, Word(100));
  // 16, 9 and 2 all leave 2 modulo 7, so this lookup walks a filled chain and has to fail on the
  // comparison.
  EXPECT_EQ(multi.find(Word(16)), nullptr);
}

TEST(SceneHashMapTest, IterationRunsBucketByBucket) {
  QVSG_HASH_MAP map;
  map.init(4, &HashInt, &EqualInt, 0, 1, 1);
  // Modulo 4 the keys fall into buckets 3, 1, 1 and 2. Key 5 came after key 1 and so heads their
  // chain.
  for (uintptr_t key : {3, 1, 5, 2}) map.insert(Word(key), Word(key * 10));
  std::vector<uintptr_t> keys;
  QVSG_HASH_ITERATOR it = map.first();
  for (; it.entry != nullptr; it = map.next(it)) {
    keys.push_back(reinterpret_cast<uintptr_t>(it.entry->pair.key));
  }
  EXPECT_EQ(keys, (std::vector<uintptr_t>{5, 1, 2, 3}));
  // At the end the entry is null and the bucket index equals the number of buckets.
  EXPECT_EQ(it.bucket, 4);
}

TEST(SceneHashMapTest, ClearReleasesOwnedKeysAndValues) {
  QVSG_HASH_MAP map;
  // The constant hash puts all five pairs into one chain, so clear has to release along the whole
  // chain and not just its head.
  map.init(3, [](const void*) { return 0u; }, [](const void* a, const void* b) { return a == b ? 0 : 1; },
           0, 0, 0);
  for (int i = 0; i < 5; ++i) map.insert(PoolAllocate(24), PoolAllocate(120));
  EXPECT_EQ(map.getEntryCount(), 5);
  map.clear();  // ASan reports a leak if anything stays
  EXPECT_EQ(map.getEntryCount(), 0);
}

TEST(SceneBucketListTest, EqualSpacing) {
  QVSG_BUCKET_LIST buckets;
  ASSERT_TRUE(buckets.init(3, QVSG_BUCKET_LIST::kEqualSpacing, 0.0f, 10.0f));
  // The step is (10 - 0) / (3 - 1) = 5, so the last bucket starts at the upper bound and has no
  // width. It still takes the keys above it.
  const float expected[3][2] = {{0, 5}, {5, 10}, {10, 10}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(buckets.getBounds(i).low, expected[i][0]);
    EXPECT_EQ(buckets.getBounds(i).high, expected[i][1]);
  }
  EXPECT_EQ(buckets.findBucket(12.0f), buckets.getBucket(2));
  EXPECT_EQ(buckets.findBucket(-1.0f), buckets.getBucket(0));
  // A key on a border belongs to the upper of the two buckets.
  EXPECT_EQ(buckets.findBucket(5.0f), buckets.getBucket(1));
  EXPECT_EQ(buckets.findBucket(4.99f), buckets.getBucket(0));
}

TEST(SceneBucketListTest, GeometricSpacingOverNegativeBounds) {
  QVSG_BUCKET_LIST buckets;
  ASSERT_TRUE(buckets.init(50, QVSG_BUCKET_LIST::kGeometricSpacing, -5.0f, -0.00001f));
  // Fifty buckets make 49 steps between the bounds, whose ratio is 0.000002. Its 49th root is
  // about 0.765, so the first bucket runs from -5 to about -3.83.
  const double factor = std::pow(0.000002, 1.0 / 49);
  EXPECT_EQ(buckets.getBounds(0).low, -5.0f);
  EXPECT_EQ(buckets.getBounds(49).high, -0.00001f);
  for (int i = 0; i < 49; ++i) {
    EXPECT_EQ(buckets.getBounds(i).high, buckets.getBounds(i + 1).low);
    EXPECT_NEAR(buckets.getBounds(i).high / buckets.getBounds(i).low, factor, 1e-5) << i;
  }
  EXPECT_NEAR(buckets.getBounds(49).low, -0.00001f, 1e-9);
}

TEST(SceneBucketListTest, BucketsAreOrderedOwningLists) {
  QVSG_BUCKET_LIST buckets;
  buckets.init(3, QVSG_BUCKET_LIST::kEqualSpacing, 0.0f, 1.0f);
  for (float key : {0.2f, 0.7f, 0.4f}) {
    // Taken from the pool because the bucket lists own their elements. The buckets start at 0, 0.5
    // and 1, so 0.2 and 0.4 share the first one.
    float* element = static_cast<float*>(PoolAllocate(sizeof(float)));
    *element = key;
    buckets.findBucket(key)->insert(element, 0);
  }
  QVSG_LIST* low = buckets.getBucket(0);
  ASSERT_EQ(low->getCount(), 2);
  EXPECT_EQ(*static_cast<float*>(low->first()->element), 0.4f);
  EXPECT_EQ(buckets.getBucket(1)->getCount(), 1);
}

}  // namespace
