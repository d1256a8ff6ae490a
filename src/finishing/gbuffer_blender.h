// QV_GBUFFER_BLENDER: turns the photo-map texel grid into the skin texture.
// Row by row it finds the seams between the parts taken from the front
// photo and from the two profiles, regularises them, shapes them around
// chin and neck, copies the photos between the seams and blends them across
// the seams with a multi-band blend; with a front photo alone it blurs the
// stretched sides instead.
//
// Seams are texel columns. In a row, outerLow <= innerLow <= frontLow <=
// frontHigh <= innerHigh <= outerHigh: columns up to outerLow come from the
// right profile, from outerHigh on from the left profile, between the front
// seams from the front photo.
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"

class QV_Bitmap;
class JobResources;
class QV_GBUFFER_OLDMAP;
class ZEPErrorLog;
class ZEPPhotoSet;

class QV_GBUFFER_BLENDER : public PoolObject {
 public:
  enum Seam { kOuterLow, kInnerLow, kFrontLow, kFrontHigh, kInnerHigh, kOuterHigh, kMidLow,
              kMidHigh, kSeamCount };

  // A progress tick.
  QV_GBUFFER_BLENDER(QV_GBUFFER_OLDMAP* buffer, ZEPErrorLog* log);
  // A progress tick; frees the seam arrays.
  virtual ~QV_GBUFFER_BLENDER();
  QV_GBUFFER_BLENDER(const QV_GBUFFER_BLENDER&) = delete;
  QV_GBUFFER_BLENDER& operator=(const QV_GBUFFER_BLENDER&) = delete;

  // Every step in order, each followed by a progress tick; BlurSides only
  // when the photo set has neither profile.
  void Run(JobResources& resources, ZEPPhotoSet& photoSet);

  // The steps. Init raises ZEP_ERR_BLEND_INPUT without a g-buffer (or
  // without its destination) and ZEP_ERR_NO_MEMORY when the arrays cannot
  // be had.
  void Init();
  void FillHoles();
  void FindSeams();
  void CopyTopSeams();
  void ForwardFillSeams();
  void EnforceWidths();
  void SmoothSeams();
  void WidenMargins();
  void CentreInnerSeams();
  void ShapeChin(const JobResources& resources);
  void CopyBySeams();
  void BlendBands(ZEPPhotoSet& photoSet);
  void MultiBandBlend(int startRow);
  void FillEdgeColumns();
  void FillHolesTop();
  void BlurSides();

  // The nearest texel with a photo within the ring search radius, searched
  // ring by ring; false when there is none. Ring positions outside the grid
  // are skipped.
  bool FindNearestFilled(int x, int y, int* foundX, int* foundY) const;
  // The same search from ring `firstRing` on, for a caller that knows the
  // rings before it hold no texel with a photo; returns the ring of the
  // texel found, or the ring search radius when there is none.
  int NearestFilledRing(int x, int y, int firstRing, int* foundX, int* foundY) const;

  int* SeamRow(Seam seam) const { return seams_[seam]; }
  int SeamTop() const { return seamTop_; }
  int SeamFillRow() const { return seamFillRow_; }
  int ChinRow() const { return chinRow_; }
  int NeckRow() const { return neckRow_; }
  void SetChinRows(int chinRow, int neckRow) {
    chinRow_ = chinRow;
    neckRow_ = neckRow;
  }
  int MinFront() const { return minFront_; }
  int HalfFront() const { return halfFront_; }
  int Margin(int i) const { return margins_[i]; }
  int PyramidLevels() const;
  int RingLimit() const { return ringLimit_; }
  int PhotoCount() const { return photoCount_; }

 private:
  // Fills the texels of row y without a photo (those `skip` leaves) with
  // the colour of the nearest texel that has one.
  template <typename Skip>
  void FillRowHoles(int y, QV_Bitmap& destination, Skip skip);
  void ClampSeams(int row);
  // The colour a texel takes by the seams of its row (inner seams, or outer
  // seams with one photo).
  bool ChooseBySeams(int x, int y, bool outer, uint8_t out[3]) const;

  QV_GBUFFER_OLDMAP* buffer_;
  int width_ = 0;
  int height_ = 0;
  float scale_ = 1.0f;
  int seamTop_ = 0;
  int seamFillRow_ = 0;
  int chinRow_ = 0;
  int neckRow_ = 0;
  int minFront_ = 0;
  int halfFront_ = 0;
  int margins_[4] = {0, 0, 0, 0};
  int centreColumn_ = 0;
  int photoCount_ = 0;
  int ringLimit_ = 0;
  int* seams_[kSeamCount] = {};  // height entries each, owned
};
