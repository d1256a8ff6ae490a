// The reconstruction sequence: the steps in their fixed order, each
// switched by the flags.
#include <algorithm>
#include <initializer_list>

#include "foundation/error_model.h"
#include "foundation/job_state.h"
#include "reconstruction/head_rec.h"
#include "reconstruction/index_rows.h"

namespace hf = head_rec_flags;

namespace {

// "FT", "FB", "EAR1", "EAL1", "S3", "S10", "FB", "S8", "EYR3", "EYL3", "CHPT".
const std::initializer_list<int> kCameraReferences = {1, 2, 26, 32, 13, 20, 2, 18, 40, 44, 85};
// "S8", "EAR1", "EAR6", "EAL1", "EAL6": left to the single-view step.
const std::initializer_list<int> kTriangulationExclusions = {18, 26, 31, 32, 37};
const std::initializer_list<int> kProfileHeld = {11, 12, 13};        // "S1", "S2", "S3"
const std::initializer_list<int> kFrontOnlyHeld = {58, 296, 299};    // "DCHN", "DN42", "DN45"
// The ear pairs "EAR1", "EAR6", "EAL1", "EAL6" of the front view: what the
// front analysis hands over under the ear names are points of the face
// outline (the cheek edge at "FR3"'s height and the temple at "FR4"), not
// the ear lobe and the top of the ear that the template's ear points are.
// They are never placed from the front: with profiles the ears are taken
// from the profiles, where they are seen, with their width from the
// morphed template (carrying each profile's ear onto the front's outline
// points moved it up by about an eighth of the head's height and in onto
// the cheek); from the front alone the morph carries the template's ears.
const std::initializer_list<int> kFrontEarPoints = {26, 31, 32, 37};
// "FT", "S8" and the front's ear points.
const std::initializer_list<int> kFrontSingleViewExclusions = {1, 18, 26, 31, 32, 37};

// V(R) := A for the rows R of a point table, growing it when it is too
// small (new entries zero).
void StoreRows(QV3D_HeadFP& v, const _mwArray& rowsR, const _mwArray& values) {
  int needed = v.rows;
  for (int i = 0; i < IndexCount(rowsR); ++i) needed = std::max(needed, IndexAt(rowsR, i));
  if (needed > v.rows || v.cols < 3) {
    const int width = std::max(v.cols, 3);
    _mwArray grown(needed, width);
    for (int r = 0; r < v.rows; ++r) {
      for (int c = 0; c < v.cols; ++c) grown.SetFloatElement(r, c, v.ElementAt(r, c));
    }
    v.Assign(grown);
  }
  for (int i = 0; i < IndexCount(rowsR); ++i) {
    const int row = IndexAt(rowsR, i) - 1;
    if (row < 0) continue;
    for (int c = 0; c < 3; ++c) v.SetFloatElement(row, c, values.ElementAt(i, c));
  }
}

// The rows of a point table listed in rowsR, three columns.
_mwArray RowsOf(const QV3D_HeadFP& v, const _mwArray& rowsR) {
  const int n = IndexCount(rowsR);
  _mwArray values(n, 3);
  for (int i = 0; i < n; ++i) {
    const int row = IndexAt(rowsR, i) - 1;
    for (int c = 0; c < 3; ++c) {
      values.SetFloatElement(i, c, row >= 0 && row < v.rows && c < v.cols ? v.ElementAt(row, c) : 0.0f);
    }
  }
  return values;
}

// The output rows of R, four columns.
_mwArray OutputRows(const QV3D_HeadFP& out, const _mwArray& rowsR) {
  const int n = IndexCount(rowsR);
  _mwArray values(n, 4);
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < 4; ++c) values.SetFloatElement(i, c, out.ElementAt(IndexAt(rowsR, i) - 1, c));
  }
  return values;
}

}  // namespace

void QV3D_HeadRec::RunSequence(ZEPErrorLog*) {
  PlaceSharedPoints();
  AlignToReconstruction();
  FinishOutput();
}

void QV3D_HeadRec::PlaceSharedPoints() {
  TickProgress(1);
  if (IndexCount(templatePoints.pointIndices) == 0) RaiseError(ZEP_ERR_FP_MISMATCH);

  TickProgress(1);
  const uint32_t cameraMethod = flags & hf::kCameraMethod;
  if (cameraMethod == 1) InitialiseCameras(IndexRow(kCameraReferences));

  TickProgress(1);
  if (flags & hf::kContourFits) FitViewContours();

  TickProgress(1);
  if (flags & hf::kAllPointViews) {
    for (int k = 0; k < 3; ++k) {
      const _mwArray rowsR = views[k].points.pointIndices;
      StoreRows(views[k + 3].points, rowsR, RowsOf(views[k].points, rowsR));
    }
  }

  TickProgress(1);
  if (flags & hf::kTriangulation) {
    const _mwArray exclude =
        cameraMethod <= 1 ? IndexRow(kTriangulationExclusions) : MakeEmptyArray();
    TriangulateViewPair(views[1], views[0], cameras[1], cameras[0], exclude);
    TriangulateViewPair(views[1], views[2], cameras[1], cameras[2], exclude);
  }

}

void QV3D_HeadRec::AlignToReconstruction() {
  TickProgress(1);
  const uint32_t variant = flags & hf::kMorphVariant;
  if (variant != 0) {
    TickProgress(1);
    if (IndexCount(outputPoints.pointIndices) > 0) {
      TickProgress(1);
      const _mwArray o = outputPoints.pointIndices;
      templatePoints.MorphTowardGroup(o, OutputRows(outputPoints, o), IndexRow(kProfileHeld));
      const _mwArray shown = SharedRows(o, views[1].points.pointIndices);
      if (IndexCount(shown) > 0) {
        views[1].points.MorphTowardGroup(shown, ProjectOutput(cameras[1], shown), MakeEmptyArray());
      }
      TickProgress(1);
      if (variant == hf::kProfileMorph) {
        AlignProfileGroups(views[0], cameras[0]);
        AlignProfileGroups(views[2], cameras[2]);
      }
    }
    if (variant == hf::kFrontOnlyMorph) {
      AddSingleViewPoints(views[1], cameras[1], templatePoints, IndexRow(kFrontEarPoints));
      TickProgress(1);
    } else if (variant == hf::kProfileMorph) {
      AddSingleViewPoints(views[1], cameras[1], templatePoints, IndexRow(kFrontSingleViewExclusions));
      const _mwArray o = outputPoints.pointIndices;
      if (IndexCount(o) > 0) {
        templatePoints.MorphTowardGroup(o, OutputRows(outputPoints, o), IndexRow(kProfileHeld));
      }
      // The checkpoints between the morph and the profiles' single-view
      // points stay where the ear shifts had them.
      TickProgress(1);
      TickProgress(1);
      TickProgress(1);
      AddSingleViewPoints(views[0], cameras[0], templatePoints, MakeEmptyArray());
      AddSingleViewPoints(views[2], cameras[2], templatePoints, MakeEmptyArray());
    }
  }
}

void QV3D_HeadRec::FinishOutput() {
  const uint32_t variant = flags & hf::kMorphVariant;
  TickProgress(1);
  {
    const _mwArray o = outputPoints.pointIndices;
    if (variant == hf::kProfileMorph) {
      if (IndexCount(o) > 0) templatePoints.MorphTowardGroup(o, OutputRows(outputPoints, o), MakeEmptyArray());
    } else if (variant == hf::kFrontOnlyMorph) {
      TickProgress(1);
      if (IndexCount(o) > 0) {
        templatePoints.MorphTowardGroup(o, OutputRows(outputPoints, o), IndexRow(kFrontOnlyHeld));
      }
    } else {
      RaiseError(ZEP_ERR_FP_MISMATCH);
    }
  }

  TickProgress(1);
  outputPoints.Copy(templatePoints);

  // The all-points views take the projections of the points that the
  // output has; a point of a view that the template lacks keeps its place.
  if (flags & hf::kAllPointViews) {
    const _mwArray rowsR = SharedRows(views[4].points.pointIndices, outputPoints.pointIndices);
    StoreRows(views[4].points, rowsR, ProjectOutput(cameras[1], rowsR));
  }

  TickProgress(1);
  if ((flags & hf::kViewSet) == hf::kFrontOnly) {
    const _mwArray right = SharedRows(views[3].points.pointIndices, outputPoints.pointIndices);
    StoreRows(views[3].points, right, ProjectOutput(cameras[0], right));
    const _mwArray left = SharedRows(views[5].points.pointIndices, outputPoints.pointIndices);
    StoreRows(views[5].points, left, ProjectOutput(cameras[2], left));
  }

  TickProgress(1);
  if (flags & hf::kSymmetrise) Symmetrise();

  TickProgress(1);
  const uint32_t depth = flags & hf::kDepthMode;
  if (depth == 0x800 || depth == 0x400) {
    AdjustDepth(OutputRows(outputPoints, IndexRow({2, 1})), 8.0f, depth == 0x800);
  }

  TickProgress(1);
  NarrowNeck(headVariant ? 4.0f : 7.0f);
  TickProgress(1);
}
