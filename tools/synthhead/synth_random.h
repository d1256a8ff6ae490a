// The generator's random numbers: SplitMix64, so that a seed gives the same
// sequence on every platform and library version (the standard library's
// distributions do not promise that).
//
// Seeds are split between the uses: seeds below kFirstEvaluationSeed draw
// the persons that the model files are trained on, seeds from it on the
// persons that the stages are measured on. No trainer may draw a seed of
// the evaluation range.
#pragma once

#include <cstdint>

namespace synth {

constexpr uint64_t kFirstEvaluationSeed = 1000000;

class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed * 0x2545F4914F6CDD1Dull + 0x632BE59BD9B4E019ull) {}

  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1), 53 bits.
  double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  double Range(double low, double high) { return low + (high - low) * Uniform(); }
  // 0 .. n - 1 (n > 0).
  int Below(int n) { return static_cast<int>(Uniform() * n); }
  // A bell-shaped value of mean 0 and variance 1 from four uniforms, within
  // -2 .. 2 (a shape never becomes a caricature).
  double Bell() {
    const double sum = Uniform() + Uniform() + Uniform() + Uniform() - 2.0;
    const double v = sum * 1.7320508075688772;  // variance 4/12 -> 1
    return v < -2.0 ? -2.0 : (v > 2.0 ? 2.0 : v);
  }

 private:
  uint64_t state_;
};

// A value 0 .. 1 from integer coordinates and a seed, the same everywhere.
inline double HashUnit(int32_t x, int32_t y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^
               seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return static_cast<double>(h & 0xFFFFFFu) / 16777215.0;
}

}  // namespace synth
