// Relabelling of a label mask by the region clusters.
#include <algorithm>
#include <cstdint>

#include "colourmodel/cluster_distance.h"
#include "colourmodel/colour_model_fitter.h"
#include "colourmodel/mask_codes.h"
#include "colourmodel/region_sampling.h"

void ZEPColourModelFitter::RelabelMaskByClusters(const QV_Bitmap& image,
                                                 QV_AlphaBitmap& mask) const {
  const ClusterSet set{regionInvCov, regionMeans, regionCounts, nullptr, kRegionClusterCount, 3};
  int32_t clusters[kMaxClusterSetSize];
  const int32_t n = TakingPartClusters(set, regionMinCount, clusters);
  const int32_t rows = std::min(image.height, mask.height);
  const int32_t cols = std::min(image.width, mask.width);
  for (int32_t y = 0; y < rows; ++y) {
    uint8_t* row = mask.Row(y);
    for (int32_t x = 0; x < cols; ++x) {
      if (row[x] != kMaskNoChromaMatch && row[x] != kMaskChromaMatch) continue;
      const uint8_t* p = image.PixelAt(x, y);
      const float rgb[3] = {static_cast<float>(p[2]), static_cast<float>(p[1]),
                            static_cast<float>(p[0])};
      if (!NearAnyCluster(set, clusters, n, rgb)) continue;
      row[x] = row[x] == kMaskNoChromaMatch ? kMaskMinorityClass : kMaskSecondMatch;
    }
  }
}
