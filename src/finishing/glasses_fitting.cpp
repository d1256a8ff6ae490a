/*
 * Fits the glasses to the head in one pass over the scene graph. FitSpecsToHead first checks
 * groups, points and widths without changing anything, then scales the whole model, reads the
 * points again and hands that one reading to the two side steps and the bridge step. Each step
 * measures a group's offset from a point on the glasses, then puts the group at the same offset
 * from the matching target point. The points in SpecsPoints keep their positions from before the
 * moves, while the points in the graph are rewritten as the parts move.
 */
#include "finishing/glasses_fitting.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "finishing/align_frames.h"
#include "finishing/fp_location_callbacks.h"
#include "finishing/group_world_matrix.h"
#include "finishing/world_space.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/grouping_transform.h"
#include "scenegraph/named_group.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/tag.h"

namespace {

// Widths in world x below this count as zero, which keeps them out of the divisions below.
constexpr double kSmallestWidth = 1e-6;

constexpr uint32_t kHeadSet = MakeTag("SFPH");
constexpr uint32_t kSpecsSet = MakeTag("SFPS");
// Shared by both sets: the head uses the first four, the glasses all eight. Index i belongs to the
// id numbered i + 1, so index 5 is "SP06".
constexpr uint32_t kPointIds[8] = {MakeTag("SP01"), MakeTag("SP02"), MakeTag("SP03"),
                                   MakeTag("SP04"), MakeTag("SP05"), MakeTag("SP06"),
                                   MakeTag("SP07"), MakeTag("SP08")};

// The parts of one side and the indices of its points.
struct SpecsSide {
  uint32_t frontGroups[4];  // nose pad, rim, front lens, back lens
  uint32_t arm;
  int pad;       // glasses pad point (index into S)
  int hinge;     // glasses hinge point
  int armPoint;  // glasses arm point
  int headPad;   // head nose-pad point (index into H)
  int ear;       // head ear point
};

// Values follow the field order of SpecsSide. Each left point index is one above its right
// counterpart: the left pad is s[5], the right pad s[4].
constexpr SpecsSide kLeft = {
    {MakeTag("NPL "), MakeTag("RIML"), MakeTag("LNFL"), MakeTag("LNBL")}, MakeTag("ARML"),
    5, 7, 1, 3, 1};
constexpr SpecsSide kRight = {
    {MakeTag("NPR "), MakeTag("RIMR"), MakeTag("LNFR"), MakeTag("LNBR")}, MakeTag("ARMR"),
    4, 6, 0, 2, 0};

constexpr uint32_t kBridge = MakeTag("BRID");
constexpr uint32_t kModel = MakeTag("SGEO");

QVSG_VECTOR3 Plus(const QVSG_VECTOR3& a, const QVSG_VECTOR3& b) {
  return QVSG_VECTOR3(a.x + b.x, a.y + b.y, a.z + b.z);
}

QVSG_VECTOR3 Minus(const QVSG_VECTOR3& a, const QVSG_VECTOR3& b) {
  return QVSG_VECTOR3(a.x - b.x, a.y - b.y, a.z - b.z);
}

// True when the named group is in the pool and its parents lead to the
// root.
bool HasReachableGroup(QVSG_SCENEGRAPH& graph, uint32_t name) {
  const QVSG_GROUPINGTRANSFORM* group = FindGroup(graph, name);
  while (group != nullptr && group != graph.getRoot()) group = group->getParent();
  // Null here means either that the lookup found nothing or that the parent chain ended before it
  // met the root.
  return group != nullptr;
}

bool HasAllGroups(QVSG_SCENEGRAPH& graph) {
  for (const SpecsSide* side : {&kLeft, &kRight}) {
    for (uint32_t name : side->frontGroups) {
      if (!HasReachableGroup(graph, name)) return false;
    }
    if (!HasReachableGroup(graph, side->arm)) return false;
  }
  return HasReachableGroup(graph, kBridge) && HasReachableGroup(graph, kModel);
}

// The absolute value makes the order of the two points irrelevant.
double WidthInX(const QVSG_VECTOR3& a, const QVSG_VECTOR3& b) {
  return std::fabs(static_cast<double>(a.x) - static_cast<double>(b.x));
}

void FitSpecsSide(QVSG_SCENEGRAPH& graph, const SpecsSide& side, const SpecsHeadPoints& head,
                  const SpecsPoints& specs) {
  const QVSG_VECTOR3& pad = specs.s[side.pad];
  const QVSG_VECTOR3& armPoint = specs.s[side.armPoint];
  const QVSG_VECTOR3& headPad = head.h[side.headPad];
  const QVSG_VECTOR3& ear = head.h[side.ear];

  QVSG_GROUPINGTRANSFORM* front[4];
  QVSG_VECTOR3 frontOffsets[4];
  // An offset depends on where its group stands now, so it has to be taken before that group is
  // moved. It ties the group to the glasses pad, and reusing it at the head pad shifts the group
  // by exactly the distance between the two pads.
  for (int i = 0; i < 4; ++i) {
    front[i] = FindGroup(graph, side.frontGroups[i]);
    GetWorldSpaceOffset(graph, pad, front[i], frontOffsets[i]);
  }
  const QVSG_VECTOR3 padToHinge = Minus(specs.s[side.hinge], pad);
  QVSG_GROUPINGTRANSFORM* arm = FindGroup(graph, side.arm);
  QVSG_VECTOR3 armOffset;
  GetWorldSpaceOffset(graph, armPoint, arm, armOffset);
  const QVSG_VECTOR3 armToHinge = Minus(specs.s[side.hinge], armPoint);

  for (int i = 0; i < 4; ++i) {
    SetWorldSpaceLocationOffset(graph, front[i], headPad, frontOffsets[i]);
  }
  // This shift brings the arm point onto the ear. It must come before the arm's matrix is read for
  // the turn, which pivots on the ear and so leaves that point in place.
  SetWorldSpaceLocationOffset(graph, arm, ear, armOffset);

  // The hinge follows its pad rigidly: with the pad at x 3, the hinge at x 6 and the head pad at x
  // 3.5, the new hinge is at x 6.5.
  const QVSG_VECTOR3 newHinge = Plus(headPad, padToHinge);
  SetFPWorldLocation(graph, kSpecsSet, kPointIds[side.pad], headPad);
  SetFPWorldLocation(graph, kSpecsSet, kPointIds[side.hinge], newHinge);
  SetFPWorldLocation(graph, kSpecsSet, kPointIds[side.armPoint], ear);

  // Turn the arm about the ear point so that its hinge end meets the new
  // hinge; both frames contain the vertical through the ear point.
  const QVSG_VECTOR3 down(ear.x, static_cast<float>(static_cast<double>(ear.y) - 1.0), ear.z);
  // The first three points describe the arm as it lies after the shift, the last three as it
  // should lie. Ear and vertical are the same in both, so only the direction from ear to hinge
  // differs.
  const QVSG_MATRIX4X4 turn = AlignFrames(ear, Plus(ear, armToHinge), down, ear, newHinge, down);
  QVSG_MATRIX4X4 armWorld;
  GetWorldSpaceMatrix(graph, arm, armWorld);
  // The turn stands on the left because it is expressed in world space and has to act after the
  // arm's existing world matrix.
  armWorld.multiply(turn, armWorld);
  SetWorldSpaceMatrix(graph, arm, armWorld);
}

}  // namespace

bool GetSpecsFittingPoints(QVSG_SCENEGRAPH& graph, SpecsHeadPoints& head, SpecsPoints& specs) {
  QVFindFPsLocationCallback locate;
  WalkFromRoot(graph, locate);
  const bool headFound = GetFPsWorldLocation(graph, kHeadSet, 4, kPointIds, head.h);
  // Read even when a head point is missing, so that the clean-up walk runs in every case before
  // the result is decided.
  const bool specsFound = GetFPsWorldLocation(graph, kSpecsSet, 8, kPointIds, specs.s);
  QVFindFPsLocationCleanUpCallback cleanUp;
  WalkFromRoot(graph, cleanUp);
  return headFound && specsFound;
}

void FitSpecsLeft(QVSG_SCENEGRAPH& graph, const SpecsHeadPoints& head, const SpecsPoints& specs) {
  FitSpecsSide(graph, kLeft, head, specs);
}

void FitSpecsRight(QVSG_SCENEGRAPH& graph, const SpecsHeadPoints& head, const SpecsPoints& specs) {
  FitSpecsSide(graph, kRight, head, specs);
}

void FitSpecsBridge(QVSG_SCENEGRAPH& graph, const SpecsHeadPoints& head, const SpecsPoints& specs) {
  // Each bridge end keeps its distance from its pad. With the end at x 1.0, the pad at x 1.2 and
  // the head pad at x 1.5, the new end is at x 1.3.
  const QVSG_VECTOR3 left = Plus(head.h[3], Minus(specs.s[3], specs.s[5]));
  const QVSG_VECTOR3 right = Plus(head.h[2], Minus(specs.s[2], specs.s[4]));
  SetFPWorldLocation(graph, kSpecsSet, kPointIds[3], left);
  SetFPWorldLocation(graph, kSpecsSet, kPointIds[2], right);

  QVSG_GROUPINGTRANSFORM* bridge = FindGroup(graph, kBridge);
  QVSG_VECTOR3 offset;
  GetWorldSpaceOffset(graph, specs.s[3], bridge, offset);
  const double oldWidth = WidthInX(specs.s[2], specs.s[3]);
  const float stretch =
      oldWidth < kSmallestWidth ? 1.0f : static_cast<float>(WidthInX(right, left) / oldWidth);
  QVSG_TRANSFORMATION* transformation = bridge->getTransformation();
  const QVSG_VECTOR3 scale = *transformation->getScale();
  transformation->setScale(scale.x * stretch, scale.y, scale.z);
  // The x offset grows with the bridge, otherwise the left end would miss its target. A width
  // going from 2 to 2.5 gives a stretch of 1.25, and an x offset of 0.8 becomes 1.0.
  SetWorldSpaceLocationOffset(graph, bridge, left,
                              QVSG_VECTOR3(offset.x * stretch, offset.y, offset.z));
}

bool FitSpecsToHead(QVSG_SCENEGRAPH& graph) {
  // The later steps use the groups they look up without testing for null, so this check must come
  // first.
  if (!HasAllGroups(graph)) return false;
  SpecsHeadPoints head;
  SpecsPoints specs;
  if (!GetSpecsFittingPoints(graph, head, specs)) return false;
  const double headWidth = WidthInX(head.h[1], head.h[0]);
  const double hingeWidth = WidthInX(specs.s[7], specs.s[6]);
  if (headWidth < kSmallestWidth || hingeWidth < kSmallestWidth ||
      WidthInX(specs.s[2], specs.s[3]) < kSmallestWidth) {
    return false;
  }
  // Brings the hinges to 95 percent of the ear width: ears 14 apart and hinges 19 apart give 13.3
  // / 19 = 0.7. The same factor on all three axes keeps the proportions of the model.
  const double factor = static_cast<double>(0.95f) * headWidth / hingeWidth;
  QVSG_TRANSFORMATION* transformation = FindGroup(graph, kModel)->getTransformation();
  const QVSG_VECTOR3 scale = *transformation->getScale();
  transformation->setScale(static_cast<float>(scale.x * factor),
                           static_cast<float>(scale.y * factor),
                           static_cast<float>(scale.z * factor));

  // Scaling has moved the glasses points, so offsets measured from the first reading would be
  // wrong.
  GetSpecsFittingPoints(graph, head, specs);
  FitSpecsLeft(graph, head, specs);
  FitSpecsRight(graph, head, specs);
  FitSpecsBridge(graph, head, specs);
  return true;
}
