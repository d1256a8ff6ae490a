// What the face locator takes from the main model file: the three template
// matrices of the feature maps, four matrices of example jets at window
// points, and the per-landmark jet tables of model parts 6 and 7.
//
// The locator reads the data only through this record, which the loader
// fills from two engines and a test may fill directly.
#pragma once

#include <cstdint>

#include "foundation/qv_matrix.h"
#include "shapemodel/jet_table_list.h"

class ZEPShapeModelSearch;

// Example jets per landmark record: table r holds element (c, e, p, level),
// c = 0..7 the jet components; the first list gives magnitudes, the second
// phases. The locator reads level 2.
struct FaceJetSource {
  JetTableList* magnitudes = nullptr;
  JetTableList* phases = nullptr;
  int32_t examples = 0;
};

struct FaceModelData {
  const QV_MATRIX* orientation = nullptr;  // matrix 0: (level, pixel)
  const QV_MATRIX* rank = nullptr;         // matrix 1
  const QV_MATRIX* magnitude = nullptr;    // matrix 4
  // Matrices 8, 9, 12 and 13: one jet a row, 8 magnitudes then 8 phases.
  const QV_MATRIX* windowJets[4] = {nullptr, nullptr, nullptr, nullptr};
  FaceJetSource partA;  // model part 6
  FaceJetSource partB;  // model part 7
};

// The landmark record and point counts the jet scores read.
constexpr int32_t kFaceJetRecordsA = 12;
constexpr int32_t kFaceJetRecordsB = 7;
constexpr int32_t kFaceJetPoints = 11;
constexpr int32_t kFaceJetLevel = 2;

// The three template matrices only (face refinement); raises
// ZEP_ERR_MODEL_HEADER unless each has at least 16 rows and one column a
// window pixel.
void CheckFaceTemplateMatrices(const FaceModelData& data);
// Everything LocateFace reads: the template matrices, jet matrices of 16
// columns, and jet tables of both parts with the records, points, levels
// and examples the scores read (ZEP_ERR_MODEL_HEADER otherwise).
void CheckFaceModelData(const FaceModelData& data);

// The template and jet matrices of an engine that ran LoadLandmarkModel
// (a matrix the file lacks stays empty and fails the checks above).
void TakeFaceMatrices(ZEPShapeModelSearch& engine, FaceModelData* data);
// The jet tables of an engine loaded with a part of model kind 131 or 132.
FaceJetSource TakeFaceJets(ZEPShapeModelSearch& engine);
