// eval-front: measures the guided front analysis on held-out synthetic
// persons.
//
//   eval-front DATADIR [--renders N] [--first-seed S] [--noise P] [--auto 1]
//              [--truth-box 1] [--per-render 1] [--spread narrow|photos]
//              [--photo FILE [--photo-points FILE]]
//
// DATADIR holds the guided main model ("90007") and the front example set
// ("90006") as train-models or make-sample-data write them. For N (default
// 300) persons of the evaluation seeds S, S + 1, ... (default 1000000) the
// nine guide points are put at their true places moved by up to P pixels
// (default 2) on each axis, the analysis runs, and its named points are
// compared with the exact truth. Prints the median and 95th percentile of
// the per-picture mean error over the named points of the 190-point shape
// and the mean eye-contour error, both in units of the outer-eye-corner
// distance D, the share of pictures that ended with codes 34 or 37, and the
// largest distance of a guide-carrying jaw point from its guide point.
//
// With --auto 1 the automatic analysis runs instead, with the automatic
// main model ("90011") and the appearance files ("90013", "90014") of
// DATADIR: it prints the share of renders that succeed with all nine guide
// points within 0.08 D of the truth, and the share of N face-free pictures
// (the renderer's cluttered and noise backgrounds alone) that end with 40.
// With --truth-box 1 as well, the face box comes from the picture's truth
// instead of the face locator and the first face search is kept without
// the quality test (both need the locator's trained data); the face-free
// pictures are then left out.
// With --per-render 1 and the guided analysis, the seeds that ended with 34
// or 37 are listed. With --per-render 1 and --auto 1, each render's code
// and the found minus true position of each guide point (x, y, in D)
// follow.
// With --spread photos the pictures come over the photos' backgrounds and
// key light (flat, gradient, noise or cluttered, key 0.45-0.65) instead of
// the narrow spread (gradient or noise, the renderer's key light).
// With --photo FILE (a JPEG) the automatic analysis runs on that photo
// alone and prints its code and the nine guide points it placed; then, to
// show why it ends as it does, the face box the locator finds on the photo
// padded as the analysis pads it, and the searches run again from that box
// with the quality test: their code, whether the first face search's
// summary is within the plausibility limits, and its score against the
// limit. --photo-points FILE (a guide-point file as qvzep-run reads it)
// adds the same from the face box of the hand-placed points (the outer eye
// corners' midpoint and the chin), and each found guide point's distance
// from its hand-placed one in D.
// Exit codes: 0 done, 1 failure, 2 wrong command line.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "modeltrain/count_option.h"
#include "modeltrain/front_analysis_evaluation.h"
#include "modeltrain/jpeg_photo.h"
#include "points_file.h"
#include "synthhead/synth_random.h"

namespace {

int Usage(const char* message) {
  std::fprintf(stderr,
               "eval-front: %s\nusage: eval-front DATADIR [--renders N] [--first-seed S] "
               "[--noise P] [--auto 1] [--truth-box 1] [--per-render 1] [--spread narrow|photos] "
               "[--photo FILE [--photo-points FILE]]\n",
               message);
  return 2;
}

double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t k = static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(k, v.size() - 1)];
}

int RunAutomatic(const modeltrain::GuidedFrontOptions& options, bool perRender) {
  std::vector<modeltrain::AutoFrontResult> results;
  std::vector<int> faceFree;
  std::string error;
  if (!modeltrain::EvaluateAutoFront(options, &results, &error) ||
      (!options.truthFaceBox && !modeltrain::EvaluateFaceFreePictures(options, &faceFree, &error))) {
    std::fprintf(stderr, "eval-front: %s\n", error.c_str());
    return 1;
  }
  int success = 0, done = 0;
  std::vector<double> worst;
  std::map<int, int> codes;
  for (const modeltrain::AutoFrontResult& r : results) {
    codes[r.errorCode] += 1;
    if (r.errorCode != 0) continue;
    ++done;
    worst.push_back(r.worstGuideError);
    success += r.worstGuideError <= 0.08 ? 1 : 0;
  }
  if (perRender) {
    std::printf("per render: seed, code, then each guide point's found minus true x, y (D):\n");
    for (const modeltrain::AutoFrontResult& r : results) {
      std::printf("  %llu %d", static_cast<unsigned long long>(r.seed), r.errorCode);
      for (int k = 0; k < 9 && r.errorCode == 0; ++k) {
        std::printf("  %s %+.3f %+.3f", modeltrain::kFrontGuideIds[k].tag, r.guideOffsets[k][0],
                    r.guideOffsets[k][1]);
      }
      std::printf("\n");
    }
  }
  int refused = 0;
  for (int code : faceFree) refused += code == 40 ? 1 : 0;
  const double n = static_cast<double>(results.size());
  std::printf("automatic analysis on %zu held-out renders (seeds %llu..):\n", results.size(),
              static_cast<unsigned long long>(options.firstSeed));
  for (const auto& c : codes) std::printf("  code %d: %d\n", c.first, c.second);
  std::printf("succeeded with all nine guide points within 0.08 D: %d (%.1f %%)\n", success,
              100.0 * success / n);
  std::printf("worst guide point of the finished runs: median %.4f D, 95th percentile %.4f D\n",
              Quantile(worst, 0.5), Quantile(worst, 0.95));
  std::printf("per guide point over the finished runs (median, 90th percentile, share within "
              "0.08 D):\n");
  for (int k = 0; k < 9; ++k) {
    std::vector<double> e;
    int within = 0;
    for (const modeltrain::AutoFrontResult& r : results) {
      if (r.errorCode != 0) continue;
      e.push_back(r.guideErrors[k]);
      within += r.guideErrors[k] <= 0.08 ? 1 : 0;
    }
    std::printf("  %s %.4f %.4f %5.1f %%\n", modeltrain::kFrontGuideIds[k].tag, Quantile(e, 0.5),
                Quantile(e, 0.9), e.empty() ? 0.0 : 100.0 * within / static_cast<double>(e.size()));
  }
  if (options.truthFaceBox) {
    int plausible = 0;
    for (const modeltrain::AutoFrontResult& r : results) plausible += r.firstSearchPlausible ? 1 : 0;
    std::printf("face box from the truth, first face search taken without the quality test; its "
                "summary within the plausibility limits: %d (%.1f %%)\n",
                plausible, 100.0 * plausible / n);
  } else {
    std::printf("face-free pictures ending with 40: %d of %zu (%.1f %%)\n", refused,
                faceFree.size(), 100.0 * refused / static_cast<double>(faceFree.size()));
  }
  (void)done;
  return 0;
}

void PrintBox(const char* what, const float box[4]) {
  std::printf("  %s: centre x %.1f, eye row %.1f, chin row %.1f\n", what, box[0], box[2], box[3]);
}

// The chain run again from a face box with the quality test: its code, the
// test's view of the first face search and, with hand-placed guide points
// (hand non-null), each found guide point's distance from its hand-placed
// one in units of the outer-eye-corner distance D.
bool RunFromBox(const std::string& dataDirectory, const QV_Bitmap& original, const float box[4],
                const float (*hand)[2]) {
  QV_Bitmap photo(original);
  int code = 0;
  float points[9][2];
  modeltrain::FirstFaceSearch first;
  std::string error;
  if (!modeltrain::RunAutoFrontOnPhotoWithBox(dataDirectory, photo, box, &code, points, &first,
                                              &error)) {
    std::fprintf(stderr, "eval-front: %s\n", error.c_str());
    return false;
  }
  std::printf("    from it: code %d; the first face search's summary %s the plausibility limits",
              code, FaceSearchPlausible(first.summary) ? "within" : "outside");
  if (first.judged) std::printf(", its score %.0f (limit %.0f)", first.score, kFaceScoreLimit);
  std::printf("\n");
  if (code != 0 || hand == nullptr) return true;
  const float pad = 0.5f * static_cast<float>(photo.width - original.width);
  const double d = std::hypot(hand[0][0] - hand[1][0], hand[0][1] - hand[1][1]);
  if (!(d > 0.0)) return true;  // the eye corners on one pixel: no unit to measure in
  std::printf("    found minus hand-placed, / D:");
  for (int k = 0; k < 9; ++k) {
    std::printf(" %s %.3f", modeltrain::kFrontGuideIds[k].id,
                std::hypot(points[k][0] - pad - hand[k][0], points[k][1] - pad - hand[k][1]) / d);
  }
  std::printf("\n");
  return true;
}

// One photo: the analysis's own run; then, to see why it ends as it does,
// the face box the locator finds on the padded photo and the chain from
// that box, and with a guide-point file the chain from the box of its
// hand-placed points (the outer eye corners' midpoint and the chin).
int RunOnPhoto(const std::string& dataDirectory, const std::string& file,
               const std::string& pointsFile) {
  QV_Bitmap photo;
  std::string error;
  if (!modeltrain::ReadJpegPhoto(file, &photo, &error)) {
    std::fprintf(stderr, "eval-front: %s\n", error.c_str());
    return 1;
  }
  float hand[9][2];
  if (!pointsFile.empty()) {
    std::vector<GuidePoint> given;
    if (!ReadPointsFile(pointsFile, 64, given, error) ||
        !HasAllPoints(given, kFrontPointCodes, pointsFile, "front", error)) {
      std::fprintf(stderr, "eval-front: %s\n", error.c_str());
      return 1;
    }
    for (const GuidePoint& g : given) {
      const int k = modeltrain::FrontGuideIndexOfCode(g.code);
      if (k < 0) continue;
      hand[k][0] = static_cast<float>(g.x);
      hand[k][1] = static_cast<float>(g.y);
    }
  }
  const QV_Bitmap original(photo);
  int code = 0;
  float points[9][2];
  if (!modeltrain::RunAutoFrontOnPhoto(dataDirectory, photo, &code, points, &error)) {
    std::fprintf(stderr, "eval-front: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: code %d\n", file.c_str(), code);
  if (code == 0) {
    // A padded photo moved every point by the same margin.
    const float pad = 0.5f * static_cast<float>(photo.width - original.width);
    for (int k = 0; k < 9; ++k) {
      std::printf("  %-5s %7.1f %7.1f\n", modeltrain::kFrontGuideIds[k].id, points[k][0] - pad,
                  points[k][1] - pad);
    }
  }
  int boxCode = 0;
  float box[4];
  if (!modeltrain::LocateFaceAsAnalysed(dataDirectory, original, &boxCode, box, &error)) {
    std::fprintf(stderr, "eval-front: %s\n", error.c_str());
    return 1;
  }
  if (boxCode != 0) {
    std::printf("  the face locator on the padded photo: code %d\n", boxCode);
  } else {
    PrintBox("face box of the locator on the padded photo", box);
    if (!RunFromBox(dataDirectory, original, box, pointsFile.empty() ? nullptr : hand)) return 1;
  }
  if (pointsFile.empty()) return 0;
  float handBox[4];
  modeltrain::FaceBoxFromPoints(hand[0][0], hand[0][1], hand[1][0], hand[1][1], hand[3][1],
                                handBox);
  PrintBox("face box of the hand-placed guide points", handBox);
  return RunFromBox(dataDirectory, original, handBox, hand) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return Usage("no data directory");
  modeltrain::GuidedFrontOptions options;
  options.dataDirectory = argv[1];
  options.renders = 300;
  options.firstSeed = synth::kFirstEvaluationSeed;
  bool automatic = false, perRender = false;
  std::string photoFile, photoPoints;
  for (int i = 2; i < argc; i += 2) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage("an option without its value");
    long long value = 0;
    if (arg == "--renders" && modeltrain::ParseCountOption(argv[i + 1], 1, 100000, &value)) {
      options.renders = static_cast<int>(value);
    } else if (arg == "--first-seed" &&
               modeltrain::ParseCountOption(argv[i + 1],
                                            static_cast<long long>(synth::kFirstEvaluationSeed),
                                            (1LL << 40), &value)) {
      options.firstSeed = static_cast<uint64_t>(value);
    } else if (arg == "--noise" && modeltrain::ParseCountOption(argv[i + 1], 0, 50, &value)) {
      options.guideNoise = static_cast<double>(value);
    } else if (arg == "--auto" && modeltrain::ParseCountOption(argv[i + 1], 0, 1, &value)) {
      automatic = value == 1;
    } else if (arg == "--per-render" && modeltrain::ParseCountOption(argv[i + 1], 0, 1, &value)) {
      perRender = value == 1;
    } else if (arg == "--photo") {
      photoFile = argv[i + 1];
    } else if (arg == "--photo-points") {
      photoPoints = argv[i + 1];
    } else if (arg == "--truth-box" && modeltrain::ParseCountOption(argv[i + 1], 0, 1, &value)) {
      options.truthFaceBox = value == 1;
    } else if (arg == "--spread" && modeltrain::ParseSpreadOption(argv[i + 1], &options.spread)) {
      // the spread is read by the test itself
    } else {
      return Usage(("bad option " + arg).c_str());
    }
  }
  std::string error;
  if (!photoPoints.empty() && photoFile.empty()) return Usage("--photo-points without --photo");
  if (!photoFile.empty()) return RunOnPhoto(options.dataDirectory, photoFile, photoPoints);
  if (automatic) return RunAutomatic(options, perRender);
  std::vector<modeltrain::GuidedFrontResult> results;
  if (!modeltrain::EvaluateGuidedFront(options, &results, &error)) {
    std::fprintf(stderr, "eval-front: %s\n", error.c_str());
    return 1;
  }
  std::vector<double> mean, eye;
  int failed = 0, other = 0;
  double worstInvariant = 0, dSum = 0;
  for (const modeltrain::GuidedFrontResult& r : results) {
    dSum += r.d;
    if (r.errorCode == 34 || r.errorCode == 37) {
      ++failed;
      if (perRender) {
        std::printf("seed %llu: code %d\n", static_cast<unsigned long long>(r.seed), r.errorCode);
      }
      continue;
    }
    if (r.errorCode != 0) {
      ++other;
      std::printf("seed %llu: code %d\n", static_cast<unsigned long long>(r.seed), r.errorCode);
      continue;
    }
    mean.push_back(r.meanError);
    eye.push_back(r.eyeError);
    worstInvariant = std::max(worstInvariant, r.invariantError);
  }
  const double n = static_cast<double>(results.size());
  std::printf("held-out renders: %zu (seeds %llu..%llu), guide noise +-%.0f px, mean D %.1f px\n",
              results.size(), static_cast<unsigned long long>(options.firstSeed),
              static_cast<unsigned long long>(options.firstSeed + results.size() - 1),
              options.guideNoise, dSum / n);
  std::printf("mean error over the named points: median %.4f D, 95th percentile %.4f D\n",
              Quantile(mean, 0.5), Quantile(mean, 0.95));
  std::printf("eye contours: median %.4f D, 95th percentile %.4f D\n", Quantile(eye, 0.5),
              Quantile(eye, 0.95));
  std::printf("ended with 34 or 37: %d (%.1f %%); other codes: %d\n", failed, 100.0 * failed / n,
              other);
  std::printf("largest guide-carrying jaw point off its guide point: %.5f px\n", worstInvariant);
  return 0;
}
