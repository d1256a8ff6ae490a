// The head surface of a person in canonical coordinates: theta in degrees
// from the top of the head (0) down to the neck (kNeckTheta), phi in
// degrees around, 0 in front (+z), positive toward the head's left side
// (+x; the person's right side lies at x < 0). Centimetres, y up.
//
// The canonical coordinates are the same for every person: the texture is
// painted in them (u = 0.5 + phi / 360, v in the rows of the head's
// cylinder map) and the named points are given in them. The person's shape
// moves features by a smooth warp of the coordinates (eye spacing, brow
// height, nose length, ...) and by radial displacements (nose projection,
// cheeks, chin, ...), so that the texture and the points follow the surface.
#pragma once

#include "synthhead/person.h"
#include "synthhead/synth_types.h"

namespace synth {

constexpr double kNeckTheta = 155.0;
// Where the front of the chin turns under toward the throat: the chin's
// lowest point in front, "FB" = "DN40".
constexpr double kChinBottomTheta = 124.0;

// The texture rows of the head's cylinder map: v of theta, and back.
constexpr double kCylinderTopRow = 121.0;  // of a 512-row map
double CylinderV(double theta);
double CylinderU(double phi);

class HeadSurface {
 public:
  explicit HeadSurface(const Person& person);
  // The point of the surface at canonical (theta, phi).
  Vec3 At(double theta, double phi) const;
  // The outward normal there, from differences of At.
  Vec3 NormalAt(double theta, double phi) const;
  const Person& GetPerson() const { return person_; }

  // Centres of the eyeballs (right: side -1) and their radius.
  Vec3 EyeCentre(double side) const;
  static constexpr double kEyeRadius = 1.2;

 private:
  void Warp(double theta, double phi, double* outTheta, double* outPhi) const;
  double Radius(double theta, double phi) const;

  Person person_;
  double halfWidth_;
  double halfHeight_;
  double halfDepth_;
  double centreY_;
};

}  // namespace synth
