// The priority queue of the progressive-mesh build: the edges that may
// collapse now, ordered by their collapse cost, and a side list of the
// edges that may not.
//
// top yields the edge with the greatest key (the cheapest collapse: costs
// are minus the error), ties going to the latest insertion; edges in the
// side list are never returned. Every inserted edge gets a handle through
// which it is removed without a search.
//
// The queued edges form an indexed 4-ary heap keyed on (cost, insertion
// number): every queued insertion draws the next number, and of two entries
// the one with the greater cost, or with equal costs the greater number,
// comes first. That is exactly the order of 50 buckets over geometric cost
// ranges from -5 to -1e-5, each a list in descending order of its keys with
// a new entry placed before the first one whose key is not greater (the
// bucket of a key never decreases as the key grows), without a list walk or
// an allocation per insertion. Keys must be numbers, never NaN (the build
// queues a cost that is no number as -FLT_MAX); 0 and -0 are equal keys.
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"

struct QVSG_PQUEUE_HANDLE {
  static constexpr int32_t kNone = -1;     // not in the queue
  static constexpr int32_t kWaiting = -2;  // in the side list
  int32_t place = kNone;  // the entry's place in the heap, or kNone, kWaiting

  bool queued() const { return place >= 0; }
  bool waiting() const { return place == kWaiting; }
  bool empty() const { return place == kNone; }
};

class QVSG_BUCKET_PQUEUE : public PoolObject {
 public:
  // Insertion modes.
  static constexpr int kQueued = 0;
  static constexpr int kWaiting = 1;

  QVSG_BUCKET_PQUEUE() = default;
  ~QVSG_BUCKET_PQUEUE();
  QVSG_BUCKET_PQUEUE(const QVSG_BUCKET_PQUEUE&) = delete;
  QVSG_BUCKET_PQUEUE& operator=(const QVSG_BUCKET_PQUEUE&) = delete;

  // Empties the queue and the side list; false when memory is short.
  bool init();
  // Mode kQueued: into the heap with the cost and the next insertion number;
  // kWaiting: into the side list. False when memory is short (the handle is
  // then empty). The handle must be empty or belong to this queue's entries.
  bool insert(QVSG_PQUEUE_HANDLE* handle, int mode, int32_t edge, float cost);
  // Takes the entry out (nothing for an empty handle) and empties the handle.
  void remove(QVSG_PQUEUE_HANDLE* handle);
  // remove, then insert: a queued entry that stays queued keeps its place in
  // the heap's array and moves from there to where its new key and number
  // put it.
  bool reinsert(QVSG_PQUEUE_HANDLE* handle, int mode, int32_t edge, float cost);
  // The edge of the greatest key, the newest of equal keys; -1 when nothing
  // is queued.
  int32_t top() const { return count > 0 ? entries[0].edge : -1; }

  int32_t getQueuedCount() const { return count; }
  int32_t getWaitingCount() const { return waitingCount; }

 private:
  struct Entry {
    float key;
    int32_t edge;
    uint64_t number;  // insertion number: greater is newer
    QVSG_PQUEUE_HANDLE* handle;
  };

  static constexpr int32_t kArity = 4;
  static int32_t Parent(int32_t at) { return (at - 1) / kArity; }
  // True when x comes before y.
  static bool Before(const Entry& x, const Entry& y) {
    return x.key > y.key || (x.key == y.key && x.number > y.number);
  }
  bool grow();
  void place(int32_t at, const Entry& entry) {
    entries[at] = entry;
    entry.handle->place = at;
  }
  // Moves the entry at `at` up or down to its place.
  void siftUp(int32_t at, Entry entry);
  void siftDown(int32_t at, Entry entry);

  Entry* entries = nullptr;  // owned, `capacity` long, the heap in its first `count`
  int32_t count = 0;
  int32_t capacity = 0;
  int32_t waitingCount = 0;
  uint64_t nextNumber = 0;
};
