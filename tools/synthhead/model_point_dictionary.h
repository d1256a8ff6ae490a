// The model point dictionary: for each point list of the statistical models
// (front parts, example outlines, side models), which named point of the head, or which
// position along which chain of named points, each model index is. The
// trainers, the evaluation and render-head --truth read positions through
// it, so that a model index means the same place everywhere.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace synth {

enum class ModelPointList {
  kRightEye,      // main model part 0: 18 points
  kLeftEye,       // part 1: 18
  kMouth,         // part 2: 24
  kNose,          // part 3: 18
  kFeatureSet,    // part 4: 101 (the four contours, then the jaw line)
  kFullFace,      // part 5: 190 (the head set, then the feature set)
  kFrontOutline,  // the example outlines: 100 samples of a closed loop
  // The side models, in a right profile (side_model_points.h):
  kSideUpperProfile,  // side block 0: 23 points, "DN1" to "DN23" ("S9  " at 14)
  kSideLowerProfile,  // block 1: 36 points, "DN12" to "DN47" ("S9  " at 3)
  kSideEar,           // block 2: 35 points, the rim from "EAR1" (0), then the inner ear
  kSideModel,         // block 3: 134 points, named points, ear, profile ("EYR3" at 28)
  kSideOutline,       // block 4: 62 points, head line and jaw, then "DN1" to "DN47" from 15
  kSidePriorPart,     // block 5: 57 points, the back of the head, then "DN8" to "DN47" ("S9  " at 24)
};

// One model point. A single id names the point; a chain of ids with a
// fraction is the place at that share of the chain's length (measured along
// its straight segments in the picture).
struct ModelPointRef {
  std::vector<std::string> chain;  // ids without trailing blanks
  double fraction = 0;
};

struct ModelPointListInfo {
  ModelPointList list;
  const char* name;  // as render-head --model-points takes it
  int count;
};

const std::vector<ModelPointListInfo>& ModelPointLists();
bool FindModelPointList(const std::string& name, ModelPointList* list);

// The dictionary's entries for a list. For kFrontOutline the entries are the
// loop's 11 corner points (indices 3, 4, 5, 0, 9, 8, 7, 75, 1, 74, 3 of the
// full face list): the 100 samples are that closed polyline resampled by
// count, as the engine's selected-point resampling does.
const std::vector<ModelPointRef>& ModelPoints(ModelPointList list);

// Indices of the full face list that make the example outline's loop.
const std::vector<int>& FrontOutlineLoop();
constexpr int kFrontOutlineSamples = 100;

// The lower face outline of a front picture as a chain of ids: "FR3",
// kOutlineArcPoints in-between points, "JW22", as many again, "FB" for the
// right side ("FOR1", "FOR2", ...); "FL3" over "JW23" to "FB" for the left
// ("FOL1", ...). The in-between points are picture points that the picture's
// truth places along the outline the render draws; a lookup that lacks
// them (a head without a traced outline) gives the straight lines between
// the named points.
constexpr int kOutlineArcPoints = 16;
const std::vector<std::string>& FrontOutlineChain(bool rightSide);

// Positions of a list from the positions of named points (looked up by id
// without trailing blanks). False with a message when an id is missing.
using NamedPointLookup = std::function<bool(const std::string& id, double* x, double* y)>;
bool ModelPointPositions(ModelPointList list, const NamedPointLookup& lookup,
                         std::vector<double>* xs, std::vector<double>* ys, std::string* error);

// The 100 outline samples of a full face shape (190 x's and y's).
void FrontOutlineOfShape(const std::vector<double>& xs, const std::vector<double>& ys,
                         std::vector<double>* outX, std::vector<double>* outY);

// What the analyses fix of the models that later trainers make: the
// automatic front analysis's 74-, 98-, 164- and 188-point shapes. Their
// indices nest (the 98-point shape is indices 0-97 of the 164- and
// 188-point ones; the 74-point shape is 98-point indices 0-35 and 60-97;
// the 164-point shape's indices 98-163 are 188-point indices 122-187), and
// the guide-point search reads nine places of the 188-point shape. Each
// entry: the model's point count, the index, and the place (one id, or two
// ids whose midpoint the index pair makes).
struct FixedModelIndex {
  int modelPoints;
  int index;
  int secondIndex;  // -1, or the index whose midpoint with `index` is meant
  const char* id;   // the place, without trailing blanks
};
const std::vector<FixedModelIndex>& FixedIndicesOfLaterModels();

}  // namespace synth
