// The priority queue of the progressive-mesh build: edges ordered by their
// collapse cost in 50 buckets over geometric cost ranges from -5 to -1e-5,
// each bucket a list in descending order of its float keys, and a side list
// of the edges that may not collapse now.
//
// top yields the edge with the greatest key (the cheapest collapse: costs
// are minus the error), ties going to the latest insertion; edges in the
// side list are never returned. Every inserted edge gets a handle through
// which it is removed without a search.
//
// Each bucket also keeps an index from every key it holds to the first node
// with that key, so that an insertion finds its place in logarithmic time
// instead of walking a bucket that may hold most of the edges; the order of
// the lists is exactly the one a walk would give. Keys must therefore be
// numbers, never NaN (the build queues a cost that is no number as -FLT_MAX).
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "foundation/small_block_pool.h"
#include "scenegraph/bucket_list.h"
#include "scenegraph/sg_list.h"

struct QVSG_PQUEUE_HANDLE {
  QVSG_LIST* list = nullptr;  // null: not in the queue
  QVSG_LISTNODE* node = nullptr;
};

class QVSG_BUCKET_PQUEUE : public PoolObject {
 public:
  static constexpr int32_t kBucketCount = 50;
  static constexpr float kLowestBound = -5.0f;
  static constexpr float kHighestBound = -1e-5f;
  // Insertion modes.
  static constexpr int kQueued = 0;
  static constexpr int kWaiting = 1;

  QVSG_BUCKET_PQUEUE() = default;
  ~QVSG_BUCKET_PQUEUE();
  QVSG_BUCKET_PQUEUE(const QVSG_BUCKET_PQUEUE&) = delete;
  QVSG_BUCKET_PQUEUE& operator=(const QVSG_BUCKET_PQUEUE&) = delete;

  // Makes the buckets and the empty side list; false when memory is short.
  bool init();
  // Mode kQueued: into the bucket of the cost, before the first entry whose
  // key is not greater; kWaiting: appended to the side list. False when
  // memory is short (the handle is then empty).
  bool insert(QVSG_PQUEUE_HANDLE* handle, int mode, int32_t edge, float cost);
  // Unlinks the entry (nothing for an empty handle) and empties the handle.
  void remove(QVSG_PQUEUE_HANDLE* handle);
  // The edge of the first entry of the last non-empty bucket, -1 when every
  // bucket is empty.
  int32_t top() const;

  const QVSG_BUCKET_LIST& getBuckets() const { return buckets; }
  const QVSG_LIST& getSideList() const { return side; }

 private:
  // Per bucket: key -> the first node (newest of its key) in list order,
  // keys descending like the list.
  using KeyIndex = std::map<float, QVSG_LISTNODE*, std::greater<float>>;

  int32_t bucketIndex(const QVSG_LIST* list) const;

  QVSG_BUCKET_LIST buckets;
  QVSG_LIST side;
  KeyIndex firstOfKey[kBucketCount];
};
