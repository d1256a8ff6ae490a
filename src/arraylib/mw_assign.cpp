// The assignment rule: write-back through references, plain copies
// otherwise, and deletion of elements by assigning an empty value.
#include <algorithm>
#include <cstring>
#include <utility>

#include "arraylib/mw_array.h"
#include "arraylib/mw_array_internal.h"

namespace {

// The positions of a list, as a set that answers for element (i, j) of an
// array: listed when i + j * ownerRows is one of them.
class ListedPositions {
 public:
  explicit ListedPositions(const mwIndexList& list) : stride_(list.ownerRows) {
    int32_t largest = -1;
    for (int32_t k = 0; k < list.count; ++k) largest = std::max(largest, list.indices[k]);
    size_ = largest + 1;
    if (size_ <= 0) return;
    bits_ = PoolNewArray<unsigned char>(static_cast<size_t>(size_));
    if (!bits_) RaiseArrayError();
    std::memset(bits_, 0, static_cast<size_t>(size_));
    for (int32_t k = 0; k < list.count; ++k) {
      if (list.indices[k] >= 0) bits_[list.indices[k]] = 1;
    }
  }
  ListedPositions(const ListedPositions&) = delete;
  ListedPositions& operator=(const ListedPositions&) = delete;
  ~ListedPositions() { PoolDeleteArray(bits_); }

  bool IsListed(int32_t i, int32_t j) const {
    const int64_t q = i + static_cast<int64_t>(j) * stride_;
    return q >= 0 && q < size_ && bits_[q];
  }

 private:
  int64_t stride_;
  int32_t size_ = 0;
  unsigned char* bits_ = nullptr;
};

void SwapContents(mwIndexList& a, mwIndexList& b) {
  std::swap(a.indices, b.indices);
  std::swap(a.ownerRows, b.ownerRows);
  std::swap(a.ownerCols, b.ownerCols);
  std::swap(a.count, b.count);
  std::swap(a.capacity, b.capacity);
}

// Element k of V taken in row-major order.
int32_t RowMajorPosition(const _mwArray& V, int32_t k) {
  return k / V.cols + (k % V.cols) * V.rows;
}

void WriteCellElement(_mwArray& T, const _mwArray& V, int32_t k, bool single, bool refBraced,
                      bool valueBraced) {
  if (valueBraced) {
    if (refBraced) AssignArray(T, V);
    return;
  }
  if (V.type != mwTypeCell || refBraced) {
    AssignArray(T, V);
    return;
  }
  // A plain cell into plain cell positions: its elements are stored, the
  // k-th (row-major) into the k-th position.
  AssignArray(T, V.Cells()[single ? 0 : RowMajorPosition(V, k)]);
}

void TransferLink(_mwArray& A, const _mwArray& V) {
  mwSubscriptLink* l = V.link;
  if (l && l->fresh) {
    l->fresh = false;
    if (!(l->owner == &V && l->refCount == 1)) {
      A.ReleaseLink();
      HoldLink(A, l);
      A.braced = V.braced;
      return;
    }
  }
  A.ReleaseLink();
  A.braced = 0;
}

}  // namespace

void AssignArray(_mwArray& dst, const _mwArray& value) {
  _mwArray* owner = nullptr;
  if (dst.link && dst.link->owner && dst.link->owner != &dst) owner = dst.link->owner;

  if (dst.IsEmpty()) {
    if (!owner) {
      CopyArray(dst, value);
      return;
    }
    if (!dst.indexList) {
      if (value.IsScalar()) {
        dst.Release();
      } else {
        CopyArray(*owner, value);
      }
      return;
    }
  }
  if (owner && dst.indexList) {
    // The reference is spent before the write-back, so that a write into the
    // owner that reaches this reference again sees a plain array.
    mwIndexList positions;
    SwapContents(positions, *dst.indexList);
    const bool refBraced = dst.braced != 0;
    dst.ReleaseLink();
    ScatterInto(*owner, value, refBraced, value.braced != 0, positions);
    return;
  }
  CopyArray(dst, value);
}

void ScatterInto(_mwArray& A, const _mwArray& V, bool refBraced, bool valueBraced,
                 const mwIndexList& list) {
  if (V.IsEmpty()) {
    if (A.type != mwTypeCell) {
      DeleteElements(A, list);
      return;
    }
    const ListedPositions listed(list);
    for (int32_t j = 0; j < A.cols; ++j) {
      for (int32_t i = 0; i < A.rows; ++i) {
        if (listed.IsListed(i, j) && !A.Cells()[i + j * A.rows].IsEmpty()) {
          DeleteElements(A, list);
          return;
        }
      }
    }
    return;
  }

  // The owner may be the value itself: read from a copy then.
  _mwArray selfCopy;
  const _mwArray* source = &V;
  if (&V == &A) {
    CopyArray(selfCopy, V);
    source = &selfCopy;
  }
  const _mwArray& src = *source;
  const bool single = src.Numel() == 1;

  if (A.IsEmpty()) {
    A.FreeData();
    A.type = src.type;
    A.Allocate(true);
  }
  if (A.type == mwTypeNumeric && src.type == mwTypeCell) {
    A.FreeData();
    A.type = mwTypeCell;
    A.Allocate(true);
  }

  const int32_t m = A.Numel();
  const int32_t limit = std::min(list.count, m);
  // Every position must lie in the owner and, where the value is read
  // element by element, the value must have an element for each of them;
  // nothing is written otherwise. A cell owner stores the whole value in
  // each position, except for a plain cell written into plain cell
  // positions, whose elements are stored one by one.
  for (int32_t k = 0; k < limit; ++k) {
    if (list.indices[k] < 0 || list.indices[k] >= m) RaiseArrayError();
  }
  const bool readsElements =
      A.type != mwTypeCell || (!valueBraced && !refBraced && src.type == mwTypeCell);
  if (!single && readsElements && limit > src.Numel()) RaiseArrayError();

  switch (A.type) {
    case mwTypeNumeric:
      for (int32_t k = 0; k < limit; ++k) {
        A.Floats()[list.indices[k]] = src.ElementAt(single ? 0 : RowMajorPosition(src, k));
      }
      break;
    case mwTypeChar:
      for (int32_t k = 0; k < limit; ++k) {
        A.Chars()[list.indices[k]] =
            static_cast<unsigned char>(src.ElementAsInt(single ? 0 : RowMajorPosition(src, k)));
      }
      break;
    case mwTypeCell:
      for (int32_t k = 0; k < limit; ++k) {
        WriteCellElement(A.Cells()[list.indices[k]], src, k, single, refBraced, valueBraced);
      }
      break;
    default:
      RaiseArrayError();
  }
  TransferLink(A, V);
}

void DeleteElements(_mwArray& A, const mwIndexList& list) {
  if (A.IsEmpty()) return;
  const int32_t R = A.rows;
  const int32_t C = A.cols;
  const int32_t n = R * C;
  const ListedPositions listed(list);

  int32_t marked = 0;
  for (int32_t j = 0; j < C; ++j) {
    for (int32_t i = 0; i < R; ++i) marked += listed.IsListed(i, j) ? 1 : 0;
  }
  if (marked == n) {
    const mwType keep = A.type;
    A.Release();
    A.type = keep;
    return;
  }

  int32_t newRows = R;
  for (int32_t i = 0; i < R; ++i) {
    bool all = true;
    for (int32_t j = 0; j < C && all; ++j) all = listed.IsListed(i, j);
    if (all) --newRows;
  }
  int32_t newCols = C;
  for (int32_t j = 0; j < C; ++j) {
    bool all = true;
    for (int32_t i = 0; i < R && all; ++i) all = listed.IsListed(i, j);
    if (all) --newCols;
  }

  if (A.type != mwTypeNumeric && A.type != mwTypeChar && A.type != mwTypeCell) {
    RaiseArrayError();
  }
  _mwArray kept;
  kept.Init(newRows, newCols, A.type);
  int32_t c = 0;
  for (int32_t j = 0; j < C; ++j) {
    for (int32_t i = 0; i < R; ++i) {
      if (!listed.IsListed(i, j)) CopyElement(kept, c++, A, i + j * R);
    }
  }
  ReplaceWith(A, kept);
}
