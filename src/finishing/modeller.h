// ZEPModeller: morphs the template head of the output scene graph onto the
// reconstructed feature points, moves the bone origins, places the hair and
// fits the glasses. The controller makes one on its stack and calls Run.
//
// One radial-basis morph carries the template's own feature points ("MOFP")
// onto the reconstructed ones; it moves every mesh vertex and every set
// feature point outside the glasses ("SGEO"), and the world origin of every
// bone group in every pose of the rig.
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"

class QV_RADIALBASIS;
class QVSG_FPCOORDS;
class QVSG_SCENEGRAPH;

// Whether a group name is a bone of the rig.
using ZEPBoneTest = bool (*)(const QVSG_SCENEGRAPH& graph, uint32_t groupName);

// The default bone test: the groups that the graph's bone-pose set names as
// its targets.
bool IsPoseTarget(const QVSG_SCENEGRAPH& graph, uint32_t groupName);

class ZEPModeller : public PoolObject {
 public:
  ZEPModeller();
  virtual ~ZEPModeller();
  ZEPModeller(const ZEPModeller&) = delete;
  ZEPModeller& operator=(const ZEPModeller&) = delete;

  // MorphHead, MorphTransforms, PlaceHair, FitSpecs, with progress ticks
  // (where an interrupt of the job takes effect) before and between.
  virtual void Run(QVSG_SCENEGRAPH& sceneGraph, QVSG_FPCOORDS& reconstructedPoints);
  // Fits the morph from the points set in both "MOFP" and the reconstructed
  // set, then morphs every mesh and feature-point set outside "SGEO". A
  // template without "MOFP", or without a point shared with the
  // reconstruction, is left as it is (the morph stays the identity).
  virtual void MorphHead(QVSG_SCENEGRAPH& sceneGraph, QVSG_FPCOORDS& reconstructedPoints);
  // Moves the world origin of every bone with the morph, pose by pose, and
  // leaves the graph in pose 0. A graph without poses is not walked.
  virtual void MorphTransforms(QVSG_SCENEGRAPH& sceneGraph);
  // Re-parents the hair group "hgrp" to the skull bone "SKBA", keeping its
  // world placement.
  virtual void PlaceHair(QVSG_SCENEGRAPH& sceneGraph);
  // Fits the glasses when the pool holds the group "SGEO".
  virtual void FitSpecs(QVSG_SCENEGRAPH& sceneGraph);

  // Replaces the bone test (IsPoseTarget at construction), e.g. by the
  // template node-name table's "BONE" section.
  void SetBoneTest(ZEPBoneTest test) { boneTest = test != nullptr ? test : IsPoseTarget; }
  const QV_RADIALBASIS& HeadMorph() const { return *headMorph; }

 private:
  QV_RADIALBASIS* headMorph;  // owned
  ZEPBoneTest boneTest = IsPoseTarget;
};
