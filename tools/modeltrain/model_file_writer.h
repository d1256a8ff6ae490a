// Model files as the engine's loaders read them: a stream of 32-bit
// little-endian floats, tables with their first index varying fastest.
#pragma once

#include <cstdint>
#include <vector>

#include "modeltrain/shape_statistics.h"

namespace modeltrain {

class ModelFileWriter {
 public:
  void Put(float value);
  void Put(const std::vector<float>& values);
  void PutCount(size_t count) { Put(static_cast<float>(count)); }
  // Coordinate count, mode count, mean, eigenvalues, eigenvectors.
  void PutShapeSection(const ShapeSectionData& shape);
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// Contours of a model part: rows of 0-based point numbers, open or closed.
struct ContourRow {
  std::vector<int> points;
  bool open = false;
};

// The contour table (r x s, 1-based point numbers, unused slots 0), the
// open flags and the point counts; with point flags (every used slot 1) for
// the parts of a main model file.
void PutContourSection(ModelFileWriter& out, const std::vector<ContourRow>& rows, bool withFlags);
// The same without the two counts and the flags: the row table, the open
// flags and the point counts of a landmark's table set.
void PutContourTables(ModelFileWriter& out, const std::vector<ContourRow>& rows);

// The widest row.
size_t ContourWidth(const std::vector<ContourRow>& rows);

}  // namespace modeltrain
