/*
 * Builds a scrambled data file in memory: a header of magic, tag, two check words and the seed,
 * each word low byte first, followed by the content XORed under that seed.
 */
#include "qvscramble/data_file_writer.h"

#include "foundation/scramble_settings.h"
#include "foundation/scrambled_file.h"

namespace {

void PutLe32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

std::vector<uint8_t> ScrambleDataFile(const std::vector<uint8_t>& content, int32_t fileSeed) {
  std::vector<uint8_t> out(kScrambledHeaderSize + content.size());
  for (int i = 0; i < 4; ++i) {
    out[i] = kScrambledMagic[i];
    out[4 + i] = kScrambledTag[i];
  }
  PutLe32(&out[8], kScrambledCheckWord1);
  PutLe32(&out[12], kScrambledCheckWord2);
  PutLe32(&out[16], static_cast<uint32_t>(fileSeed));
  for (size_t i = 0; i < content.size(); ++i) out[kScrambledHeaderSize + i] = content[i];
  // Only the content is XORed; the header, with the seed in it, stays readable.
  XorScrambledWindow(out.data() + kScrambledHeaderSize, content.size(), fileSeed);
  return out;
}
