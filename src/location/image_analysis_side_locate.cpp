// Step B of automatic location: the seven guide points of a right profile
// found without guide points.
#include "foundation/bitmap.h"
#include "foundation/error_model.h"
#include "job/job_resources.h"
#include "location/face_locator.h"
#include "location/front_engine_settings.h"
#include "location/front_photo_helpers.h"
#include "location/image_analysis_side.h"
#include "location/side_profile_location.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/tag.h"
#include "shapemodel/shape_model_search.h"

namespace {

// Entry i names the shape point kJetModelGuidePoints[i], so the two tables must keep the same
// order.
constexpr uint32_t kGuideTags[7] = {MakeTag("S8  "), MakeTag("FB  "), MakeTag("S9  "),
                                   MakeTag("EYR3"), MakeTag("EAR1"), MakeTag("FT  "),
                                   MakeTag("S3  ")};

// The holder keeps the engine, and the returned reference is good only while that holder lives. A
// holder without an engine raises ZEP_ERR_NO_MEMORY before the model file is touched.
ZEPShapeModelSearch& JetEngine(ShapeSearchHolder& holder, const char* path, bool checked) {
  if (holder.engine == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  LoadProfileJetModel(*holder.engine, path, checked);
  return *holder.engine;
}

}  // namespace

int ZEPImageAnalysisSide::AutomaticMarkedPoints_Template(
    QVSG_FPCOORDS& sideSet, QV_Bitmap&, QV_AlphaBitmap&, QV_Bitmap& sidePhoto, QV_AlphaBitmap&,
    ZEPErrorLog*, QVSG_FPCOORDS&, uint8_t, float*, QV_Bitmap&, JobResources& jobResources,
    QVSG_FPCOORDS&, float& profileSearchScore) {
  // The whole search works on this padded copy, so the positions it finds are in padded pixels,
  // not in those of the photo passed in.
  QV_Bitmap padded;
  PadPhoto(padded, sidePhoto);
  TickOrStop();
  ZEPFaceLocator locator;
  // Loading comes first because BuildProfileModel derives the scoring model from the matrices that
  // this call fills.
  locator.LoadProfileModel(jobResources);
  locator.BuildProfileModel();
  TickOrStop();
  ProfileProposals proposals;
  ProposeProfiles(locator, padded, proposals);
  // Both holders are declared in the method's own scope so that the two engines outlast
  // LocateProfileShape.
  ShapeSearchHolder holderA;
  ShapeSearchHolder holderB;
  ZEPShapeModelSearch& engineA = JetEngine(holderA, jobResources.jetModelAPath, true);
  ZEPShapeModelSearch& engineB = JetEngine(holderB, jobResources.jetModelBPath, false);
  TickOrStop();
  const LocatedProfile located = LocateProfileShape(proposals, locator, engineA, engineB, padded);
  profileSearchScore = located.score;
  sideSet.setCollection(MakeTag("FUND"));
  for (int32_t i = 0; i < 7; ++i) {
    const int32_t point = kJetModelGuidePoints[i];
    sideSet.setPoint(kGuideTags[i], located.x.data[point], located.y.data[point], 0.0f,
                     1.0f);
  }
  // The points just stored refer to the padded image, so the caller's photo is replaced by it;
  // without this step the guide points would not match the photo used by later steps.
  sidePhoto.CopyFrom(padded);
  TickOrStop();
  return 0;
}
