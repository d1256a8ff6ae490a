// The side models of the side analyses, trained on rendered right
// profiles in the normalised side frame: the side model files "90009"
// (guided, format value 1000) and "90012" (automatic location, 4000),
// whose blocks are
//   0 the upper profile (23 points) and 1 the lower profile (36 points),
//     each with chromaticity cells (mean and 2 x 2 covariance per level,
//     contour slot and sample) learnt on the outer side of the contour;
//   2 the ear (35 points) with Gabor jets on frame levels 0-3;
//   3 the 134-point side model, 4 the 62-point outline model and 5 the
//     57-point prior-map part (shapes only);
//   6 the nine 160 x 120 prior maps of the hair behind the head and their
//     start offsets;
// and the side example set "90005" (the 134-point shapes and two outline
// polylines of each training face, at twice the frame).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modeltrain/model_file_writer.h"

namespace modeltrain {

struct SideTrainingOptions {
  // Persons drawn, one right profile each; the upper profile's shape
  // section takes kUpperShapePersonsFactor times as many.
  int renders = 12;
  uint64_t firstSeed = 1;  // their seeds: firstSeed, firstSeed + 1, ... (training range)
};

// The upper profile's shape section is trained on this many times the
// persons of the other blocks (its eigenvalues are set from left-out
// examples, side_models.cpp).
constexpr int kUpperShapePersonsFactor = 4;

// The upper profile's section carries only its five leading modes, all of
// which the reader's variance fraction keeps (of all modes it would keep eight).
// The searches run a few iterations (a level ends once nine in ten points
// move less than half the search half-width), and a start off along the
// profile is corrected only by the few points at the nose and the brow
// that see it: a model that can bend its points along the outline absorbs
// the offset as a change of shape and ends with the nose and the notch
// under it where they started, a stiffer one moves the whole profile. On
// the held-out renders 1000000-1000199 122 of 200 searches end within
// 1.5 px RMS of the profile line with five modes, 107 with six, 96 with
// eight, 101 with four (measured before the colour clusters' spread got its
// pixel-noise floor; with that floor five modes give 150 of 200, 76 of them
// with the true profile's statistics, and four 121, 51 of them; six keep
// the results of five, the reader's variance fraction then reading five).
constexpr int kUpperProfileModes = 5;

constexpr const char* kSideModelGuidedCode = "90009";
constexpr const char* kSideModelGuidedFile = "model_side_guided.bin";
constexpr const char* kSideModelAutoCode = "90012";
constexpr const char* kSideModelAutoFile = "model_side_auto.bin";
constexpr const char* kSideExampleSetCode = "90005";
constexpr const char* kSideExampleSetFile = "examples_side.bin";

struct SideModelFiles {
  std::vector<uint8_t> guidedModel;  // "90009"
  std::vector<uint8_t> autoModel;    // "90012"
  std::vector<uint8_t> exampleSet;   // "90005"
};

// The chromaticity cells of blocks 0 and 1: levels and samples a cell (the
// samples 1 .. 3 pixels outward of the point).
constexpr int kCellLevels = 3;
constexpr int kCellSamples = 3;
// The profile length of a block: three channels of a window of 2h + 1
// samples, h the half-length the contour search compares on each side of a
// candidate. The upper profile compares six samples a side: with fewer, a
// dark rim just inside the forehead's outline or the back edge of the eye
// scores like the outline itself more often (on the held-out renders
// 1000000-1000199, with the upper profile's five modes (side_models.cpp),
// 122 of 200 searches end within 1.5 px RMS of the profile line with six,
// 110 with four, 105 with three, before the colour clusters' pixel-noise
// floor; with it six give 150 of 200, seven 142 and eight 139). The lower
// profile and the shape blocks
// keep three (the window search's half-width 20 plus the half-length must
// stay whole, and so it does with any whole h).
constexpr int kUpperWindowHalfLength = 6;
constexpr int kWindowHalfLength = 3;
constexpr int WindowProfileLength(int halfLength) { return 3 * (2 * halfLength + 1); }
int BlockWindowHalfLength(int block);
// The ear's tables: frame levels 0-3, 21-sample grey profiles, 8 jet
// components a level.
constexpr int kEarLevels = 4;
constexpr int kEarProfileLength = 21;
// The prior maps: nine maps of 160 rows and 120 columns over frame level 1,
// map cell (c, r) at level-1 pixel (c + 25, r + 25).
constexpr int kPriorMapCount = 9;
constexpr int kPriorMapRows = 160;
constexpr int kPriorMapColumns = 120;
constexpr int kPriorMapMargin = 25;
// The example set's polylines: samples, and the side model points whose
// polylines they are.
constexpr int kSideOutlineSamples = 100;
const std::vector<int>& SideExampleFirstPoints();
const std::vector<int>& SideExampleSecondPoints();

// The contours of the blocks 0-5 (rows of 0-based point numbers).
const std::vector<ContourRow>& SideBlockContours(int block);

// Seeds must lie in the training range.
bool TrainSideModels(const SideTrainingOptions& options, SideModelFiles* files,
                     std::string* error);

}  // namespace modeltrain
