// eval-models: measures trained front models on held-out synthetic persons.
//
//   eval-models MODELDIR [--renders N] [--first-seed S] [--models front|auto]
//               [--per-point 1] [--per-render 1] [--spread narrow|photos]
//               [--trace-slide 0|1|2]
//
// reads the guided main model ("90007") that train-models wrote into
// MODELDIR and evaluates it on N (default 50) persons of the evaluation
// seeds S, S + 1, ... (default 1000000): each of the part 0-3 jet searches
// started from its mean shape in the patch frame of the true guide points,
// and the fit of part 5 to its pins at their true places. Prints per part
// the share of pictures whose mean point error stays below 2.5 % of the
// outer-eye-corner distance D, and the mean error of the part 5 fit in % D.
// Then the guided side model file ("90009") on right profiles of the same
// persons: the ear search started from the mean ear on the true "EAR1" and
// the fit of the 134-point side model to its pins, in frame pixels; and the
// jet models A and B ("90015", "90018") as the automatic side analysis
// searches them in a profile candidate's frame on the true "S8  " and "FB  ".
// With --models auto it evaluates the automatic models instead ("90011" with
// "90013"): the 74-point search started 6 px off the true place in the
// working frame of the face box, and the 98-point step from the 74 true
// points pinned; it prints the share of renders whose 74-point search ends
// within 1.5 px RMS (and with the lower outlines' points counted by their
// distance to the true outline, a slide along it left out; and for the
// shape the analysis keeps, that of level 0's check iteration), the error of
// the model fitted to the true points within the search's limit (what the
// shape model alone leaves), that share again by the head's turn with
// each lower outline's mean signed distance to the true one, and the share
// whose 98-point step brings the mouth closer than it started, keeping the
// pinned points; and the colour search
// of the outline ("90011" part 11 with "90014") started 10 % too wide.
// --per-point 1 adds the 74-point search's RMS error of each point, the
// turn the search leaves between the found and the true shape against the
// head's roll, and the error of the matchers' targets after one iteration
// from the true shape (at levels 2, 1 and 0, across and along the contours),
// and each lower outline point's slide along the true outline (at the end,
// of the model fitted to the true points, by the head's turn).
// --per-render 1 adds, with --models auto, a line per render: its 74-point
// search's errors and what the picture drew (the turn of the head, the key
// light, the ambient level, the background, the sensor noise, the person's
// skin tone and hair), to find what the failing renders share. The start's
// direction turns with the render's place in the run: a run from seed S
// starts the search on S's picture in another direction than a longer run
// that reaches S, so compare models on runs of the same seeds and length.
// --spread photos draws the front pictures over the photos' backgrounds and
// key light (flat, gradient, noise or cluttered, key 0.45-0.65) instead of
// the narrow spread (gradient or noise, the renderer's key light), and with
// --models auto the 74-point figure is told per background as well.
// --trace-slide 1 adds, with --models auto, the 74-point search step by
// step (level and iteration) as its lower outline points see it: their
// error along and across the true outline before the step, that of the
// matchers' targets and after the step's model fit, what share of the
// slide the targets take back, and the mean slide by the head's turn and
// side; --trace-slide 2 adds a line per render and step.
// Exit codes: 0 done, 1 failure, 2 wrong command line.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "modeltrain/auto_evaluation.h"
#include "modeltrain/front_evaluation.h"
#include "modeltrain/count_option.h"
#include "modeltrain/front_models.h"
#include "modeltrain/side_evaluation.h"
#include "modeltrain/side_jet_evaluation.h"
#include "modeltrain/side_models.h"
#include "synthhead/person.h"
#include "synthhead/renderer.h"
#include "synthhead/synth_random.h"

namespace {

int Usage(const char* message) {
  std::fprintf(stderr, "eval-models: %s\nusage: eval-models MODELDIR [--renders N] [--first-seed S] [--models front|auto] [--per-point 1] [--per-render 1] [--spread narrow|photos] [--trace-slide 0|1|2]\n",
               message);
  return 2;
}

// The head's turn group of a render (yaw; positive shows more of the person's right side): 0 below
// -4 degrees of yaw, 1 within 4, 2 above +4.
int TurnGroup(const modeltrain::AutoPictureErrors& r) {
  constexpr double kTurned = 4.0;
  const double yaw = r.conditions.view.yaw;
  return yaw < -kTurned ? 0 : (yaw > kTurned ? 2 : 1);
}

// The matchers' targets after one iteration from the true shape, by region
// (eyes 0-35, nose 36-53, lower outlines 54-73): RMS across and along the
// contours over points and renders, and the RMS over the points of each
// point's mean error across (what the renders share: a bias of the matches).
void PrintTruthSteps(const std::vector<modeltrain::AutoPictureErrors>& results) {
  const char* const names[modeltrain::kTruthSteps] = {
      "level 2, profiles and jets", "level 1, profiles and jets", "level 0, profiles and jets",
      "level 0, jets alone"};
  const int regions[3][2] = {{0, 35}, {36, 53}, {54, 73}};
  const double n = static_cast<double>(results.size());
  std::printf("one iteration from the true shape, targets' error across / along the contours "
              "(RMS px) and the bias across:\n");
  for (int k = 0; k < modeltrain::kTruthSteps; ++k) {
    std::printf("  %-27s", names[k]);
    for (const auto& region : regions) {
      double across = 0, along = 0, bias = 0;
      for (int i = region[0]; i <= region[1]; ++i) {
        double mean = 0;
        for (const modeltrain::AutoPictureErrors& r : results) {
          const double a = r.truthStepAcross[k][static_cast<size_t>(i)];
          const double b = r.truthStepAlong[k][static_cast<size_t>(i)];
          across += a * a;
          along += b * b;
          mean += a / n;
        }
        bias += mean * mean;
      }
      const double points = region[1] - region[0] + 1;
      std::printf("  %s %.2f / %.2f (%.2f)", region[0] == 0 ? "eyes" : region[0] == 36 ? "nose" : "outlines",
                  std::sqrt(across / (n * points)), std::sqrt(along / (n * points)),
                  std::sqrt(bias / points));
    }
    std::printf("\n");
  }
}

// The lower outline points' slide along the true outline (positive toward
// the chin; at the chin point 63 toward the left outline), point by point:
// the mean and RMS over the renders at the search's end, of the model
// fitted to the true points and of the one fitted to the true eyes and
// nose alone, the mean at the end by the head's turn (as
// PrintTurnTable counts it), and the mean of the matchers' targets along
// the contour after one iteration from the true shape at level 0 (the
// search's contour direction: its sign is the row's, not the chin's).
void PrintSlideTable(const std::vector<modeltrain::AutoPictureErrors>& results) {
  const double n = static_cast<double>(results.size());
  std::printf("lower outline points' slide along the true outline (px, + toward the chin): "
              "end mean / RMS, model fit mean / RMS, model fitted to the eyes and nose mean / RMS, "
              "end mean by yaw < -4 | within | > +4, level 0 target along mean\n");
  const size_t points = results.empty() ? 0 : results.front().outlineSlides74.size();
  for (size_t k = 0; k < points; ++k) {
    double end = 0, endSquares = 0, fit = 0, fitSquares = 0, inner = 0, innerSquares = 0;
    double target = 0;
    double byTurn[3] = {}, turnCount[3] = {};
    for (const modeltrain::AutoPictureErrors& r : results) {
      const double slide = r.outlineSlides74[k], floorSlide = r.floorSlides74[k];
      end += slide / n;
      endSquares += slide * slide / n;
      fit += floorSlide / n;
      fitSquares += floorSlide * floorSlide / n;
      inner += r.innerFitSlides74[k] / n;
      innerSquares += r.innerFitSlides74[k] * r.innerFitSlides74[k] / n;
      if (!r.truthStepAlong[2].empty()) target += r.truthStepAlong[2][54 + k] / n;
      const int t = TurnGroup(r);
      byTurn[t] += slide;
      turnCount[t] += 1;
    }
    std::printf("%3zu %+5.2f / %4.2f   %+5.2f / %4.2f   %+5.2f / %4.2f   %+5.2f | %+5.2f | %+5.2f   "
                "%+5.2f\n",
                54 + k, end, std::sqrt(endSquares), fit, std::sqrt(fitSquares), inner,
                std::sqrt(innerSquares),
                byTurn[0] / std::max(1.0, turnCount[0]), byTurn[1] / std::max(1.0, turnCount[1]),
                byTurn[2] / std::max(1.0, turnCount[2]), target);
  }
}

// The 74-point search's misses point by point (RMS over the renders), and
// the turn left between the found and the true shapes against the head's
// roll: its spread and its regression on the roll (the found shape turned
// short of the roll gives a negative slope).
void PrintPointTable(const std::vector<modeltrain::AutoPictureErrors>& results) {
  const double n = static_cast<double>(results.size());
  std::printf("74-point search, RMS error per point (px):\n");
  for (size_t i = 0; i < 74; ++i) {
    double sum = 0;
    for (const modeltrain::AutoPictureErrors& r : results) {
      sum += r.pointErrors74[i] * r.pointErrors74[i];
    }
    std::printf("%3zu %5.2f%s", i, std::sqrt(sum / n), i % 8 == 7 || i == 73 ? "\n" : "   ");
  }
  double rollSquares = 0, product = 0, turnSum = 0, turnSquares = 0;
  for (const modeltrain::AutoPictureErrors& r : results) {
    rollSquares += r.trueRoll * r.trueRoll;
    product += r.trueRoll * r.residualTurn;
    turnSum += r.residualTurn;
    turnSquares += r.residualTurn * r.residualTurn;
  }
  const double turnMean = turnSum / n;
  std::printf("turn left by the search: mean %+.2f deg, spread %.2f deg; head roll RMS %.2f deg, "
              "turn per degree of roll %+.3f (negative: short of the roll)\n",
              turnMean, std::sqrt(std::max(0.0, turnSquares / n - turnMean * turnMean)),
              std::sqrt(rollSquares / n), rollSquares > 0 ? product / rollSquares : 0.0);
  PrintTruthSteps(results);
  PrintSlideTable(results);
}

// The RMS of the errors of points first..last.
double PointRms(const std::vector<double>& errors, size_t first, size_t last) {
  double sum = 0;
  for (size_t i = first; i <= last; ++i) sum += errors[i] * errors[i];
  return std::sqrt(sum / static_cast<double>(last - first + 1));
}

// A line per render: the 74-point search's RMS errors (all points, eyes,
// nose, the right lower outline 54-63 on the picture's left, the left one
// 64-73, and the model fitted to the true points), the head's roll, yaw
// and pitch, the direction toward the key light (x to the picture's right,
// y down) and its intensity, the ambient level, the background, the sensor
// noise, the person's skin tone (0 darkest) and hair style, the mean
// signed distance of each lower outline to the true one (right, left;
// outside +).
void PrintRenderTable(const std::vector<modeltrain::AutoPictureErrors>& results) {
  static const char* const kHair[] = {"none", "short", "long"};
  std::printf("per render: seed, 74-point RMS px (all eyes nose right-outline left-outline "
              "floor), roll yaw pitch "
              "deg, key light x y intensity, ambient, background, noise, skin tone, hair, "
              "outline bias right left px\n");
  for (const modeltrain::AutoPictureErrors& r : results) {
    const modeltrain::PictureConditions& c = r.conditions;
    const synth::Person person = synth::DrawPerson(r.seed);
    const int background = static_cast<int>(c.settings.background);
    const int hair = static_cast<int>(person.hairStyle);
    const synth::Vec3 light = c.settings.lights.empty() ? synth::Vec3{0, 0, 0}
                                                        : c.settings.lights[0].direction;
    const double key = c.settings.lights.empty() ? 0.0 : c.settings.lights[0].intensity;
    std::printf("%llu %5.2f %5.2f %5.2f %5.2f %5.2f %5.2f %+5.1f %+5.1f %+5.1f %+5.2f %+5.2f %4.2f "
                "%4.2f %-8s %3.1f %4.2f %-5s %+5.2f %+5.2f\n",
                static_cast<unsigned long long>(r.seed), r.finalRms74, r.regionRms74[0],
                r.regionRms74[1], PointRms(r.pointErrors74, 54, 63),
                PointRms(r.pointErrors74, 64, 73), r.modelFloorRms74, r.trueRoll, c.view.yaw,
                c.view.pitch, light.x, light.y, key, c.settings.ambient,
                background >= 0 && background < synth::kBackgroundKinds
                    ? synth::kBackgroundNames[background]
                    : "?",
                c.settings.noise, person.skinTone, hair >= 0 && hair < 3 ? kHair[hair] : "?",
                r.outlineSideBias74[0], r.outlineSideBias74[1]);
  }
}

// Sums over the lower outline points of the traced steps of one (level,
// iteration): RMS errors along and across the true outline before the
// step, of its targets and after it; the matchers' moves along the
// shape's own contour (the jet displacement); the share of the slide the
// targets take back (the regression of the suggested move along the true
// outline on the move back to it: 1 takes it all back, 0 none, below 0
// pushes further); and the mean slide before the step and of the targets
// by the head's turn (below -4 | within | above +4 degrees) and outline
// (right 54-63 / left 64-73).
struct SlideStepSums {
  double count = 0, renders = 0;
  double beforeAlong = 0, beforeAcross = 0, targetAlong = 0, targetAcross = 0, afterAlong = 0,
         afterAcross = 0, jetAlong = 0, backProduct = 0, backSquares = 0;
  double before[3][2] = {}, target[3][2] = {}, after[3][2] = {}, cells[3][2] = {};

  void Add(const modeltrain::SlideTraceStep& s, int turn) {
    renders += 1;
    for (size_t k = 0; k < s.beforeAlong.size(); ++k) {
      const int side = k < 10 ? 0 : 1;
      count += 1;
      beforeAlong += s.beforeAlong[k] * s.beforeAlong[k];
      beforeAcross += s.beforeAcross[k] * s.beforeAcross[k];
      targetAlong += s.targetAlong[k] * s.targetAlong[k];
      targetAcross += s.targetAcross[k] * s.targetAcross[k];
      afterAlong += s.afterAlong[k] * s.afterAlong[k];
      afterAcross += s.afterAcross[k] * s.afterAcross[k];
      jetAlong += s.jetAlong[k] * s.jetAlong[k];
      const double back = -s.beforeAlong[k];
      backProduct += (s.targetAlong[k] - s.beforeAlong[k]) * back;
      backSquares += back * back;
      before[turn][side] += s.beforeAlong[k];
      target[turn][side] += s.targetAlong[k];
      after[turn][side] += s.afterAlong[k];
      cells[turn][side] += 1;
    }
  }
};

// The traced steps of all renders, grouped by (level, iteration) in the
// search's order.
void PrintSlideTrace(const std::vector<modeltrain::AutoPictureErrors>& results, bool perRender) {
  std::vector<std::pair<int, int>> keys;
  std::vector<SlideStepSums> sums;
  for (const modeltrain::AutoPictureErrors& r : results) {
    for (const modeltrain::SlideTraceStep& s : r.slideTrace) {
      const std::pair<int, int> key{-s.level, s.iteration};
      auto at = std::lower_bound(keys.begin(), keys.end(), key);
      const size_t k = static_cast<size_t>(at - keys.begin());
      if (at == keys.end() || *at != key) {
        keys.insert(at, key);
        sums.insert(sums.begin() + static_cast<std::ptrdiff_t>(k), SlideStepSums{});
      }
      sums[k].Add(s, TurnGroup(r));
    }
  }
  std::printf("74-point search step by step, lower outline points 54-73 against the true outline "
              "(px): renders; RMS along / across before the step, of the targets, after it; the "
              "targets' move along the shape's contour RMS; share of the slide the targets take "
              "back; mean along (+ toward the chin) right / left outline before -> targets -> "
              "after, yaw < -4 | within | > +4\n");
  for (size_t k = 0; k < keys.size(); ++k) {
    const SlideStepSums& t = sums[k];
    const double n = std::max(1.0, t.count);
    std::printf("L%d i%d %3.0f  %4.2f/%4.2f  %4.2f/%4.2f  %4.2f/%4.2f  %4.2f  %+5.2f ", -keys[k].first,
                keys[k].second, t.renders, std::sqrt(t.beforeAlong / n),
                std::sqrt(t.beforeAcross / n), std::sqrt(t.targetAlong / n),
                std::sqrt(t.targetAcross / n), std::sqrt(t.afterAlong / n),
                std::sqrt(t.afterAcross / n), std::sqrt(t.jetAlong / n),
                t.backSquares > 0 ? t.backProduct / t.backSquares : 0.0);
    for (int turn = 0; turn < 3; ++turn) {
      for (int side = 0; side < 2; ++side) {
        const double c = std::max(1.0, t.cells[turn][side]);
        std::printf("%s%+5.2f>%+5.2f>%+5.2f", side == 0 ? (turn == 0 ? " " : " | ") : " / ",
                    t.before[turn][side] / c, t.target[turn][side] / c, t.after[turn][side] / c);
      }
    }
    std::printf("\n");
  }
  if (!perRender) return;
  std::printf("per render and step: seed, yaw, level, iteration, mean along right / left before, "
              "targets, after; RMS along before, targets, after; the render's final 74-point "
              "RMS\n");
  for (const modeltrain::AutoPictureErrors& r : results) {
    for (const modeltrain::SlideTraceStep& s : r.slideTrace) {
      double mean[3][2] = {}, rms[3] = {};
      const std::vector<double>* rows[3] = {&s.beforeAlong, &s.targetAlong, &s.afterAlong};
      for (int w = 0; w < 3; ++w) {
        for (size_t k = 0; k < rows[w]->size(); ++k) {
          const double v = (*rows[w])[k];
          mean[w][k < 10 ? 0 : 1] += v / 10.0;
          rms[w] += v * v / 20.0;
        }
      }
      std::printf("%llu %+5.1f L%d i%d  %+5.2f/%+5.2f  %+5.2f/%+5.2f  %+5.2f/%+5.2f   %4.2f %4.2f "
                  "%4.2f  %4.2f\n",
                  static_cast<unsigned long long>(r.seed), r.conditions.view.yaw, s.level,
                  s.iteration, mean[0][0], mean[0][1], mean[1][0], mean[1][1], mean[2][0],
                  mean[2][1], std::sqrt(rms[0]), std::sqrt(rms[1]), std::sqrt(rms[2]),
                  r.finalRms74);
    }
  }
}

// The 74-point search's share within 1.5 px per background of the pictures.
void PrintBackgroundTable(const std::vector<modeltrain::AutoPictureErrors>& results) {
  int renders[synth::kBackgroundKinds] = {}, within[synth::kBackgroundKinds] = {};
  for (const modeltrain::AutoPictureErrors& r : results) {
    const int background = static_cast<int>(r.conditions.settings.background);
    if (background < 0 || background >= synth::kBackgroundKinds) continue;
    ++renders[background];
    within[background] += r.finalRms74 <= 1.5 ? 1 : 0;
  }
  std::printf("  within 1.5 px by background:");
  for (int k = 0; k < synth::kBackgroundKinds; ++k) {
    std::printf(" %s %d of %d", synth::kBackgroundNames[k], within[k], renders[k]);
  }
  std::printf("\n");
}

// The 74-point search by the head's turn (yaw below -4 degrees, within 4,
// above 4: positive shows more of the person's right side, whose outline
// 54-63 lies on the picture's left): the share within 1.5 px and the mean
// signed distance of each lower outline to the true one (outside +).
void PrintTurnTable(const std::vector<modeltrain::AutoPictureErrors>& results) {
  static const char* const kNames[3] = {"below -4 deg", "within 4 deg", "above +4 deg"};
  int renders[3] = {}, within[3] = {};
  double right[3] = {}, left[3] = {};
  for (const modeltrain::AutoPictureErrors& r : results) {
    const int k = TurnGroup(r);
    ++renders[k];
    within[k] += r.finalRms74 <= 1.5 ? 1 : 0;
    right[k] += r.outlineSideBias74[0];
    left[k] += r.outlineSideBias74[1];
  }
  std::printf("  by the head's turn (yaw): within 1.5 px, mean signed distance of the right / "
              "left lower outline (outside +):\n");
  for (int k = 0; k < 3; ++k) {
    const double n = renders[k] > 0 ? renders[k] : 1;
    std::printf("    %s: %d of %d, %+.2f / %+.2f px\n", kNames[k], within[k], renders[k],
                right[k] / n, left[k] / n);
  }
}

// The automatic models' figures.
int EvaluateAuto(const std::string& dir, uint64_t firstSeed, int renders, bool perPoint,
                 bool perRender, modeltrain::PictureSpread spread, int traceSlides) {
  std::vector<modeltrain::AutoPictureErrors> results;
  std::string error;
  if (!modeltrain::EvaluateAutoModels(dir, firstSeed, renders, 6.0f, perPoint, &results, &error,
                                      spread, traceSlides > 0)) {
    std::fprintf(stderr, "eval-models: %s\n", error.c_str());
    return 1;
  }
  int within = 0, withinKept = 0, withinCurve = 0, closer = 0, outlineClose = 0, chosenClose = 0, styleZero = 0;
  double outlineStart = 0, outlineEnd = 0, outlineShare = 0, edgeBias = 0, chinBias = 0;
  double regionSum[3] = {0, 0, 0};
  double outlineNormalSum = 0;
  double floorSum = 0;
  double startSum = 0, finalSum = 0, keptSum = 0, worst = 0;
  double beforeSum = 0, afterSum = 0, pinnedWorst = 0;
  for (const modeltrain::AutoPictureErrors& r : results) {
    within += r.finalRms74 <= 1.5 ? 1 : 0;
    withinKept += r.keptRms74 <= 1.5 ? 1 : 0;
    keptSum += r.keptRms74;
    withinCurve += r.curveRms74 <= 1.5 ? 1 : 0;
    outlineNormalSum += r.outlineNormalRms74;
    closer += (r.mouthAfter < r.mouthBefore && r.pinnedMoved < 1e-3) ? 1 : 0;
    startSum += r.startRms74;
    finalSum += r.finalRms74;
    floorSum += r.modelFloorRms74;
    for (int k = 0; k < 3; ++k) regionSum[k] += r.regionRms74[k];
    outlineClose += r.outlineWorst <= 2.0 ? 1 : 0;
    outlineStart += r.outlineStartWorst;
    outlineEnd += r.outlineWorst;
    outlineShare += r.outlineWithin;
    edgeBias += r.outlineEdgeBias;
    chinBias += r.outlineChinBias;
    chosenClose += r.chosenWorst <= 2.0 ? 1 : 0;
    styleZero += r.chosenStyle == 0 ? 1 : 0;
    worst = std::max(worst, r.finalRms74);
    beforeSum += r.mouthBefore;
    afterSum += r.mouthAfter;
    pinnedWorst = std::max(pinnedWorst, r.pinnedMoved);
  }
  const double n = static_cast<double>(results.size());
  std::printf("held-out renders: %zu (seeds %llu..%llu)\n", results.size(),
              static_cast<unsigned long long>(firstSeed),
              static_cast<unsigned long long>(firstSeed + results.size() - 1));
  std::printf("74-point search: RMS %.2f px at the start, %.2f px at the end (worst %.2f px); "
              "within 1.5 px: %5.1f %%\n",
              startSum / n, finalSum / n, worst, 100.0 * within / n);
  std::printf("  the shape the analysis keeps (level 0 at its check iteration, before the steps "
              "of jets alone): RMS %.2f px; within 1.5 px: %5.1f %%\n",
              keptSum / n, 100.0 * withinKept / n);
  std::printf("  the model fitted to the true points within its limit: RMS %.2f px\n",
              floorSum / n);
  std::printf("  mean RMS of the eyes %.2f px, the nose %.2f px, the lower outlines %.2f px\n",
              regionSum[0] / n, regionSum[1] / n, regionSum[2] / n);
  std::printf("  the lower outlines' points lie %.2f px RMS from the true outline (the rest of "
              "their error is a slide along it); within 1.5 px with that distance counted for "
              "them: %5.1f %%\n",
              outlineNormalSum / n, 100.0 * withinCurve / n);
  double slideSquares = 0, floorSlideSquares = 0, innerSlideSquares = 0, slideCount = 0;
  for (const modeltrain::AutoPictureErrors& r : results) {
    for (size_t k = 0; k < r.outlineSlides74.size(); ++k) {
      slideSquares += r.outlineSlides74[k] * r.outlineSlides74[k];
      floorSlideSquares += r.floorSlides74[k] * r.floorSlides74[k];
      innerSlideSquares += r.innerFitSlides74[k] * r.innerFitSlides74[k];
      slideCount += 1;
    }
  }
  slideCount = std::max(1.0, slideCount);
  std::printf("  their slide along the true outline: RMS %.2f px at the end, %.2f px of the "
              "model fitted to the true points, %.2f px of the model fitted to the true eyes "
              "and nose alone\n",
              std::sqrt(slideSquares / slideCount), std::sqrt(floorSlideSquares / slideCount),
              std::sqrt(innerSlideSquares / slideCount));
  std::printf("98-point step: mouth RMS %.2f px pinned fit, %.2f px after; closer with the pins "
              "kept: %5.1f %% (largest pinned move %.4f px)\n",
              beforeSum / n, afterSum / n, 100.0 * closer / n, pinnedWorst);
  std::printf("colour search, outline 10 %% too wide: worst distance of points 99-140 %.2f px at "
              "the start, %.2f px at the end; all within 2 px: %5.1f %% of renders; points "
              "within 2 px: %5.1f %%\n",
              outlineStart / n, outlineEnd / n, 100.0 * outlineClose / n, 100.0 * outlineShare / n);
  std::printf("  mean signed distance at the end (outside +): face-edge points 99-109, 130-140 "
              "%+.2f px; chin points 110-129 %+.2f px\n",
              edgeBias / n, chinBias / n);
  std::printf("  styles 0-5, the least score kept: all within 2 px: %5.1f %% of renders (style 0 "
              "kept in %5.1f %%)\n",
              100.0 * chosenClose / n, 100.0 * styleZero / n);
  PrintTurnTable(results);
  if (spread == modeltrain::PictureSpread::kPhotos) PrintBackgroundTable(results);
  if (perPoint) PrintPointTable(results);
  if (perRender) PrintRenderTable(results);
  if (traceSlides > 0) PrintSlideTrace(results, traceSlides == 2);
  return 0;
}

// Jet models A and B ("90015", "90018") in the true profile candidate's frame.
int PrintSideJetFigures(const std::string& dir, uint64_t firstSeed, int renders) {
  std::vector<modeltrain::SideJetPictureErrors> jets;
  std::string error;
  if (!modeltrain::EvaluateSideJetModels(dir, firstSeed, renders, &jets, &error)) {
    std::fprintf(stderr, "eval-models: %s\n", error.c_str());
    return 1;
  }
  double start[2] = {0, 0}, found[2] = {0, 0}, final = 0;
  int within = 0;
  for (const modeltrain::SideJetPictureErrors& r : jets) {
    for (int k = 0; k < 5; ++k) {
      start[k == 2 ? 0 : 1] += r.startRms[k] / (k == 2 ? 1 : 4);
      found[k == 2 ? 0 : 1] += r.candidateRms[k] / (k == 2 ? 1 : 4);
    }
    final += r.finalRms;
    within += r.finalRms <= 3.0 ? 1 : 0;
  }
  const double n = static_cast<double>(jets.size());
  std::printf("jet model A, seven guide points RMS in the candidate frame: from the mean place "
              "%.2f -> %.2f px, from 30 px off %.2f -> %.2f px; 43-point search from the chosen "
              "start %.2f px, within 3 px: %5.1f %%\n",
              start[0] / n, found[0] / n, start[1] / n, found[1] / n, final / n, 100.0 * within / n);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return Usage("no model directory");
  std::string dir = argv[1];
  int renders = 50;
  uint64_t firstSeed = synth::kFirstEvaluationSeed;
  bool automatic = false;
  bool perPoint = false;
  bool perRender = false;
  int traceSlides = 0;
  modeltrain::PictureSpread spread = modeltrain::PictureSpread::kNarrow;
  for (int i = 2; i < argc; i += 2) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage("an option without its value");
    long long value = 0;
    if (arg == "--renders" && modeltrain::ParseCountOption(argv[i + 1], 1, 100000, &value)) {
      renders = static_cast<int>(value);
    } else if (arg == "--first-seed" &&
               modeltrain::ParseCountOption(argv[i + 1], static_cast<long long>(synth::kFirstEvaluationSeed),
                          (1LL << 40), &value)) {
      firstSeed = static_cast<uint64_t>(value);
    } else if (arg == "--models" && (std::string(argv[i + 1]) == "front" ||
                                     std::string(argv[i + 1]) == "auto")) {
      automatic = std::string(argv[i + 1]) == "auto";
    } else if (arg == "--per-point" && modeltrain::ParseCountOption(argv[i + 1], 0, 1, &value)) {
      perPoint = value == 1;
    } else if (arg == "--per-render" && modeltrain::ParseCountOption(argv[i + 1], 0, 1, &value)) {
      perRender = value == 1;
    } else if (arg == "--trace-slide" && modeltrain::ParseCountOption(argv[i + 1], 0, 2, &value)) {
      traceSlides = static_cast<int>(value);
    } else if (arg == "--spread" && modeltrain::ParseSpreadOption(argv[i + 1], &spread)) {
      // the spread is read by the test itself
    } else {
      return Usage(("bad option " + arg).c_str());
    }
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (automatic) return EvaluateAuto(dir, firstSeed, renders, perPoint, perRender, spread, traceSlides);
  std::vector<modeltrain::FrontPictureErrors> results;
  std::string error;
  if (!modeltrain::EvaluateFrontModels(dir + "/" + modeltrain::kMainModelGuidedFile, firstSeed,
                                       renders, &results, &error, spread)) {
    std::fprintf(stderr, "eval-models: %s\n", error.c_str());
    return 1;
  }
  const char* const names[4] = {"right eye", "left eye", "mouth", "nose"};
  int allFour = 0;
  double fitSum = 0, fitWorst = 0;
  int good[4] = {0, 0, 0, 0};
  double errorSum[4] = {0, 0, 0, 0};
  for (const modeltrain::FrontPictureErrors& r : results) {
    bool all = true;
    for (int p = 0; p < 4; ++p) {
      const bool ok = r.partError[p] < 0.025;
      good[p] += ok ? 1 : 0;
      all = all && ok;
      errorSum[p] += r.partError[p];
    }
    allFour += all ? 1 : 0;
    fitSum += r.fullFaceError;
    fitWorst = std::max(fitWorst, r.fullFaceError);
  }
  const double n = static_cast<double>(results.size());
  std::printf("held-out renders: %zu (seeds %llu..%llu)\n", results.size(),
              static_cast<unsigned long long>(firstSeed),
              static_cast<unsigned long long>(firstSeed + results.size() - 1));
  for (int p = 0; p < 4; ++p) {
    std::printf("part %d %-9s  error < 2.5 %% D: %5.1f %%   mean error %.2f %% D\n", p, names[p],
                100.0 * good[p] / n, 100.0 * errorSum[p] / n);
  }
  std::printf("parts 0-3 all below 2.5 %% D: %5.1f %%\n", 100.0 * allFour / n);
  std::printf("part 5 pinned fit: mean error %.2f %% D (worst render %.2f %% D)\n",
              100.0 * fitSum / n, 100.0 * fitWorst);

  std::vector<modeltrain::SidePictureErrors> side;
  if (!modeltrain::EvaluateSideModels(dir + "/" + modeltrain::kSideModelGuidedFile, firstSeed,
                                      renders, &side, &error)) {
    std::fprintf(stderr, "eval-models: %s\n", error.c_str());
    return 1;
  }
  double startSum = 0, earSum = 0, modelSum = 0;
  int closer = 0, earGood = 0;
  for (const modeltrain::SidePictureErrors& r : side) {
    startSum += r.earStart;
    earSum += r.earError;
    modelSum += r.modelError;
    closer += r.earError < r.earStart ? 1 : 0;
    earGood += r.earError < 3.0 ? 1 : 0;
  }
  std::printf("side ear search: start %.2f px, end %.2f px mean error; closer than the start in "
              "%5.1f %%, below 3 px in %5.1f %%\n",
              startSum / n, earSum / n, 100.0 * closer / n, 100.0 * earGood / n);
  std::printf("side model pinned fit: points 0-51 mean error %.2f px\n", modelSum / n);
  return PrintSideJetFigures(dir, firstSeed, renders);
}
