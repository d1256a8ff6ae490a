/*
 * Reads, checks or passes over the sections that model files share, leaving the reader just behind
 * each one. The engine variants fill a target struct with pointers to engine members and hand it
 * to the common reading code, so other holders get the same checks. Contour tables are read first
 * and their lengths cut to whole numbers; the point numbers are checked separately, once the
 * caller knows the point count. Each skip function must consume as many values as its reading
 * twin, or every later section would be misread.
 */
#include "shapemodel/model_sections.h"

#include <cmath>

#include "foundation/error_model.h"
#include "shapemodel/shape_model_search.h"

int32_t UsedModeCount(const float* eigenvalues, int32_t count, float varianceFraction) {
  // Returning early keeps eigenvalues[0] from being read when the count is 0.
  if (count <= 1) return count;
  float total = 0.0f;
  for (int32_t i = 0; i < count; ++i) total += eigenvalues[i];
  float running = eigenvalues[0];
  // The test starts at the second mode, so two or more modes give at least 2. For 8, 1, 1 and
  // fraction 0.75 the first alone has 0.8, yet the loop stops at 9/10 and returns 2.
  for (int32_t i = 1; i < count; ++i) {
    running += eigenvalues[i];
    const float fraction = running / total;
    if (static_cast<double>(fraction) >= static_cast<double>(varianceFraction)) return i + 1;
  }
  return count;
}

void ReadShapeSectionInto(ModelFileReader& reader, const ShapeSectionTarget& t) {
  const int32_t coordinates = reader.Count();
  const int32_t modeTotal = reader.Count();
  reader.Require(coordinates > 0 && coordinates % 2 == 0 && modeTotal > 0);
  reader.TableSize(coordinates + modeTotal + int64_t{coordinates} * modeTotal);
  const int32_t n = coordinates / 2;
  *t.coordCount = coordinates;
  reader.ReadVector(*t.meanShape, coordinates);
  t.meanX->Resize(n, false);
  t.meanY->Resize(n, false);
  // The mean shape stores all x values, then all y values: with 152 coordinates n is 76, and point
  // 5 has x at index 5 and y at 81.
  for (int32_t i = 0; i < n; ++i) {
    t.meanX->data[i] = t.meanShape->data[i];
    t.meanY->data[i] = t.meanShape->data[n + i];
  }
  reader.ReadVector(*t.allEigenvalues, modeTotal);
  // A NaN or infinite eigenvalue makes the sum non-finite, so one test covers the whole vector.
  // The positive sum is also the divisor in UsedModeCount.
  float sum = 0.0f;
  for (int32_t k = 0; k < modeTotal; ++k) sum += t.allEigenvalues->data[k];
  reader.Require(std::isfinite(sum) && sum > 0.0f);
  const int32_t used = UsedModeCount(t.allEigenvalues->data, modeTotal, t.varianceFraction);
  // Only the kept eigenvalues must be positive; later ones may be zero or negative while the sum
  // stays positive.
  for (int32_t k = 0; k < used; ++k) reader.Require(t.allEigenvalues->data[k] > 0.0f);
  // The file stores eigenvectors for all modes, so the full table is read even when fewer are
  // kept.
  reader.ReadTable(*t.eigenvectors, coordinates, modeTotal);
  *t.modeCount = used;
  t.modes->Resize(coordinates, used, false);
  t.modesT->Resize(used, coordinates, false);
  t.usedEigenvalues->Resize(used, false);
  const float* table = t.eigenvectors->Data();
  for (int32_t k = 0; k < used; ++k) {
    t.usedEigenvalues->data[k] = t.allEigenvalues->data[k];
    for (int32_t i = 0; i < coordinates; ++i) {
      // Coordinates run fastest: with 152 of them, coordinate 3 of mode 2 is at 3 + 152 * 2 = 307.
      // Both matrices are filled from the same value, so modesT stays the transpose of modes.
      const float v = table[i + int64_t{coordinates} * k];
      (*t.modes)(i, k) = v;
      (*t.modesT)(k, i) = v;
    }
  }
}

void ReadShapeSection(ModelFileReader& reader, ZEPShapeModelSearch& engine) {
  // The fields are matched by position and several neighbours share a type, so a swapped pair
  // would still compile.
  ReadShapeSectionInto(reader, ShapeSectionTarget{engine.varianceFraction, &engine.coordCount,
                                                  &engine.modeCount, &engine.meanShape,
                                                  &engine.meanX, &engine.meanY,
                                                  &engine.allEigenvalues,
                                                  &engine.eigenvectorTable, &engine.modes,
                                                  &engine.modesT, &engine.eigenvalues});
  // The kept modes are already copied into modes and modesT, so the full table shrinks to one
  // element and can't serve as a source afterwards.
  engine.eigenvectorTable.Resize(1, 1, 1, 1, 1, 1);
}

int32_t SkipShapeSection(ModelFileReader& reader) {
  const int32_t coordinates = reader.Count();
  const int32_t modeTotal = reader.Count();
  reader.Require(coordinates > 0 && coordinates % 2 == 0 && modeTotal > 0);
  reader.Skip(reader.TableSize(coordinates + modeTotal + int64_t{coordinates} * modeTotal));
  return coordinates;
}

void ReadContourSection(ModelFileReader& reader, ZEPShapeModelSearch& engine, bool withFlags) {
  const int32_t r = reader.Count();
  const int32_t s = reader.Count();
  ReadContourTables(reader, engine, r, s, withFlags);
}

namespace {

void ReadContourTablesOf(ModelFileReader& reader, const ContourSectionTarget& t, int32_t r,
                         int32_t s) {
  *t.contourCount = r;
  *t.contourWidth = s;
  reader.ReadTable(*t.points, r, s);
  reader.ReadVector(*t.open, r);
  reader.ReadVector(*t.lengths, r);
  for (int32_t c = 0; c < r; ++c) {
    const float length = t.lengths->data[c];
    // The upper bound is s + 1 because the fraction is cut off next: with s = 5, 5.7 passes and
    // becomes 5, while 6 is refused. NaN fails both comparisons.
    reader.Require(length >= 2.0f && length < static_cast<float>(s) + 1.0f);
    t.lengths->data[c] = std::trunc(length);
  }
  if (t.flags != nullptr) reader.ReadTable(*t.flags, r, s);
}

}  // namespace

void ReadContourTables(ModelFileReader& reader, ZEPShapeModelSearch& engine, int32_t r,
                       int32_t s, bool withFlags) {
  ReadContourTablesOf(reader,
                      ContourSectionTarget{&engine.contourCount, &engine.contourCapacity,
                                           &engine.contourPoints, &engine.contourOpen,
                                           &engine.contourLengths,
                                           withFlags ? &engine.contourPointActive : nullptr},
                      r, s);
}

void ReadContourSectionInto(ModelFileReader& reader, const ContourSectionTarget& target) {
  const int32_t r = reader.Count();
  const int32_t s = reader.Count();
  ReadContourTablesOf(reader, target, r, s);
}

void SkipContourSection(ModelFileReader& reader, bool withFlags, int32_t* r, int32_t* s) {
  *r = reader.Count();
  *s = reader.Count();
  reader.SkipTable(*r, *s);
  reader.SkipTable(*r);
  reader.SkipTable(*r);
  if (withFlags) reader.SkipTable(*r, *s);
}

void CheckContourTable(ModelFileReader& reader, const QVFloatArray6D& points, int32_t r,
                       const QVFloatVector& lengths, int32_t pointCount) {
  const float* table = points.Data();
  for (int32_t c = 0; c < r; ++c) {
    const int32_t length = static_cast<int32_t>(lengths.data[c]);
    for (int32_t j = 0; j < length; ++j) {
      // Contours run fastest, so slot j = 2 of contour 1 among 4 is at 1 + 4 * 2 = 9. Slots past a
      // contour's length aren't looked at. The index stays inside the table only if the lengths
      // were already limited to its width.
      const float number = table[c + int64_t{r} * j];
      reader.Require(number >= 1.0f && number < static_cast<float>(pointCount) + 1.0f);
    }
  }
}

void CheckContourPoints(ModelFileReader& reader, const ZEPShapeModelSearch& engine,
                        int32_t pointCount) {
  CheckContourTable(reader, engine.contourPoints, engine.contourCount, engine.contourLengths,
                    pointCount);
}

void ReadPriorSection(ModelFileReader& reader, QVFloatArray6D* maps, QVFloatVector* values) {
  // If either pointer is null, the whole section is passed over; a single target is not filled.
  if (maps != nullptr && values != nullptr) {
    reader.ReadTable(*maps, kPriorMaps, kPriorWidth, kPriorHeight);
    reader.ReadVector(*values, kPriorValues);
  } else {
    reader.SkipTable(kPriorMaps, kPriorWidth, kPriorHeight);
    reader.Skip(kPriorValues);
  }
}

void ReadExtentPair(ModelFileReader& reader, int32_t* first, int32_t* last) {
  *first = reader.Count();
  reader.Skip(2);
  *last = reader.Count();
}

bool ProfileLengthFits(int32_t profileKind, int32_t length) {
  if (profileKind < 0 || profileKind > 3) return true;
  // Kinds 1 and 3 hold three channels: 33 samples give 11 per channel and fit, 30 give 10 and fail
  // because an even count has no middle sample.
  const int32_t channels = profileKind == 1 || profileKind == 3 ? 3 : 1;
  if (length < 1 || length % channels != 0) return false;
  return (length / channels) % 2 == 1;
}
