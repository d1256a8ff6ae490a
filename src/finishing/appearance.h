// ZEPAppearance: builds the textures and materials of the morphed head from
// the photos. The controller makes one after the modeller, calls Run once
// and keeps it for the creation record step, which reads the measured skin,
// hair and iris colours through the colour accessors.
#pragma once

#include <cstdint>

#include "finishing/measured_colours.h"
#include "foundation/small_block_pool.h"

class JobResources;
class QV_Bitmap;
class QVSG_NODE;
class QVSG_SCENEGRAPH;
class ZEPErrorLog;
class ZEPHeadRegionMap;
class ZEPPhotoInfo;
class ZEPPhotoSet;

class ZEPAppearance : public PoolObject, public ZEPMeasuredColourSource {
 public:
  ZEPAppearance() = default;
  // Releases the region map when a failed Run left it.
  ~ZEPAppearance() override;
  ZEPAppearance(const ZEPAppearance&) = delete;
  ZEPAppearance& operator=(const ZEPAppearance&) = delete;

  // skinSource: the template skin texture (its magenta pixels are what the
  // photos fill; the stage paints into it); hairSource: not used;
  // mouthImage: the teeth texture. Raises 30 when the head lacks what the
  // region map needs, 48 when blending lacks its input, and the image
  // readers' codes for data files that cannot be read.
  void Run(QVSG_SCENEGRAPH& sceneGraph, QV_Bitmap& skinSource, QV_Bitmap& hairSource,
           QV_Bitmap& mouthImage, JobResources& resources, ZEPPhotoSet& photoSet,
           ZEPErrorLog* log);

  // The colours measured for the creation record, each three bytes blue,
  // green, red (white until Run has measured them): the front photo's skin
  // colour bytes, the hair colour of the hair colour source record (its
  // colour values 10 to 12, counted from 1; set by the hair textures) and
  // the iris colour of the front record (its colour values 13 to 15; set by
  // the eye textures), each truncated to 0 .. 255.
  const uint8_t* SkinColourBytes() const { return skinColour_; }
  const uint8_t* HairColourBytes() const { return hairColour_; }
  const uint8_t* EyeColourBytes() const { return eyeColour_; }
  // The three together, as the creation record reads them.
  ZEPMeasuredColours MeasuredColours() const override;

  // The share of skin texels at or below the head's cylinder map (row 121
  // of 512) that the last skin texture filled from a photo, before holes
  // were filled.
  float SkinCoverage() const { return skinCoverage_; }

  // The stages, called by Run only (public for tests).
  void BuildHairTextures(QVSG_SCENEGRAPH& graph, JobResources& resources, ZEPPhotoSet& photoSet,
                         ZEPErrorLog* log);
  void BuildSkinTexture(QVSG_SCENEGRAPH& graph, QV_Bitmap& skinSource, JobResources& resources,
                        ZEPPhotoSet& photoSet);
  void BuildLeftEyeTexture(QVSG_SCENEGRAPH& graph, ZEPPhotoSet& photoSet);
  void BuildRightEyeTexture(QVSG_SCENEGRAPH& graph, ZEPPhotoSet& photoSet);
  void BuildTeethTexture(QVSG_SCENEGRAPH& graph, QV_Bitmap& mouthImage);
  void BuildSpecsTexture(QVSG_SCENEGRAPH& graph, JobResources& resources);
  void BuildEyelashTexture(QVSG_SCENEGRAPH& graph, JobResources& resources);

  // The region map while Run holds it (tests build it by hand).
  ZEPHeadRegionMap* RegionMap() const { return regionMap_; }
  void SetRegionMap(ZEPHeadRegionMap* map);

 private:
  void BuildEyeTexture(QVSG_SCENEGRAPH& graph, ZEPPhotoSet& photoSet, uint32_t appearanceName,
                       int groupMask, uint32_t materialName, uint32_t textureName);
  void ReleaseRegionMap();

  ZEPHeadRegionMap* regionMap_ = nullptr;  // owned during Run
  uint8_t skinColour_[3] = {255, 255, 255};
  uint8_t hairColour_[3] = {255, 255, 255};
  uint8_t eyeColour_[3] = {255, 255, 255};
  float skinCoverage_ = 0.0f;
};
