// ZEPHeadRegionMap: sorts a world-space point of the head into the texture
// region whose photo paints it, and tells the height band below the nose it
// lies in. Built once per appearance stage from the boundary curves "FMSK",
// "CMSK" and "SMSK" of the head's "MOFP" set and from the bounding box of
// the head, teeth and eye meshes (QV_BOXCB).
//
// Regions: 0 front, 6 and 4 the front's transition zones toward the right
// and the left profile, 5 and 3 the outer transition zones, 2 the right
// side (x <= 0) and 1 the left side (x > 0). Regions 0, 4 and 6 are painted
// from the front photo, 1 and 3 from the left profile, 2 and 5 from the
// right profile.
//
// The record is large; its owner allocates it on the heap.
#pragma once

#include <cstdint>

#include "finishing/zep_traverse_callback.h"
#include "foundation/small_block_pool.h"
#include "scenegraph/bbox.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/progressive_mesh.h"

class QVSG_SCENEGRAPH;
class QVSG_SPLINE;

class ZEPHeadRegionMap : public PoolObject {
 public:
  static constexpr int kSlices = 512;
  static constexpr int kTableSize = 2048;
  // Below this depth (model units) a point belongs to a side.
  static constexpr float kFrontDepth = 6.2f;
  static constexpr uint8_t kUpperBand = 255;  // between DN45 and DN35
  static constexpr uint8_t kLowerBand = 128;  // at or below DN45
  // The groups whose meshes make the head box: "henw", teeth, both eyes.
  static constexpr int kHeadNewTeethEyes = 0x71;

  struct TableEntry {
    float x;
    float z;
  };

  ZEPHeadRegionMap();
  virtual ~ZEPHeadRegionMap() = default;
  ZEPHeadRegionMap(const ZEPHeadRegionMap&) = delete;
  ZEPHeadRegionMap& operator=(const ZEPHeadRegionMap&) = delete;

  // Fills the map from the graph. Raises ZEP_ERR_DEGENERATE when the head
  // box is empty or flat in y, when "MOFP", its points "DN35" or "DN45" or
  // one of the three curves is missing, or a curve has fewer than 3 points.
  void Build(QVSG_SCENEGRAPH& graph);

  // The region code 0 .. 6 of a world position. The normal and the mesh tag
  // are not used. band is written only at or below DN35: 255 above DN45,
  // 128 at or below it.
  int Classify(float x, float y, float z, float nx, float ny, float nz, uint32_t meshTag,
               uint8_t* band) const;

  // The height slice of y: 0 at the top of the box, clamped to 0 .. 512.
  int SliceOf(float y) const;

  // Box and band heights as Build sets them (for tests and for hand-made
  // maps).
  void SetBox(const QVSG_BBOX& box) { headBox = box; }
  const QVSG_BBOX& Box() const { return headBox; }
  void SetBands(float upper, float lower) {
    upperBandHeight = upper;
    lowerBandHeight = lower;
  }
  // Writes the curve's two halves into tables 2 k and 2 k + 1 (k = 1 .. 3),
  // with the open-curve continuation; false for fewer than 3 points.
  bool WriteCurve(const QVSG_SPLINE& curve, int evenTable);
  const TableEntry& Entry(int table, int slice) const { return tables[table - 2][slice]; }

 private:
  struct Point3 {
    float x, y, z;
  };
  void WriteSegment(TableEntry* table, const Point3& p, const Point3& q);

  QVSG_BBOX headBox;
  TableEntry tables[6][kTableSize];  // T2 .. T7
  QVSG_FPCOORDS featurePoints;
  float upperBandHeight = 0.0f;
  float lowerBandHeight = 0.0f;
};

// Extends a box by every vertex of the visited meshes, in world space.
class QV_BOXCB : public ZEP_TRAVERSECALLBACK {
 public:
  QV_BOXCB() = default;
  void OnTriangleMesh(const QVSG_MATRIX4X4& world, QVSG_TRIANGLEMESH* mesh,
                      QVSG_SHAPE* shape) override;
  void OnProgressiveMesh(const QVSG_MATRIX4X4& world, QVSG_PROGMESH* mesh,
                         QVSG_SHAPE* shape) override;

  QVSG_BBOX box;
};

// Extends a box by each vertex (transformed by the world matrix) and
// returns the vertex unchanged: every level of a progressive mesh counts.
class QV_BOXCB_VERTEXFN : public QVSG_PROGMESH::QVSG_VERTEX_FUNCTION, public PoolObject {
 public:
  QV_BOXCB_VERTEXFN(QVSG_BBOX& box, const QVSG_MATRIX4X4& world) : box_(box), world_(world) {}
  QVSG_VERTEX* apply(QVSG_VERTEX* out, const QVSG_VERTEX& in) override;

 private:
  QVSG_BBOX& box_;
  const QVSG_MATRIX4X4& world_;
};
