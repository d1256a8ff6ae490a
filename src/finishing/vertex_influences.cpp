/*
 * Keeps a small set of bone weights without duplicates and interpolates between two such sets.
 * Blend builds its result through Add, so the limit of four applies there too, and a weight that
 * is pushed out is lost rather than shared among the others.
 */
#include "finishing/vertex_influences.h"

void QVVertexInfluences::Add(uint32_t bone, float weight) {
  // Written as a negation so that NaN is rejected as well.
  if (!(weight > 0.0f)) return;
  for (int i = 0; i < count; ++i) {
    if (bones[i] == bone) {
      weights[i] += weight;
      return;
    }
  }
  if (count < kMax) {
    bones[count] = bone;
    weights[count] = weight;
    ++count;
    return;
  }
  int smallest = 0;
  for (int i = 1; i < count; ++i) {
    if (weights[i] < weights[smallest]) smallest = i;
  }
  if (weight > weights[smallest]) {
    bones[smallest] = bone;
    weights[smallest] = weight;
  }
}

void QVVertexInfluences::Normalise() {
  float sum = 0.0f;
  for (int i = 0; i < count; ++i) sum += weights[i];
  // Sums below 1 are left as they are.
  if (sum > 1.0f) {
    for (int i = 0; i < count; ++i) weights[i] /= sum;
  }
}

float QVVertexInfluences::WeightOf(uint32_t bone) const {
  for (int i = 0; i < count; ++i) {
    if (bones[i] == bone) return weights[i];
  }
  return 0.0f;
}

QVVertexInfluences QVVertexInfluences::Blend(const QVVertexInfluences& a,
                                             const QVVertexInfluences& b, float t) {
  QVVertexInfluences out;
  for (int i = 0; i < a.count; ++i) {
    const float wa = a.weights[i];
    const float wb = b.WeightOf(a.bones[i]);
    out.Add(a.bones[i], wa + (wb - wa) * t);
  }
  for (int i = 0; i < b.count; ++i) {
    bool inA = false;
    for (int j = 0; j < a.count; ++j) inA = inA || a.bones[j] == b.bones[i];
    // Shared bones were already blended above; adding them again would count b's part twice.
    if (inA) continue;
    out.Add(b.bones[i], b.weights[i] * t);
  }
  out.Normalise();
  return out;
}
