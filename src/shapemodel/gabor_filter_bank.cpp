/*
 * Correlates an image with complex wave kernels in 8 orientations and compares the resulting jet
 * of magnitudes and phases with a reference jet. Build prepares the kernels and wave vectors, and
 * ComputeJet fills the current jet, which the comparisons then read from the object. Most
 * comparisons first turn phase differences into a small x, y shift, then score how well the jets
 * agree once that shift is taken out. Coefficients are indexed as level * 8 + orientation
 * throughout.
 */
#include "shapemodel/gabor_filter_bank.h"

#include <cmath>
#include <cstring>

#include "foundation/cpu_variants.h"
#include "foundation/elementary_functions.h"
#include "foundation/error_model.h"

#if QV_CPU_VARIANTS
#include <immintrin.h>
#endif

namespace {

constexpr float kPi = 3.14159265358979f;

// The wave number halves every two levels: pi / 2 at level 0, pi / 4 at level 2, pi / 8 at level
// 4.
float WaveNumber(int32_t level) {
  return kPi * qvmath::Pow(2.0f, -static_cast<float>(level + 2) / 2.0f);
}

// One turn is enough because two phases within -pi to pi differ by at most 2 pi. A difference of
// 5.0 becomes about -1.28.
float WrapPhase(float d) {
  if (d < -kPi) d += 2.0f * kPi;
  if (d > kPi) d -= 2.0f * kPi;
  return d;
}

}  // namespace

namespace qv_gabor_variants {

// The window of side x side pixels from `window` (rows `stride` floats
// apart) against the interleaved kernels: re[o] and im[o] for the 8
// orientations, each a float sum from 0 over the window's rows and columns
// in ascending order.
QV_PLAIN_VARIANT void CorrelateWindow(const float* window, size_t stride, int32_t side,
                                      const float* kernels, float* re, float* im) {
  for (int32_t o = 0; o < kGaborOrientations; ++o) re[o] = im[o] = 0.0f;
  for (int32_t r = 0; r < side; ++r) {
    const float* row = window + static_cast<size_t>(r) * stride;
    // A pixel takes 16 floats, 8 real values followed by 8 imaginary ones. With side 3, row 2
    // therefore starts at float 2 * 3 * 16 = 96.
    const float* k = kernels + static_cast<size_t>(r) * static_cast<size_t>(side) * 16;
    for (int32_t col = 0; col < side; ++col, k += 16) {
      const float v = row[col];
      for (int32_t o = 0; o < kGaborOrientations; ++o) {
        re[o] += k[o] * v;
        im[o] += k[8 + o] * v;
      }
    }
  }
}

#if QV_CPU_VARIANTS
// The 8 orientations in the 8 lanes, every lane with the steps above.
__attribute__((target("avx2"))) void CorrelateWindow(const float* window, size_t stride,
                                                     int32_t side, const float* kernels,
                                                     float* re, float* im) {
  __m256 sumRe = _mm256_setzero_ps();
  __m256 sumIm = _mm256_setzero_ps();
  for (int32_t r = 0; r < side; ++r) {
    const float* row = window + static_cast<size_t>(r) * stride;
    const float* k = kernels + static_cast<size_t>(r) * static_cast<size_t>(side) * 16;
    for (int32_t col = 0; col < side; ++col, k += 16) {
      const __m256 v = _mm256_set1_ps(row[col]);
      // Multiply and add are kept separate on purpose: a fused operation rounds once instead of
      // twice, and the sums could then differ from the plain variant.
      sumRe = _mm256_add_ps(sumRe, _mm256_mul_ps(_mm256_loadu_ps(k), v));
      sumIm = _mm256_add_ps(sumIm, _mm256_mul_ps(_mm256_loadu_ps(k + 8), v));
    }
  }
  _mm256_storeu_ps(re, sumRe);
  _mm256_storeu_ps(im, sumIm);
}
#endif  // QV_CPU_VARIANTS

}  // namespace qv_gabor_variants

// If Build raises an error here, the destructor does not run, so Build and BuildKernels must free
// what they hold before raising it.
ZEPGaborFilterBank::ZEPGaborFilterBank(int32_t levels, int32_t override)
    : levelCount(levels), sigma(2.0f * kPi), kernelLevelOverride(override) {
  Build();
}

ZEPGaborFilterBank::~ZEPGaborFilterBank() { FreeStorage(); }

// Pointers are nulled and counts zeroed so that the object reads as empty and this can run again,
// as happens when Build is called on a bank already built.
void ZEPGaborFilterBank::FreeStorage() {
  for (float*& kernel : kernels_) {
    PoolDeleteArray(kernel);
    kernel = nullptr;
  }
  PoolDeleteArray(magnitudes);
  PoolDeleteArray(phases);
  PoolDeleteArray(waveNumbers_);
  PoolDeleteArray(waveVectors_);
  PoolDeleteArray(jetKernels_);
  magnitudes = phases = waveNumbers_ = waveVectors_ = jetKernels_ = nullptr;
  for (int32_t& h : halfSizes_) h = 0;
  coefficientCount = kernelCount = builtLevelCount = 0;
}

void ZEPGaborFilterBank::Build() {
  FreeStorage();
  if (orientationCount != kGaborOrientations || levelCount < 1 || levelCount > kMaxLevels ||
      kernelLevelOverride < 0 || kernelLevelOverride > levelCount) {
    RaiseError(ZEP_ERR_INVALID_STATE);
  }
  const int32_t coefficients = levelCount * kGaborOrientations;
  magnitudes = PoolNewArray<float>(coefficients);
  phases = PoolNewArray<float>(coefficients);
  waveNumbers_ = PoolNewArray<float>(levelCount);
  // The x components fill the first half and the y components the second. With 5 levels there are
  // 40 coefficients, so the y component of coefficient j is at 40 + j.
  waveVectors_ = PoolNewArray<float>(2 * coefficients);
  if (magnitudes == nullptr || phases == nullptr || waveNumbers_ == nullptr ||
      waveVectors_ == nullptr) {
    FreeStorage();
    RaiseError(ZEP_ERR_NO_MEMORY);
  }
  coefficientCount = coefficients;
  kernelCount = 2 * coefficients;
  // A zero jet has no energy, so a magnitude-weighted similarity taken before the first ComputeJet
  // gives -1.
  std::memset(magnitudes, 0, sizeof(float) * coefficients);
  std::memset(phases, 0, sizeof(float) * coefficients);
  // A nonzero override limits how many levels get kernels. The wave vectors below still cover all
  // levels, so comparisons can use levels that have no kernel here.
  builtLevelCount = kernelLevelOverride != 0 ? kernelLevelOverride : levelCount;
  for (int32_t l = 0; l < builtLevelCount; ++l) BuildKernels(l, WaveNumber(l));
  if (builtLevelCount > 0) {
    // Level 0 kernels are copied into the interleaved layout CorrelateWindow expects, so one pass
    // over the window serves all 8 orientations. For element e, orientation o has its real value
    // at 16 * e + o and its imaginary value 8 floats later.
    const size_t elements = static_cast<size_t>(2 * halfSizes_[0] + 1) * (2 * halfSizes_[0] + 1);
    jetKernels_ = PoolNewArray<float>(16 * elements);
    if (jetKernels_ == nullptr) {
      FreeStorage();
      RaiseError(ZEP_ERR_NO_MEMORY);
    }
    for (size_t e = 0; e < elements; ++e) {
      for (int32_t o = 0; o < kGaborOrientations; ++o) {
        jetKernels_[16 * e + o] = kernels_[2 * o][e];
        jetKernels_[16 * e + 8 + o] = kernels_[2 * o + 1][e];
      }
    }
  }
  for (int32_t l = 0; l < levelCount; ++l) {
    const float k = WaveNumber(l);
    waveNumbers_[l] = k;
    for (int32_t o = 0; o < kGaborOrientations; ++o) {
      // Orientations are pi / 8 apart and cover half a turn. Orientation 2 is at pi / 4, where
      // both components are about 0.707 * k.
      const float angle = kPi * static_cast<float>(o) / 8.0f;
      waveVectors_[l * 8 + o] = qvmath::Cos(angle) * k;
      waveVectors_[coefficients + l * 8 + o] = qvmath::Sin(angle) * k;
    }
  }
}

void ZEPGaborFilterBank::BuildKernels(int32_t level, float k) {
  const float sigma2 = sigma * sigma;
  // The radius is where the Gaussian envelope has dropped to 0.01, rounded down. At level 0 with
  // sigma 2 pi, sigma / k is 4 and the root gives 12.14, so h is 12 and the window is 25 pixels
  // wide; level 2 gives 24.
  const int32_t h =
      static_cast<int32_t>(std::floor(std::sqrt(-2.0f * qvmath::Log(0.01f) * sigma2 / (k * k))));
  halfSizes_[level] = h;
  const int32_t side = 2 * h + 1;
  const float c = k * k / sigma2;
  // Subtracting this constant from the cosine makes the real kernel sum to nearly zero, so uniform
  // brightness gives almost no response. The sine part is odd and needs no correction.
  const float dc = qvmath::Exp(-sigma2 / 2.0f);
  for (int32_t o = 0; o < kGaborOrientations; ++o) {
    const int32_t coefficient = level * 8 + o;
    float* re = PoolNewArray<float>(static_cast<size_t>(side) * side);
    float* im = PoolNewArray<float>(static_cast<size_t>(side) * side);
    // Both pointers are stored before the null test so that FreeStorage also releases the one that
    // succeeded when the other failed.
    kernels_[2 * coefficient] = re;
    kernels_[2 * coefficient + 1] = im;
    if (re == nullptr || im == nullptr) {
      FreeStorage();
      RaiseError(ZEP_ERR_NO_MEMORY);
    }
    const float angle = kPi * static_cast<float>(o) / 8.0f;
    const float ct = qvmath::Cos(angle);
    const float st = qvmath::Sin(angle);
    for (int32_t y = -h; y <= h; ++y) {
      for (int32_t x = -h; x <= h; ++x) {
        const float s = k * (static_cast<float>(x) * ct + static_cast<float>(y) * st);
        const float e = qvmath::Exp(-c * static_cast<float>(x * x + y * y) / 2.0f);
        const size_t at = static_cast<size_t>(y + h) * side + static_cast<size_t>(x + h);
        re[at] = c * (qvmath::Cos(s) - dc) * e;
        im[at] = c * qvmath::Sin(s) * e;
      }
    }
  }
}

int32_t ZEPGaborFilterBank::HalfSize(int32_t level) const {
  return level >= 0 && level < builtLevelCount ? halfSizes_[level] : 0;
}

// Even indices are real kernels and the odd index after each is its imaginary partner. An index on
// a level without kernels is in range but yields null.
const float* ZEPGaborFilterBank::Kernel(int32_t index) const {
  return index >= 0 && index < kernelCount ? kernels_[index] : nullptr;
}

// Taking the smaller count keeps the comparison loops within both the configured levels and the
// levels held.
int32_t ZEPGaborFilterBank::UsableLevels() const {
  const int32_t held = CoefficientLevels();
  return levelCount < held ? levelCount : held;
}

// Fills the 8 coefficients of level 0 and leaves higher levels at zero. Returns 0 on success and 1
// when the window would cross the image border; with h = 12, x must lie from 12 to width - 13.
int32_t ZEPGaborFilterBank::ComputeJet(const QVGreyBitmapFloat& image, int32_t x, int32_t y) {
  if (coefficientCount == 0 || builtLevelCount == 0) RaiseError(ZEP_ERR_INVALID_STATE);
  // Clearing comes before the border test so that a refused position leaves an empty jet and not
  // the one from an earlier call.
  std::memset(magnitudes, 0, sizeof(float) * coefficientCount);
  std::memset(phases, 0, sizeof(float) * coefficientCount);
  const int32_t h = halfSizes_[0];
  if (x - h < 0 || x + h > image.width - 1 || y - h < 0 || y + h > image.height - 1) return 1;
  const int32_t side = 2 * h + 1;
  float re[kGaborOrientations];
  float im[kGaborOrientations];
  qv_gabor_variants::CorrelateWindow(
      image.data + static_cast<size_t>(y - h) * image.width + (x - h),
      static_cast<size_t>(image.width), side, jetKernels_, re, im);
  for (int32_t o = 0; o < kGaborOrientations; ++o) {
    magnitudes[o] = std::sqrt(re[o] * re[o] + im[o] * im[o]);
    phases[o] = qvmath::Atan2(im[o], re[o]);
  }
  return 0;
}

// Solves a weighted least-squares problem: the shift (dx, dy) should satisfy kx * dx + ky * dy =
// phase difference for all chosen coefficients. The product of both magnitudes is the weight, so
// weak responses, whose phases are unreliable, count little. The caller must pass levels within
// the arrays, as they are not checked here.
void ZEPGaborFilterBank::EstimateDisplacement(const float* refMag, const float* refPhase,
                                              const int32_t* levels, int32_t count, float* dx,
                                              float* dy) const {
  float gxx = 0.0f, gyy = 0.0f, gxy = 0.0f, px = 0.0f, py = 0.0f;
  const float* kxs = waveVectors_;
  const float* kys = waveVectors_ + coefficientCount;
  for (int32_t i = 0; i < count; ++i) {
    for (int32_t o = 0; o < kGaborOrientations; ++o) {
      const int32_t j = levels[i] * 8 + o;
      const float w = refMag[j] * magnitudes[j];
      // Without wrapping, a difference of 6.2 would look like a large shift, although it is really
      // about -0.08.
      const float d = WrapPhase(refPhase[j] - phases[j]);
      const float kx = kxs[j];
      const float ky = kys[j];
      gxx += w * kx * kx;
      gyy += w * ky * ky;
      gxy += w * kx * ky;
      px += w * kx * d;
      py += w * ky * d;
    }
  }
  const float det = gxx * gyy - gxy * gxy;
  // The determinant is zero when either jet is empty or no level was given; the shift is then
  // zero. A NaN determinant fails this test as well and ends the same way.
  if (std::fabs(det) > 0.0f) {
    *dx = (px * gyy - py * gxy) / det;
    *dy = (py * gxx - px * gxy) / det;
  } else {
    *dx = 0.0f;
    *dy = 0.0f;
  }
}

void ZEPGaborFilterBank::KeepDisplacement(float dx, float dy) {
  if (displacement.count != 2) displacement.Resize(2, false);
  if (displacement.count != 2) RaiseError(ZEP_ERR_NO_MEMORY);
  displacement.data[0] = dx;
  displacement.data[1] = dy;
}

// Pools the first level and every second one after it: from 0 with 5 usable levels that is 0, 2
// and 4. A first level past the end gives no levels and a zero shift. The shift is also stored in
// the object, replacing the previous one.
void ZEPGaborFilterBank::EstimateFromLevel(const float* refMag, const float* refPhase,
                                           int32_t firstLevel, float* dx, float* dy) {
  int32_t levels[kMaxLevels];
  const int32_t count = EverySecondLevel(firstLevel, levels);
  EstimateDisplacement(refMag, refPhase, levels, count, dx, dy);
  KeepDisplacement(*dx, *dy);
}

int32_t ZEPGaborFilterBank::EverySecondLevel(int32_t first, int32_t* levels) const {
  int32_t count = 0;
  const int32_t usable = UsableLevels();
  for (int32_t l = first < 0 ? 0 : first; l < usable; l += 2) levels[count++] = l;
  return count;
}

// Adds one level to the running sums, so callers must start them at zero. The cosine is 1 where
// the shift fully explains the phase difference and falls as the unexplained part grows.
void ZEPGaborFilterBank::Accumulate(const float* refMag, const float* refPhase, int32_t level,
                                    float dx, float dy, float* n, float* a, float* b) const {
  const float* kxs = waveVectors_;
  const float* kys = waveVectors_ + coefficientCount;
  for (int32_t o = 0; o < kGaborOrientations; ++o) {
    const int32_t j = level * 8 + o;
    *n += refMag[j] * magnitudes[j] *
          qvmath::Cos(refPhase[j] - phases[j] - (kxs[j] * dx + kys[j] * dy));
    *a += refMag[j] * refMag[j];
    *b += magnitudes[j] * magnitudes[j];
  }
}

// Normalises the sum like a cosine between vectors, so equal magnitudes with fully explained
// phases give 1. The value -1 also marks a jet without energy on the chosen levels. Levels that
// are not usable are skipped.
float ZEPGaborFilterBank::PooledSimilarity(const float* refMag, const float* refPhase,
                                           const int32_t* levels, int32_t count, float dx,
                                           float dy) const {
  float n = 0.0f, a = 0.0f, b = 0.0f;
  const int32_t usable = UsableLevels();
  for (int32_t i = 0; i < count; ++i) {
    if (levels[i] < usable) Accumulate(refMag, refPhase, levels[i], dx, dy, &n, &a, &b);
  }
  if (a <= 0.0f || b <= 0.0f) return -1.0f;
  return n / std::sqrt(a) / std::sqrt(b);
}

// Level 0 serves both for the shift and for the score, which suits a jet filled by ComputeJet,
// where the higher levels are zero.
float ZEPGaborFilterBank::CompareJetsWithDisplacement(const float* refMag, const float* refPhase) {
  const int32_t level0[1] = {0};
  float dx = 0.0f, dy = 0.0f;
  if (UsableLevels() > 0) EstimateDisplacement(refMag, refPhase, level0, 1, &dx, &dy);
  KeepDisplacement(dx, dy);
  return PooledSimilarity(refMag, refPhase, level0, 1, dx, dy);
}

// The first level affects the shift alone; the score pools levels 0, 2 and 4 in any case.
float ZEPGaborFilterBank::CompareJetsFromLevel(const float* refMag, const float* refPhase,
                                               int32_t firstLevel) {
  float dx, dy;
  EstimateFromLevel(refMag, refPhase, firstLevel, &dx, &dy);
  const int32_t similarityLevels[3] = {0, 2, 4};
  return PooledSimilarity(refMag, refPhase, similarityLevels, 3, dx, dy);
}

// A weight scales a level's product and both its energies alike, so multiplying all three weights
// by one positive factor leaves the score unchanged. Weights 1, 0, 0 score level 0 alone, though
// the shift still comes from the levels chosen by firstLevel.
float ZEPGaborFilterBank::CompareJetsWeighted(const float* refMag, const float* refPhase,
                                              int32_t firstLevel, float w0, float w2, float w4) {
  float dx, dy;
  EstimateFromLevel(refMag, refPhase, firstLevel, &dx, &dy);
  const float weights[3] = {w0, w2, w4};
  float n = 0.0f, a = 0.0f, b = 0.0f;
  const int32_t usable = UsableLevels();
  for (int32_t i = 0; i < 3; ++i) {
    if (2 * i >= usable) break;
    float ni = 0.0f, ai = 0.0f, bi = 0.0f;
    Accumulate(refMag, refPhase, 2 * i, dx, dy, &ni, &ai, &bi);
    n += weights[i] * ni;
    a += weights[i] * ai;
    b += weights[i] * bi;
  }
  if (a <= 0.0f || b <= 0.0f) return -1.0f;
  return n / std::sqrt(a) / std::sqrt(b);
}

// The shift draws on several levels, but the score is taken at level 0.
float ZEPGaborFilterBank::CompareJetsEverySecondLevel(const float* refMag, const float* refPhase,
                                                      int32_t firstLevel) {
  float dx, dy;
  EstimateFromLevel(refMag, refPhase, firstLevel, &dx, &dy);
  const int32_t level0[1] = {0};
  return PooledSimilarity(refMag, refPhase, level0, 1, dx, dy);
}

// The shift comes from the given level and the score from level 2. An unusable level means a zero
// shift, and unlike the pooled estimates this one is not stored in displacement.
float ZEPGaborFilterBank::CompareJetsSingleLevel(const float* refMag, const float* refPhase,
                                                 int32_t level) {
  float dx = 0.0f, dy = 0.0f;
  const int32_t one[1] = {level};
  if (level >= 0 && level < UsableLevels()) {
    EstimateDisplacement(refMag, refPhase, one, 1, &dx, &dy);
  }
  const int32_t level2[1] = {2};
  return PooledSimilarity(refMag, refPhase, level2, 1, dx, dy);
}

// Averages the phase agreement without magnitudes, so weak coefficients count as much as strong
// ones.
float ZEPGaborFilterBank::CompareJetPhases(const float* refMag, const float* refPhase,
                                           int32_t firstLevel) {
  float dx, dy;
  EstimateFromLevel(refMag, refPhase, firstLevel, &dx, &dy);
  const float* kxs = waveVectors_;
  const float* kys = waveVectors_ + coefficientCount;
  float sum = 0.0f;
  const int32_t usable = UsableLevels();
  for (int32_t level = 0; level <= 4 && level < usable; level += 2) {
    for (int32_t o = 0; o < kGaborOrientations; ++o) {
      const int32_t j = level * 8 + o;
      sum += qvmath::Cos(refPhase[j] - phases[j] - (kxs[j] * dx + kys[j] * dy));
    }
  }
  // Three levels of 8 orientations make 24 terms. The divisor is fixed, so a bank with one usable
  // level reaches at most 8 / 24.
  return sum / 24.0f;
}

// Ignores phase and therefore needs no shift, and the stored displacement stays as it was.
float ZEPGaborFilterBank::CompareJetMagnitudes(const float* refMag) {
  float n = 0.0f, a = 0.0f, b = 0.0f;
  const int32_t usable = UsableLevels();
  for (int32_t level = 0; level <= 4 && level < usable; level += 2) {
    for (int32_t o = 0; o < kGaborOrientations; ++o) {
      const int32_t j = level * 8 + o;
      n += refMag[j] * magnitudes[j];
      a += refMag[j] * refMag[j];
      b += magnitudes[j] * magnitudes[j];
    }
  }
  if (a <= 0.0f || b <= 0.0f) return -1.0f;
  return n / std::sqrt(a) / std::sqrt(b);
}
