/*
 * Builds cluster trees from small hand-made vectors and checks how they split, how leaves are
 * numbered and which leaf a lookup returns. MakeVectors creates the input, Build hands it to the
 * tree, and LeavesInOrder walks the nodes from the root and checks their invariants on the way.
 * Nodes list their items as pointers to the caller's vectors, so the vectors have to stay in place
 * while those items are used. A depth limit has to be set before Build, because without one the
 * root is not split.
 */
#include "foundation/cluster_tree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/float_vector_test_util.h"
#include "support/failing_malloc.h"

namespace {

using qvzep_test::Elements;
using qvzep_test::MakeVector;
using Floats = std::vector<float>;

std::vector<QVFloatVector> MakeVectors(const std::vector<Floats>& rows) {
  // The outer vector gets its full size at once, so the addresses that a tree stores in its item
  // tables do not move while rows are filled in.
  std::vector<QVFloatVector> vectors(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    vectors[i].Resize(static_cast<int32_t>(rows[i].size()), false);
    for (size_t j = 0; j < rows[i].size(); ++j) vectors[i].data[j] = rows[i][j];
  }
  return vectors;
}

void Build(QVClusterTree& tree, const std::vector<QVFloatVector>& vectors) {
  tree.Build(vectors.data(), static_cast<int32_t>(vectors.size()));
}

// Leaf numbers from left to right, with a check of the node invariants.
void CollectLeaves(const QVClusterTreeNode& node, int32_t depth, std::vector<int32_t>& leaves,
                   int32_t& maxDepth) {
  // The stored depth is compared with the depth counted by the recursion, so a child created with
  // the wrong level is found here.
  EXPECT_EQ(node.depth, depth);
  EXPECT_EQ(node.left == nullptr, node.right == nullptr) << "a node has both children or none";
  maxDepth = std::max(maxDepth, depth);
  if (node.left == nullptr) {
    // The left side is visited before the right, so the list shows the leaf numbers in their
    // left-to-right order.
    leaves.push_back(node.leafIndex);
    return;
  }
  EXPECT_EQ(node.count, 0) << "a split node lists no items";
  CollectLeaves(*node.left, depth + 1, leaves, maxDepth);
  CollectLeaves(*node.right, depth + 1, leaves, maxDepth);
}

// The walk repeats the invariant checks of CollectLeaves at each call. The deepest level is handed
// out only when the caller passes a pointer for it.
std::vector<int32_t> LeavesInOrder(const QVClusterTree& tree, int32_t* maxDepth = nullptr) {
  std::vector<int32_t> leaves;
  int32_t deepest = 0;
  CollectLeaves(tree.Root(), 0, leaves, deepest);
  if (maxDepth != nullptr) *maxDepth = deepest;
  return leaves;
}

// Gives n consecutive numbers from first. Comparing with the leaf list checks both the number of
// leaves and that their numbering has no gaps or swaps.
std::vector<int32_t> Numbers(int32_t n, int32_t first = 0) {
  std::vector<int32_t> numbers;
  for (int32_t i = 0; i < n; ++i) numbers.push_back(first + i);
  return numbers;
}

TEST(ClusterTree, TwoGroupsSplitWithTheOriginSideLeft) {
  struct Case {
    std::string name;
    std::vector<Floats> rows;  // first the group expected in leaf 0
    size_t firstGroupSize;
  };
  const Case cases[] = {
      {"around (1,1) and (3,3)",
       {{0.9f, 1.1f}, {1.1f, 0.9f}, {1, 1}, {3, 3}, {2.9f, 3.1f}, {3.1f, 3}}, 3},
      {"given far group first", {{3, 3}, {3.2f, 2.8f}, {1, 1}, {1.1f, 0.9f}}, 2},
      {"negative axis", {{-1}, {-1.2f}, {-3}, {-3.1f}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<QVFloatVector> vectors = MakeVectors(c.rows);
    QVClusterTree tree;
    // Limit 0 lets the root, at depth 0, split once. Its children at depth 1 stay leaves, so there
    // are at most two.
    tree.SetDepthLimit(0);
    Build(tree, vectors);
    EXPECT_EQ(LeavesInOrder(tree), Numbers(2));
    EXPECT_EQ(tree.LeafCounter(), 2);
    // The group nearer the origin lies in leaf 0 whatever the input order.
    const bool nearGroupFirst = c.name != "given far group first";
    for (size_t i = 0; i < vectors.size(); ++i) {
      const bool inFirstGroup = i < c.firstGroupSize;
      // The expected leaf is 0 when the vector belongs to the nearer group. In the case with the
      // far group first nearGroupFirst is false, so vectors 0 and 1 expect leaf 1 and the others
      // leaf 0.
      const int32_t expected = (inFirstGroup == nearGroupFirst) ? 0 : 1;
      EXPECT_EQ(tree.FindLeaf(vectors[i]), expected) << "vector " << i;
    }
  }
}

TEST(ClusterTree, ItemsEquallyFarFromMeanAndProbeGoLeft) {
  // Far off the mean's direction the 1.0001 scaling vanishes in float: both
  // squared distances of the first two items round to 1e8.
  const std::vector<QVFloatVector> vectors = MakeVectors({{1, 10000}, {1, -10000}, {3, 0}});
  QVClusterTree tree;
  tree.SetDepthLimit(0);
  Build(tree, vectors);
  ASSERT_NE(tree.Root().left, nullptr);
  EXPECT_EQ(tree.Root().left->count, 2);
  // The mean is (5/3, 0), and the scaled point lies slightly further from the origin. The item at
  // 3 is beyond both and so nearer the scaled point, which sends it right alone, while the two
  // tied items stay left.
  EXPECT_EQ(Elements(tree.Root().right->centroid), (Floats{3, 0}));
}

TEST(ClusterTree, CentroidsAreTheMeansOfTheItems) {
  const std::vector<QVFloatVector> vectors = MakeVectors({{1, 0}, {1, 2}, {5, 4}, {7, 6}});
  QVClusterTree tree;
  tree.SetDepthLimit(0);
  Build(tree, vectors);
  const QVClusterTreeNode& root = tree.Root();
  // The mean of 1, 1, 5, 7 is 3.5 and that of 0, 2, 4, 6 is 3. These values are exact in float, so
  // plain equality is enough. The root keeps its centroid although its item list is emptied by the
  // split.
  EXPECT_EQ(Elements(root.centroid), (Floats{3.5f, 3}));
  ASSERT_NE(root.left, nullptr);
  EXPECT_EQ(Elements(root.left->centroid), (Floats{1, 1}));
  EXPECT_EQ(Elements(root.right->centroid), (Floats{6, 5}));
  EXPECT_EQ(root.left->count, 2);  // leaves at the depth limit keep their items
  // Items are stored as addresses of the input vectors in input order, not as copies.
  EXPECT_EQ(root.left->items[1], &vectors[1]);
}

TEST(ClusterTree, FourClustersNumberedLeftToRight) {
  const std::vector<QVFloatVector> vectors =
      MakeVectors({{11}, {1}, {10}, {2}, {1}, {11}, {2}, {10}});
  QVClusterTree tree;
  // Limit 1 allows two levels of splits. The overall mean 6 parts {1, 2} from {10, 11}, then each
  // pair is parted again, which gives four leaves at depth 2.
  tree.SetDepthLimit(1);
  Build(tree, vectors);
  int32_t maxDepth = 0;
  EXPECT_EQ(LeavesInOrder(tree, &maxDepth), Numbers(4));
  EXPECT_EQ(maxDepth, 2);
  struct Probe {
    float value;
    int32_t leaf;
  };
  // Values beyond the data end in the outermost leaf: -50 is nearer to 1.5 than to 10.5 at the
  // root, then nearer to 1 than to 2.
  for (const Probe& p : {Probe{1, 0}, Probe{2, 1}, Probe{10, 2}, Probe{11, 3}, Probe{-50, 0},
                         Probe{80, 3}}) {
    EXPECT_EQ(tree.FindLeaf(MakeVector({p.value})), p.leaf) << p.value;
  }
}

TEST(ClusterTree, DepthLimitBoundsTheLeaves) {
  std::vector<Floats> rows;
  uint32_t state = 12345;
  auto next = [&state] {
    // A fixed seed and wrapping unsigned arithmetic give the same 300 vectors on each run. The low
    // 8 bits are dropped because they repeat after short periods in this kind of generator. The
    // values run from 0.0 to 99.9.
    state = state * 1103515245u + 12345u;
    return static_cast<float>((state >> 8) % 1000) / 10.0f;
  };
  for (int i = 0; i < 300; ++i) rows.push_back({next(), next(), next()});
  const std::vector<QVFloatVector> vectors = MakeVectors(rows);

  for (int32_t limit : {0, 1, 2, 3}) {
    SCOPED_TRACE(limit);
    QVClusterTree tree;
    tree.SetDepthLimit(limit);
    Build(tree, vectors);
    int32_t maxDepth = 0;
    const std::vector<int32_t> leaves = LeavesInOrder(tree, &maxDepth);
    // A limit of n permits splits at depths 0 to n, so leaves lie at depth n + 1 or above and
    // number at most 2 to the power n + 1: 16 for a limit of 3.
    EXPECT_LE(leaves.size(), size_t{1} << (limit + 1));
    EXPECT_GE(leaves.size(), 2u);
    EXPECT_LE(maxDepth, limit + 1);
    EXPECT_EQ(leaves, Numbers(static_cast<int32_t>(leaves.size())));
    for (const QVFloatVector& v : vectors) {
      const int32_t leaf = tree.FindLeaf(v);
      EXPECT_GE(leaf, 0);
      EXPECT_LT(leaf, static_cast<int32_t>(leaves.size()));
    }
  }
}

// A limit below -1 is never reached: the tree splits until no leaf can be
// divided, past the 16 leaves and depth 4 that a limit of 3 allows.
TEST(ClusterTree, LimitBelowMinusOneSplitsWithoutBound) {
  const std::vector<QVFloatVector> twoGroups = MakeVectors({{1, 1}, {3, 3}});
  QVClusterTree small;
  small.SetDepthLimit(-5);
  Build(small, twoGroups);
  EXPECT_EQ(LeavesInOrder(small), Numbers(2));

  std::vector<Floats> rows;
  // The 64 values are distinct, so any group of two or more can still be divided. That many leaves
  // need a depth of at least 6, since a binary tree of depth 5 has at most 32.
  for (int i = 0; i < 64; ++i) rows.push_back({static_cast<float>(i + 1)});
  const std::vector<QVFloatVector> line = MakeVectors(rows);
  QVClusterTree tree;
  tree.SetDepthLimit(-2);
  Build(tree, line);
  int32_t maxDepth = 0;
  const std::vector<int32_t> leaves = LeavesInOrder(tree, &maxDepth);
  EXPECT_EQ(leaves, Numbers(64));  // every value its own leaf
  EXPECT_GT(maxDepth, 4);
}

TEST(ClusterTree, UnsplittableInputGivesTheRootAsOnlyLeaf) {
  struct Case {
    std::string name;
    std::vector<Floats> rows;
    int32_t limit;  // -2: never set
  };
  const Case cases[] = {
      {"one vector", {{1, 2}}, 3},
      {"identical vectors", {{4, 4}, {4, 4}, {4, 4}}, 3},
      {"limit never set", {{1, 1}, {3, 3}}, -2},
      {"limit -1: the root's depth", {{1, 1}, {3, 3}}, -1},
      {"no vectors", {}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<QVFloatVector> vectors = MakeVectors(c.rows);
    QVClusterTree tree;
    // In this table -2 only marks that SetDepthLimit is not called. Passed on as a real limit it
    // would split without bound, as in the test above.
    if (c.limit != -2) tree.SetDepthLimit(c.limit);
    Build(tree, vectors);
    EXPECT_EQ(LeavesInOrder(tree), Numbers(1));
    // A root without children is itself leaf 0, so the lookup has nothing to compare and returns 0
    // for any probe, even when no vectors were given and there is no mean.
    EXPECT_EQ(tree.FindLeaf(MakeVector({100, -100})), 0);
    EXPECT_EQ(tree.FindLeaf(MakeVector({0, 0})), 0);
  }
}

TEST(ClusterTree, LookupTiesGoLeftAndWeightsCount) {
  // Centroids [1] and [3]: 2 is equally far from both.
  const std::vector<QVFloatVector> line = MakeVectors({{1}, {3}, {1}, {3}});
  QVClusterTree lineTree;
  lineTree.SetDepthLimit(0);
  Build(lineTree, line);
  EXPECT_EQ(lineTree.FindLeaf(MakeVector({2})), 0);
  // 2.01 is 1.01 away from the left centroid and 0.99 from the right one, so a small step past the
  // tie changes the side.
  EXPECT_EQ(lineTree.FindLeaf(MakeVector({2.01f})), 1);

  // Centroids (1, 0) and (3, 4).
  const std::vector<QVFloatVector> plane = MakeVectors({{1, 0}, {3, 4}, {1, 0}, {3, 4}});
  QVClusterTree planeTree;
  planeTree.SetDepthLimit(0);
  Build(planeTree, plane);
  const QVFloatVector probe = MakeVector({3, 0});
  const QVFloatVector onlyFirst = MakeVector({1, 0});
  const QVFloatVector none = MakeVector({0, 0});
  EXPECT_EQ(planeTree.FindLeaf(probe), 0);
  // The second vector weights the components. Unweighted, the squared distances from (3, 0) are 4
  // and 16, so the left side wins. With weights (1, 0) the second component drops out, leaving 4
  // and 0, and the right side wins.
  EXPECT_EQ(planeTree.FindLeaf(probe, &onlyFirst), 1);
  EXPECT_EQ(planeTree.FindLeaf(probe, &none), 0);  // all distances 0: a tie
}

TEST(ClusterTree, SecondBuildContinuesTheNumbering) {
  const std::vector<QVFloatVector> vectors = MakeVectors({{1}, {1.5f}, {3}, {3.5f}});
  QVClusterTree tree;
  tree.SetDepthLimit(0);
  Build(tree, vectors);
  Build(tree, vectors);
  // The counter goes on from 2, so the new leaves are 2 and 3. Leaves 0 and 1 of the first build
  // are no longer in the tree, and code that uses leaf numbers as indices from 0 must build on a
  // fresh tree.
  EXPECT_EQ(LeavesInOrder(tree), Numbers(2, 2));
  EXPECT_EQ(tree.LeafCounter(), 4);
  EXPECT_EQ(tree.FindLeaf(vectors[0]), 2);
}

TEST(ClusterTree, SecondBuildOnAFullItemTableGrowsIt) {
  // Without a depth limit the root keeps its items listed; a second Build
  // appends more than the first table holds (a table of 11 pointers is past
  // the pool's block size, so the sanitizer build watches its bounds).
  std::vector<Floats> firstRows, secondRows;
  for (int i = 0; i < 11; ++i) firstRows.push_back({static_cast<float>(i)});
  for (int i = 11; i < 16; ++i) secondRows.push_back({static_cast<float>(i)});
  const std::vector<QVFloatVector> first = MakeVectors(firstRows);
  const std::vector<QVFloatVector> second = MakeVectors(secondRows);
  QVClusterTree tree;
  Build(tree, first);
  Build(tree, second);
  const QVClusterTreeNode& root = tree.Root();
  ASSERT_EQ(root.count, 16);
  EXPECT_EQ(root.items[0], &first[0]);
  EXPECT_EQ(root.items[10], &first[10]);
  // The second call's items follow the first 11, so index 15 is item 4 of the second input. Both
  // input vectors must therefore outlive the use of the table.
  EXPECT_EQ(root.items[15], &second[4]);
  // The mean of 0 to 15 is 7.5, so the centroid is formed from the items of both calls and not
  // just the new ones.
  EXPECT_EQ(Elements(root.centroid), (Floats{7.5f}));
  // Each Build numbered the root again as a leaf, so the counter is 2 although the tree has a
  // single leaf.
  EXPECT_EQ(tree.LeafCounter(), 2);
}

TEST(ClusterTree, WithoutMemoryTheRootStaysALeaf) {
  const std::vector<QVFloatVector> vectors = MakeVectors({{1}, {3}});
  QVClusterTree tree;
  tree.SetDepthLimit(2);
  {
    // The vectors and the tree exist before allocation starts to fail, so only Build is affected.
    // It raises nothing, and the tree must remain usable afterwards with its root as leaf 0.
    qvzep_test::ScopedFailingMalloc failing;
    Build(tree, vectors);
  }
  EXPECT_EQ(LeavesInOrder(tree), Numbers(1));
  EXPECT_EQ(tree.FindLeaf(vectors[1]), 0);
}

}  // namespace
