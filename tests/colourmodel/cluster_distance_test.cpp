// Distances of colours to learnt clusters: the capped squared Mahalanobis
// distance in two and three dimensions and the test for any near cluster.
#include "colourmodel/cluster_distance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Three clusters of three dimensions (or of two: the first two values of
// each), every one taking part.
struct Clusters {
  explicit Clusters(int32_t dims) {
    const float means[3][3] = {{10, 20, 30}, {100, 100, 100}, {200, 50, 0}};
    // Not symmetric, so that the rows and columns are told apart.
    const float inv[9] = {1.0f, 0.25f, 0.0f, 0.5f, 2.0f, 0.125f, 0.0f, 0.0f, 3.0f};
    for (int k = 0; k < 3; ++k) {
      invCov[k].Resize(dims, dims, true);
      for (int i = 0; i < dims; ++i) {
        for (int j = 0; j < dims; ++j) invCov[k](i, j) = inv[3 * i + j] / static_cast<float>(k + 1);
      }
      mean[k].Resize(dims, true);
      for (int i = 0; i < dims; ++i) mean[k].data[i] = means[k][i];
      count[k].Resize(1, true);
      count[k].data[0] = 100.0f;
    }
    set = ClusterSet{invCov, mean, count, nullptr, 3, dims};
  }
  QV_MATRIX invCov[3];
  QVFloatVector mean[3];
  QVFloatVector count[3];
  ClusterSet set;
};

TEST(ClusterDistance, CappedMahalanobisDistances) {
  struct Case {
    int32_t dims;
    int32_t cluster;
    float x[3];
    float distance;
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      {3, 0, {10, 20, 30}, 0.0f},
      {3, 0, {11, 20, 30}, 1.0f},           // m00
      {3, 0, {10, 21, 30}, 2.0f},           // m11
      {3, 0, {10, 20, 31}, 3.0f},           // m22
      {3, 0, {11, 21, 30}, 3.75f},          // m00 + m01 + m10 + m11
      {3, 0, {10, 21, 31}, 5.125f},         // m11 + m12 + m21 + m22
      {3, 0, {9, 20, 32}, 1.0f + 12.0f},    // over the cap
      {3, 1, {102, 100, 100}, 2.0f},        // cluster 1: halved matrix
      {3, 2, {200, 50, 1}, 1.0f},           // cluster 2: a third
      {3, 0, {nan, 20, 30}, 12.0f},         // not a number: a miss
      {2, 0, {11, 21, 99}, 3.75f},          // two dimensions: the third value unread
      {2, 0, {10, 22, 0}, 8.0f},
      {2, 1, {100, 106, 0}, 12.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dims << "-d, cluster " << c.cluster << ", "
                                      << c.x[0] << " " << c.x[1] << " " << c.x[2]);
    const Clusters clusters(c.dims);
    EXPECT_EQ(CappedClusterDistance(clusters.set, c.cluster, c.x),
              std::fmin(c.distance, kClusterDistanceCap));
  }
}

TEST(ClusterDistance, NearAnyClusterAgreesWithTheLeastDistance) {
  const Clusters clusters(3);
  const int32_t all[] = {0, 1, 2};
  const int32_t last[] = {2};
  struct Case {
    float x[3];
    const int32_t* list;
    int32_t n;
    bool near;
  };
  const Case cases[] = {
      {{10, 20, 31}, all, 3, true},      // the first cluster
      {{200, 50, 2}, all, 3, true},      // only the last one
      {{200, 50, 2}, last, 1, true},
      {{10, 20, 30}, last, 1, false},    // near a cluster that is not listed
      {{50, 50, 50}, all, 3, false},     // near none
      {{10, 20, 30}, all, 0, false},     // an empty list
      {{10, 20, 32}, all, 3, false},     // exactly the cap for the first: not near
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x[0] << " " << c.x[1] << " " << c.x[2]);
    EXPECT_EQ(NearAnyCluster(clusters.set, c.list, c.n, c.x), c.near);
    EXPECT_EQ(LeastClusterDistance(clusters.set, c.list, c.n, c.x, 1e6f) < kClusterDistanceCap,
              c.near);
  }
}

// The packed copy the contour costs use gives the least distance bit for
// bit, with the clusters a count or a flag leaves out left out too.
TEST(ClusterDistance, PackedClustersGiveTheSameLeastDistance) {
  for (int32_t dims : {2, 3}) {
    Clusters clusters(dims);
    const int32_t flags[3] = {1, 0, 1};
    for (bool flagged : {false, true}) {
      SCOPED_TRACE(::testing::Message() << dims << "-d" << (flagged ? ", flags" : ""));
      clusters.set.flags = flagged ? flags : nullptr;
      clusters.count[2].data[0] = flagged ? 100.0f : 10.0f;  // under the count threshold
      int32_t listed[kMaxClusterSetSize];
      const int32_t n = TakingPartClusters(clusters.set, kClusterMinCount, listed);
      PackedClusters packed;
      PackClusters(clusters.set, kClusterMinCount, &packed);
      ASSERT_EQ(packed.count, n);
      uint32_t state = 12345u;
      for (int i = 0; i < 2000; ++i) {
        // Around one of the means, mostly inside the cap.
        float x[3];
        for (int32_t c = 0; c < 3; ++c) {
          state = state * 1664525u + 1013904223u;
          const float offset = static_cast<float>(state >> 8) * (6.0f / 16777216.0f) - 3.0f;
          x[c] = (c < dims ? clusters.mean[i % 3].data[c] : 0.0f) + offset;
        }
        const float want = LeastClusterDistance(clusters.set, listed, n, x, 1e7f);
        const float got = LeastPackedClusterDistance(packed, x, 1e7f);
        ASSERT_EQ(std::memcmp(&want, &got, sizeof want), 0) << x[0] << " " << x[1] << " " << x[2];
      }
    }
  }
}

// A full set of 24 clusters, some left out by their counts, gives the least
// distance bit for bit whatever the start, for clusters in every group of
// eight the packed copy is worked in.
TEST(ClusterDistance, PackedClustersOfAFullSetGiveTheSameLeastDistance) {
  uint32_t state = 777u;
  const auto next = [&state](float low, float high) {
    state = state * 1664525u + 1013904223u;
    return low + (high - low) * static_cast<float>(state >> 8) / 16777216.0f;
  };
  const float nan = std::nanf("");
  for (int32_t dims : {1, 2, 3}) {
    for (int32_t size : {24, 19, 8, 1}) {
      SCOPED_TRACE(::testing::Message() << dims << "-d, " << size << " clusters");
      std::vector<QV_MATRIX> invCov(static_cast<size_t>(size));
      std::vector<QVFloatVector> means(static_cast<size_t>(size));
      std::vector<QVFloatVector> counts(static_cast<size_t>(size));
      for (int32_t k = 0; k < size; ++k) {
        invCov[k].Resize(dims, dims, true);
        for (int32_t i = 0; i < dims * dims; ++i) invCov[k].Data()[i] = next(-0.05f, 0.3f);
        means[k].Resize(dims, true);
        for (int32_t i = 0; i < dims; ++i) means[k].data[i] = next(0.0f, 20.0f);
        counts[k].Resize(1, true);
        counts[k].data[0] = k % 5 == 3 ? 10.0f : 50.0f;  // every fifth one left out
      }
      const ClusterSet set{invCov.data(), means.data(), counts.data(), nullptr, size, dims};
      int32_t listed[kMaxClusterSetSize];
      const int32_t n = TakingPartClusters(set, kClusterMinCount, listed);
      PackedClusters packed;
      PackClusters(set, kClusterMinCount, &packed);
      ASSERT_EQ(packed.count, n);
      for (float start : {1e7f, 12.0f, 1.5f, 0.0f, -0.0f, -3.0f, nan}) {
        for (int i = 0; i < 300; ++i) {
          float x[3] = {next(-5.0f, 25.0f), next(-5.0f, 25.0f), next(-5.0f, 25.0f)};
          if (i == 0) x[0] = nan;
          if (i == 1) std::memcpy(x, means[static_cast<size_t>(listed[n - 1])].data, 4 * dims);
          const float want = LeastClusterDistance(set, listed, n, x, start);
          const float got = LeastPackedClusterDistance(packed, x, start);
          ASSERT_EQ(std::memcmp(&want, &got, sizeof want), 0)
              << "start " << start << " at " << x[0] << " " << x[1] << " " << x[2];
        }
      }
    }
  }
}

}  // namespace
