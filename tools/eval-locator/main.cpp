// eval-locator: measures the face locator on held-out synthetic persons.
//
//   eval-locator DATADIR [--renders N] [--first-seed S] [--width W --height H]
//                [--smallest P] [--largest P] [--feature-jets N] [--train N]
//                [--list 1] [--widened 1] [--photo FILE]
//
// DATADIR holds the automatic main model ("90011") as train-models or
// make-sample-data write it. For N (default 300) persons of the evaluation
// seeds S, S + 1, ... (default 1000000) a front picture of W x H (default
// 640 x 480) is rendered with the face (forehead top to chin) between P
// and P percent of the picture's height (default 15 to 90), placed, lit
// and set against a background drawn from the seed; LocateFace runs on it.
// Prints the share of pictures whose located box has its centre within
// 0.15 D of the outer eye corners' midpoint in x, its row 31 within 0.15 D
// of their line and its row 60 within 0.2 D of the chin "FB" (D: the
// outer-eye-corner distance), overall and by face size, and the median
// errors. With --feature-jets N the feature jets of model parts 6 and 7
// are replaced by jets measured on N training persons (seeds 1 .. N) at
// the locator's window points, for model files whose parts 6 and 7 lack
// the landmark records the locator reads. With --train N all the
// locator's data (templates, window jets and feature jets) come from N
// training persons and the data directory's file is not read. With
// --photo FILE (a JPEG) the locator runs on that photo alone and prints
// the box it finds (or its code) instead of measuring renders. With
// --list 1 every render's box and truth are printed, with the pyramid
// level the box belongs to and the level that would fit the face. With
// --widened 1 the locator runs as the automatic front analysis runs it,
// on the picture (or photo) widened by a quarter on every side, the box
// given back in the picture's own pixels. Exit codes: 0 done, 1 failure,
// 2 wrong command line.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "modeltrain/count_option.h"
#include "modeltrain/face_locator_training.h"
#include "modeltrain/jpeg_photo.h"
#include "modeltrain/training_picture.h"
#include "modeltrain/locator_evaluation.h"
#include "synthhead/synth_random.h"

namespace {

int Usage(const char* message) {
  std::fprintf(stderr,
               "eval-locator: %s\nusage: eval-locator DATADIR [--renders N] [--first-seed S] "
               "[--width W --height H] [--smallest P] [--largest P] [--feature-jets N] [--train N] "
               "[--list 1] [--widened 1] [--photo FILE]\n",
               message);
  return 2;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void PrintRow(const char* label, const std::vector<modeltrain::LocatorResult>& results) {
  int hits = 0, failed = 0;
  std::vector<double> centre, eye, chin;
  for (const modeltrain::LocatorResult& r : results) {
    hits += r.Hit();
    if (r.errorCode != 0) {
      ++failed;
      continue;
    }
    centre.push_back(r.centreError);
    eye.push_back(r.eyeLineError);
    chin.push_back(r.chinError);
  }
  const double n = results.empty() ? 1.0 : static_cast<double>(results.size());
  std::printf("%-14s %5zu %7.1f %% %6d %9.3f %9.3f %9.3f\n", label, results.size(),
              100.0 * hits / n, failed, Median(centre), Median(eye), Median(chin));
}

int LocateInPhoto(const std::string& dataDirectory, const std::string& file,
                  const modeltrain::LocatorDataSource& source, bool widened) {
  QV_Bitmap photo;
  std::string error;
  if (!modeltrain::ReadJpegPhoto(file, &photo, &error)) {
    std::fprintf(stderr, "eval-locator: %s\n", error.c_str());
    return 1;
  }
  const modeltrain::AutoJobResources resources = modeltrain::MakeAutoJobResources(dataDirectory);
  if (!resources) return 1;
  QVFloatVector box;
  const int code = widened ? modeltrain::LocateWidened(photo, *resources, source, &box)
                           : modeltrain::LocateWithData(photo, *resources, source, &box);
  if (code != 0) {
    std::printf("%s (%d x %d): code %d\n", file.c_str(), photo.width, photo.height, code);
  } else {
    std::printf("%s (%d x %d): centre x %.1f, eye row %.1f, chin row %.1f\n", file.c_str(),
                photo.width, photo.height, box.data[0], box.data[2], box.data[3]);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return Usage("no data directory");
  const std::string dataDirectory = argv[1];
  long long renders = 300;
  long long firstSeed = static_cast<long long>(synth::kFirstEvaluationSeed);
  long long smallest = 15, largest = 90, featureJets = 0, train = 0, list = 0;
  std::string photoFile;
  modeltrain::LocatorPictureOptions options;
  for (int i = 2; i < argc; i += 2) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage("an option without its value");
    long long value = 0;
    const char* text = argv[i + 1];
    if (arg == "--renders" && modeltrain::ParseCountOption(text, 1, 100000, &value)) {
      renders = value;
    } else if (arg == "--first-seed" &&
               modeltrain::ParseCountOption(text, static_cast<long long>(synth::kFirstEvaluationSeed),
                                            1LL << 40, &value)) {
      firstSeed = value;
    } else if (arg == "--width" && modeltrain::ParseCountOption(text, 64, 8000, &value)) {
      options.width = static_cast<int>(value);
    } else if (arg == "--height" && modeltrain::ParseCountOption(text, 64, 8000, &value)) {
      options.height = static_cast<int>(value);
    } else if (arg == "--smallest" && modeltrain::ParseCountOption(text, 1, 100, &value)) {
      smallest = value;
    } else if (arg == "--largest" && modeltrain::ParseCountOption(text, 1, 100, &value)) {
      largest = value;
    } else if (arg == "--feature-jets" && modeltrain::ParseCountOption(text, 1, 10000, &value)) {
      featureJets = value;
    } else if (arg == "--train" && modeltrain::ParseCountOption(text, 1, 10000, &value)) {
      train = value;
    } else if (arg == "--photo") {
      photoFile = text;
    } else if (arg == "--widened" && modeltrain::ParseCountOption(text, 0, 1, &value)) {
      options.widened = value == 1;
    } else if (arg == "--list" && modeltrain::ParseCountOption(text, 0, 1, &value)) {
      list = value;
    } else {
      return Usage(("bad option " + arg).c_str());
    }
  }
  if (smallest > largest) return Usage("--smallest above --largest");
  if (featureJets > 0 && train > 0) return Usage("--feature-jets and --train go apart");
  options.smallestFace = smallest / 100.0;
  options.largestFace = largest / 100.0;
  std::vector<modeltrain::LocatorResult> results;
  std::string error;
  modeltrain::FaceLocatorTraining training;
  for (long long seed = 1; seed <= std::max(featureJets, train); ++seed) {
    const modeltrain::TrainingPicture picture(static_cast<uint64_t>(seed));
    if (!training.Add(picture, picture.Photo(), &error)) {
      std::fprintf(stderr, "eval-locator: %s\n", error.c_str());
      return 1;
    }
  }
  modeltrain::LocatorDataSource source;
  if (featureJets > 0 || train > 0) source.training = &training;
  source.wholeLocator = train > 0;
  if (!photoFile.empty()) return LocateInPhoto(dataDirectory, photoFile, source, options.widened);
  if (!modeltrain::EvaluateLocator(dataDirectory, static_cast<uint64_t>(firstSeed),
                                   static_cast<int>(renders), options, source, &results, &error)) {
    std::fprintf(stderr, "eval-locator: %s\n", error.c_str());
    return 1;
  }
  for (const modeltrain::LocatorResult& r : results) {
    if (list == 0) break;
    // Rows 31 and 60 of the window are 29 level pixels apart.
    const double boxLevel = std::log((r.box[3] - r.box[2]) / 29.0) / std::log(1.26);
    const double faceLevel = std::log((r.truth[3] - r.truth[1]) / 29.0) / std::log(1.26);
    std::printf("%llu bg %d share %.2f code %d box %.1f %.1f %.1f truth %.1f %.1f %.1f D %.1f "
                "level %.0f fits %.2f  %s\n",
                static_cast<unsigned long long>(r.seed), r.background, r.faceShare, r.errorCode, r.box[0],
                r.box[2], r.box[3], r.truth[0], r.truth[1], r.truth[3], r.truth[2], boxLevel, faceLevel,
                r.Hit() ? "hit" : "miss");
  }
  std::printf("face share     count  located failed  centre/D    eye/D    chin/D (medians)\n");
  PrintRow("all", results);
  for (int band = 0; band < 8; ++band) {
    const double low = 0.1 * (band + 1), high = low + 0.1;
    std::vector<modeltrain::LocatorResult> in;
    for (const modeltrain::LocatorResult& r : results) {
      if (r.faceShare >= low && r.faceShare < high) in.push_back(r);
    }
    if (in.empty()) continue;
    char label[32];
    std::snprintf(label, sizeof(label), "%2.0f-%2.0f %%", 100 * low, 100 * high);
    PrintRow(label, in);
  }
  std::vector<int> codes;
  for (const modeltrain::LocatorResult& r : results) {
    if (r.errorCode != 0 && std::find(codes.begin(), codes.end(), r.errorCode) == codes.end()) {
      codes.push_back(r.errorCode);
    }
  }
  for (const int code : codes) {
    const long n = std::count_if(results.begin(), results.end(),
                                 [code](const modeltrain::LocatorResult& r) { return r.errorCode == code; });
    std::printf("ended with code %d: %ld\n", code, n);
  }
  return 0;
}
