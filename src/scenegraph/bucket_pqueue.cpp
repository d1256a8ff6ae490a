/*
 * Keeps the queued edges in one growable array as a 4-ary heap, while a waiting edge is just a
 * count and a mark in its caller's handle. Each move of an entry goes through place(), which
 * writes the new index back into the handle; that is how remove and reinsert reach an entry
 * without a search. The heap stores the handle's address, so a handle must stay where it is while
 * its edge is queued.
 */
#include "scenegraph/bucket_pqueue.h"

#include <cstring>

QVSG_BUCKET_PQUEUE::~QVSG_BUCKET_PQUEUE() { PoolDeleteArray(entries); }

bool QVSG_BUCKET_PQUEUE::init() {
  count = 0;
  waitingCount = 0;
  nextNumber = 0;
  return true;
}

bool QVSG_BUCKET_PQUEUE::grow() {
  const int32_t wanted = capacity > 0 ? 2 * capacity : 1024;
  if (wanted <= capacity) return false;
  Entry* larger = PoolNewArray<Entry>(static_cast<size_t>(wanted));
  if (larger == nullptr) return false;
  // Handles hold indexes, not addresses, so they stay right when the entries move to the larger
  // array.
  if (count > 0) std::memcpy(larger, entries, static_cast<size_t>(count) * sizeof(Entry));
  PoolDeleteArray(entries);
  entries = larger;
  capacity = wanted;
  return true;
}

bool QVSG_BUCKET_PQUEUE::insert(QVSG_PQUEUE_HANDLE* handle, int mode, int32_t edge, float cost) {
  handle->place = QVSG_PQUEUE_HANDLE::kNone;
  if (mode != kQueued) {
    handle->place = QVSG_PQUEUE_HANDLE::kWaiting;
    ++waitingCount;
    return true;
  }
  if (count == capacity && !grow()) return false;
  const Entry entry{cost, edge, nextNumber++, handle};
  siftUp(count++, entry);
  return true;
}

void QVSG_BUCKET_PQUEUE::remove(QVSG_PQUEUE_HANDLE* handle) {
  const int32_t at = handle->place;
  handle->place = QVSG_PQUEUE_HANDLE::kNone;
  if (at == QVSG_PQUEUE_HANDLE::kWaiting) {
    --waitingCount;
    return;
  }
  if (at < 0 || at >= count) return;
  // count drops first, so that siftDown no longer sees the vacated last slot as a child.
  const Entry last = entries[--count];
  if (at == count) return;
  // The last entry fills the hole, moving whichever way its key says.
  if (at > 0 && Before(last, entries[Parent(at)])) {
    siftUp(at, last);
  } else {
    siftDown(at, last);
  }
}

bool QVSG_BUCKET_PQUEUE::reinsert(QVSG_PQUEUE_HANDLE* handle, int mode, int32_t edge, float cost) {
  const int32_t at = handle->place;
  if (mode != kQueued || at < 0 || at >= count) {
    remove(handle);
    return insert(handle, mode, edge, cost);
  }
  const Entry entry{cost, edge, nextNumber++, handle};
  if (at > 0 && Before(entry, entries[Parent(at)])) {
    siftUp(at, entry);
  } else if (entry.key == entries[at].key) {
    // The same key with a newer number still comes before every child.
    place(at, entry);
  } else {
    siftDown(at, entry);
  }
  return true;
}

// Treats `at` as a hole: parents that come after the entry slide down into it, and the entry is
// written once at the end.
void QVSG_BUCKET_PQUEUE::siftUp(int32_t at, Entry entry) {
  while (at > 0) {
    const int32_t parent = Parent(at);
    if (!Before(entry, entries[parent])) break;
    place(at, entries[parent]);
    at = parent;
  }
  place(at, entry);
}

void QVSG_BUCKET_PQUEUE::siftDown(int32_t at, Entry entry) {
  for (;;) {
    // The children of 2 are 9 to 12, and Parent gives (9 - 1) / 4 = (12 - 1) / 4 = 2 for them.
    const int32_t first = kArity * at + 1;
    if (first >= count) break;
    const int32_t end = first + kArity < count ? first + kArity : count;
    int32_t child = first;
    for (int32_t other = first + 1; other < end; ++other) {
      if (Before(entries[other], entries[child])) child = other;
    }
    if (!Before(entries[child], entry)) break;
    place(at, entries[child]);
    at = child;
  }
  place(at, entry);
}
