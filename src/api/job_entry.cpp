#include "api/job_entry.h"

#include <cstdlib>

#include "api/job_photo.h"
#include "api/job_pipeline.h"
#include "api/live_records.h"
#include "api/photo_codecs.h"
#include "api/qv_thread.h"
#include "api/result_codes.h"
#include "api/validate_job.h"
#include "foundation/active_package.h"
#include "foundation/error_model.h"
#include "foundation/file_table.h"
#include "foundation/job_state.h"
#include "foundation/small_block_pool.h"
#include "qvzep.h"

namespace {

// The five arguments of QVZEP and its result, handed through a QVThread.
struct JobArguments {
  InputPhotos* photos;
  UserPrefs* prefs;
  void** outBuf;
  int* outLen;
  const char* dataPath;
  int result;
};

void RunJobThreadRoutine(void* argument) {
  auto* args = static_cast<JobArguments*>(argument);
  args->result = RunJob(args->photos, args->prefs, args->outBuf, args->outLen, args->dataPath);
}

void* RuntimeMalloc(size_t size) { return std::malloc(size); }
void RuntimeFree(void* pointer) { std::free(pointer); }

// Reads a missing width and height from a JPEG or BMP header into the
// record. Returns 0, or the result for a header that cannot be read.
int ProbePhotoSize(const uint8_t* data, uint32_t size, uint8_t kind, uint32_t* width,
                   uint32_t* height, int bmpFailure) {
  if (data == nullptr || (*width != 0 && *height != 0)) return 0;
  int32_t w = 0;
  int32_t h = 0;
  if (kind == ZEP_PHOTO_JPEG) {
    if (!ProbeJPEGBuffer(data, size, &w, &h)) return ZEP_RESULT_JPEG;
  } else if (kind == ZEP_PHOTO_BMP) {
    int32_t bitsPerPixel = 0;
    if (!ProbeBMPBuffer(data, size, &w, &h, &bitsPerPixel, nullptr)) return bmpFailure;
  } else {
    return 0;
  }
  *width = static_cast<uint32_t>(w);
  *height = static_cast<uint32_t>(h);
  return 0;
}

void CopyGuidePoints(KOBPointBlock block, const GuidePoint* points, int count) {
  for (int i = 0; i < count; ++i) {
    KOBPointEntry e;
    e.code = points[i].code;
    e.x = static_cast<int16_t>(points[i].x);  // the low 16 bits are carried
    e.y = static_cast<int16_t>(points[i].y);
    e.valid = 1;
    block.setEntry(i, e);
  }
}

// End of a job in both entries: result map, files and package closed, an
// interrupt always reported as such. A job in which an allocation failed
// ends with the out-of-memory result, whatever the failure led to (a step
// that went without, or another code): its head would not be whole, so a
// head already written is released.
int FinishJob(int result, void** outBuf, int* outLen) {
  if (AllocationFailed() && InternalErrorCode != ZEP_ERR_INTERRUPTED) {
    InternalErrorCode = ZEP_ERR_NO_MEMORY;
    if (outBuf != nullptr && *outBuf != nullptr) {
      CurrentFreeHook()(*outBuf);
      *outBuf = nullptr;
      if (outLen != nullptr) *outLen = 0;
    }
  }
  if (InternalErrorCode != 0) result = MapErrorCode();
  try {
    ClosePackage();
  } catch (...) {
    result = ZEP_RESULT_FAILED;
  }
  try {
    CloseFileTable();
  } catch (...) {
    result = ZEP_RESULT_FAILED;
  }
  if (InterruptFlag.load(std::memory_order_acquire) != 0) result = ZEP_RESULT_INTERRUPTED;
  return result;
}

}  // namespace

int CheckPhotosRecord(InputPhotos& photos, const UserPrefs& prefs, void** outBuf, int* outLen,
                      int caps) {
  if (photos.frontKind == ZEP_PHOTO_RAW && (photos.frontWidth == 0 || photos.frontHeight == 0)) {
    return ZEP_RESULT_FRONT_PHOTO;
  }
  if (photos.sideKind == ZEP_PHOTO_RAW && (photos.sideWidth == 0 || photos.sideHeight == 0)) {
    return ZEP_RESULT_SIDE_PHOTO;
  }
  if (const int r = ProbePhotoSize(photos.frontData, photos.frontSize, photos.frontKind,
                                   &photos.frontWidth, &photos.frontHeight,
                                   ZEP_RESULT_FRONT_PHOTO)) {
    return r;
  }
  if (const int r = ProbePhotoSize(photos.sideData, photos.sideSize, photos.sideKind,
                                   &photos.sideWidth, &photos.sideHeight, ZEP_RESULT_SIDE_PHOTO)) {
    return r;
  }
  if (photos.frontData == nullptr || photos.frontWidth == 0 || photos.frontHeight == 0) {
    return ZEP_RESULT_FRONT_PHOTO;
  }
  if ((caps & ZEP_CAP_SIDE_OPTIONAL) == 0 && photos.sideKind != ZEP_PHOTO_LATER &&
      (photos.sideData == nullptr || photos.sideWidth == 0 || photos.sideHeight == 0)) {
    return ZEP_RESULT_SIDE_PHOTO;
  }
  if ((caps & ZEP_CAP_AUTO_FRONT_POINTS) == 0 && photos.frontPoints[0].code == 0) {
    return ZEP_RESULT_FRONT_POINTS;
  }
  if ((caps & ZEP_CAP_AUTO_SIDE_POINTS) == 0 && photos.sidePoints[0].code == 0 &&
      photos.sideKind != ZEP_PHOTO_NONE) {
    return ZEP_RESULT_SIDE_POINTS;
  }
  // Both output pointers are written by the output step.
  if (outBuf == nullptr || outLen == nullptr) return ZEP_RESULT_NO_OUTPUT;
  return ValidateJob(&prefs, &photos);
}

void FillJobRecord(KOB& record, const InputPhotos& photos, const UserPrefs& prefs) {
  record.ApplyUserPrefs(prefs, false);
  record.SetSidePhotoPending(photos.sideKind == ZEP_PHOTO_LATER);

  DecodeJobPhoto(&record.frontBitmap, true, &photos);
  const bool frontPointsGiven = photos.frontPoints[0].code != 0;
  const bool sidePointsMissing =
      photos.sidePoints[0].code == 0 && photos.sideKind != ZEP_PHOTO_NONE;
  KOBPointBlock front = record.record.block(KOBBlock::Front);
  front.setScale(1);
  front.setCount(frontPointsGiven ? ZEP_FRONT_POINT_COUNT : 0);

  KOBPointBlock side = record.record.block(KOBBlock::Side);
  if (photos.sideData != nullptr) {
    DecodeJobPhoto(&record.sideBitmap, false, &photos);
    side.setScale(1);
    side.setCount(sidePointsMissing ? 0 : ZEP_SIDE_POINT_COUNT);
  } else {
    side.setCount(0);
    record.record.block(KOBBlock::SecondSide).setCount(0);
  }

  if (!frontPointsGiven || sidePointsMissing) {
    record.record.setFlags(record.record.flags() | KOBRecord::kFlagAutomaticLocation);
  }
  CopyGuidePoints(front, photos.frontPoints, ZEP_FRONT_POINT_COUNT);
  if (photos.sideData != nullptr) CopyGuidePoints(side, photos.sidePoints, ZEP_SIDE_POINT_COUNT);
}

int RunJob(InputPhotos* photos, UserPrefs* prefs, void** outBuf, int* outLen,
           const char* dataPath) {
  if (prefs == nullptr) return ZEP_RESULT_NO_PREFS;
  if (photos == nullptr) return ZEP_RESULT_PHOTO_KIND;
  SetLiveRecords(*photos, *prefs);

  int result = ZEP_RESULT_UNEXPECTED;
  ResetJobState();
  KOB* record = nullptr;
  try {
    CreateFileTable();
    TickProgress(1);
    int caps = 0;
    QVZEP_GetCaps(&caps);
    const int refusal = CheckPhotosRecord(*photos, *prefs, outBuf, outLen, caps);
    if (refusal != ZEP_RESULT_OK) {
      CloseFileTable();
      // A photo header that could not be read for want of memory is no
      // fault of the photo.
      if (!AllocationFailed()) return refusal;
      InternalErrorCode = ZEP_ERR_NO_MEMORY;
      return MapErrorCode();
    }
    record = new KOB();
    if (record != nullptr) {
      FillJobRecord(*record, *photos, *prefs);
      result = RunJobWithDataPath(*record, outBuf, outLen, dataPath);
      delete record;
      record = nullptr;
    }
  } catch (...) {
    delete record;
  }

  result = FinishJob(result, outBuf, outLen);
  try {
    TickProgress(100);
  } catch (...) {
    // An interrupt that set no internal code yet has now set 49; the second
    // report reaches the host.
    TickProgress(100);
  }
  return result;
}

int RunKobJob(const void* jobData, uint32_t jobSize, void** outBuf, int* outLen,
              const char* dataPath) {
  SetAllocatorHooks(&RuntimeMalloc, &RuntimeFree);
  ResetJobState();
  // The live copies mark every late value as not yet known: a wait takes
  // only what the host supplies during this job.
  MarkLiveRecordsUnknown();
  CreateFileTable();

  int result = ZEP_RESULT_UNEXPECTED;
  if (outBuf == nullptr || outLen == nullptr) {
    CloseFileTable();
    return ZEP_RESULT_NO_OUTPUT;
  }
  try {
    KOB record;
    record.LoadFromMemory(jobData, jobSize);
    result = RunJobWithDataPath(record, outBuf, outLen, dataPath);
  } catch (...) {
  }
  return FinishJob(result, outBuf, outLen);
}

extern "C" {

int QVZEP(InputPhotos* photos, UserPrefs* prefs, void** outBuf, int* outLen,
          const char* dataPath) {
  const LibraryClaim claim;
  if (!claim.Held()) return ZEP_RESULT_BUSY;
  JobArguments args{photos, prefs, outBuf, outLen, dataPath, ZEP_RESULT_UNEXPECTED};
  QVThread thread;
  thread.Init(&RunJobThreadRoutine, &args, 5, 8, 65536);
  thread.Run();
  return args.result;
}

int QVZEP_with_kob(const void* jobData, uint32_t jobSize, void** outBuf, int* outLen, uintptr_t,
                   uintptr_t, const char* dataPath) {
  const LibraryClaim claim;
  if (!claim.Held()) return ZEP_RESULT_BUSY;
  return RunKobJob(jobData, jobSize, outBuf, outLen, dataPath);
}

}  // extern "C"
