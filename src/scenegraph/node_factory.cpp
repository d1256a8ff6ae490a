// The node factory: one line per node class that a head file can hold.
// Classes that are not listed ("MSHT", "PMRD" and any unknown tag) make
// createNode return null; the pool reader then skips their records.
#include "scenegraph/animation_curve.h"
#include "scenegraph/appearance.h"
#include "scenegraph/attribute_arrays.h"
#include "scenegraph/bone_weight_array.h"
#include "scenegraph/creation.h"
#include "scenegraph/enhancement.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/grouping_transform.h"
#include "scenegraph/indexed_triangle_mesh.h"
#include "scenegraph/material.h"
#include "scenegraph/membership_weight_array.h"
#include "scenegraph/pixel_texture.h"
#include "scenegraph/node.h"
#include "scenegraph/progressive_mesh.h"
#include "scenegraph/shape.h"
#include "scenegraph/sound.h"
#include "scenegraph/thumbnail.h"
#include "scenegraph/triangle_mesh.h"

namespace {

template <typename T>
QVSG_NODE* Make() {
  return new T;  // PoolObject: null when memory is exhausted
}

struct FactoryEntry {
  uint32_t tag;
  QVSG_NODE* (*make)();
};

template <typename T>
constexpr FactoryEntry Entry() {
  return {T::kTag, &Make<T>};
}

const FactoryEntry kFactory[] = {
    Entry<QVSG_GROUPINGTRANSFORM>(),
    Entry<QVSG_SHAPE>(),
    Entry<QVSG_POINTARRAY>(),
    Entry<QVSG_NORMALARRAY>(),
    Entry<QVSG_TEXTURECOORDARRAY>(),
    Entry<QVSG_BONEWEIGHTARRAY>(),
    Entry<QVSG_MEMBERSHIPWEIGHTARRAY>(),
    Entry<QVSG_FPCOORDS>(),
    Entry<QVSG_APPEARANCE>(),
    Entry<QVSG_MATERIAL>(),
    Entry<QVSG_PIXELTEXTURE>(),
    Entry<QVSG_CREATION>(),
    Entry<QVSG_ENHANCEMENT>(),
    Entry<QVSG_THUMBNAIL>(),
    Entry<QVSG_SOUND>(),
    Entry<QVSG_SCALARANIMATIONCURVE>(),
    Entry<QVSG_VECTOR3ANIMATIONCURVE>(),
    Entry<QVSG_QUATERNIONANIMATIONCURVE>(),
    Entry<QVSG_TRIANGLEMESH>(),
    Entry<QVSG_ITRIMESH>(),
    Entry<QVSG_PROGMESH>(),
};

}  // namespace

QVSG_NODE* QVSG_NODE::createNode(uint32_t typeTag) {
  for (const FactoryEntry& entry : kFactory) {
    if (entry.tag == typeTag) return entry.make();
  }
  return nullptr;
}
