// Group morphs of a point set and the normalisation they share.
#include "reconstruction/group_morph.h"

#include <cmath>

#include "arraylib/mw_linear_algebra.h"
#include "arraylib/mw_operators.h"
#include "arraylib/mw_set_builtins.h"
#include "foundation/error_model.h"
#include "foundation/job_state.h"
#include "foundation/pool_buffer.h"
#include "reconstruction/head_fp.h"
#include "reconstruction/index_rows.h"
#include "reconstruction/rbf_fp_morph.h"

namespace {

// The entries of a row list, from the last to the first, dropped when the
// set's (non-empty) pointIndices lacks them or they occur again earlier;
// keep[i] says whether entry i stays.
void CleanEntries(const _mwArray& list, const _mwArray& pointIndices, bool* keep) {
  const int n = IndexCount(list);
  for (int i = 0; i < n; ++i) keep[i] = true;
  // Going backwards and ignoring entries already dropped leaves the first of several equal rows:
  // for 5, 7, 5 the last entry goes and the first stays.
  for (int i = n - 1; i >= 0; --i) {
    const int row = IndexAt(list, i);
    bool repeated = false;
    for (int j = 0; j < n; ++j) {
      if (j != i && keep[j] && IndexAt(list, j) == row) repeated = true;
    }
    if ((IndexCount(pointIndices) > 0 && !HoldsRow(pointIndices, row)) || repeated) keep[i] = false;
  }
}

void CheckRow(const _mwArray& table, int row) {
  // Row numbers are 1-based, so callers subtract 1 before reading an element.
  if (row < 1 || row > table.rows) RaiseError(ZEP_ERR_FP_MISMATCH);
}

}  // namespace

void CoordinateRanges(QV_MATRIX& source, QV_MATRIX& target, QV_MATRIX& all, float& scale,
                      QV_MATRIX& offsets, int n, int c, int m) {
  TickProgress(1);
  offsets.Resize(1, c, true);
  float largest = -1e30f;
  for (int j = 0; j < c; ++j) {
    float low = 1e30f, high = -1e30f;
    for (int i = 0; i < n; ++i) {
      if (source(i, j) < low) low = source(i, j);
      if (source(i, j) > high) high = source(i, j);
    }
    offsets(0, j) = low;
    // One scale, the widest source range, serves all columns, so proportions are kept. Source
    // columns spanning 2 to 6 and 1 to 3 give offsets 2 and 1 and scale 4, and the second column
    // then ends at 0.5. Goals and other points may fall outside 0 to 1.
    if (high - low > largest) largest = high - low;
  }
  TickProgress(1);
  TickProgress(1);
  // Sources that all coincide, such as a single one, have no extent to divide by and raise.
  if (!(std::fabs(largest) >= 1e-15f)) RaiseError(ZEP_ERR_FP_MISMATCH);
  scale = largest;
  for (int j = 0; j < c; ++j) {
    for (int i = 0; i < n; ++i) {
      source(i, j) = (source(i, j) - offsets(0, j)) / scale;
      target(i, j) = (target(i, j) - offsets(0, j)) / scale;
    }
    for (int i = 0; i < m; ++i) all(i, j) = (all(i, j) - offsets(0, j)) / scale;
  }
}

// Moves the group's rows to targets while the held rows are asked to stay, and carries every row
// of pointIndices along. A radial basis map is fitted from the present to the wanted positions in
// normalised coordinates, then evaluated at all listed points.
void QV3D_HeadFP::MorphTowardGroup(_mwArray group, _mwArray targets, _mwArray held) {
  TickProgress(1);
  const int k = IndexCount(group) == 0 ? 0 : group.cols;
  const int targetRows = targets.IsEmpty() ? 0 : targets.rows;
  if (k != targetRows) RaiseError(ZEP_ERR_FP_MISMATCH);
  if (k == 0) return;
  const int w = cols;
  // A group of several rows would have more entries than its k columns.
  if (targets.cols != w || group.rows >= 2 || held.rows >= 2 || (w != 3 && w != 4)) {
    RaiseError(ZEP_ERR_FP_MISMATCH);
  }
  TickProgress(1);
  // A row cannot be both moved and held; the group wins.
  if (IndexCount(held) > 0) held = setdiff(held, group);

  const int heldCount = IndexCount(held);
  PoolBuffer<bool> keepGroup(static_cast<size_t>(k));
  PoolBuffer<bool> keepHeld(static_cast<size_t>(heldCount));
  if (!keepGroup.Valid() || !keepHeld.Valid()) RaiseError(ZEP_ERR_NO_MEMORY);
  CleanEntries(group, pointIndices, keepGroup.get());
  CleanEntries(held, pointIndices, keepHeld.get());
  _mwArray sources = MakeEmptyArray();
  // Needed because dropped group entries shift the rest: the third target may belong to the second
  // source.
  _mwArray goalRows = MakeEmptyArray();  // positions in targets
  for (int i = 0; i < k; ++i) {
    if (!keepGroup[i]) continue;
    AppendToRow(sources, group.ElementAt(i));
    AppendToRow(goalRows, static_cast<float>(i));
  }
  // Group rows fill the first places of sources and held rows the rest, so i < moved tells them
  // apart from here on.
  const int moved = IndexCount(sources);
  for (int i = 0; i < heldCount; ++i) {
    if (keepHeld[i]) AppendToRow(sources, held.ElementAt(i));
  }
  if (moved == 0) return;

  TickProgress(1);
  const int n = IndexCount(sources);
  const int all = IndexCount(pointIndices);
  // All row numbers are checked before the first element is read or written, so a bad one raises
  // with the set unchanged.
  for (int i = 0; i < n; ++i) CheckRow(*this, IndexAt(sources, i));
  for (int i = 0; i < all; ++i) CheckRow(*this, IndexAt(pointIndices, i));
  const int c = w - 1;
  QV_MATRIX sourceM(n, c), goalM(n, c), allM(all, c), offsets;
  for (int i = 0; i < n; ++i) {
    const int row = IndexAt(sources, i) - 1;
    for (int j = 0; j < c; ++j) {
      sourceM(i, j) = ElementAt(row, j);
      // A held row has its own position as goal.
      goalM(i, j) = i < moved ? targets.ElementAt(IndexAt(goalRows, i), j) : ElementAt(row, j);
    }
  }
  for (int i = 0; i < all; ++i) {
    for (int j = 0; j < c; ++j) allM(i, j) = ElementAt(IndexAt(pointIndices, i) - 1, j);
  }
  TickProgress(1);
  float scale = 1.0f;
  CoordinateRanges(sourceM, goalM, allM, scale, offsets, n, c, all);

  // The normalised rows, with the set's last column.
  _mwArray centres(n, w), goals(n, w), everyPoint(all, w);
  for (int i = 0; i < n; ++i) {
    const int row = IndexAt(sources, i) - 1;
    for (int j = 0; j < c; ++j) {
      centres.SetFloatElement(i, j, sourceM(i, j));
      goals.SetFloatElement(i, j, goalM(i, j));
    }
    // The last column bypasses the normalisation, which covers just the first c columns.
    centres.SetFloatElement(i, c, ElementAt(row, c));
    goals.SetFloatElement(i, c, i < moved ? targets.ElementAt(IndexAt(goalRows, i), c)
                                          : ElementAt(row, c));
  }
  for (int i = 0; i < all; ++i) {
    for (int j = 0; j < c; ++j) everyPoint.SetFloatElement(i, j, allM(i, j));
    everyPoint.SetFloatElement(i, c, ElementAt(IndexAt(pointIndices, i) - 1, c));
  }
  TickProgress(1);
  QV3D_RBFFPMorph morph;
  morph.SetCentres(centres);
  morph.BuildKernel(centres);
  morph.SolveTargets(goals);
  _mwArray mapped;
  morph.Evaluate(everyPoint, mapped);
  TickProgress(1);
  for (int i = 0; i < all; ++i) {
    const int row = IndexAt(pointIndices, i) - 1;
    for (int j = 0; j < c; ++j) {
      // Undoes the normalisation: 0.5 with scale 4 and offset 1 returns to 3. All points were
      // evaluated before this loop writes, so a row listed twice gets the same result both times.
      SetFloatElement(row, j, mapped.ElementAt(i, j) * scale + offsets(0, j));
    }
    // The last column is reset to 1 whatever the map gave for it.
    SetFloatElement(row, c, 1.0f);
  }
}

// Fits a bilinear map, u and v each a combination of x, y, xy and 1, that takes the group to
// targets in the least-squares sense, then applies it to the first two columns of every row in
// pointIndices. With more than four points the group need not land exactly on its targets.
void QV3D_HeadFP::UpdateGroup(_mwArray group, _mwArray targets) {
  TickProgress(1);
  const int n = targets.IsEmpty() ? 0 : targets.rows;
  if (IndexCount(group) != n || (n > 0 && targets.cols < 2) || cols < 2) {
    RaiseError(ZEP_ERR_FP_MISMATCH);
  }
  for (int i = 0; i < n; ++i) CheckRow(*this, IndexAt(group, i));
  for (int i = 0; i < IndexCount(pointIndices); ++i) CheckRow(*this, IndexAt(pointIndices, i));
  // Comes after the row checks, so an invalid pointIndices entry raises even for an empty group.
  if (n == 0) return;
  // The map is fitted on coordinates centred on the group and scaled to
  // its extent, which keeps the single-precision solve well conditioned;
  // the family of bilinear maps is the same in these coordinates.
  double cx = 0, cy = 0;
  for (int i = 0; i < n; ++i) {
    cx += ElementAt(IndexAt(group, i) - 1, 0);
    cy += ElementAt(IndexAt(group, i) - 1, 1);
  }
  cx /= n;
  cy /= n;
  double extent = 0;
  for (int i = 0; i < n; ++i) {
    extent = std::fmax(extent, std::fabs(ElementAt(IndexAt(group, i) - 1, 0) - cx));
    extent = std::fmax(extent, std::fabs(ElementAt(IndexAt(group, i) - 1, 1) - cy));
  }
  // Coinciding group points have extent 0; dividing by 1 instead leaves them all at the centre.
  if (!(extent > 0)) extent = 1;
  TickProgress(1);
  // Each point gives two equations in eight unknowns: the even row uses columns 0 to 3 for u, the
  // odd row 4 to 7 for v. For the group (2, 1), (6, 3) the centre is (4, 2) and the extent 2, so
  // the first basis is -1, -0.5, 0.5, 1.
  _mwArray G(2 * n, 8), b(2 * n, 1);
  for (int i = 0; i < n; ++i) {
    const int row = IndexAt(group, i) - 1;
    const float x = static_cast<float>((ElementAt(row, 0) - cx) / extent);
    const float y = static_cast<float>((ElementAt(row, 1) - cy) / extent);
    const float basis[4] = {x, y, x * y, 1.0f};
    for (int j = 0; j < 4; ++j) {
      G.SetFloatElement(2 * i, j, basis[j]);
      G.SetFloatElement(2 * i + 1, 4 + j, basis[j]);
    }
    // Targets are not normalised, so the fitted map yields final coordinates directly.
    b.SetFloatElement(2 * i, 0, targets.ElementAt(i, 0));
    b.SetFloatElement(2 * i + 1, 0, targets.ElementAt(i, 1));
  }
  // The pseudoinverse also copes with fewer than four points, where it picks the solution of
  // smallest norm.
  const _mwArray a = pinv(G) * b;
  TickProgress(1);
  // Every point is mapped from where it was before this step: a row that
  // pointIndices lists twice is mapped once, not again from its new place.
  const _mwArray before = *this;
  for (int i = 0; i < IndexCount(pointIndices); ++i) {
    const int row = IndexAt(pointIndices, i) - 1;
    // Must use the same centre and extent as the fit, or the coefficients would not apply.
    const double x = (before.ElementAt(row, 0) - cx) / extent;
    const double y = (before.ElementAt(row, 1) - cy) / extent;
    const double basis[4] = {x, y, x * y, 1.0};
    double u = 0, v = 0;
    for (int j = 0; j < 4; ++j) {
      u += a.ElementAt(j) * basis[j];
      v += a.ElementAt(4 + j) * basis[j];
    }
    SetFloatElement(row, 0, static_cast<float>(u));
    SetFloatElement(row, 1, static_cast<float>(v));
  }
}
