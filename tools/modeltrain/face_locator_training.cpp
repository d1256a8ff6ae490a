#include "modeltrain/face_locator_training.h"

#include <algorithm>
#include <cmath>

#include "foundation/gaussian_pyramid.h"
#include "foundation/grey_bitmap.h"
#include "location/face_jet_scores.h"
#include "location/face_templates.h"
#include "location/feature_maps.h"
#include "location/histogram_equalisation.h"
#include "location/locator_pyramid.h"
#include "shapemodel/gabor_filter_bank.h"

namespace modeltrain {

namespace {

constexpr int kLevels = kTemplateLevels;
constexpr int kPixels = kFaceWindowPixels;
constexpr int kJetValues = 16;
constexpr int kMargin = 8;  // around the window in a cut-out (the rank map's border is 4)
constexpr double kLevelRatio = 1.26;
// The file's matrices of the three maps and of the four window points.
constexpr int kTemplateMatrices[3] = {0, 1, 4};
constexpr int kJetMatrices[4] = {8, 9, 12, 13};

// The window's eye line (row 31, the four eye corners' midpoint at column
// 26.5, the centre the locator reports) and chin row (60). The synthetic
// faces run longer than the window's proportions (the chin about 1.33
// outer-eye-corner distances below the eye line against 29 / 24), and the
// search scales the window alike in both directions: the picture is
// scaled so that the chin meets row 60, which puts the outer eye corners
// near columns 16 and 37 and the mouth near row 50.
constexpr double kEyeColumn = 26.5, kEyeRow = 31.0, kChinRow = 60.0;
const char* const kEyeCorners[4] = {"EYR3", "ER7", "EL1", "EYL3"};

// Window pixel (u, v) -> picture: x = a u - b v + tx, y = b u + a v + ty.
struct Similarity {
  double a = 1, b = 0, tx = 0, ty = 0;
  double Scale() const { return std::hypot(a, b); }
};

// Scales and shifts of the window around its aligned place: the search
// scores windows every 2 pixels on levels 1.26 apart, so a face meets the
// window up to 1.12 times too large or too small and a pixel off.
constexpr double kScales[] = {1.0 / 1.12, 1.0, 1.12};
constexpr int kShifts[][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
constexpr double kScaleCentreU = 27.0, kScaleCentreV = 45.0;

bool FitWindow(const PicturePointSet& picture, Similarity* s, std::string* error) {
  double x[4], y[4], chinX, chinY;
  for (int i = 0; i < 4; ++i) {
    if (!picture.Point(kEyeCorners[i], &x[i], &y[i])) {
      *error = std::string("the picture lacks the point ") + kEyeCorners[i];
      return false;
    }
  }
  if (!picture.Point("FB", &chinX, &chinY)) {
    *error = "the picture lacks the point FB";
    return false;
  }
  // The eye line's direction from the outer corners, its midpoint from all four.
  const double length = std::hypot(x[3] - x[0], y[3] - y[0]);
  if (!(length > 0.0)) {
    *error = "the picture's outer eye corners coincide";
    return false;
  }
  const double c = (x[3] - x[0]) / length, sn = (y[3] - y[0]) / length;
  const double mx = 0.25 * (x[0] + x[1] + x[2] + x[3]), my = 0.25 * (y[0] + y[1] + y[2] + y[3]);
  const double below = -sn * (chinX - mx) + c * (chinY - my);
  if (!(below > 0.0)) {
    *error = "the picture's chin is not below its eyes";
    return false;
  }
  const double k = below / (kChinRow - kEyeRow);
  s->a = k * c;
  s->b = k * sn;
  s->tx = mx - (s->a * kEyeColumn - s->b * kEyeRow);
  s->ty = my - (s->b * kEyeColumn + s->a * kEyeRow);
  return true;
}

// The coarsest pyramid level whose pixels are at most `scale` picture
// pixels: the cut-out then samples the level at steps of one pixel or
// more, as sharp as the search's own levels, never magnifying it.
int LevelOfScale(double scale, int levels) {
  const int level = static_cast<int>(std::floor(std::log(std::max(scale, 1.0)) / std::log(kLevelRatio) + 1e-9));
  return std::min(level, levels - 1);
}

// The window with its margin, resampled from a pyramid level: window pixel
// (u, v) of the aligned window, scaled by `scale` about the face's centre
// and shifted, at window pixel (u + kMargin, v + kMargin) of the cut-out.
void CutOut(QV_GaussianPyramid& pyramid, const Similarity& s, double scale, int du, int dv,
            QV_Bitmap& out) {
  const int level = LevelOfScale(s.Scale() * scale, pyramid.GetLevelCount());
  const QV_Bitmap& image = *pyramid.GetLevel(level);
  const double toLevel = 1.0 / std::pow(kLevelRatio, level);
  out.Resize(kFaceWindowWidth + 2 * kMargin, kFaceWindowHeight + 2 * kMargin);
  for (int32_t row = 0; row < out.height; ++row) {
    for (int32_t column = 0; column < out.width; ++column) {
      const double u = (column - kMargin + du - kScaleCentreU) * scale + kScaleCentreU;
      const double v = (row - kMargin + dv - kScaleCentreV) * scale + kScaleCentreV;
      const double x = s.a * u - s.b * v + s.tx;
      const double y = s.b * u + s.a * v + s.ty;
      out.SetPixel(column, row,
                   image.SampleBilinear(static_cast<float>(x * toLevel), static_cast<float>(y * toLevel)));
    }
  }
}

// The window of a cut-out's map, as a byte image.
void MapWindow(const QV_Bitmap& map, QVGreyBitmapByte& window) {
  QVGreyBitmapByte bytes;
  bytes.SetFromRed(map);
  CutWindow(bytes, kMargin, kMargin, kFaceWindowWidth, kFaceWindowHeight, window);
}

// Spreads every count over the neighbouring levels (circularly for the
// orientation), keeping the pixel's total, then scales the total to
// kLocatorHistogramTotal.
std::vector<float> SmoothedTemplate(const std::vector<float>& counts, bool circular) {
  static const float kWeights[5] = {1.0f / 11, 2.0f / 11, 5.0f / 11, 2.0f / 11, 1.0f / 11};
  std::vector<float> out(counts.size(), 0.0f);
  for (int p = 0; p < kPixels; ++p) {
    float spread[kLevels] = {};
    float total = 0.0f;
    for (int l = 0; l < kLevels; ++l) {
      const float c = counts[static_cast<size_t>(l + kLevels * p)];
      total += c;
      for (int k = -2; k <= 2; ++k) {
        const int t = circular ? (l + k + kLevels) % kLevels : std::min(std::max(l + k, 0), kLevels - 1);
        spread[t] += kWeights[k + 2] * c;
      }
    }
    if (total <= 0.0f) continue;
    for (int l = 0; l < kLevels; ++l) {
      out[static_cast<size_t>(l + kLevels * p)] = spread[l] * (kLocatorHistogramTotal / total);
    }
  }
  return out;
}

void PutMatrix(ModelFileWriter& out, int rows, int columns, const std::vector<float>& values) {
  out.PutCount(static_cast<size_t>(rows));
  out.PutCount(static_cast<size_t>(columns));
  out.Put(values);
}

}  // namespace

FaceLocatorTraining::FaceLocatorTraining() {
  for (std::vector<float>& c : counts_) c.assign(static_cast<size_t>(kLevels) * kPixels, 0.0f);
}

bool FaceLocatorTraining::Add(const PicturePointSet& picture, const QV_Bitmap& photo,
                              std::string* error) {
  Similarity s;
  if (!FitWindow(picture, &s, error)) return false;
  QV_Bitmap source(photo);
  QV_GaussianPyramid pyramid;
  BuildLocatorPyramid(pyramid, source, LevelOfScale(s.Scale() * kScales[2], 100) + 1);
  QV_Bitmap cut;
  QVGreyBitmapFloat grey;
  QV_Bitmap maps[3];
  QVGreyBitmapByte windows[3];
  for (const double scale : kScales) {
    for (const auto& shift : kShifts) {
      CutOut(pyramid, s, scale, shift[0], shift[1], cut);
      grey.SetFromMeanGrey(cut);
      OrientationMap(grey, maps[0]);
      RankTransformMap(grey, maps[1]);
      GradientMagnitudeMap(grey, maps[2]);
      for (int i = 0; i < 3; ++i) MapWindow(maps[i], windows[i]);
      EqualiseHistogram(windows[1], 1);
      EqualiseHistogramQuadrants(windows[2], 1);
      for (int i = 0; i < 3; ++i) {
        for (int p = 0; p < kPixels; ++p) {
          const uint8_t v = windows[i].data[p];
          if (i == 0 && v == 255) continue;  // no orientation
          counts_[i][static_cast<size_t>(v / 16 + kLevels * p)] += 1.0f;
        }
      }
    }
  }
  // The jets of the aligned window, as the fine pass measures them on the
  // equalised luminance window.
  CutOut(pyramid, s, 1.0, 0, 0, cut);
  QVGreyBitmapFloat luminance, window;
  luminance.SetFromLuminance(cut);
  CutWindow(luminance, kMargin, kMargin, kFaceWindowWidth, kFaceWindowHeight, window);
  EqualiseHistogram(window, 1);
  ZEPGaborFilterBank bank(1);
  for (const WindowJetPoint& point : kWindowJetPoints) {
    bank.ComputeJet(window, point.x, point.y);
    std::vector<float>& rows = jets_[point.matrix];
    rows.insert(rows.end(), bank.magnitudes, bank.magnitudes + 8);
    rows.insert(rows.end(), bank.phases, bank.phases + 8);
  }
  for (const FeatureJetPoint& point : kFeatureJetPoints) {
    bank.ComputeJet(luminance, kMargin + point.dx, kMargin + point.dy);
    featureJets_.insert(featureJets_.end(), bank.magnitudes, bank.magnitudes + 8);
    featureJets_.insert(featureJets_.end(), bank.phases, bank.phases + 8);
  }
  ++pictures_;
  return true;
}

std::vector<float> FaceLocatorTraining::TemplateMatrix(int map) const {
  return SmoothedTemplate(counts_[map], map == 0);
}

void FaceLocatorTraining::FeatureJets(JetTableList* magnitudesA, JetTableList* phasesA,
                                      JetTableList* magnitudesB, JetTableList* phasesB) const {
  JetTableList* lists[4] = {magnitudesA, phasesA, magnitudesB, phasesB};
  for (int i = 0; i < 4; ++i) {
    const int records = i < 2 ? kFaceJetRecordsA : kFaceJetRecordsB;
    lists[i]->Resize(records);
    for (int r = 0; r < records; ++r) {
      QVFloatArray6D& t = lists[i]->Table(r);
      t.Resize(8, std::max(pictures_, 1), kFaceJetPoints, kFaceJetLevel + 1, 1, 1);
      std::fill(t.Data(), t.Data() + t.Total(), 0.0f);
    }
  }
  for (int e = 0; e < pictures_; ++e) {
    for (int k = 0; k < kFeatureJetPointCount; ++k) {
      const FeatureJetPoint& point = kFeatureJetPoints[k];
      const float* jet = &featureJets_[static_cast<size_t>((e * kFeatureJetPointCount + k) * kJetValues)];
      JetTableList* magnitudes = point.partB ? magnitudesB : magnitudesA;
      JetTableList* phases = point.partB ? phasesB : phasesA;
      for (int c = 0; c < 8; ++c) {
        *magnitudes->Element(point.record, c, e, point.point, kFaceJetLevel) = jet[c];
        *phases->Element(point.record, c, e, point.point, kFaceJetLevel) = jet[8 + c];
      }
    }
  }
}

void FaceLocatorTraining::PutMatrices(ModelFileWriter& out, int count) const {
  for (int m = 0; m < count; ++m) {
    const int* t = std::find(kTemplateMatrices, kTemplateMatrices + 3, m);
    const int* j = std::find(kJetMatrices, kJetMatrices + 4, m);
    if (t != kTemplateMatrices + 3) {
      PutMatrix(out, kLevels, kPixels, TemplateMatrix(static_cast<int>(t - kTemplateMatrices)));
    } else if (j != kJetMatrices + 4) {
      // Row after row in memory; the file holds the columns one after another.
      const std::vector<float>& rows = jets_[j - kJetMatrices];
      const int n = std::max(pictures_, 1);
      std::vector<float> columns(static_cast<size_t>(n) * kJetValues, 0.0f);
      for (int e = 0; e < pictures_; ++e) {
        for (int k = 0; k < kJetValues; ++k) {
          columns[static_cast<size_t>(e + n * k)] = rows[static_cast<size_t>(e * kJetValues + k)];
        }
      }
      PutMatrix(out, n, kJetValues, columns);
    } else {
      PutMatrix(out, 1, 1, {0.0f});
    }
  }
}

}  // namespace modeltrain
