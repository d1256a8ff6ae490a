// Small single-precision vector with an inline buffer.
//
// Up to kFloatVectorInlineCount elements live inside the object; a longer
// vector takes a block from the small-block pool. Elements are read and
// written directly through data[0 .. count - 1].
//
// Arithmetic: every element result is a float, rounded after each arithmetic
// step, and sums run from the first element to the last. Operations taking a
// second vector read it for the receiver's count (the Set... operations for
// the count of their first operand); the caller makes sure it is that long.
// A scalar divisor s is applied as a multiplication by the float 1/s.
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"

constexpr int32_t kFloatVectorInlineCount = 40;

// An element value together with its position.
struct IndexedFloat {
  float value;
  int32_t index;
};

class QVFloatVector : public PoolObject {
 public:
  // Empty: count 0, data null, on the inline buffer.
  QVFloatVector();
  // count elements, all 0 when zero is true (otherwise undefined). When a
  // heap block cannot be had the vector is left empty.
  QVFloatVector(int32_t count, bool zero);
  // Same count and elements; extra is not copied.
  QVFloatVector(const QVFloatVector& other);
  ~QVFloatVector();

  // Copies the elements of a vector of the same count; a different count
  // raises ZEP_ERR_SIZE_MISMATCH and leaves this vector unchanged. The
  // receiver is never resized. Assigning a vector to itself does nothing.
  void Assign(const QVFloatVector& other);
  QVFloatVector& operator=(const QVFloatVector& other) {
    Assign(other);
    return *this;
  }
  // Takes other's count, then its elements.
  void CopyFrom(const QVFloatVector& other) {
    Resize(other.count, false);
    Assign(other);
  }

  // A new count takes new storage (contents undefined); an unchanged count
  // keeps it. With zero set every element becomes 0 either way.
  void Resize(int32_t count, bool zero);
  // Exchanges counts, elements and extra values.
  void Swap(QVFloatVector& other);
  void Fill(float value);
  // Evenly spaced from first to last; the last element is last exactly.
  void SetRamp(float first, float last);

  // Reductions. For an empty vector Sum, Dot and SquaredDistance give 0,
  // Mean and MeanAbs give 0, and Min and Max give {0, 0}.
  float Sum() const;
  float Mean() const;
  float MeanAbs() const;
  // Mean of the elements first .. last, both inclusive.
  float MeanOfRange(int32_t first, int32_t last) const;
  // The first of equal minima (maxima) wins.
  IndexedFloat Min() const;
  IndexedFloat Max() const;
  // The element at count / 2; {0, 0} for an empty vector.
  IndexedFloat Middle() const;
  // True when every element is nearer than tolerance to the first one.
  bool AllNear(float tolerance) const;
  float Dot(const QVFloatVector& other) const;
  // Sum of ((x_i - y_i) * w_i)^2; the weights are left out when null.
  float SquaredDistance(const QVFloatVector& other, const QVFloatVector* weights = nullptr) const;
  float MeanSquaredDifference(const QVFloatVector& other) const;

  // In place, count unchanged.
  void Sqrt();
  void Square();
  void Reciprocal();
  // Limits every element to high, then raises it to low; an element that is
  // not a number becomes high (then low when high is not above low).
  void Clamp(float low, float high);
  // Scales to unit length; a zero vector gets elements that are not numbers.
  void Normalize();
  QVFloatVector& operator+=(const QVFloatVector& other);
  QVFloatVector& operator+=(float s);
  QVFloatVector& operator-=(const QVFloatVector& other);
  QVFloatVector& operator-=(float s);
  QVFloatVector& operator*=(const QVFloatVector& other);
  QVFloatVector& operator*=(float s);
  QVFloatVector& operator/=(float s);
  void AddScaled(const QVFloatVector& v, float s);
  void SubtractScaled(const QVFloatVector& v, float s);

  // Into this vector, which first takes the count of a (storage changes only
  // when the count does; the contents are not cleared).
  void SetSum(const QVFloatVector& a, const QVFloatVector& b);
  void SetSum(const QVFloatVector& a, float s);
  void SetDifference(const QVFloatVector& a, const QVFloatVector& b);
  void SetProduct(const QVFloatVector& a, const QVFloatVector& b);
  void SetScaled(const QVFloatVector& a, float s);
  void SetQuotient(const QVFloatVector& a, float s);
  // b_i^2 + a_i^2.
  void SetSumOfSquares(const QVFloatVector& a, const QVFloatVector& b);
  // Running sums of a divided by the sum of a.
  void SetCumulativeFraction(const QVFloatVector& a);

  // New vectors of this vector's count (extra 0).
  QVFloatVector operator+(const QVFloatVector& other) const;
  QVFloatVector operator+(float s) const;
  QVFloatVector operator-(const QVFloatVector& other) const;
  QVFloatVector operator-(float s) const;
  QVFloatVector operator*(const QVFloatVector& other) const;
  QVFloatVector operator*(float s) const;

  int32_t count;
  float* data;
  // A spare value: 0 on construction, exchanged by Swap, never copied.
  float extra;
  bool usesInlineBuffer;
  float inlineBuffer[kFloatVectorInlineCount];

 private:
  // Points data at storage for n elements and stores the count.
  void TakeStorage(int32_t n);
  void ReleaseStorage();
  // Under AddressSanitizer the inline slots past the count (all of them
  // while the elements are in a block) are poisoned, so that an access past
  // the end of a short vector is reported like one past a block's end.
  void PoisonUnusedInlineSlots();
  void UnpoisonInlineSlots();
};
