/*
 * Turns the front, right and left colours gathered for each texel of a head map into one finished
 * texture. Init derives scaled sizes and rows from the map's width; the seam steps then settle,
 * row by row, the columns where one colour source gives way to the next, and the copy and blend
 * steps read those columns to choose and mix pixels in the destination bitmap. Each step relies on
 * the rows and seams left by the ones before it, so the order in Run matters. Two or more photos
 * are merged through pyramids; when neither profile photo exists, the sides are blurred.
 */
#include "finishing/gbuffer_blender.h"

#include <algorithm>
#include <cmath>

#include "finishing/photo_map_gbuffer.h"
#include "foundation/alpha_bitmap.h"
#include "foundation/bitmap.h"
#include "foundation/elementary_functions.h"
#include "foundation/error_model.h"
#include "foundation/grey_laplacian_pyramid.h"
#include "foundation/job_state.h"
#include "foundation/mono_pyramid.h"
#include "foundation/pool_buffer.h"
#include "job/job_resources.h"
#include "job/photo_info.h"

namespace {

// Halves round up, also below zero: 2.5 gives 3 and -2.5 gives -2.
int Nint(float v) { return static_cast<int>(std::floor(v + 0.5f)); }

// The seams in order from low to high column. kMidLow and kMidHigh are left out, so loops over
// this table neither clamp nor move them.
constexpr QV_GBUFFER_BLENDER::Seam kSixSeams[6] = {
    QV_GBUFFER_BLENDER::kOuterLow,  QV_GBUFFER_BLENDER::kInnerLow,
    QV_GBUFFER_BLENDER::kFrontLow,  QV_GBUFFER_BLENDER::kFrontHigh,
    QV_GBUFFER_BLENDER::kInnerHigh, QV_GBUFFER_BLENDER::kOuterHigh};

// Low seams use 0 as their "not found" value and move right when shifted inwards; the others use
// width - 1 and move left.
bool IsLowSeam(QV_GBUFFER_BLENDER::Seam seam) {
  return seam == QV_GBUFFER_BLENDER::kOuterLow || seam == QV_GBUFFER_BLENDER::kInnerLow ||
         seam == QV_GBUFFER_BLENDER::kFrontLow;
}

// Black serves as the mark for "no colour here", so a pixel that is truly black is treated as
// empty too.
bool IsBlack(const uint8_t* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }

// The fraction is cut off, so callers that want rounding add 0.5 first. The negated test also
// sends NaN to 0.
uint8_t ClampByte(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<uint8_t>(v);
}

}  // namespace

QV_GBUFFER_BLENDER::QV_GBUFFER_BLENDER(QV_GBUFFER_OLDMAP* buffer, ZEPErrorLog*) : buffer_(buffer) {
  TickProgress(1);
}

QV_GBUFFER_BLENDER::~QV_GBUFFER_BLENDER() {
  for (int*& seam : seams_) {
    if (seam != nullptr) PoolDeleteArray(seam);
    seam = nullptr;
  }
  TickProgress(1);
}

// The count grows by one for each doubling of the width: 512 gives 9 - 2 = 7 levels and 1024 gives
// 8. Widths below 256 stay at 6.
int QV_GBUFFER_BLENDER::PyramidLevels() const {
  if (width_ < 256) return 6;
  return Nint(qvmath::Log2(static_cast<float>(width_))) - 2;
}

void QV_GBUFFER_BLENDER::Run(JobResources& resources, ZEPPhotoSet& photoSet) {
  Init();
  TickProgress(1);
  FillHoles();
  TickProgress(1);
  FindSeams();
  TickProgress(1);
  CopyTopSeams();
  TickProgress(1);
  ForwardFillSeams();
  TickProgress(1);
  EnforceWidths();
  TickProgress(1);
  SmoothSeams();
  TickProgress(1);
  WidenMargins();
  TickProgress(1);
  CentreInnerSeams();
  TickProgress(1);
  ShapeChin(resources);
  TickProgress(1);
  CopyBySeams();
  TickProgress(1);
  BlendBands(photoSet);
  TickProgress(1);
  FillEdgeColumns();
  TickProgress(1);
  FillHolesTop();
  TickProgress(1);
  // Without a profile photo the side areas have no side view behind them; the blur runs last so
  // that it also covers the pixels filled just before.
  if (photoSet[ZEPPhotoSet::kLeftProfile] == nullptr &&
      photoSet[ZEPPhotoSet::kRightProfile] == nullptr) {
    BlurSides();
    TickProgress(1);
  }
}

void QV_GBUFFER_BLENDER::Init() {
  if (buffer_ == nullptr || buffer_->Destination() == nullptr) RaiseError(ZEP_ERR_BLEND_INPUT);
  width_ = static_cast<int>(buffer_->Width());
  height_ = static_cast<int>(buffer_->Height());
  QV_Bitmap& destination = *buffer_->Destination();
  if (width_ < 16 || height_ < 16 || destination.width != width_ ||
      destination.height != height_) {
    RaiseError(ZEP_ERR_BLEND_INPUT);
  }
  // The row, column and margin constants below are given for a map 512 wide and scaled from there;
  // at 256 the top seam row 121 becomes Nint(60.5) = 61.
  scale_ = static_cast<float>(width_) / 512.0f;
  const float s = scale_;
  seamTop_ = Nint(121.0f * s);
  seamFillRow_ = Nint(150.0f * s);
  // The chin and neck rows are fallbacks, replaced by FindSeams when the centre column shows the
  // band changes.
  chinRow_ = Nint(395.0f * s);
  neckRow_ = Nint(470.0f * s);
  minFront_ = Nint(30.0f * s);
  halfFront_ = static_cast<int>(std::floor(static_cast<float>(minFront_) / 2.0f + 0.5f));
  centreColumn_ = static_cast<int>(std::floor(static_cast<float>(width_) / 2.0f + 0.5f));
  ringLimit_ = Nint(8.0f * s);
  photoCount_ = 0;
  const ZEPPhotoSet* set = buffer_->PhotoSet();
  for (int slot : {ZEPPhotoSet::kFront, ZEPPhotoSet::kRightProfile, ZEPPhotoSet::kLeftProfile}) {
    if (set != nullptr && (*set)[slot] != nullptr) ++photoCount_;
  }
  // With a single photo the front part is widened more, as there is no second view to take over
  // beside it. At width 512 the front seams move by 20 columns and the outer ones by 40, against 5
  // and 15 with more photos.
  if (photoCount_ <= 1) {
    margins_[0] = Nint(20.0f * s);
    margins_[1] = Nint(20.0f * s);
    margins_[2] = Nint(40.0f * s);
    margins_[3] = Nint(40.0f * s);
  } else {
    margins_[0] = Nint(5.0f * s);
    margins_[1] = Nint(5.0f * s);
    margins_[2] = Nint(15.0f * s);
    margins_[3] = Nint(15.0f * s);
  }
  for (int i = 0; i < kSeamCount; ++i) {
    if (seams_[i] == nullptr) seams_[i] = PoolNewArray<int>(static_cast<size_t>(height_));
    if (seams_[i] == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
    const bool high = i == kFrontHigh || i == kInnerHigh || i == kOuterHigh;
    // A low seam starts at 0 and a high one at the last column. ForwardFillSeams later reads these
    // values as "no seam found in this row".
    std::fill(seams_[i], seams_[i] + height_, high ? width_ - 1 : 0);
  }
}

// On false the two outputs are left unset, so callers must test the result before using them.
bool QV_GBUFFER_BLENDER::FindNearestFilled(int x, int y, int* foundX, int* foundY) const {
  return NearestFilledRing(x, y, 1, foundX, foundY) < ringLimit_;
}

// Searches square rings of growing size around the texel and returns the ring of the first filled
// one, or ringLimit_ when there is none. Within a ring the left column is tried first, then the
// right, the top and the bottom, which decides between equally near texels. The texel itself is
// not tested. At width 512 the rings 1 to 7 are searched.
int QV_GBUFFER_BLENDER::NearestFilledRing(int x, int y, int firstRing, int* foundX,
                                          int* foundY) const {
  auto filled = [this](int px, int py) {
    const ZEPPhotoMapTexel* t = buffer_->Texel(px, py);
    // Texel gives null outside the map, so rings may reach over the border.
    return t != nullptr && t->photo != ZEPPhotoMapTexel::kEmpty;
  };
  for (int r = std::max(firstRing, 1); r < ringLimit_; ++r) {
    for (int pass = 0; pass < 4; ++pass) {
      for (int i = -r; i <= r; ++i) {
        int px, py;
        if (pass == 0) {
          px = x - r, py = y + i;
        } else if (pass == 1) {
          px = x + r, py = y + i;
        } else if (pass == 2) {
          px = x + i, py = y - r;
        } else {
          px = x + i, py = y + r;
        }
        if (filled(px, py)) {
          *foundX = px;
          *foundY = py;
          return r;
        }
      }
    }
  }
  return ringLimit_;
}

template <typename Skip>
void QV_GBUFFER_BLENDER::FillRowHoles(int y, QV_Bitmap& destination, Skip skip) {
  // When the texel to the left was searched and its nearest filled texel
  // lay on ring r (every ring up to r - 1 around it empty), every ring up to
  // r - 2 around this texel lies inside those and is empty too: the search
  // starts at ring r - 1 and finds the same texel as one from ring 1.
  int previousX = -2;
  int previousRing = 1;
  for (int x = 0; x < width_; ++x) {
    if (buffer_->Texel(x, y)->photo != ZEPPhotoMapTexel::kEmpty) continue;
    if (skip(x)) continue;
    // A filled or skipped texel in between breaks the chain, and the search then starts at ring 1
    // again.
    const int firstRing = previousX == x - 1 ? previousRing - 1 : 1;
    int fx, fy;
    previousRing = NearestFilledRing(x, y, firstRing, &fx, &fy);
    previousX = x;
    // The colour is read from the map and written to the bitmap, while the texel stays marked
    // empty. Filled holes therefore never act as sources for their neighbours, and colours do not
    // creep further than the ring limit.
    if (previousRing < ringLimit_) destination.SetPixel(x, y, buffer_->Texel(fx, fy)->colour);
  }
}

void QV_GBUFFER_BLENDER::FillHoles() {
  QV_Bitmap& destination = *buffer_->Destination();
  const int cornerX = Nint(95.0f * scale_), cornerY = Nint(45.0f * scale_);
  const int rightX = Nint(241.0f * scale_);
  for (int y = 0; y < height_; ++y) {
    FillRowHoles(y, destination, [&](int x) {
      // Down to the top seam row, the upper left corner and the columns from rightX on are left
      // alone. At width 512 these are columns 0 to 95 in rows 0 to 45, and columns from 241 in
      // rows 0 to 121.
      return y <= seamTop_ && ((x <= cornerX && y <= cornerY) || x >= rightX);
    });
  }
}

// Reads the seams of each row from the changes between region numbers. Low seams take the
// rightmost match and high seams the leftmost, so they close in on the front region 0. A row
// running 2 2 5 6 0 0 0 4 3 1 from column 100 gives outer, inner and front low seams 102, 103 and
// 104, then front, inner and outer high seams 106, 107 and 108.
void QV_GBUFFER_BLENDER::FindSeams() {
  const int w = width_;
  for (int y = seamTop_; y < height_; ++y) {
    auto region = [this, y](int x) { return buffer_->Texel(x, y)->region; };
    auto hasPhoto = [this, y](int x) {
      return buffer_->Texel(x, y)->photo != ZEPPhotoMapTexel::kEmpty;
    };
    int* s[kSeamCount];
    for (int i = 0; i < kSeamCount; ++i) s[i] = &seams_[i][y];
    for (int x = w - 10; x >= 1; --x) {
      if (region(x) == 0 && region(x - 1) != 0 && hasPhoto(x)) {
        *s[kFrontLow] = x;
        break;
      }
    }
    for (int x = w - 10; x >= 1; --x) {
      if (region(x - 1) == 2 && region(x) != 2) {
        *s[kOuterLow] = x;
        break;
      }
    }
    {
      // The inner seam is searched between the outer and front seams just found, so those two
      // scans must come first. Where one of them is missing, the end of the scan range stands in.
      const int from = *s[kOuterLow] == 0 ? 1 : *s[kOuterLow];
      const int to = *s[kFrontLow] == 0 ? w - 10 : *s[kFrontLow];
      for (int x = std::max(from, 1); x < to && x < w; ++x) {
        if (region(x - 1) == 5 && region(x) == 6) {
          *s[kInnerLow] = x;
          break;
        }
      }
    }
    for (int x = 0; x <= w - 11; ++x) {
      if (region(x) == 0 && region(x + 1) != 0 && hasPhoto(x)) {
        *s[kFrontHigh] = x;
        break;
      }
    }
    for (int x = 0; x <= w - 11; ++x) {
      if (region(x + 1) == 1 && region(x) != 1) {
        *s[kOuterHigh] = x;
        break;
      }
    }
    {
      const int from = *s[kFrontHigh] == 0 ? w - 10 : *s[kFrontHigh];
      for (int x = std::max(from, 0); x < *s[kOuterHigh] && x + 1 < w; ++x) {
        if (region(x + 1) == 3 && region(x) == 4) {
          *s[kInnerHigh] = x;
          break;
        }
      }
    }
    ClampSeams(y);
  }
  // The centre column tells where the chin and neck lie: band 0 turning to 255 sets the chin row,
  // 255 turning to 128 the neck row. The lowest such change wins; without one the scaled default
  // from Init stays.
  const int column = width_ / 2;
  for (int y = 1; y < height_; ++y) {
    const uint8_t band = buffer_->Texel(column, y)->band;
    const uint8_t above = buffer_->Texel(column, y - 1)->band;
    if (band == 255 && above == 0) chinRow_ = y;
    if (band == 128 && above == 255) neckRow_ = y;
  }
}

void QV_GBUFFER_BLENDER::ClampSeams(int row) {
  for (Seam seam : kSixSeams) seams_[seam][row] = std::clamp(seams_[seam][row], 0, width_ - 1);
}

// Rows from the top seam row to the fill row all take the fill row's seams, at width 512 rows 121
// to 150 those of row 150. This comes before the forward fill so that the rows below inherit from
// the replaced values.
void QV_GBUFFER_BLENDER::CopyTopSeams() {
  if (seamFillRow_ >= height_) return;
  for (int y = seamTop_; y <= seamFillRow_; ++y) {
    for (Seam seam : kSixSeams) seams_[seam][y] = seams_[seam][seamFillRow_];
  }
}

void QV_GBUFFER_BLENDER::ForwardFillSeams() {
  for (int y = seamTop_; y <= height_ - 2; ++y) {
    for (Seam seam : kSixSeams) {
      // Going downwards lets one found seam carry through a whole run of rows without any. A seam
      // really lying on the border column looks the same as a missing one and is replaced too.
      const int empty = IsLowSeam(seam) ? 0 : width_ - 1;
      if (seams_[seam][y + 1] == empty) seams_[seam][y + 1] = seams_[seam][y];
    }
  }
}

// Keeps the outer seam at least minFront_ columns from the front seam and puts the inner seam
// between them. At width 512 the limits are 30 and 15: front low 200 with outer low 190 moves the
// outer seam to 170 and the inner to 185. Near the border a seam may leave the map here;
// WidenMargins clamps it later.
void QV_GBUFFER_BLENDER::EnforceWidths() {
  const int minFront = minFront_, half = halfFront_;
  for (int y = seamTop_; y < height_; ++y) {
    int& outerLow = seams_[kOuterLow][y];
    int& innerLow = seams_[kInnerLow][y];
    int& frontLow = seams_[kFrontLow][y];
    int& frontHigh = seams_[kFrontHigh][y];
    int& innerHigh = seams_[kInnerHigh][y];
    int& outerHigh = seams_[kOuterHigh][y];
    if (frontLow - outerLow < minFront) {
      outerLow = frontLow - minFront;
      innerLow = outerLow + half;
    }
    if (outerHigh - frontHigh < minFront) {
      outerHigh = frontHigh + minFront;
      innerHigh = outerHigh - half;
    }
    if (frontLow - innerLow < half) {
      innerLow = outerLow + minFront;
      if (innerLow - outerLow < half) innerLow = outerLow + minFront;
    }
    if (outerHigh - innerHigh < half) {
      innerHigh = outerHigh - half;
      if (innerHigh - frontHigh < half) innerHigh = outerHigh - half;
    }
    // A last check for an inner seam still outside its two neighbours, which is put half a minimum
    // width in from the outer seam.
    if (innerLow < outerLow || innerLow > frontLow) innerLow = outerLow + half;
    if (innerHigh > outerHigh || innerHigh < frontHigh) innerHigh = outerHigh - half;
  }
}

// Averages each seam over 2a + 1 rows, 13 at width 512. The result is written in place, so the
// rows above the current one enter the mean already smoothed. The first and last a rows of the
// range keep their values, as the window would not fit there.
void QV_GBUFFER_BLENDER::SmoothSeams() {
  const int a = Nint(6.0f * scale_);
  for (int c = seamTop_ + a; c < height_ - a; ++c) {
    for (Seam seam : kSixSeams) {
      float sum = 0.0f;
      for (int r = c - a; r <= c + a; ++r) sum += static_cast<float>(seams_[seam][r]);
      seams_[seam][c] = Nint(sum / static_cast<float>(2 * a + 1));
    }
    if (c % 10 == 0) TickProgress(1);
  }
}

// Moves the front and outer seams away from the centre, giving the front photo more room. With one
// photo at width 512, front low 200 becomes 180 and outer low 170 becomes 130.
void QV_GBUFFER_BLENDER::WidenMargins() {
  for (int y = 0; y < height_; ++y) {
    seams_[kFrontHigh][y] += margins_[0];
    seams_[kFrontLow][y] -= margins_[1];
    seams_[kOuterHigh][y] += margins_[2];
    seams_[kOuterLow][y] -= margins_[3];
    ClampSeams(y);
  }
}

// Places the inner seams halfway between outer and front, replacing their earlier positions: 130
// and 180 give 155. It must follow the widening, which moves the other two but not the inner
// seams.
void QV_GBUFFER_BLENDER::CentreInnerSeams() {
  for (int y = 0; y < height_; ++y) {
    seams_[kMidLow][y] =
        Nint(static_cast<float>(seams_[kOuterLow][y] + seams_[kFrontLow][y]) / 2.0f);
    seams_[kMidHigh][y] =
        Nint(static_cast<float>(seams_[kOuterHigh][y] + seams_[kFrontHigh][y]) / 2.0f);
    seams_[kInnerLow][y] = seams_[kMidLow][y];
    seams_[kInnerHigh][y] = seams_[kMidHigh][y];
  }
}

// Draws the seams together below the chin so that the front part narrows towards the neck. With
// height and width 512, chin 395 and neck 470, b is 30, g is 11 and r0 is 378.
void QV_GBUFFER_BLENDER::ShapeChin(const JobResources& resources) {
  const int h = height_;
  const int b = static_cast<int>(0.05859375f * static_cast<float>(h));
  const int g = static_cast<int>(0.022f * static_cast<float>(width_));
  const int chin = chinRow_, neck = neckRow_;
  const int r0 = chin - b - static_cast<int>(-0.025390625f * static_cast<float>(h));
  // The shaping needs the chin above the neck and every row it reads or
  // writes inside the map; otherwise the seams stay as they are.
  if (neck <= chin || chin - b - 1 < 0 || neck >= h || r0 < 0 || r0 >= neck) {
    for (int y = 0; y < h; ++y) ClampSeams(y);
    return;
  }
  // The share of the way from the chin to the bottom edge at which the neck lies, 75 / 117 or
  // about 0.64 in that example. It converts between a shift at the neck and the full offset.
  const float frac = static_cast<float>(neck - chin) / static_cast<float>(h - chin);
  // The rows just above the chin, 365 to 395 in the example, repeat the seams of the row above
  // them, so the narrowing starts from straight lines.
  for (int y = chin - b; y <= chin; ++y) {
    for (Seam seam : kSixSeams) seams_[seam][y] = seams_[seam][chin - b - 1];
  }
  const float w = static_cast<float>(width_);
  float offset[kSeamCount] = {};
  // Each offset is the inward shift a seam would reach at the bottom edge. For width 512 they are
  // 120, 90 and 60 columns, which makes 76, 57 and 38 at the neck.
  offset[kOuterLow] = offset[kOuterHigh] = 0.234375f * w;
  offset[kInnerLow] = offset[kInnerHigh] = 0.17578125f * w;
  offset[kFrontLow] = offset[kFrontHigh] = 0.1171875f * w;
  auto at = [this, chin](Seam seam) { return seams_[seam][chin]; };
  auto neckValue = [&](Seam seam) {
    const int shift = static_cast<int>(offset[seam] * frac);
    return IsLowSeam(seam) ? at(seam) + shift : at(seam) - shift;
  };
  int nFrontLow = neckValue(kFrontLow), nFrontHigh = neckValue(kFrontHigh);
  int nInnerLow = neckValue(kInnerLow), nInnerHigh = neckValue(kInnerHigh);
  const int nOuterLow = neckValue(kOuterLow), nOuterHigh = neckValue(kOuterHigh);
  // Front seams that would cross by the neck are made to meet at their midpoint instead: low 250
  // and high 240 both aim for 245. Dividing the wanted shift by frac gives the offset that reaches
  // it there.
  if (nFrontHigh < nFrontLow) {
    nFrontHigh = (nFrontHigh + nFrontLow) / 2;
    offset[kFrontLow] = static_cast<float>(nFrontHigh - at(kFrontLow)) / frac;
    offset[kFrontHigh] = static_cast<float>(at(kFrontHigh) - nFrontHigh) / frac;
    nFrontLow = nFrontHigh - 1;
  }
  // From here on, g columns are kept between neighbouring seams at the neck, working outwards from
  // front to inner to outer. A seam that comes too close gets an offset solved from the allowed
  // position, so the order of these tests matters.
  nFrontLow -= g;
  if (nInnerLow >= nFrontLow) {
    offset[kInnerLow] = static_cast<float>(nFrontLow - at(kInnerLow)) / frac;
    nInnerLow = nFrontLow;
  }
  nFrontHigh += g;
  if (nFrontHigh >= nInnerHigh) {
    offset[kInnerHigh] = static_cast<float>(at(kInnerHigh) - nFrontHigh) / frac;
    nInnerHigh = nFrontHigh;
  }
  nInnerLow -= g;
  if (nOuterLow >= nInnerLow) offset[kOuterLow] = static_cast<float>(nInnerLow - at(kOuterLow)) / frac;
  nInnerHigh += g;
  if (nInnerHigh >= nOuterHigh) {
    offset[kOuterHigh] = static_cast<float>(at(kOuterHigh) - nInnerHigh) / frac;
  }
  int chinValue[kSeamCount];
  for (Seam seam : kSixSeams) chinValue[seam] = at(seam);
  for (int y = chin; y < h; ++y) {
    // t is 0 at the chin and would reach 1 one row below the map, so each seam runs as a straight
    // line from its chin position.
    const float t = static_cast<float>(y - chin) / static_cast<float>(h - chin);
    for (Seam seam : kSixSeams) {
      const int shift = static_cast<int>(t * offset[seam]);
      seams_[seam][y] = IsLowSeam(seam) ? chinValue[seam] + shift : chinValue[seam] - shift;
    }
  }
  // For this head variant the bend is spread out: one straight line from r0 above the chin down to
  // the neck replaces the seams between. Both ends are read before any row is rewritten.
  if (resources.headVariant == 0) {
    int top[kSeamCount], bottom[kSeamCount];
    for (Seam seam : kSixSeams) {
      top[seam] = seams_[seam][r0];
      bottom[seam] = seams_[seam][neck];
    }
    const float span = static_cast<float>(neck - r0);
    for (int k = 0; k <= neck - r0; ++k) {
      const float f = static_cast<float>(k) / span;
      for (Seam seam : kSixSeams) {
        seams_[seam][r0 + k] =
            IsLowSeam(seam)
                ? top[seam] + static_cast<int>(f * static_cast<float>(bottom[seam] - top[seam]))
                : top[seam] - static_cast<int>(f * static_cast<float>(top[seam] - bottom[seam]));
      }
    }
  }
  // From the neck down the front and inner seams fall together on the centre column, which leaves
  // no front part between the inner seams: the right colour goes up to the centre and the left
  // colour beyond it. The outer seams keep their neck position.
  for (int y = neck; y < h; ++y) {
    seams_[kFrontLow][y] = seams_[kFrontHigh][y] = centreColumn_;
    seams_[kInnerLow][y] = seams_[kInnerHigh][y] = centreColumn_;
    seams_[kOuterLow][y] = seams_[kOuterLow][neck];
    seams_[kOuterHigh][y] = seams_[kOuterHigh][neck];
  }
  for (int y = 0; y < h; ++y) ClampSeams(y);
}

bool QV_GBUFFER_BLENDER::ChooseBySeams(int x, int y, bool outer, uint8_t out[3]) const {
  const ZEPPhotoMapTexel* texel = buffer_->Texel(x, y);
  if (texel == nullptr) return false;
  const int low = outer ? seams_[kOuterLow][y] : seams_[kInnerLow][y];
  const int high = outer ? seams_[kOuterHigh][y] : seams_[kInnerHigh][y];
  // The low seam's own column still belongs to the right colour and the high seam's column to the
  // left. With seams 155 and 355 the front colour covers 156 to 354. The output order is blue,
  // green, red.
  const QVPixel& c = x <= low ? texel->rightColour : (x < high ? texel->frontColour : texel->leftColour);
  out[0] = c.blue;
  out[1] = c.green;
  out[2] = c.red;
  return true;
}

void QV_GBUFFER_BLENDER::CopyBySeams() {
  QV_Bitmap& destination = *buffer_->Destination();
  const bool single = photoCount_ <= 1;
  for (int y = seamTop_; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      ZEPPhotoMapTexel* texel = buffer_->Texel(x, y);
      uint8_t c[3];
      ChooseBySeams(x, y, single, c);
      texel->colour = QVPixel{c[0], c[1], c[2]};
      // With one photo the bitmap takes the front colour across the whole row, while the texel
      // keeps the choice made by the outer seams, which FillHolesTop may read later. This step
      // also overwrites what FillHoles put into these rows.
      destination.SetPixel(x, y, single ? texel->frontColour : texel->colour);
    }
  }
}

void QV_GBUFFER_BLENDER::BlendBands(ZEPPhotoSet&) {
  if (photoCount_ < 2) return;
  // The start row is made even by adding 1 to an odd one, so 121 becomes 122.
  MultiBandBlend(seamTop_ + (seamTop_ & 1));
  QV_Bitmap& destination = *buffer_->Destination();
  const int n = Nint(20.0f * scale_);
  for (int x = 0; x < width_; ++x) {
    for (int j = 0; j < n; ++j) {
      const int y = neckRow_ - j;
      const ZEPPhotoMapTexel* texel = buffer_->Texel(x, y);
      if (texel == nullptr || texel->photo == ZEPPhotoMapTexel::kEmpty) continue;
      // Fades the rows above the neck into the mean of the left and right colours. At width 512
      // there are 20 rows: the weight of the blended pixel is 0 at the neck row and 1 at 19 rows
      // above it. A single row keeps the blended pixel.
      const float l = n > 1 ? static_cast<float>(j) / static_cast<float>(n - 1) : 1.0f;
      const uint8_t* d = destination.PixelAt(x, y);
      const float mean[3] = {
          (static_cast<float>(texel->leftColour.blue) + texel->rightColour.blue) / 2.0f,
          (static_cast<float>(texel->leftColour.green) + texel->rightColour.green) / 2.0f,
          (static_cast<float>(texel->leftColour.red) + texel->rightColour.red) / 2.0f};
      uint8_t out[3];
      for (int c = 0; c < 3; ++c) {
        out[c] = ClampByte(std::floor(l * d[c] + (1.0f - l) * mean[c] + 0.5f));
      }
      destination.SetPixel(x, y, QVPixel{out[0], out[1], out[2]});
    }
  }
}

// Blends the front colours with the side colours band by band: coarse levels mix over a wide zone
// and fine ones over a narrow zone, which hides brightness steps without smearing detail. The mask
// is 255 where the front photo counts, between the inner seams.
void QV_GBUFFER_BLENDER::MultiBandBlend(int startRow) {
  const int rows = height_ - startRow;
  if (rows < 2) return;
  const int levels = PyramidLevels();
  const float s = scale_;
  QV_AlphaBitmap mask(width_, rows);
  if (mask.data == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  for (int y = 0; y < rows; ++y) {
    uint8_t* row = mask.Row(y);
    const int lo = seams_[kInnerLow][startRow + y], hi = seams_[kInnerHigh][startRow + y];
    for (int x = 0; x < width_; ++x) row[x] = (x >= lo && x < hi) ? 255 : 0;
  }
  QV_MonoPyramid maskPyramid;
  maskPyramid.SetSourceCopy(mask);
  maskPyramid.SetGaussianKernel(0.0f, 0.5f, 5);
  maskPyramid.SetMaxLevels(levels);
  maskPyramid.BuildLevels(true);
  const int built = maskPyramid.GetLevelCount();
  // Box widths that soften the mask edges, coarse levels first.
  struct Softening {
    int level;
    int width;
  };
  // At most seven entries are used, three from the branches and four fixed ones. At width 512
  // there are 7 levels, so no branch applies and levels 3 to 0 get widths 5, 15, 31 and 61.
  Softening softening[8];
  int count = 0;
  if (levels >= 10) {
    softening[count++] = {6, 1};
    softening[count++] = {5, levels == 10 ? 3 : 5};
    softening[count++] = {4, Nint(s)};
  } else if (levels == 9) {
    softening[count++] = {5, 1};
    softening[count++] = {4, Nint(s)};
  } else if (levels == 8) {
    softening[count++] = {4, Nint(s)};
  }
  softening[count++] = {3, Nint(5.0f * s)};
  softening[count++] = {2, Nint(15.0f * s)};
  softening[count++] = {1, Nint(31.0f * s)};
  softening[count++] = {0, Nint(61.0f * s)};
  for (int i = 0; i < count; ++i) {
    // The pyramid may hold fewer levels than were asked for.
    if (softening[i].level >= built) continue;
    maskPyramid.SetBoxKernel(softening[i].width);
    maskPyramid.SmoothMaskEdges(softening[i].level);
  }

  QV_Bitmap& destination = *buffer_->Destination();
  // Pixels skipped at the end of the blend stay black, and FillEdgeColumns recognises them by
  // that.
  for (int y = startRow; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) destination.SetPixel(x, y, QVPixel{0, 0, 0});
  }
  QV_AlphaBitmap channel(width_, rows);
  if (channel.data == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  auto channelOf = [](const QVPixel& p, int c) { return c == 0 ? p.blue : (c == 1 ? p.green : p.red); };
  auto buildPyramid = [&](QV_GreyLaplacianPyramid& pyramid, int which, int c) {
    for (int y = 0; y < rows; ++y) {
      uint8_t* row = channel.Row(y);
      for (int x = 0; x < width_; ++x) {
        const ZEPPhotoMapTexel* t = buffer_->Texel(x, startRow + y);
        const QVPixel& p = which == 0 ? t->frontColour : (which == 1 ? t->rightColour : t->leftColour);
        row[x] = channelOf(p, c);
      }
    }
    pyramid.SetSource(channel);
    pyramid.SetGaussianKernel(0.0f, 1.0f, 5);
    pyramid.SetMaxLevels(levels);
    pyramid.Build();
  };
  for (int c = 0; c < 3; ++c) {
    QV_GreyLaplacianPyramid front, right, left;
    buildPyramid(front, 0, c);
    buildPyramid(right, 1, c);
    buildPyramid(left, 2, c);
    const int n = std::min(front.GetLevelCount(), built);
    for (int k = 0; k < n; ++k) {
      const int lw = front.levelWidths[k], lh = front.levelHeights[k];
      int16_t* d = front.levelData + front.levelOffsets[k];
      const int16_t* gr = right.levelData + right.levelOffsets[k];
      const int16_t* gl = left.levelData + left.levelOffsets[k];
      // The left half of each level takes its side colour from the right photo's pyramid, the
      // other half from the left photo's.
      const int halfWidth = Nint(static_cast<float>(lw) / 2.0f);
      for (int y = 0; y < lh; ++y) {
        for (int x = 0; x < lw; ++x) {
          const float m = static_cast<float>(maskPyramid.GetPixel(x, y, k)) / 255.0f;
          const size_t i = static_cast<size_t>(y) * static_cast<size_t>(lw) + static_cast<size_t>(x);
          const float g = x < halfWidth ? gr[i] : gl[i];
          // The mask weighs front against side: with mask value 51, m is 0.2, and side 100 with
          // front 50 gives 90. The mix replaces the front pyramid's level, which Collapse then
          // turns back into an image.
          const float v = g * (1.0f - m) + static_cast<float>(d[i]) * m;
          d[i] = static_cast<int16_t>(std::clamp(std::floor(v + 0.5f), -32768.0f, 32767.0f));
        }
      }
    }
    front.Collapse();
    const int16_t* collapsed = front.levelData;
    const int cw = front.levelWidths[0];
    for (int y = 0; y < rows && y < front.levelHeights[0]; ++y) {
      for (int x = 0; x < width_ && x < cw; ++x) {
        uint8_t chosen[3];
        ChooseBySeams(x, startRow + y, false, chosen);
        // Where the source chosen by the inner seams is black there is no photo colour, so what
        // the pyramid spread into that place is dropped. The test looks at the whole pixel and
        // thus agrees for the three channels.
        if (IsBlack(chosen)) continue;
        uint8_t* p = destination.data + (static_cast<size_t>(startRow + y) * width_ + x) * 3;
        p[c] = ClampByte(static_cast<float>(collapsed[static_cast<size_t>(y) * cw + x]));
      }
    }
  }
}

void QV_GBUFFER_BLENDER::FillEdgeColumns() {
  QV_Bitmap& destination = *buffer_->Destination();
  // Works from the inside outwards, so a colour can pass step by step to the border. At width 512
  // column 4 may copy column 5, then column 3 copies column 4, with the same done on the right
  // side.
  for (int x = Nint(4.0f * scale_); x >= 0; --x) {
    for (int y = seamTop_; y < height_; ++y) {
      if (IsBlack(destination.PixelAt(x, y))) {
        const uint8_t* n = destination.PixelAt(x + 1, y);
        destination.SetPixel(x, y, QVPixel{n[0], n[1], n[2]});
      }
      const int xr = width_ - 1 - x;
      if (IsBlack(destination.PixelAt(xr, y))) {
        const uint8_t* n = destination.PixelAt(xr - 1, y);
        destination.SetPixel(xr, y, QVPixel{n[0], n[1], n[2]});
      }
    }
  }
}

// Runs the hole search again over the top rows, now without the skipped areas. It is needed
// because the copy step overwrote the earlier fills from the top seam row down, and it sees the
// colours chosen by the seams.
void QV_GBUFFER_BLENDER::FillHolesTop() {
  QV_Bitmap& destination = *buffer_->Destination();
  const int lastRow = std::min(Nint(200.0f * scale_), height_ - 1);
  for (int y = 0; y <= lastRow; ++y) FillRowHoles(y, destination, [](int) { return false; });
}

// Blurs along the columns outside the inner seams, more strongly with growing distance from the
// seam. Columns between the seams stay sharp.
void QV_GBUFFER_BLENDER::BlurSides() {
  const int w = width_, h = height_;
  // Kernel c: k taps, k = (int)(0.75 c) made odd, at least 3, normalised
  // Gaussian weights with half width k / 2. All kernels are made once.
  auto tapsOf = [](int c) {
    // Kernel 10 has 7 taps, and kernel 100 has 75; an even count loses one so that the window has
    // a centre.
    int k = static_cast<int>(0.75f * static_cast<float>(c));
    if (k % 2 == 0) k -= 1;
    return std::max(k, 3);
  };
  PoolBuffer<size_t> kernelStart(static_cast<size_t>(w) + 1);
  if (!kernelStart.Valid()) RaiseError(ZEP_ERR_NO_MEMORY);
  // The kernels lie one after another in a single array. The extra last entry holds the total
  // number of weights.
  kernelStart[0] = 0;
  for (int c = 0; c < w; ++c) kernelStart[static_cast<size_t>(c) + 1] = kernelStart[c] + static_cast<size_t>(tapsOf(c));
  PoolBuffer<float> weights(kernelStart[static_cast<size_t>(w)]);
  PoolBuffer<uint8_t> copy(static_cast<size_t>(w) * h * 3);
  // closestKernel[o]: the first kernel whose half width lies closest to o.
  PoolBuffer<int> closestKernel(static_cast<size_t>(h) + 1);
  if (!weights.Valid() || !copy.Valid() || !closestKernel.Valid()) RaiseError(ZEP_ERR_NO_MEMORY);
  for (int c = 0; c < w; ++c) {
    const int k = tapsOf(c), half = k / 2;
    float* kw = weights.get() + kernelStart[c];
    float sum = 0.0f;
    for (int t = 0; t < k; ++t) {
      const float d = static_cast<float>(t - half);
      kw[t] = qvmath::Exp(-d * d / (2.0f * static_cast<float>(half * half)));
      sum += kw[t];
    }
    for (int t = 0; t < k; ++t) kw[t] /= sum;
  }
  for (int o = 0; o <= h; ++o) {
    int best = 0, bestDistance = -1;
    for (int c = 0; c < w; ++c) {
      const int d = std::abs(tapsOf(c) / 2 - o);
      if (bestDistance < 0 || d < bestDistance) {
        bestDistance = d;
        best = c;
      }
    }
    closestKernel[static_cast<size_t>(o)] = best;
  }
  QV_Bitmap& destination = *buffer_->Destination();
  // The blur reads from this copy, since pixels already blurred in the bitmap would otherwise feed
  // into the rows below them.
  std::copy(destination.data, destination.data + static_cast<size_t>(w) * h * 3, copy.get());
  auto blur = [&](int x, int y, int kernel) {
    int k = tapsOf(kernel);
    int half = k / 2;
    const bool aboveTop = y - half < seamTop_;
    const bool belowEnd = y - half + k - 1 >= h;
    // A window that would cross the top seam row or the bottom edge is swapped for one whose half
    // width matches the distance to that limit. Five rows below the top seam row, a 75-tap window
    // shrinks to 11 taps, given a map wide enough to have that kernel.
    if (aboveTop || belowEnd) {
      int o = y - seamTop_;
      if (belowEnd) o = std::min(o, h - y);
      kernel = closestKernel[static_cast<size_t>(std::clamp(o, 0, h))];
      k = tapsOf(kernel);
      half = k / 2;
    }
    const float* kw = weights.get() + kernelStart[static_cast<size_t>(kernel)];
    float out[3] = {0.0f, 0.0f, 0.0f};
    for (int t = 0; t < k; ++t) {
      // Window rows are kept inside seamTop .. H - 1.
      const int row = std::clamp(y - half + t, seamTop_, h - 1);
      const uint8_t* p = copy.get() + (static_cast<size_t>(row) * w + x) * 3;
      for (int c = 0; c < 3; ++c) out[c] += kw[t] * static_cast<float>(p[c]);
    }
    destination.SetPixel(x, y, QVPixel{ClampByte(out[0]), ClampByte(out[1]), ClampByte(out[2])});
  };
  for (int y = seamTop_; y < h; ++y) {
    const int innerLow = seams_[kInnerLow][y], innerHigh = seams_[kInnerHigh][y];
    // The kernel number is the distance from the seam, and clamped seams keep it below the width.
    // With the seam at 155, column 154 uses kernel 0 with 3 taps and column 55 kernel 99 with 73.
    // From the neck down both seams share the centre column, so whole rows are blurred.
    for (int x = 0; x < innerLow && x < w; ++x) blur(x, y, innerLow - 1 - x);
    for (int x = std::max(innerHigh, 0); x < w; ++x) blur(x, y, x - innerHigh);
  }
}
