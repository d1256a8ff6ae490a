// The automatic front analysis with the face box handed in instead of
// located: the same chain of searches as DoAnalysisAuto (74-point face
// search, detail frame, 98-point, colour and guide-point searches, the
// photo padded or enlarged at the end), for evaluations and tests that
// measure the searches while the face locator's data are not trained.
//
// With `qualityTest` the first face search is judged as the analysis
// judges it (which needs the locator's template matrices) and, when
// implausible, the second search runs and the better one is kept; without
// it the first search is taken as it is.
#pragma once

#include <cstdint>

#include "location/front_search_choice.h"

class JobResources;
class QV_Bitmap;
class QVSG_FPCOORDS;
struct FaceModelData;

namespace modeltrain {

// The first face search of a run: its summary and, where the quality test
// judged it, the score the test held against kFaceScoreLimit.
struct FirstFaceSearch {
  FaceSearchSummary summary;
  bool judged = false;
  float score = 0.0f;
};

// The face box of the outer eye corners (the person's right, then left)
// and the chin's row, in the layout RunAutoFrontWithBox takes: their
// midpoint's x twice, their mean row, the chin's row.
void FaceBoxFromPoints(double rightX, double rightY, double leftX, double leftY, double chinY,
                       float box[4]);

// box: {centre x, centre x, eye-line y, chin y} in photo pixels. Writes
// the nine guide points into `guideSet` (photo pixels of the photo left in
// `photo`); returns the internal code the run ended with (0 = done).
// first (when given) receives the first face search as far as the run got.
int RunAutoFrontWithBox(QV_Bitmap& photo, const float box[4], QVSG_FPCOORDS& guideSet,
                        JobResources& resources, bool qualityTest,
                        const FaceModelData* faceData, FirstFaceSearch* first);

}  // namespace modeltrain
