// The level table the colour and mask pyramids share: the source, the levels
// built from it with their ownership flags, and the reduction kernel.
//
// Level 0 is always the source; the source is deleted by whoever owns it
// when ownsSource is set. Every other level is owned by the table. Padding a
// level to even sizes replaces it by an owned copy; for level 0 the source
// follows the copy. Misuse and storage that cannot be had raise
// ZEP_ERR_INVALID_STATE with an empty text.
#pragma once

#include <cstdint>

#include "foundation/alpha_bitmap.h"
#include "foundation/bitmap.h"

// Bitmap is the level type, Channels its bytes a pixel.
template <typename Bitmap, int Channels>
class PyramidLevelStore {
 public:
  PyramidLevelStore() = default;
  PyramidLevelStore(const PyramidLevelStore&) = delete;
  PyramidLevelStore& operator=(const PyramidLevelStore&) = delete;

  Bitmap** levels = nullptr;
  bool* levelOwned = nullptr;
  int32_t levelCount = 0;
  bool padOdd = false;
  bool hasSource = false;
  bool ownsSource = false;
  Bitmap* source = nullptr;
  float* kernel = nullptr;
  int32_t kernelTaps = 0;

 protected:
  ~PyramidLevelStore() = default;

  [[noreturn]] static void RaiseInvalidState();
  static bool HasOddSide(const Bitmap& b) { return ((b.width | b.height) & 1) != 0; }
  // True when a bitmap that should hold pixels got its block.
  static bool Allocated(const Bitmap& b, int32_t w, int32_t h) {
    return b.width == w && b.height == h && (b.data != nullptr || w == 0 || h == 0);
  }
  // A new kernel block of count taps, or null for none.
  static float* NewKernel(int32_t count);
  static void DeleteKernel(float* k);

  // Deletes the level table and the owned levels past 0.
  void DropLevelTable();
  void DropSource();
  // Deletes the table, the source and the kernel, and forgets the level
  // count and padding.
  void ReleaseStore();
  // Takes bitmap as the source, dropping the old one when it differs; the
  // source is owned unless borrowed.
  void ReplaceSource(Bitmap* bitmap, bool borrowed);
  // The level count the source's shorter side allows at the given reduction.
  int32_t NaturalCount(float reduction) const;
  // Decides the level count while it is still 0: n, lowered to the natural
  // count when a source exists. A count below 1 is ignored.
  void LimitLevelCount(int32_t n, float reduction);
  void StoreGaussianKernel(float offset, float sigma, int32_t taps);
  // No source: raises. Otherwise records the padding and decides a level
  // count still undecided.
  void BeginBuild(bool pad, float reduction);
  // A new table of levelCount entries: level 0 the source, the others empty
  // and owned. False when the storage cannot be had; the caller then drops
  // the table.
  bool NewLevelTable();
  void CheckLevel(int32_t level) const;
  // Replaces a level with odd sides by an owned copy padded to even sides.
  // True when the level was replaced.
  bool PadLevelSides(int32_t level);
};

extern template class PyramidLevelStore<QV_Bitmap, 3>;
extern template class PyramidLevelStore<QV_AlphaBitmap, 1>;
