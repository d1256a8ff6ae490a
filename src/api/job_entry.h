// The frames of the two job entries: state reset, the checks of the host's
// records, the job record, the catch of every failure, the result map, the
// closing of files and the final progress report.
#pragma once

#include <cstdint>

#include "api/host_records.h"
#include "job/kob.h"

// What QVZEP runs (through a QVThread on the calling thread).
int RunJob(InputPhotos* photos, UserPrefs* prefs, void** outBuf, int* outLen,
           const char* dataPath);

// The checks of a photos record before a job; 0 when the job may start.
// Reads missing JPEG and BMP sizes from the file headers into the record.
int CheckPhotosRecord(InputPhotos& photos, const UserPrefs& prefs, void** outBuf, int* outLen,
                      int caps);

// Fills a job record (reset to its defaults) from the host's checked records:
// preferences, side photo pending, decoded photos, point blocks and flags.
// A photo that does not decode raises its code (job_photo.h).
void FillJobRecord(KOB& record, const InputPhotos& photos, const UserPrefs& prefs);

// What QVZEP_with_kob runs.
int RunKobJob(const void* jobData, uint32_t jobSize, void** outBuf, int* outLen,
              const char* dataPath);
