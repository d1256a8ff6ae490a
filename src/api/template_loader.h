// ZEPTemplateLoader: turns the job record's choices into data files and
// loads them. It resolves the paths of the model and data files into the
// job resources, chooses the head template, the hair and glasses models and
// their colours, reads the head, hair and glasses templates and grafts them
// into the output scene graph, and reads the skin and mouth images.
//
// Every file is named through the identifier maps: a style code becomes an
// identifier (FindQVID), an identifier or data code becomes a path
// (FindFilePath). A code the maps do not know gives an empty path; the
// reader of that file then fails with its own code.
#pragma once

#include "foundation/small_block_pool.h"

class JobResources;
class KOB;
class QV_Bitmap;
class QVSG_SCENEGRAPH;
class ZEPErrorLog;
class ZEPIdentifierMaps;
class ZEPPhotoSet;

class ZEPTemplateLoader : public PoolObject {
 public:
  ZEPTemplateLoader() = default;
  virtual ~ZEPTemplateLoader() = default;

  // The model and data file paths ("90011" and "90012" for automatic
  // location, else "90007" and "90009"; then "90005", "90006", "90013" to
  // "90018" and "LSHT") and guidePointsGiven.
  void ResolveDataFiles(JobResources& resources, const KOB& record, ZEPErrorLog* log,
                        const ZEPIdentifierMaps& maps);
  // headVariant := gender not 2 and older than 14 in the reference year.
  void ChooseHeadVariant(JobResources& resources, const KOB& record);
  // Hair and glasses identifiers, hair textures, frame colour, material and
  // texture, hair colour bytes and colour sample.
  void ChooseAccessories(JobResources& resources, const KOB& record,
                         const ZEPIdentifierMaps& maps);
  // Reads the head template ("HMAT" when the record's fourth creation word
  // is 2, else "HQUG" for the head variant, "HQUF" otherwise) and grafts it
  // into the scene graph. ZEP_ERR_TEMPLATE_FILE (12) when the file cannot
  // be opened or read whole, is not a complete head file, or holds no "MOFP"
  // feature-point set.
  void LoadHeadTemplate(QVSG_SCENEGRAPH& sceneGraph, JobResources& resources, const KOB& record,
                        const ZEPIdentifierMaps& maps);
  // Grafts the hair (under "grt ") and the glasses (under "SKBA") when
  // chosen, and reads the skin sample ("30004" without a profile photo,
  // else "30001") and the mouth image ("40001"). Template failures as for
  // the head; image failures raise the BMP reader's codes (22 to 24).
  void LoadAccessories(QVSG_SCENEGRAPH& sceneGraph, JobResources& resources, QV_Bitmap& skinSource,
                       QV_Bitmap& hairSource, QV_Bitmap& mouthImage, const ZEPPhotoSet& photoSet,
                       const ZEPIdentifierMaps& maps);
};
