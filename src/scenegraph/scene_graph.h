// One head model: its node pool, its identifier manager, its set of rig
// poses, its root group, eight version words and the texture storage mode.
//
// The scene-graph record is in scene_graph_record.cpp, the head file around
// it in head_file.cpp.
//
// Destruction releases the root, purges the pool (deleting every node that
// nothing else references), then destroys the pose set, the manager and the
// pool.
#pragma once

#include <cstdint>

#include "scenegraph/bone_pose_set.h"
#include "scenegraph/core.h"
#include "scenegraph/head_file_header.h"
#include "scenegraph/identifier_manager.h"
#include "scenegraph/node_pool.h"

class QVSG_GROUPINGTRANSFORM;

class QVSG_SCENEGRAPH : public QVSG_CORE {
 public:
  // Empty pool, empty manager (which reseeds the id generator), no root,
  // texture storage mode 0, version words 0, 0, 0, 0, 1, 2, 0, 4.
  QVSG_SCENEGRAPH();
  ~QVSG_SCENEGRAPH() override;
  QVSG_SCENEGRAPH(const QVSG_SCENEGRAPH&) = delete;
  QVSG_SCENEGRAPH& operator=(const QVSG_SCENEGRAPH&) = delete;

  // Binds the pool to this graph; called on a fresh graph before a head file
  // is read into it.
  virtual void init();

  // The root group, or null. setRoot releases the old root and takes a
  // reference on the new one (none for null).
  QVSG_GROUPINGTRANSFORM* getRoot() const { return root; }
  void setRoot(QVSG_GROUPINGTRANSFORM* group);

  QVSG_NODEPOOL& getNodePool() { return nodePool; }
  const QVSG_NODEPOOL& getNodePool() const { return nodePool; }
  QVSG_IDENTIFIERMANAGER& getIdManager() { return idManager; }
  const QVSG_IDENTIFIERMANAGER& getIdManager() const { return idManager; }
  QVSG_BONEPOSE_SET& getPoseSet() { return poseSet; }
  const QVSG_BONEPOSE_SET& getPoseSet() const { return poseSet; }
  // How pixel textures store their colour image: 0 JPEG data, 1 raw
  // pixels, any other value nothing.
  int32_t getTextureStorageMode() const { return textureStorageMode; }
  void setTextureStorageMode(int32_t mode) { textureStorageMode = mode; }
  uint32_t* getVersion() { return version; }
  const uint32_t* getVersion() const { return version; }

  // --- Scene-graph record (scene_graph_record.cpp). ----------------------
  // beginBlock, "CORE" and the core record, "IDMR" and the identifier
  // manager, "POOL" and the node pool, "PSET" and the pose set, "ROOT" and
  // the root's id (0 without a root), endBlock. Sort the pool first
  // (QVSG_NODEPOOL::sortForWriting). 0, or the pool writer's code.
  int write(QVSG_STREAM& stream) override;
  // Reads the record into a graph prepared with init. 0; 3 for an
  // unexpected tag or a failed stream; 4 when the root id names no node or
  // a node that is not a group; the first nonzero code of a part (a node
  // record's failure included). A graph whose read failed is not usable:
  // destroy it.
  int read(QVSG_STREAM& stream) override;

  // --- QVH head file (head_file.cpp). -------------------------------------
  // Purges the pool, writes the plain header (magic from the stream's form
  // and compression), "SCGR" and the scene-graph record, and flushes the
  // stream's blocks. 0, or nonzero when the file is incomplete: a node that
  // refused to be written (its code), or a stream that failed (3), such as
  // a buffer too small. A verbose stream with compression on is refused
  // with 3 before anything is written: no reader takes such a file.
  int writeFile(QVSG_STREAM& stream);
  int writeHeader(QVSG_STREAM& stream);
  // readHeader, then readBody. 0, or the first failure: 3 (magic, tags,
  // failed stream), 4, 6 (a failed step back in the header), 7 (a
  // compressed block that does not unpack), 8. A damaged file is never
  // reported as read.
  int readFile(QVSG_STREAM& stream);
  int readHeader(QVSG_STREAM& stream);
  // "SCGR", the scene-graph record, then pose 0 applied when the pose set
  // holds poses.
  int readBody(QVSG_STREAM& stream);

  QVSG_QVHHEADER_v1& getHeader() { return header; }
  const QVSG_QVHHEADER_v1& getHeader() const { return header; }

  // Mesh elements (vertices, wedges, triangles) that record readers may
  // still allocate for this graph; reading a head file starts it afresh, so
  // that a damaged file cannot make its readers ask for gigabytes. False, and
  // nothing taken, when n is negative or exceeds what is left.
  static constexpr int64_t kReadElementAllowance = int64_t{1} << 22;
  bool takeReadAllowance(int64_t n);
  void resetReadAllowance() { readAllowance = kReadElementAllowance; }

 private:
  // After a read: pose 0 of the pose set, when it has poses.
  void applyFirstPose();

  // Declaration order is construction order; destruction runs backwards.
  QVSG_NODEPOOL nodePool;
  QVSG_IDENTIFIERMANAGER idManager;
  QVSG_BONEPOSE_SET poseSet;
  int32_t textureStorageMode = 0;
  QVSG_GROUPINGTRANSFORM* root = nullptr;  // referenced
  uint32_t version[8] = {0, 0, 0, 0, 1, 2, 0, 4};
  QVSG_QVHHEADER_v1 header;
  int64_t readAllowance = kReadElementAllowance;
};
