// The preparation of a colour search: InitSearch for the colour profile
// modes, then the widening of the outline, the learning of the colour
// models and the placing of the 24-point outline of model kind 13.
#include <cmath>

#include "foundation/error_model.h"
#include "shapemodel/shape_model_search.h"

void ZEPShapeModelSearch::CheckLandmarkTables() const {
  // Mode 4 and the jets compare with no example profile.
  if (profileMode == 4 || exampleJetCount <= 0) return;
  if (landmarkTables.Count() < contourCount) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  for (int32_t c = 0; c < contourCount; ++c) {
    const QVFloatArray6D& t = landmarkTables.Table(c);
    const float length = contourLengths.data[c];
    if (t.Data() == nullptr || t.Extent(0) < profileLength || t.Extent(1) < exampleJetCount ||
        static_cast<float>(t.Extent(2)) < length || t.Extent(3) < startLevel + 1) {
      RaiseError(ZEP_ERR_SIZE_MISMATCH);
    }
  }
}

void ZEPShapeModelSearch::InitColourSearch() {
  Prepare(5, true);
  const int32_t n = LandmarkCount();
  // 1. Widening about the centre of points 70 and 74, and the face colours.
  if (learnFaceColours != 0) {
    if (n < 142) RaiseError(ZEP_ERR_SIZE_MISMATCH);
    if (colourStyle < 0 || colourStyle >= kFaceModelCount) RaiseError(ZEP_ERR_INVALID_STATE);
    const QVFloatVector x0(currentX), y0(currentY);
    const float cx = (x0.data[74] + x0.data[70]) / 2.0f;
    const float cy = (y0.data[70] + y0.data[74]) / 2.0f;
    widenCentreX = cx;
    widenCentreY = cy;
    const float f = colourStyle == 5 ? 0.7f : 1.1f - 0.1f * static_cast<float>(colourStyle);
    for (int32_t i = 98; i < n; ++i) {
      currentX.data[i] = cx + f * (x0.data[i] - cx);
      currentY.data[i] = cy + f * (y0.data[i] - cy);
    }
    LearnFaceColours(colourStyle);
    if (colourStyle == 5) {
      for (int32_t i = 98; i < n; ++i) currentX.data[i] = cx + 1.14f * (currentX.data[i] - cx);
    }
  }
  // 2. The surround colours.
  if (learnSurroundColours != 0) LearnSurroundColours();
  // 3. Points 98 to 121 placed by the width of the face outline.
  if (modelKind == 13) {
    if (n < 122) RaiseError(ZEP_ERR_SIZE_MISMATCH);
    const QVFloatVector x0(currentX), y0(currentY);
    const float k = std::fabs(x0.data[0] - x0.data[24]);
    const float cx = (x0.data[74] + x0.data[70]) / 2.0f;
    const float cy = (y0.data[70] + y0.data[74]) / 2.0f;
    widenCentreX = cx;
    widenCentreY = cy;
    const float below = y0.data[109] - cy;
    if (below == 0.0f) RaiseError(ZEP_ERR_DEGENERATE);
    const float p =
        (y0.data[0] - 0.75f * k - 0.125f * k * static_cast<float>(colourStyle) - cy) / below;
    for (int32_t i = 98; i <= 121; ++i) {
      currentX.data[i] = cx + p * (x0.data[i] - cx);
      currentY.data[i] = cy + p * (y0.data[i] - cy);
    }
  }
}
