// Subscripts: read-only extraction, references and the growth of owners.
#include <algorithm>
#include <cstring>

#include "arraylib/mw_array.h"
#include "arraylib/mw_array_internal.h"

namespace {

// Reads elements by one or two subscripts and builds references tied to their owner by a link and
// an index list. Reads turn 1-based subscripts into 0-based column-major positions and skip those
// outside the source. A reference first shapes its owner, gathers the current values, grows the
// owner to cover the subscripts, builds the index list from the final shape and makes the link
// last. Growth fills a larger array beside the old one, and ReplaceWith then moves it in.
bool IsStorageType(mwType t) {
  return t == mwTypeNumeric || t == mwTypeChar || t == mwTypeCell;
}

// Shape value of an owner of type 0 taken from a subscript: the value of a
// 1 x 1 subscript, else the largest value; 0 for an empty subscript.
int32_t ShapeFromSubscript(const _mwArray& sub, int32_t current) {
  // A colon has no size of its own, so the dimension stays; subscripts 2 and [1 3] give the shape
  // 2 x 3.
  if (sub.IsColon()) return current;
  int32_t v = 0;
  if (sub.IsScalar()) {
    v = TruncToInt(sub.ScalarValue());
  } else if (!sub.IsEmpty()) {
    v = TruncToInt(sub.MaxElement());
  }
  return v < 0 ? 0 : v;
}

// Largest 0-based position named by the first count entries, at least 0.
int32_t LargestPosition(const _mwArray& sub, int32_t count) {
  // Starting at 0 keeps subscripts of 0 or below from lowering the result: [0 3] gives 2 and [0]
  // gives 0.
  int32_t m = 0;
  for (int32_t k = 0; k < count; ++k) m = std::max(m, SubscriptPosition(sub, k));
  return m;
}

_mwArray FirstValueOf(const _mwArray& sub) {
  if (sub.IsColon() || sub.IsEmpty()) RaiseArrayError();
  return _mwArray(static_cast<float>(TruncToInt(sub.ElementAt(0))));
}

}  // namespace

void ReplaceWith(_mwArray& G, _mwArray& grown) {
  G.Release();
  // As after a plain copy: an array that holds no link is not braced, so it
  // is stored like any other value when assigned into a cell later.
  G.braced = 0;
  G.type = grown.type;
  G.rows = grown.rows;
  G.cols = grown.cols;
  // Inline data lies inside the array object, so a pointer to grown's buffer would dangle once
  // grown is gone; its bytes are copied. Other storage changes hands by pointer.
  if (grown.data == grown.inlineBuffer) {
    G.data = G.inlineBuffer;
    G.isInline = 1;
    G.PoisonUnusedInlineBytes();
    std::memcpy(G.inlineBuffer, grown.inlineBuffer, grown.InlineBytesInUse());
  } else {
    G.data = grown.data;
    if (grown.type != mwTypeCell) G.isInline = 0;
  }
  // G may now own this storage; without the null pointer the release would free it under G.
  grown.data = nullptr;
  grown.Release();
}

void CopyElement(_mwArray& out, int32_t dst, const _mwArray& S, int32_t src) {
  switch (S.type) {
    case mwTypeNumeric:
      out.Floats()[dst] = S.Floats()[src];
      break;
    case mwTypeChar:
      out.Chars()[dst] = S.Chars()[src];
      break;
    case mwTypeCell:
      CopyArray(out.Cells()[dst], S.Cells()[src]);
      break;
    default:
      RaiseArrayError();
  }
}

int32_t SubscriptCount(const _mwArray& sub, int32_t dimSize) {
  if (sub.IsColon()) return dimSize;
  if (sub.IsEmpty()) return 0;
  // The longer side counts, so a 2 x 3 subscript supplies 3 positions, not 6; the linear forms use
  // Numel instead.
  return std::max(sub.rows, sub.cols);
}

int32_t SubscriptPosition(const _mwArray& sub, int32_t k) {
  if (sub.IsColon()) return k;
  // Subscript 2.9 truncates to 2 and names position 1; 0 gives -1, which the readers skip.
  return TruncToInt(sub.ElementAt(k)) - 1;
}

// --- Reading ---------------------------------------------------------------------
void Gather(_mwArray& out, const _mwArray& S, const _mwArray& I, const _mwArray& J,
            bool braces) {
  if (I.IsEmpty() || J.IsEmpty()) {
    out.Release();
    return;
  }
  const int32_t nI = SubscriptCount(I, S.rows);
  const int32_t nJ = SubscriptCount(J, S.cols);
  const bool contents = braces && S.type == mwTypeCell;

  // With braces the first selected cell decides the result type, unless it is out of range or
  // holds an array of the empty type.
  mwType resultType = S.type;
  if (contents && nI > 0 && nJ > 0) {
    const int32_t r0 = SubscriptPosition(I, 0);
    const int32_t s0 = SubscriptPosition(J, 0);
    if (r0 >= 0 && s0 >= 0 && r0 < S.rows && s0 < S.cols) {
      const _mwArray& held = S.Cells()[r0 + s0 * S.rows];
      if (held.type != mwTypeEmpty) resultType = held.type;
    }
  }
  out.Init(nI, nJ, resultType);

  for (int32_t p = 0; p < nI; ++p) {
    const int32_t r = SubscriptPosition(I, p);
    // c advances only for stored elements, so skipped columns close up: with 3 columns and J = [5
    // 1], column 1 lands in the first result column. Skipped rows keep their place.
    int32_t c = 0;
    for (int32_t q = 0; q < nJ; ++q) {
      const int32_t s = SubscriptPosition(J, q);
      if (r < 0 || s < 0 || r >= S.rows || s >= S.cols) continue;
      const int32_t src = r + s * S.rows;
      if (contents) {
        // Each cell replaces the whole result, so of several selected cells the last one in range
        // remains.
        CopyArray(out, S.Cells()[src]);
      } else {
        CopyElement(out, p + c * nI, S, src);
      }
      ++c;
    }
  }
}

void GatherLinear(_mwArray& out, const _mwArray& S, const _mwArray& index, bool braces) {
  if (index.IsColon()) {
    CopyArray(out, S);
    // Storage is column-major, so a new shape is enough: 2 x 3 becomes 6 x 1 with its elements in
    // the same order.
    out.rows = S.rows * S.cols;
    out.cols = 1;
    return;
  }
  if (index.IsEmpty()) {
    out.Release();
    return;
  }
  const int32_t n = index.Numel();
  bool asRow;
  // A matrix takes the orientation of the index, a vector its own: a 5 x 1 source read with a 1 x
  // 3 index gives 3 x 1. Ties give a column.
  if (S.rows >= 2 && S.cols >= 2) {
    asRow = index.rows < index.cols;
  } else {
    asRow = S.rows < S.cols;
  }
  const int32_t size = S.Numel();
  const bool contents = braces && S.type == mwTypeCell;

  mwType resultType = S.type;
  if (contents) {
    const int32_t pos0 = SubscriptPosition(index, 0);
    if (pos0 >= 0 && pos0 < size) {
      const _mwArray& held = S.Cells()[pos0];
      if (held.type == mwTypeEmpty) {
        out.Release();
        return;
      }
      resultType = held.type;
    }
  }
  out.Init(asRow ? 1 : n, asRow ? n : 1, resultType);

  int32_t c = 0;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t pos = SubscriptPosition(index, k);
    if (pos < 0 || pos >= size) continue;
    if (contents) {
      CopyArray(out, S.Cells()[pos]);
    } else {
      CopyElement(out, c, S, pos);
    }
    ++c;
  }
}

// --- Growth ------------------------------------------------------------------------
void Grow(_mwArray& G, int32_t r, int32_t c) {
  // Neither dimension ever shrinks: asking a 2 x 5 array for 3 x 1 gives 3 x 5.
  if (G.rows >= r && G.cols >= c) return;
  if (!IsStorageType(G.type)) RaiseArrayError();
  const int32_t newRows = std::max(G.rows, r);
  const int32_t newCols = std::max(G.cols, c);
  _mwArray grown;
  grown.Init(newRows, newCols, G.type);
  for (int32_t j = 0; j < G.cols; ++j) {
    // A new row count shifts the later columns, so each element is placed anew: from 2 x 2 to 3 x
    // 2, element (0, 1) moves from position 2 to 3.
    for (int32_t i = 0; i < G.rows; ++i) CopyElement(grown, i + j * newRows, G, i + j * G.rows);
  }
  ReplaceWith(G, grown);
}

void GrowToIndices(_mwArray& G, const _mwArray& I, const _mwArray& J) {
  if (I.IsEmpty() || J.IsEmpty()) return;
  const int32_t r = I.IsColon() ? G.rows - 1 : LargestPosition(I, SubscriptCount(I, G.rows));
  const int32_t s = J.IsColon() ? G.cols - 1 : LargestPosition(J, SubscriptCount(J, G.cols));
  if (r >= G.rows || s >= G.cols) Grow(G, r + 1, s + 1);
}

void GrowLinear(_mwArray& G, int32_t n) {
  const int32_t old = G.Numel();
  if (old >= n) return;
  if (!IsStorageType(G.type)) RaiseArrayError();
  _mwArray grown;
  // The result is a row whatever G's shape was; a 2 x 2 array grown to 6 becomes 1 x 6 in
  // column-major order.
  grown.Init(1, n, G.type);
  for (int32_t k = 0; k < old; ++k) CopyElement(grown, k, G, k);
  ReplaceWith(G, grown);
}

void GrowToLinearIndices(_mwArray& G, const _mwArray& index) {
  if (index.IsEmpty()) return;
  const int32_t m = index.IsColon() ? G.Numel() - 1 : LargestPosition(index, index.Numel());
  if (m >= G.Numel()) GrowLinear(G, m + 1);
}

// --- References ----------------------------------------------------------------------
void PrepareSubscriptOwner(_mwArray& A, const _mwArray& I, const _mwArray& J, mwType type) {
  if (A.type != mwTypeEmpty) {
    if (!I.IsColon() && !J.IsColon() && I.IsScalar() && J.IsScalar()) {
      const int32_t r = TruncToInt(I.ScalarValue());
      const int32_t c = TruncToInt(J.ScalarValue());
      // The 64-bit product cannot overflow. Subscript (3, 1) on a 2 x 3 array does not grow it
      // here, since 3 is not above 6; GrowToIndices adds the row later.
      if (static_cast<int64_t>(r) * c > A.Numel()) Grow(A, r, c);
    }
    return;
  }
  const int32_t r = ShapeFromSubscript(I, A.rows);
  const int32_t c = ShapeFromSubscript(J, A.cols);
  CheckedElementCount(r, c);
  if (type != mwTypeEmpty) {
    A.Init(r, c, type);
  } else {
    // Without a type only the shape is recorded. It already covers the subscripts, so
    // GrowToIndices has no need of Grow, which would raise for this type.
    A.rows = r;
    A.cols = c;
  }
}

void PrepareLinearOwner(_mwArray& A, const _mwArray& index, mwType type) {
  const _mwArray one(1);
  // A column grows downward, other shapes along the columns: index 6 on a 4 x 1 column gives 6 x
  // 1, so GrowLinear does not turn it into a row.
  if (A.cols < A.rows) {
    PrepareSubscriptOwner(A, index, one, type);
  } else {
    PrepareSubscriptOwner(A, one, index, type);
  }
}

namespace {

void LinkReferenceToOwner(_mwArray& A, _mwArray& out, bool braces) {
  out.ReleaseLink();
  A.ReleaseLink();
  AttachNewLink(out, A);
  out.braced = braces ? 1 : 0;
}

mwIndexList& FreshIndexList(_mwArray& out) {
  delete out.indexList;
  // Cleared before the allocation, so that a raise leaves no pointer to the deleted list.
  out.indexList = nullptr;
  mwIndexList* list = new mwIndexList;
  if (!list) RaiseArrayError();
  out.indexList = list;
  return *list;
}

}  // namespace

void MakeSubscriptReference(_mwArray& A, _mwArray& out, const _mwArray& I, const _mwArray& J,
                            bool braces) {
  // A colon has nothing to cover in an empty owner, so such a reference gets only the link,
  // without shaping or an index list.
  if (!A.IsEmpty() || (!I.IsColon() && !J.IsColon())) {
    if (!A.IsEmpty()) {
      PrepareSubscriptOwner(A, I, J, A.type);
      Gather(out, A, I, J, braces);
    } else {
      out.Release();
      PrepareSubscriptOwner(A, I, J, mwTypeEmpty);
    }
    GrowToIndices(A, I, J);
    // Built after all growth because positions depend on the row count: subscript (1, 2) is
    // 0-based position 2 in a 2 x 2 owner but 3 once it is 3 x 2.
    FreshIndexList(out).BuildFromPairs(I, J, A.rows, A.cols);
  }
  LinkReferenceToOwner(A, out, braces);
}

void MakeLinearSubscriptReference(_mwArray& A, _mwArray& out, const _mwArray& index,
                                  bool braces) {
  if (!A.IsEmpty() || !index.IsColon()) {
    if (!A.IsEmpty()) {
      PrepareLinearOwner(A, index, A.type);
      GatherLinear(out, A, index, braces);
    } else {
      out.Release();
      PrepareLinearOwner(A, index, mwTypeEmpty);
    }
    GrowToLinearIndices(A, index);
    FreshIndexList(out).BuildLinear(index, A.rows, A.cols);
  }
  LinkReferenceToOwner(A, out, braces);
}

// --- Public subscripts ------------------------------------------------------------
_mwArray _mwArray::Extract(const _mwArray& I, const _mwArray& J) const {
  _mwArray out;
  Gather(out, *this, I, J, false);
  // Gather may leave no link, hence the test; the Subscript forms always attach one.
  if (out.link) out.link->fresh = true;
  return out;
}

_mwArray _mwArray::Extract(const _mwArray& index) const {
  _mwArray out;
  GatherLinear(out, *this, index, false);
  if (out.link) out.link->fresh = true;
  return out;
}

// One index gives the array held in that cell. A colon gives the cell array itself, reshaped to a
// column.
_mwArray _mwArray::ExtractContents(const _mwArray& index) const {
  _mwArray out;
  GatherLinear(out, *this, index, true);
  if (out.link) out.link->fresh = true;
  return out;
}

_mwArray _mwArray::Subscript(const _mwArray& I, const _mwArray& J) {
  _mwArray out;
  MakeSubscriptReference(*this, out, I, J, false);
  out.link->fresh = true;
  return out;
}

_mwArray _mwArray::CellSubscript(const _mwArray& I, const _mwArray& J) {
  // An owner of the empty type must become a cell first, since MakeSubscriptReference would give
  // it only a shape. The first values suffice here; growth covers the rest.
  PrepareSubscriptOwner(*this, FirstValueOf(I), FirstValueOf(J), mwTypeCell);
  _mwArray out;
  MakeSubscriptReference(*this, out, I, J, true);
  out.link->fresh = true;
  return out;
}

_mwArray _mwArray::Subscript(const _mwArray& index) {
  _mwArray out;
  MakeLinearSubscriptReference(*this, out, index, false);
  out.link->fresh = true;
  return out;
}

_mwArray _mwArray::CellSubscript(const _mwArray& index) {
  PrepareLinearOwner(*this, FirstValueOf(index), mwTypeCell);
  _mwArray out;
  MakeLinearSubscriptReference(*this, out, index, true);
  out.link->fresh = true;
  return out;
}
