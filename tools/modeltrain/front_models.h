// The front models of the guided analysis: the main model file "90007"
// (parts 0-3, the right eye, left eye, mouth and nose contours, with Gabor
// jets on patch levels 0-2; part 4, the 101-point feature set, and part 5,
// the 190-point full face, shape only) and the front example set "90006"
// (the outlines of the training faces), trained on rendered synthetic
// persons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/gaussian_pyramid.h"
#include "modeltrain/model_file_writer.h"
#include "modeltrain/training_picture.h"

namespace modeltrain {

struct FrontTrainingOptions {
  int renders = 12;        // persons drawn, one picture each
  uint64_t firstSeed = 1;  // their seeds: firstSeed, firstSeed + 1, ... (training range)
  // The pictures' backgrounds and key light.
  PictureSpread spread = PictureSpread::kNarrow;
};

// The data codes and file names of the two files in a data set.
constexpr const char* kMainModelGuidedCode = "90007";
constexpr const char* kMainModelGuidedFile = "model_front_guided.bin";
constexpr const char* kFrontExampleSetCode = "90006";
constexpr const char* kFrontExampleSetFile = "examples_front.bin";

struct FrontModelFiles {
  std::vector<uint8_t> mainModel;   // "90007"
  std::vector<uint8_t> exampleSet;  // "90006"
  // Byte offsets in mainModel where the parts and the landmark records end
  // (the automatic main model copies parts 0-5 and their records).
  size_t mainPartsEnd = 0;
  size_t mainRecordsEnd = 0;
};

constexpr int kFrontPartCount = 6;
constexpr int kJetPartCount = 4;
constexpr int kJetLevels = 3;
constexpr int kJetComponents = 8;

// Point counts of parts 0-5 and the first feature-set index of parts 0-3.
extern const int kFrontPartPoints[kFrontPartCount];
extern const int kFeatureSetOffset[kJetPartCount];

// The contours of parts 0-3.
const std::vector<ContourRow>& FrontPartContours(int part);

// The true shapes of one picture in the frames of the parts: parts 0-4 in
// the patch frame of the eye centre and "FB  ", part 5 in the feature-point
// frame; x's then y's each.
struct FrontPartShapes {
  std::vector<float> parts[kFrontPartCount];
  std::vector<float> fullInPatch;   // the 190 points in the patch frame
  std::vector<float> guideInPatch;  // the ten-point guide shape, x's then y's
};
bool FrontShapesOfPicture(const TrainingPicture& picture, FrontPartShapes* shapes,
                          std::string* error);

// The patch of the picture (the eye centre and "FB  " as anchors).
bool PatchOfPicture(const TrainingPicture& picture, QV_Bitmap& patch, std::string* error);

// The patch pyramid of the guided analysis: 5 levels, the 5-tap Gaussian.
void BuildPatchPyramid(const QV_Bitmap& patch, QV_GaussianPyramid& pyramid);

// Seeds must lie in the training range.
bool TrainFrontModels(const FrontTrainingOptions& options, FrontModelFiles* files,
                      std::string* error);

}  // namespace modeltrain
