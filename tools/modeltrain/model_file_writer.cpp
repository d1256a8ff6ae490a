/*
 * Serialises numbers, shape statistics and contour tables into one growing byte buffer, everything
 * passing through the single-float Put. No section is tagged or delimited, so the order of the
 * calls is itself the file format. PutContourSection writes the two table sizes and then relies on
 * PutContourTables for the rows, which leaves the sizes out.
 */
#include "modeltrain/model_file_writer.h"

#include <algorithm>
#include <cstring>

namespace modeltrain {

void ModelFileWriter::Put(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  // Shifting the bit pattern puts the low byte first whatever the host's byte order: 1.0f
  // (0x3F800000) becomes 00 00 80 3F.
  for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

void ModelFileWriter::Put(const std::vector<float>& values) {
  for (float v : values) Put(v);
}

void ModelFileWriter::PutShapeSection(const ShapeSectionData& shape) {
  PutCount(shape.mean.size());
  PutCount(shape.eigenvalues.size());
  Put(shape.mean);
  Put(shape.eigenvalues);
  Put(shape.eigenvectors);
}

size_t ContourWidth(const std::vector<ContourRow>& rows) {
  size_t width = 0;
  for (const ContourRow& row : rows) width = std::max(width, row.points.size());
  return width;
}

namespace {

// The r x s table of 1-based point numbers, or of 1 at every used slot.
std::vector<float> ContourTable(const std::vector<ContourRow>& rows, bool flags) {
  const size_t r = rows.size();
  std::vector<float> table(r * ContourWidth(rows), 0.0f);
  for (size_t c = 0; c < r; ++c) {
    for (size_t j = 0; j < rows[c].points.size(); ++j) {
      // With 3 rows, slot 2 of row 1 lands at 1 + 3 * 2 = 7. Adding 1 keeps point 0 distinct from
      // an unused slot's 0.
      table[c + r * j] = flags ? 1.0f : static_cast<float>(rows[c].points[j] + 1);
    }
  }
  return table;
}

}  // namespace

void PutContourTables(ModelFileWriter& out, const std::vector<ContourRow>& rows) {
  out.Put(ContourTable(rows, false));
  for (const ContourRow& row : rows) out.Put(row.open ? 1.0f : 0.0f);
  for (const ContourRow& row : rows) out.PutCount(row.points.size());
}

void PutContourSection(ModelFileWriter& out, const std::vector<ContourRow>& rows, bool withFlags) {
  out.PutCount(rows.size());
  out.PutCount(ContourWidth(rows));
  PutContourTables(out, rows);
  if (withFlags) out.Put(ContourTable(rows, true));
}

}  // namespace modeltrain
