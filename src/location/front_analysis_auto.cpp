// The automatic front analysis: the face located on the padded photo, a
// 74-point face search tested for quality (and, when implausible, a second
// search and the choice between them), then the 98-point, colour and
// guide-point searches, each from the previous one's points; the nine
// guide points return to the photo, which is padded or enlarged when
// needed.
#include <memory>

#include "foundation/bitmap.h"
#include "foundation/error_model.h"
#include "foundation/float_vector.h"
#include "job/job_resources.h"
#include "location/face_locator.h"
#include "location/front_auto_steps.h"
#include "location/front_engine_settings.h"
#include "location/front_photo_helpers.h"
#include "location/image_analysis_front.h"
#include "scenegraph/fp_coords.h"
#include "shapemodel/shape_model_search.h"

namespace {

// The face box of the padded photo; the locator lives only for the call.
FaceBox LocateFaceBox(QV_Bitmap& padded, const JobResources& resources, bool guided,
                      ZEPErrorLog* log, const FaceModelData* faceData) {
  std::unique_ptr<ZEPFaceLocator> locator(new ZEPFaceLocator);
  if (!locator) RaiseError(ZEP_ERR_NO_MEMORY);
  QVFloatVector box;
  if (faceData != nullptr) {
    locator->LocateFaceWithModel(box, padded, *faceData);
  } else {
    locator->LocateFace(box, padded, resources, guided, log);
  }
  TickOrStop();
  if (box.count != 4) RaiseError(ZEP_ERR_FACE_NOT_FOUND);
  FaceBox out;
  for (int32_t k = 0; k < 4; ++k) out.v[k] = box.data[k];
  return out;
}

}  // namespace

void ZEPImageAnalysisFront::DoAnalysisAuto(QVSG_FPCOORDS& guideSet, QV_Bitmap& photo,
                                           QV_AlphaBitmap&, QV_Bitmap*, QV_AlphaBitmap*,
                                           ZEPErrorLog* log, QVSG_FPCOORDS&, uint8_t, float*,
                                           QV_Bitmap&, JobResources& resources) {
  const bool guided = resources.guidePointsGiven != 0;
  TickOrStop();
  QV_Bitmap padded;
  PadPhoto(padded, photo);
  ShapeSearchHolder holder;
  if (holder.engine == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  ZEPShapeModelSearch& e = *holder.engine;
  const FaceBox box = LocateFaceBox(padded, resources, guided, log, faceData);

  PlaceInitialShape(box, e, padded);
  QVFloatVector x, y;
  FaceSearchSummary first;
  SearchFace74(e, x, y, resources, guided, first, false);
  TickOrStop();
  const QVFloatVector firstX(x), firstY(y);
  DetailAnchors detail;
  RefineShape(e, padded, x, y, box, detail);
  TickOrStop();
  FaceRefinement firstRefinement;
  if (!CheckFaceQuality(e, first, resources, guided, faceData, firstRefinement)) {
    TickOrStop();
    PlaceInitialShape(box, e, padded);
    FaceSearchSummary second;
    SearchFace74(e, x, y, resources, guided, second, true);
    TickOrStop();
    RefineShape(e, padded, x, y, box, detail);
    // Raises 40 when neither search is acceptable.
    const bool keepFirst = ChooseBetterSearch(e, first, second, resources, guided, faceData,
                                              firstRefinement);
    TickOrStop();
    if (keepFirst) {
      // The detail image must belong to the first shape again.
      x.Assign(firstX);
      y.Assign(firstY);
      RefineShape(e, padded, x, y, box, detail);
    }
  }
  TickOrStop();
  SearchFace98(e, x, y, resources, guided);
  TickOrStop();
  SearchColour164(e, x, y, resources, guided);
  TickOrStop();
  SearchGuidePoints(e, guideSet, box, x, y, detail, resources, guided);
  TickOrStop();
  PadToFitPoints(photo, guideSet);
  UpscaleShortSide(photo, guideSet);
  TickOrStop();
}
