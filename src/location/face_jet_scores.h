// Gabor-jet scores of the face locator: how well the jet at a facial point
// of a candidate face matches the model's example jets there.
#pragma once

#include <cstdint>

#include "foundation/grey_bitmap.h"
#include "foundation/qv_matrix.h"
#include "location/face_model_data.h"
#include "shapemodel/gabor_filter_bank.h"

constexpr int32_t kFeatureJetSlots = 24;

// Where a feature jet is measured (window pixels) and which examples it is
// compared with: point `point` of landmark record `record` of part 6, or
// of part 7 when partB is set.
struct FeatureJetPoint {
  int32_t slot;
  bool partB;
  int32_t dx, dy, record, point;
};
constexpr int32_t kFeatureJetPointCount = 20;
extern const FeatureJetPoint kFeatureJetPoints[kFeatureJetPointCount];

// Where a window jet is measured and which jet matrix (0..3 for matrices
// 8, 9, 12, 13) holds its examples.
struct WindowJetPoint {
  int32_t slot, x, y, matrix;
};
constexpr int32_t kWindowJetPointCount = 4;
extern const WindowJetPoint kWindowJetPoints[kWindowJetPointCount];

// The jet of `grey` at (x, y) against the examples of point `point` of
// landmark record `record`; adds the best similarity, or -1e11 when the
// source has no examples.
void FeatureJetScore(const QVGreyBitmapFloat& grey, ZEPGaborFilterBank& bank,
                     const FaceJetSource& jets, int32_t x, int32_t y, int32_t record,
                     int32_t point, float* accumulator);

// The jet of the window at (x, y) against every row of the matrix (values
// 0..7 magnitudes, 8..15 phases); adds the best similarity, at least 0.
void WindowJetScore(const QVGreyBitmapFloat& window, ZEPGaborFilterBank& bank, int32_t x,
                    int32_t y, const QV_MATRIX& jets, float* accumulator);

// Window points (19, 31) and (36, 31) against matrices 8 and 9.
void SideJetPairScore(const QVGreyBitmapFloat& window, ZEPGaborFilterBank& bank,
                      const FaceModelData& model, float* accumulator);
// Window points (28, 31) and (27, 40) against matrices 12 and 13.
void MiddleJetPairScore(const QVGreyBitmapFloat& window, ZEPGaborFilterBank& bank,
                        const FaceModelData& model, float* accumulator);

// The 24 feature scores of the window at (x, y) of a pyramid level: slots
// 0..15 and 20..23 the feature-jet scores at fixed window points of the
// level's grey image, slots 16..19 the window-jet scores of the equalised
// grey window. Each slot is set, not added to.
void ScoreFeatureJets(const QVGreyBitmapFloat& grey, const QVGreyBitmapFloat& window,
                      ZEPGaborFilterBank& bank, const FaceModelData& model, int32_t x, int32_t y,
                      float* slots);
