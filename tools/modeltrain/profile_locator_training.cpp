#include "modeltrain/profile_locator_training.h"

#include <algorithm>
#include <array>
#include <memory>

#include "location/profile_scores.h"
#include "modeltrain/model_file_writer.h"
#include "modeltrain/profile_windows.h"
#include "modeltrain/side_photo.h"
#include "synthhead/synth_random.h"

namespace modeltrain {

namespace {

constexpr int kChannels = kProfileChannels;
constexpr int kLevels = kProfileDataLevels;
// The example count the data files' counts stand for.
constexpr double kNominalExamples = 162.0;
constexpr float kNoOrientation = 255.0f;
// The peak map: local maxima over 5 x 5 pixels of the mean equalised
// magnitude where the plain magnitude exceeds 10, at least this share of
// the largest mean.
constexpr float kPeakFloor = 10.0f;
constexpr double kPeakShare = 0.6;
constexpr int kPeakRadius = 2;
// The level steps by 1.26, so the best level's window meets heads up to
// about 1.12 times larger or smaller than its own 32 rows. Counting each
// head at the two ends of that range as well keeps the window centred on
// the pair's midpoint there, instead of following the eye or the chin.
constexpr double kLocatorSpans[] = {1.0 / 1.1, 1.0, 1.1};

using Counts = std::array<std::array<double, kProfileWindowPixels>, kLevels>;

void Count(const ProfileWindow& window, bool skipNoOrientation, Counts* counts) {
  for (int p = 0; p < kProfileWindowPixels; ++p) {
    const float v = window[p];
    if (skipNoOrientation && v == kNoOrientation) continue;
    (*counts)[ProfileLevel(v, kLevels)][p] += 1.0;
  }
}

// The local maxima of the mean map as values in 2.5 .. 9.5, rows along x.
std::vector<float> PeakMap(const std::vector<double>& mean) {
  const double top = *std::max_element(mean.begin(), mean.end());
  std::vector<float> peaks(static_cast<size_t>(kPeakMapRows) * kPeakMapColumns, 0.0f);
  if (!(top > 0.0)) return peaks;
  for (int y = 0; y < kProfileWindowHeight; ++y) {
    for (int x = 0; x < kProfileWindowWidth; ++x) {
      const double v = mean[static_cast<size_t>(y) * kProfileWindowWidth + x];
      if (v < kPeakShare * top) continue;
      bool peak = true;
      for (int dy = -kPeakRadius; dy <= kPeakRadius && peak; ++dy) {
        for (int dx = -kPeakRadius; dx <= kPeakRadius && peak; ++dx) {
          const int u = x + dx, w = y + dy;
          if ((dx == 0 && dy == 0) || u < 0 || w < 0 || u >= kProfileWindowWidth ||
              w >= kProfileWindowHeight) {
            continue;
          }
          const double n = mean[static_cast<size_t>(w) * kProfileWindowWidth + u];
          // Of equal neighbours the first in scan order is the peak.
          const bool earlier = dy < 0 || (dy == 0 && dx < 0);
          peak = earlier ? v > n : v >= n;
        }
      }
      if (peak) {
        peaks[static_cast<size_t>(x) * kPeakMapColumns + y] =
            static_cast<float>(2.5 + 7.0 * v / top);
      }
    }
  }
  return peaks;
}

}  // namespace

bool TrainProfileLocator(const SideTrainingOptions& options, ProfileLocatorFiles* files,
                         std::string* error) {
  const int renders = options.renders;
  if (renders < 3 || options.firstSeed + static_cast<uint64_t>(renders) > synth::kFirstEvaluationSeed) {
    *error = "the profile locator needs at least 3 training persons (seeds below 1000000)";
    return false;
  }
  auto counts = std::make_unique<std::array<Counts, kChannels>>();
  for (Counts& c : *counts) {
    for (auto& level : c) level.fill(0.0);
  }
  std::vector<double> peakSum(kProfileWindowPixels, 0.0);
  int locatorWindows = 0, featureWindows = 0;
  auto locator = std::make_unique<LocatorWindows>();
  auto features = std::make_unique<FeatureWindows>();
  for (int r = 0; r < renders; ++r) {
    const SidePhoto photo(options.firstSeed + static_cast<uint64_t>(r));
    double ax, ay, bx, by;
    if (!photo.Point("S8", &ax, &ay) || !photo.Point("FB", &bx, &by)) {
      *error = "a right profile without \"S8\" or \"FB\"";
      return false;
    }
    for (const double span : kLocatorSpans) {
      if (!CutLocatorWindows(photo.Photo(), ax, ay, bx, by, span, locator.get())) continue;
      ++locatorWindows;
      Count(locator->orientation, true, &(*counts)[0]);
      Count(locator->rank, false, &(*counts)[1]);
      Count(locator->magnitude, false, &(*counts)[2]);
    }
    if (CutFeatureWindows(photo.Photo(), ax, ay, bx, by, features.get())) {
      ++featureWindows;
      Count(features->cells, false, &(*counts)[3]);
      Count(features->magnitude, false, &(*counts)[4]);
      for (int p = 0; p < kProfileWindowPixels; ++p) {
        if (features->magnitude[p] > kPeakFloor) peakSum[p] += features->equalised[p];
      }
    }
  }
  if (locatorWindows == 0 || featureWindows == 0) {
    *error = "no right profile gave a profile window";
    return false;
  }
  ModelFileWriter histograms;
  histograms.PutCount(kLevels);
  histograms.PutCount(kProfileWindowPixels);
  for (int level = 0; level < kLevels; ++level) {
    for (int p = 0; p < kProfileWindowPixels; ++p) {
      for (int c = 0; c < kChannels; ++c) {
        const double windows = c < 3 ? locatorWindows : featureWindows;
        histograms.Put(static_cast<float>((*counts)[c][level][p] * kNominalExamples / windows));
      }
    }
  }
  for (double& v : peakSum) v /= featureWindows;
  ModelFileWriter peaks;
  peaks.PutCount(kPeakMapRows);
  peaks.PutCount(kPeakMapColumns);
  peaks.Put(PeakMap(peakSum));
  files->histograms = histograms.Bytes();
  files->peakMap = peaks.Bytes();
  return true;
}

}  // namespace modeltrain
