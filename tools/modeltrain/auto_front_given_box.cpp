/*
 * Runs the front search chain on a padded copy of the photo and turns an engine exception into a
 * returned code. One engine serves the whole run, while x and y carry the current points from
 * search to search, so the steps depend on their order. The guide-point search takes the detail
 * anchors of the last RefineShape call, which must therefore belong to the shape kept.
 */
#include "modeltrain/auto_front_given_box.h"

#include "foundation/bitmap.h"
#include "foundation/error_model.h"
#include "foundation/float_vector.h"
#include "job/job_resources.h"
#include "location/front_auto_steps.h"
#include "location/front_photo_helpers.h"
#include "scenegraph/fp_coords.h"
#include "shapemodel/shape_model_search.h"

namespace modeltrain {

namespace {

void Run(QV_Bitmap& photo, const float given[4], QVSG_FPCOORDS& guideSet,
         JobResources& resources, bool qualityTest, const FaceModelData* faceData,
         FirstFaceSearch* firstSearch) {
  QV_Bitmap padded;
  PadPhoto(padded, photo);
  const PaddedPhotoOrigin origin = PaddedOrigin(photo);
  const float dx = static_cast<float>(origin.x);
  const float dy = static_cast<float>(origin.y);
  // Shifts the box into the padded picture: {100, 100, 80, 200} with origin (50, 40) becomes {150,
  // 150, 120, 240}.
  const FaceBox box{{given[0] + dx, given[1] + dx, given[2] + dy, given[3] + dy}};
  ShapeSearchHolder holder;
  if (holder.engine == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  ZEPShapeModelSearch& e = *holder.engine;
  PlaceInitialShape(box, e, padded);
  QVFloatVector x, y;
  FaceSearchSummary first;
  SearchFace74(e, x, y, resources, false, first, false);
  if (firstSearch != nullptr) firstSearch->summary = first;
  // Copied before the refinement and the second search are handed x and y, so the first result can
  // be restored.
  const QVFloatVector firstX(x), firstY(y);
  DetailAnchors detail;
  RefineShape(e, padded, x, y, box, detail);
  FaceRefinement firstRefinement;
  // Without the quality test this is false too, so the retry below checks qualityTest again.
  const bool judgedGood =
      qualityTest && CheckFaceQuality(e, first, resources, false, faceData, firstRefinement);
  if (qualityTest && firstSearch != nullptr) {
    firstSearch->judged = true;
    firstSearch->score = FaceSearchScore(firstRefinement, first.s[4]);
  }
  if (qualityTest && !judgedGood) {
    PlaceInitialShape(box, e, padded);
    FaceSearchSummary second;
    SearchFace74(e, x, y, resources, false, second, true);
    RefineShape(e, padded, x, y, box, detail);
    // True means the first search wins; refining again replaces the second search's detail
    // anchors.
    if (ChooseBetterSearch(e, first, second, resources, false, faceData, firstRefinement)) {
      x.Assign(firstX);
      y.Assign(firstY);
      RefineShape(e, padded, x, y, box, detail);
    }
  }
  SearchFace98(e, x, y, resources, false);
  SearchColour164(e, x, y, resources, false);
  SearchGuidePoints(e, guideSet, box, x, y, detail, resources, false);
  PadToFitPoints(photo, guideSet);
  UpscaleShortSide(photo, guideSet);
}

}  // namespace

void FaceBoxFromPoints(double rightX, double rightY, double leftX, double leftY, double chinY,
                       float box[4]) {
  // Corners (100, 80) and (160, 84) with chin row 190 give {130, 130, 82, 190}.
  const float cx = static_cast<float>(0.5 * (rightX + leftX));
  box[0] = cx;
  box[1] = cx;
  box[2] = static_cast<float>(0.5 * (rightY + leftY));
  box[3] = static_cast<float>(chinY);
}

int RunAutoFrontWithBox(QV_Bitmap& photo, const float box[4], QVSG_FPCOORDS& guideSet,
                        JobResources& resources, bool qualityTest,
                        const FaceModelData* faceData, FirstFaceSearch* first) {
  ClearErrorState();
  try {
    Run(photo, box, guideSet, resources, qualityTest, faceData, first);
  } catch (CoreException) {
  }
  // Read before the error state is cleared again.
  const int code = InternalErrorCode;
  ClearErrorState();
  return code;
}

}  // namespace modeltrain
