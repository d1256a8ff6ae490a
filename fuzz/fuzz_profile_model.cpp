// The profile locator's data files at their full size, made from a small
// input: the two files the automatic side analysis reads ("90016", 16 x
// 7224 records of five values; "90017", the 84 x 86 peak map), the profile
// model built from what they hold, and the two profile searches run with
// it on small images. Valid files are megabytes, so the input describes
// them instead of being one:
//   byte 0: bit 0 writes header values of the input's choosing (bytes 1-8,
//     two floats) instead of the shapes the reader requires; bit 1 cuts the
//     histogram file short by bytes 9-10 values; bit 2 lets raw floats of
//     the input (bytes 11 on, four at a time) stand among the values, NaN
//     and infinities included;
//   the rest: the values, each picked by a hash of its place from the
//     input's bytes through a table of telling values (0, the rules'
//     thresholds, huge and tiny magnitudes, negatives); the histogram
//     file repeats a block of 4,099 such values (a prime, so that the
//     repeats fall on other levels, pixels and channels).
// The images the searches score are grey ramps shaded by the input.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/bitmap.h"
#include "foundation/file_access.h"
#include "foundation/float_vector.h"
#include "foundation/small_block_pool.h"
#include "fuzz_input_file.h"
#include "fuzz_try.h"
#include "location/face_locator.h"
#include "location/profile_model.h"

namespace {

constexpr int32_t kLevels = kProfileDataLevels;
constexpr size_t kHeaderBytes = 11;
constexpr size_t kBlockValues = 4099;
constexpr float kTelling[] = {0.0f,   1.0f,  2.0f,   2.5f,    3.0f,     9.5f,    10.0f,
                              12.0f,  16.0f, 46.0f,  100.0f,  162.0f,   255.0f,  256.0f,
                              0.01f,  0.5f,  -1.0f,  -100.0f, 1e-30f,   1e30f,   -1e30f,
                              3e38f,  7.0f,  40.0f,  80.0f,   120.0f,   1e6f,    -3e38f};
constexpr size_t kTellingCount = sizeof kTelling / sizeof kTelling[0];

class ValueSource {
 public:
  ValueSource(const uint8_t* data, size_t size) : data_(data), size_(size) {
    raw_ = size > kHeaderBytes && (data[0] & 4) != 0;
  }
  float At(uint64_t k) const {
    if (size_ <= kHeaderBytes) return kTelling[k % kTellingCount];
    const size_t body = size_ - kHeaderBytes;
    uint64_t h = (k + 1) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    const uint8_t b = data_[kHeaderBytes + h % body];
    if (raw_ && b >= 0xF0 && body >= 4) {
      float v;
      std::memcpy(&v, data_ + kHeaderBytes + (h >> 8) % (body - 3), sizeof v);
      return v;
    }
    // Mostly small counts, with the telling values among them.
    return b < 0xC0 ? static_cast<float>(b % 48) : kTelling[b % kTellingCount];
  }

 private:
  const uint8_t* data_;
  size_t size_;
  bool raw_ = false;
};

// The file's bytes: two header values, then `count` values repeating the
// block.
std::vector<uint8_t> FileBytes(float rows, float cols, const std::vector<float>& block,
                               size_t count) {
  std::vector<uint8_t> bytes((2 + count) * sizeof(float));
  const float header[2] = {rows, cols};
  std::memcpy(bytes.data(), header, sizeof header);
  for (size_t done = 0; done < count; done += block.size()) {
    const size_t n = count - done < block.size() ? count - done : block.size();
    std::memcpy(bytes.data() + (2 + done) * sizeof(float), block.data(), n * sizeof(float));
  }
  return bytes;
}

float HeaderFloat(const uint8_t* data, size_t size, size_t at, float otherwise) {
  if (size < at + 4) return otherwise;
  float v;
  std::memcpy(&v, data + at, sizeof v);
  return v;
}

// A grey ramp shaded by the input's bytes.
QV_Bitmap Image(int32_t width, int32_t height, const uint8_t* data, size_t size) {
  QV_Bitmap image(width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t shade = size > 0 ? data[static_cast<size_t>(x * 7 + y * 13) % size] : 0;
      const uint8_t v = static_cast<uint8_t>((x * 3 + y * 2) ^ shade);
      image.SetPixel(x, y, QVPixel{v, static_cast<uint8_t>(v + 40), static_cast<uint8_t>(255 - v)});
    }
  }
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    SetAllocatorHooks(nullptr, nullptr);
    return true;
  }();
  (void)ready;
  static FuzzInputFile histogramFile;
  static FuzzInputFile peakFile;
  const uint8_t mode = size > 0 ? data[0] : 0;
  const ValueSource values(data, size);
  const bool ownHeader = (mode & 1) != 0;
  const float rows = ownHeader ? HeaderFloat(data, size, 1, kLevels) : kLevels;
  const float cols = ownHeader ? HeaderFloat(data, size, 5, kProfileWindowPixels)
                               : static_cast<float>(kProfileWindowPixels);
  size_t count = static_cast<size_t>(kLevels) * kProfileWindowPixels * 5;
  if ((mode & 2) != 0 && size >= 11) count -= 1 + (data[9] | (data[10] << 8)) % count;
  std::vector<float> block(kBlockValues);
  for (size_t k = 0; k < kBlockValues; ++k) block[k] = values.At(k);
  std::vector<uint8_t> bytes = FileBytes(rows, cols, block, count);
  if (!histogramFile.Set(bytes.data(), bytes.size())) return 0;
  const size_t peakValues = static_cast<size_t>(kPeakMapRows) * kPeakMapColumns;
  block.resize(peakValues);
  for (size_t k = 0; k < peakValues; ++k) block[k] = values.At(k * 31 + 7);
  bytes = FileBytes(ownHeader ? rows * 5.25f : static_cast<float>(kPeakMapRows),
                    static_cast<float>(kPeakMapColumns), block, peakValues);
  if (!peakFile.Set(bytes.data(), bytes.size())) return 0;
  SetDataDirectory(histogramFile.directory());
  const std::string histogramPath = histogramFile.path();
  const std::string peakPath = peakFile.path();
  ZEPFaceLocator locator;
  bool loaded = false;
  FuzzTry([&] {
    locator.LoadProfileModel(histogramPath.c_str(), peakPath.c_str());
    locator.BuildProfileModel();
    loaded = true;
  });
  SetDataDirectory(nullptr);
  if (!loaded) return 0;
  const QV_Bitmap cut = Image(104, 106, data, size);
  FuzzTry([&] {
    float total = 0.0f, peak = 0.0f;
    locator.LocateProfileFeatures(cut, 0, nullptr, &total, &peak);
  });
  QV_Bitmap photo = Image(96, 100, data, size);  // level 0 only, six windows
  FuzzTry([&] {
    QVFloatVector levels[kProfileLevelVectors];
    uint8_t flags[kProfileLevelFlags];
    int32_t first = 0, last = 0;
    locator.LocateProfile(levels, photo, "", false, nullptr, &first, &last, flags);
  });
  return 0;
}
