/*
 * Keeps the storage behind an image pyramid: a source bitmap, a table of levels with matching
 * ownership flags, and a filter kernel. A build first settles the level count in BeginBuild, then
 * NewLevelTable places the source at entry 0 and leaves the other entries empty for the pyramid to
 * fill. Entry 0 and the source member name the same bitmap, so teardown leaves it to DropSource
 * and padding updates both. Failures inside these methods end in RaiseInvalidState, which throws.
 */
#include "foundation/pyramid_level_store.h"

#include "foundation/error_model.h"
#include "foundation/pyramid_filter.h"
#include "foundation/small_block_pool.h"

template <typename Bitmap, int Channels>
void PyramidLevelStore<Bitmap, Channels>::RaiseInvalidState() {
  ThrowCoreException(ZEP_ERR_INVALID_STATE, ErrorText::Empty);
}

template <typename Bitmap, int Channels>
float* PyramidLevelStore<Bitmap, Channels>::NewKernel(int32_t count) {
  if (count <= 0) return nullptr;
  float* k = PoolNewArray<float>(static_cast<size_t>(count));
  if (k == nullptr) RaiseInvalidState();
  return k;
}

template <typename Bitmap, int Channels>
void PyramidLevelStore<Bitmap, Channels>::DeleteKernel(float* k) {
  if (k != nullptr) PoolDeleteArray(k);
}

// The loop starts at 1 because level 0 is the source, which DropSource deletes; starting at 0
// would delete an owned source twice. levelCount must still be the count the table was built with.
template <typename Bitmap, int Channels>
void PyramidLevelStore<Bitmap, Channels>::DropLevelTable() {
  if (levels != nullptr) {
    for (int32_t i = 1; i < levelCount; ++i) {
      if (levels[i] != nullptr && levelOwned[i]) delete levels[i];
    }
    PoolDeleteArray(levels);
    levels = nullptr;
  }
  if (levelOwned != nullptr) PoolDeleteArray(levelOwned);
  levelOwned = nullptr;
}

template <typename Bitmap, int Channels>
void PyramidLevelStore<Bitmap, Channels>::DropSource() {
  if (source != nullptr && ownsSource) delete source;
  source = nullptr;
  hasSource = false;
  ownsSource = false;
}

// The table goes first, while levelCount still tells how many entries it has; the count is cleared
// only afterwards.
template <typename Bitmap, int Channels>
void PyramidLevelStore<Bitmap, Channels>::ReleaseStore() {
  DropLevelTable();
  DropSource();
  DeleteKernel(kernel);
  kernel = nullptr;
  kernelTaps = 0;
  levelCount = 0;
  padOdd = false;
}

template <typename Bitmap, int Channels>
void PyramidLevelStore<Bitmap, Channels>::ReplaceSource(Bitmap* bitmap, bool borrowed) {
  // Passing the present source again keeps the bitmap alive and only updates who owns it. A null
  // bitmap drops the old source and leaves both flags false.
  if (bitmap != source) DropSource();
  source = bitmap;
  hasSource = bitmap != nullptr;
  ownsSource = hasSource && !borrowed;
}

// Reads source without a test, so callers check hasSource first.
template <typename Bitmap, int Channels>
int32_t PyramidLevelStore<Bitmap, Channels>::NaturalCount(float reduction) const {
  const int32_t minSide = source->width < source->height ? source->width : source->height;
  return NaturalLevelCount(minSide, reduction);
}

template <typename Bitmap, int Channels>
void PyramidLevelStore<Bitmap, Channels>::LimitLevelCount(int32_t n, float reduction) {
  // The first decision stands: a count already set is not changed here, nor by BeginBuild.
  if (levelCount != 0 || n < 1) return;
  levelCount = n;
  if (hasSource) {
    // For a 30 x 20 source halved each time, ln 20 / ln 2 is about 4.3, which gives 5 levels, so a
    // request for 8 becomes 5 and a request for 3 stays 3.
    const int32_t natural = NaturalCount(reduction);
    if (natural < levelCount) levelCount = natural;
  }
}

template <typename Bitmap, int Channels>
void PyramidLevelStore<Bitmap, Channels>::StoreGaussianKernel(float offset, float sigma,
                                                              int32_t taps) {
  // The new kernel is complete before the old one is deleted, so a raise in NewKernel leaves the
  // stored kernel and its tap count as they were. With taps at 0 or below, the stored kernel is
  // simply removed.
  float* taken = NewKernel(taps);
  if (taken != nullptr) MakeGaussianKernel(offset, sigma, taps, taken);
  DeleteKernel(kernel);
  kernel = taken;
  kernelTaps = taps > 0 ? taps : 0;
}

template <typename Bitmap, int Channels>
void PyramidLevelStore<Bitmap, Channels>::BeginBuild(bool pad, float reduction) {
  if (!hasSource) RaiseInvalidState();
  padOdd = pad;
  if (levelCount == 0) levelCount = NaturalCount(reduction);
}

// Needs a decided levelCount and no table in place, since both pointers are overwritten without
// being freed.
template <typename Bitmap, int Channels>
bool PyramidLevelStore<Bitmap, Channels>::NewLevelTable() {
  const size_t n = static_cast<size_t>(levelCount);
  levels = PoolNewArray<Bitmap*>(n);
  levelOwned = PoolNewArray<bool>(n);
  if (levels == nullptr || levelOwned == nullptr) return false;
  levels[0] = source;
  // PadLevelSides consults this copy of the flag to decide whether the unpadded source may be
  // deleted.
  levelOwned[0] = ownsSource;
  for (size_t i = 1; i < n; ++i) {
    levels[i] = nullptr;
    levelOwned[i] = true;
  }
  return true;
}

template <typename Bitmap, int Channels>
void PyramidLevelStore<Bitmap, Channels>::CheckLevel(int32_t level) const {
  // Only the table and the range are tested; an entry that has not been filled yet passes.
  if (levels == nullptr || level < 0 || level >= levelCount) RaiseInvalidState();
}

template <typename Bitmap, int Channels>
bool PyramidLevelStore<Bitmap, Channels>::PadLevelSides(int32_t level) {
  CheckLevel(level);
  Bitmap* old = levels[level];
  if (!HasOddSide(*old)) return false;
  // Adding the lowest bit rounds an odd side up and leaves an even one alone: 5 becomes 6, 6 stays
  // 6.
  const int32_t w = old->width + (old->width & 1);
  const int32_t h = old->height + (old->height & 1);
  auto* padded = new Bitmap(w, h);
  if (padded == nullptr) RaiseInvalidState();
  if (!Allocated(*padded, w, h)) {
    // Nothing else refers to the copy yet, so it is deleted before the raise; the level itself is
    // still unchanged.
    delete padded;
    RaiseInvalidState();
  }
  PadToEven(old->data, old->width, old->height, Channels, padded->data);
  // The old pixels are needed until PadToEven has copied them. A borrowed source is not deleted,
  // and from here on the table works on its own copy.
  if (levelOwned[level]) delete old;
  levels[level] = padded;
  levelOwned[level] = true;
  if (level == 0) {
    source = padded;
    ownsSource = true;
  }
  return true;
}

// The member definitions live in this source file, so a further bitmap type needs an instantiation
// here and an extern declaration in the header.
template class PyramidLevelStore<QV_Bitmap, 3>;
template class PyramidLevelStore<QV_AlphaBitmap, 1>;
