// ZEPModeller: morphs the template head of the output scene graph onto the
// reconstructed feature points, moves the bone origins, places the hair and
// fits the glasses. The controller makes one on its stack and calls Run.
#pragma once

#include "foundation/small_block_pool.h"

class QVSG_FPCOORDS;
class QVSG_SCENEGRAPH;

class ZEPModeller : public PoolObject {
 public:
  ZEPModeller() = default;
  virtual ~ZEPModeller() = default;
  ZEPModeller(const ZEPModeller&) = delete;
  ZEPModeller& operator=(const ZEPModeller&) = delete;

  virtual void Run(QVSG_SCENEGRAPH& sceneGraph, QVSG_FPCOORDS& reconstructedPoints);
};
