// ZEPFaceLocator: finds a face, and the profile of a head, in a photo
// without guide points, and judges how face-like a photo is around a
// window. The automatic front analysis locates and refines the face with
// it, the automatic side analysis locates the profile.
//
// Every location or refinement run allocates the work table (the face
// template and its tables) and frees it when it ends normally; a run that
// stops early leaves it for the next run or the destructor.
//
// The face data come from the main model file through FaceModelData; the
// profile data are the six matrices M0..M5 read by LoadProfileModel (a
// test may fill them directly) and the profile model built from them.
#pragma once

#include <cstdint>

#include "foundation/bitmap.h"
#include "foundation/float_vector.h"
#include "foundation/qv_matrix.h"
#include "foundation/small_block_pool.h"
#include "location/face_model_data.h"
#include "location/face_templates.h"

class JobResources;
class ZEPErrorLog;
class ZEPProfileModel;

constexpr int32_t kProfileLevelVectors = 30;
constexpr int32_t kProfileLevelFlags = 24;

class ZEPFaceLocator : public PoolObject {
 public:
  ZEPFaceLocator();
  ~ZEPFaceLocator();
  ZEPFaceLocator(const ZEPFaceLocator&) = delete;
  ZEPFaceLocator& operator=(const ZEPFaceLocator&) = delete;

  // --- Face location (face_location.cpp) ---
  // Loads the face data from the main model file (its first value 1000
  // when `guided`, else 4000) and locates the face. Output: {centre x,
  // centre x, row 31 of the window, row 60 of the window} in photo pixels.
  // Raises ZEP_ERR_FACE_NOT_FOUND when no window fits the photo and
  // ZEP_ERR_MODEL_HEADER for face data of the wrong shape. Returns with
  // the output untouched when an error code is already set after the
  // loading or the coarse pass.
  void LocateFace(QVFloatVector& out, QV_Bitmap& photo, const JobResources& resources,
                  bool guided, ZEPErrorLog* log);
  void LocateFaceWithModel(QVFloatVector& out, QV_Bitmap& photo, const FaceModelData& model);

  // --- Face refinement (face_refinement.cpp) ---
  // Six face-likeness values of the windows up to 4 pixels from (x0, y0)
  // (all minima, smaller is more face-like; 1e10 when no window fits).
  void RefineFace(QVFloatVector& out, const QV_Bitmap& image, const JobResources& resources,
                  bool guided, int32_t x0, int32_t y0);
  void RefineFaceWithModel(QVFloatVector& out, const QV_Bitmap& image,
                           const FaceModelData& model, int32_t x0, int32_t y0);

  // --- Profile data and model (profile_model.cpp) ---
  // Reads the "90016" and "90017" files of the job (ZEP_ERR_MODEL_VERSION
  // for a file that is missing, short, or of another shape).
  void LoadProfileModel(const JobResources& resources);
  void LoadProfileModel(const char* histogramsPath, const char* peakMapPath);
  // Builds the profile model from M0..M4, replacing any previous one.
  void BuildProfileModel();

  // --- Profile location (profile_location.cpp) ---
  // One candidate window per pyramid level from *first (coarsest, at most
  // 23) down to *last: levels[k] = {s (x + 71), s (x + 71), s (y + 40),
  // s (y + 72)} with s = 1.26^k; flags[k] = 1 for every level that had a
  // window position, the other flags 0. Path, flag and log are not used.
  void LocateProfile(QVFloatVector* levels, QV_Bitmap& photo, const char* path, bool guided,
                     ZEPErrorLog* log, int32_t* first, int32_t* last, uint8_t* flags);
  // Scores a 104 x 106 cut-out of a side photo: the best negated template
  // total and the best peak score (1e10 when nothing was scored).
  void LocateProfileFeatures(const QV_Bitmap& image, int32_t unused, ZEPErrorLog* log,
                             float* bestTotal, float* bestPeak);

  FaceWorkTable* workTable;
  ZEPProfileModel* profileModel;
  QV_MATRIX profileData[6];

 private:
  void ReplaceWorkTable();
  void FreeWorkTable();
  // Mean levels, variances, mask, level scores and histograms.
  void PrepareFaceTemplates(const FaceModelData& model);
};

// False for a refinement that found no window (its values are 1e10).
bool RefinementFoundWindow(const QVFloatVector& refinement);
