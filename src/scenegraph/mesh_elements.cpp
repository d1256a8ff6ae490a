/*
 * Rescales a vertex's bone weights and finds a triangle corner by exclusion.
 */
#include "scenegraph/mesh_elements.h"

void QVSG_VERTEX::normalizeWeights() {
  float sum = 0.0f;
  for (float weight : weights) sum = static_cast<float>(static_cast<double>(sum) + weight);
  if (sum == 0.0f) return;
  // One factor serves all four slots: weights 2, 1, 1, 0 give 0.25 and become 0.5, 0.25, 0.25, 0.
  const float reciprocal = static_cast<float>(1.0 / static_cast<double>(sum));
  for (float& weight : weights) {
    weight = static_cast<float>(static_cast<double>(weight) * reciprocal);
  }
}

int QVSG_TRIANGLE::findThirdCorner(int32_t a, int32_t b) const {
  for (int corner = 0; corner < 3; ++corner) {
    if (vertices[corner] != a && vertices[corner] != b) return corner;
  }
  return -1;
}
