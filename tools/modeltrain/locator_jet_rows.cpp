/*
 * Fills short contour rows cyclically from their own points up to kLocatorRowSlots; empty rows
 * stay empty and longer rows are unchanged.
 */
#include "modeltrain/locator_jet_rows.h"

namespace modeltrain {

std::vector<ContourRow> LocatorJetRows(const std::vector<ContourRow>& rows) {
  std::vector<ContourRow> out = rows;
  for (ContourRow& row : out) {
    const size_t n = row.points.size();
    for (size_t j = n; n > 0 && j < static_cast<size_t>(kLocatorRowSlots); ++j) {
      row.points.push_back(row.points[j % n]);
    }
  }
  return out;
}

}  // namespace modeltrain
