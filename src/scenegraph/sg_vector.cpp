/*
 * Keeps elements as untyped bytes in one pool array and copies them by elementSize. append and
 * resize grow through setCapacity, which moves the kept elements to new storage, so pointers
 * obtained from get do not survive growth. init must supply the element size before anything is
 * added.
 */
#include "scenegraph/sg_vector.h"

#include <cstring>

namespace {

uint8_t* AllocateElements(int32_t n, int32_t elementSize) {
  if (n <= 0 || elementSize <= 0) return nullptr;
  return PoolNewArray<uint8_t>(static_cast<size_t>(n) * static_cast<size_t>(elementSize));
}

}  // namespace

QVSG_VECTOR::~QVSG_VECTOR() { PoolDeleteArray(data); }

int QVSG_VECTOR::init(int32_t newCapacity, int32_t newElementSize, EqualFn newEqual) {
  PoolDeleteArray(data);
  data = nullptr;
  equal = newEqual;
  count = 0;
  capacity = 0;
  elementSize = newElementSize;
  // With a positive element size the vector is still usable after this 0: the first append
  // allocates.
  if (newCapacity <= 0 || newElementSize <= 0) return 0;
  data = AllocateElements(newCapacity, newElementSize);
  if (data == nullptr) return 0;
  capacity = newCapacity;
  return 1;
}

int QVSG_VECTOR::setCapacity(int32_t n) {
  if (n <= 0) {
    PoolDeleteArray(data);
    data = nullptr;
    capacity = count = 0;
    return 1;
  }
  // Allocated before the old array is freed, so a failure loses nothing.
  uint8_t* storage = AllocateElements(n, elementSize);
  if (storage == nullptr) return 0;
  const int32_t kept = n < count ? n : count;
  if (kept > 0) std::memcpy(storage, data, static_cast<size_t>(kept) * elementSize);
  PoolDeleteArray(data);
  data = storage;
  capacity = n;
  count = kept;
  return 1;
}

void QVSG_VECTOR::resize(int32_t n) {
  if (n < 0) return;
  if (n > capacity && setCapacity(n) == 0) return;
  count = n;
}

void QVSG_VECTOR::append(const void* element) {
  if (count == capacity) {
    // Doubling a larger capacity would overflow int32_t.
    if (capacity > INT32_MAX / 2) return;
    if (setCapacity(count == 0 ? 4 : capacity * 2) == 0) return;
  }
  std::memcpy(get(count), element, static_cast<size_t>(elementSize));
  ++count;
}

void QVSG_VECTOR::set(int32_t i, const void* element) {
  std::memcpy(get(i), element, static_cast<size_t>(elementSize));
}

// Compacts in place: removing 7 from 7, 3, 7, 5 moves 3 to slot 0 and 5 to slot 1, then returns 2.
// element must lie outside the storage, whose slots are overwritten on the way.
int QVSG_VECTOR::removeAll(const void* element) {
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (equal(element, get(i)) == 0) continue;
    if (kept != i) std::memmove(get(kept), get(i), static_cast<size_t>(elementSize));
    ++kept;
  }
  const int removed = count - kept;
  count = kept;
  return removed;
}
