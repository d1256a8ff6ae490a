// The edge queue of the progressive-mesh build.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "scenegraph/bucket_pqueue.h"

namespace {

TEST(BucketPqueueTest, BucketsSpanMinusFiveToMinusOneHundredThousandth) {
  QVSG_BUCKET_PQUEUE queue;
  ASSERT_TRUE(queue.init());
  const QVSG_BUCKET_LIST& buckets = queue.getBuckets();
  ASSERT_EQ(buckets.getBucketCount(), 50);
  EXPECT_EQ(buckets.getBounds(0).low, -5.0f);
  EXPECT_EQ(buckets.getBounds(49).high, -1e-5f);
  const double ratio = std::pow(2e-6, 1.0 / 49);
  EXPECT_NEAR(buckets.getBounds(1).low, -5.0 * ratio, 1e-5);
}

TEST(BucketPqueueTest, TopIsTheGreatestKeyAndTheNewestOfEquals) {
  QVSG_BUCKET_PQUEUE queue;
  ASSERT_TRUE(queue.init());
  QVSG_PQUEUE_HANDLE h[8];
  const float costs[8] = {-0.5f, -3.0f, -1e-7f, -0.5f, -40.0f, 0.0f, -1e-7f, -FLT_MAX};
  for (int32_t e = 0; e < 8; ++e) ASSERT_TRUE(queue.insert(&h[e], QVSG_BUCKET_PQUEUE::kQueued, e, costs[e]));
  // Above -1e-5 all go to the last bucket: 0 first, then the newer -1e-7.
  EXPECT_EQ(h[5].list, queue.getBuckets().getBucket(49));
  EXPECT_EQ(h[4].list, queue.getBuckets().getBucket(0));
  EXPECT_EQ(h[7].list, queue.getBuckets().getBucket(0));
  const int32_t order[8] = {5, 6, 2, 3, 0, 1, 4, 7};
  for (int32_t expected : order) {
    ASSERT_EQ(queue.top(), expected);
    queue.remove(&h[expected]);
    EXPECT_EQ(h[expected].list, nullptr);
  }
  EXPECT_EQ(queue.top(), -1);
}

TEST(BucketPqueueTest, WaitingEdgesAreNeverOnTop) {
  QVSG_BUCKET_PQUEUE queue;
  ASSERT_TRUE(queue.init());
  QVSG_PQUEUE_HANDLE waiting;
  QVSG_PQUEUE_HANDLE queued;
  ASSERT_TRUE(queue.insert(&waiting, QVSG_BUCKET_PQUEUE::kWaiting, 3, 0.0f));
  EXPECT_EQ(queue.top(), -1);
  EXPECT_EQ(queue.getSideList().getCount(), 1);
  ASSERT_TRUE(queue.insert(&queued, QVSG_BUCKET_PQUEUE::kQueued, 9, -2.0f));
  EXPECT_EQ(queue.top(), 9);
  queue.remove(&waiting);
  EXPECT_EQ(queue.getSideList().getCount(), 0);
  queue.remove(&waiting);  // an empty handle: nothing
  EXPECT_EQ(queue.top(), 9);
}

// Many inserts and removals with few distinct keys (long runs of equal keys
// in one bucket): every bucket must read exactly as if each entry had been
// placed by walking its list, the order a list of (insertion, key) pairs
// sorted by key descending and newest first gives.
TEST(BucketPqueueTest, ManyEqualKeysKeepTheWalkOrder) {
  QVSG_BUCKET_PQUEUE queue;
  ASSERT_TRUE(queue.init());
  const float keys[] = {-1e-7f, 0.0f, -0.0f, -2e-6f, -0.25f, -0.5f, -7.0f};
  constexpr int32_t kEdges = 600;
  std::vector<QVSG_PQUEUE_HANDLE> handles(kEdges);
  std::vector<int64_t> insertedAt(kEdges, -1);
  std::vector<float> keyOf(kEdges, 0.0f);
  uint32_t state = 12345;
  auto next = [&state] { return state = state * 1103515245u + 12345u; };
  for (int64_t step = 0; step < 5000; ++step) {
    const int32_t edge = static_cast<int32_t>((next() >> 8) % kEdges);
    if (insertedAt[edge] >= 0 && (next() >> 12) % 3 == 0) {
      queue.remove(&handles[edge]);
      insertedAt[edge] = -1;
    } else if (insertedAt[edge] < 0) {
      keyOf[edge] = keys[(next() >> 10) % 7];
      ASSERT_TRUE(queue.insert(&handles[edge], QVSG_BUCKET_PQUEUE::kQueued, edge, keyOf[edge]));
      insertedAt[edge] = step;
    }
  }
  const QVSG_BUCKET_LIST& buckets = queue.getBuckets();
  int32_t seen = 0;
  for (int32_t b = 0; b < buckets.getBucketCount(); ++b) {
    const QVSG_LIST* list = buckets.getBucket(b);
    const QVSG_LISTNODE* previous = nullptr;
    for (const QVSG_LISTNODE* n = list->first(); n != list->getTail(); n = n->next, ++seen) {
      const int32_t edge = n->value;
      ASSERT_GE(insertedAt[edge], 0);
      EXPECT_EQ(handles[edge].node, n);
      if (previous != nullptr) {
        const int32_t before = previous->value;
        EXPECT_TRUE(keyOf[before] > keyOf[edge] ||
                    (keyOf[before] == keyOf[edge] && insertedAt[before] > insertedAt[edge]))
            << "bucket " << b << ": edge " << before << " before " << edge;
      }
      previous = n;
    }
  }
  int32_t live = 0;
  for (const int64_t at : insertedAt) live += at >= 0 ? 1 : 0;
  EXPECT_EQ(seen, live);
}

}  // namespace
