// Element arithmetic is written in float: on the project's targets (SSE, no
// contraction) each float +, -, *, / and sqrt gives exactly the double result
// rounded back to float. Divisions by an element count are done in double.
#include "foundation/float_vector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/error_model.h"

// data stays null until storage is taken; with count 0 no loop touches it, and the inline flag
// keeps the destructor from freeing anything.
QVFloatVector::QVFloatVector() : count(0), data(nullptr), extra(0.0f), usesInlineBuffer(true) {}

QVFloatVector::QVFloatVector(int32_t n, bool zero)
    : count(0), data(nullptr), extra(0.0f), usesInlineBuffer(true) {
  TakeStorage(n);
  if (zero) Fill(0.0f);
}

QVFloatVector::QVFloatVector(const QVFloatVector& other)
    : count(0), data(nullptr), extra(0.0f), usesInlineBuffer(true) {
  // count comes from TakeStorage and is 0 when no block could be had, so the copy below is then
  // skipped. extra starts at 0 and is not taken from the other vector.
  TakeStorage(other.count);
  if (count > 0) std::memcpy(data, other.data, sizeof(float) * static_cast<size_t>(count));
}

QVFloatVector::~QVFloatVector() { ReleaseStorage(); }

// Tells the memory marking which inline floats are live: the first count of them for an inline
// vector, none while the values sit in a heap block. It has to run again after each change of
// count or storage kind.
void QVFloatVector::PoisonUnusedInlineSlots() {
  const int32_t used = usesInlineBuffer ? std::clamp(count, 0, kFloatVectorInlineCount) : 0;
  MarkBytesInUse(inlineBuffer, sizeof inlineBuffer, sizeof(float) * static_cast<size_t>(used));
}

void QVFloatVector::UnpoisonInlineSlots() { UnpoisonBytes(inlineBuffer, sizeof inlineBuffer); }

// Points data at the inline buffer or at a new pool block, depending on n, and sets count to
// match. It does not free a block already held, so it may only follow construction or
// ReleaseStorage. A failed allocation is not reported; callers see it as a count of 0.
void QVFloatVector::TakeStorage(int32_t n) {
  if (n > kFloatVectorInlineCount) {
    float* block = PoolNewArray<float>(static_cast<size_t>(n));
    if (block != nullptr) {
      data = block;
      usesInlineBuffer = false;
      count = n;
      PoisonUnusedInlineSlots();
      return;
    }
    n = 0;  // no block: the vector stays empty rather than pointing nowhere
  }
  data = inlineBuffer;
  usesInlineBuffer = true;
  count = n;
  PoisonUnusedInlineSlots();
}

// Leaves count as it was, so until TakeStorage runs again count may exceed what the inline buffer
// holds.
void QVFloatVector::ReleaseStorage() {
  if (!usesInlineBuffer) PoolDeleteArray(data);
  data = inlineBuffer;
  usesInlineBuffer = true;
  UnpoisonInlineSlots();
}

// Copies values between vectors of equal length only; storage and extra stay as they are.
void QVFloatVector::Assign(const QVFloatVector& other) {
  if (&other == this) return;
  if (other.count != count) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  if (count > 0) std::memcpy(data, other.data, sizeof(float) * static_cast<size_t>(count));
}

// An unchanged size keeps the storage and its values. A changed size carries nothing over, so
// without zero the contents must be treated as undefined.
void QVFloatVector::Resize(int32_t n, bool zero) {
  if (n != count) {
    ReleaseStorage();
    TakeStorage(n);
  }
  if (zero) Fill(0.0f);
}

void QVFloatVector::Swap(QVFloatVector& other) {
  if (&other == this) return;
  // Both inline buffers are opened up first, since the copies below may touch slots that are
  // marked unused under the old counts.
  UnpoisonInlineSlots();
  other.UnpoisonInlineSlots();
  if (usesInlineBuffer && other.usesInlineBuffer) {
    // The longer count decides, so the shorter vector's unused slots travel along and neither side
    // loses values.
    const int32_t used = std::clamp(std::max(count, other.count), 0, kFloatVectorInlineCount);
    std::swap_ranges(inlineBuffer, inlineBuffer + used, other.inlineBuffer);
    // data must point into the vector's own buffer, so the pointers are set and not swapped. This
    // also gives a default-constructed vector, whose data is null, a valid pointer.
    data = inlineBuffer;
    other.data = other.inlineBuffer;
  } else if (!usesInlineBuffer && !other.usesInlineBuffer) {
    std::swap(data, other.data);
  } else {
    // The inline contents move into the inline buffer of the heap vector,
    // whose block passes to the one that was inline.
    QVFloatVector& wasInline = usesInlineBuffer ? *this : other;
    QVFloatVector& wasHeap = usesInlineBuffer ? other : *this;
    // Saved before wasHeap.data is redirected, as that pointer is the only reference to the block.
    float* block = wasHeap.data;
    const int32_t used = std::clamp(wasInline.count, 0, kFloatVectorInlineCount);
    std::copy(wasInline.inlineBuffer, wasInline.inlineBuffer + used, wasHeap.inlineBuffer);
    wasHeap.data = wasHeap.inlineBuffer;
    wasHeap.usesInlineBuffer = true;
    wasInline.data = block;
    wasInline.usesInlineBuffer = false;
  }
  std::swap(count, other.count);
  std::swap(extra, other.extra);
  // Marked again only now, because the live range depends on the swapped counts and flags.
  PoisonUnusedInlineSlots();
  other.PoisonUnusedInlineSlots();
}

void QVFloatVector::Fill(float value) {
  for (int32_t i = 0; i < count; ++i) data[i] = value;
}

// With 5 elements from 0 to 1 the step is 0.25, giving 0, 0.25, 0.5, 0.75 and then 1. The last
// element is stored directly, so it is exact whatever the step's rounding. A single element
// receives last, not first.
void QVFloatVector::SetRamp(float first, float last) {
  if (count <= 0) return;
  if (count > 1) {
    const float span = last - first;
    const float step = static_cast<float>(static_cast<double>(span) / (count - 1));
    for (int32_t i = 0; i < count - 1; ++i) {
      const float offset = static_cast<float>(static_cast<double>(i) * step);
      data[i] = first + offset;
    }
  }
  data[count - 1] = last;
}

// Adds in ascending index with rounding at each step, so another order could change the result.
// SetCumulativeFraction relies on this order.
float QVFloatVector::Sum() const {
  float sum = 0.0f;
  for (int32_t i = 0; i < count; ++i) sum += data[i];
  return sum;
}

float QVFloatVector::Mean() const {
  if (count <= 0) return 0.0f;
  return static_cast<float>(static_cast<double>(Sum()) / count);
}

float QVFloatVector::MeanAbs() const {
  if (count <= 0) return 0.0f;
  float sum = 0.0f;
  for (int32_t i = 0; i < count; ++i) sum += std::fabs(data[i]);
  return static_cast<float>(static_cast<double>(sum) / count);
}

// Both ends are included: 2 to 5 adds four elements and divides by 4. The indices are not checked
// and must lie inside the vector.
float QVFloatVector::MeanOfRange(int32_t first, int32_t last) const {
  float sum = 0.0f;
  for (int32_t i = first; i <= last; ++i) sum += data[i];
  return static_cast<float>(static_cast<double>(sum) /
                            (static_cast<double>(last) - first + 1.0));
}

// The strict comparison keeps the first of equal values: {3, 1, 1} gives value 1 at index 1. An
// empty vector gives value 0 at index 0.
IndexedFloat QVFloatVector::Min() const {
  if (count <= 0) return {0.0f, 0};
  IndexedFloat best{data[0], 0};
  for (int32_t i = 1; i < count; ++i) {
    if (data[i] < best.value) best = {data[i], i};
  }
  return best;
}

IndexedFloat QVFloatVector::Max() const {
  if (count <= 0) return {0.0f, 0};
  IndexedFloat best{data[0], 0};
  for (int32_t i = 1; i < count; ++i) {
    if (data[i] > best.value) best = {data[i], i};
  }
  return best;
}

// The middle by position, not the median: 4 elements give index 2, and nothing is sorted.
IndexedFloat QVFloatVector::Middle() const {
  if (count <= 0) return {0.0f, 0};
  const int32_t k = count / 2;
  return {data[k], k};
}

// Compares with element 0 only, so two others may lie almost twice the tolerance apart. The
// negated test makes a NaN difference fail, and a tolerance of 0 fails even for equal elements.
// Fewer than two elements count as near.
bool QVFloatVector::AllNear(float tolerance) const {
  for (int32_t i = 1; i < count; ++i) {
    if (!(std::fabs(data[i] - data[0]) < tolerance)) return false;
  }
  return true;
}

// The other vector must hold at least count elements; the lengths are not compared, here or in the
// other element-by-element methods.
float QVFloatVector::Dot(const QVFloatVector& other) const {
  float sum = 0.0f;
  for (int32_t i = 0; i < count; ++i) sum += data[i] * other.data[i];
  return sum;
}

float QVFloatVector::SquaredDistance(const QVFloatVector& other,
                                     const QVFloatVector* weights) const {
  float sum = 0.0f;
  for (int32_t i = 0; i < count; ++i) {
    float d = data[i] - other.data[i];
    // The weight is applied before squaring and so enters squared: a difference of 3 with weight 2
    // adds 36, not 18.
    if (weights != nullptr) d *= weights->data[i];
    sum += d * d;
  }
  return sum;
}

float QVFloatVector::MeanSquaredDifference(const QVFloatVector& other) const {
  float sum = 0.0f;
  for (int32_t i = 0; i < count; ++i) {
    const float d = data[i] - other.data[i];
    sum += d * d;
  }
  return static_cast<float>(static_cast<double>(sum) / count);
}

void QVFloatVector::Sqrt() {
  for (int32_t i = 0; i < count; ++i) data[i] = std::sqrt(data[i]);
}

void QVFloatVector::Square() {
  for (int32_t i = 0; i < count; ++i) data[i] = data[i] * data[i];
}

void QVFloatVector::Reciprocal() {
  for (int32_t i = 0; i < count; ++i) data[i] = 1.0f / data[i];
}

// The negated comparisons also catch NaN, which becomes high. The lower bound is applied last, so
// it wins if low exceeds high.
void QVFloatVector::Clamp(float low, float high) {
  for (int32_t i = 0; i < count; ++i) {
    float x = data[i];
    if (!(high > x)) x = high;
    if (!(x > low)) x = low;
    data[i] = x;
  }
}

// Scales to length 1: {3, 4} has length 5 and becomes about {0.6, 0.8}. The length must not be 0,
// since its reciprocal would be infinite.
void QVFloatVector::Normalize() {
  if (count <= 0) return;
  float squares = 0.0f;
  for (int32_t i = 0; i < count; ++i) squares += data[i] * data[i];
  const float length = std::sqrt(squares);
  const float factor = 1.0f / length;
  for (int32_t i = 0; i < count; ++i) data[i] *= factor;
}

QVFloatVector& QVFloatVector::operator+=(const QVFloatVector& other) {
  for (int32_t i = 0; i < count; ++i) data[i] += other.data[i];
  return *this;
}

QVFloatVector& QVFloatVector::operator+=(float s) {
  for (int32_t i = 0; i < count; ++i) data[i] += s;
  return *this;
}

QVFloatVector& QVFloatVector::operator-=(const QVFloatVector& other) {
  for (int32_t i = 0; i < count; ++i) data[i] -= other.data[i];
  return *this;
}

QVFloatVector& QVFloatVector::operator-=(float s) {
  for (int32_t i = 0; i < count; ++i) data[i] -= s;
  return *this;
}

QVFloatVector& QVFloatVector::operator*=(const QVFloatVector& other) {
  for (int32_t i = 0; i < count; ++i) data[i] *= other.data[i];
  return *this;
}

QVFloatVector& QVFloatVector::operator*=(float s) {
  for (int32_t i = 0; i < count; ++i) data[i] *= s;
  return *this;
}

QVFloatVector& QVFloatVector::operator/=(float s) {
  // One division, then multiplications; the last bit may differ from dividing each element.
  // SetQuotient does the same, so the two agree.
  const float reciprocal = 1.0f / s;
  for (int32_t i = 0; i < count; ++i) data[i] *= reciprocal;
  return *this;
}

void QVFloatVector::AddScaled(const QVFloatVector& v, float s) {
  for (int32_t i = 0; i < count; ++i) data[i] += v.data[i] * s;
}

void QVFloatVector::SubtractScaled(const QVFloatVector& v, float s) {
  for (int32_t i = 0; i < count; ++i) data[i] -= v.data[i] * s;
}

// The target may be a itself, since an equal size keeps its storage. It may be b only if b has the
// same length as a; otherwise Resize would discard b's values before they are read.
void QVFloatVector::SetSum(const QVFloatVector& a, const QVFloatVector& b) {
  Resize(a.count, false);
  for (int32_t i = 0; i < count; ++i) data[i] = a.data[i] + b.data[i];
}

void QVFloatVector::SetSum(const QVFloatVector& a, float s) {
  Resize(a.count, false);
  for (int32_t i = 0; i < count; ++i) data[i] = a.data[i] + s;
}

void QVFloatVector::SetDifference(const QVFloatVector& a, const QVFloatVector& b) {
  Resize(a.count, false);
  for (int32_t i = 0; i < count; ++i) data[i] = a.data[i] - b.data[i];
}

void QVFloatVector::SetProduct(const QVFloatVector& a, const QVFloatVector& b) {
  Resize(a.count, false);
  for (int32_t i = 0; i < count; ++i) data[i] = a.data[i] * b.data[i];
}

void QVFloatVector::SetScaled(const QVFloatVector& a, float s) {
  Resize(a.count, false);
  for (int32_t i = 0; i < count; ++i) data[i] = a.data[i] * s;
}

void QVFloatVector::SetQuotient(const QVFloatVector& a, float s) {
  Resize(a.count, false);
  const float reciprocal = 1.0f / s;
  for (int32_t i = 0; i < count; ++i) data[i] = a.data[i] * reciprocal;
}

void QVFloatVector::SetSumOfSquares(const QVFloatVector& a, const QVFloatVector& b) {
  Resize(a.count, false);
  for (int32_t i = 0; i < count; ++i) data[i] = b.data[i] * b.data[i] + a.data[i] * a.data[i];
}

void QVFloatVector::SetCumulativeFraction(const QVFloatVector& a) {
  // Taken before Resize and before any write, so the method also works in place. The running sum
  // repeats the additions of Sum, so for a finite nonzero total the last element is exactly 1: {1,
  // 1, 2} becomes {0.25, 0.5, 1}.
  const float total = a.Sum();
  Resize(a.count, false);
  float running = 0.0f;
  for (int32_t i = 0; i < count; ++i) {
    running += a.data[i];
    data[i] = running / total;
  }
}

QVFloatVector QVFloatVector::operator+(const QVFloatVector& other) const {
  QVFloatVector result(count, false);
  // Bounded by the result's own count, which is 0 if its block could not be allocated. The
  // operators below do the same.
  for (int32_t i = 0; i < result.count; ++i) result.data[i] = data[i] + other.data[i];
  return result;
}

QVFloatVector QVFloatVector::operator+(float s) const {
  QVFloatVector result(count, false);
  for (int32_t i = 0; i < result.count; ++i) result.data[i] = data[i] + s;
  return result;
}

QVFloatVector QVFloatVector::operator-(const QVFloatVector& other) const {
  QVFloatVector result(count, false);
  for (int32_t i = 0; i < result.count; ++i) result.data[i] = data[i] - other.data[i];
  return result;
}

QVFloatVector QVFloatVector::operator-(float s) const {
  QVFloatVector result(count, false);
  for (int32_t i = 0; i < result.count; ++i) result.data[i] = data[i] - s;
  return result;
}

// Multiplies element by element and returns a vector; Dot gives the summed product.
QVFloatVector QVFloatVector::operator*(const QVFloatVector& other) const {
  QVFloatVector result(count, false);
  for (int32_t i = 0; i < result.count; ++i) result.data[i] = data[i] * other.data[i];
  return result;
}

QVFloatVector QVFloatVector::operator*(float s) const {
  QVFloatVector result(count, false);
  for (int32_t i = 0; i < result.count; ++i) result.data[i] = data[i] * s;
  return result;
}
