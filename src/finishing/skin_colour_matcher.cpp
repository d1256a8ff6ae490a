// Skin colour matching between the front photo and the profiles.
#include "finishing/skin_colour_matcher.h"

#include <algorithm>
#include <cmath>

#include "foundation/alpha_bitmap.h"
#include "foundation/bgr_colour_sum.h"
#include "foundation/bitmap.h"
#include "foundation/error_model.h"
#include "foundation/image_file_limits.h"
#include "foundation/qv_matrix.h"
#include "job/photo_info.h"
#include "scenegraph/tag.h"

namespace {

using Colour = ZEPSkinColourMatcher::Colour;

constexpr uint8_t kMaskSkin = 128;
constexpr uint8_t kMaskSkinEdge = 200;
constexpr uint8_t kMaskRetint = 50;

// The longest cheek wedge (its length g in pixels) that is sampled: twice
// the largest side of an accepted photo, so every wedge whose arms fit in a
// photo is. The samples grow with g^2; points far outside the photo would
// otherwise make the walk endless (up to 10^17 samples at the truncation
// limit of 10^9).
constexpr int kMaxWedgeLength = 2 * kImageFileMaxSide;

// RGB to YUV, rows Y, U, V applied to (R, G, B).
const float kRgbToYuv[3][3] = {
    {0.299f, 0.587f, 0.114f},
    {-0.147f, -0.289f, 0.436f},
    {0.615f, -0.515f, -0.1f},
};

struct Point {
  float x;
  float y;
};

// A point of the record's analysed pixel points; (0, 0) when not set.
Point ReadPoint(const ZEPPhotoInfo& record, uint32_t id) {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
  if (!record.analysisPoints.getPoint(id, &x, &y, &z, &w)) return {0.0f, 0.0f};
  return {x, y};
}

// Truncation toward zero that stays defined for any float.
int Truncate(float v) {
  if (!(v == v)) return 0;
  if (v > 1.0e9f) return 1000000000;
  if (v < -1.0e9f) return -1000000000;
  return static_cast<int>(v);
}

struct Box {
  int row0, row1;  // row0 <= y < row1
  int col0, col1;  // col0 <= x < col1
};

// The part of a box inside an image of w x h pixels.
Box ClipBox(Box box, int32_t w, int32_t h) {
  box.row0 = std::max(box.row0, 0);
  box.col0 = std::max(box.col0, 0);
  box.row1 = std::min(box.row1, static_cast<int>(h));
  box.col1 = std::min(box.col1, static_cast<int>(w));
  return box;
}

uint8_t MaskAt(const QV_AlphaBitmap& mask, int x, int y) {
  const uint8_t* row = mask.Row(y);
  if (row == nullptr || x < 0 || x >= mask.width) return 0;
  return row[x];
}

// Mean of the box's pixels whose mask value is 128 or, with edges, 200.
// Pixels outside the photo have no mask value and never count.
Colour MaskedMean(const ZEPPhotoInfo& record, const Box& box, bool withEdges) {
  const Box clipped = ClipBox(box, record.photo.width, record.photo.height);
  BgrColourSum sum;
  for (int y = clipped.row0; y < clipped.row1; ++y) {
    for (int x = clipped.col0; x < clipped.col1; ++x) {
      const uint8_t m = MaskAt(record.mask, x, y);
      if (m == kMaskSkin || (withEdges && m == kMaskSkinEdge)) sum.Add(record.photo.PixelAt(x, y));
    }
  }
  return sum.MeanOr(ZEPSkinColourMatcher::kDefaultColour);
}

float YuvRow(int row, float r, float g, float b) {
  return kRgbToYuv[row][0] * r + kRgbToYuv[row][1] * g + kRgbToYuv[row][2] * b;
}

uint8_t ClampToByte(float v, float low) {
  if (!(v >= low)) return static_cast<uint8_t>(low);
  if (v > 255.0f) return 255;
  return static_cast<uint8_t>(v);
}

// A slot holds a view when it holds a record, as the controller sees it; a
// mirrored side view is a record of its own without the loaded flag.
bool Present(const ZEPPhotoInfo* record) { return record != nullptr; }

}  // namespace

float ZEPSkinColourMatcher::Luminance(const Colour& c) { return YuvRow(0, c.red, c.green, c.blue); }

bool ZEPSkinColourMatcher::LuminanceEqualisation(float d, float* strength) {
  if (!(d > 52.0f)) return false;
  const float m = std::min(d - 10.0f, 100.0f);
  *strength = (0.01f * m) * (0.01f * m);
  return true;
}

void ZEPSkinColourMatcher::MeasureFrontBand(const ZEPPhotoInfo& front) {
  const Point ft = ReadPoint(front, MakeTag("FT  "));
  const Point br = ReadPoint(front, MakeTag("BR  "));
  const Point bl = ReadPoint(front, MakeTag("BL  "));
  const Point s11 = ReadPoint(front, MakeTag("S11 "));
  const Box box{Truncate(ft.y + 0.75f * (br.y - ft.y)), Truncate(s11.y), Truncate(br.x), Truncate(bl.x)};

  // Where the edge pixels far outnumber the skin pixels, both classes count.
  const Box clipped = ClipBox(box, front.photo.width, front.photo.height);
  long count128 = 0;
  long count200 = 0;
  for (int y = clipped.row0; y < clipped.row1; ++y) {
    for (int x = clipped.col0; x < clipped.col1; ++x) {
      const uint8_t m = MaskAt(front.mask, x, y);
      if (m == kMaskSkin) ++count128;
      if (m == kMaskSkinEdge) ++count200;
    }
  }
  const bool withEdges =
      count200 > 0 && static_cast<float>(count128) / static_cast<float>(count200) < 0.42f;
  referenceSkin = MaskedMean(front, box, withEdges);
}

void ZEPSkinColourMatcher::MeasureRightCheek(const ZEPPhotoInfo& front) {
  const Point eyr2 = ReadPoint(front, MakeTag("EYR2"));
  const Point eyr4 = ReadPoint(front, MakeTag("EYR4"));
  const Point br = ReadPoint(front, MakeTag("BR  "));
  const Point s11 = ReadPoint(front, MakeTag("S11 "));
  const Box box{Truncate(eyr2.y + 0.75f * (br.y - eyr2.y)), Truncate(s11.y), Truncate(br.x),
                Truncate(eyr4.x)};
  rightCheek = MaskedMean(front, box, true);
}

void ZEPSkinColourMatcher::MeasureLeftCheek(const ZEPPhotoInfo& front) {
  // Not the mirror of the right cheek: the box starts three quarters of the
  // way from EYL2 to EYL4.
  const Point eyl2 = ReadPoint(front, MakeTag("EYL2"));
  const Point eyl4 = ReadPoint(front, MakeTag("EYL4"));
  const Point bl = ReadPoint(front, MakeTag("BL  "));
  const Point s11 = ReadPoint(front, MakeTag("S11 "));
  const Box box{Truncate(eyl2.y + 0.75f * (eyl4.y - eyl2.y)), Truncate(s11.y), Truncate(eyl4.x),
                Truncate(bl.x)};
  leftCheek = MaskedMean(front, box, true);
}

void ZEPSkinColourMatcher::EqualiseLuminance(ZEPPhotoSet& photoSet) {
  const float band = Luminance(referenceSkin);
  const float right = Luminance(rightCheek);
  const float left = Luminance(leftCheek);
  const float d = std::max({std::fabs(band - right), std::fabs(band - left), std::fabs(right - left)});
  float strength = 0.0f;
  if (!LuminanceEqualisation(d, &strength)) return;

  ZEPPhotoInfo* front = photoSet[ZEPPhotoSet::kFront];
  front->ReweightLuminanceBands(strength);
  ZEPPhotoInfo* rightProfile = photoSet[ZEPPhotoSet::kRightProfile];
  if (Present(rightProfile)) {
    rightProfile->ReweightLuminanceBands(strength);
  }
  ZEPPhotoInfo* leftProfile = photoSet[ZEPPhotoSet::kLeftProfile];
  if (Present(leftProfile)) {
    leftProfile->ReweightLuminanceBands(strength);
  }
  MeasureFrontBand(*front);
  if (Present(rightProfile)) {
    MeasureRightCheek(*front);
    MeasureLeftCheek(*front);
  }
}

void ZEPSkinColourMatcher::ChooseReference() {
  // The darker cheek becomes the reference; a tie takes the left cheek.
  centreBand = referenceSkin;
  referenceSkin = Luminance(rightCheek) >= Luminance(leftCheek) ? leftCheek : rightCheek;
}

void ZEPSkinColourMatcher::MeasureProfile(const ZEPPhotoInfo& profile) {
  const Point ft = ReadPoint(profile, MakeTag("FT  "));
  const Point ear5 = ReadPoint(profile, MakeTag("EAR5"));
  const Point fb = ReadPoint(profile, MakeTag("FB  "));
  const Point ear1 = ReadPoint(profile, MakeTag("EAR1"));
  const Point s8 = ReadPoint(profile, MakeTag("S8  "));
  const Point s9 = ReadPoint(profile, MakeTag("S9  "));

  const Box box{Truncate((ft.y + ear5.y) / 2.0f), Truncate(fb.y), Truncate(ear1.x), Truncate(s8.x)};
  profileMask = MaskedMean(profile, box, false);

  // The cheek wedge opens from the ear toward S9 and S8. With a zero-length
  // arm, both arms in one direction or arms longer than any photo there is
  // no wedge.
  profileWedge = kDefaultColour;
  const float ex = static_cast<float>(Truncate(ear1.x));
  const float ey = static_cast<float>(Truncate(ear1.y));
  const float ax = static_cast<float>(Truncate(s9.x)) - ex;
  const float ay = static_cast<float>(Truncate(s9.y)) - ey;
  const float bx = static_cast<float>(Truncate(s8.x)) - ex;
  const float by = static_cast<float>(Truncate(s8.y)) - ey;
  const float lengthA = std::sqrt(ax * ax + ay * ay);
  const float lengthB = std::sqrt(bx * bx + by * by);
  if (lengthA == 0.0f || lengthB == 0.0f) return;
  const float hx = ax / lengthA;
  const float hy = ay / lengthA;
  const float dx = bx / lengthB - hx;
  const float dy = by / lengthB - hy;
  const float c = std::sqrt(dx * dx + dy * dy);
  if (c == 0.0f) return;
  const float wx = dx / c;
  const float wy = dy / c;

  const int g = Truncate(0.87f * std::min(lengthA, lengthB));
  if (g > kMaxWedgeLength) return;
  const int jEnd = Truncate(0.75f * static_cast<float>(g) + 0.5f);
  BgrColourSum sum;
  for (int j = Truncate(0.5f * static_cast<float>(g) + 0.5f); j < jEnd; ++j) {
    const float fj = static_cast<float>(j);
    const int f = Truncate(fj * c + 0.5f);
    const int kEnd = Truncate(1.5f * static_cast<float>(f) + 0.5f);
    for (int k = Truncate(0.5f - 0.5f * static_cast<float>(f)); k < kEnd; ++k) {
      const float fk = static_cast<float>(k);
      const int x = Truncate(ex + fj * hx + fk * wx + 0.5f);
      const int y = Truncate(ey + fj * hy + fk * wy + 0.5f);
      sum.Add(profile.photo.PixelAt(x, y));
    }
  }
  profileWedge = sum.MeanOr(ZEPSkinColourMatcher::kDefaultColour);
}

void ZEPSkinColourMatcher::ShiftProfile(ZEPPhotoInfo& profile) {
  const bool right = profile.viewKind == kViewRightProfile;
  const Point ear = ReadPoint(profile, right ? MakeTag("EAR1") : MakeTag("EAL1"));
  const Point fb = ReadPoint(profile, MakeTag("FB  "));
  const Point s5 = ReadPoint(profile, MakeTag("S5  "));
  const float dx = fb.x - ear.x;
  const float dy = fb.y - ear.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  if (length == 0.0f) ThrowCoreException(ZEP_ERR_DEGENERATE, ErrorText::Exception);
  const float sign = right ? 1.0f : -1.0f;
  const float band = std::sqrt((fb.x - s5.x) * (fb.x - s5.x) + (fb.y - s5.y) * (fb.y - s5.y)) / 2.0f;

  // s >= 0: the face side of the ear-to-FB line takes the wedge-to-reference
  // shift; s <= -band the rectangle-to-band shift; between, a blend.
  const float wedge[3] = {profileWedge.red, profileWedge.green, profileWedge.blue};
  const float rect[3] = {profileMask.red, profileMask.green, profileMask.blue};
  const float reference[3] = {referenceSkin.red, referenceSkin.green, referenceSkin.blue};
  const float centre[3] = {centreBand.red, centreBand.green, centreBand.blue};
  // Outside the blend each channel's new byte depends on the old one alone:
  // both shifts are made once for the 256 byte values.
  uint8_t faceSide[3][256];
  uint8_t backSide[3][256];
  for (int channel = 0; channel < 3; ++channel) {
    for (int v = 0; v < 256; ++v) {
      const float value = static_cast<float>(v);
      faceSide[channel][v] = ClampToByte(value - wedge[channel] + reference[channel], 5.0f);
      backSide[channel][v] = ClampToByte(value - rect[channel] + centre[channel], 5.0f);
    }
  }
  QV_Bitmap& photo = profile.photo;
  for (int32_t y = 0; y < photo.height; ++y) {
    for (int32_t x = 0; x < photo.width; ++x) {
      const float s = sign * ((static_cast<float>(x) - fb.x) * dy - (static_cast<float>(y) - fb.y) * dx) / length;
      uint8_t* p = photo.data + (static_cast<size_t>(y) * static_cast<size_t>(photo.width) +
                                 static_cast<size_t>(x)) * 3;
      if (s >= 0.0f || s <= -band) {
        const uint8_t(&shift)[3][256] = s >= 0.0f ? faceSide : backSide;
        // R, G, B stored as B, G, R
        for (int channel = 0; channel < 3; ++channel) p[2 - channel] = shift[channel][p[2 - channel]];
        continue;
      }
      const float t = (s + band) / band;
      for (int channel = 0; channel < 3; ++channel) {
        uint8_t& byte = p[2 - channel];  // R, G, B stored as B, G, R
        const float value = byte;
        const float shifted = value - t * wedge[channel] - (1.0f - t) * rect[channel] +
                              t * reference[channel] + (1.0f - t) * centre[channel];
        byte = ClampToByte(shifted, 5.0f);
      }
    }
  }
}

void ZEPSkinColourMatcher::ShiftChroma(QV_Bitmap& image) const {
  if (image.data == nullptr) return;
  QV_MATRIX toYuv(3, 3);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) toYuv(i, j) = kRgbToYuv[i][j];
  }
  QV_MATRIX toRgb;
  toRgb.Invert(toYuv);

  const float wedgeY = Luminance(profileWedge);
  const float centreY = Luminance(centreBand);
  const float shiftU = YuvRow(1, centreBand.red, centreBand.green, centreBand.blue) -
                       YuvRow(1, profileWedge.red, profileWedge.green, profileWedge.blue);
  const float shiftV = YuvRow(2, centreBand.red, centreBand.green, centreBand.blue) -
                       YuvRow(2, profileWedge.red, profileWedge.green, profileWedge.blue);
  // Brightness is only ever lowered.
  const float shiftY = centreY > wedgeY ? 0.0f : centreY - wedgeY;

  for (int32_t y = 0; y < image.height; ++y) {
    for (int32_t x = 0; x < image.width; ++x) {
      uint8_t* p = image.data + (static_cast<size_t>(y) * static_cast<size_t>(image.width) +
                                 static_cast<size_t>(x)) * 3;
      const float r = p[2], g = p[1], b = p[0];
      const float yuv[3] = {YuvRow(0, r, g, b) + shiftY, YuvRow(1, r, g, b) + shiftU,
                            YuvRow(2, r, g, b) + shiftV};
      float rgb[3];
      for (int i = 0; i < 3; ++i) rgb[i] = toRgb(i, 0) * yuv[0] + toRgb(i, 1) * yuv[1] + toRgb(i, 2) * yuv[2];
      p[2] = ClampToByte(rgb[0], 0.0f);
      p[1] = ClampToByte(rgb[1], 0.0f);
      p[0] = ClampToByte(rgb[2], 0.0f);
    }
  }
}

void ZEPSkinColourMatcher::MeasurePhotos(ZEPPhotoSet& photoSet, ZEPErrorLog*) {
  ZEPPhotoInfo* front = photoSet[ZEPPhotoSet::kFront];
  if (front == nullptr) return;

  MeasureFrontBand(*front);
  MeasureRightCheek(*front);
  MeasureLeftCheek(*front);
  EqualiseLuminance(photoSet);
  ChooseReference();

  // The right profile and a further side view are measured and shifted; the
  // left profile is shifted with the measurements of the last one measured.
  for (const int slot : {ZEPPhotoSet::kRightProfile, ZEPPhotoSet::kFurtherSideA}) {
    ZEPPhotoInfo* profile = photoSet[slot];
    if (!Present(profile)) continue;
    MeasureProfile(*profile);
    ShiftProfile(*profile);
    ShiftChroma(profile->hairSample);
  }
  ZEPPhotoInfo* left = photoSet[ZEPPhotoSet::kLeftProfile];
  if (Present(left)) {
    ShiftProfile(*left);
    ShiftChroma(left->hairSample);
  }

  front->colourValues[6] = referenceSkin.red;
  front->colourValues[7] = referenceSkin.green;
  front->colourValues[8] = referenceSkin.blue;
}

void ZEPSkinColourMatcher::ShiftMaskedColours(ZEPPhotoSet& photoSet, QV_Bitmap& image,
                                              const uint8_t target[3], const QV_AlphaBitmap& mask) {
  const ZEPPhotoInfo* front = photoSet[ZEPPhotoSet::kFront];
  if (front != nullptr) MeasureFrontBand(*front);
  const float shift[3] = {referenceSkin.red - target[0], referenceSkin.green - target[1],
                          referenceSkin.blue - target[2]};
  for (int32_t y = 0; y < image.height; ++y) {
    for (int32_t x = 0; x < image.width; ++x) {
      if (MaskAt(mask, x, y) != kMaskRetint) continue;
      uint8_t* p = image.data + (static_cast<size_t>(y) * static_cast<size_t>(image.width) +
                                 static_cast<size_t>(x)) * 3;
      for (int channel = 0; channel < 3; ++channel) {
        uint8_t& byte = p[2 - channel];
        byte = ClampToByte(static_cast<float>(byte) + shift[channel], 0.0f);
      }
    }
  }
}
