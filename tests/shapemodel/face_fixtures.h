// Appearance tables for the jet matchers and face steps, trained at the true
// shape of a synthetic picture with the engine's own sampler and filter
// bank: model-wide and per-contour example jets, the engine's own example
// profiles and the per-part engines of the face steps.
#pragma once

#include <cstdint>
#include <vector>

#include "shapemodel/search_fixtures.h"

namespace qvzep_test {

// Level-l points and unit tangents of a closed shape.
inline void LevelPointsWithTangents(const std::vector<float>& truth, int32_t level,
                                    QVFloatVector& x, QVFloatVector& y, QVFloatVector& tx,
                                    QVFloatVector& ty) {
  QVFloatVector ax, ay, bx, by;
  LevelPoints(truth, level, true, x, y);
  ContourNormals(x, y, ax, ay, bx, by, tx, ty, 1.0f, 0);
}

// The 8 level-0 jet coefficients at the pixel the matchers round to.
inline void PointJet(ZEPGaborFilterBank& bank, QVPyramid& pyramid, int32_t level, float x,
                     float y) {
  bank.levelCount = 1;
  bank.ComputeJet(*pyramid.GetLevelAsLuminance(level), TruncatePixel(x + 0.5f),
                  TruncatePixel(y + 0.5f));
}

// The true jet of every point of every level: calls out(level, point, bank).
template <typename Out>
void ForEachTrueJet(QVPyramid& pyramid, const std::vector<float>& truth, int32_t levels,
                    Out out) {
  const int32_t n = static_cast<int32_t>(truth.size() / 2);
  ZEPGaborFilterBank bank;
  for (int32_t level = 0; level < levels; ++level) {
    QVFloatVector x, y;
    LevelPoints(truth, level, true, x, y);
    for (int32_t j = 0; j < n; ++j) {
      PointJet(bank, pyramid, level, x.data[j], y.data[j]);
      out(level, j, bank);
    }
  }
}

// Model-wide jets (8, examples, n, 1, levels), every example the true jet.
inline void TrainModelJets(ZEPShapeModelSearch& e, QVPyramid& pyramid,
                           const std::vector<float>& truth, int32_t levels, int32_t examples) {
  const int32_t n = static_cast<int32_t>(truth.size() / 2);
  e.jetTableA.Resize(8, examples, n, 1, levels, 1);
  e.jetTableB.Resize(8, examples, n, 1, levels, 1);
  ForEachTrueJet(pyramid, truth, levels,
                 [&](int32_t level, int32_t j, const ZEPGaborFilterBank& bank) {
                   for (int32_t k = 0; k < examples; ++k) {
                     for (int32_t m = 0; m < 8; ++m) {
                       const int64_t at =
                           m + 8 * (k + int64_t{examples} * (j + int64_t{n} * level));
                       e.jetTableA.Data()[at] = bank.magnitudes[m];
                       e.jetTableB.Data()[at] = bank.phases[m];
                     }
                   }
                 });
}

// Per-contour jets of one closed contour through all points: table 0 of
// extents (8, examples, n, levels).
inline void TrainLandmarkJets(ZEPShapeModelSearch& e, QVPyramid& pyramid,
                              const std::vector<float>& truth, int32_t levels, int32_t examples) {
  const int32_t n = static_cast<int32_t>(truth.size() / 2);
  e.landmarkJetsA.Resize(1);
  e.landmarkJetsB.Resize(1);
  e.landmarkJetsA.Table(0).Resize(8, examples, n, levels, 1, 1);
  e.landmarkJetsB.Table(0).Resize(8, examples, n, levels, 1, 1);
  ForEachTrueJet(pyramid, truth, levels,
                 [&](int32_t level, int32_t j, const ZEPGaborFilterBank& bank) {
                   for (int32_t k = 0; k < examples; ++k) {
                     for (int32_t m = 0; m < 8; ++m) {
                       *e.landmarkJetsA.Element(0, m, k, j, level) = bank.magnitudes[m];
                       *e.landmarkJetsB.Element(0, m, k, j, level) = bank.phases[m];
                     }
                   }
                 });
  e.exampleJetCount = examples;
}

// The normalised grey-derivative example profile (p samples) of every point
// of every level: calls out(level, point, values).
template <typename Out>
void ForEachExampleProfile(QVPyramid& pyramid, const std::vector<float>& truth, int32_t levels,
                           int32_t p, Out out) {
  const int32_t n = static_cast<int32_t>(truth.size() / 2);
  std::vector<float> values(p);
  for (int32_t level = 0; level < levels; ++level) {
    QVFloatVector x, y, tx, ty;
    LevelPointsWithTangents(truth, level, x, y, tx, ty);
    for (int32_t j = 0; j < n; ++j) {
      SamplePointProfile(*pyramid.GetLevel(level), x.data[j], y.data[j], tx.data[j], ty.data[j],
                         2, p, 0, true, values.data());
      out(level, j, values);
    }
  }
}

// The engine's own example profiles in working order (p, examples, n, 1,
// levels), every example the true profile.
inline void TrainOwnExamples(ZEPShapeModelSearch& e, QVPyramid& pyramid,
                             const std::vector<float>& truth, int32_t levels, int32_t p,
                             int32_t examples) {
  const int32_t n = static_cast<int32_t>(truth.size() / 2);
  e.profileExamples.Resize(p, examples, n, 1, levels, 1);
  e.exampleLength = p;
  e.exampleCount = examples;
  ForEachExampleProfile(pyramid, truth, levels, p,
                        [&](int32_t level, int32_t j, const std::vector<float>& v) {
                          for (int32_t k = 0; k < examples; ++k) {
                            for (int32_t i = 0; i < p; ++i) {
                              e.profileExamples.Data()[i + p * (k + examples * (j + n * level))] =
                                  v[i];
                            }
                          }
                        });
}

// Per-part engines in file order (levels, 4 sub-parts, 12 points, p,
// examples) through a part map.
inline void TrainPartEngines(ShapeSearchArrayHolder& parts, QVPyramid& pyramid,
                             const std::vector<float>& truth, int32_t levels, int32_t p,
                             int32_t examples,
                             void (*map)(int32_t, int32_t*, int32_t*, int32_t*)) {
  constexpr int32_t kSubParts = 4;
  constexpr int32_t kPoints = 12;
  for (int32_t part = 0; part < parts.count; ++part) {
    ZEPShapeModelSearch& e = parts.engines[part];
    e.profileExamples.Resize(levels, kSubParts, kPoints, p, examples, 1);
    e.exampleLength = p;
    e.exampleCount = examples;
  }
  ForEachExampleProfile(
      pyramid, truth, levels, p, [&](int32_t level, int32_t j, const std::vector<float>& v) {
        int32_t part = 0, sub = 0, index = 0;
        map(j, &part, &sub, &index);
        ZEPShapeModelSearch& e = parts.engines[part];
        for (int32_t k = 0; k < examples; ++k) {
          for (int32_t i = 0; i < p; ++i) {
            const int64_t at =
                level + levels * (sub + kSubParts * (index + kPoints * (i + int64_t{p} * k)));
            e.profileExamples.Data()[at] = v[i];
          }
        }
      });
}

// The settings of the automatic face analysis before a 74-point search.
inline void SetFace74Settings(ZEPShapeModelSearch& e) {
  e.mahalanobisLimit = 3.0f;
  e.bandHalfWidth = 0;
  e.profileMode = 2;
  e.iterationsPerLevel = 5;
  e.checkIteration = 4;
  e.startLevel = 2;
  e.tangentialRange = 0;
  e.searchHalfWidth = 8.0f;
  e.useJets = 1;
  e.candidateStep = 2;
  e.firstJetLevel = 4;
  e.weightedProjection = 0;
  e.partMaskOff = 1;
}

// What the face analysis changes between two calls of a 74-point step.
inline void UpdateFace74Settings(ZEPShapeModelSearch& e) {
  if (e.level == 1) e.iterationsPerLevel = 4;
  if (e.level == 0) e.iterationsPerLevel = 7;
  if (e.level <= 1) {
    e.partMaskOff = static_cast<uint8_t>(e.level);
    e.candidateStep = 2;
    e.firstJetLevel = 2;
  }
}

}  // namespace qvzep_test
