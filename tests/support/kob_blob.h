// Builds serialized job records for tests and seeds: a reset record, then
// changes, then JPEG attachments appended after the record.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/bitmap.h"
#include "job/kob.h"

namespace qvzep_test {

// A small JPEG of a width x height image in one flat colour (B, G, R).
std::vector<uint8_t> MakeJpeg(int32_t width, int32_t height, uint8_t blue = 40,
                              uint8_t green = 80, uint8_t red = 160);

class KobBlob {
 public:
  KobBlob();
  KOBRecord& Record() { return record_; }
  // Appends data after the record and adds an attachment entry for it.
  void Attach(uint32_t type, const std::vector<uint8_t>& data);
  // Adds an attachment entry as given, without data.
  void AttachRaw(uint32_t type, uint32_t offset, uint32_t size);
  // The record followed by the appended data.
  std::vector<uint8_t> Bytes() const;

 private:
  KOBRecord record_;
  std::vector<uint8_t> tail_;
};

}  // namespace qvzep_test
