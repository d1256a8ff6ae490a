/*
 * Builds a grid of photo samples over the skin texture and merges it into a template. Resize has
 * to come first, since it makes the rows that the other steps index. Samples then arrive through
 * WriteSample, where each one competes for its texel on score and the winner stores its region,
 * photo and colours. Finish reads those winners into destination_ and then alters one rectangle of
 * source_ according to how many photos there are. Blend passes the same grid on to the blender.
 */
#include "finishing/photo_map_gbuffer.h"

#include "finishing/gbuffer_blender.h"
#include "finishing/head_region_map.h"
#include "finishing/skin_colour_matcher.h"
#include "finishing/triangle_rasteriser.h"
#include "foundation/alpha_bitmap.h"
#include "foundation/bitmap.h"
#include "foundation/error_model.h"
#include "job/photo_info.h"

namespace {

// ShiftMaskedColours changes just the mask pixels equal to 50, so the tint value must match the
// matcher's own constant; 13 only has to differ from it.
constexpr uint8_t kMaskOther = 13;
constexpr uint8_t kMaskTinted = 50;

bool IsMagenta(const uint8_t* bgr) { return bgr[0] == 255 && bgr[1] == 0 && bgr[2] == 255; }

// Adds a half and truncates, which rounds correctly for non-negative values only: at width 300 the
// bound 10 scales to 5.86 and gives 6.
int RoundedBound(float v) { return static_cast<int>(v + 0.5f); }

// The photo a region is painted from.
int PhotoOfRegion(int region) {
  // The results double as slot numbers and as layer indices for PhotoU and PhotoV, so the three
  // numberings must stay aligned. Every other region falls to the front photo.
  if (region == 1 || region == 3) return ZEPPhotoSet::kLeftProfile;
  if (region == 2 || region == 5) return ZEPPhotoSet::kRightProfile;
  return ZEPPhotoSet::kFront;
}

}  // namespace

QV_GBUFFER_OLDMAP::~QV_GBUFFER_OLDMAP() { FreeRows(); }

void QV_GBUFFER_OLDMAP::FreeRows() {
  if (rows_ == nullptr) return;
  for (uint32_t y = 0; y < height_; ++y) {
    // A row can be null when an allocation failed partway through Resize.
    if (rows_[y] != nullptr) PoolDeleteArray(rows_[y]);
  }
  PoolDeleteArray(rows_);
  rows_ = nullptr;
}

void QV_GBUFFER_OLDMAP::Resize(uint32_t width, uint32_t height) {
  FreeRows();
  width_ = 0;
  height_ = 0;
  if (width == 0 || height == 0) return;
  rows_ = PoolNewArray<ZEPPhotoMapTexel*>(height);
  if (rows_ == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  // The rows are nulled and height_ is set before any row is allocated, so after a failure
  // FreeRows can walk the whole array. width_ stays 0 until the end, which makes Texel return null
  // for a half-built grid.
  for (uint32_t y = 0; y < height; ++y) rows_[y] = nullptr;
  height_ = height;
  for (uint32_t y = 0; y < height; ++y) {
    rows_[y] = PoolNewArray<ZEPPhotoMapTexel>(width);
    if (rows_[y] == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
    for (uint32_t x = 0; x < width; ++x) {
      rows_[y][x] = ZEPPhotoMapTexel{0.0f,     QVPixel{0, 0, 0}, QVPixel{0, 0, 0},
                                     QVPixel{0, 0, 0}, QVPixel{0, 0, 0},
                                     ZEPPhotoMapTexel::kEmpty, 0, 0, false};
    }
  }
  width_ = width;
}

ZEPPhotoMapTexel* QV_GBUFFER_OLDMAP::Texel(int x, int y) const {
  if (rows_ == nullptr || x < 0 || y < 0 || static_cast<uint32_t>(x) >= width_ ||
      static_cast<uint32_t>(y) >= height_) {
    return nullptr;
  }
  return &rows_[y][x];
}

QVPixel QV_GBUFFER_OLDMAP::FrontSkinColour() const {
  const ZEPPhotoInfo* front = photoSet_ != nullptr ? (*photoSet_)[ZEPPhotoSet::kFront] : nullptr;
  if (front == nullptr) return QVPixel{255, 255, 255};
  return QVPixel{front->colourBytes[0], front->colourBytes[1], front->colourBytes[2]};
}

QVPixel QV_GBUFFER_OLDMAP::SampleLimited(const QV_Bitmap& photo, float u, float v) {
  float x, y;
  photo.UnitToPixel(u, v, &x, &y);
  const float xMax = static_cast<float>(photo.width - 2);
  const float yMax = static_cast<float>(photo.height - 2);
  // The negated tests also catch NaN, which ends at the upper limit. The lower limit is applied
  // last because a photo one pixel wide has xMax = -1, and the position must then become 0.
  if (!(x < xMax)) x = xMax;
  if (!(y < yMax)) y = yMax;
  if (!(x > 0.0f)) x = 0.0f;
  if (!(y > 0.0f)) y = 0.0f;
  return photo.SampleBilinear(x, y);
}

void QV_GBUFFER_OLDMAP::WriteSample(int x, int y, const ZEPTRIANGLE& triangle) {
  // Samples outside the grid are dropped, not scored against another texel.
  ZEPPhotoMapTexel* texel = Texel(x, y);
  if (texel == nullptr || regionMap_ == nullptr || photoSet_ == nullptr) return;
  // The flag blocks only later passes; within pass 0 a better sample still replaces an earlier
  // one.
  if (pass_ != 0 && texel->firstPass) return;
  const float px = triangle.PositionX(), py = triangle.PositionY(), pz = triangle.PositionZ();
  const float score = Score(px, pz);
  // A tie keeps the earlier sample, and a score of 0 or NaN never claims a texel because Resize
  // starts the score at 0.
  if (!(score > texel->score)) return;
  texel->score = score;
  const int region = regionMap_->Classify(px, py, pz, triangle.NormalX(), triangle.NormalY(),
                                          triangle.NormalZ(), 0, &texel->band);
  const int photoIndex = PhotoOfRegion(region);
  const ZEPPhotoSet& set = *photoSet_;
  const ZEPPhotoInfo* chosen = set[photoIndex];
  if (chosen != nullptr) {
    texel->colour =
        SampleLimited(chosen->photo, triangle.PhotoU(photoIndex), triangle.PhotoV(photoIndex));
    texel->photo = static_cast<uint8_t>(photoIndex);
  } else {
    texel->colour = FrontSkinColour();
    texel->photo = ZEPPhotoSet::kFront;
  }
  texel->region = static_cast<uint8_t>(region);
  const ZEPPhotoInfo* front = set[ZEPPhotoSet::kFront];
  const ZEPPhotoInfo* left = set[ZEPPhotoSet::kLeftProfile];
  const ZEPPhotoInfo* right = set[ZEPPhotoSet::kRightProfile];
  if (front != nullptr) {
    texel->frontColour = SampleLimited(front->photo, triangle.PhotoU(0), triangle.PhotoV(0));
  }
  if (left != nullptr) {
    texel->leftColour = SampleLimited(left->photo, triangle.PhotoU(1), triangle.PhotoV(1));
  }
  if (right != nullptr) {
    texel->rightColour = SampleLimited(right->photo, triangle.PhotoU(2), triangle.PhotoV(2));
  }
  if (left == nullptr && right == nullptr) {
    texel->leftColour = FrontSkinColour();
    texel->rightColour = FrontSkinColour();
  }
  if (pass_ == 0) texel->firstPass = true;
}

void QV_GBUFFER_OLDMAP::Finish() {
  if (destination_ == nullptr || source_ == nullptr || rows_ == nullptr) return;
  const int w = static_cast<int>(width_);
  const int h = static_cast<int>(height_);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t* s = source_->PixelAt(x, y);
      if (IsMagenta(s)) {
        destination_->SetPixel(x, y, rows_[y][x].colour);
      } else {
        destination_->SetPixel(x, y, QVPixel{s[0], s[1], s[2]});
      }
    }
  }
  // The template's rectangle above the face: tinted toward the front's skin
  // with one photo, otherwise handed to the photos.
  const float c = static_cast<float>(width_) / 512.0f;
  // Rows and columns both scale with the width: at 1024 the factor is 2, giving rows 20 to 239 and
  // columns 200 to 479. The loops also stop at h and w.
  const int r0 = RoundedBound(10.0f * c), r1 = RoundedBound(120.0f * c);
  const int c0 = RoundedBound(100.0f * c), c1 = RoundedBound(240.0f * c);
  int photos = 0;
  for (int slot = 0; slot <= 2; ++slot) {
    if (photoSet_ != nullptr && (*photoSet_)[slot] != nullptr) ++photos;
  }
  // Exactly one photo implies that photoSet_ is not null, so it can be dereferenced below. No
  // photos at all takes the other branch.
  if (photos == 1) {
    QV_AlphaBitmap mask(w, h);
    mask.Fill(kMaskOther);
    double sum[3] = {0.0, 0.0, 0.0};
    int64_t count = 0;
    for (int y = r0; y < r1 && y < h; ++y) {
      for (int x = c0; x < c1 && x < w; ++x) {
        const uint8_t* d = destination_->PixelAt(x, y);
        if (d[2] != 255 && d[1] != 0 && d[0] != 255) {
          mask.Row(y)[x] = kMaskTinted;
          // Bitmap bytes are stored B, G, R while the matcher expects its target as R, G, B, hence
          // the swapped indices.
          sum[0] += d[2];
          sum[1] += d[1];
          sum[2] += d[0];
          ++count;
        }
      }
    }
    // Without a qualifying pixel nothing is marked, so nothing moves.
    if (count > 0) {
      const uint8_t target[3] = {static_cast<uint8_t>(sum[0] / static_cast<double>(count)),
                                 static_cast<uint8_t>(sum[1] / static_cast<double>(count)),
                                 static_cast<uint8_t>(sum[2] / static_cast<double>(count))};
      ZEPSkinColourMatcher matcher;
      // The mean is measured in destination_ but the shift is applied to source_: with a mean red
      // of 100 and a reference of 130, each marked pixel's red there rises by 30, up to 255.
      matcher.ShiftMaskedColours(*photoSet_, *source_, target, mask);
    }
  } else {
    for (int y = r0; y < r1 && y < h; ++y) {
      // destination_ was merged above and keeps its pixels here; the magenta affects only later
      // reads of source_.
      for (int x = c0; x < c1 && x < w; ++x) source_->SetPixel(x, y, QVPixel{255, 0, 255});
    }
  }
}

void QV_GBUFFER_OLDMAP::Blend(JobResources& resources, ZEPPhotoSet& photoSet) {
  QV_GBUFFER_BLENDER blender(this, nullptr);
  blender.Run(resources, photoSet);
}
