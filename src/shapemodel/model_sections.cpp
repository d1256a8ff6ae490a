#include "shapemodel/model_sections.h"

#include <cmath>

#include "foundation/error_model.h"
#include "shapemodel/shape_model_search.h"

int32_t UsedModeCount(const float* eigenvalues, int32_t count, float varianceFraction) {
  if (count <= 1) return count;
  float total = 0.0f;
  for (int32_t i = 0; i < count; ++i) total += eigenvalues[i];
  float running = eigenvalues[0];
  for (int32_t i = 1; i < count; ++i) {
    running += eigenvalues[i];
    const float fraction = running / total;
    if (static_cast<double>(fraction) >= static_cast<double>(varianceFraction)) return i + 1;
  }
  return count;
}

void ReadShapeSection(ModelFileReader& reader, ZEPShapeModelSearch& engine) {
  const int32_t coordinates = reader.Count();
  const int32_t modeTotal = reader.Count();
  reader.Require(coordinates > 0 && coordinates % 2 == 0 && modeTotal > 0);
  reader.TableSize(coordinates + modeTotal + int64_t{coordinates} * modeTotal);
  const int32_t n = coordinates / 2;
  engine.coordCount = coordinates;
  reader.ReadVector(engine.meanShape, coordinates);
  engine.meanX.Resize(n, false);
  engine.meanY.Resize(n, false);
  for (int32_t i = 0; i < n; ++i) {
    engine.meanX.data[i] = engine.meanShape.data[i];
    engine.meanY.data[i] = engine.meanShape.data[n + i];
  }
  reader.ReadVector(engine.allEigenvalues, modeTotal);
  float sum = 0.0f;
  for (int32_t k = 0; k < modeTotal; ++k) sum += engine.allEigenvalues.data[k];
  reader.Require(std::isfinite(sum) && sum > 0.0f);
  const int32_t used = UsedModeCount(engine.allEigenvalues.data, modeTotal, engine.varianceFraction);
  for (int32_t k = 0; k < used; ++k) reader.Require(engine.allEigenvalues.data[k] > 0.0f);
  reader.ReadTable(engine.eigenvectorTable, coordinates, modeTotal);
  engine.modeCount = used;
  engine.modes.Resize(coordinates, used, false);
  engine.modesT.Resize(used, coordinates, false);
  engine.eigenvalues.Resize(used, false);
  const float* table = engine.eigenvectorTable.Data();
  for (int32_t k = 0; k < used; ++k) {
    engine.eigenvalues.data[k] = engine.allEigenvalues.data[k];
    for (int32_t i = 0; i < coordinates; ++i) {
      const float v = table[i + int64_t{coordinates} * k];
      engine.modes(i, k) = v;
      engine.modesT(k, i) = v;
    }
  }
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

void ReadContourTables(ModelFileReader& reader, ZEPShapeModelSearch& engine, int32_t r,
                       int32_t s, bool withFlags) {
  engine.contourCount = r;
  engine.contourCapacity = s;
  reader.ReadTable(engine.contourPoints, r, s);
  reader.ReadVector(engine.contourOpen, r);
  reader.ReadVector(engine.contourLengths, r);
  for (int32_t c = 0; c < r; ++c) {
    const float length = engine.contourLengths.data[c];
    reader.Require(length >= 2.0f && length < static_cast<float>(s) + 1.0f);
    engine.contourLengths.data[c] = std::trunc(length);
  }
  if (withFlags) reader.ReadTable(engine.contourPointActive, r, s);
}

void SkipContourSection(ModelFileReader& reader, bool withFlags, int32_t* r, int32_t* s) {
  *r = reader.Count();
  *s = reader.Count();
  reader.SkipTable(*r, *s);
  reader.SkipTable(*r);
  reader.SkipTable(*r);
  if (withFlags) reader.SkipTable(*r, *s);
}

void CheckContourPoints(ModelFileReader& reader, const ZEPShapeModelSearch& engine,
                        int32_t pointCount) {
  const float* table = engine.contourPoints.Data();
  const int32_t r = engine.contourCount;
  for (int32_t c = 0; c < r; ++c) {
    const int32_t length = static_cast<int32_t>(engine.contourLengths.data[c]);
    for (int32_t j = 0; j < length; ++j) {
      const float number = table[c + int64_t{r} * j];
      reader.Require(number >= 1.0f && number < static_cast<float>(pointCount) + 1.0f);
    }
  }
}

bool ProfileLengthFits(int32_t profileKind, int32_t length) {
  if (profileKind < 0 || profileKind > 3) return true;
  const int32_t channels = profileKind == 1 || profileKind == 3 ? 3 : 1;
  if (length < 1 || length % channels != 0) return false;
  return (length / channels) % 2 == 1;
}
