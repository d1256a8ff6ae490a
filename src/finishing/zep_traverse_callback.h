// ZEP_TRAVERSECALLBACK: the base of the pipeline's scene-graph visitors. It
// turns the group walk into typed hooks on the leaves of each group, each
// hook receiving the world matrix of the group that holds the leaf.
//
// Order of the hooks: post-order over groups (the child groups of a group,
// in child order, before the group's own leaves), leaves in leaf order, and
// for one shape: pixel texture, material, appearance, mesh, shape.
//
// The group mask leaves out whole named groups (recognised by their name
// only); a group of any other name, or without a name, is always walked.
// While a named group is walked its flag bit is set in groupFlags, so a
// hook sees the classes of all enclosing named groups. "hgr1" is admitted
// by either kHair1 or kHairHelper and sets the flag kHair1 in both cases.
// The flags are bits, not counts: a nested group of the same class clears
// the bit when it ends.
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"
#include "scenegraph/matrix4x4.h"
#include "scenegraph/traverse_callback.h"

class QVSG_APPEARANCE;
class QVSG_FPCOORDS;
class QVSG_MATERIAL;
class QVSG_PIXELTEXTURE;
class QVSG_PROGMESH;
class QVSG_SCENEGRAPH;
class QVSG_SHAPE;
class QVSG_TRIANGLEMESH;

class ZEP_TRAVERSECALLBACK : public QVSG_TRAVERSECALLBACK, public PoolObject {
 public:
  // Mask bits and flag bits of the named group classes.
  static constexpr int kHeadNew = 0x1;         // "henw"
  static constexpr int kHair1 = 0x2;           // "hgr1"
  static constexpr int kHair2 = 0x4;           // "hgr2"
  static constexpr int kEyelashes = 0x8;       // "eblw", "etlw", "ebrw", "etrw"
  static constexpr int kTeeth = 0x10;          // "thtw", "thbw"
  static constexpr int kLeftEye = 0x20;        // "eylw"
  static constexpr int kRightEye = 0x40;       // "eyrw"
  static constexpr int kGlasses = 0x80;        // "SGEO"
  static constexpr int kHairHelper = 0x100;    // "hgrh"
  static constexpr int kAllGroups = 0x1FF;

  ZEP_TRAVERSECALLBACK() = default;
  // The matrix stack deletes any matrix still on it.
  ~ZEP_TRAVERSECALLBACK() override = default;
  ZEP_TRAVERSECALLBACK(const ZEP_TRAVERSECALLBACK&) = delete;
  ZEP_TRAVERSECALLBACK& operator=(const ZEP_TRAVERSECALLBACK&) = delete;

  // Replaces the whole mask; set it before the walk.
  void SetGroupMask(int mask) { groupMask = mask; }
  int GetGroupMask() const { return groupMask; }
  int GetGroupFlags() const { return groupFlags; }

  // A progress tick (where an interrupt of the job takes effect), then the
  // walk of the graph's root group; a graph without root is not walked.
  void Traverse(QVSG_SCENEGRAPH& graph);

  // True skips a named group whose mask bit is clear (nothing pushed);
  // otherwise sets its flag and pushes the group's world matrix. A group
  // whose matrix cannot be stacked for want of memory is skipped too.
  bool preTraverse(QVSG_GROUPINGTRANSFORM* group) override;
  // Pops the group's world matrix, visits its shapes and feature-point sets
  // with it and clears the group's flag.
  void postTraverse(QVSG_GROUPINGTRANSFORM* group) override;

  // The hooks; the base does nothing.
  virtual void OnShape(const QVSG_MATRIX4X4& world, QVSG_SHAPE* shape);
  virtual void OnAppearance(const QVSG_MATRIX4X4& world, QVSG_APPEARANCE* appearance);
  virtual void OnTriangleMesh(const QVSG_MATRIX4X4& world, QVSG_TRIANGLEMESH* mesh,
                              QVSG_SHAPE* shape);
  virtual void OnProgressiveMesh(const QVSG_MATRIX4X4& world, QVSG_PROGMESH* mesh,
                                 QVSG_SHAPE* shape);
  virtual void OnFeaturePoints(const QVSG_MATRIX4X4& world, QVSG_FPCOORDS* points,
                               QVSG_GROUPINGTRANSFORM* group);
  virtual void OnMaterial(const QVSG_MATRIX4X4& world, QVSG_MATERIAL* material,
                          QVSG_APPEARANCE* appearance);
  virtual void OnPixelTexture(const QVSG_MATRIX4X4& world, QVSG_PIXELTEXTURE* texture,
                              QVSG_APPEARANCE* appearance);

  // The group-name class of a name: its flag bit, or 0 for any other name.
  static int GroupClassOf(uint32_t name);

 protected:
  // Appearance hooks (when the shape has an appearance), the mesh hook by
  // the geometry's type, then OnShape.
  void VisitShape(const QVSG_MATRIX4X4& world, QVSG_SHAPE* shape);
  // OnPixelTexture (a "PXLT" texture), OnMaterial (a material), then
  // OnAppearance.
  void VisitAppearance(const QVSG_MATRIX4X4& world, QVSG_APPEARANCE* appearance);

  QVSG_MATRIXSTACK matrixStack;
  int groupMask = kAllGroups;
  int groupFlags = 0;
};
