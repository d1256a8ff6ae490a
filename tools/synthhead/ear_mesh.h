// The ear's outline on the head and, for long-haired persons, the ears as
// meshes of their own standing out through the hair.
#pragma once

#include <vector>

#include "synthhead/head_surface.h"
#include "synthhead/person.h"
#include "synthhead/synth_types.h"

namespace synth {

// The ear is the inside of an ellipse round (kEarTheta, kEarPhi) in
// (theta, |phi|) through the ear points "EAR1" to "EAR9".
constexpr double kEarTheta = 83.5;
constexpr double kEarPhi = 96.0;
constexpr double kEarRadiusTheta = 12.5;
constexpr double kEarRadiusPhi = 7.5;
// How far past its outline a standing-out ear reaches: past every ear
// point (they lie 0.92 to 1.17 of the way out) and the outline's shadow.
constexpr double kEarEdge = 1.2;

// 0 at the ear's centre, 1 on its outline.
double EarDistance(double theta, double ap);

// Whether the person's hair covers the ears, which then stand out through it.
bool EarsThroughHair(const Person& person);

// How far a standing-out ear lies off the head at theta: above the hair.
double EarLift(const Person& person, double theta);

// The two ears (right first) as meshes lifted EarLift off the head, each
// with its own texture of the skin without the scalp.
std::vector<RenderMesh> EarMeshes(const HeadSurface& surface, const Person& person);

}  // namespace synth
