// The scene-graph record: core record, identifier manager, node pool, pose
// set and root id.
#include "scenegraph/grouping_transform.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/tag.h"

// The order of the parts here must match read, which checks each tag in turn.
int QVSG_SCENEGRAPH::write(QVSG_STREAM& stream) {
  stream.beginBlock(0);
  writeCorePart(stream);
  stream.writeUInt(MakeTag("IDMR"));
  idManager.write(stream);
  stream.writeUInt(MakeTag("POOL"));
  const int code = nodePool.write(stream);
  // A pool failure returns with the block still open, so the record is incomplete.
  if (code != kReadOk) return code;
  stream.writeUInt(MakeTag("PSET"));
  // Runs before the pose set is written, so that the record carries the updated deltas.
  poseSet.updateDeltas();
  poseSet.write(stream);
  stream.writeUInt(MakeTag("ROOT"));
  stream.writeInt(root != nullptr ? static_cast<int32_t>(root->getId()) : 0);
  stream.newLine(0);
  stream.endBlock(0);
  return kReadOk;
}

int QVSG_SCENEGRAPH::read(QVSG_STREAM& stream) {
  stream.beginReadBlock(0);
  int code = readCorePart(stream);
  if (code != kReadOk) return code;
  if (!ReadExpectedTag(stream, MakeTag("IDMR"))) return kReadUnexpectedTag;
  code = idManager.read(stream);
  if (code != kReadOk) return code;
  if (!ReadExpectedTag(stream, MakeTag("POOL"))) return kReadUnexpectedTag;
  code = nodePool.read(stream);
  if (code != kReadOk) return code;
  if (!ReadExpectedTag(stream, MakeTag("PSET"))) return kReadUnexpectedTag;
  code = poseSet.read(stream);
  if (code != kReadOk) return code;
  if (!ReadExpectedTag(stream, MakeTag("ROOT"))) return kReadUnexpectedTag;
  int32_t rootId = 0;
  stream.readInt(&rootId);
  // Tested before rootId is used, because a failed read could leave it 0, which would pass for a
  // graph without a root.
  if (stream.hasFailed()) return kReadUnexpectedTag;
  if (rootId != 0) {
    // The root must be a group of this file.
    QVSG_NODE* node = nodePool.findById(static_cast<uint32_t>(rootId));
    // The type test is what makes the cast below valid; the pool has to be read already for the id
    // to be found.
    if (node == nullptr || node->getType() != QVSG_GROUPINGTRANSFORM::kTag) return kReadUnknownNode;
    setRoot(static_cast<QVSG_GROUPINGTRANSFORM*>(node));
  }
  stream.endReadBlock(0);
  // Checked again, as closing the block can also fail the stream.
  return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
}

void QVSG_SCENEGRAPH::applyFirstPose() {
  // An empty set has no pose name 0 to ask for.
  if (poseSet.getNumPoses() > 0) poseSet.applyPose(this, poseSet.getPoseName(0));
}
