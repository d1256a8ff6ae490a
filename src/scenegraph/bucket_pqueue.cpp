#include "scenegraph/bucket_pqueue.h"

#include <cstring>
#include <new>

namespace {

float KeyOf(const QVSG_LISTNODE* node) {
  float key;
  std::memcpy(&key, node->element, sizeof key);
  return key;
}

}  // namespace

QVSG_BUCKET_PQUEUE::~QVSG_BUCKET_PQUEUE() = default;

bool QVSG_BUCKET_PQUEUE::init() {
  for (KeyIndex& index : firstOfKey) index.clear();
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
    // The new entry goes before the first entry whose key is not greater:
    // the first node of the greatest key <= cost, or the end of the bucket.
    KeyIndex& index = firstOfKey[bucketIndex(list)];
    const KeyIndex::iterator place = index.lower_bound(cost);
    node = list->insertBefore(key, edge, place != index.end() ? place->second : list->getTail());
    if (node == nullptr) {
      PoolRelease(key);
      return false;
    }
    try {
      index[cost] = node;  // now the newest, so the first, of its key
    } catch (const std::bad_alloc&) {
      list->remove(node);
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
  if (handle->list != nullptr && handle->node != nullptr) {
    const int32_t bucket = bucketIndex(handle->list);
    if (bucket >= 0) {
      // A key's first node hands its place to the next node of the same key.
      const float key = KeyOf(handle->node);
      KeyIndex& index = firstOfKey[bucket];
      const KeyIndex::iterator entry = index.find(key);
      if (entry != index.end() && entry->second == handle->node) {
        QVSG_LISTNODE* next = handle->node->next;
        if (next != handle->list->getTail() && KeyOf(next) == key) {
          entry->second = next;
        } else {
          index.erase(entry);
        }
      }
    }
    handle->list->remove(handle->node);
  }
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

int32_t QVSG_BUCKET_PQUEUE::bucketIndex(const QVSG_LIST* list) const {
  if (list == &side || buckets.getBucketCount() <= 0) return -1;
  return static_cast<int32_t>(list - buckets.getBucket(0));
}
