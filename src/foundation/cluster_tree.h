// Binary clustering tree: quantises float vectors into at most
// 2^(depth limit + 1) clusters by recursive binary splitting, then assigns
// any vector to a leaf by descending to the nearer child centroid.
//
// Each node is divided once: an item goes left when its squared distance to
// the node's mean scaled by 1.0001 is at least its squared distance to the
// mean itself, right otherwise. Leaves are numbered from left to right.
#pragma once

#include <cstdint>

#include "foundation/float_vector.h"
#include "foundation/small_block_pool.h"

// Shared by all nodes of one tree.
struct QVClusterTreeParams {
  int32_t leafCounter = 0;  // the next leaf number
  int32_t depthLimit = 0;   // nodes at this depth are not split
  int32_t spare = 0;
};

class QVClusterTreeNode : public PoolObject {
 public:
  QVClusterTreeNode() = default;
  QVClusterTreeNode(const QVClusterTreeNode&) = delete;
  QVClusterTreeNode& operator=(const QVClusterTreeNode&) = delete;
  // Destroys both subtrees and the items table; the items are not touched.
  ~QVClusterTreeNode();

  // Replace the child on that side by a new empty node of the given depth
  // that shares this node's params. The result is null when the node cannot
  // be allocated.
  QVClusterTreeNode* CreateLeft(int32_t childDepth);
  QVClusterTreeNode* CreateRight(int32_t childDepth);

  // Sets the centroid to the mean of the listed items and divides them
  // between two children, recursively, as far as the depth limit allows.
  void Split();
  // Gives each leaf below this node the next number of params->leafCounter,
  // left subtree first.
  void NumberLeaves();
  // Lists pointers to the n vectors of a contiguous array after the items
  // already listed, growing the table when it is too small. False when the
  // table cannot be allocated (nothing is listed then).
  bool AppendItems(const QVFloatVector* vectors, int32_t n);

  bool IsLeaf() const { return left == nullptr; }

  QVFloatVector centroid;              // mean of the items that reached the node
  QVClusterTreeNode* left = nullptr;   // owned; null for a leaf
  QVClusterTreeNode* right = nullptr;  // owned; null for a leaf
  const QVFloatVector** items = nullptr;  // borrowed vectors, owned table
  int32_t count = 0;                   // entries of items in use
  int32_t capacity = 0;                // entries of items allocated
  int32_t leafIndex = 0;
  int32_t depth = 0;
  int32_t spare = 0;
  QVClusterTreeParams* params = nullptr;

 private:
  // Replaces the child in that slot by a new node of the given depth that
  // shares this node's parameters; null when it cannot be had.
  QVClusterTreeNode* CreateChild(QVClusterTreeNode*& child, int32_t childDepth);
  bool ReserveItems(int32_t total);
  void DropChildren();
  // Ends a split that does not happen: no children, no listed items.
  void StayLeaf();
};

class QVClusterTree : public PoolObject {
 public:
  QVClusterTree() = default;
  QVClusterTree(const QVClusterTree&) = delete;
  QVClusterTree& operator=(const QVClusterTree&) = delete;

  // Nodes at depth d + 1 are not split: at most 2^(d + 1) leaves. Without a
  // call (or with d = -1) the root is the only leaf; with d below -1 no depth
  // stops the splitting.
  void SetDepthLimit(int32_t d) { params_.depthLimit = d < INT32_MAX ? d + 1 : INT32_MAX; }
  // Clusters count vectors of a contiguous array. The tree keeps pointers to
  // them but reads them only during Build. Leaf numbering continues across
  // calls. With no vectors the root stays a leaf with an empty centroid.
  void Build(const QVFloatVector* vectors, int32_t count);
  // Number of the leaf reached by descending to the nearer child centroid
  // (squared distance, weighted when weights is not null; ties go left).
  int32_t FindLeaf(const QVFloatVector& vector, const QVFloatVector* weights = nullptr) const;

  const QVClusterTreeNode& Root() const { return root_; }
  // Leaves numbered so far.
  int32_t LeafCounter() const { return params_.leafCounter; }

 private:
  QVClusterTreeNode root_;
  QVClusterTreeParams params_;
};
