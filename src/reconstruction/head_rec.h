// The head reconstruction object: ZEPReconstruction, the interface of the
// stage, and QV3D_HeadRec, which holds one reconstruction's state (step
// flags, six views, three cameras, the template's points and curves, the
// output points) and its steps. QV3D_HeadRecSoS (head_rec_sos.h) completes
// it with Reconstruct.
//
// Point tables are indexed by collection row (1-based collection index), so
// one row names the same feature point in the template, every view and the
// output. Views [0] right profile, [1] front, [2] left profile are the
// working views; [3], [4], [5] the same photos with all their points.
// Cameras [0] right profile, [1] front, [2] left profile.
#pragma once

#include <cstdint>

#include "arraylib/mw_array.h"
#include "foundation/small_block_pool.h"
#include "reconstruction/cameras.h"
#include "reconstruction/fp_curve_set.h"
#include "reconstruction/head_fp.h"
#include "reconstruction/head_image.h"

class QVSG_FPCOORDS;
class ZEPErrorLog;
class ZEPPhotoSet;

class ZEPReconstruction : public PoolObject {
 public:
  ZEPReconstruction() = default;
  ZEPReconstruction(const ZEPReconstruction&) = delete;
  ZEPReconstruction& operator=(const ZEPReconstruction&) = delete;
  virtual ~ZEPReconstruction() = default;

  virtual void Initialise(void* argument) = 0;
  virtual void Reconstruct(QVSG_FPCOORDS& templateLeaf, ZEPPhotoSet& photoSet, ZEPErrorLog* log,
                           QVSG_FPCOORDS& outputLeaf, bool headVariant) = 0;
};

// Bits of QV3D_HeadRec::flags.
namespace head_rec_flags {
constexpr uint32_t kCameraMethod = 0x7;     // 1: cameras from the template
constexpr uint32_t kContourFits = 0x8;
constexpr uint32_t kTriangulation = 0xE0;   // any of 0x20, 0x40, 0x80
constexpr uint32_t kMorphVariant = 0x300;   // 0x100 front only, 0x200 with profiles
constexpr uint32_t kFrontOnlyMorph = 0x100;
constexpr uint32_t kProfileMorph = 0x200;
constexpr uint32_t kDepthMode = 0xC00;      // 0x400 x only, 0x800 x and y
constexpr uint32_t kSymmetrise = 0x1000;
constexpr uint32_t kAllPointViews = 0x2000;
constexpr uint32_t kViewSet = 0xC000;
constexpr uint32_t kFrontOnly = 0x4000;
constexpr uint32_t kBothProfiles = 0x8000;
// Camera method 1, contour fits, the front with one profile triangulated,
// the morph with profiles and the all-points views; no depth step (0x400
// would scale x of what lies behind "FB" by the rule of a camera eight head
// depths away, for close perspective photos).
constexpr uint32_t kDepthX = 0x400;
constexpr uint32_t kInitial = 0x2249;
}  // namespace head_rec_flags

class QV3D_HeadRec : public ZEPReconstruction {
 public:
  // Empty views and point sets, the initial cameras, flags kInitial.
  QV3D_HeadRec();
  ~QV3D_HeadRec() override;

  void Initialise(void*) override {}

  // View preparation: the template's points and curves, the six views and
  // an empty output table sized to the template's collection. Raises 44
  // when a used view's points are in another collection than the template.
  void PrepareViews(QVSG_FPCOORDS& templateLeaf, ZEPPhotoSet& photoSet, bool variant);
  // The pointCurves of templatePoints: per point the template curves
  // through it, the mask outlines left out.
  void IndexTemplateCurves();
  // Keeps the view points that its type names and that lie on one of its
  // curves, recording those curves. Fewer than 6 named points raise 44.
  void FilterViewPoints(QV3D_HeadImage& view);

  // The flag-driven sequence of the steps below (the log is not used), in
  // three stretches: the initial cameras, contour fits and triangulation;
  // the group morphs, profile alignment and single-view points; the final
  // morph, after which the output is the morphed template, and the
  // finishing touches.
  void RunSequence(ZEPErrorLog* log);
  void PlaceSharedPoints();
  void AlignToReconstruction();
  void FinishOutput();

  // The steps.
  void InitialiseCameras(_mwArray references);
  void FitViewContours();
  void TriangulateViewPair(const QV3D_HeadImage& viewA, const QV3D_HeadImage& viewB,
                           const QV3D_SoCam& camA, const QV3D_SoCam& camB, _mwArray exclude);
  void AddSingleViewPoints(const QV3D_HeadImage& view, const QV3D_SoCam& cam,
                           const QV3D_HeadFP& reference, _mwArray exclude);
  void AlignProfileGroups(QV3D_HeadImage& view, const QV3D_SoCam& camera);
  void ShiftEarPoints(QV3D_HeadImage& view, const QV3D_SoCam& camera, const _mwArray& pairRows,
                      const _mwArray& movedRows);
  void Symmetrise();
  void AdjustDepth(_mwArray rows, float factor, bool adjustY);
  void NarrowNeck(float percent);
  void ExportResults(QVSG_FPCOORDS& outputLeaf, ZEPPhotoSet& photoSet);

  // (P * out(R)')': the projections of output rows R (a row of collection
  // indices) through the camera, one row (x, y, w) each.
  _mwArray ProjectOutput(const QV3D_SoCam& camera, const _mwArray& rowsR) const;

  uint32_t flags = head_rec_flags::kInitial;
  QV3D_HeadImage views[6];
  QV3D_SoCam cameras[3];
  QV3D_HeadFP templatePoints;
  QV3D_FPCurveSet templateCurves;
  QV3D_HeadFP outputPoints;
  bool headVariant = false;

 private:
  void FitView(QV3D_HeadImage& view, const QV3D_SoCam& camera, const ZEPStringArrayList& anchors,
               const ZEPStringArray& loose);
};
