// The fixed part maps of the 74- and 98-point face models: landmark index to
// the part, sub-part and index within the sub-part whose per-part engine
// holds the landmark's example profiles.
#include "shapemodel/shape_model_search.h"

namespace {

// One row of a part map: landmarks below `bound` (and at or above the
// previous row's bound) belong to (part, subPart) from `first` on.
struct PartRow {
  int32_t bound;
  int32_t part;
  int32_t subPart;
  int32_t first;
};

constexpr PartRow kMap74[] = {
    {12, 0, 0, 0},  {15, 0, 1, 12}, {18, 0, 2, 15}, {30, 1, 0, 18},
    {33, 1, 1, 30}, {36, 1, 2, 33}, {41, 3, 0, 36}, {46, 3, 1, 41},
    {50, 3, 2, 46}, {54, 3, 3, 50}, {64, 4, 0, 54}, {74, 5, 0, 64},
};

constexpr PartRow kMap98[] = {
    {12, 0, 0, 0},  {15, 0, 1, 12}, {18, 0, 2, 15}, {30, 1, 0, 18}, {33, 1, 1, 30},
    {36, 1, 2, 33}, {48, 2, 0, 36}, {60, 2, 1, 48}, {65, 3, 0, 60}, {70, 3, 1, 65},
    {74, 3, 2, 70}, {78, 3, 3, 74}, {88, 4, 0, 78}, {98, 5, 0, 88},
};

template <size_t N>
void MapPoint(const PartRow (&rows)[N], int32_t landmark, int32_t* part, int32_t* subPart,
              int32_t* index) {
  for (const PartRow& row : rows) {
    if (landmark < row.bound) {
      *part = row.part;
      *subPart = row.subPart;
      *index = landmark - row.first;
      return;
    }
  }
}

}  // namespace

void ZEPShapeModelSearch::MapPoint74(int32_t landmark, int32_t* part, int32_t* subPart,
                                     int32_t* index) {
  MapPoint(kMap74, landmark, part, subPart, index);
}

void ZEPShapeModelSearch::MapPoint98(int32_t landmark, int32_t* part, int32_t* subPart,
                                     int32_t* index) {
  *part = 0;
  *subPart = 0;
  *index = 0;
  MapPoint(kMap98, landmark, part, subPart, index);
}
