/*
 * Runs one truth case through the head reconstruction and turns the outcome into the numbers of a
 * CaseResult. The steps run in a fixed order, and the invariants are read between them, because
 * the offsets depend on the points and cameras as they stand at that moment. Afterwards the output
 * leaf and the camera matrices are compared with the job's truth. One similarity, fitted on the
 * reconstructed points, serves the group errors, the width and both cameras, so these numbers
 * share one alignment.
 */
#include "recon_run.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/error_model.h"
#include "foundation/job_state.h"
#include "reconstruction/head_rec_sos.h"
#include "reconstruction/index_rows.h"

namespace recon_eval {
namespace {

// One-based, like the entries of the index lists: they lose one where they index job.truth, but go
// to HoldsRow and IndexRow unchanged.
constexpr int kRowFT = 1, kRowFB = 2, kRowS9 = 19;

// Largest distance of V(rows) from the projections of the output rows.
double LargestOffset(const QV3D_HeadRec& rec, const QV3D_HeadImage& view, const QV3D_SoCam& camera,
                     const _mwArray& rowsR) {
  const _mwArray projected = rec.ProjectOutput(camera, rowsR);
  double largest = 0;
  for (int i = 0; i < IndexCount(rowsR); ++i) {
    // Projections follow the order of rowsR, while the view's points are indexed by row. With
    // rowsR = {19}, projection 0 is compared with view point 18.
    const int row = IndexAt(rowsR, i) - 1;
    const double dx = static_cast<double>(projected.ElementAt(i, 0)) - view.points.ElementAt(row, 0);
    const double dy = static_cast<double>(projected.ElementAt(i, 1)) - view.points.ElementAt(row, 1);
    largest = std::fmax(largest, std::sqrt(dx * dx + dy * dy));
  }
  return largest;
}

// Fits offset = slope * x by least squares. For truth x of -10 and 10 and aligned x of -9 and 9,
// the offsets 1 and -1 give -20 / 200 = -0.1. Centring x on its mean keeps a constant shift out of
// the slope.
double WidthStretch(const std::vector<synth::Vec3>& from, const std::vector<synth::Vec3>& to,
                    const Similarity& s) {
  double meanX = 0;
  for (const synth::Vec3& t : to) meanX += t.x;
  // The divisor of at least 1 avoids 0 / 0 for an empty list; truthSquared then stays 0 and the
  // result is 0.
  meanX /= static_cast<double>(std::max<size_t>(to.size(), 1));
  double offsetTimesTruth = 0, truthSquared = 0;
  for (size_t i = 0; i < from.size(); ++i) {
    const double x = to[i].x - meanX;
    offsetTimesTruth += (s.Apply(from[i]).x - to[i].x) * x;
    truthSquared += x * x;
  }
  return truthSquared > 0 ? offsetTimesTruth / truthSquared : 0;
}

void ReadCamera(const QV_MATRIX& m, double out[3][4]) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) out[i][j] = m(i, j);
  }
}

}  // namespace

CaseResult RunCase(const TruthCase& c) {
  CaseResult result;
  TruthJob job = BuildTruthJob(c);
  ResetJobState();
  QV3D_HeadRecSoS rec;
  _mwArray triangulated;
  try {
    // Clears the depth mode bits before setting one, so a mode already in the flags cannot mix
    // with the case's choice; the other flags stay.
    rec.flags = (rec.flags & ~head_rec_flags::kDepthMode) | (c.depthStep ? head_rec_flags::kDepthX : 0u);
    rec.PrepareViews(*job.templateLeaf, *job.photoSet, false);
    rec.PlaceSharedPoints();
    // The list as the triangulation leaves it. It is read again after AlignToReconstruction as
    // reconstructed, and the two lists feed separate counts and errors.
    triangulated = rec.outputPoints.pointIndices;
    result.frontReprojection = LargestOffset(rec, rec.views[1], rec.cameras[1], triangulated);
    rec.AlignToReconstruction();
    // Without a profile or a reconstructed S9 there is nothing to compare, and s9Offset stays 0.
    // Views 0 and 2 are the profiles, view 1 is the front.
    if (c.withProfile && HoldsRow(rec.outputPoints.pointIndices, kRowS9)) {
      const _mwArray s9 = IndexRow({kRowS9});
      result.s9Offset = std::fmax(LargestOffset(rec, rec.views[0], rec.cameras[0], s9),
                                  LargestOffset(rec, rec.views[2], rec.cameras[2], s9));
    }
    const _mwArray reconstructed = rec.outputPoints.pointIndices;
    rec.FinishOutput();
    rec.ExportResults(*job.outputLeaf, *job.photoSet);
    result.triangulated = IndexCount(triangulated);
    result.reconstructed = IndexCount(reconstructed);

    // Reconstructed points against the truth.
    std::vector<synth::Vec3> from, to, triFrom, triTo;
    std::vector<int> groups;
    const std::vector<synth::NamedPoint>& named = TemplatePoints();
    for (int i = 0; i < IndexCount(reconstructed); ++i) {
      const int row = IndexAt(reconstructed, i);
      float x = 0, y = 0, z = 0, w = 0;
      // Skipping before the first push_back keeps from, to and groups parallel. Their length can
      // therefore be below result.reconstructed, which counts the list itself.
      if (!job.outputLeaf->isPointSet(static_cast<uint32_t>(row - 1))) continue;
      job.outputLeaf->getPointAt(static_cast<uint32_t>(row - 1), &x, &y, &z, &w);
      from.push_back({x, y, z});
      to.push_back(job.truth[static_cast<size_t>(row - 1)]);
      // A name outside the groups gives -1, which matches no g below: the point counts in allRms
      // but in no group.
      groups.push_back(GroupOf(named[static_cast<size_t>(row - 1)].id));
      if (HoldsRow(triangulated, row)) {
        triFrom.push_back(from.back());
        triTo.push_back(to.back());
      }
    }
    const double height = synth::Length(job.truth[kRowFT - 1] - job.truth[kRowFB - 1]);
    const Similarity all = AlignSimilarity(from, to);
    result.allRms = Rms(from, to, all) / height;
    result.planeRms = PlaneRms(from, to) / height;
    result.widthStretch = WidthStretch(from, to, all);
    // Fewer than three points cannot fix a rotation in space, so triangulatedRms keeps its 0.
    if (triFrom.size() >= 3) {
      result.triangulatedRms = Rms(triFrom, triTo, AlignSimilarity(triFrom, triTo)) / height;
    }
    for (int g = 0; g < kGroupCount; ++g) {
      std::vector<synth::Vec3> gf, gt;
      for (size_t i = 0; i < from.size(); ++i) {
        if (groups[i] != g) continue;
        gf.push_back(from[i]);
        gt.push_back(to[i]);
      }
      result.groupCount[g] = static_cast<int>(gf.size());
      // Uses the similarity of the whole head, not one of the group's own, so a nose of the right
      // shape in the wrong place still shows an error.
      result.groupRms[g] = Rms(gf, gt, all) / height;
    }
    double estimated[3][4], truth[3][4];
    ReadCamera((*job.photoSet)[ZEPPhotoSet::kFront]->cameraMatrix, estimated);
    const auto frontTruth = job.frontCamera.Matrix();
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 4; ++j) truth[i][j] = frontTruth[static_cast<size_t>(i)][static_cast<size_t>(j)];
    }
    result.front = CompareCamera(estimated, truth, all);
    if (c.withProfile) {
      ReadCamera((*job.photoSet)[ZEPPhotoSet::kRightProfile]->cameraMatrix, estimated);
      const auto rightTruth = job.rightCamera.Matrix();
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) truth[i][j] = rightTruth[static_cast<size_t>(i)][static_cast<size_t>(j)];
      }
      result.right = CompareCamera(estimated, truth, all);
    }
  } catch (CoreException e) {
    result.failed = true;
    result.errorCode = e;
    ResetJobState();
  }
  return result;
}

}  // namespace recon_eval
