// One head model: its node pool, its identifier manager, its set of rig
// poses, its root group, eight version words and the texture storage mode.
//
// The head-file header block, the scene-graph record and the head-file
// reader and writer join this class with their own code.
//
// Destruction releases the root, purges the pool (deleting every node that
// nothing else references), then destroys the pose set, the manager and the
// pool.
#pragma once

#include <cstdint>

#include "scenegraph/bone_pose_set.h"
#include "scenegraph/core.h"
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

 private:
  // Declaration order is construction order; destruction runs backwards.
  QVSG_NODEPOOL nodePool;
  QVSG_IDENTIFIERMANAGER idManager;
  QVSG_BONEPOSE_SET poseSet;
  int32_t textureStorageMode = 0;
  QVSG_GROUPINGTRANSFORM* root = nullptr;  // referenced
  uint32_t version[8] = {0, 0, 0, 0, 1, 2, 0, 4};
};
