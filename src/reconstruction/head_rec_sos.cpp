// The scaled-orthographic reconstruction and its view preparation.
#include "reconstruction/head_rec_sos.h"

#include "foundation/error_model.h"
#include "foundation/job_state.h"
#include "job/photo_info.h"
#include "scenegraph/fp_coords.h"

namespace hf = head_rec_flags;

// Loads the template and the photos into the reconstruction's state, then runs the steps on it and
// exports the outcome. The front photo is required; the profiles count only as a pair, so a single
// profile is treated as front only. The choice is recorded in flags, which later steps read to
// pick their branch. Template points and curves are loaded first because the filtering of the
// views depends on them. Flag bits are added to those already present, so an object serves one
// preparation.
void QV3D_HeadRec::PrepareViews(QVSG_FPCOORDS& templateLeaf, ZEPPhotoSet& photoSet, bool variant) {
  headVariant = variant;
  TickProgress(1);
  templatePoints.FillFromFPCoords(templateLeaf, 4, ZEPStringArray());
  templateCurves.FillFromFPCoords(templateLeaf, 4, ZEPStringArray());
  TickProgress(1);

  const uint32_t collection = templateLeaf.getCollectionType();
  ZEPPhotoInfo* front = photoSet[ZEPPhotoSet::kFront];
  if (front == nullptr) RaiseError(ZEP_ERR_FP_MISMATCH);
  {
    QV3D_HeadImage all(*front, 3);
    views[4].Copy(all);
    QV3D_HeadImage working(*front, 1);
    views[1].Copy(working);
  }
  // Rows are matched by collection index, so points of another collection would pair unrelated
  // features.
  if (views[1].points.collectionType != collection) RaiseError(ZEP_ERR_FP_MISMATCH);
  TickProgress(1);

  ZEPPhotoInfo* right = photoSet[ZEPPhotoSet::kRightProfile];
  ZEPPhotoInfo* left = photoSet[ZEPPhotoSet::kLeftProfile];
  if (right != nullptr && left != nullptr) {
    TickProgress(1);
    flags |= hf::kBothProfiles;
    {
      QV3D_HeadImage rightAll(*right, 3);
      views[3].Copy(rightAll);
      QV3D_HeadImage leftAll(*left, 3);
      views[5].Copy(leftAll);
    }
    TickProgress(1);
    {
      QV3D_HeadImage working(*right, 0);
      views[0].Copy(working);
    }
    TickProgress(1);
    {
      QV3D_HeadImage working(*left, 2);
      views[2].Copy(working);
    }
    TickProgress(1);
    if (views[0].points.collectionType != collection ||
        views[2].points.collectionType != collection) {
      RaiseError(ZEP_ERR_FP_MISMATCH);
    }
  } else {
    TickProgress(1);
    flags |= hf::kFrontOnly;
    // The side views start as copies of the front, including its name lists, so the filtering
    // below treats all three alike. Views 3 and 5 are not filled in this branch.
    views[0].Copy(views[1]);
    views[2].Copy(views[1]);
    // Without profiles there is no second view to triangulate, so those bits give way to the
    // front-only morph. From the initial 0x2249, adding 0x4000 gives 0x6249, clearing leaves
    // 0x6009, and the result is 0x6109.
    flags = (flags & ~(hf::kTriangulation | hf::kProfileMorph)) | hf::kFrontOnlyMorph;
  }

  TickProgress(1);
  IndexTemplateCurves();
  TickProgress(1);
  FilterViewPoints(views[1]);
  TickProgress(1);
  FilterViewPoints(views[2]);
  TickProgress(1);
  FilterViewPoints(views[0]);
  TickProgress(1);
  // One row per collection point lets the output share row numbers with the template and the
  // views.
  outputPoints.Reset(collection, templateLeaf.getNumPoints(), 4);
  TickProgress(1);
}

void QV3D_HeadRecSoS::Reconstruct(QVSG_FPCOORDS& templateLeaf, ZEPPhotoSet& photoSet,
                                  ZEPErrorLog* log, QVSG_FPCOORDS& outputLeaf, bool variant) {
  TickProgress(1);
  PrepareViews(templateLeaf, photoSet, variant);
  TickProgress(1);
  RunSequence(log);
  TickProgress(1);
  ExportResults(outputLeaf, photoSet);
  TickProgress(1);
}
