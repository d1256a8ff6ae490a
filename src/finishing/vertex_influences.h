// The bone influences of one mesh point while a mesh is cut: at most four
// (bone name, weight) pairs.
#pragma once

#include <cstdint>

class QVVertexInfluences {
 public:
  static constexpr int kMax = 4;

  // Ignores weight <= 0; adds to the bone's weight when it is held; else
  // appends while fewer than four are held; else replaces the smallest
  // weight (the first of equal ones) when weight is larger.
  void Add(uint32_t bone, float weight);
  // Divides the weights by their sum when the sum exceeds 1.
  void Normalise();
  // Every bone of a or b with wA + (wB - wA) t (a missing weight is 0),
  // added as by Add, then normalised.
  static QVVertexInfluences Blend(const QVVertexInfluences& a, const QVVertexInfluences& b,
                                  float t);

  int Count() const { return count; }
  uint32_t Bone(int i) const { return bones[i]; }
  float Weight(int i) const { return weights[i]; }

 private:
  float WeightOf(uint32_t bone) const;

  uint32_t bones[kMax] = {0, 0, 0, 0};
  float weights[kMax] = {0.0f, 0.0f, 0.0f, 0.0f};
  int count = 0;
};
