// Arbitrary bytes as BMP data in memory (probe, then decode) and as a BMP
// data file (also the scrambled "CM" variant).
#include <cstddef>
#include <cstdint>

#include "foundation/bitmap.h"
#include "foundation/bmp_image.h"
#include "foundation/error_model.h"
#include "fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 0;
  const uint8_t* pixels = nullptr;
  const bool probed = ProbeBMPBuffer(data, size, &width, &height, &depth, &pixels);
  QV_Bitmap decoded;
  const bool ok = DecodeBMPBuffer(decoded, data, size);
  if (ok && (!probed || decoded.width != width || decoded.height != height)) __builtin_trap();

  static FuzzInputFile input;
  if (!input.Set(data, size)) return 0;
  ClearErrorState();
  QV_Bitmap read;
  try {
    ReadBMP(read, input.directory(), input.name());
  } catch (CoreException) {
  }
  return 0;
}
