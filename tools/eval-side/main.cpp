// eval-side: measures the guided side analysis on held-out rendered right
// profiles. Each profile is rendered in the side frame; the seven guide
// points are its true points moved by up to 2 pixels; the analysis runs
// with the side model and example files of a data folder (the sample data
// set's model_side_guided.bin and examples_side.bin), and its named
// points are compared with the truth, in units of D = |"S8  " - "FB  "|.
//
// Usage: eval-side DATA_DIR [RENDERS [FIRST_SEED]]   (seeds from 1000000)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "foundation/alpha_bitmap.h"
#include "foundation/bitmap.h"
#include "foundation/error_model.h"
#include "foundation/file_access.h"
#include "foundation/job_state.h"
#include "foundation/zep_exception.h"
#include "job/job_resources.h"
#include "location/image_analysis_side.h"
#include "modeltrain/side_picture.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/tag.h"
#include "synthhead/synth_random.h"

namespace {

uint32_t Tag(const std::string& id) {
  char t[5] = {' ', ' ', ' ', ' ', '\0'};
  for (size_t i = 0; i < id.size() && i < 4; ++i) t[i] = id[i];
  return MakeTag(t);
}

// A deterministic offset in [-2, 2] from the seed and the point number.
float Jitter(uint64_t seed, int point, int axis) {
  uint64_t h = seed * 6364136223846793005ULL + static_cast<uint64_t>(point * 2 + axis + 1) *
                                                   1442695040888963407ULL;
  h ^= h >> 29;
  h *= 0xbf58476d1ce4e5b9ULL;
  h ^= h >> 32;
  return static_cast<float>(static_cast<double>(h % 4001) / 1000.0 - 2.0);
}

// Mean distance of the named points from their truth, or -1 when a point is
// missing on either side.
double MeanError(const modeltrain::SidePicture& truth, const QVSG_FPCOORDS& found,
                 const std::vector<std::string>& ids) {
  double sum = 0;
  for (const std::string& id : ids) {
    double tx, ty;
    float x, y, z, w;
    if (!truth.Point(id, &tx, &ty) || !found.getPoint(Tag(id), &x, &y, &z, &w)) return -1;
    sum += std::hypot(x - tx, y - ty);
  }
  return sum / static_cast<double>(ids.size());
}

std::vector<std::string> Numbered(const char* prefix, int n) {
  std::vector<std::string> ids;
  for (int i = 1; i <= n; ++i) ids.push_back(prefix + std::to_string(i));
  return ids;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const size_t k = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(k, v.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: eval-side DATA_DIR [RENDERS [FIRST_SEED]]\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  // Data files are named by paths inside the job's data directory.
  SetDataDirectory(dir.c_str());
  const int renders = argc > 2 ? std::atoi(argv[2]) : 20;
  const uint64_t firstSeed =
      argc > 3 ? std::strtoull(argv[3], nullptr, 10) : synth::kFirstEvaluationSeed;
  if (firstSeed < synth::kFirstEvaluationSeed) {
    std::fprintf(stderr, "evaluation seeds start at %llu\n",
                 static_cast<unsigned long long>(synth::kFirstEvaluationSeed));
    return 2;
  }
  const char* guides[] = {"S8", "FB", "S9", "EYR3", "EAR1", "FT", "S3"};
  const std::vector<std::string> profile = Numbered("DN", 47);
  const std::vector<std::string> ear = Numbered("RE", 35);
  const std::vector<std::string> named = {"S8", "S9", "S10", "S11", "S12", "S13", "FB", "CHPT"};
  std::vector<double> profileErrors, earErrors, namedErrors;
  std::map<int, int> failures;
  for (int r = 0; r < renders; ++r) {
    const uint64_t seed = firstSeed + static_cast<uint64_t>(r);
    const modeltrain::SidePicture picture(seed);
    double s8x, s8y, fbx, fby;
    if (!picture.Point("S8", &s8x, &s8y) || !picture.Point("FB", &fbx, &fby)) {
      std::fprintf(stderr, "seed %llu: no S8 or FB\n", static_cast<unsigned long long>(seed));
      return 1;
    }
    const double d = std::hypot(s8x - fbx, s8y - fby);
    QVSG_FPCOORDS guideSet, analysed, front;
    guideSet.setCollection(MakeTag("FUND"));
    for (int i = 0; i < 7; ++i) {
      double x, y;
      if (!picture.Point(guides[i], &x, &y)) return 1;
      guideSet.setPoint(Tag(guides[i]), static_cast<float>(x) + Jitter(seed, i, 0),
                        static_cast<float>(y) + Jitter(seed, i, 1), 0, 1);
    }
    QV_Bitmap photo;
    photo.CopyFrom(picture.Frame());
    QV_Bitmap frontPhoto(64, 64), hairPatch;
    frontPhoto.Fill(128);
    QV_AlphaBitmap frontMask(64, 64), sideMask(photo.width, photo.height);
    frontMask.Fill(13);
    float colours[15] = {};
    JobResources resources;
    std::snprintf(resources.secondModelPath, sizeof resources.secondModelPath, "%smodel_side_guided.bin",
                  dir.c_str());
    std::snprintf(resources.sideExamplesPath, sizeof resources.sideExamplesPath, "%sexamples_side.bin",
                  dir.c_str());
    resources.guidePointsGiven = 1;
    ResetJobState();
    int code = 0;
    try {
      ZEPImageAnalysisSide analyser;
      analyser.DoAnalysisReadAsNeed(guideSet, frontPhoto, frontMask, photo, sideMask, nullptr,
                                    analysed, 2, colours, hairPatch, resources, front);
    } catch (...) {
      code = InternalErrorCode != 0 ? InternalErrorCode : -1;
    }
    if (code != 0) {
      ++failures[code];
      std::printf("seed %llu: code %d\n", static_cast<unsigned long long>(seed), code);
      continue;
    }
    const double p = MeanError(picture, analysed, profile) / d;
    const double e = MeanError(picture, analysed, ear) / d;
    const double n = MeanError(picture, analysed, named) / d;
    profileErrors.push_back(p);
    earErrors.push_back(e);
    namedErrors.push_back(n);
    std::printf("seed %llu: DN %.4f RE %.4f S/FB/CHPT %.4f (D %.1f px)\n",
                static_cast<unsigned long long>(seed), p, e, n, d);
  }
  std::printf("renders %d, analysed %zu\n", renders, profileErrors.size());
  for (const auto& f : failures) std::printf("  code %d: %d\n", f.first, f.second);
  std::printf("DN1-DN47 mean error / D: median %.4f, 95th %.4f\n", Percentile(profileErrors, 0.5),
              Percentile(profileErrors, 0.95));
  std::printf("RE1-RE35: median %.4f, 95th %.4f\n", Percentile(earErrors, 0.5),
              Percentile(earErrors, 0.95));
  std::printf("S8-S13, FB, CHPT: median %.4f, 95th %.4f\n", Percentile(namedErrors, 0.5),
              Percentile(namedErrors, 0.95));
  return 0;
}
