/*
 * Sets up and copies a similarity pose with its shape parameters.
 */
#include "shapemodel/shape_fit.h"

ShapeFit::ShapeFit() : pose{1.0f, 0.0f, 555.0f, 700.0f, 1.0f, 0.0f, 0.0f, 1.0f}, b(1, true) {}

void ShapeFit::CopyFrom(const ShapeFit& other) {
  if (this == &other) return;
  b.Assign(other.b);
  pose = other.pose;
}
