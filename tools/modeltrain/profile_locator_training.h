// The profile locator's data files, trained on rendered right profiles:
//   "90016": R = 16 levels by C = 7224 window pixels (84 x 86, p = row * 84
//     + column), records of five values per (level, pixel): the level
//     histograms of the orientation, equalised rank and equalised magnitude
//     windows of the locator, then of the colour-cell and plain magnitude
//     windows of the profile features; counts scaled to 162 windows;
//   "90017": the peak map, 84 rows (window columns) by 86 columns (window
//     rows): values strictly between 2 and 10 at the local maxima of the
//     mean equalised gradient magnitude of the feature windows, 0 elsewhere.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modeltrain/side_models.h"

namespace modeltrain {

constexpr const char* kProfileLocatorCode = "90016";
constexpr const char* kProfileLocatorFile = "profile_locator.bin";
constexpr const char* kProfilePeakMapCode = "90017";
constexpr const char* kProfilePeakMapFile = "profile_peaks.bin";

struct ProfileLocatorFiles {
  std::vector<uint8_t> histograms;  // "90016"
  std::vector<uint8_t> peakMap;     // "90017"
};

// One right profile per person of the options' seeds (training range).
bool TrainProfileLocator(const SideTrainingOptions& options, ProfileLocatorFiles* files,
                         std::string* error);

}  // namespace modeltrain
