// A leaf that pairs a geometry node (triangle mesh, indexed triangle mesh or
// progressive mesh) with an appearance node. Class tag "SHPE".
//
// Shape record (60 bytes): beginBlock, the leaf header (36 bytes), newLine,
// "GEOM", the geometry's id, newLine, "APPE", the appearance's id, newLine,
// "BONE", 0, endBlock; ids are 0 for none.
#pragma once

#include <cstdint>

#include "scenegraph/leaf.h"

class QVSG_SHAPE : public QVSG_LEAF {
 public:
  static constexpr uint32_t kTag = MakeTag("SHPE");

  QVSG_SHAPE();
  // Releases geometry and appearance.
  ~QVSG_SHAPE() override;

  uint32_t getType() const override { return kTag; }

  // Each releases the old node, stores the new one (null allowed) and
  // references it.
  void setGeometry(QVSG_NODE* node);
  QVSG_NODE* getGeometry() const { return geometry; }
  void setAppearance(QVSG_NODE* node);
  QVSG_NODE* getAppearance() const { return appearance; }

  int write(QVSG_STREAM& stream) override;
  // 3 on a wrong tag, the leaf header's code, 4 for an id that names no node
  // of the pool or a node of the wrong class (geometry: "TRIM", "ITRM",
  // "PROG"; appearance: "APPE"). An id of 0 leaves the field as it is; the
  // "BONE" word is ignored.
  int read(QVSG_STREAM& stream) override;
  // The node part; then, when the source has geometry, a clone of it, and
  // when it also has an appearance, a clone of that (nothing is cloned for a
  // source without geometry).
  void copyForeignNode(const QVSG_NODE* source) override;

  // The classes a shape takes as geometry.
  static bool isGeometryNode(const QVSG_NODE& node);

 private:
  QVSG_NODE* geometry = nullptr;    // referenced
  QVSG_NODE* appearance = nullptr;  // referenced
};
