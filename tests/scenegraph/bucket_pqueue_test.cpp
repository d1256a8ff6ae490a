// The edge queue of the progressive-mesh build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "scenegraph/bucket_list.h"
#include "scenegraph/bucket_pqueue.h"

namespace {

TEST(BucketPqueueTest, TopIsTheGreatestKeyAndTheNewestOfEquals) {
  QVSG_BUCKET_PQUEUE queue;
  ASSERT_TRUE(queue.init());
  QVSG_PQUEUE_HANDLE h[8];
  const float costs[8] = {-0.5f, -3.0f, -1e-7f, -0.5f, -40.0f, 0.0f, -1e-7f, -FLT_MAX};
  for (int32_t e = 0; e < 8; ++e) ASSERT_TRUE(queue.insert(&h[e], QVSG_BUCKET_PQUEUE::kQueued, e, costs[e]));
  EXPECT_EQ(queue.getQueuedCount(), 8);
  // 0 first, then the newer of the two -1e-7, and so on down to -FLT_MAX.
  const int32_t order[8] = {5, 6, 2, 3, 0, 1, 4, 7};
  for (int32_t expected : order) {
    ASSERT_EQ(queue.top(), expected);
    EXPECT_TRUE(h[expected].queued());
    queue.remove(&h[expected]);
    EXPECT_TRUE(h[expected].empty());
  }
  EXPECT_EQ(queue.top(), -1);
  EXPECT_EQ(queue.getQueuedCount(), 0);
}

TEST(BucketPqueueTest, ZeroAndMinusZeroAreEqualKeys) {
  QVSG_BUCKET_PQUEUE queue;
  ASSERT_TRUE(queue.init());
  QVSG_PQUEUE_HANDLE h[3];
  ASSERT_TRUE(queue.insert(&h[0], QVSG_BUCKET_PQUEUE::kQueued, 0, 0.0f));
  ASSERT_TRUE(queue.insert(&h[1], QVSG_BUCKET_PQUEUE::kQueued, 1, -0.0f));
  ASSERT_TRUE(queue.insert(&h[2], QVSG_BUCKET_PQUEUE::kQueued, 2, -1e-30f));
  EXPECT_EQ(queue.top(), 1);
  queue.remove(&h[1]);
  EXPECT_EQ(queue.top(), 0);
  queue.remove(&h[0]);
  EXPECT_EQ(queue.top(), 2);
}

TEST(BucketPqueueTest, WaitingEdgesAreNeverOnTop) {
  QVSG_BUCKET_PQUEUE queue;
  ASSERT_TRUE(queue.init());
  QVSG_PQUEUE_HANDLE waiting;
  QVSG_PQUEUE_HANDLE queued;
  ASSERT_TRUE(queue.insert(&waiting, QVSG_BUCKET_PQUEUE::kWaiting, 3, 0.0f));
  EXPECT_EQ(queue.top(), -1);
  EXPECT_TRUE(waiting.waiting());
  EXPECT_EQ(queue.getWaitingCount(), 1);
  ASSERT_TRUE(queue.insert(&queued, QVSG_BUCKET_PQUEUE::kQueued, 9, -2.0f));
  EXPECT_EQ(queue.top(), 9);
  queue.remove(&waiting);
  EXPECT_EQ(queue.getWaitingCount(), 0);
  EXPECT_TRUE(waiting.empty());
  queue.remove(&waiting);  // an empty handle: nothing
  EXPECT_EQ(queue.top(), 9);
  EXPECT_EQ(queue.getQueuedCount(), 1);
}

TEST(BucketPqueueTest, ReinsertedEdgeIsTheNewestOfItsKey) {
  QVSG_BUCKET_PQUEUE queue;
  ASSERT_TRUE(queue.init());
  QVSG_PQUEUE_HANDLE h[3];
  for (int32_t e = 0; e < 3; ++e) ASSERT_TRUE(queue.insert(&h[e], QVSG_BUCKET_PQUEUE::kQueued, e, -1.0f));
  EXPECT_EQ(queue.top(), 2);
  queue.remove(&h[0]);
  ASSERT_TRUE(queue.insert(&h[0], QVSG_BUCKET_PQUEUE::kQueued, 0, -1.0f));
  EXPECT_EQ(queue.top(), 0);
  // Moved to the side list and back: newest again.
  queue.remove(&h[1]);
  ASSERT_TRUE(queue.insert(&h[1], QVSG_BUCKET_PQUEUE::kWaiting, 1, -1.0f));
  EXPECT_EQ(queue.top(), 0);
  queue.remove(&h[1]);
  ASSERT_TRUE(queue.insert(&h[1], QVSG_BUCKET_PQUEUE::kQueued, 1, -1.0f));
  EXPECT_EQ(queue.top(), 1);
}

// Many inserts, reinserts and removals, with long runs of equal keys and keys in many
// of the build's 50 cost buckets (geometric from -5 to -1e-5): draining the
// queue must give the order of the bucket lists, bucket by bucket from the
// last, each in descending key order and newest first among equal keys.
TEST(BucketPqueueTest, ManyEqualKeysComeOutInTheBucketOrder) {
  QVSG_BUCKET_PQUEUE queue;
  ASSERT_TRUE(queue.init());
  QVSG_BUCKET_LIST buckets;
  ASSERT_TRUE(buckets.init(50, QVSG_BUCKET_LIST::kGeometricSpacing, -5.0f, -1e-5f));
  const float keys[] = {-1e-7f, 0.0f, -0.0f, -2e-6f, -0.25f, -0.5f, -7.0f, -1e-5f, -4.9f, -FLT_MAX};
  constexpr int32_t kKeys = static_cast<int32_t>(sizeof keys / sizeof keys[0]);
  constexpr int32_t kEdges = 600;
  std::vector<QVSG_PQUEUE_HANDLE> handles(kEdges);
  std::vector<int64_t> insertedAt(kEdges, -1);
  std::vector<float> keyOf(kEdges, 0.0f);
  uint32_t state = 12345;
  auto next = [&state] { return state = state * 1103515245u + 12345u; };
  for (int64_t step = 0; step < 5000; ++step) {
    const int32_t edge = static_cast<int32_t>((next() >> 8) % kEdges);
    const uint32_t choice = (next() >> 12) % 6;
    if (insertedAt[edge] >= 0 && choice < 2) {
      queue.remove(&handles[edge]);
      insertedAt[edge] = -1;
    } else {
      // A new entry, or a queued one again with a new key (reinsert: as
      // remove and insert).
      keyOf[edge] = (next() >> 10) % 4 == 0 ? -static_cast<float>((next() >> 8) % 1000) / 100.0f
                                             : keys[(next() >> 10) % kKeys];
      if (insertedAt[edge] >= 0) {
        ASSERT_TRUE(queue.reinsert(&handles[edge], QVSG_BUCKET_PQUEUE::kQueued, edge, keyOf[edge]));
      } else {
        ASSERT_TRUE(queue.insert(&handles[edge], QVSG_BUCKET_PQUEUE::kQueued, edge, keyOf[edge]));
      }
      insertedAt[edge] = step;
    }
  }
  std::vector<int32_t> live;
  for (int32_t edge = 0; edge < kEdges; ++edge) {
    if (insertedAt[edge] >= 0) live.push_back(edge);
  }
  ASSERT_EQ(queue.getQueuedCount(), static_cast<int32_t>(live.size()));
  auto bucketOf = [&](int32_t edge) {
    const QVSG_LIST* list = buckets.findBucket(keyOf[edge]);
    return static_cast<int32_t>(list - buckets.getBucket(0));
  };
  // The walk order: last bucket first; in a bucket, greater keys first and
  // the newest of equal keys first.
  std::vector<int32_t> expected = live;
  std::sort(expected.begin(), expected.end(), [&](int32_t x, int32_t y) {
    if (bucketOf(x) != bucketOf(y)) return bucketOf(x) > bucketOf(y);
    if (keyOf[x] != keyOf[y]) return keyOf[x] > keyOf[y];
    return insertedAt[x] > insertedAt[y];
  });
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(queue.top(), expected[i]) << "entry " << i;
    queue.remove(&handles[expected[i]]);
  }
  EXPECT_EQ(queue.top(), -1);
}

}  // namespace
