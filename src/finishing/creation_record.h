// ZEPMisc: adds the creation record of the head (who was modelled, with
// which head, hair and glasses, by which job and when), the time stamp of
// the head file's header and the thumbnail of the face.
#pragma once

#include "foundation/small_block_pool.h"

class JobResources;
class KOB;
class QVSG_SCENEGRAPH;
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
  // returns whether the thumbnail was added.
  virtual bool Run(QVSG_SCENEGRAPH& sceneGraph, KOB& record, JobResources& resources,
                   ZEPAppearance& appearance, ZEPPhotoSet& photoSet,
                   const JobIdentifier& identifier);
};
