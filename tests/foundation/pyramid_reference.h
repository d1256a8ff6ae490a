// A plain, unoptimised pyramid written from the rules, to compare the
// library's levels with bit for bit: whole-image passes in place, one line at
// a time, and no sharing with the library's filter code.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "foundation/int_power.h"

namespace qvzep_test {

struct RefImage {
  int w = 0;
  int h = 0;
  int channels = 3;
  std::vector<uint8_t> px;  // rows top-down, channels interleaved

  uint8_t& at(int x, int y, int c) { return px[(static_cast<size_t>(y) * w + x) * channels + c]; }
  uint8_t at(int x, int y, int c) const {
    return px[(static_cast<size_t>(y) * w + x) * channels + c];
  }
};

inline std::vector<float> RefGaussianKernel(float offset, float sigma, int taps) {
  std::vector<float> k(static_cast<size_t>(taps));
  const int centre = static_cast<int>(std::floor(taps * 0.5f));
  float sum = 0.0f;
  for (int i = 0; i < taps; ++i) {
    const float d = static_cast<float>(i - centre) - offset;
    k[i] = std::exp(-IntPower(d, 2) / (2.0f * IntPower(sigma, 2))) /
           (sigma * std::sqrt(2.0f * 3.14159265f));
    sum += k[i];
  }
  if (sum > 0) {
    for (float& v : k) v /= sum;
  }
  return k;
}

// Mirrored without repeating the edge pixel, then kept inside the line.
inline int RefMirror(int i, int n) {
  if (i < 0) i = -i;
  if (i > n - 1) i = (n - 1) - (i - (n - 1));
  if (i < 0) i = 0;
  if (i > n - 1) i = n - 1;
  return i;
}

inline uint8_t RefQuantise(float sum) {
  const float v = sum + 0.5f;
  if (std::isnan(v)) return 0;
  if (v >= 255) return 255;
  if (v <= 0) return 0;
  return static_cast<uint8_t>(v);
}

// Filters one line of n samples (stride apart) in place.
inline void RefFilterLine(uint8_t* first, int n, size_t stride, const std::vector<float>& k) {
  const int taps = static_cast<int>(k.size());
  const int half = taps / 2;
  std::vector<float> ext(static_cast<size_t>(n + 2 * half));
  for (int e = 0; e < n + 2 * half; ++e) ext[e] = first[RefMirror(e - half, n) * stride];
  for (int x = 0; x < n; ++x) {
    float sum = 0.0f;
    for (int t = 0; t < taps; ++t) {
      sum = static_cast<float>(static_cast<double>(sum) +
                               static_cast<double>(k[t]) * static_cast<double>(ext[x + t]));
    }
    first[x * stride] = RefQuantise(sum);
  }
}

inline RefImage RefFilter(RefImage img, const std::vector<float>& k) {
  for (int c = 0; c < img.channels; ++c) {
    for (int y = 0; y < img.h; ++y) RefFilterLine(&img.at(0, y, c), img.w, img.channels, k);
    for (int x = 0; x < img.w; ++x) {
      RefFilterLine(&img.at(x, 0, c), img.h, static_cast<size_t>(img.w) * img.channels, k);
    }
  }
  return img;
}

inline RefImage RefPad(const RefImage& in) {
  RefImage out;
  out.w = in.w + in.w % 2;
  out.h = in.h + in.h % 2;
  out.channels = in.channels;
  out.px.resize(static_cast<size_t>(out.w) * out.h * out.channels);
  for (int y = 0; y < out.h; ++y) {
    for (int x = 0; x < out.w; ++x) {
      for (int c = 0; c < in.channels; ++c) {
        out.at(x, y, c) = in.at(x < in.w ? x : in.w - 1, y < in.h ? y : in.h - 1, c);
      }
    }
  }
  return out;
}

enum class RefReduce { EverySecond, Mean };

inline RefImage RefReduceLevel(const RefImage& filtered, RefReduce mode) {
  RefImage out;
  out.w = filtered.w / 2;
  out.h = filtered.h / 2;
  out.channels = filtered.channels;
  out.px.resize(static_cast<size_t>(out.w) * out.h * out.channels);
  for (int y = 0; y < out.h; ++y) {
    for (int x = 0; x < out.w; ++x) {
      for (int c = 0; c < out.channels; ++c) {
        if (mode == RefReduce::EverySecond) {
          out.at(x, y, c) = filtered.at(2 * x, 2 * y, c);
        } else {
          const int s = filtered.at(2 * x, 2 * y, c) + filtered.at(2 * x + 1, 2 * y, c) +
                        filtered.at(2 * x, 2 * y + 1, c) + filtered.at(2 * x + 1, 2 * y + 1, c);
          out.at(x, y, c) = static_cast<uint8_t>(s >> 2);
        }
      }
    }
  }
  return out;
}

// Every level of a halving pyramid: level i is padded (when asked) just
// before it is reduced, so the coarsest level is never padded.
inline std::vector<RefImage> RefPyramid(const RefImage& source, const std::vector<float>& k,
                                        int levels, bool padOdd, RefReduce mode) {
  std::vector<RefImage> out{source};
  for (int i = 0; i + 1 < levels; ++i) {
    if (padOdd && (out[i].w % 2 || out[i].h % 2)) out[i] = RefPad(out[i]);
    out.push_back(RefReduceLevel(RefFilter(out[i], k), mode));
  }
  if (padOdd && levels == 1 && (out[0].w % 2 || out[0].h % 2)) out[0] = RefPad(out[0]);
  return out;
}

}  // namespace qvzep_test
