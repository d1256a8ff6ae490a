// The rows under which the 74-point face's example jets are stored in the
// automatic main model file. The 74-point search reads the jets of each
// contour point by its contour and slot; the face locator reads slots of
// the same rows (landmark records) and requires every record it reads to
// hold at least 11 slots. A row of fewer points continues with its own
// points again, in order, so every slot names the point whose jets it
// holds; the search never reads past a contour's own points.
#pragma once

#include <vector>

#include "modeltrain/model_file_writer.h"

namespace modeltrain {

constexpr int kLocatorRowSlots = 11;

std::vector<ContourRow> LocatorJetRows(const std::vector<ContourRow>& rows);

}  // namespace modeltrain
