// Small scene graphs for the finishing tests: groups linked into a tree with
// translations, rotations and scales, and helpers to read world positions.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "scenegraph/grouping_transform.h"
#include "scenegraph/matrix4x4.h"
#include "scenegraph/quaternion.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/vector3.h"
#include "support/scene_nodes.h"

namespace finishing_test {

// A group of the graph, appended to the parent's children (the root when
// parent is null).
inline QVSG_GROUPINGTRANSFORM* AddGroup(QVSG_SCENEGRAPH& graph, const char* name,
                                        QVSG_GROUPINGTRANSFORM* parent) {
  auto* group = qvzep_test::AddNode<QVSG_GROUPINGTRANSFORM>(graph, name);
  if (parent != nullptr) {
    parent->addChild(group);
  } else {
    graph.setRoot(group);
  }
  return group;
}

// Local transformation T R S with R a turn of `degrees` about the axis
// (ax, ay, az) (normalised here).
inline void Place(QVSG_GROUPINGTRANSFORM* group, QVSG_VECTOR3 translation, float degrees = 0.0f,
                  QVSG_VECTOR3 axis = {0.0f, 0.0f, 1.0f}, QVSG_VECTOR3 scale = {1.0f, 1.0f, 1.0f}) {
  QVSG_TRANSFORMATION* t = group->getTransformation();
  t->setTranslation(translation.x, translation.y, translation.z);
  const double half = degrees * 3.14159265358979323846 / 360.0;
  const double n = std::sqrt(double(axis.x) * axis.x + double(axis.y) * axis.y +
                             double(axis.z) * axis.z);
  const double s = std::sin(half) / n;
  t->setRotation(QVSG_QUATERNION(static_cast<float>(axis.x * s), static_cast<float>(axis.y * s),
                                 static_cast<float>(axis.z * s),
                                 static_cast<float>(std::cos(half))));
  t->setScale(scale.x, scale.y, scale.z);
}

// m applied to the point (x, y, z, 1).
inline QVSG_VECTOR3 Apply(const QVSG_MATRIX4X4& m, const QVSG_VECTOR3& p) {
  const float in[4] = {p.x, p.y, p.z, 1.0f};
  float out[4];
  m.transform(in, out);
  return {out[0], out[1], out[2]};
}

inline float Distance(const QVSG_VECTOR3& a, const QVSG_VECTOR3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

// Largest absolute difference of two matrices' elements.
inline float MaxDifference(const QVSG_MATRIX4X4& a, const QVSG_MATRIX4X4& b) {
  float worst = 0.0f;
  for (int i = 0; i < 16; ++i) worst = std::fmax(worst, std::fabs(a.e[i] - b.e[i]));
  return worst;
}

// The name without its padding blanks.
inline std::string NameText(uint32_t name) {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>(name >> (8 * i));
    if (c != ' ' && c != '\0') text += c;
  }
  return text;
}

}  // namespace finishing_test
