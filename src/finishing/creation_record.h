// ZEPMisc: adds the creation record of the head (who was modelled, with
// which head, hair and glasses, by which job and when), the time stamp of
// the head file's header and the thumbnail of the face.
#pragma once

#include <cstdint>
#include <ctime>

#include "finishing/measured_colours.h"
#include "foundation/small_block_pool.h"

class JobResources;
class KOB;
class QVSG_CREATION;
class QVSG_SCENEGRAPH;
class QVSG_TIME;
class ZEPAppearance;
class ZEPPhotoSet;
struct JobIdentifier;

class ZEPMisc : public PoolObject {
 public:
  ZEPMisc() = default;
  virtual ~ZEPMisc() = default;
  ZEPMisc(const ZEPMisc&) = delete;
  ZEPMisc& operator=(const ZEPMisc&) = delete;

  // Creation record, header time stamp and thumbnail, in this order;
  // returns whether the thumbnail was added. The measured colours come from
  // the colour source when one is set, else from the appearance stage.
  virtual bool Run(QVSG_SCENEGRAPH& sceneGraph, KOB& record, JobResources& resources,
                   ZEPAppearance& appearance, ZEPPhotoSet& photoSet,
                   const JobIdentifier& identifier);

  // Makes the node "CRHI" (class "CREA") on the root group and in the pool
  // and fills it.
  void FillCreationRecord(QVSG_SCENEGRAPH& sceneGraph, const KOB& record,
                          const JobResources& resources, const ZEPMeasuredColours& colours,
                          const ZEPPhotoSet& photoSet, const JobIdentifier& identifier);
  // The header's time (now, UTC) and its six words 16, 64, 0, 0, 0, 0.
  void StampHeader(QVSG_SCENEGRAPH& sceneGraph);
  // The thumbnail "THUM" with its texture "THTX": the face of the front
  // photo, 128 pixels on its longer side. False, nothing added, without a
  // front photo, without a set analysed point or when the face box is less
  // than a pixel wide or high.
  bool AddThumbnail(QVSG_SCENEGRAPH& sceneGraph, const ZEPPhotoSet& photoSet);

  // The colours used instead of the appearance's (not owned; null clears).
  void SetColourSource(const ZEPMeasuredColourSource* source) { colourSource = source; }
  // The clock (time() at construction), so that tests can fix "now".
  void SetClock(std::time_t (*now)(std::time_t*)) { clock = now != nullptr ? now : std::time; }

  // "ISOC" of a country code: from the lowest byte up two blanks and the
  // two letters of the code's row; 0 outside 40001 to 40238.
  static uint32_t CountryTag(uint32_t code);
  // The 4-character id of a template name: blank-padded, cut to 4; `none`
  // for an empty name.
  static uint32_t TemplateTag(const char* name, uint32_t none);

 private:
  void Now(QVSG_TIME& out) const;

  const ZEPMeasuredColourSource* colourSource = nullptr;
  std::time_t (*clock)(std::time_t*) = std::time;
};
