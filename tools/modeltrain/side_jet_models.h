// The two jet models with which the automatic side analysis finds the seven
// side guide points on a profile photo: jet model A "90015" (43 points of
// the profile, the jaw, the eye, the nose wing and mouth corner and the ear
// rim; points 9, 18, 11, 31, 37, 4 and 2 are "S8  ", "FB  ", "S9  ",
// "EYR3", "EAR1", "FT  " and "S3  ") and jet model B "90018" (36 points of
// the profile from the back of the neck to "S10 "; its points 17, 18, 20,
// 23, 28, 32 and 35 are A's points 7 to 13), trained on rendered right
// profiles.
//
// Both live in the frame of a profile candidate: the photo's axes kept,
// the midpoint of "S8  " and "FB  " at (500, 500) and the two 125 pixels
// apart, 918 x 918 pixels. The model coordinates are those frame positions
// plus 200 in x and y: the search places the mean shape 200 pixels up and
// to the left of its stored place. Each file holds one model: the contours,
// grey-derivative example profiles (one per training person) on frame
// levels 0-2, the one-level jets of those levels (example 0 the mean jet
// of the persons, the one the displacement step's matcher compares;
// examples 1 on the persons' own) and the shape section.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modeltrain/model_file_writer.h"
#include "modeltrain/side_models.h"
#include "modeltrain/side_picture.h"

namespace modeltrain {

constexpr const char* kJetModelACode = "90015";
constexpr const char* kJetModelAFile = "jets_profile_a.bin";
constexpr const char* kJetModelBCode = "90018";
constexpr const char* kJetModelBFile = "jets_profile_b.bin";

constexpr int kJetModelAPoints = 43;
constexpr int kJetModelBPoints = 36;
constexpr int kJetModelLevels = 3;          // frame levels 0-2
constexpr int kJetModelProfileLength = 11;  // odd, 7 .. 19
constexpr float kJetModelShapeOffset = 200.0f;

// The frame of a profile candidate (918 pixels, midpoint at 500, upright).
SideFrame CandidateSideFrame();

// A model point: a named point, or the midpoint of two.
struct JetModelPlace {
  const char* id;
  const char* second;  // nullptr, or the other end of a midpoint
};
const std::vector<JetModelPlace>& JetModelPlaces(bool modelB);
const std::vector<ContourRow>& JetModelContours(bool modelB);

// Frame positions (x's, then y's) of a model's points in a picture.
bool JetModelShape(const PicturePointSet& picture, bool modelB, std::vector<float>* shape,
                   std::string* error);

struct SideJetModelFiles {
  std::vector<uint8_t> modelA;  // "90015"
  std::vector<uint8_t> modelB;  // "90018"
};

// Seeds must lie in the training range.
bool TrainSideJetModels(const SideTrainingOptions& options, SideJetModelFiles* files,
                        std::string* error);

}  // namespace modeltrain
