// Relabelling of a label mask by the region clusters.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "colourmodel/cluster_distance.h"
#include "colourmodel/colour_model_fitter.h"
#include "colourmodel/mask_codes.h"
#include "colourmodel/region_sampling.h"
#include "foundation/error_model.h"
#include "foundation/pool_buffer.h"

namespace {

// Whether each 24-bit colour is near a cluster, remembered once tested: a
// photo repeats its colours many times. Two bits a colour (tested, near).
class NearColours {
 public:
  // The set and the cluster list are kept by reference and pointer, not copied here, so both must
  // outlive this object.
  NearColours(const ClusterSet& set, const int32_t* clusters, int32_t n)
      : set_(set), clusters_(clusters), n_(n), bits_(kBytes) {
    if (!bits_.Valid()) RaiseError(ZEP_ERR_NO_MEMORY);
    // The whole table must start at zero, because a clear tested bit is what sends a colour to the
    // cluster test.
    std::memset(bits_.get(), 0, kBytes);
  }

  bool Near(uint8_t r, uint8_t g, uint8_t b) {
    const float rgb[3] = {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)};
    const uint32_t colour = (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
    // Four colours share a byte: colour 5 lands in byte 1 at shift 2, so bit 2 is its tested flag
    // and bit 3 its near flag.
    uint8_t& byte = bits_[colour >> 2];
    const int shift = static_cast<int>(colour & 3u) * 2;
    if ((byte >> shift) & 1u) return ((byte >> (shift + 1)) & 1u) != 0;
    const bool near = NearAnyCluster(set_, clusters_, n_, rgb);
    // The tested bit is set for a miss too (1 rather than 3), so distant colours are also measured
    // just once.
    byte = static_cast<uint8_t>(byte | ((near ? 3u : 1u) << shift));
    return near;
  }

 private:
  static constexpr size_t kBytes = (size_t{1} << 24) / 4;
  const ClusterSet& set_;
  const int32_t* clusters_;
  int32_t n_;
  PoolBuffer<uint8_t> bits_;
};

}  // namespace

// One pass over the area that image and mask share; codes other than 13 and 128 stay as they are.
// The cluster choice and the colour table are built once, before the loops.
void ZEPColourModelFitter::RelabelMaskByClusters(const QV_Bitmap& image,
                                                 QV_AlphaBitmap& mask) const {
  const ClusterSet set{regionInvCov, regionMeans, regionCounts, nullptr, kRegionClusterCount, 3};
  int32_t clusters[kMaxClusterSetSize];
  const int32_t n = TakingPartClusters(set, regionMinCount, clusters);
  NearColours near(set, clusters, n);
  const int32_t rows = std::min(image.height, mask.height);
  const int32_t cols = std::min(image.width, mask.width);
  for (int32_t y = 0; y < rows; ++y) {
    uint8_t* row = mask.Row(y);
    for (int32_t x = 0; x < cols; ++x) {
      if (row[x] != kMaskNoChromaMatch && row[x] != kMaskChromaMatch) continue;
      const uint8_t* p = image.PixelAt(x, y);
      // Pixel bytes lie blue, green, red, so they are passed in reverse.
      if (!near.Near(p[2], p[1], p[0])) continue;
      // The new code depends on the old one, 13 becoming 254 and 128 becoming 200, so neither
      // result matches the test above again.
      row[x] = row[x] == kMaskNoChromaMatch ? kMaskMinorityClass : kMaskSecondMatch;
    }
  }
}
