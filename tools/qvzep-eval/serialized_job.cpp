#include "serialized_job.h"

#include <algorithm>

#include "api/job_entry.h"
#include "job/kob.h"

namespace qvzep_eval {
namespace {

void Attach(KOBRecord& record, std::vector<uint8_t>& blob, uint32_t type, const uint8_t* data,
            uint32_t size) {
  const int index = record.attachmentCount();
  record.setAttachment(index, {type, static_cast<uint32_t>(blob.size()), size});
  record.setAttachmentCount(static_cast<uint16_t>(index + 1));
  blob.insert(blob.end(), data, data + size);
}

}  // namespace

std::vector<uint8_t> SerializeJob(const InputPhotos& photos, const UserPrefs& prefs) {
  // The record QVZEP would make of the two host records, flags included;
  // its decoded bitmaps are not part of the serialized form.
  KOB job;
  FillJobRecord(job, photos, prefs);
  KOBRecord record = job.record;
  record.setAttachmentCount(0);
  std::vector<uint8_t> blob(KOBRecord::kSize);
  Attach(record, blob, KOB::kFrontAttachment, photos.frontData,
         photos.frontSize);
  if (photos.sideData != nullptr) {
    Attach(record, blob, KOB::kSideAttachment, photos.sideData,
           photos.sideSize);
  }
  std::copy(record.Bytes(), record.Bytes() + KOBRecord::kSize, blob.begin());
  return blob;
}

}  // namespace qvzep_eval
