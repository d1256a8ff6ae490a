#include "synthhead/head_surface.h"

#include <algorithm>

namespace synth {

namespace {

double Gauss(double d) { return std::exp(-d * d); }

// 0 below 0, 1 above 1, smooth between.
double Smooth(double t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  return t * t * (3.0 - 2.0 * t);
}

double Bump(double theta, double phi, double t0, double p0, double st, double sp) {
  return Gauss((theta - t0) / st) * Gauss((phi - p0) / sp);
}

}  // namespace

double CylinderV(double theta) {
  return (kCylinderTopRow + theta / kNeckTheta * (511.0 - kCylinderTopRow)) / 511.0;
}

double CylinderU(double phi) { return 0.5 + phi / 360.0; }

HeadSurface::HeadSurface(const Person& person) : person_(person) {
  const auto& s = person.shape;
  halfWidth_ = 7.6 * (1.0 + 0.04 * s[kFaceWidth]);
  halfHeight_ = 11.6 * (1.0 + 0.035 * s[kFaceLength]);
  halfDepth_ = 9.8 * (1.0 + 0.03 * s[kHeadDepth]);
  centreY_ = 1.5;
}

void HeadSurface::Warp(double theta, double phi, double* outTheta, double* outPhi) const {
  const auto& s = person_.shape;
  const double ap = std::fabs(phi);
  double t = theta;
  double p = phi;
  // Eyes: spacing, size and height. The sideways terms are odd in phi, so
  // the middle line stays in the middle.
  const double eye = Bump(theta, ap, 72.5, 20.0, 10.0, 12.0);
  const double eyeLeft = Bump(theta, phi, 72.5, 20.0, 10.0, 12.0);
  const double eyeRight = Bump(theta, phi, 72.5, -20.0, 10.0, 12.0);
  const double size = 0.15 + 0.05 * s[kEyeSize];
  p += (2.5 + 1.4 * s[kEyeSpacing]) * (eyeLeft - eyeRight);
  p += size * ((phi - 20.0) * eyeLeft + (phi + 20.0) * eyeRight);
  t += (theta - 72.5) * (0.08 + 0.05 * s[kEyeSize]) * eye + 1.0 * s[kEyeHeight] * eye;
  // Brows.
  t -= 1.2 * s[kBrowHeight] * Bump(theta, ap, 62.0, 21.0, 6.0, 16.0);
  // Nose: length moves the tip and the wings down, width spreads them.
  const double nose = Bump(theta, phi, 90.0, 0.0, 9.0, 12.0);
  t += 1.6 * s[kNoseLength] * nose;
  p += phi * 0.10 * s[kNoseWidth] * nose;
  // Mouth width, chin height.
  p += phi * 0.08 * s[kMouthWidth] * Bump(theta, phi, 105.0, 0.0, 6.0, 20.0);
  t += 1.5 * s[kChinHeight] * Bump(theta, phi, 122.0, 0.0, 10.0, 28.0);
  *outTheta = t;
  *outPhi = p;
}

double HeadSurface::Radius(double theta, double phi) const {
  const auto& s = person_.shape;
  const double ap = std::fabs(phi);
  double r = 1.0;
  // The forehead rises almost upright from the brows before the skull turns
  // back over the top (an ellipsoid alone recedes from just above the
  // brows); the fullness fades out above the brows, so the nose root and the
  // eyes keep their depth. Its slope varies from person to person.
  r += 0.2 * Bump(theta, phi, 40.0, 0.0, 20.0, 40.0) * Smooth((70.0 - theta) / 12.0);
  r -= 0.025 * s[kForeheadSlope] * Bump(theta, phi, 42.0, 0.0, 14.0, 40.0);
  // Brow ridge and eye sockets with the eyeball's bulge under the lids.
  r += (0.035 + 0.012 * s[kBrowRidge]) * Bump(theta, ap, 63.0, 21.0, 4.0, 13.0);
  r -= (0.050 + 0.012 * s[kSocketDepth]) * Bump(theta, ap, 72.5, 20.0, 5.0, 9.5);
  r += 0.022 * Bump(theta, ap, 72.8, 20.0, 2.8, 6.5);
  // Round the eye the face is flatter than the ellipsoid and faces forward,
  // but only half way: the outer corner stays set back behind the nose
  // root, so that the eye shows from the side as well as from the front.
  r += 0.5 * (std::cos(Radians(20.0)) / std::cos(Radians(std::min(ap, 60.0))) - 1.0) *
       Bump(theta, ap, 72.5, 20.0, 6.0, 11.0);
  // Upper lid crease.
  r -= 0.006 * Bump(theta, ap, 68.3, 20.0, 0.9, 6.0);
  // Nose: root between the eyes, bridge, tip, wings with their creases,
  // nostrils.
  r += 0.035 * Bump(theta, phi, 64.0, 0.0, 4.0, 10.0);
  r += 0.03 * Bump(theta, phi, 69.0, 0.0, 3.0, 7.0);
  r += (0.075 + 0.02 * s[kNoseBridge]) * Bump(theta, phi, 81.5, 0.0, 6.0, 4.2);
  r += (0.16 + 0.03 * s[kNoseProjection]) * Bump(theta, phi, 87.5, 0.0, 4.6, 4.2);
  r += 0.035 * Bump(theta, ap, 91.0, 8.0, 2.8, 3.0);
  const double crease = std::sqrt(((theta - 91.0) / 3.6) * ((theta - 91.0) / 3.6) +
                                  ((ap - 8.5) / 4.2) * ((ap - 8.5) / 4.2));
  r -= 0.012 * Gauss((crease - 1.0) / 0.25) * (theta < 95.0 ? 1.0 : 0.0);
  r -= 0.035 * Bump(theta, ap, 93.6, 4.6, 1.0, 1.8);
  // Lips, the mouth line between them.
  r += (0.050 + 0.010 * s[kLipFullness]) * Bump(theta, phi, 102.0, 0.0, 2.8, 12.0);
  r += (0.050 + 0.012 * s[kLipFullness]) * Bump(theta, phi, 107.8, 0.0, 2.4, 10.5);
  r -= 0.014 * Bump(theta, phi, 105.5, 0.0, 0.7, 12.5);
  // Chin, cheeks.
  r += (0.09 + 0.02 * s[kChinProjection]) * Bump(theta, phi, 121.0, 0.0, 5.0, 15.0);
  r -= 0.025 * Bump(theta, phi, 113.0, 0.0, 2.5, 12.0);
  r += (0.025 + 0.012 * s[kCheekFullness]) *
       Bump(theta, ap, 90.0 - 3.0 * s[kCheekboneHeight], 38.0, 9.0, 12.0);
  // The side of the face: the cheekbone below the outer eye with the hollow
  // under it, the hollow of the temple, and the rim of the eye socket
  // behind the outer corner. Seen from the side they give the cheek its
  // light and shade; they fade out before the cheeks' and the forehead's
  // edges in front views (about 60 degrees round), which stay as they were.
  // The cheekbone is a ridge running back from below the eye toward the
  // ear, its crest about 7 mm out of the cheek: a round bump reads as a
  // swelling in front views, and a lower one hardly shows in a profile.
  const double side = Smooth((62.0 - ap) / 14.0);
  r += 0.09 * Bump(theta, ap, 82.0, 44.0, 3.5, 14.0) * side;
  r -= 0.06 * Bump(theta, ap, 99.0, 48.0, 6.0, 8.0) * side;
  r -= 0.06 * Bump(theta, ap, 62.0, 44.0, 6.0, 8.0) * side;
  r += 0.04 * Bump(theta, ap, 72.0, 36.0, 6.0, 3.0) * side;
  // Ears, with the hollow inside.
  const double earSize = 1.0 + 0.08 * s[kEarSize];
  r += (0.09 + 0.02 * s[kEarProtrusion]) * Bump(theta, ap, 83.0, 95.0, 7.0 * earSize, 5.0 * earSize);
  r -= 0.03 * Bump(theta, ap, 84.0, 95.5, 2.8 * earSize, 2.2 * earSize);
  // The lower face comes forward, the jaw draws in from below the ears to
  // the chin.
  const double front = 0.5 + 0.5 * std::cos(Radians(phi));
  r += 0.05 * Smooth((theta - 96.0) / 12.0) * Gauss(phi / 28.0);
  r -= (0.17 - 0.04 * s[kJawWidth]) * Smooth((theta - 92.0) / 34.0) * (1.0 - front * front);
  r -= 0.06 * Smooth((theta - 112.0) / 20.0);
  return r;
}

Vec3 HeadSurface::At(double theta, double phi) const {
  double t, p;
  Warp(theta, phi, &t, &p);
  const double r = Radius(theta, phi);
  // The upper head is fuller than an ellipsoid.
  const double st = std::sin(Radians(std::min(t, 179.0)));
  const double full = t < 90.0 ? std::pow(st, 0.7) : st;
  const double y = halfHeight_ * std::cos(Radians(t)) + centreY_;
  Vec3 head{halfWidth_ * r * full * std::sin(Radians(p)), y, halfDepth_ * r * full * std::cos(Radians(p))};
  if (theta > 112.0) {
    // Below the chin the surface turns into the neck; past the neck's ring
    // it goes straight down.
    const double neckWidth = 1.0 + 0.04 * person_.shape[kNeckWidth];
    const double below = std::max(0.0, theta - kNeckTheta) * 0.25;
    const double yNeck = halfHeight_ * std::cos(Radians(std::min(t, kNeckTheta))) + centreY_ - below;
    const Vec3 neck{5.0 * neckWidth * std::sin(Radians(p)), yNeck,
                    -0.9 + 5.4 * neckWidth * std::cos(Radians(p))};
    const double w = Smooth((theta - 116.0) / 34.0);
    head = head * (1.0 - w) + neck * w;
    // Under the chin the surface runs back toward the throat at a gentle
    // slope (still descending) before the neck turns down, so that the chin
    // has a lowest point in front (the middle of the lower face; the sides
    // keep the jaw's slope).
    if (theta > kChinBottomTheta && theta < kNeckTheta) {
      const double yChin = halfHeight_ * std::cos(Radians(kChinBottomTheta)) + centreY_;
      const double along = std::sin(kPi * (theta - kChinBottomTheta) / (kNeckTheta - kChinBottomTheta));
      head.y = yChin + (head.y - yChin) * (1.0 - 0.5 * along * along * Gauss(phi / 60.0));
    }
    if (theta > kNeckTheta) head.y = yNeck;
  }
  return head;
}

Vec3 HeadSurface::NormalAt(double theta, double phi) const {
  const double d = 0.2;
  const double t = std::max(theta, d);
  const Vec3 dt = At(t + d, phi) - At(t - d, phi);
  const Vec3 dp = At(t, phi + d) - At(t, phi - d);
  return Normalised(Cross(dt, dp));  // down x left: outward
}

Vec3 HeadSurface::EyeCentre(double side) const {
  const Vec3 front = At(72.8, side * 20.0);
  return front - NormalAt(72.8, side * 20.0) * (kEyeRadius + 0.05);
}

}  // namespace synth
