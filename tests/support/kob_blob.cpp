/*
 * Assembles a job record in memory with its attachments behind it. The record is edited in place
 * while attached data collects in a separate tail, and Bytes joins the two, so record changes made
 * between attachments still count.
 */
#include "support/kob_blob.h"

#include "foundation/jpeg_memory.h"

namespace qvzep_test {

std::vector<uint8_t> MakeJpeg(int32_t width, int32_t height, uint8_t blue, uint8_t green,
                              uint8_t red) {
  QV_Bitmap bitmap(width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) bitmap.SetPixel(x, y, QVPixel{blue, green, red});
  }
  // Three bytes per pixel plus 4096 leaves room for the JPEG headers, which outweigh the pixels in
  // tiny images.
  std::vector<uint8_t> buffer(static_cast<size_t>(width) * height * 3 + 4096);
  const int length = EncodeJPEGBuffer(bitmap, buffer.data(), static_cast<int>(buffer.size()), 90);
  buffer.resize(static_cast<size_t>(length));
  return buffer;
}

KobBlob::KobBlob() {
  KOB reset;
  record_ = reset.record;
}

void KobBlob::Attach(uint32_t type, const std::vector<uint8_t>& data) {
  // Taken before the tail grows: the first attachment starts at kSize, and one following 100 bytes
  // at kSize + 100.
  const uint32_t offset = static_cast<uint32_t>(KOBRecord::kSize + tail_.size());
  tail_.insert(tail_.end(), data.begin(), data.end());
  AttachRaw(type, offset, static_cast<uint32_t>(data.size()));
}

void KobBlob::AttachRaw(uint32_t type, uint32_t offset, uint32_t size) {
  // The current count is the next free index, so entries keep the order of the calls.
  const int index = record_.attachmentCount();
  record_.setAttachment(index, {type, offset, size});
  record_.setAttachmentCount(static_cast<uint16_t>(index + 1));
}

std::vector<uint8_t> KobBlob::Bytes() const {
  std::vector<uint8_t> bytes(record_.Bytes(), record_.Bytes() + KOBRecord::kSize);
  bytes.insert(bytes.end(), tail_.begin(), tail_.end());
  return bytes;
}

}  // namespace qvzep_test
