// The template loader's reading: head, hair and glasses templates grafted
// into the output scene graph, skin and mouth images.
#include <cstdio>
#include <cstring>

#include "api/head_part_grafting.h"
#include "api/identifier_maps.h"
#include "api/template_loader.h"
#include "foundation/bmp_image.h"
#include "foundation/error_model.h"
#include "foundation/file_access.h"
#include "foundation/pool_buffer.h"
#include "job/job_resources.h"
#include "job/kob.h"
#include "job/photo_info.h"
#include "scenegraph/memory_stream.h"

namespace {

using GraftFunction = void (*)(QVSG_STREAM& stream, QVSG_SCENEGRAPH& target);

// The path of an identifier or data code in a fresh buffer: empty when the
// maps do not know it.
void LookUpPath(const ZEPIdentifierMaps& maps, const char* code, char (&path)[kIdentifierTextSize]) {
  path[0] = '\0';
  maps.FindFilePath(code, path);
}

// Reads the whole template at path into memory and grafts it. A file that
// cannot be opened, or read whole, raises ZEP_ERR_TEMPLATE_FILE; the
// diagnostic names it ("head", "hair", "specs") and the path, for a log
// that this build does not keep.
void LoadTemplate(const char* what, const char* path, QVSG_SCENEGRAPH& sceneGraph,
                  GraftFunction graft) {
  char diagnostic[kIdentifierTextSize + 64];
  QVFile file = FileOpen(path, "rb", true);
  if (!file.IsOpen()) {
    std::snprintf(diagnostic, sizeof diagnostic, "Couldn't load %s \"%s\" into buffer.", what, path);
    RaiseError(ZEP_ERR_TEMPLATE_FILE);
  }
  const uint32_t size = FileSize(file);
  PoolBuffer<uint8_t> bytes(size);
  const bool whole = size > 0 && bytes.get() != nullptr &&
                     FileRead(bytes.get(), 1, size, file) == size;
  FileClose(file);
  if (!whole) RaiseError(ZEP_ERR_TEMPLATE_FILE);
  QVSG_MEMORYSTREAM stream;
  stream.setReadBuffer(bytes.get(), size);
  graft(stream, sceneGraph);
}

bool NoModel(const char* identifier, const char* none) {
  return identifier[0] == '\0' || std::strcmp(identifier, none) == 0;
}

}  // namespace

void ZEPTemplateLoader::LoadHeadTemplate(QVSG_SCENEGRAPH& sceneGraph, JobResources& resources,
                                         const KOB& record, const ZEPIdentifierMaps& maps) {
  const char* code = record.record.creationWord(3) == 2 ? "HMAT"
                     : resources.headVariant != 0       ? "HQUG"
                                                        : "HQUF";
  std::memset(resources.headCode, 0, sizeof resources.headCode);
  std::strcpy(resources.headCode, code);
  char path[kIdentifierTextSize];
  LookUpPath(maps, code, path);
  LoadTemplate("head", path, sceneGraph, &GraftHeadTemplate);
}

void ZEPTemplateLoader::LoadAccessories(QVSG_SCENEGRAPH& sceneGraph, JobResources& resources,
                                        QV_Bitmap& skinSource, QV_Bitmap&, QV_Bitmap& mouthImage,
                                        const ZEPPhotoSet& photoSet,
                                        const ZEPIdentifierMaps& maps) {
  char path[kIdentifierTextSize];
  if (!NoModel(resources.hairQVID, "HNON")) {
    LookUpPath(maps, resources.hairQVID, path);
    LoadTemplate("hair", path, sceneGraph, &GraftHair);
    resources.hairTextureFound = 1;
    resources.hairSecondFound = 1;
  }
  if (!NoModel(resources.specsQVID, "SNON")) {
    LookUpPath(maps, resources.specsQVID, path);
    LoadTemplate("specs", path, sceneGraph, &GraftSpecs);
  }
  const bool noProfile =
      photoSet[kViewLeftProfile] == nullptr && photoSet[kViewRightProfile] == nullptr;
  LookUpPath(maps, noProfile ? "30004" : "30001", path);
  ReadBMP(skinSource, path);
  LookUpPath(maps, "40001", path);
  ReadBMP(mouthImage, path);
}
