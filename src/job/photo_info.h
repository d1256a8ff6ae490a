// ZEPPhotoInfo: one photo of a job as the pipeline sees it, and ZEPPhotoSet,
// the controller's ten photo slots.
//
// A record holds the photo and its mask, the feature-point sets that the
// stages fill one after the other (guide points, analysed points, the
// reconstruction's 2D points, texture points, projections of the 3D
// points), the view's camera, the warp that corrects the texture look-up,
// and the colour values that the analyses hand on to the texturing.
//
// Coordinates: pixel coordinates have x to the right and y downwards from
// the first pixel; unit coordinates are x / (width - 1) and y / (height - 1)
// of the record's own photo. Point sets are 2-dimensional: z and w stay as
// their writer put them.
#pragma once

#include <cstdint>

#include "foundation/alpha_bitmap.h"
#include "foundation/bitmap.h"
#include "foundation/qv_matrix.h"
#include "foundation/radial_basis_morph.h"
#include "foundation/small_block_pool.h"
#include "scenegraph/fp_coords.h"

// View kinds of a photo record.
constexpr uint8_t kViewFront = 0;
constexpr uint8_t kViewLeftProfile = 1;
constexpr uint8_t kViewRightProfile = 2;

class ZEPPhotoInfo : public PoolObject {
 public:
  static constexpr int kColourValues = 15;

  // View kind 0, not present, empty photo and mask, point sets without a
  // collection, the matrices zero (3 x 4, 4 x 4, 3 x 4), a new texture warp
  // (disabled), colour values 0, a 1 x 1 hair sample, colour bytes white.
  ZEPPhotoInfo();
  virtual ~ZEPPhotoInfo();
  ZEPPhotoInfo(const ZEPPhotoInfo&) = delete;
  ZEPPhotoInfo& operator=(const ZEPPhotoInfo&) = delete;

  // Fills a fresh record as the left-right mirror of source: view kind 1
  // and 2 exchanged; photo, mask and hair sample with their columns
  // reversed; the guide, FUND and analysis sets (pixel and unit) stored
  // under their mirror ids with x mirrored, their curves rebuilt for the new
  // view; the colour values copied. Nothing else is copied.
  void MirrorFrom(const ZEPPhotoInfo& source);

  // dst := a copy of src with x and y of every set point turned from pixel
  // into unit coordinates of this record's photo (and back); z and w kept.
  void PixelFPsToUnit(QVSG_FPCOORDS& dst, const QVSG_FPCOORDS& src) const;
  void UnitFPsToPixel(QVSG_FPCOORDS& dst, const QVSG_FPCOORDS& src) const;

  // dst := a copy of src3D in which every set point (x, y, z) becomes
  // (r0, r1, 0, r2), r = cameraMatrix (x, y, z, 1); nothing is divided.
  void ProjectFPs(QVSG_FPCOORDS& dst, const QVSG_FPCOORDS& src3D) const;
  // The unit position of a head point in this photo: the first two
  // components of cameraMatrix (x, y, z, 1) in unit coordinates, then,
  // once the warp is enabled, through the texture warp. w is 0.
  void ProjectPoint(float x, float y, float z, float* u, float* v, float* w) const;

  // A set point moves the fraction t of the way to (cx, cy); z and w stay.
  // A point that is not set stays unset.
  void MovePointToward(QVSG_FPCOORDS& set, float cx, float cy, uint32_t pointId, float t) const;

  // The texture warp from the projected reconstructed points to the texture
  // points of the pairs set in both; a profile adds two pairs beside its ear.
  void FitFrontWarp();
  void FitSideWarp();

  // "S1  ", "S2  " and "S3  " of texturePoints := (1 - x, y) of the other
  // profile's texture points, with this set's own z and w. A point missing
  // from the other set is left as it is.
  void CopyMirroredProfile(const QVSG_FPCOORDS& otherTexturePoints);

  // Moves texture points toward centres of the face (front) or of the
  // profile, and profile points off the ear. A step whose centre points are
  // not set moves nothing.
  void AdjustTextureFPs(QVSG_FPCOORDS& set);
  // Puts each of "S1  ", "S2  ", "S3  " that lies in the ear, or within a
  // margin outside it, just outside the ear contour, seen from the ear's
  // reference point. saved: the three points (x, y pairs) before the
  // adjustment began; savedSet tells which of them were set.
  void PushPointsOffEar(QVSG_FPCOORDS& set, const float saved[3][2], const bool savedSet[3]);

  // Enables the texture warp and adjusts texturePoints.
  void PrepareForTexturing();

  // Changes the luminance of the photo band by band (coarse bands weaker,
  // fine bands stronger as strength grows); the chrominance stays.
  void ReweightLuminanceBands(float strength);

  uint8_t viewKind = kViewFront;
  uint8_t present = 0;
  QV_Bitmap photo;
  QV_AlphaBitmap mask;
  QVSG_FPCOORDS guidePoints;               // unit coordinates
  QVSG_FPCOORDS fundPoints;                // "FUND", pixels
  QVSG_FPCOORDS analysisPointsUnit;        // analysisPoints in unit coordinates
  QVSG_FPCOORDS analysisPoints;            // pixels
  QVSG_FPCOORDS texturePoints;             // unit coordinates
  QVSG_FPCOORDS texturePointsPixels;       // pixels
  QVSG_FPCOORDS reconProjectionPixels;     // pixels
  QVSG_FPCOORDS reconProjection;           // unit coordinates
  QVSG_FPCOORDS templateProjectionPixels;  // pixels
  QVSG_FPCOORDS templateProjection;        // unit coordinates
  QV_MATRIX scaleMatrix;                   // 3 x 4
  QV_MATRIX poseMatrix;                    // 4 x 4
  QV_MATRIX cameraMatrix;                  // 3 x 4: head point (x, y, z, 1) to pixels
  QV_RADIALBASIS* textureWarp = nullptr;   // owned; unit coordinates
  uint8_t warpEnabled = 0;
  // Counted from 1 as the stages name them: 7 to 9 a front colour (R, G,
  // B), 10 to 12 the hair colour (-1 each: none), 13 to 15 a third colour.
  float colourValues[kColourValues] = {};
  QV_Bitmap hairSample;
  uint8_t colourBytes[3] = {255, 255, 255};  // blue, green, red
  uint8_t earAdjusted = 0;
  float sideStepValue = 0.0f;
};

// The controller's photo slots: [0] front, [1] left profile, [2] right
// profile, [3] and [4] further side views; the rest stay null. The set owns
// its records.
class ZEPPhotoSet : public PoolObject {
 public:
  static constexpr int kSlots = 10;
  static constexpr int kFront = 0;
  static constexpr int kLeftProfile = 1;
  static constexpr int kRightProfile = 2;
  static constexpr int kFurtherSideA = 3;
  static constexpr int kFurtherSideB = 4;

  ZEPPhotoSet() = default;
  virtual ~ZEPPhotoSet();
  ZEPPhotoSet(const ZEPPhotoSet&) = delete;
  ZEPPhotoSet& operator=(const ZEPPhotoSet&) = delete;

  // The record of a slot, or null (also for a slot outside 0 .. 9).
  ZEPPhotoInfo* operator[](int slot) const;
  // Deletes the slot's record and stores record (which may be null).
  void Replace(int slot, ZEPPhotoInfo* record);
  // Hands the slot's record to the caller and empties the slot.
  ZEPPhotoInfo* Take(int slot);
  // Exchanges two slots.
  void SwapSlots(int a, int b);

 private:
  ZEPPhotoInfo* slots_[kSlots] = {};
};
