/*
 * Divides the head into photo regions by height slice. Build measures the head box, reads the two
 * band heights and turns three boundary curves into tables that hold a left and a right x for each
 * slice. Classify then needs just one slice lookup and a few comparisons per point. The box has to
 * be in place before any curve is written or any point classified, because SliceOf measures
 * heights against it.
 */
#include "finishing/head_region_map.h"

#include <cmath>
#include <cstring>

#include "foundation/error_model.h"
#include "scenegraph/mesh_elements.h"
#include "scenegraph/node_pool.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/spline.h"
#include "scenegraph/tag.h"
#include "scenegraph/triangle_mesh.h"

namespace {

constexpr uint32_t kFeatureSet = MakeTag("MOFP");
constexpr uint32_t kUpperPoint = MakeTag("DN35");
constexpr uint32_t kLowerPoint = MakeTag("DN45");
constexpr uint32_t kCurves[3] = {MakeTag("FMSK"), MakeTag("CMSK"), MakeTag("SMSK")};
// The height that sends a boundary straight down to the last slice.
constexpr float kDropHeight = -9999.0f;

void ExtendByVertex(QVSG_BBOX& box, const QVSG_MATRIX4X4& world, const QVSG_VERTEX& v) {
  // With w = 1 the matrix's translation applies to the vertex as well.
  const float in[4] = {v.x, v.y, v.z, 1.0f};
  float out[4];
  world.transform(in, out);
  box.extend(out[0], out[1], out[2]);
}

}  // namespace

ZEPHeadRegionMap::ZEPHeadRegionMap() { std::memset(tables, 0, sizeof(tables)); }

int ZEPHeadRegionMap::SliceOf(float y) const {
  const float range = headBox.ymax - headBox.ymin;
  // The top of the box gives 0.5 and so slice 0, the middle 255.5 + 0.5 = slice 256, and the
  // bottom 511.5 and so slice 511. Slice 512 takes heights below the box. The range must not be
  // zero, which Build checks.
  const float s = static_cast<float>(kSlices - 1) * (headBox.ymax - y) / range + 0.5f;
  // Clamped before the conversion, so that far heights and NaN stay defined.
  if (!(s > 0.0f)) return 0;
  if (s >= static_cast<float>(kSlices)) return kSlices;
  return static_cast<int>(s);
}

void ZEPHeadRegionMap::WriteSegment(TableEntry* table, const Point3& p, const Point3& q) {
  const int sp = SliceOf(p.y);
  const int sq = SliceOf(q.y);
  float dx = 0.0f;
  float dz = 0.0f;
  // Slices grow downward, so a segment that climbs has sq < sp and writes nothing. One that stays
  // within a slice keeps zero steps and stores p itself. From slice 10 at x = 0 to slice 14 at x =
  // 2, dx is 0.5 and the entries are 0, 0.5, 1, 1.5 and 2.
  if (static_cast<float>(sq - sp) >= 0.0001f) {
    dx = (q.x - p.x) / static_cast<float>(sq - sp);
    dz = (q.z - p.z) / static_cast<float>(sq - sp);
  }
  for (int s = sp; s <= sq; ++s) {
    table[s].x = p.x + static_cast<float>(s - sp) * dx;
    table[s].z = p.z + static_cast<float>(s - sp) * dz;
  }
}

bool ZEPHeadRegionMap::WriteCurve(const QVSG_SPLINE& curve, int evenTable) {
  const int32_t m = curve.getCount();
  if (m < 3 || evenTable < 2 || evenTable > 6) return false;
  TableEntry* even = tables[evenTable - 2];
  TableEntry* odd = tables[evenTable - 1];
  auto point = [&curve](int32_t i) {
    QVSG_SPLINEPOINT sp{};
    curve.getPoint(i, &sp);
    return Point3{sp.x, sp.y, sp.z};
  };
  // With m = 7, half is 3: points 0 to 2 go to the even table, points 6, 5 and 4 to the odd one,
  // and point 3 to neither. Both halves are thus walked from the curve's ends toward its middle.
  const int32_t half = m / 2;
  // First half: 0 .. half - 1 and the drop below its last point.
  for (int32_t i = 0; i + 1 <= half - 1; ++i) WriteSegment(even, point(i), point(i + 1));
  {
    const Point3 last = point(half - 1);
    // Equal x and z at both ends make a constant run down to slice 512, so the slices under the
    // curve have a boundary too.
    WriteSegment(even, last, Point3{last.x, kDropHeight, last.z});
  }
  // Second half: m - 1 down to half + 1 (the first segment a single slice).
  WriteSegment(odd, point(m - 1), point(m - 1));
  for (int32_t i = m - 1; i - 1 >= half + 1; --i) WriteSegment(odd, point(i), point(i - 1));
  {
    const Point3 last = point(half + 1);
    WriteSegment(odd, last, Point3{last.x, kDropHeight, last.z});
  }
  // An open curve continues straight up to the top of the head.
  QVSG_SPLINEPOINT first{};
  QVSG_SPLINEPOINT lastPoint{};
  curve.getPoint(0, &first);
  curve.getPoint(m - 1, &lastPoint);
  if (first.x != lastPoint.x || first.y != lastPoint.y || first.z != lastPoint.z ||
      first.w != lastPoint.w) {
    // Runs after the segments are written, since it spreads their result upward: for a first point
    // in slice 40, entry 41 is copied to 40, then to 39 and so on to 0.
    for (int s = SliceOf(first.y); s >= 0; --s) even[s] = even[s + 1];
    for (int s = SliceOf(lastPoint.y); s >= 0; --s) odd[s] = odd[s + 1];
  }
  return true;
}

void ZEPHeadRegionMap::Build(QVSG_SCENEGRAPH& graph) {
  QV_BOXCB boxCallback;
  boxCallback.SetGroupMask(kHeadNewTeethEyes);
  boxCallback.Traverse(graph);
  headBox = boxCallback.box;
  // The negated comparison also catches a NaN height, which a plain <= 0 test would let through to
  // the division in SliceOf.
  if (headBox.isEmpty() || !(headBox.ymax - headBox.ymin > 0.0f) ||
      !std::isfinite(headBox.ymax - headBox.ymin)) {
    RaiseError(ZEP_ERR_DEGENERATE);
  }

  const auto* set = static_cast<const QVSG_FPCOORDS*>(
      graph.getNodePool().findNode(QVSG_FPCOORDS::kTag, kFeatureSet));
  if (set == nullptr) RaiseError(ZEP_ERR_DEGENERATE);
  featurePoints.copy(*set);
  float x, y, z, w;
  if (!featurePoints.getPoint(kUpperPoint, &x, &upperBandHeight, &z, &w) ||
      !featurePoints.getPoint(kLowerPoint, &x, &lowerBandHeight, &z, &w)) {
    RaiseError(ZEP_ERR_DEGENERATE);
  }
  (void)y;
  for (int k = 0; k < 3; ++k) {
    const QVSG_SPLINE* curve = featurePoints.getCurve(kCurves[k]);
    // FMSK fills tables 2 and 3, CMSK 4 and 5, and SMSK 6 and 7, the order in which Classify nests
    // them.
    if (curve == nullptr || !WriteCurve(*curve, 2 + 2 * k)) RaiseError(ZEP_ERR_DEGENERATE);
  }
}

int ZEPHeadRegionMap::Classify(float x, float y, float z, float, float, float, uint32_t,
                               uint8_t* band) const {
  if (band != nullptr) {
    if (lowerBandHeight < y && y <= upperBandHeight) {
      *band = kUpperBand;
    } else if (y <= lowerBandHeight) {
      *band = kLowerBand;
    }
  }
  const int s = SliceOf(y);
  if (z >= kFrontDepth) {
    const float t2 = tables[0][s].x, t3 = tables[1][s].x;
    const float t4 = tables[2][s].x, t5 = tables[3][s].x;
    const float t6 = tables[4][s].x, t7 = tables[5][s].x;
    // The intervals are tested from the innermost outward. With boundaries -8, -6, -4, 4, 6 and 8,
    // x = 0 is region 0, x = -5 region 6, x = 5 region 4, x = -7 region 5 and x = 7 region 3. An x
    // beyond all of them falls through to the side test, as does a point behind the front depth.
    if (t6 <= x && x <= t7) return 0;
    if (t4 <= x && x < t6) return 6;
    if (t7 < x && x <= t5) return 4;
    if (t2 <= x && x < t4) return 5;
    if (t5 < x && x <= t3) return 3;
  }
  return x <= 0.0f ? 2 : 1;
}

void QV_BOXCB::OnTriangleMesh(const QVSG_MATRIX4X4& world, QVSG_TRIANGLEMESH* mesh, QVSG_SHAPE*) {
  const QVSG_VERTEX* v = mesh->vertices.getData();
  const int32_t n = mesh->vertices.getNumVertices();
  for (int32_t i = 0; i < n && v != nullptr; ++i) ExtendByVertex(box, world, v[i]);
}

void QV_BOXCB::OnProgressiveMesh(const QVSG_MATRIX4X4& world, QVSG_PROGMESH* mesh, QVSG_SHAPE*) {
  QV_BOXCB_VERTEXFN function(box, world);
  mesh->applyVertexFunction(function);
}

QVSG_VERTEX* QV_BOXCB_VERTEXFN::apply(QVSG_VERTEX* out, const QVSG_VERTEX& in) {
  ExtendByVertex(box_, world_, in);
  *out = in;
  return out;
}
