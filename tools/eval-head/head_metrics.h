// Measures of a reconstruction against the ground truth: similarity
// alignments, RMS errors of point groups, camera errors.
#pragma once

#include <string>
#include <vector>

#include "synthhead/synth_types.h"

namespace recon_eval {

// The point groups of the table, in column order.
enum PointGroup { kMidline, kJaw, kEyes, kNose, kMouth, kEars, kGroupCount };
const char* GroupName(int group);
// The group of a "FUND" name, or -1.
int GroupOf(const std::string& name);

// The similarity (scale, rotation, translation; 7 parameters) that carries
// the from points best onto the to points, and the RMS of the residuals
// over the listed subsets.
struct Similarity {
  double scale = 1;
  double rotation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  synth::Vec3 translation;
  synth::Vec3 Apply(synth::Vec3 p) const;
};
Similarity AlignSimilarity(const std::vector<synth::Vec3>& from, const std::vector<synth::Vec3>& to);
double Rms(const std::vector<synth::Vec3>& from, const std::vector<synth::Vec3>& to,
           const Similarity& s);
// RMS of the x/y residuals after the 4-parameter similarity in the x-y plane.
double PlaneRms(const std::vector<synth::Vec3>& from, const std::vector<synth::Vec3>& to);

// Errors of an estimated camera (3 x 4, from the reconstruction's frame)
// against the true one (3 x 4, from the world), the frames related by s.
struct CameraError {
  double angleDegrees = 0;  // between the viewing directions
  double scalePercent = 0;  // of the pixels per unit
  double rollDegrees = 0;   // of the image of the world's up direction
};
CameraError CompareCamera(const double estimated[3][4], const double truth[3][4],
                          const Similarity& s);

}  // namespace recon_eval
