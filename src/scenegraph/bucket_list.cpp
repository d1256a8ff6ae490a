/*
 * Divides a range of float keys among ordered lists. init builds the lists with their bounds and
 * findBucket picks the list for a key. bucketCount becomes nonzero only when both arrays exist, so
 * findBucket returns null after a failed init or a release.
 */
#include "scenegraph/bucket_list.h"

#include <cmath>
#include <cstring>

#include "foundation/elementary_functions.h"

namespace {

// Orders by the first float of the elements.
int CompareFirstFloat(const void* a, const void* b) {
  // Every element must begin with its float key; memcpy reads it without knowing the element's
  // type.
  float fa;
  float fb;
  std::memcpy(&fa, a, sizeof fa);
  std::memcpy(&fb, b, sizeof fb);
  if (fa < fb) return -1;
  return fa == fb ? 0 : 1;
}

}  // namespace

QVSG_BUCKET_LIST::~QVSG_BUCKET_LIST() { release(); }

void QVSG_BUCKET_LIST::release() {
  delete[] lists;
  lists = nullptr;
  PoolDeleteArray(bounds);
  bounds = nullptr;
  bucketCount = 0;
}

bool QVSG_BUCKET_LIST::init(int32_t n, int32_t spacing, float low, float high) {
  release();
  if (n <= 0) return false;
  lists = new QVSG_LIST[n];
  bounds = PoolNewArray<QVSG_BUCKET_BOUNDS>(static_cast<size_t>(n));
  if (lists == nullptr || bounds == nullptr) {
    release();
    return false;
  }
  bucketCount = n;
  for (int32_t i = 0; i < n; ++i) {
    lists[i].init(QVSG_LIST::kOrdered, &CompareFirstFloat, 1, nullptr);
    bounds[i] = QVSG_BUCKET_BOUNDS{};
  }
  if (n == 1) {
    bounds[0] = {low, high};
    return true;
  }
  if (spacing == kEqualSpacing) {
    // Dividing by n - 1 leaves the last bucket for keys from high upwards: 0 to 8 with n = 5 gives
    // starts 0, 2, 4, 6 and 8.
    const float step = static_cast<float>((static_cast<double>(high) - low) / (n - 1));
    float running = low;
    for (int32_t i = 0; i < n - 1; ++i) {
      const float next = static_cast<float>(static_cast<double>(running) + step);
      bounds[i] = {running, next};
      running = next;
    }
    bounds[n - 1] = {running, high};
  } else if (spacing == kGeometricSpacing) {
    const float ratio = static_cast<float>(static_cast<double>(high) / low);
    // From 1 to 8 with n = 4 the factor is about 2, giving starts near 1, 2, 4 and 8. low must not
    // be 0.
    const float factor = static_cast<float>(qvmath::Pow(static_cast<double>(ratio), 1.0 / (n - 1)));
    float running = low;
    for (int32_t i = 0; i < n - 1; ++i) {
      const float next = static_cast<float>(static_cast<double>(running) * factor);
      bounds[i] = {running, next};
      running = next;
    }
    bounds[n - 1] = {running, high};
  }
  return true;
}

QVSG_LIST* QVSG_BUCKET_LIST::findBucket(float key) const {
  if (bucketCount <= 0) return nullptr;
  if (key < bounds[0].low) return &lists[0];
  for (int32_t i = 0; i < bucketCount - 1; ++i) {
    // Upper bounds are exclusive, so a key equal to one belongs to the next bucket.
    if (key < bounds[i].high) return &lists[i];
  }
  return &lists[bucketCount - 1];
}
