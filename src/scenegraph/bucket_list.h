// An array of ordered lists indexed by float key ranges: the storage of the
// simplification's bucket priority queue. Bucket i holds the keys in
// [low_i, high_i); keys below the first bound go to the first bucket, keys
// beyond the last to the last. Each list is ordered by its elements' first
// float (descending) and owns its elements (see sg_list.h).
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"
#include "scenegraph/sg_list.h"

struct QVSG_BUCKET_BOUNDS {
  float low;
  float high;
};

class QVSG_BUCKET_LIST : public PoolObject {
 public:
  static constexpr int32_t kEqualSpacing = 0;
  static constexpr int32_t kGeometricSpacing = 1;

  QVSG_BUCKET_LIST() = default;
  virtual ~QVSG_BUCKET_LIST();
  QVSG_BUCKET_LIST(const QVSG_BUCKET_LIST&) = delete;
  QVSG_BUCKET_LIST& operator=(const QVSG_BUCKET_LIST&) = delete;

  // Makes bucketCount ordered lists and their bounds between low and high:
  // equal steps (spacing 0) or geometric ones (spacing 1; both bounds of one
  // sign); the last bucket ends at high inclusive. Another spacing leaves the
  // bounds at zero. Returns false when the lists cannot be allocated.
  bool init(int32_t bucketCount, int32_t spacing, float low, float high);
  QVSG_LIST* findBucket(float key) const;
  // List i; no bounds test.
  QVSG_LIST* getBucket(int32_t i) const { return &lists[i]; }
  int32_t getBucketCount() const { return bucketCount; }
  const QVSG_BUCKET_BOUNDS& getBounds(int32_t i) const { return bounds[i]; }

 private:
  void release();

  QVSG_LIST* lists = nullptr;  // owned
  int32_t bucketCount = 0;
  QVSG_BUCKET_BOUNDS* bounds = nullptr;  // owned
};
