// KOB: the job record as the pipeline sees it: who is modelled, which hair
// and glasses are wanted, whether the side photo comes later, the guide
// points of up to three photos and the front and side photos as bitmaps.
//
// QVZEP builds it from the host's two records; QVZEP_with_kob reads it from
// its serialized form (the 1,352-byte record followed by JPEG attachments).
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/bitmap.h"
#include "foundation/small_block_pool.h"
#include "job/kob_record.h"
#include "qvzep.h"

// The year against which ages are taken.
int32_t ReferenceYear();

class KOB : public PoolObject {
 public:
  static constexpr uint32_t kFrontAttachment = 6001;
  static constexpr uint32_t kSideAttachment = 6002;
  static constexpr uint32_t kSecondSideAttachment = 6003;

  // Empty bitmaps, side photo not pending, then Reset.
  KOB();
  virtual ~KOB();
  KOB(const KOB&) = delete;
  KOB& operator=(const KOB&) = delete;

  // Empties both bitmaps, zeroes the record, writes its stored defaults and
  // then the reset values: birth date 1 / 1 / 1900, gender 1, hair colour 1,
  // frame colour 0x34322F, front block scale 1 and count 0, side block
  // count 0.
  void Reset();

  // Reads a serialized job of size bytes. Returns 1, leaving the record as
  // it was, when the blob is shorter than the record or its header is not
  // usable (record size, tags, point-block counts 0..9, fewer than 8
  // attachments). Otherwise takes the record, rescales the point blocks to
  // scale 1, decodes the JPEG attachments (6001 front, 6002 and 6003 side;
  // others skipped) and returns 0. An attachment that does not lie inside
  // the blob or does not decode raises internal code 11.
  int Load(const void* blob, size_t size);
  bool LoadFromMemory(const void* blob, size_t size) { return Load(blob, size) == 0; }

  // The front (true) or side bitmap has a non-zero width and height.
  bool HasPhoto(bool front) const;

  // unknown: birth date 0 / 0 / 0; else 1 / 1 and the reference year less 2
  // for a child, less 21 otherwise.
  void SetAgeCode(bool child, bool unknown);
  bool IsPersonDataMissing() const;

  void SetHairColour(uint32_t rgb);
  uint32_t GetHairColour() const;
  uint32_t GetPhotoColour() const;
  // 1 red 0xFF0000, 2 grey 0x323228, 3 0x00FF00, any other 0x0000FF.
  void SetHairColourChoice(int32_t choice);
  // 0 for frame 0x235682, 2 for 0xC8C8C8, else 1.
  int GetSpecsColourChoice() const;
  bool AreAccessoriesPending() const;

  void SetSidePhotoPending(bool pending) { sidePhotoPending = pending ? -1 : 0; }
  bool IsSidePhotoPending() const { return sidePhotoPending != 0; }

  // Maps the host's preferences into the record. With knownOnly set (the
  // waits for late values) a value still marked as not yet known leaves the
  // record as it is.
  void ApplyUserPrefs(const UserPrefs& prefs, bool knownOnly);

  KOBRecord record;
  QV_Bitmap frontBitmap;
  QV_Bitmap sideBitmap;
  int32_t sidePhotoPending = 0;  // -1: the side photo comes later

 private:
  void DecodeAttachments(const uint8_t* blob, size_t size);
};
