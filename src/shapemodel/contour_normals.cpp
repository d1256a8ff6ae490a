/*
 * Works out, in two passes over one contour, the directions along which its points are searched.
 * The first pass finds a unit normal per segment and fills the gaps left by degenerate segments,
 * so that the second can average neighbours without testing them. The second carries its last
 * usable normal forward to points where the average vanishes. Nothing is kept between calls.
 */
#include "shapemodel/contour_normals.h"

#include <cmath>
#include <initializer_list>

#include "foundation/error_model.h"
#include "foundation/pool_buffer.h"

namespace {

struct Vec2 {
  float x;
  float y;
};

}  // namespace

int32_t ContourNormals(const QVFloatVector& px, const QVFloatVector& py, QVFloatVector& endAX,
                       QVFloatVector& endAY, QVFloatVector& endBX, QVFloatVector& endBY,
                       QVFloatVector& tangentX, QVFloatVector& tangentY, float reach,
                       int32_t open) {
  const int32_t c = px.count;
  for (QVFloatVector* v : {&endAX, &endAY, &endBX, &endBY, &tangentX, &tangentY}) {
    v->Resize(c, false);
  }
  if (c == 0) return 0;
  // Segment k runs from point k to point k + 1 (the last one back to point 0
  // on a closed contour).
  const int32_t segments = open != 0 ? c - 1 : c;
  const size_t segmentCount = segments > 0 ? static_cast<size_t>(segments) : 0;
  PoolBuffer<Vec2> normal(segmentCount);
  PoolBuffer<uint8_t> proper(segmentCount);
  if (!normal.Valid() || !proper.Valid()) RaiseError(ZEP_ERR_NO_MEMORY);
  for (size_t k = 0; k < segmentCount; ++k) proper[k] = 0;
  int32_t firstProper = -1;
  for (int32_t k = 0; k < segments; ++k) {
    const int32_t next = (k + 1) % c;
    const float dx = px.data[next] - px.data[k];
    const float dy = py.data[next] - py.data[k];
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length > 0.0f && std::isfinite(length)) {
      // From (0, 0) to (2, 0) the normal is (0, 1), and the tangent derived below is (1, 0), the
      // direction of travel.
      normal[k] = {-dy / length, dx / length};
      proper[k] = 1;
      if (firstProper < 0) firstProper = k;
    }
  }
  if (firstProper >= 0) {
    // Starting from the first proper normal covers the degenerate segments that precede it.
    Vec2 last = normal[firstProper];
    for (int32_t k = 0; k < segments; ++k) {
      if (proper[k] != 0) last = normal[k];
      else normal[k] = last;
    }
  }
  Vec2 previous = {1.0f, 0.0f};
  for (int32_t i = 0; i < c; ++i) {
    Vec2 sum = {0.0f, 0.0f};
    if (firstProper >= 0) {
      const bool hasIn = open == 0 || i > 0;
      const bool hasOut = open == 0 || i < c - 1;
      // On a closed contour, point 0 is entered by the closing segment. On an open one this index
      // is not used for point 0, because hasIn is false.
      const int32_t in = i > 0 ? i - 1 : segments - 1;
      int32_t parts = 0;
      if (hasIn) {
        sum.x += normal[in].x;
        sum.y += normal[in].y;
        ++parts;
      }
      if (hasOut) {
        sum.x += normal[i].x;
        sum.y += normal[i].y;
        ++parts;
      }
      if (parts == 2) {
        sum.x /= 2.0f;
        sum.y /= 2.0f;
      }
    }
    const float length = std::sqrt(sum.x * sum.x + sum.y * sum.y);
    Vec2 n = previous;
    // Opposite normals sum to zero; dividing by that length would spread NaN into the end points.
    if (length > 0.0f && std::isfinite(length)) n = {sum.x / length, sum.y / length};
    previous = n;
    endAX.data[i] = px.data[i] + reach * n.x;
    endAY.data[i] = py.data[i] + reach * n.y;
    endBX.data[i] = px.data[i] - reach * n.x;
    endBY.data[i] = py.data[i] - reach * n.y;
    tangentX.data[i] = n.y;
    tangentY.data[i] = -n.x;
  }
  return c;
}
