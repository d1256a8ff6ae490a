// Measures the guided front analysis (DoAnalysisMetaData) on held-out
// synthetic front pictures: guide points at their true places moved by up
// to a given number of pixels, the analysis run as the pipeline runs it,
// and its named points compared with the picture's exact truth.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modeltrain/auto_front_given_box.h"
#include "modeltrain/training_picture.h"

class QV_Bitmap;
struct FaceModelData;

namespace modeltrain {

struct GuidedFrontResult {
  uint64_t seed = 0;
  int errorCode = 0;       // the analysis's internal code (0 = done)
  double d = 0;            // outer-eye-corner distance D, pixels
  double meanError = 0;    // over the named points of the 190-point shape, / D
  double eyeError = 0;     // over the 36 eye contour points, / D
  int namedPoints = 0;     // points compared
  double invariantError = 0;  // largest distance of the five jaw points from their guide points, px
};

struct GuidedFrontOptions {
  std::string dataDirectory;  // holds the guided main model and the example set
  uint64_t firstSeed = 1000000;
  int renders = 20;
  double guideNoise = 2.0;  // pixels, uniform per coordinate
  PictureSpread spread = PictureSpread::kNarrow;  // the pictures' backgrounds and key light
  // The automatic analysis's face data in place of the main model file's
  // (null: the file's).
  const FaceModelData* faceData = nullptr;
  // The automatic analysis with the face box of the picture's truth (the
  // eye midpoint and the chin below it) in place of the face locator, and
  // the first face search taken without the quality test.
  bool truthFaceBox = false;
};

// False with a message when a picture or a file cannot be prepared; the
// analysis's own failures are results.
bool EvaluateGuidedFront(const GuidedFrontOptions& options, std::vector<GuidedFrontResult>* results,
                         std::string* error);

// The automatic analysis (DoAnalysisAuto) on the same renders: success
// when it ends without error and every guide point lies within `within` D
// of its true place (the truth moved with a padded photo).
struct AutoFrontResult {
  uint64_t seed = 0;
  int errorCode = 0;
  double d = 0;
  double worstGuideError = 0;  // / D
  double guideErrors[9] = {};  // / D, in the order of kFrontGuideIds
  // With the truth's face box: the first face search's summary passed the
  // plausibility limits of the quality test (its refinement score is not
  // judged).
  bool firstSearchPlausible = false;
  int photoWidth = 0;          // of the photo after the analysis
  // Found minus true position of each guide point, / D (x, y).
  double guideOffsets[9][2] = {};
};
bool EvaluateAutoFront(const GuidedFrontOptions& options, std::vector<AutoFrontResult>* results,
                       std::string* error);
// The automatic analysis on pictures without a face (the renderer's
// cluttered background alone); the internal code of each.
bool EvaluateFaceFreePictures(const GuidedFrontOptions& options, std::vector<int>* codes,
                              std::string* error);

// The automatic analysis on one photo (changed as the analysis changes
// it, e.g. padded): its internal code, and when 0 the nine guide points
// in the order of kFrontGuideIds in the returned photo's pixels. False
// with a message when the resources cannot be made.
bool RunAutoFrontOnPhoto(const std::string& dataDirectory, QV_Bitmap& photo, int* code,
                         float points[9][2], std::string* error);

// The face locator alone on a photo padded as the automatic analysis pads
// it: *code 0 and the box it found ({centre x, centre x, eye-line y, chin
// y}, the window's rows 31 and 60) in the photo's own pixels, or the code
// the locator ended with. False with a message when the resources cannot
// be made.
bool LocateFaceAsAnalysed(const std::string& dataDirectory, const QV_Bitmap& photo, int* code,
                          float box[4], std::string* error);

// The automatic analysis on one photo from a face box given in the
// photo's pixels instead of the located one, with the quality test: its
// code, the nine guide points as RunAutoFrontOnPhoto gives them, and the
// first face search (its summary and the quality test's score).
bool RunAutoFrontOnPhotoWithBox(const std::string& dataDirectory, QV_Bitmap& photo,
                                const float box[4], int* code, float points[9][2],
                                FirstFaceSearch* first, std::string* error);

struct GuideShift {
  const char* tag;
  const char* id;
};
extern const GuideShift kFrontGuideIds[9];

// The index in kFrontGuideIds of the point a host's front guide-point code
// names, as a job maps the code; -1 for a code that names none of them.
int FrontGuideIndexOfCode(int32_t code);

}  // namespace modeltrain
