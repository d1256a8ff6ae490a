/*
 * Keeps a table of transformations, poses by targets, and moves it between the groups of a scene
 * graph, a stream and other sets. Index j stands for the same target in targetNames and in both
 * arrays of a pose. The counts are set first and allocate then builds the storage from them; copy
 * and read do both themselves. Deltas are derived data: storePose, copy, write and read recompute
 * them, but code that changes a pose's transforms directly must call updateDeltas itself.
 */
#include "scenegraph/bone_pose_set.h"

#include <cstring>

#include "scenegraph/grouping_transform.h"
#include "scenegraph/node_pool.h"
#include "scenegraph/scene_graph.h"

namespace {

// Two null-filled arrays of n transformation pointers.
bool NewEntryArrays(int32_t n, QVSG_TRANSFORMATION**& a, QVSG_TRANSFORMATION**& b) {
  a = PoolNewArray<QVSG_TRANSFORMATION*>(static_cast<size_t>(n));
  b = PoolNewArray<QVSG_TRANSFORMATION*>(static_cast<size_t>(n));
  // One allocation may succeed and the other fail; both are released, so the caller gets two
  // arrays or none.
  if (a == nullptr || b == nullptr) {
    PoolDeleteArray(a);
    PoolDeleteArray(b);
    a = b = nullptr;
    return false;
  }
  // The null fill matters because clear deletes every entry and other methods take null to mean
  // that there is no transformation.
  std::memset(a, 0, sizeof(QVSG_TRANSFORMATION*) * static_cast<size_t>(n));
  std::memset(b, 0, sizeof(QVSG_TRANSFORMATION*) * static_cast<size_t>(n));
  return true;
}

// A new transformation, a copy of source (identity for null).
QVSG_TRANSFORMATION* NewCopy(const QVSG_TRANSFORMATION* source) {
  // A null result means that the allocation failed, not that source was null.
  QVSG_TRANSFORMATION* t = new QVSG_TRANSFORMATION;
  if (t != nullptr && source != nullptr) t->copy(*source);
  return t;
}

QVSG_GROUPINGTRANSFORM* FindTargetGroup(QVSG_SCENEGRAPH* graph, uint32_t name) {
  QVSG_NODE* node = graph->getNodePool().findNode(QVSG_GROUPINGTRANSFORM::kTag, name);
  // The cast relies on findNode returning only nodes of the type asked for; null, for a name
  // without a group, passes through.
  return static_cast<QVSG_GROUPINGTRANSFORM*>(node);
}

}  // namespace

// --- One pose -----------------------------------------------------------------

QVSG_POSE::~QVSG_POSE() { clear(); }

void QVSG_POSE::clear() {
  for (int32_t j = 0; j < numTargets; ++j) {
    delete transforms[j];
    delete deltas[j];
  }
  PoolDeleteArray(transforms);
  PoolDeleteArray(deltas);
  transforms = deltas = nullptr;
  numTargets = 0;
}

bool QVSG_POSE::allocate(int32_t n) {
  clear();
  if (n <= 0) return true;
  if (!NewEntryArrays(n, transforms, deltas)) return false;
  // Set only once both arrays exist, so the loop in clear never indexes a null array.
  numTargets = n;
  return true;
}

void QVSG_POSE::assign(const QVSG_POSE& other) {
  if (&other == this) return;
  clear();
  name = other.name;
  // When this fails the pose keeps the new name but has no targets.
  if (!allocate(other.numTargets)) return;
  for (int32_t j = 0; j < numTargets; ++j) {
    transforms[j] = NewCopy(other.transforms[j]);
    deltas[j] = NewCopy(other.deltas[j]);
  }
}

// --- The set ------------------------------------------------------------------

QVSG_BONEPOSE_SET::~QVSG_BONEPOSE_SET() { clear(); }

// Deleting the poses runs their destructors, which free the transformations. The counts must
// survive here, because allocate calls this first and then sizes the new storage from them.
void QVSG_BONEPOSE_SET::clear() {
  PoolDeleteArray(targetNames);
  targetNames = nullptr;
  delete[] poses;
  poses = nullptr;
}

bool QVSG_BONEPOSE_SET::allocate() {
  clear();
  bool ok = true;
  if (numTargets > 0) {
    targetNames = PoolNewArray<uint32_t>(static_cast<size_t>(numTargets));
    ok = targetNames != nullptr;
    if (ok) std::memset(targetNames, 0, sizeof(uint32_t) * static_cast<size_t>(numTargets));
  }
  if (ok && numPoses > 0) {
    poses = PoolNewObjects<QVSG_POSE>(static_cast<size_t>(numPoses));
    ok = poses != nullptr;
    // Stops at the first pose that fails; the clear below then also frees the poses already
    // allocated.
    for (int32_t i = 0; ok && i < numPoses; ++i) ok = poses[i].allocate(numTargets);
  }
  if (!ok) {
    clear();
    numTargets = numPoses = 0;
  }
  // A negative count is treated as none and does not make the call fail.
  if (numTargets < 0) numTargets = 0;
  if (numPoses < 0) numPoses = 0;
  return ok;
}

uint32_t QVSG_BONEPOSE_SET::getPoseName(int32_t index) const {
  const QVSG_POSE* pose = getPose(index);
  return pose != nullptr ? pose->name : 0;
}

QVSG_POSE* QVSG_BONEPOSE_SET::getPose(int32_t index) const {
  return poses != nullptr && index >= 0 && index < numPoses ? &poses[index] : nullptr;
}

uint32_t QVSG_BONEPOSE_SET::getTargetName(int32_t index) const {
  return targetNames != nullptr && index >= 0 && index < numTargets ? targetNames[index] : 0;
}

void QVSG_BONEPOSE_SET::setTargetName(int32_t index, uint32_t name) {
  if (targetNames != nullptr && index >= 0 && index < numTargets) targetNames[index] = name;
}

// Names are not required to be unique. Right after allocate every name is 0, so a search for 0
// finds target 0.
int32_t QVSG_BONEPOSE_SET::findTarget(uint32_t name) const {
  for (int32_t j = 0; targetNames != nullptr && j < numTargets; ++j) {
    if (targetNames[j] == name) return j;
  }
  return -1;
}

void QVSG_BONEPOSE_SET::applyPose(QVSG_SCENEGRAPH* graph, uint32_t poseName) {
  for (int32_t i = 0; i < numPoses && poses != nullptr; ++i) {
    const QVSG_POSE& pose = poses[i];
    if (pose.name != poseName) continue;
    // Both limits are needed: j indexes the pose's own arrays and also targetNames, whose lengths
    // are held in separate counts.
    for (int32_t j = 0; j < pose.numTargets && j < numTargets; ++j) {
      QVSG_GROUPINGTRANSFORM* group = FindTargetGroup(graph, targetNames[j]);
      if (group != nullptr && pose.transforms[j] != nullptr) {
        group->setTransformation(*pose.transforms[j]);
      }
    }
    // Only the first match counts; a later pose of the same name is not reached.
    return;
  }
}

void QVSG_BONEPOSE_SET::storePose(QVSG_SCENEGRAPH* graph, uint32_t poseName) {
  for (int32_t i = 0; i < numPoses && poses != nullptr; ++i) {
    QVSG_POSE& pose = poses[i];
    if (pose.name != poseName) continue;
    for (int32_t j = 0; j < pose.numTargets && j < numTargets; ++j) {
      QVSG_GROUPINGTRANSFORM* group = FindTargetGroup(graph, targetNames[j]);
      // A target without a group keeps the transformation it had in the pose.
      if (group == nullptr) continue;
      if (pose.transforms[j] == nullptr) pose.transforms[j] = new QVSG_TRANSFORMATION;
      if (pose.transforms[j] != nullptr) pose.transforms[j]->copy(*group->getTransformation());
    }
    // Storing into pose 0 moves the reference for every other pose, so all deltas are recomputed
    // and not just those of this pose.
    updateDeltas();
    return;
  }
}

void QVSG_BONEPOSE_SET::updateDeltas() {
  if (poses == nullptr || numPoses <= 0) return;
  QVSG_POSE& reference = poses[0];
  for (int32_t j = 0; j < reference.numTargets; ++j) {
    QVSG_TRANSFORMATION* t0 = reference.transforms[j];
    // Stopping here leaves the deltas of this and the later targets as they were. After a
    // successful read pose 0 has no gaps and the loop covers every target.
    if (t0 == nullptr) return;
    QVSG_QUATERNION inverse;
    inverse.setInverse(*t0->getRotation());
    for (int32_t i = 0; i < numPoses; ++i) {
      QVSG_POSE& pose = poses[i];
      if (j >= pose.numTargets) continue;
      // The old delta goes before the test for a transformation, so a pose without one ends with a
      // null delta.
      delete pose.deltas[j];
      pose.deltas[j] = nullptr;
      QVSG_TRANSFORMATION* t = pose.transforms[j];
      if (t == nullptr) continue;
      QVSG_TRANSFORMATION* d = new QVSG_TRANSFORMATION;
      if (d == nullptr) continue;
      const QVSG_VECTOR3* tt = t->getTranslation();
      const QVSG_VECTOR3* t0t = t0->getTranslation();
      // With x = 1 in pose 0 and x = 3 in this pose, the delta is 2. Scale is also a difference: 1
      // against 1.5 gives 0.5, and an unchanged scale gives 0, not 1.
      d->setTranslation(tt->x - t0t->x, tt->y - t0t->y, tt->z - t0t->z);
      const QVSG_VECTOR3* ts = t->getScale();
      const QVSG_VECTOR3* t0s = t0->getScale();
      d->setScale(ts->x - t0s->x, ts->y - t0s->y, ts->z - t0s->z);
      QVSG_QUATERNION rotation;
      // For pose 0 this is its rotation times its own inverse, the identity apart from rounding.
      rotation.multiply(*t->getRotation(), inverse);
      d->setRotation(rotation);
      pose.deltas[j] = d;
    }
  }
}

void QVSG_BONEPOSE_SET::copy(const QVSG_BONEPOSE_SET& other) {
  if (&other == this) return;
  clear();
  numTargets = other.numTargets;
  numPoses = other.numPoses;
  // A failed allocate has already set both counts to 0, so the set is left empty.
  if (!allocate()) return;
  for (int32_t j = 0; j < numTargets; ++j) targetNames[j] = other.targetNames[j];
  for (int32_t i = 0; i < numPoses; ++i) poses[i].assign(other.poses[i]);
  // assign turned null transformations into identities, so the deltas it copied may not fit them.
  updateDeltas();
}

int QVSG_BONEPOSE_SET::write(QVSG_STREAM& stream) {
  // Must come first, since the deltas decide below which entries are left out.
  updateDeltas();
  stream.beginBlock(0);
  writeCorePart(stream);
  stream.newLine(0);
  stream.writeUInt(MakeTag("NUMP"));
  stream.writeInt(numPoses);
  stream.newLine(0);
  stream.writeUInt(MakeTag("NUMT"));
  stream.writeInt(numTargets);
  for (int32_t i = 0; i < numPoses && poses != nullptr; ++i) {
    const QVSG_POSE& pose = poses[i];
    stream.newLine(0);
    stream.writeUInt(MakeTag("POSE"));
    stream.writeUInt(pose.name);
    stream.beginBlock(0);
    for (int32_t j = 0; j < numTargets; ++j) {
      QVSG_TRANSFORMATION* t = j < pose.numTargets ? pose.transforms[j] : nullptr;
      // With three targets of which pose 1 changes only the last, its block holds one entry, and
      // read takes the other two from pose 0.
      if (i > 0 && (t == nullptr || QVSG_TRANSFORMATION::isZeroDelta(pose.deltas[j]))) continue;
      stream.newLine(0);
      stream.writeUInt(targetNames[j]);
      // Pose 0 lists every target; a missing entry is stored as identity.
      QVSG_TRANSFORMATION identity;
      (t != nullptr ? t : &identity)->write(stream);
    }
    stream.newLine(0);
    // The number of entries is not stored, so this tag is what ends the list for readPose.
    stream.writeUInt(MakeTag("PEND"));
    stream.endBlock(0);
  }
  stream.endBlock(0);
  return kReadOk;
}

// Each round reads one word that is the end tag, the start tag or a target name, so no target can
// be named "PEND" or "POSE". Pose 0 defines targetNames as it is read, which is why it has to be
// read before the others.
int QVSG_BONEPOSE_SET::readPose(QVSG_STREAM& stream, int32_t index) {
  QVSG_POSE& pose = poses[index];
  int32_t listed = 0;  // pose 0: the targets named so far
  for (;;) {
    uint32_t tag = 0;
    stream.readUInt(&tag);
    if (stream.hasFailed()) return kReadUnexpectedTag;
    if (tag == MakeTag("PEND")) break;
    if (tag == MakeTag("POSE")) {
      stream.readUInt(&pose.name);
      stream.beginReadBlock(0);
      continue;
    }
    int32_t j = -1;
    if (index == 0) {
      // Tested before the store, as one more name would land beyond the end of targetNames.
      if (listed == numTargets) return kReadUnexpectedTag;  // more than the targets
      j = listed++;
      targetNames[j] = tag;
    } else {
      // Later poses are matched by name, so their entries may come in any order.
      j = findTarget(tag);
      if (j < 0) return kReadUnexpectedTag;
    }
    // A target named twice in a later pose keeps its last transformation.
    delete pose.transforms[j];
    pose.transforms[j] = new QVSG_TRANSFORMATION;
    if (pose.transforms[j] == nullptr) return kReadNoMemory;
    const int code = pose.transforms[j]->read(stream);
    if (code != kReadOk) return code;
  }
  if (index == 0 && listed != numTargets) return kReadUnexpectedTag;  // fewer than the targets
  stream.endReadBlock(0);
  return kReadOk;
}

int QVSG_BONEPOSE_SET::read(QVSG_STREAM& stream) {
  clear();
  // clear keeps the counts, so they are zeroed here; a failure before allocate then leaves an
  // empty set.
  numPoses = numTargets = 0;
  stream.beginReadBlock(0);
  int code = readCorePart(stream);
  if (code != kReadOk) return code;
  uint32_t tag = 0;
  stream.readUInt(&tag);
  if (tag != MakeTag("NUMP")) return kReadUnexpectedTag;
  int32_t poseCount = 0;
  stream.readInt(&poseCount);
  stream.readUInt(&tag);
  if (tag != MakeTag("NUMT")) return kReadUnexpectedTag;
  int32_t targetCount = 0;
  stream.readInt(&targetCount);
  // A pose block takes at least "POSE", its name and "PEND"; pose 0 names
  // every target with at least a name and a 5-byte transformation.
  if (!stream.checkCount(poseCount, 12)) return kReadUnexpectedTag;
  if (targetCount < 0) {
    stream.setFailed();
    return kReadUnexpectedTag;
  }
  if (poseCount == 0) return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
  if (!stream.checkCount(targetCount, 9)) return kReadUnexpectedTag;
  // The two count checks do not bound the product, because a later pose may take 12 bytes yet
  // needs an entry for every target: 10000 poses and 10000 targets fit in about 210000 bytes but
  // ask for 100 million entries. The 64-bit product cannot overflow.
  if (int64_t{poseCount} * targetCount > kMaxPoseEntries) {
    stream.setFailed();
    return kReadNoMemory;
  }
  numPoses = poseCount;
  numTargets = targetCount;
  if (!allocate()) return kReadNoMemory;

  for (int32_t i = 0; i < numPoses; ++i) {
    code = readPose(stream, i);
    if (code != kReadOk) return code;
  }
  stream.endReadBlock(0);
  if (stream.hasFailed()) return kReadUnexpectedTag;

  // Starts at 1 because readPose accepts pose 0 only when it lists every target, which makes it a
  // complete source for the gaps.
  for (int32_t i = 1; i < numPoses; ++i) {
    for (int32_t j = 0; j < numTargets; ++j) {
      if (poses[i].transforms[j] != nullptr) continue;
      poses[i].transforms[j] = NewCopy(poses[0].transforms[j]);
      if (poses[i].transforms[j] == nullptr) return kReadNoMemory;
    }
  }
  // Deltas are not part of the record and need the filled entries, so they are computed last.
  updateDeltas();
  return kReadOk;
}
