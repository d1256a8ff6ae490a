// The steps of the automatic front analysis: the placement of the first
// shape, the two 74-point face searches with their summaries, the detail
// frame, the quality test and the choice between the searches, and the
// 98-point, colour and guide-point searches. All work on one engine, whose
// working image is the padded photo in the frame of the face box.
#pragma once

#include <cstdint>

#include "foundation/float_vector.h"
#include "location/front_engine_settings.h"
#include "location/front_search_choice.h"

class JobResources;
class QV_Bitmap;
class QVSG_FPCOORDS;
class ZEPShapeModelSearch;
struct FaceModelData;

// The face box of LocateFace: {centre x, centre x, eye-line y, mouth-line y};
// its anchors are (box[0], box[2]) and (box[1], box[3]).
struct FaceBox {
  float v[4] = {0, 0, 0, 0};
};

// Points 24 and 0 of the 74-point shape in the working frame (x24, y24,
// x0, y0): with the face box they fix the detail frame.
struct DetailAnchors {
  float v[4] = {0, 0, 0, 0};
};

// Engine start level 7 and the working image of the padded photo.
void PlaceInitialShape(const FaceBox& box, ZEPShapeModelSearch& engine, const QV_Bitmap& padded);

// The 74-point face search's settings before its first level (alt: the
// second strategy), and the iteration of level 0 whose shape it keeps.
FrontSearchSettings Face74SearchSettings(bool alt);
constexpr int32_t kFace74SnapshotIteration = 4;

// The settings the 74-point face search takes on reaching the engine's
// current level (level 1 and level 0; none before).
void SetFace74LevelSettings(ZEPShapeModelSearch& engine);

// The 74-point face search (alt: the second strategy); x and y receive the
// 74 points in the working frame, summary the eight values.
void SearchFace74(ZEPShapeModelSearch& engine, QVFloatVector& x, QVFloatVector& y,
                  const JobResources& resources, bool guided, FaceSearchSummary& summary,
                  bool alt);

// Engine start level 5 and the detail image of the shape's points 24 and
// 0; the shape is mapped into the detail frame in place.
void RefineShape(ZEPShapeModelSearch& engine, const QV_Bitmap& padded, QVFloatVector& x,
                 QVFloatVector& y, const FaceBox& box, DetailAnchors& detail);

// The refinement of the engine's level 2 around its centre, with the main
// model file's face data or, when given, faceData.
FaceRefinement RefineAtCentre(ZEPShapeModelSearch& engine, const JobResources& resources,
                              bool guided, const FaceModelData* faceData);

// The quality test of the current search.
bool CheckFaceQuality(ZEPShapeModelSearch& engine, const FaceSearchSummary& summary,
                      const JobResources& resources, bool guided, const FaceModelData* faceData,
                      FaceRefinement& refinement);

// The choice after a second search, with the refinement of the second:
// true to keep the first; ZEP_ERR_FACE_NOT_FOUND when nothing decides.
bool ChooseBetterSearch(ZEPShapeModelSearch& engine, const FaceSearchSummary& first,
                        const FaceSearchSummary& second, const JobResources& resources,
                        bool guided, const FaceModelData* faceData,
                        const FaceRefinement& firstRefinement);

// x, y: in 74 points, out 98.
void SearchFace98(ZEPShapeModelSearch& engine, QVFloatVector& x, QVFloatVector& y,
                  const JobResources& resources, bool guided);
// x, y: in 98 points, out 164.
void SearchColour164(ZEPShapeModelSearch& engine, QVFloatVector& x, QVFloatVector& y,
                     const JobResources& resources, bool guided);
// From 164 points; writes the nine guide points in padded-photo pixels.
// The guide-point search matches only the 24 points of the top of the
// head, and its shape keeps so few modes (variance fraction 0.12) that the
// points it does not match fall back towards the mean face: "FT  " comes
// from its least-cost shape, the eight others from the 164-point shape of
// the colour search, the last search that matched them (the same indices:
// 0 to 97, and 98 to 163 for 122 to 187).
void SearchGuidePoints(ZEPShapeModelSearch& engine, QVSG_FPCOORDS& guideSet, const FaceBox& box,
                       const QVFloatVector& x, const QVFloatVector& y,
                       const DetailAnchors& detail, const JobResources& resources, bool guided);
