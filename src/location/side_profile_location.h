// Finding the seven guide points of a right profile without guide points
// (step B of automatic location): the profile locator proposes one window
// per pyramid level, jet model A is fitted at five offsets around each
// proposal in the locating side frame (918 x 918), every fit is scored
// together with jet model B and a second locator pass on a small image,
// and the best plausible fit is refined into the final shape.
//
// Jet model A has at least 43 points; its points 9, 18, 11, 31, 37, 4 and 2
// are "S8  ", "FB  ", "S9  ", "EYR3", "EAR1", "FT  " and "S3  ". Jet model
// B has at least 36 points; its points 17, 18, 20, 23, 28, 32 and 35 are
// jet model A's points 7 to 13.
#pragma once

#include <cstdint>

#include "foundation/float_vector.h"
#include "location/face_locator.h"

class QV_Bitmap;
class QVPyramid;
class ZEPColourModelFitter;
class ZEPShapeModelSearch;

constexpr int32_t kJetModelAPoints = 43;
constexpr int32_t kJetModelBPoints = 36;

// The model points of jet model A that are the seven guide points, in the
// order of the side guide array ("S8  ", "FB  ", "S9  ", eye, ear, "FT  ",
// "S3  ").
constexpr int32_t kJetModelGuidePoints[7] = {9, 18, 11, 31, 37, 4, 2};

// Loads a jet model file into the engine (`checked`: its first value must
// be 10, else ZEP_ERR_MODEL_VERSION) and puts its tables into working order
// for three levels.
void LoadProfileJetModel(ZEPShapeModelSearch& engine, const char* path, bool checked);

// One fit of jet model A around a locator proposal.
struct ProfileCandidateFit {
  QVFloatVector x;
  QVFloatVector y;
  float score = 0.0f;      // s1: the engine's score
  float matchCost = 0.0f;  // c1: its first accumulated match cost
  float rotation = 0.0f;   // r: of the fit against the mean shape
  float scale = 0.0f;      // c
};

// The jet-model search of one proposal, with the mean shape moved by
// (dx, dy) (frame pixels): levels 2 and 1, six iterations each, on the
// pyramid of the locating frame. The engine holds jet model A with its
// tables transposed.
ProfileCandidateFit SearchProfileCandidate(ZEPShapeModelSearch& engine, QVPyramid& pyramid,
                                           float dx, float dy);

// Rotation and scale of the similarity that takes the centred found shape
// onto the centred mean shape (all weights 1). Shapes of different lengths
// raise ZEP_ERR_SIZE_MISMATCH; a collapsed shape ZEP_ERR_DEGENERATE.
void MeasureShapePose(const QVFloatVector& x, const QVFloatVector& y, const QVFloatVector& meanX,
                      const QVFloatVector& meanY, float& rotation, float& scale);

enum class PinnedSearchMode {
  kSevenPoints,  // jet model B: given points 7-13 start its points 17, 18, 20, 23, 28, 32, 35
  kAllPoints,    // jet model A: given points 0-42 start its points 0-42
};

// Fits the model to the given points (one iteration), searches from that
// fit and returns the engine's score; the found shape into (outX, outY)
// when they are given. The given shape must hold at least 43 points (seven
// points: 14), else ZEP_ERR_SIZE_MISMATCH.
float SearchFromPinnedPoints(ZEPShapeModelSearch& engine, QVPyramid& pyramid,
                             const QVFloatVector& x, const QVFloatVector& y, PinnedSearchMode mode,
                             QVFloatVector* outX, QVFloatVector* outY);

// The block the second locator pass scores: level, an image at a quarter of
// the side frame, normalised by the fitter with "S8  " at (ax, ay) and "FB  "
// at (bx, by) into a 330 x 330 image, two marker pixels painted red, and the
// 104 x 106 block at (94, 110) copied into block. The training of the
// profile locator cuts its windows the same way.
void CutSmallProfileBlock(ZEPColourModelFitter& fitter, const QV_Bitmap& level, float ax, float ay,
                          float bx, float by, QV_Bitmap& block);

// The second locator pass: level 2 of the fitter's pyramid normalised with
// the shape's points 8 and 18 (a quarter of their frame positions) into a
// 330 x 330 image, two marker pixels painted red, and the 104 x 106 block
// at (94, 110) scored by the locator. f1: the best template total, f2: the
// best peak score.
void LocateOnSmallPhoto(ZEPColourModelFitter& fitter, const QVFloatVector& x,
                        const QVFloatVector& y, ZEPFaceLocator& locator, float& f1, float& f2);

// J = s2 x 0.01 x (s1 x ((f2 + 400) x (f1 + 280) x (c1 x 0.01)) x 0.00001),
// each product rounded to a float.
float ProfileCandidateCost(float s1, float c1, float f1, float f2, float s2);

// Only a fit turned by less than -0.5 .. 0.18 and scaled 0.2 .. 1.5 (both
// open) may become the best; NaN never does.
bool ProfilePoseAccepted(float rotation, float scale);

// Keeps the least cost among the accepted candidates, the first one on
// equal costs; NaN costs are never kept. No cost is too high to keep:
// heads over a cluttered background cost up to about 4,000 and pictures
// without a head from about 6,000, too close for a limit to part them;
// step D refuses those pictures in its profile searches and its ear test,
// which weighs the kept cost (the profile search score).
class ProfileCandidateChoice {
 public:
  // True when the candidate became the best.
  bool Offer(float cost, float rotation, float scale, int32_t level, const QVFloatVector& x,
             const QVFloatVector& y);
  bool Accepted() const { return accepted_; }
  float Best() const { return best_; }
  int32_t Level() const { return level_; }
  const QVFloatVector& X() const { return x_; }
  const QVFloatVector& Y() const { return y_; }

 private:
  bool accepted_ = false;
  float best_ = 1e10f;
  int32_t level_ = -1;
  QVFloatVector x_;
  QVFloatVector y_;
};

// The located profile: the final shape in padded-photo pixels and the
// search score of the kept candidate.
struct LocatedProfile {
  QVFloatVector x;
  QVFloatVector y;
  float score = 0.0f;
  int32_t level = -1;
};

// The locator's proposals for the padded photo: one box {x1, x2, y1, y2}
// per level from `upper` down to `lower`, searched where the flag is set.
struct ProfileProposals {
  QVFloatVector boxes[kProfileLevelVectors];
  uint8_t flags[kProfileLevelFlags] = {};
  int32_t upper = 0;
  int32_t lower = 0;
};

// Runs the locator (its profile model built) on the padded photo. An upper
// level below the lower one raises ZEP_ERR_PROFILE_NOT_FOUND.
void ProposeProfiles(ZEPFaceLocator& locator, QV_Bitmap& padded, ProfileProposals& proposals);

// The search of every proposal with engines A and B (loaded and
// transposed) and the refinement of the best. Raises
// ZEP_ERR_PROFILE_NOT_FOUND when no candidate is accepted and
// ZEP_ERR_MODEL_VERSION for jet models of too few points.
LocatedProfile LocateProfileShape(const ProfileProposals& proposals, ZEPFaceLocator& locator,
                                  ZEPShapeModelSearch& engineA, ZEPShapeModelSearch& engineB,
                                  const QV_Bitmap& padded);
