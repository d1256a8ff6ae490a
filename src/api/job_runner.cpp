// The part of a job after its checks: the data location, the identifier
// maps and the pipeline controller.
#include <memory>

#include "api/controller.h"
#include "api/data_location.h"
#include "api/identifier_maps.h"
#include "api/job_pipeline.h"
#include "api/stage_object.h"
#include "foundation/active_package.h"
#include "foundation/error_model.h"
#include "foundation/file_access.h"
#include "foundation/file_packager.h"
#include "foundation/job_state.h"
#include "job/job_identifier.h"
#include "job/zep_error_log.h"
#include "qvzep.h"

namespace {

// The file layer takes paths below the data directory as the directory
// and a name from data; the directory is the job's only while it runs.
class DataDirectoryScope {
 public:
  explicit DataDirectoryScope(const char* directory) { SetDataDirectory(directory); }
  ~DataDirectoryScope() { SetDataDirectory(nullptr); }
  DataDirectoryScope(const DataDirectoryScope&) = delete;
  DataDirectoryScope& operator=(const DataDirectoryScope&) = delete;
};

}  // namespace

int RunJobWithDataPath(KOB& record, void** outBuf, int* outLen, const char* dataPath) {
  TickProgress(1);
  DataLocation location;
  if (!ResolveDataLocation(dataPath, location)) return ZEP_RESULT_DATA_FILES;
  if (location.packagePath != nullptr) {
    TickProgress(1);
    TickProgress(1);
    // A package that cannot be opened, or holds no entry that can be read,
    // ends the job: without it every data file would be looked for on disk
    // alone.
    const bool opened = SetPackage(location.packagePath);
    if (!opened || ActivePackager == nullptr || !ActivePackager->IsOpen()) {
      RaiseError(ZEP_ERR_PACKAGE_OPEN);
    }
    TickProgress(1);
  }

  const auto maps = NewStageObject<ZEPIdentifierMaps>();
  maps->Load(location.directory);
  const DataDirectoryScope dataDirectory(maps->BaseDirectory());
  const auto log = NewStageObject<ZEPErrorLog>();
  const auto identifier = NewStageObject<JobIdentifier>();
  TickProgress(1);

  const auto controller = NewStageObject<ZEPController>();
  return controller->Run(outBuf, outLen, log.get(), *maps, record, *identifier, 0);
}
