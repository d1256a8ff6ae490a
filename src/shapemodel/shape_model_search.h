// ZEPShapeModelSearch: the active-shape-model search engine, one object per
// model part being fitted. It holds the statistical shape model of the part,
// the appearance tables its point matchers compare image evidence with, a
// Gabor filter bank, an own image pyramid and the pyramid being searched,
// the running search state, and its settings as public fields.
//
// Protocol: construct; set modelKind when the part needs per-contour tables;
// load a model part (model_loaders); write the settings; set activePyramid
// and the start pose in fit; prepare (InitSearch); write pinned points; call
// SearchStep until it returns 1; read resultX, resultY and score.
#pragma once

#include <cstdint>

#include "foundation/cluster_tree.h"
#include "foundation/float_array_6d.h"
#include "foundation/float_vector.h"
#include "foundation/gaussian_pyramid.h"
#include "foundation/qv_matrix.h"
#include "foundation/small_block_pool.h"
#include "scenegraph/fp_coords.h"
#include "shapemodel/gabor_filter_bank.h"
#include "shapemodel/jet_table_list.h"
#include "shapemodel/point_match.h"
#include "shapemodel/region_colour_model.h"
#include "shapemodel/shape_fit.h"
#include "shapemodel/shape_model_part.h"

constexpr int32_t kFaceModelCount = 6;      // colourStyle 0..5
constexpr int32_t kSurroundModelCount = 9;  // surround bands 0..8
class ShapeSearchArrayHolder;

// Where a jet matcher reads the reference jets of one landmark: example e
// into 40 magnitudes and 40 phases.
class ReferenceJetSource {
 public:
  virtual ~ReferenceJetSource() = default;
  virtual void Assemble(int32_t example, float* magnitudes, float* phases) const = 0;
};

class ZEPShapeModelSearch : public PoolObject {
 public:
  ZEPShapeModelSearch();
  ~ZEPShapeModelSearch();
  ZEPShapeModelSearch(const ZEPShapeModelSearch&) = delete;
  ZEPShapeModelSearch& operator=(const ZEPShapeModelSearch&) = delete;

  // --- Preparation (shape_model_search.cpp) ---
  // Prepares a search from the loaded model, the settings, fit and
  // activePyramid. Raises ZEP_ERR_SIZE_MISMATCH for a model that is not
  // consistent (no points, modes not 2n x m, b neither 1 nor m long, profile
  // or jet tables that do not cover the levels and points searched),
  // ZEP_ERR_INVALID_STATE for settings that cannot run (unknown profile
  // kind, candidateStep < 1, no active pyramid).
  void InitSearch();
  // InitSearch with a 9-level filter bank; clears score.
  void InitSearchNineLevels();
  // The preparation of a colour search (colour_search_init.cpp): InitSearch
  // that also knows the profile modes 4 and 5, keeps the pinned points,
  // copies the start shape into startX, startY and then widens the shape
  // and learns the colour models as learnFaceColours, learnSurroundColours
  // and modelKind ask.
  void InitColourSearch();

  // --- Search (search_step.cpp, fit_to_points.cpp) ---
  // One iteration at the current level; 1 when the finest level is done.
  // A call with a negative level raises ZEP_ERR_SEARCH_LEVEL.
  int32_t SearchStep();
  // One iteration of the colour search of model kinds 12 and 13
  // (colour_search_step.cpp); engine 0 of `appearance` holds the appearance
  // models of kind 12. Raises ZEP_ERR_SEARCH_LEVEL for a negative level,
  // ZEP_ERR_FRONT_ANALYSIS for another model kind, another count of active
  // points than 66 (kind 12) or 24 (kind 13), a shape of fewer than 164
  // (122) points, a profile mode without a matcher or the style weighting
  // with kind 13.
  int32_t SearchStepColour(ZEPShapeModelSearch* appearance);
  // Fits the model to the pinned points; iterationsPerLevel iterations
  // (at least 1, else ZEP_ERR_INVALID_STATE).
  ShapeFit FitToPoints();

  // --- Matchers (profile_matcher.cpp, jet_matcher.cpp) ---
  PointMatch MatchProfile(QVFloatVector* const channels[3], int32_t mode, int32_t level,
                          int32_t contour, int32_t position, int32_t length);
  PointMatch MatchJetsWithDisplacement(int32_t level, int32_t contour, int32_t position,
                                       const QVFloatVector& candidateX,
                                       const QVFloatVector& candidateY);

  // --- Region colour models (region_colour_*.cpp, colour_histogram.cpp) ---
  // Learns slot index (0..5, else ZEP_ERR_INVALID_STATE) of the face colour
  // and chromaticity models from the band inside the outline P99..P141 of
  // the current shape (at least 142 points, else ZEP_ERR_SIZE_MISMATCH) on
  // level 0 of ownPyramid.
  void LearnFaceColours(int32_t index);
  // Learns the nine surround models from arc bands above the face (points
  // 0 and 24 of the current shape).
  void LearnSurroundColours();
  void FreeRegionColourModels();
  // The band template (22 or 86 points, two rows of corresponding points)
  // and the radial warp from it onto the targets.
  void FitBandWarp22(int32_t height, int32_t width, const QVFloatVector& targetX,
                     const QVFloatVector& targetY, QV_MATRIX& warp, QVFloatVector& templateX,
                     QVFloatVector& templateY);
  void FitBandWarp86(int32_t height, int32_t width, const QVFloatVector& targetX,
                     const QVFloatVector& targetY, QV_MATRIX& warp, QVFloatVector& templateX,
                     QVFloatVector& templateY);
  // Clusters the band grid's (R, G, B) or (r, g) samples into a tree of at
  // most 8 leaves.
  void ClusterBandRgb(const QV_MATRIX& warp, int32_t height, int32_t width,
                      const QVFloatVector& templateX, const QVFloatVector& templateY,
                      QVClusterTree& tree);
  void ClusterBandChroma(const QV_MATRIX& warp, int32_t height, int32_t width,
                         const QVFloatVector& templateX, const QVFloatVector& templateY,
                         QVClusterTree& tree);
  // Means, inverse covariances and weights of the tree's leaves over the
  // band grid.
  void LearnRgbClusters(RegionColourModel& model, const QV_MATRIX& warp, int32_t height,
                        int32_t width, const QVFloatVector& templateX,
                        const QVFloatVector& templateY, const QVClusterTree& tree);
  void LearnChromaClusters(RegionChromaModel& model, const QV_MATRIX& warp, int32_t height,
                           int32_t width, const QVFloatVector& templateX,
                           const QVFloatVector& templateY, const QVClusterTree& tree);
  // The surround profile matcher: word 0 the candidate offset whose outer
  // half-window misses least against the surround model of colourStyle
  // relative to its inner one, word 1 that difference. A profile shorter
  // than profileLength raises ZEP_ERR_SIZE_MISMATCH.
  void MatchColourProfile(PointMatch& match, const QVFloatVector& r, const QVFloatVector& g,
                          const QVFloatVector& b);
  // Miss sum of samples first .. last against the face chromaticity model
  // of colourStyle (0..5, else ZEP_ERR_INVALID_STATE).
  float ChromaMissScore(int32_t first, int32_t last, const QVFloatVector& r,
                        const QVFloatVector& g, const QVFloatVector& b);
  // Hue/saturation histogram of the rectangles (clipped to the image).
  void BuildColourHistogram(const QV_Bitmap& image, const QVFloatVector& left,
                            const QVFloatVector& top, const QVFloatVector& width,
                            const QVFloatVector& height);
  // True when the packed colour (bits 0-7 blue, 8-15 green, 16-23 red) is
  // frequent in the histogram; false for every colour when nothing was
  // counted.
  bool MatchesColourHistogram(int32_t pixel) const;

  // --- Placement frames (placement_frames.cpp, working_image.cpp) ---
  // Every frame is fixed by an anchor pair A = (ax, ay), B = (bx, by) in photo
  // pixels: A lands at the frame centre and B straight below it at
  // patchSize x 0.36 pixels. Point sets are transformed in place. Coincident
  // anchors raise ZEP_ERR_DEGENERATE; xs and ys of different counts
  // ZEP_ERR_SIZE_MISMATCH.
  void PhotoToPatch(QVFloatVector& xs, QVFloatVector& ys, float ax, float ay, float bx,
                    float by) const;
  void PatchToPhoto(QVFloatVector& xs, QVFloatVector& ys, float ax, float ay, float bx,
                    float by) const;
  // The frame of referencePoints: the eye midpoint ("EYR3", "EYL3") at the
  // centre, "FB  " below it, the width "FR3 " - "FL3 " scaled to
  // patchSize x 0.57. A missing point raises ZEP_ERR_FRONT_ANALYSIS,
  // coincident points ZEP_ERR_DEGENERATE.
  void PhotoToPatchByFeaturePoints(QVFloatVector& xs, QVFloatVector& ys) const;
  void PatchToPhotoByFeaturePoints(QVFloatVector& xs, QVFloatVector& ys) const;
  // The patchSize x patchSize patch of the photo in the anchors' frame.
  void ExtractPatch(QV_Bitmap& out, const QV_Bitmap& photo, float ax, float ay, float bx,
                    float by) const;
  // Builds ownPyramid (startLevel + 1 levels) on the workingSize working
  // image of the anchors, or on the photo itself when no anchor coordinate
  // is positive, and makes it the active pyramid.
  void SetImage(const QV_Bitmap& photo, float ax, float ay, float bx, float by);
  // The same through the detail frame of the working-frame pair G = (ex, ey),
  // H = (gx, gy): H lands at (cw - d/2, cw) and G at (cw + d/2, cw), d =
  // detailAnchorDistance. Coincident G and H raise ZEP_ERR_DEGENERATE.
  void SetImageDetail(const QV_Bitmap& photo, float ax, float ay, float bx, float by, float ex,
                      float ey, float gx, float gy);
  void DetailPatchToPhoto(QVFloatVector& xs, QVFloatVector& ys, float ax, float ay, float bx,
                          float by, float ex, float ey, float gx, float gy) const;
  void WorkingToDetailPatch(QVFloatVector& xs, QVFloatVector& ys, float ex, float ey, float gx,
                            float gy) const;
  // Replaces the photo by its working image (detail image).
  void ResampleWorkingImage(QV_Bitmap& photo, float ax, float ay, float bx, float by) const;
  void ResampleDetailImage(QV_Bitmap& photo, float ax, float ay, float bx, float by, float ex,
                           float ey, float gx, float gy) const;

  // --- Placement and example outlines (model_placement.cpp, radial_warp.cpp,
  // example_choice.cpp) ---
  // Aligns the first n mean points (n = the caller's count, at least 76 and
  // at most the model's) to the caller's points through the feature-point
  // frame; points 5 and 9 take the placed mean's position when it lies
  // farther from the line p0-p4 (p0-p8). True when one was replaced.
  bool PlaceModel(QVFloatVector& xs, QVFloatVector& ys, float ax, float ay, float bx, float by);
  // Coefficients ((n + 3) x 2) of the radial warp that maps the sources onto
  // the targets: kernel |p - s_i| + 0.001 plus an affine part.
  void FitRadialWarp(const QVFloatVector& sourceX, const QVFloatVector& sourceY,
                     const QVFloatVector& targetX, const QVFloatVector& targetY,
                     QV_MATRIX& coefficients) const;
  // Maps the point (x[0], y[0]) into (outX[0], outY[0]).
  void ApplyRadialWarp(const QVFloatVector& sourceX, const QVFloatVector& sourceY,
                       const QVFloatVector& x, const QVFloatVector& y, QVFloatVector& outX,
                       QVFloatVector& outY, const QV_MATRIX& coefficients) const;
  // The polyline through the selected points of a shape (x's then y's, 2N
  // values) resampled to n points (n x 2).
  void ResampleSelectedPoints(const QVFloatVector& shape, QV_MATRIX& out,
                              const QVFloatVector& indices, int32_t n) const;
  // The example outline (outlines[e], n x 2, e below examples.Rows()) that
  // fits the outline of the shape best; when its residual exceeds the
  // threshold the shape's corner points are moved onto it. Returns the best
  // residual, 1e20 (shape untouched) without examples.
  float ChooseExampleShape(const QV_MATRIX* outlines, QVFloatVector& xs, QVFloatVector& ys,
                           const QV_MATRIX& examples, float threshold, int32_t n) const;
  // Drags points 21-24 after point 4 (from (ax, ay)) and 27-30 after point 8
  // (from (bx, by)); at least 72 points.
  void DragPointGroups(QVFloatVector& xs, QVFloatVector& ys, float ax, float ay, float bx,
                       float by) const;

  // --- Colour search matchers (colour_edge_matchers.cpp) ---
  // Every matcher fills word 0 (offset), word 1 (score) and word 5 (the
  // value of the middle candidate); MatchFaceEdge also words 6 to 9 and 16.
  // Profiles too short for the windows, and tables that do not cover the
  // examples read, raise ZEP_ERR_SIZE_MISMATCH.
  void MatchLandmarkProfiles(PointMatch& match, const QVFloatVector& profile, int32_t mode,
                             int32_t level, int32_t contour, int32_t position, int32_t length);
  void MatchFaceEdge(PointMatch& match, const QVFloatVector& red, const QVFloatVector& green,
                     const QVFloatVector& blue, const QVFloatVector& derivative, int32_t contour,
                     int32_t position);
  void MatchAppearanceEdge(PointMatch& match, const QVFloatVector& red,
                           const QVFloatVector& green, const QVFloatVector& blue,
                           const QVFloatVector& derivative, int32_t contour, int32_t position,
                           const QVFloatVector& fullRed, const QVFloatVector& fullGreen,
                           const QVFloatVector& fullBlue, const ZEPShapeModelSearch* engines,
                           int32_t engineIndex, int32_t side, int32_t appearancePosition);
  void MatchSurroundEdge(PointMatch& match, const QVFloatVector& red, const QVFloatVector& green,
                         const QVFloatVector& blue, const QVFloatVector& derivative,
                         int32_t contour, int32_t position, const QVFloatVector& profileLineX,
                         const QVFloatVector& profileLineY, const QVFloatVector& levelStartX,
                         const QVFloatVector& levelStartY, float centreX, float centreY);
  void MatchJetsColour(PointMatch& match, int32_t& jetLevel, int32_t& contour, int32_t& position,
                       const QVFloatVector& candidateXs, const QVFloatVector& candidateYs);
  // --- Jet point matchers (jet_point_matchers.cpp, profile_point_matchers.cpp) ---
  // Each scores the candidates (x, y: 2W + 1 level-L positions, index W the
  // landmark itself, W = searchHalfWidth truncated) from index 0 in steps of
  // candidateStep and fills the record with the least score (first on ties).
  // Tables or candidate vectors that do not cover what a matcher reads raise
  // ZEP_ERR_SIZE_MISMATCH.
  // Best CompareJetsFromLevel over the model-wide example jets; word 4 is
  // minus the winner's magnitude similarity.
  void MatchJets(PointMatch& match, int32_t level, int32_t contour, int32_t point,
                 const QVFloatVector& candX, const QVFloatVector& candY);
  // Words 12, 13 and 15 of the record from the centre candidate and the
  // eight fixed examples (47, 156, 108, 87, 126, 7, 2, 149); jet tables of
  // fewer than 157 examples raise ZEP_ERR_MODEL_HEADER.
  void ScoreJetAtCentre(int32_t level, int32_t contour, int32_t point,
                        const QVFloatVector& candX, const QVFloatVector& candY,
                        PointMatch& match);
  // Raises ZEP_ERR_MODEL_HEADER when the model-wide jet table holds fewer
  // examples than ScoreJetAtCentre reads (157).
  void RequireCentreExamples() const;
  // Least profile distance x (1.001 - CompareJetsWeighted) over the paired
  // profile examples of parts.engines[part] (sub-part, index) and the
  // engine's jet examples.
  void MatchProfileAndJets(PointMatch& match, int32_t level, int32_t contour, int32_t point,
                           const QVFloatVector& candX, const QVFloatVector& candY,
                           int32_t firstLevel, float w0, float w2, float w4,
                           const QVFloatVector& sampledProfile,
                           const ShapeSearchArrayHolder& parts, int32_t part, int32_t subPart,
                           int32_t index);
  // Least profile distance over the profile examples of a per-part engine.
  void MatchProfileExamples(PointMatch& match, int32_t level, const QVFloatVector& sampledProfile,
                            const ShapeSearchArrayHolder& parts, int32_t part, int32_t subPart,
                            int32_t index);
  // Profile distance over the engine's own examples, one-level jet
  // similarity of example 0 and the colour-edge tests of the three channel
  // profiles; offCentre nonzero sets the centre words 17-20 and 22 to 1e10.
  // The four outputs receive one entry per visited candidate (they must
  // hold floor(2W / candidateStep) + 1 entries). Profile examples of fewer
  // than 7 samples raise ZEP_ERR_MODEL_VERSION.
  void MatchProfileColourJet(int32_t level, int32_t contour, int32_t point,
                             const QVFloatVector& candX, const QVFloatVector& candY,
                             const QVFloatVector& greyProfile, const QVFloatVector& red,
                             const QVFloatVector& green, const QVFloatVector& blue,
                             int32_t offCentre, PointMatch& match, QVFloatVector& spareOut,
                             QVFloatVector& distanceOut, QVFloatVector& jetOut,
                             QVFloatVector& fillOut);
  // Best CompareJetsFromLevel (weighted: CompareJetsWeighted) over the
  // per-contour example jets landmarkJetsA, landmarkJetsB.
  void MatchLandmarkJets(PointMatch& match, int32_t level, int32_t contour, int32_t point,
                         const QVFloatVector& candX, const QVFloatVector& candY);
  void MatchLandmarkJetsWeighted(PointMatch& match, int32_t level, int32_t contour, int32_t point,
                                 const QVFloatVector& candX, const QVFloatVector& candY,
                                 int32_t firstLevel, float w0, float w2, float w4);

  // --- Face search steps (displacement_step.cpp, face74_step.cpp,
  // face98_step.cpp) ---
  // One iteration of the front-photo search with tangential shifts and
  // result sums; 1 when the level has fallen below endLevel. A call after
  // that (or with a negative level) raises ZEP_ERR_SEARCH_LEVEL.
  int32_t SearchStepDisplacement();
  // One iteration of the 74-point face search (Alt: the second attempt's
  // matchers at level 2); 1 after the last iteration of level 0.
  int32_t SearchStepFace74(const ShapeSearchArrayHolder& parts);
  int32_t SearchStepFace74Alt(const ShapeSearchArrayHolder& parts);
  // One iteration of the 98-point face search over the active contour
  // points; 1 after the last iteration of level 0.
  int32_t SearchStepFace98(const ShapeSearchArrayHolder& parts);
  // Part, sub-part and index within the sub-part of a landmark of the 74-
  // and 98-point face models (negative landmarks fall in the first row).
  // MapPoint74 leaves its outputs alone for landmarks from 74 on;
  // MapPoint98 presets them to 0, so landmarks from 98 on give (0, 0, 0).
  static void MapPoint74(int32_t landmark, int32_t* part, int32_t* subPart, int32_t* index);
  static void MapPoint98(int32_t landmark, int32_t* part, int32_t* subPart, int32_t* index);

  // --- Model files (model_loaders_*.cpp) ---
  void LoadModelPart(const char* path, int32_t part, bool guided);
  void LoadLandmarkModel(const char* path, bool guided);
  void LoadSideModelPart(const char* path, int32_t block, bool guided);
  void LoadJetModel(const char* path, int32_t modelCount);
  void LoadJetModelUnchecked(const char* path, int32_t modelCount);
  // Block i of the file into engines[i]; a file with more blocks than
  // engineCount is refused.
  void LoadAppearanceModels(const char* path, ZEPShapeModelSearch* engines, int32_t engineCount);
  void LoadAppearanceModelsAlt(const char* path, ZEPShapeModelSearch* engines,
                               int32_t engineCount);
  // Reorders (table_transposes.cpp).
  void TransposeAppearanceTable();
  void TransposeAppearanceTableAlt();
  void TransposeJetTables();
  void TransposeJetTablesSized(int32_t levels);
  void ResetModelTables();

  // --- Settings ---
  int32_t bilinearSampling = 1;
  int32_t profileMode = 2;
  int32_t useJets = 0;
  int32_t tangentialRange = 0;
  int32_t bandHalfWidth = 0;
  float varianceFraction = 0.98f;
  int32_t iterationsPerLevel = 30;
  int32_t checkIteration = 0;
  int32_t startLevel = 0;
  float searchHalfWidth = 5.0f;
  int32_t usePinnedPoints = 0;
  QVFloatVector pinnedX;
  QVFloatVector pinnedY;
  QVFloatVector pinnedIndex;
  float pinnedWeight = 1.0f;
  int32_t uniformWeights = 0;
  QVFloatVector pinnedWeights;
  int32_t weightedProjection = 0;
  float mahalanobisLimit = 3.0f;
  float convergenceFraction = 0.9f;
  int32_t alignToCurrentShape = 0;
  int32_t keepPreviousTx = 0;
  int32_t candidateStep = 1;
  int32_t firstJetLevel = 0;
  int32_t exampleJetCount = 1;
  int32_t halfPixelShift = 1;
  int32_t modelKind = 0;
  int32_t colourStyle = 0;
  uint8_t learnFaceColours = 0;
  uint8_t learnSurroundColours = 0;

  // --- Shape model ---
  int32_t contourCount = 0;
  int32_t contourCapacity = 0;
  QVFloatArray6D contourPoints;       // (r, s): 1-based landmark numbers
  QVFloatVector contourOpen;          // r
  QVFloatVector contourLengths;       // r
  QVFloatArray6D contourPointActive;  // (r, s)
  QVFloatVector meanX;
  QVFloatVector meanY;
  int32_t modeCount = 0;
  int32_t coordCount = 0;
  QV_MATRIX modes;   // 2n x m
  QV_MATRIX modesT;  // m x 2n
  QVFloatVector eigenvalues;
  int32_t profileLength = 0;
  QVFloatArray6D profileTableA;  // (level, contour, position, sample)
  QVFloatArray6D jetTableA;      // working order (component, example, point, contour, level)
  QVFloatArray6D jetTableB;
  JetTableList landmarkTables;
  JetTableList landmarkJetsA;
  JetTableList landmarkJetsB;
  QV_MATRIX extraMatrices[kMaxExtraMatrices];

  // Filled by the model readers.
  int32_t partKind = 0;
  QVFloatVector meanShape;
  QVFloatVector allEigenvalues;
  QVFloatArray6D eigenvectorTable;
  int32_t landmarkCount = 0;
  QVFloatVector landmarkIndices;
  QVFloatVector landmarkFlags;
  int32_t profileLevelCount = 0;
  int32_t exampleLevelCount = 0;
  int32_t exampleLength = 0;
  int32_t exampleCount = 0;
  int32_t jetLevelCount = 0;
  int32_t exampleLengthB = 0;
  int32_t jetLength = 0;
  int32_t hasJets = 0;
  QVFloatArray6D profileExamples;
  QVFloatArray6D profileExamplesB;
  QVFloatArray6D priorTable;
  QVFloatVector priorValues;
  int32_t sideExtents[3] = {0, 0, 0};
  QVFloatArray6D sideTableB;
  QVFloatArray6D sideTableC;
  QVFloatArray6D sideTableE;

  // --- Region colour models and skin histogram ---
  RegionColourModel surroundModels[kSurroundModelCount];
  RegionColourModel faceColourModels[kFaceModelCount];
  RegionChromaModel faceChromaModels[kFaceModelCount];
  QVFloatArray6D colourHistogram;  // (200, 200): bin(row, column) at row * 200 + column
  int32_t histogramCentre = 100;
  int32_t histogramPixelCount = 0;
  float histogramPeak = 0.0f;
  float colourPi = 3.14159265f;

  // --- Colour search state (startX, startY below) ---
  float widenCentreX = 0.0f;
  float widenCentreY = 0.0f;

  // --- Placement frames ---
  int32_t patchSize = 352;
  int32_t workingSize = 752;
  int32_t detailAnchorDistance = 100;
  QVSG_FPCOORDS referencePoints;

  // --- Face search settings and result sums ---
  int32_t endLevel = 0;
  uint8_t colourTestAlways = 0;
  uint8_t colourTestAtLevel1 = 0;
  uint8_t partMaskOff = 0;
  float edgeFactorSum = 0.0f;
  float colourFactorSum = 0.0f;
  float magnitudeSum = 0.0f;
  float centreJetSum = 0.0f;
  float centreSingleLevelSum = 0.0f;
  float centrePhaseSum = 0.0f;
  float centreJetSumA = 0.0f;
  float centreSingleLevelSumA = 0.0f;
  float centrePhaseSumA = 0.0f;
  float centreJetSumB = 0.0f;
  float centreSingleLevelSumB = 0.0f;
  float centrePhaseSumB = 0.0f;
  // Copies of the start shape; the 98-point step places the centred mean
  // here with each new pose.
  QVFloatVector startX;
  QVFloatVector startY;

  // --- Search state ---
  ShapeFit fit;
  QV_MATRIX params;  // m x 1
  QVFloatVector centredMeanX;
  QVFloatVector centredMeanY;
  QVFloatVector modelX;
  QVFloatVector modelY;
  QVFloatVector currentX;
  QVFloatVector currentY;
  QVFloatVector targetX;
  QVFloatVector targetY;
  QVFloatVector moveX;
  QVFloatVector moveY;
  QVFloatVector weights;
  QVFloatVector pointCost;
  float score = 0.0f;
  QVFloatVector resultX;
  QVFloatVector resultY;
  int32_t level = -1;
  int32_t iteration = 0;
  float halfProfile = 0.0f;
  float sampleReach = 0.0f;
  float sampleCount = 0.0f;

  // Work vectors of a step, sized by the preparation.
  QVFloatVector lineX;
  QVFloatVector lineY;
  QVFloatVector candidateX;
  QVFloatVector candidateY;
  QVFloatVector channelRed;
  QVFloatVector channelGreen;
  QVFloatVector channelBlue;
  QVFloatVector profile[3];
  QVFloatVector colourMissWork;

  // --- Pyramids and filter bank ---
  // Built with the search's settings: 5 levels, kernels of the finest only.
  ZEPGaborFilterBank gaborBank{5, 1};
  QV_GaussianPyramid ownPyramid;
  QVPyramid* activePyramid = nullptr;

 private:
  // Kinds of the tangential-shift steps.
  static constexpr int32_t kDisplacementStep = 0;
  static constexpr int32_t kFace74Step = 1;
  static constexpr int32_t kFace74AltStep = 2;

  // colour: the preparation of InitColourSearch.
  void Prepare(int32_t bankLevels, bool colour = false);
  void CheckPreparedTables(bool colour = false) const;
  // Every contour's landmark table covers the profile length, the examples,
  // the contour's points and the levels searched (ZEP_ERR_SIZE_MISMATCH).
  void CheckLandmarkTables() const;
  // Settings a step can run with (ZEP_ERR_INVALID_STATE otherwise).
  void CheckStepSettings() const;
  int32_t LandmarkCount() const { return coordCount / 2; }
  // Pinned index p as a landmark index; ZEP_ERR_SIZE_MISMATCH outside 0..n-1.
  int32_t PinnedLandmark(int32_t p) const;
  // The contour loop of SearchStep; with face98Parts that of
  // SearchStepFace98 (active points only, its matchers, plain score sum).
  void MatchContours(float s, float offset, float back, const QV_Bitmap& image,
                     const ShapeSearchArrayHolder* face98Parts);
  // The tangential-shift contour loop of SearchStepDisplacement and the
  // 74-point steps (kind: one of the FaceStepKind values).
  void MatchContoursWithShifts(float s, float offset, float back, const QV_Bitmap& image,
                               int32_t kind, const ShapeSearchArrayHolder* parts);
  void MatchFace74Point(PointMatch& match, int32_t kind, int32_t contour, int32_t point,
                        int32_t landmark, const ShapeSearchArrayHolder& parts);
  void MatchFace98Point(PointMatch& match, int32_t contour, int32_t point, int32_t landmark,
                        const ShapeSearchArrayHolder& parts);
  int32_t SearchStepFace74Kind(const ShapeSearchArrayHolder& parts, int32_t kind);
  // The checks a face step makes of its per-part engines before it runs.
  void CheckPartEngines(const ShapeSearchArrayHolder& parts, bool pairedWithJets) const;
  // The same for the engine's own example profiles (displacement step).
  void CheckOwnExamples() const;
  // Weights 1 for landmarks 0-35 and 54-73, 0 for 36-53.
  void ApplyPartMask();
  // Advances iteration and level; true when the level has fallen below
  // lowest.
  bool AdvanceLevel(int32_t lowest);
  void RequireActivePyramid() const;
  // The current shape in level pixels (divided by s, shifted by offset with
  // halfPixelShift).
  void LevelShape(float s, float offset, QVFloatVector& xs, QVFloatVector& ys) const;
  // The level points of contour c and their unit tangents; its length.
  int32_t ContourAtLevel(int32_t c, const QVFloatVector& xs, const QVFloatVector& ys, float reach,
                         QVFloatVector& px, QVFloatVector& py, QVFloatVector& tx,
                         QVFloatVector& ty) const;
  // S8: the target of a landmark at normal offset `offset` of the profile
  // line shifted by `shift`, rounded and moved by (dx, dy) with jets, back
  // in level-0 pixels; its cost. An offset beyond the prepared line (a
  // search width widened after the preparation) raises ZEP_ERR_SIZE_MISMATCH.
  void SetTarget(int32_t landmark, float px, float py, float tx, float ty, int32_t shift,
                 int32_t offset, float dx, float dy, float s, float back, float cost);
  void MatchLandmarkJetsBy(PointMatch& match, int32_t level, int32_t contour, int32_t point,
                           const QVFloatVector& candX, const QVFloatVector& candY, bool weighted,
                           int32_t firstLevel, float w0, float w2, float w4);
  // S9 to S13 of a step (pinned targets, weights, with partMask the 74-point
  // weight mask, alignments, parameter update, new current shape); returns
  // the pose of the new shape.
  SimilarityPose UpdateShape(float s, bool partMask);
  // Set when SearchStepDisplacement has returned 1; cleared by preparation.
  bool displacementFinished_ = false;
  // S9: the pinned targets; returns the number of pinned points.
  int32_t PinTargets();
  // S11 to S13 with the weights as they are; returns the second pose.
  SimilarityPose FitShapeToTargets(int32_t pinnedCount);
  // S14: convergence, results, iteration and level; 1 after the finest level.
  int32_t FinishIteration(float s);
  // The model slot of colourStyle; ZEP_ERR_INVALID_STATE when the style is
  // outside the slots or the slot is empty.
  // Steps 1 to 3 of the jet matchers: the candidates' jets against every
  // reference jet, the best similarity's displacement; word 0 the offset,
  // word 1 the negated similarity, words 2 and 3 the negated displacement.
  PointMatch MatchJetCandidates(int32_t level, const QVFloatVector& candidateX,
                                const QVFloatVector& candidateY,
                                const ReferenceJetSource& references);
  const RegionColourModel& SurroundModel() const;
  const RegionColourModel& FaceColourModel() const;
  const RegionChromaModel& FaceChromaModel() const;
  // Saturation and histogram cell of a colour.
  void HistogramCell(uint8_t red, uint8_t green, uint8_t blue, float* saturation, int32_t* row,
                     int32_t* column) const;
};

// Owns one engine; null when it cannot be allocated.
class ShapeSearchHolder : public PoolObject {
 public:
  ShapeSearchHolder() : engine(new ZEPShapeModelSearch) {}
  ~ShapeSearchHolder() {
    delete engine;
    engine = nullptr;
  }
  ShapeSearchHolder(const ShapeSearchHolder&) = delete;
  ShapeSearchHolder& operator=(const ShapeSearchHolder&) = delete;
  ZEPShapeModelSearch* engine;
};

// Owns an array of n engines; null when it cannot be allocated.
class ShapeSearchArrayHolder : public PoolObject {
 public:
  explicit ShapeSearchArrayHolder(int32_t n)
      : engines(n > 0 ? new ZEPShapeModelSearch[n] : nullptr), count(engines ? n : 0) {}
  ~ShapeSearchArrayHolder() {
    delete[] engines;
    engines = nullptr;
  }
  ShapeSearchArrayHolder(const ShapeSearchArrayHolder&) = delete;
  ShapeSearchArrayHolder& operator=(const ShapeSearchArrayHolder&) = delete;
  ZEPShapeModelSearch* engines;
  int32_t count;
};

// Multiplies every value of an example set (the examples and the first and
// second matrices of each of its examples.Rows() examples) by the factor.
void ScaleExampleSet(QV_MATRIX& examples, QV_MATRIX* first, QV_MATRIX* second, float factor);

// Colour conversion of the skin histogram; inputs and outputs in 0..1.
void RgbToHsv(float r, float g, float b, float* h, float* s, float* v);
