// eval-side: measures the guided side analysis on held-out rendered right
// profiles. Each profile is rendered in the side frame; the seven guide
// points are its true points moved by up to 2 pixels; the analysis runs
// with the side model and example files of a data folder (the sample data
// set's model_side_guided.bin and examples_side.bin), and its named
// points are compared with the truth, in units of D = |"S8  " - "FB  "|.
//
// With --clutter every second profile is rendered over a cluttered
// background (the failure codes are counted per background); with
// --photo-backgrounds every profile comes over a background of the kinds
// the photos come over (flat, gradient, noise, cluttered, in turn by seed)
// instead of the one drawn for its seed, and the automatic figures are
// told per kind as well. The hair
// medians of the colour record are compared with the rendered hair where
// the sample is taken (and, for reference, with the mean of every hair
// pixel of the frame).
//
// With --auto it measures automatic location instead: step B on the
// profile photo alone (the seven guide points within 0.1 D_s of the truth,
// D_s = |"S8  " - "FB  "| in the photo), step D from step B's points, and
// both steps on as many pictures without a face (one of them must refuse
// each: step B with 41, step D with 35, 38 or 41).
// The folder must then hold the automatic side files ("90012", "90005",
// "90015" to "90018"). --from-truth measures step B's jet-model search
// alone, from a proposal made of the true "S8  " and "FB  " (it needs only
// "90015" and "90018"); --step-d measures step D alone from the true guide
// points (profile search score 100).
//
// Usage: eval-side DATA_DIR [RENDERS [FIRST_SEED]] [--clutter | --photo-backgrounds]
//                  [--auto | --from-truth | --step-d]
//        (seeds from 1000000; --training-seeds lets limits be chosen on the
//        training seeds below it)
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
#include "modeltrain/side_location_evaluation.h"
#include "modeltrain/side_photo.h"
#include "modeltrain/side_picture.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/tag.h"
#include "synthhead/renderer.h"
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


struct Options {
  std::string dir;
  int renders = 20;
  uint64_t firstSeed = synth::kFirstEvaluationSeed;
  bool clutter = false;
  bool photoBackgrounds = false;
  bool automatic = false;
  bool fromTruth = false;
  bool stepDFromTruth = false;
  bool training = false;  // training seeds (for choosing limits), not figures
};

bool ParseOptions(int argc, char** argv, Options* o) {
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--clutter") {
      o->clutter = true;
    } else if (a == "--photo-backgrounds") {
      o->photoBackgrounds = true;
    } else if (a == "--auto") {
      o->automatic = true;
    } else if (a == "--step-d") {
      o->automatic = true;
      o->stepDFromTruth = true;
    } else if (a == "--training-seeds") {
      o->training = true;
    } else if (a == "--from-truth") {
      o->automatic = true;
      o->fromTruth = true;
    } else if (positional == 0) {
      o->dir = a;
      ++positional;
    } else if (positional == 1) {
      o->renders = std::atoi(a.c_str());
      ++positional;
    } else if (positional == 2) {
      o->firstSeed = std::strtoull(a.c_str(), nullptr, 10);
      ++positional;
    } else {
      return false;
    }
  }
  return positional >= 1 && !(o->clutter && o->photoBackgrounds);
}

// The profile of the seed as the options render it: over the background
// drawn for the seed, or over the photos' kinds in turn.
modeltrain::SidePicture OptionPicture(const Options& o, uint64_t seed) {
  if (!o.photoBackgrounds) return modeltrain::SidePicture(seed);
  const synth::Background background = modeltrain::PhotoBackground(seed);
  return modeltrain::SidePicture(seed, modeltrain::SideFrame(), &background);
}

int Fraction(int part, int whole, const char* what) {
  std::printf("%s: %d of %d (%.1f %%)\n", what, part, whole,
              whole > 0 ? 100.0 * part / whole : 0.0);
  return 0;
}

// Step B's jet-model search from a proposal made of the truth.
int EvaluateFromTruth(const Options& o, JobResources& resources) {
  int within = 0;
  std::map<int, int> codes;
  std::vector<double> worst;
  for (int r = 0; r < o.renders; ++r) {
    const uint64_t seed = o.firstSeed + static_cast<uint64_t>(r);
    const modeltrain::SidePicture picture = OptionPicture(o, seed);
    const modeltrain::StepBOutcome b = modeltrain::RunStepBFromTruth(picture, resources);
    std::printf("seed %llu: code %d, worst guide error %.4f D_s\n",
                static_cast<unsigned long long>(seed), b.code, b.worstError);
    ++codes[b.code];
    if (b.code != 0) continue;
    worst.push_back(b.worstError);
    if (b.worstError <= 0.1) ++within;
  }
  for (const auto& c : codes) std::printf("  code %d: %d\n", c.first, c.second);
  Fraction(within, o.renders, "jet search from the true proposal, seven points within 0.1 D_s");
  std::printf("worst guide point error / D_s: median %.4f, 95th %.4f\n", Percentile(worst, 0.5),
              Percentile(worst, 0.95));
  return 0;
}

int EvaluateAutomatic(const Options& o) {
  std::map<std::string, std::string> files;
  std::string error;
  JobResources resources;
  if (!modeltrain::ReadDataCodes(o.dir, &files, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const bool all = modeltrain::AutomaticSideResources(files, &resources, &error);
  if (o.fromTruth && resources.jetModelAPath[0] != '\0' && resources.jetModelBPath[0] != '\0') {
    return EvaluateFromTruth(o, resources);
  }
  if (!all) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (o.stepDFromTruth) {
    std::map<int, int> stepDCodes;
    for (int r = 0; r < o.renders; ++r) {
      const modeltrain::SidePicture picture = OptionPicture(o, o.firstSeed + static_cast<uint64_t>(r));
      ++stepDCodes[modeltrain::RunStepDFromTruth(picture, resources, 100.0f)];
    }
    for (const auto& c : stepDCodes) std::printf("  step D code %d: %d\n", c.first, c.second);
    Fraction(stepDCodes[0], o.renders, "step D from the true guide points succeeds");
    return 0;
  }
  int found = 0, within = 0, stepD = 0;
  std::map<int, int> codes, stepDCodes;
  std::vector<double> worst;
  // Per background kind (with --photo-backgrounds): renders, step B
  // successes within 0.1 D_s, and the worst guide errors.
  int kindRenders[synth::kBackgroundKinds] = {}, kindWithin[synth::kBackgroundKinds] = {};
  std::vector<double> kindWorst[synth::kBackgroundKinds];
  for (int r = 0; r < o.renders; ++r) {
    const uint64_t seed = o.firstSeed + static_cast<uint64_t>(r);
    const modeltrain::SidePicture picture = OptionPicture(o, seed);
    const modeltrain::StepBOutcome b = modeltrain::RunStepB(picture, resources, true);
    const int kind = static_cast<int>(modeltrain::PhotoBackground(seed));
    std::printf("seed %llu%s%s: step B code %d, score %g, worst guide error %.4f D_s, step D code %d\n",
                static_cast<unsigned long long>(seed), o.photoBackgrounds ? " " : "",
                o.photoBackgrounds ? synth::kBackgroundNames[kind] : "", b.code, b.score, b.worstError,
                b.stepDCode);
    ++codes[b.code];
    ++kindRenders[kind];
    if (b.code != 0) continue;
    ++found;
    worst.push_back(b.worstError);
    kindWorst[kind].push_back(b.worstError);
    if (b.worstError <= 0.1) {
      ++within;
      ++kindWithin[kind];
    }
    ++stepDCodes[b.stepDCode];
    if (b.stepDCode == 0) ++stepD;
  }
  int refused = 0;
  for (int r = 0; r < o.renders; ++r) {
    const uint64_t seed = o.firstSeed + static_cast<uint64_t>(r);
    const modeltrain::StepBOutcome b = modeltrain::RunStepsWithoutFace(seed, resources);
    std::printf("seed %llu without a face: step B code %d, score %g, step D code %d\n",
                static_cast<unsigned long long>(seed), b.code, b.score, b.stepDCode);
    if (b.code != 0 || b.stepDCode != 0) ++refused;
  }
  std::printf("renders %d (seeds %llu-%llu)\n", o.renders,
              static_cast<unsigned long long>(o.firstSeed),
              static_cast<unsigned long long>(o.firstSeed + o.renders - 1));
  for (const auto& c : codes) std::printf("  step B code %d: %d\n", c.first, c.second);
  Fraction(within, o.renders, "step B, seven points within 0.1 D_s");
  std::printf("worst guide point error / D_s: median %.4f, 95th %.4f\n", Percentile(worst, 0.5),
              Percentile(worst, 0.95));
  for (int kind = 0; o.photoBackgrounds && kind < synth::kBackgroundKinds; ++kind) {
    std::printf("  %s: step B within 0.1 D_s %d of %d, worst guide error median %.4f, 95th %.4f\n",
                synth::kBackgroundNames[kind], kindWithin[kind], kindRenders[kind],
                Percentile(kindWorst[kind], 0.5), Percentile(kindWorst[kind], 0.95));
  }
  for (const auto& c : stepDCodes) std::printf("  step D code %d: %d\n", c.first, c.second);
  Fraction(stepD, found, "step D after step B succeeds");
  Fraction(refused, o.renders, "pictures without a face refused (step B or D)");
  return 0;
}

// The largest difference of one channel between the medians (R, G, B) and
// a colour.
double LargestChannelDifference(const float* medians, const double rgb[3]) {
  double d = 0;
  for (int c = 0; c < 3; ++c) d = std::max(d, std::fabs(medians[c] - rgb[c]));
  return d;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, &o)) {
    std::fprintf(stderr,
                 "usage: eval-side DATA_DIR [RENDERS [FIRST_SEED]] [--clutter | --photo-backgrounds]\n"
                 "                 [--auto | --from-truth | --step-d]\n");
    return 2;
  }
  const std::string dir = o.dir + "/";
  // Data files are named by paths inside the job's data directory.
  SetDataDirectory(dir.c_str());
  const int renders = o.renders;
  const uint64_t firstSeed = o.firstSeed;
  if (!o.training && firstSeed < synth::kFirstEvaluationSeed) {
    std::fprintf(stderr, "evaluation seeds start at %llu\n",
                 static_cast<unsigned long long>(synth::kFirstEvaluationSeed));
    return 2;
  }
  if (o.automatic) return EvaluateAutomatic(o);
  const char* guides[] = {"S8", "FB", "S9", "EYR3", "EAR1", "FT", "S3"};
  const std::vector<std::string> profile = Numbered("DN", 47);
  const std::vector<std::string> ear = Numbered("RE", 35);
  const std::vector<std::string> named = {"S8", "S9", "S10", "S11", "S12", "S13", "FB", "CHPT"};
  std::vector<double> profileErrors, earErrors, namedErrors;
  std::map<int, int> failures;
  // Per background (0 the seed's own or the photos' kind, 1 cluttered):
  // renders and code 38.
  int rendered[2] = {0, 0}, partFailures[2] = {0, 0};
  int withHair = 0, hairWithin = 0, withWholeHair = 0, wholeHairWithin = 0;
  std::vector<double> hairErrors;
  const synth::Background clutter = synth::Background::kClutter;
  for (int r = 0; r < renders; ++r) {
    const uint64_t seed = firstSeed + static_cast<uint64_t>(r);
    const int background = o.clutter && r % 2 == 1 ? 1 : 0;
    const modeltrain::SidePicture picture =
        background == 1 ? modeltrain::SidePicture(seed, modeltrain::SideFrame(), &clutter)
                        : OptionPicture(o, seed);
    ++rendered[background];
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
    if (code == ZEP_ERR_SIDE_PART) ++partFailures[background];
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
    double hair[3], wholeHair[3];
    double hairError = -1;
    if (picture.HairColourAtSample(hair)) {
      hairError = LargestChannelDifference(colours + 9, hair);
      ++withHair;
      hairErrors.push_back(hairError);
      if (hairError <= 20) ++hairWithin;
    }
    if (picture.HairColour(wholeHair)) {
      ++withWholeHair;
      if (LargestChannelDifference(colours + 9, wholeHair) <= 20) ++wholeHairWithin;
    }
    std::printf("seed %llu%s: DN %.4f RE %.4f S/FB/CHPT %.4f (D %.1f px), hair %.1f\n",
                static_cast<unsigned long long>(seed), background == 1 ? " (cluttered)" : "", p,
                e, n, d, hairError);
  }
  std::printf("renders %d, analysed %zu\n", renders, profileErrors.size());
  for (const auto& f : failures) std::printf("  code %d: %d\n", f.first, f.second);
  std::printf("DN1-DN47 mean error / D: median %.4f, 95th %.4f\n", Percentile(profileErrors, 0.5),
              Percentile(profileErrors, 0.95));
  std::printf("RE1-RE35: median %.4f, 95th %.4f\n", Percentile(earErrors, 0.5),
              Percentile(earErrors, 0.95));
  std::printf("S8-S13, FB, CHPT: median %.4f, 95th %.4f\n", Percentile(namedErrors, 0.5),
              Percentile(namedErrors, 0.95));
  Fraction(partFailures[0], rendered[0],
           o.photoBackgrounds ? "code 38, the photos' backgrounds" : "code 38, plain backgrounds");
  if (o.clutter) Fraction(partFailures[1], rendered[1], "code 38, cluttered backgrounds");
  Fraction(hairWithin, withHair, "hair medians within 20 of the rendered hair at the sampled place");
  Fraction(wholeHairWithin, withWholeHair, "hair medians within 20 of the mean of every hair pixel");
  std::printf("largest channel difference of the hair medians: median %.1f, 95th %.1f\n",
              Percentile(hairErrors, 0.5), Percentile(hairErrors, 0.95));
  return 0;
}
