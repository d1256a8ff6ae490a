// Set and sort builtins.
#include "arraylib/mw_set_builtins.h"

#include <cmath>
#include <cstdlib>

#include "arraylib/mw_array_internal.h"
#include "arraylib/mw_operators.h"
#include "arraylib/mw_shape_builtins.h"

namespace {

// Implements set operations on floats within a tolerance, and the distinct rows of a character
// matrix. intersect, intersectWithIndex and setdiff share CollectValues, which copies both inputs
// into pooled lists, sorts them and walks the first while searching the second; Oriented then
// shapes the result. Sorting must come first, since both the early stop of the search and the
// removal of near-equal values rely on ascending order. ismember compares unsorted elements pair
// by pair, and unique works on rows of bytes instead of numbers.
constexpr float kTolerance = 1e-6f;
constexpr float kSentinel = -1e30f;

// A work list from the pool, released when it goes out of scope.
template <typename T>
class WorkList {
 public:
  explicit WorkList(int64_t n) {
    // For n of 0 or less nothing is allocated and data_ stays null, so such a list must not be
    // indexed.
    if (n <= 0) return;
    data_ = PoolNewArray<T>(static_cast<size_t>(n));
    if (!data_) RaiseArrayError();
  }
  // Copying is disabled because two lists owning the same block would both release it.
  WorkList(const WorkList&) = delete;
  WorkList& operator=(const WorkList&) = delete;
  ~WorkList() { PoolDeleteArray(data_); }
  T* data() { return data_; }
  T& operator[](int64_t k) { return data_[k]; }

 private:
  T* data_ = nullptr;
};

float Difference(float a, float b) {
  return std::fabs(static_cast<float>(static_cast<double>(a) - static_cast<double>(b)));
}
bool Matches(float a, float b) { return Difference(a, b) < kTolerance; }

int32_t SetElementCount(const _mwArray& a) { return a.rows == 1 ? a.cols : a.rows; }

// The set elements of a, sorted ascending.
void SortedElements(const _mwArray& a, WorkList<float>& list, int32_t n) {
  for (int32_t k = 0; k < n; ++k) list[k] = a.ElementAt(k);
  if (n > 1) std::qsort(list.data(), static_cast<size_t>(n), sizeof(float), CompareFloats);
}

// Scan of the sorted list of b from its start: stops at the first match or
// after testing the first value greater than f.
bool IsMember(float f, WorkList<float>& b, int32_t nb) {
  for (int32_t k = 0; k < nb; ++k) {
    if (Matches(f, b[k])) return true;
    // The tolerance test comes before this stop, so a value just above f still counts as a match.
    // Past it, the sorted list only moves further from f.
    if (b[k] > f) return false;
  }
  return false;
}

void AppendDistinct(WorkList<float>& out, int32_t& count, float f) {
  // Values arrive in ascending order, so comparing with the last kept one is enough. It is the
  // last kept, not the last seen: 1, 1.0000008 and 1.0000016 keep the first and third. At most one
  // value is added per call, so a list sized for the elements of a cannot overflow.
  if (count == 0 || Difference(f, out[count - 1]) > kTolerance) out[count++] = f;
}

// The common values (keep == true) or the values of a not in b.
int32_t CollectValues(const _mwArray& a, const _mwArray& b, bool keepCommon,
                      WorkList<float>& out) {
  const int32_t na = SetElementCount(a);
  const int32_t nb = SetElementCount(b);
  WorkList<float> la(na), lb(nb);
  SortedElements(a, la, na);
  SortedElements(b, lb, nb);
  int32_t count = 0;
  for (int32_t k = 0; k < na; ++k) {
    const float f = la[k];
    // An outsider skips the search altogether: the common values leave it out, while the
    // difference offers it to AppendDistinct.
    const bool outsider = f < kSentinel || std::isnan(f);
    if (keepCommon) {
      if (!outsider && IsMember(f, lb, nb)) AppendDistinct(out, count, f);
    } else if (outsider || !IsMember(f, lb, nb)) {
      AppendDistinct(out, count, f);
    }
  }
  return count;
}

bool BothColumns(const _mwArray& a, const _mwArray& b) { return a.cols == 1 && b.cols == 1; }

_mwArray Oriented(WorkList<float>& values, int32_t n, bool column) {
  if (n == 0) return mwEmptyArray;
  // n counts the values actually kept, which may be fewer than the list can hold.
  return column ? _mwArray(n, 1, values.data()) : _mwArray(1, n, values.data());
}

}  // namespace

int CompareStrings(const void* a, const void* b) {
  const unsigned char* x = static_cast<const unsigned char*>(a);
  const unsigned char* y = static_cast<const unsigned char*>(b);
  for (;; ++x, ++y) {
    if (*x != *y) return *x < *y ? -1 : 1;
    if (*x == 0) return 0;
  }
}

int CompareFloats(const void* a, const void* b) {
  const float x = *static_cast<const float*>(a);
  const float y = *static_cast<const float*>(b);
  if (x > y) return 1;
  if (x < y) return -1;
  return 0;
}

_mwArray unique(const _mwArray& A, const _mwArray&) {
  if (A.IsEmpty()) return A;
  const int32_t rows = A.rows;
  const int32_t cols = A.cols;
  WorkList<unsigned char> duplicate(rows);
  for (int32_t r = 0; r < rows; ++r) duplicate[r] = 0;
  // Each row marks its later copies, so the first of equal rows survives and row 0 is never
  // marked.
  for (int32_t i = 0; i + 1 < rows; ++i) {
    for (int32_t r = i + 1; r < rows; ++r) {
      bool same = true;
      for (int32_t j = 0; j < cols && same; ++j) same = A.ElementAt(r, j) == A.ElementAt(i, j);
      if (same) duplicate[r] = 1;
    }
  }

  // One extra byte per row holds the terminating 0 that CompareStrings needs to stop. The product
  // is taken in 64 bits so that rows * width does not overflow an int32_t.
  const int64_t width = static_cast<int64_t>(cols) + 1;
  WorkList<unsigned char> strings(static_cast<int64_t>(rows) * width);
  int32_t kept = 0;
  for (int32_t r = 0; r < rows; ++r) {
    if (duplicate[r]) continue;
    // Kept rows are packed without gaps, because qsort treats the block as kept records of width
    // bytes each.
    unsigned char* s = strings.data() + kept * width;
    for (int32_t j = 0; j < cols; ++j) s[j] = static_cast<unsigned char>(A.ElementAsInt(r, j));
    s[cols] = 0;
    ++kept;
  }
  std::qsort(strings.data(), static_cast<size_t>(kept), static_cast<size_t>(width),
             CompareStrings);

  _mwArray R;
  R.Init(kept, cols, mwTypeChar);
  for (int32_t r = 0; r < kept; ++r) {
    for (int32_t j = 0; j < cols; ++j) R.SetCharElement(r, j, strings[r * width + j]);
  }
  return R;
}

_mwArray intersect(const _mwArray& a, const _mwArray& b) {
  if (a.IsEmpty() || b.IsEmpty()) return mwEmptyArray;
  WorkList<float> common(SetElementCount(a));
  const int32_t n = CollectValues(a, b, true, common);
  return Oriented(common, n, BothColumns(a, b));
}

_mwArray intersectWithIndex(_mwArray& ia, const _mwArray& a, const _mwArray& b) {
  if (a.IsEmpty() || b.IsEmpty()) return mwEmptyArray;
  WorkList<float> common(SetElementCount(a));
  const int32_t h = CollectValues(a, b, true, common);
  if (h == 0) {
    ia = MakeEmptyArray();
    return mwEmptyArray;
  }
  ia = zeros(1, h);
  const int32_t n = SetElementCount(a);
  for (int32_t k = 0; k < h; ++k) {
    const _mwArray value(common[k]);
    // The scan runs to the end without stopping at a match, so a later match overwrites an earlier
    // one: for a = [5 7 5] and the common value 5, ia holds 3. Each common value was copied from
    // these n elements, so each entry receives a position.
    for (int32_t m = 0; m < n; ++m) {
      const _mwArray difference = value - _mwArray(a.ElementAt(m));
      if (std::fabs(difference.ScalarValue()) < kTolerance) ia.Subscript(k + 1) = m + 1;
    }
  }
  const bool column = BothColumns(a, b);
  // ia is built as a row and turned to follow the orientation of the values.
  if (column) ia = transpose(ia);
  return Oriented(common, h, column);
}

_mwArray setdiff(const _mwArray& a, const _mwArray& b) {
  if (a.IsEmpty()) return mwEmptyArray;
  if (b.IsEmpty()) return a;
  WorkList<float> rest(SetElementCount(a));
  const int32_t n = CollectValues(a, b, false, rest);
  return Oriented(rest, n, BothColumns(a, b));
}

_mwArray ismember(const _mwArray& a, const _mwArray& b) {
  if (a.IsEmpty()) return mwEmptyArray;
  _mwArray R(a.rows, a.cols);
  // Only ones are written below, so returning R untouched reports that nothing matches an empty b.
  if (b.IsEmpty()) return R;
  for (int32_t k = 0; k < a.Numel(); ++k) {
    const float x = a.ElementAt(k);
    for (int32_t m = 0; m < b.Numel(); ++m) {
      if (Matches(x, b.ElementAt(m))) R.Floats()[k] = 1.0f;
    }
  }
  return R;
}
