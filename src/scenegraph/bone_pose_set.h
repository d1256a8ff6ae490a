// Named poses of a head's rig. A pose gives every target group (a group of
// the scene graph named by a 4-character target name) a local
// transformation; applying a pose copies them into the groups, storing a
// pose copies them back. Pose 0 is the reference: every pose keeps, per
// target, its difference (delta) from pose 0: translation and scale
// subtracted, rotation times the inverse of pose 0's rotation.
//
// Record (after "PSET" in the scene-graph record): beginBlock, "CORE", the
// core record, newLine, "NUMP", numPoses, newLine, "NUMT", numTargets, then
// per pose: newLine, "POSE", name, beginBlock, entries, newLine, "PEND",
// endBlock; endBlock. An entry is newLine, target name, the transformation
// record. Pose 0 lists every target in target order; later poses list only
// the targets whose delta is not zero. Reading fills the targets a later
// pose leaves out from pose 0.
#pragma once

#include <cstdint>

#include "scenegraph/core.h"
#include "scenegraph/transformation.h"

class QVSG_SCENEGRAPH;

class QVSG_POSE : public PoolObject {
 public:
  QVSG_POSE() = default;
  virtual ~QVSG_POSE();
  QVSG_POSE(const QVSG_POSE&) = delete;
  QVSG_POSE& operator=(const QVSG_POSE&) = delete;

  // n targets, every entry of both arrays null; false (no targets) when the
  // arrays cannot be allocated.
  bool allocate(int32_t n);
  // Deletes every transformation, frees both arrays, numTargets 0.
  void clear();
  // Name and targets of other; each entry a copy of other's, identity for
  // other's null entries. Nothing when other is this pose.
  void assign(const QVSG_POSE& other);

  uint32_t name = 0;
  int32_t numTargets = 0;
  QVSG_TRANSFORMATION** transforms = nullptr;  // owned array of owned entries
  QVSG_TRANSFORMATION** deltas = nullptr;      // owned array of owned entries
};

class QVSG_BONEPOSE_SET : public QVSG_CORE {
 public:
  // Reading refuses more pose entries (poses x targets) than this with 8.
  static constexpr int64_t kMaxPoseEntries = int64_t{1} << 20;

  QVSG_BONEPOSE_SET() = default;
  ~QVSG_BONEPOSE_SET() override;
  QVSG_BONEPOSE_SET(const QVSG_BONEPOSE_SET&) = delete;
  QVSG_BONEPOSE_SET& operator=(const QVSG_BONEPOSE_SET&) = delete;

  int32_t getNumPoses() const { return numPoses; }
  int32_t getNumTargets() const { return numTargets; }
  // Counts for the next allocate.
  void setNumPoses(int32_t n) { numPoses = n; }
  void setNumTargets(int32_t n) { numTargets = n; }
  // For the current counts: all target names 0, every pose with null
  // entries. False (set empty, counts 0) when that cannot be allocated.
  bool allocate();
  // Frees names and poses; the counts stay.
  void clear();

  // 0 for an index outside 0 .. numPoses - 1.
  uint32_t getPoseName(int32_t index) const;
  // Null for an index outside 0 .. numPoses - 1.
  QVSG_POSE* getPose(int32_t index) const;
  uint32_t getTargetName(int32_t index) const;
  void setTargetName(int32_t index, uint32_t name);
  // Index of the first target with that name; -1 when none.
  int32_t findTarget(uint32_t name) const;

  // The first pose with that name sets the local transformation of every
  // target group ("GRPT" of the target's name in graph's pool) for which it
  // has one. Nothing for an unknown pose name; missing groups are skipped.
  void applyPose(QVSG_SCENEGRAPH* graph, uint32_t poseName);
  // The reverse: the first pose with that name takes the groups' local
  // transformations, then updateDeltas.
  void storePose(QVSG_SCENEGRAPH* graph, uint32_t poseName);
  // Recomputes the deltas of every pose, target by target, up to the first
  // target that pose 0 has no transformation for.
  void updateDeltas();
  // clear, other's counts, names and poses, then updateDeltas.
  void copy(const QVSG_BONEPOSE_SET& other);

  // Writes the record after an updateDeltas; returns 0.
  int write(QVSG_STREAM& stream) override;
  // 3 on an unexpected tag, a negative count or one beyond the data, a pose
  // 0 that does not list exactly numTargets targets or a later pose naming
  // an unknown target; 8 for more than kMaxPoseEntries entries or storage
  // that cannot be allocated; the codes of the core and transformation
  // records. A record with no poses leaves the set without targets.
  int read(QVSG_STREAM& stream) override;

 private:
  int readPose(QVSG_STREAM& stream, int32_t index);

  int32_t numTargets = 0;
  uint32_t* targetNames = nullptr;  // owned, [numTargets]
  int32_t numPoses = 0;
  QVSG_POSE* poses = nullptr;  // owned array, [numPoses]
};
