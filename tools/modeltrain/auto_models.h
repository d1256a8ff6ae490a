// The models of the automatic front analysis, trained on rendered synthetic
// persons: the automatic main model file "90011" (parts 0-5 those of the
// guided file, part 6 the 74-point face with model-wide jets in the working
// frame, part 7 the 98-point face with per-contour jets in the detail frame,
// parts 11 and 13 the 164- and 188-point colour models with per-contour
// grey-derivative profiles, kind-0 placeholders for parts 8, 9, 10 and 12,
// the face locator's matrices), the six per-part appearance engines
// "90013" and the chin appearance engine "90014".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modeltrain/front_models.h"

namespace modeltrain {

constexpr const char* kMainModelAutoCode = "90011";
constexpr const char* kMainModelAutoFile = "model_front_auto.bin";
constexpr const char* kFaceAppearanceCode = "90013";
constexpr const char* kFaceAppearanceFile = "appearance_face.bin";
constexpr const char* kChinAppearanceCode = "90014";
constexpr const char* kChinAppearanceFile = "appearance_chin.bin";

struct AutoModelFiles {
  std::vector<uint8_t> mainModel;       // "90011"
  std::vector<uint8_t> faceAppearance;  // "90013"
  std::vector<uint8_t> chinAppearance;  // "90014"
};

// Model part numbers and their settings as the automatic analysis reads them.
constexpr int kAutoPartCount = 14;
constexpr int kAutoMatrixCount = 14;
constexpr int kFace74Levels = 5;           // jets of working-frame levels 0-4
constexpr int kMinFace74Examples = 157;    // the centre score reads example 156
// The rolls (degrees, either way) that the extra 74-point examples spread over:
// those of the training and evaluation pictures.
constexpr double kRolledViewRange = 6.0;
// The 74-point search's Mahalanobis limit and the variance fraction it reads
// its modes with, and the norm its widened modes give the training person
// farthest from the others when left out of the model (half the
// limit: with a limit near the persons' own spread the search pulls every
// found shape towards the mean).
constexpr float kFace74SearchLimit = 3.0f;
// The fewest training persons: the 74-point modes are measured against each
// person left out of a model of the others, which needs three.
constexpr int kMinTrainingPersons = 4;
constexpr float kFace74VarianceFraction = 0.98f;
constexpr float kFace74HeldOutNorm = 1.5f;
constexpr int kFace98Levels = 4;           // jets of detail-frame levels 0-3
// The 164-point outline model's shape statistics read this many times the
// training persons (those of the appearance tables, then the next seeds'):
// fitted to the 98 points of the step before, the model places the outline
// it searches from. With the training persons alone it placed "FR3 " of
// heads turned 3-8 degrees to show their right side 0.11 D inward (0.10 D
// from the 98 true points), and the search took that only to 0.05 D; with
// five times the persons 0.08 and 0.03 D (seeds 1000000-99). Ten times
// gave about the same (0.08 and 0.03 D).
constexpr int kOutlineShapePersonsPerRender = 5;
constexpr int kColourProfileLength = 19;   // parts 11 and 13
constexpr int kColourProfileLevels = 2;    // detail-frame levels 0-1
constexpr int kPartProfileLength = 15;     // "90013", odd and at most 19
constexpr int kPartProfileLevels = 3;      // levels 0-2
constexpr int kChinWindowLength = 15;      // "90014"
constexpr int kChinPositions = 22;

// Trains the three files on the same persons as `options` names; `guided`
// is the guided training of those options (parts 0-5 are copied from it).
bool TrainAutoModels(const FrontTrainingOptions& options, const FrontModelFiles& guided,
                     AutoModelFiles* files, std::string* error);

}  // namespace modeltrain
