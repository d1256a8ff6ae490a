// ZEPSkinColourMatcher: evens out the skin colours of the front photo and
// the profiles before texturing. The vision controller makes one at the
// start of its reconstruction step and calls MeasurePhotos once; the
// photo-map g-buffer makes its own for ShiftMaskedColours.
//
// Colours are float triples (R, G, B) on 0 .. 255; each starts at
// (128, 128, 128), and a measurement that finds no pixel stores that value.
// Region boxes use truncated feature-point coordinates (rows r0 <= y < r1,
// columns c0 <= x < c1) of the record's analysed pixel points; a point that
// is not set reads as (0, 0).
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"

class QV_AlphaBitmap;
class QV_Bitmap;
class ZEPErrorLog;
class ZEPPhotoInfo;
class ZEPPhotoSet;

class ZEPSkinColourMatcher : public PoolObject {
 public:
  struct Colour {
    float red;
    float green;
    float blue;
  };
  static constexpr Colour kDefaultColour = {128.0f, 128.0f, 128.0f};

  ZEPSkinColourMatcher() = default;
  virtual ~ZEPSkinColourMatcher() = default;
  ZEPSkinColourMatcher(const ZEPSkinColourMatcher&) = delete;
  ZEPSkinColourMatcher& operator=(const ZEPSkinColourMatcher&) = delete;

  // Measures the skin colour of the front photo, keeps the reference colour
  // in the front photo record (colour values 7 to 9) and shifts every
  // profile and its hair sample toward it. Without a front record nothing is
  // measured or changed. Raises 30 on degenerate profile geometry; the
  // remaining steps then do not run.
  void MeasurePhotos(ZEPPhotoSet& photoSet, ZEPErrorLog* log);

  // Measures the front band of the front record into referenceSkin, then
  // every pixel of image whose mask value is 50 becomes pixel - target +
  // referenceSkin per channel, clamped to 0 .. 255. target is R, G, B.
  void ShiftMaskedColours(ZEPPhotoSet& photoSet, QV_Bitmap& image, const uint8_t target[3],
                          const QV_AlphaBitmap& mask);

  // The steps of MeasurePhotos.
  void MeasureFrontBand(const ZEPPhotoInfo& front);
  void MeasureRightCheek(const ZEPPhotoInfo& front);
  void MeasureLeftCheek(const ZEPPhotoInfo& front);
  void EqualiseLuminance(ZEPPhotoSet& photoSet);
  void ChooseReference();
  void MeasureProfile(const ZEPPhotoInfo& profile);
  void ShiftProfile(ZEPPhotoInfo& profile);
  void ShiftChroma(QV_Bitmap& image) const;

  // Whether a largest luminance difference d between the band and the
  // cheeks calls for band reweighting (d > 52), and with which strength,
  // (0.01 min(d - 10, 100))^2.
  static bool LuminanceEqualisation(float d, float* strength);
  static float Luminance(const Colour& c);

  // The reference skin colour: the front band mean, then (after
  // ChooseReference) the darker cheek mean.
  Colour referenceSkin = kDefaultColour;
  Colour rightCheek = kDefaultColour;
  Colour leftCheek = kDefaultColour;
  // The front band mean, kept by ChooseReference.
  Colour centreBand = kDefaultColour;
  // The last profile measured: its cheek wedge and its masked rectangle.
  Colour profileWedge = kDefaultColour;
  Colour profileMask = kDefaultColour;
};
