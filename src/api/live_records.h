// The job's live copies of the host's two records.
//
// A job that waits for values the host supplies late (the person data, the
// accessories, a side photo) polls these copies; QVZEP_LiveUpdate writes them
// from another host thread. Writers and readers exchange whole records under
// a short lock, so a reader never sees a record that is half written.
#pragma once

#include <atomic>
#include <cstdint>

#include "api/host_records.h"

// 1 while the live copies are being written or read; a marker only.
extern std::atomic<uint8_t> LiveUpdateBusy;

// Job start of QVZEP: the live copies become copies of the host's records.
void SetLiveRecords(const InputPhotos& photos, const UserPrefs& prefs);

// Job start of QVZEP_with_kob: every value that can arrive late is marked as
// not yet known (sex and age 2, hair and glasses 1, side photo kind 4), all
// else zero, so that a wait only takes values supplied during this job.
void MarkLiveRecordsUnknown();

// Copies the live copies out (either pointer may be null). Nothing is copied
// when an internal error code is set. After the copy, a pending interrupt
// raises internal code 49 (empty text). Always returns true otherwise.
bool ReadLiveRecords(InputPhotos* photosOut, UserPrefs* prefsOut);

// The body of QVZEP_LiveUpdate: copies the values of the two records that
// are known into the live copies (either pointer may be null); returns 0.
//  - prefs: ageCode unless 2; sexCode unless 2; unless hairCode is 1 the hair
//    code, colour choice and the three colour bytes; unless specsCode is 1
//    the glasses code and colour choice.
//  - photos: unless sideKind is 4 the side photo's kind, data, size, width
//    and height. Nothing else of either record is taken.
int ApplyLiveUpdate(const InputPhotos* photos, const UserPrefs* prefs);
