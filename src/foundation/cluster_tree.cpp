#include "foundation/cluster_tree.h"

#include <algorithm>

namespace {

// The split rule: the items on the origin side of the plane through (about)
// the mean, perpendicular to the mean vector, go left. A distance that is
// not a number sends the item right.
bool GoesLeft(const QVFloatVector& item, const QVFloatVector& mean, const QVFloatVector& probe) {
  const float toMean = item.SquaredDistance(mean);
  const float toProbe = item.SquaredDistance(probe);
  return toProbe >= toMean;
}

constexpr float kProbeScale = 1.0001f;

}  // namespace

QVClusterTreeNode::~QVClusterTreeNode() {
  DropChildren();
  PoolDeleteArray(items);
}

void QVClusterTreeNode::DropChildren() {
  delete left;
  left = nullptr;
  delete right;
  right = nullptr;
}

QVClusterTreeNode* QVClusterTreeNode::CreateChild(QVClusterTreeNode*& child, int32_t childDepth) {
  delete child;
  child = new QVClusterTreeNode;
  if (child != nullptr) {
    child->depth = childDepth;
    child->params = params;
  }
  return child;
}

QVClusterTreeNode* QVClusterTreeNode::CreateLeft(int32_t childDepth) {
  return CreateChild(left, childDepth);
}

QVClusterTreeNode* QVClusterTreeNode::CreateRight(int32_t childDepth) {
  return CreateChild(right, childDepth);
}

bool QVClusterTreeNode::ReserveItems(int32_t total) {
  if (items != nullptr && total <= capacity) return true;
  const int32_t size = std::max(total, 1);
  const QVFloatVector** table = PoolNewArray<const QVFloatVector*>(static_cast<size_t>(size));
  if (table == nullptr) return false;
  std::copy(items, items + count, table);
  PoolDeleteArray(items);
  items = table;
  capacity = size;
  return true;
}

bool QVClusterTreeNode::AppendItems(const QVFloatVector* vectors, int32_t n) {
  if (n < 0 || (n > 0 && vectors == nullptr) || n > INT32_MAX - count) return false;
  if (!ReserveItems(count + n)) return false;
  for (int32_t i = 0; i < n; ++i) items[count++] = &vectors[i];
  return true;
}

void QVClusterTreeNode::StayLeaf() {
  DropChildren();
  count = 0;
}

void QVClusterTreeNode::Split() {
  const int32_t k = count;
  if (k <= 0) {
    // Nothing reached the node: there is no mean; the centroid is kept.
    StayLeaf();
    return;
  }

  QVFloatVector mean(items[0]->count, true);
  for (int32_t i = 0; i < k; ++i) mean += *items[i];
  mean *= static_cast<float>(1.0 / k);
  const QVFloatVector probe = mean * kProbeScale;
  centroid.Resize(mean.count, false);
  centroid.Assign(mean);

  if (k <= 1) {
    StayLeaf();
    return;
  }
  // Only the limit's own depth stops the splitting: a limit below the root's
  // depth (SetDepthLimit with d below -1) is never reached, and such a tree
  // splits until its items cannot be divided.
  if (params == nullptr || depth == params->depthLimit) {
    DropChildren();  // at the depth limit the items stay listed
    return;
  }

  int32_t leftShare = 0;
  for (int32_t i = 0; i < k; ++i) {
    if (GoesLeft(*items[i], mean, probe)) ++leftShare;
  }
  const int32_t rightShare = k - leftShare;
  if (leftShare == 0 || rightShare == 0) {
    StayLeaf();
    return;
  }

  QVClusterTreeNode* leftChild = CreateLeft(depth + 1);
  QVClusterTreeNode* rightChild = CreateRight(depth + 1);
  if (leftChild == nullptr || rightChild == nullptr || !leftChild->ReserveItems(leftShare) ||
      !rightChild->ReserveItems(rightShare)) {
    StayLeaf();  // out of memory: the node keeps the items as one cluster
    return;
  }
  for (int32_t i = 0; i < k; ++i) {
    QVClusterTreeNode* side = GoesLeft(*items[i], mean, probe) ? leftChild : rightChild;
    side->items[side->count++] = items[i];
  }
  count = 0;
  leftChild->Split();
  rightChild->Split();
}

void QVClusterTreeNode::NumberLeaves() {
  if (left != nullptr && right != nullptr) {
    left->NumberLeaves();
    right->NumberLeaves();
    return;
  }
  if (params != nullptr) leafIndex = params->leafCounter++;
}

void QVClusterTree::Build(const QVFloatVector* vectors, int32_t count) {
  root_.params = &params_;
  root_.AppendItems(vectors, count);  // when this fails the listed items are clustered
  root_.Split();
  root_.NumberLeaves();
}

int32_t QVClusterTree::FindLeaf(const QVFloatVector& vector, const QVFloatVector* weights) const {
  const QVClusterTreeNode* node = &root_;
  while (node->left != nullptr && node->right != nullptr) {
    const float toLeft = node->left->centroid.SquaredDistance(vector, weights);
    const float toRight = node->right->centroid.SquaredDistance(vector, weights);
    node = toRight >= toLeft ? node->left : node->right;
  }
  return node->leafIndex;
}
