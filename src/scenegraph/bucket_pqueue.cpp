#include "scenegraph/bucket_pqueue.h"

#include <cstring>

QVSG_BUCKET_PQUEUE::~QVSG_BUCKET_PQUEUE() = default;

bool QVSG_BUCKET_PQUEUE::init() {
  side.init(QVSG_LIST::kArrival, nullptr, 0, nullptr);
  return buckets.init(kBucketCount, QVSG_BUCKET_LIST::kGeometricSpacing, kLowestBound,
                      kHighestBound) &&
         side.getError() == 0;
}

bool QVSG_BUCKET_PQUEUE::insert(QVSG_PQUEUE_HANDLE* handle, int mode, int32_t edge, float cost) {
  handle->list = nullptr;
  handle->node = nullptr;
  QVSG_LIST* list = nullptr;
  QVSG_LISTNODE* node = nullptr;
  if (mode == kQueued) {
    list = buckets.findBucket(cost);
    if (list == nullptr) return false;
    float* key = static_cast<float*>(PoolAllocate(sizeof(float)));
    if (key == nullptr) return false;
    std::memcpy(key, &cost, sizeof cost);
    node = list->insert(key, edge);
    if (node == nullptr) {
      PoolRelease(key);
      return false;
    }
  } else {
    list = &side;
    node = side.append(nullptr, edge);
    if (node == nullptr) return false;
  }
  handle->list = list;
  handle->node = node;
  return true;
}

void QVSG_BUCKET_PQUEUE::remove(QVSG_PQUEUE_HANDLE* handle) {
  if (handle->list != nullptr && handle->node != nullptr) handle->list->remove(handle->node);
  handle->list = nullptr;
  handle->node = nullptr;
}

int32_t QVSG_BUCKET_PQUEUE::top() const {
  for (int32_t i = buckets.getBucketCount() - 1; i >= 0; --i) {
    const QVSG_LIST* list = buckets.getBucket(i);
    if (list->getCount() > 0) return list->first()->value;
  }
  return -1;
}
