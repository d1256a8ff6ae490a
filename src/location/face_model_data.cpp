/*
 * Points a FaceModelData at the matrices and jet tables inside a loaded engine, and checks that
 * their shapes cover the indexes the scores use, raising on the first mismatch. Nothing is copied,
 * so the engine must outlive the record filled from it.
 */
#include "location/face_model_data.h"

#include <initializer_list>

#include "foundation/error_model.h"
#include "location/face_templates.h"
#include "shapemodel/shape_model_search.h"

namespace {

constexpr int32_t kMatrixOrientation = 0;
constexpr int32_t kMatrixRank = 1;
constexpr int32_t kMatrixMagnitude = 4;
constexpr int32_t kJetMatrices[4] = {8, 9, 12, 13};
constexpr int32_t kJetValues = 16;
constexpr int32_t kJetComponents = 8;

void Require(bool condition) {
  if (!condition) RaiseError(ZEP_ERR_MODEL_HEADER);
}

// Rows are levels and columns are window pixels; both are lower bounds, so a larger matrix passes
// too.
bool TemplateMatrix(const QV_MATRIX* m) {
  return m != nullptr && m->Rows() >= kTemplateLevels && m->Cols() >= kFaceWindowPixels;
}

// Every record below `records` that the scores read holds the examples'
// jets at points up to kFaceJetPoints - 1 and level kFaceJetLevel.
void CheckJets(const FaceJetSource& jets, int32_t records, const bool* read) {
  Require(jets.magnitudes != nullptr && jets.phases != nullptr && jets.examples >= 0);
  Require(jets.magnitudes->Count() >= records && jets.phases->Count() >= records);
  // Without examples no table shape is checked, but both lists must still exist and have enough
  // records.
  if (jets.examples == 0) return;
  for (int32_t r = 0; r < records; ++r) {
    // Records that the scores skip may have any shape.
    if (!read[r]) continue;
    for (const JetTableList* list : {jets.magnitudes, jets.phases}) {
      const QVFloatArray6D& t = list->Table(r);
      // Components and examples must match exactly, while points and levels are minimums: level
      // index 2 is read, so at least three levels are needed.
      Require(t.Extent(0) == kJetComponents && t.Extent(1) == jets.examples &&
              t.Extent(2) >= kFaceJetPoints && t.Extent(3) > kFaceJetLevel &&
              t.Total() > 0);
    }
  }
}

}  // namespace

void CheckFaceTemplateMatrices(const FaceModelData& data) {
  Require(TemplateMatrix(data.orientation) && TemplateMatrix(data.rank) &&
          TemplateMatrix(data.magnitude));
}

void CheckFaceModelData(const FaceModelData& data) {
  CheckFaceTemplateMatrices(data);
  for (const QV_MATRIX* m : data.windowJets) Require(m != nullptr && m->Cols() == kJetValues);
  // Part A is read at records 0, 3 and 6 to 11, part B at record 6 alone; a score that reads
  // another record needs its flag set here.
  static const bool kReadA[kFaceJetRecordsA] = {true, false, false, true, false, false,
                                                true, true,  true,  true, true,  true};
  static const bool kReadB[kFaceJetRecordsB] = {false, false, false, false, false, false, true};
  CheckJets(data.partA, kFaceJetRecordsA, kReadA);
  CheckJets(data.partB, kFaceJetRecordsB, kReadB);
}

void TakeFaceMatrices(ZEPShapeModelSearch& engine, FaceModelData* data) {
  data->orientation = &engine.extraMatrices[kMatrixOrientation];
  data->rank = &engine.extraMatrices[kMatrixRank];
  data->magnitude = &engine.extraMatrices[kMatrixMagnitude];
  for (int32_t i = 0; i < 4; ++i) data->windowJets[i] = &engine.extraMatrices[kJetMatrices[i]];
}

FaceJetSource TakeFaceJets(ZEPShapeModelSearch& engine) {
  FaceJetSource jets;
  jets.magnitudes = &engine.landmarkJetsA;
  jets.phases = &engine.landmarkJetsB;
  jets.examples = engine.exampleJetCount;
  return jets;
}
