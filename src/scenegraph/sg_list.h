// Doubly linked list between two sentinels, kept either in arrival order or
// ordered by a comparator. Elements are untyped pointers; each node carries
// a free int32 value for the caller. Allocation failures set `error`.
//
// Ordered mode: a new element goes before the first node n with
// compare(element, n's element) >= 0, so a comparator that is positive when
// its first argument is larger keeps the list descending, newest first among
// equals.
//
// Owned elements are destroyed through destroyElement, or, when that is
// null, released to the small-block pool (PoolRelease): elements of an owning
// list without a destroy callback must come from PoolAllocate or be
// trivially destructible PoolObjects.
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"

struct QVSG_LISTNODE : public PoolObject {
  void* element = nullptr;
  int32_t value = 0;
  QVSG_LISTNODE* next = nullptr;
  QVSG_LISTNODE* previous = nullptr;
};

class QVSG_LIST : public PoolObject {
 public:
  static constexpr int32_t kOrdered = 0;
  static constexpr int32_t kArrival = 1;
  using CompareFn = int (*)(const void* a, const void* b);
  using DestroyFn = void (*)(void* element);

  QVSG_LIST() = default;
  // Frees the nodes (destroying owned elements) and the sentinels.
  virtual ~QVSG_LIST();
  QVSG_LIST(const QVSG_LIST&) = delete;
  QVSG_LIST& operator=(const QVSG_LIST&) = delete;

  // Clears an earlier list, stores the settings and makes the sentinels
  // (error 1 when they cannot be allocated).
  void init(int32_t mode, CompareFn compare, int32_t ownsElements, DestroyFn destroyElement);
  // New node before the tail / after the head / at its ordered place (mode 1:
  // append). Null and error = 1 when it cannot be allocated.
  QVSG_LISTNODE* append(void* element, int32_t value);
  QVSG_LISTNODE* prepend(void* element, int32_t value);
  QVSG_LISTNODE* insert(void* element, int32_t value);
  // New node directly before `before`, a node of this list or its tail
  // (the caller answers for the order of an ordered list).
  QVSG_LISTNODE* insertBefore(void* element, int32_t value, QVSG_LISTNODE* before) {
    return link(element, value, before);
  }
  // Unlinks and frees the node (destroying an owned element); returns the
  // node that followed it.
  QVSG_LISTNODE* remove(QVSG_LISTNODE* node);
  // The first node, which is the tail sentinel when the list is empty.
  QVSG_LISTNODE* first() const { return head != nullptr ? head->next : nullptr; }
  QVSG_LISTNODE* getTail() const { return tail; }
  // Frees every node and both sentinels; init again before reuse.
  void clear();

  int32_t getCount() const { return count; }
  int32_t getError() const { return error; }

 private:
  QVSG_LISTNODE* link(void* element, int32_t value, QVSG_LISTNODE* before);
  void destroy(void* element);

  int32_t error = 0;
  int32_t mode = kArrival;
  int32_t ownsElements = 0;
  CompareFn compare = nullptr;
  DestroyFn destroyElement = nullptr;
  int32_t count = 0;
  QVSG_LISTNODE* head = nullptr;  // owned sentinel
  QVSG_LISTNODE* tail = nullptr;  // owned sentinel
};
