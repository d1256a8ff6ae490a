/*
 * Loads the profile locator's data and turns it into the tables used for scoring windows.
 * LoadProfileModel fills profileData: matrices 0 to 4 from the histogram file, matrix 5 from the
 * peak map. BuildProfileModel then derives modes and spreads, templates and finally masks from the
 * first five; that order matters, as templates read the spreads and masks overwrite the
 * histograms. MakePeakTemplate works on the peak map alone and needs no built model.
 */
#include "location/profile_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/error_model.h"
#include "job/job_resources.h"
#include "location/face_locator.h"
#include "shapemodel/model_file_reader.h"

namespace {

// The two tables below hold the same order, so value v of a file record ends up in channel v.
// Changing one alone would feed channels with the wrong data.
constexpr int32_t kRecordValues = 5;
// Data matrix (M0..M4) of each value of a histogram-file record.
constexpr int32_t kRecordMatrix[kRecordValues] = {2, 3, 4, 0, 1};
// Data matrix of each channel.
constexpr int32_t kChannelMatrix[kProfileChannels] = {2, 3, 4, 0, 1};
// Reading 1024 records at a time keeps the stack buffer at 5120 floats.
constexpr int32_t kReadChunk = 1024;

// The shape is checked against the expected one before any value is read, and the product is
// formed in 64 bits so that it cannot overflow.
void ReadShape(ModelFileReader& reader, int32_t rows, int32_t columns) {
  const int32_t r = reader.Integer();
  const int32_t c = reader.Integer();
  reader.Require(r == rows && c == columns);
  reader.Require(reader.Remaining() >= static_cast<int64_t>(rows) * columns);
}

// The next `count` values, each finite.
void ReadFinite(ModelFileReader& reader, float* out, int32_t count) {
  reader.Read(out, count);
  for (int32_t i = 0; i < count; ++i) reader.Require(std::isfinite(out[i]));
}

// The level with the largest value; equal values give the lowest level, so a column of zeros has
// mode 0.
int32_t ModeOf(const QV_MATRIX& m, int32_t p) {
  float best = -1e10f;
  int32_t mode = 0;
  for (int32_t l = 0; l < m.Rows(); ++l) {
    if (m(l, p) > best) {
      best = m(l, p);
      mode = l;
    }
  }
  return mode;
}

int64_t IntPart(float v) {
  // Written as a negated comparison so that NaN also ends here; converting it, or a value beyond
  // the integer range, would be undefined. Ordinary values are cut towards zero: 2.9 gives 2.
  if (!(v > -1e9f)) return 0;
  if (v > 1e9f) return 1000000000;
  return static_cast<int64_t>(v);
}

// Spread of a pixel's histogram around its mode, circular or linear; 255
// when the histogram's integer parts sum to 0 or less.
int32_t SpreadOf(const QV_MATRIX& m, int32_t p, int32_t mode, bool circular) {
  const int32_t k = m.Rows();
  float sum = 0.0f;
  int64_t n = 0;
  for (int32_t l = 0; l < k; ++l) {
    int32_t d = std::abs(l - mode);
    // On a circular scale the shorter way round counts: with 16 levels and mode 1, level 15 is 2
    // away, not 14.
    if (circular && k - d < d) d = k - d;
    sum += static_cast<float>(d * d) * m(l, p);
    n += IntPart(m(l, p));
  }
  if (n <= 0) return 255;
  // Mean squared distance from the mode, rounded and limited to 0..255. Ten counts at the mode and
  // ten two levels away give 40 / 20 + 0.5 = 2.5, stored as 2.
  const double v = static_cast<double>(sum) / static_cast<double>(n) + 0.5;
  return v > 255.0 ? 255 : v < 0.0 ? 0 : static_cast<int32_t>(v);
}

// An empty class gets weight 0 instead of a division by zero.
float Ratio(float a, int32_t b) { return b > 0 ? a / static_cast<float>(b) : 0.0f; }

// The limit is tighter in the left and upper parts. Pixels (3, 43) and (81, 43) both have the
// value 1.15, yet only the first is outside.
bool Outside(float e, int32_t x, int32_t y) {
  return e > 1.4f || (e > 1.1f && (x <= 42 || y <= 42));
}

// Class of each pixel in a template: 1 positive, -1 negative, 0 excluded;
// channel 2 classes 1..3.
int32_t TemplateClass(const ZEPProfileModel& model, const QV_MATRIX& data, int32_t channel,
                      int32_t p, int32_t mode) {
  const int32_t x = p % kProfileWindowWidth;
  const int32_t y = p / kProfileWindowWidth;
  if (Outside(ProfileEllipse(x, y), x, y)) return 0;
  switch (channel) {
    case 0:
      // Reads the spreads of channel 0, and case 3 those of channel 3, so both must be computed
      // before templates are made.
      if (model.spreads[0][p] > 15) return 0;
      return (mode < 4 || mode > 11) ? -1 : 1;
    case 1:
      if (mode >= 2 && mode <= 13) return 0;
      return mode <= 1 ? -1 : 1;
    case 2:
      return mode >= 12 ? 1 : mode <= 8 ? 2 : 3;
    case 3:
      if (model.spreads[1][p] >= 16 || (mode >= 1 && mode <= 9)) return 0;
      return mode == 0 ? -1 : 1;
    default:
      // Channel 4 goes by the value in the histogram's last level, not by the mode.
      return data(data.Rows() - 1, p) < 10.0f ? -1 : 1;
  }
}

void MakeProfileTemplate(ZEPProfileModel& model, const QV_MATRIX& data, int32_t channel) {
  int32_t classes[kProfileWindowPixels];
  int32_t counts[4] = {0, 0, 0, 0};  // excluded, then classes 1..3 (-1 counted as 2)
  for (int32_t p = 0; p < kProfileWindowPixels; ++p) {
    const int32_t c = TemplateClass(model, data, channel, p, ModeOf(data, p));
    classes[p] = c;
    ++counts[c < 0 ? 2 : c];
  }
  float* t = model.templates[channel];
  if (channel == 2) {
    const int32_t n = counts[1] + counts[2] + counts[3];
    // Class weights even out unequal class sizes. Counts of 300, 400 and 200 give n = 900 and
    // weights 3, 1.485 and 1.485. The template itself keeps the bare class numbers.
    model.classWeights[0] = Ratio(static_cast<float>(n), counts[1]);
    model.classWeights[1] = Ratio(0.66f * static_cast<float>(n), counts[2]);
    model.classWeights[2] = Ratio(0.33f * static_cast<float>(n), counts[3]);
    for (int32_t p = 0; p < kProfileWindowPixels; ++p) t[p] = static_cast<float>(classes[p]);
    model.templatePixels[channel] = n;
    return;
  }
  const int32_t positive = counts[1];
  const int32_t negative = counts[2];
  const float n = static_cast<float>(positive + negative);
  // Balances the two signs: 100 positive and 300 negative pixels get 4 and -1.333, so when both
  // classes occur the template sums to about 0 and a uniform window scores neither way.
  const float up = Ratio(n, positive);
  const float down = -Ratio(n, negative);
  for (int32_t p = 0; p < kProfileWindowPixels; ++p) {
    t[p] = classes[p] > 0 ? up : classes[p] < 0 ? down : 0.0f;
  }
  model.templatePixels[channel] = positive + negative;
}

bool Informative(const QV_MATRIX& q, int32_t channel, int32_t p) {
  const int32_t mode = ModeOf(q, p);
  switch (channel) {
    case 0: {
      // Channel 0 is tested with a chi-square sum against a flat histogram totalling 162: with 18
      // levels each is expected to hold 9. A flat column gives 0 and is rejected; the other
      // channels go by the mode alone.
      const float u = 162.0f / static_cast<float>(q.Rows());
      float chi = 0.0f;
      for (int32_t l = 0; l < q.Rows(); ++l) {
        const float d = q(l, p) - u;
        chi += d * d / u;
      }
      return chi >= 46.0f;
    }
    case 1:
      return mode <= 1 || mode >= 14;
    case 2:
      return mode >= 12;
    case 3:
      return mode >= 10;
    default:
      return mode >= 8;
  }
}

// Blanks the histogram columns of pixels that are too far out or not informative, and counts the
// rest. It changes the model's histograms in place, so it must not run before the template of that
// channel is made.
void MakeProfileMask(ZEPProfileModel& model, int32_t channel) {
  QV_MATRIX& q = model.histograms[channel];
  int32_t count = kProfileWindowPixels;
  for (int32_t p = 0; p < kProfileWindowPixels; ++p) {
    const int32_t x = p % kProfileWindowWidth;
    const int32_t y = p / kProfileWindowWidth;
    // Only the 1.4 limit applies here, without the tighter one in Outside, so a pixel excluded
    // from the template can still count in the histogram score.
    if (ProfileEllipse(x, y) <= 1.4f && Informative(q, channel, p)) continue;
    --count;
    for (int32_t l = 0; l < q.Rows(); ++l) q(l, p) = 0.0f;
    // The small value keeps the blanked column from being entirely zero.
    q(0, p) = 0.01f;
  }
  model.informative[channel] = count;
}

}  // namespace

// Squared distance from the window centre (42, 43), scaled to an ellipse: 0 at the centre, 1.33 at
// (0, 43) and 2.67 at the corner (0, 0). A limit of 1.4 therefore cuts off little more than the
// corners.
float ProfileEllipse(int32_t x, int32_t y) {
  const float dx = static_cast<float>(x - 42);
  const float dy = static_cast<float>(y - 43);
  return dx * dx / 1323.0f + dy * dy / 1386.75f;
}

void ReadProfileHistograms(const char* path, QV_MATRIX* data) {
  ModelFileReader reader(path, ZEP_ERR_MODEL_VERSION);
  ReadShape(reader, kProfileDataLevels, kProfileWindowPixels);
  // ReadShape has checked for one value per cell only; each cell has five, so the full amount is
  // required before the matrices are allocated.
  reader.Require(reader.Remaining() >=
                 static_cast<int64_t>(kProfileDataLevels) * kProfileWindowPixels * kRecordValues);
  for (int32_t m = 0; m < kProfileChannels; ++m) {
    data[m].Resize(kProfileDataLevels, kProfileWindowPixels, true);
    // The row count is tested after the resize, so a matrix that did not get its size is never
    // written to.
    reader.Require(data[m].Rows() == kProfileDataLevels);
  }
  float chunk[kReadChunk * kRecordValues];
  const int32_t total = kProfileDataLevels * kProfileWindowPixels;
  for (int32_t start = 0; start < total; start += kReadChunk) {
    const int32_t records = std::min(kReadChunk, total - start);
    ReadFinite(reader, chunk, records * kRecordValues);
    for (int32_t k = 0; k < records; ++k) {
      // Records run through all pixels of one level before the next: with 84 * 86 = 7224 pixels,
      // record 7225 belongs to level 1, pixel 1.
      const int32_t i = (start + k) / kProfileWindowPixels;
      const int32_t j = (start + k) % kProfileWindowPixels;
      for (int32_t v = 0; v < kRecordValues; ++v) {
        data[kRecordMatrix[v]](i, j) = chunk[k * kRecordValues + v];
      }
    }
  }
}

void ReadPeakMap(const char* path, QV_MATRIX& peaks) {
  ModelFileReader reader(path, ZEP_ERR_MODEL_VERSION);
  ReadShape(reader, kPeakMapRows, kPeakMapColumns);
  peaks.Resize(kPeakMapRows, kPeakMapColumns, true);
  reader.Require(peaks.Rows() == kPeakMapRows);
  ReadFinite(reader, peaks.Data(), kPeakMapRows * kPeakMapColumns);
}

void ZEPFaceLocator::LoadProfileModel(const JobResources& resources) {
  LoadProfileModel(resources.profileLocatorPathA, resources.profileLocatorPathB);
}

// Replaces the raw data only. A model built earlier stays in use until BuildProfileModel is
// called.
void ZEPFaceLocator::LoadProfileModel(const char* histogramsPath, const char* peakMapPath) {
  ReadProfileHistograms(histogramsPath, profileData);
  ReadPeakMap(peakMapPath, profileData[5]);
}

// Discards the previous model and builds a new one, so pointers or references to the old one must
// not be kept across this call.
void ZEPFaceLocator::BuildProfileModel() {
  delete profileModel;
  profileModel = BuildProfileModelFrom(profileData);
  if (profileModel == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
}

// The caller owns the returned model. A channel whose matrix has no rows or the wrong number of
// columns is marked unusable and skipped in each later step.
ZEPProfileModel* BuildProfileModelFrom(const QV_MATRIX* data) {
  ZEPProfileModel* model = new ZEPProfileModel;
  if (model == nullptr) return nullptr;
  for (int32_t c = 0; c < kProfileChannels; ++c) {
    const QV_MATRIX& m = data[kChannelMatrix[c]];
    model->usable[c] = m.Rows() >= 1 && m.Cols() == kProfileWindowPixels;
    if (model->usable[c]) model->histograms[c] = m;
  }
  for (int32_t k = 0; k < 2; ++k) {
    // Only channels 0 and 3 get modes and spreads, in slots 0 and 1; channel 0 is treated as
    // circular, channel 3 as linear.
    const int32_t c = k == 0 ? 0 : 3;
    if (!model->usable[c]) continue;
    const QV_MATRIX& m = model->histograms[c];
    for (int32_t p = 0; p < kProfileWindowPixels; ++p) {
      model->modes[k][p] = ModeOf(m, p);
      model->spreads[k][p] = SpreadOf(m, p, model->modes[k][p], k == 0);
    }
  }
  // Templates from the data as loaded, then the selection of informative
  // pixels, which rewrites the histograms.
  for (int32_t c = 0; c < kProfileChannels; ++c) {
    if (model->usable[c]) MakeProfileTemplate(*model, model->histograms[c], c);
  }
  for (int32_t c = 0; c < kProfileChannels; ++c) {
    if (model->usable[c]) MakeProfileMask(*model, c);
  }
  return model;
}

// Cells above 2 are peaks and keep their own value, the cells up to 2 away become 100, and the
// rest stay outside both groups.
void MakePeakTemplate(const QV_MATRIX& peakMap, PeakTemplate* out) {
  const int32_t rows = peakMap.Rows();
  const int32_t cols = peakMap.Cols();
  out->values.Resize(rows, cols, true);
  out->peaks = 0;
  out->marks = 0;
  for (int32_t i = 0; i < rows; ++i) {
    for (int32_t j = 0; j < cols; ++j) {
      if (!(peakMap(i, j) > 2.0f)) continue;
      ++out->peaks;
      // The neighbourhood is clipped at the map's edges: a peak at (0, 0) marks 3 x 3 cells
      // instead of 5 x 5.
      for (int32_t a = std::max(i - 2, 0); a <= std::min(i + 2, rows - 1); ++a) {
        for (int32_t b = std::max(j - 2, 0); b <= std::min(j + 2, cols - 1); ++b) {
          out->values(a, b) = 100.0f;
        }
      }
    }
  }
  // Peak values are written in a second pass because the first one puts 100 on each peak itself
  // and on peaks close to another.
  for (int32_t i = 0; i < rows; ++i) {
    for (int32_t j = 0; j < cols; ++j) {
      if (peakMap(i, j) > 2.0f) out->values(i, j) = peakMap(i, j);
    }
  }
  // Counting at the end makes overlapping neighbourhoods count once. A lone peak of value 5 well
  // inside the map gives peaks = 1 and marks = 24; a peak whose own value is exactly 100 is
  // counted among the marks too.
  for (int32_t i = 0; i < rows * cols; ++i) {
    if (out->values.Data()[i] == 100.0f) ++out->marks;
  }
}
