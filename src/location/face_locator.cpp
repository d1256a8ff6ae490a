/*
 * Owns the locator's work table and profile model, and fills the table from the model matrices
 * with the statistics, mask, level scores and histograms that the window scores read.
 */
#include "location/face_locator.h"

#include "foundation/error_model.h"
#include "location/profile_model.h"

ZEPFaceLocator::ZEPFaceLocator() : workTable(nullptr), profileModel(nullptr) {}

ZEPFaceLocator::~ZEPFaceLocator() {
  FreeWorkTable();
  delete profileModel;
  profileModel = nullptr;
}

void ZEPFaceLocator::ReplaceWorkTable() {
  FreeWorkTable();
  workTable = new FaceWorkTable;
  if (workTable == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
}

void ZEPFaceLocator::FreeWorkTable() {
  delete workTable;
  workTable = nullptr;
}

// Writes through workTable, so ReplaceWorkTable must have run first.
void ZEPFaceLocator::PrepareFaceTemplates(const FaceModelData& model) {
  FaceWorkTable& t = *workTable;
  FillLinearStatistics(*model.magnitude, t.magnitude);
  FillLinearStatistics(*model.rank, t.rank);
  FillCircularStatistics(*model.orientation, t.orientation);
  MakeWindowMask(t.mask);
  MakeLevelScoreTable(t.levelScores);
  FillHistogramTable(*model.orientation, t.orientation);
  FillHistogramTable(*model.rank, t.rank);
  FillHistogramTable(*model.magnitude, t.magnitude);
}

bool RefinementFoundWindow(const QVFloatVector& refinement) {
  // The minima start at 1e10, so a smaller first value shows that some window was scored.
  return refinement.count == 6 && refinement.data[0] < 1e10f;
}
