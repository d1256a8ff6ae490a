// Arbitrary bytes as a TGA data file (also the scrambled type 3).
#include <cstddef>
#include <cstdint>

#include "foundation/alpha_bitmap.h"
#include "foundation/bitmap.h"
#include "foundation/error_model.h"
#include "foundation/tga_image.h"
#include "fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzInputFile input;
  if (!input.Set(data, size)) return 0;
  ClearErrorState();
  QV_Bitmap colour;
  QV_AlphaBitmap alpha;
  try {
    ReadTGA(colour, alpha, input.directory(), input.name());
    // Both planes come from one file, so differing dimensions mean a broken result and trap as a
    // crash. A CoreException raised by malformed input is an accepted ending.
    if (colour.width != alpha.width || colour.height != alpha.height) __builtin_trap();
  } catch (CoreException) {
  }
  return 0;
}
