/*
 * Runs truth cases over persons, noise levels and poses and prints their averages as fixed-width
 * tables on standard output. RunRow turns each pose into a TruthCase and adds its CaseResult to a
 * Row, which holds plain sums until Row::Mean divides them at print time. The perspective table
 * keeps its own sums, because it needs the width and switches the depth step. The noise seeds
 * start from constants, so tables of different builds can be compared.
 */
#include "recon_section.h"

#include <cmath>
#include <cstdio>

#include "recon_run.h"

namespace recon_eval {
namespace {

// Front yaw, front roll, profile yaw, profile roll (degrees).
const double kPoses[][4] = {{3, 5, -3, -5}, {-3, -5, 3, 5}, {3, -5, 3, -5}, {-3, 5, -3, 5}};
// Standard deviations of the noise in pixels. At 0 the views hold the exact projections before any
// front points are derived, so that row shows the error that remains without measurement noise.
const double kSigmas[] = {0, 1, 2};

// Sums over the successful runs of one table row, except reprojection and s9, which are maxima and
// are printed without Mean.
struct Row {
  int runs = 0, failures = 0;
  double group[kGroupCount] = {}, tri = 0, all = 0, plane = 0;
  double frontAngle = 0, frontScale = 0, frontRoll = 0, rightAngle = 0, rightScale = 0, rightRoll = 0;
  double reprojection = 0, s9 = 0;

  void Add(const CaseResult& r) {
    ++runs;
    // A failed run may have filled only part of its result, so it counts as a run and a failure
    // and adds nothing to the sums.
    if (r.failed) {
      ++failures;
      return;
    }
    for (int g = 0; g < kGroupCount; ++g) group[g] += r.groupRms[g];
    tri += r.triangulatedRms;
    all += r.allRms;
    plane += r.planeRms;
    frontAngle += r.front.angleDegrees;
    // Scale and roll errors carry a sign: without fabs, errors of +2 and -2 in two poses would
    // average to 0 instead of 2.
    frontScale += std::fabs(r.front.scalePercent);
    frontRoll += std::fabs(r.front.rollDegrees);
    rightAngle += r.right.angleDegrees;
    rightScale += std::fabs(r.right.scalePercent);
    rightRoll += std::fabs(r.right.rollDegrees);
    // The invariants should hold in each pose, so the worst one is kept; a mean would dilute a
    // single bad pose.
    reprojection = std::fmax(reprojection, r.frontReprojection);
    s9 = std::fmax(s9, r.s9Offset);
  }
  // Divides by the successful runs: with 4 runs and 1 failure the sum is divided by 3. If all runs
  // failed the result is 0, so a zero has to be read together with the failure count.
  double Mean(double sum) const {
    const int ok = runs - failures;
    return ok > 0 ? sum / ok : 0;
  }
};

// One truth job of a table: the person, the pose (front yaw and roll, then
// the profile's), the guide points' noise and whether a profile is given.
TruthCase PosedCase(PersonShape shape, const double (&pose)[4], double sigma, uint64_t seed,
                    bool withProfile) {
  TruthCase c;
  c.shape = shape;
  c.frontYaw = pose[0];
  c.frontRoll = pose[1];
  c.profileYaw = withProfile ? pose[2] : 0;
  c.profileRoll = withProfile ? pose[3] : 0;
  c.noiseSigma = sigma;
  c.noiseSeed = seed;
  c.withProfile = withProfile;
  return c;
}

// The runs of one row: every pose, each with its own noise seed.
Row RunRow(PersonShape shape, double sigma, uint64_t seed, bool withProfile, bool deriveFront,
           bool asBuilt) {
  Row row;
  for (const auto& pose : kPoses) {
    TruthCase c = PosedCase(shape, pose, sigma, seed, withProfile);
    c.deriveFront = deriveFront;
    c.asBuilt = asBuilt;
    // BuildTruthJob uses the seed for the front and seed + 1 for the profile, so the step must
    // exceed 1 to keep views apart: 1000100 and 1000101 for the first pose, 1000110 and 1000111
    // for the second.
    seed += 10;
    row.Add(RunCase(c));
  }
  return row;
}

const char* ShapeName(PersonShape shape) {
  return shape == PersonShape::kTemplate ? "template" : "deformed";
}

// The rows of both persons at every noise level.
void PrintAccuracyRows(bool deriveFront, bool asBuilt) {
  // The widths here must match those of the row formats below, or the columns drift apart.
  std::printf("%-9s %5s %4s", "person", "sigma", "fail");
  for (int g = 0; g < kGroupCount; ++g) std::printf(" %7s", GroupName(g));
  std::printf(" %7s %7s | %6s %6s %6s | %6s %6s %6s | %8s %8s\n", "triang", "all", "f.ang",
              "f.scl", "f.rol", "r.ang", "r.scl", "r.rol", "reproj", "S9");
  for (const PersonShape shape : {PersonShape::kTemplate, PersonShape::kDeformed}) {
    for (const double sigma : kSigmas) {
      // Every row starts from the same seed, so sigma 2 uses the same random draws as sigma 1,
      // doubled, and rows differ by their settings rather than by luck.
      const Row row = RunRow(shape, sigma, 1000100, true, deriveFront, asBuilt);
      std::printf("%-9s %5.1f %4d", ShapeName(shape), sigma, row.failures);
      // The errors are fractions of the height: 0.0123 prints as 1.23 per cent.
      for (int g = 0; g < kGroupCount; ++g) std::printf(" %7.2f", 100 * row.Mean(row.group[g]));
      std::printf(" %7.2f %7.2f | %6.2f %6.2f %6.2f | %6.2f %6.2f %6.2f | %8.1e %8.1e\n",
                  100 * row.Mean(row.tri), 100 * row.Mean(row.all), row.Mean(row.frontAngle),
                  row.Mean(row.frontScale), row.Mean(row.frontRoll), row.Mean(row.rightAngle),
                  row.Mean(row.rightScale), row.Mean(row.rightRoll), row.reprojection, row.s9);
    }
  }
}

// Pinhole cameras at 60 cm: the reconstruction's width and accuracy on
// photos with their perspective, without and with the depth step.
void PrintPerspectiveRows() {
  std::printf("%-9s %-7s %10s %7s %7s\n", "person", "views", "depth step", "width", "all");
  for (const PersonShape shape : {PersonShape::kTemplate, PersonShape::kDeformed}) {
    for (const bool withProfile : {true, false}) {
      for (const bool depthStep : {false, true}) {
        double width = 0, all = 0;
        int ok = 0;
        // Restarts for each line, so the lines with the depth step off and on see the same noise
        // and differ by that step alone.
        uint64_t seed = 1000600;
        for (const auto& pose : kPoses) {
          TruthCase c = PosedCase(shape, pose, 1, seed, withProfile);
          c.perspective = true;
          c.depthStep = depthStep;
          seed += 10;
          const CaseResult r = RunCase(c);
          // A failed pose leaves the mean to the others; if none is left, both columns print 0.
          if (r.failed) continue;
          // Kept signed, unlike the camera errors: the direction matters here, and a mean of -0.1
          // prints as -10.00%.
          width += r.widthStretch;
          all += withProfile ? r.allRms : r.planeRms;
          ++ok;
        }
        std::printf("%-9s %-7s %10s %+6.2f%% %7.2f\n", ShapeName(shape), withProfile ? "both" : "front",
                    depthStep ? "on" : "off", ok > 0 ? 100 * width / ok : 0.0,
                    ok > 0 ? 100 * all / ok : 0.0);
      }
    }
  }
}

}  // namespace

// Prints the tables one after another, each under its own heading. The pose count in the first
// line follows kPoses, but the angles named there are plain text and must be changed along with
// the array.
void PrintReconstructionTable() {
  std::printf("RMS in %% of the FT-FB height after a 7-parameter similarity alignment, mean of %d "
              "camera poses (roll +-5, yaw +-3 deg); camera errors: mean |angle| (deg), "
              "|scale| (%%), |roll| (deg); invariants: largest offset (px)\n",
              static_cast<int>(sizeof(kPoses) / sizeof(kPoses[0])));
  // The arguments are deriveFront and asBuilt. Each of the three calls changes one of them from
  // the call before, so neighbouring tables isolate one effect.
  PrintAccuracyRows(false, false);
  std::printf("\nThe same with the front's eye, mouth, nose and S8 points derived from the contours "
              "as the front analysis writes them\n");
  PrintAccuracyRows(true, false);
  std::printf("\nThe same on the heads as the synthetic head builder places their points (FB-S8 "
              "leaning 13 degrees, CHPT in front of that line, jaw points out of the jaw curve's "
              "order), front points derived\n");
  PrintAccuracyRows(true, true);
  std::printf("\nPinhole cameras at 60 cm (the tables above: scaled orthographic, depth step off): "
              "width against the truth (%%, after the similarity) and RMS in %% of the FT-FB height "
              "(x/y for front-only jobs), sigma 1, mean of the poses\n");
  PrintPerspectiveRows();
  std::printf("\nFront-only jobs: x/y RMS in %% of the FT-FB height (depth is the template's)\n");
  std::printf("%-9s %5s %4s %7s %6s %6s %6s\n", "person", "sigma", "fail", "x/y", "f.ang", "f.scl",
              "f.rol");
  for (const PersonShape shape : {PersonShape::kTemplate, PersonShape::kDeformed}) {
    for (const double sigma : kSigmas) {
      // Without a profile the right camera's errors stay at their defaults, so this table prints
      // only the front camera and the x/y error. Its seeds, from 1000500, do not overlap those of
      // the other tables.
      const Row row = RunRow(shape, sigma, 1000500, false, false, false);
      std::printf("%-9s %5.1f %4d %7.2f %6.2f %6.2f %6.2f\n", ShapeName(shape), sigma, row.failures,
                  100 * row.Mean(row.plane), row.Mean(row.frontAngle), row.Mean(row.frontScale),
                  row.Mean(row.frontRoll));
    }
  }
}

}  // namespace recon_eval
