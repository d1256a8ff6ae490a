// Ground-truth reconstruction jobs from synthetic persons: the template's
// "FUND" points and head curves, and photo records whose analysed points
// are the person's named points projected by scaled-orthographic cameras
// (with optional pixel noise), with the curves the vision controller
// builds for them. The reconstruction tests and the evaluation share it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "job/photo_info.h"
#include "scenegraph/fp_coords.h"
#include "synthhead/camera.h"
#include "synthhead/head_builder.h"

namespace recon_eval {

// The person of a job: the template's own shape, or a person that differs
// from it (other proportions, the nose 1.3 times and the chin 0.7 times
// its size). Every head carries its jaw points in the order of the
// template's jaw curve, as the reconstruction's contour fits assume, and
// the cameras are level, as the template's and the person's upright.
enum class PersonShape { kTemplate, kDeformed };

struct TruthCase {
  PersonShape shape = PersonShape::kTemplate;
  double frontYaw = 0;  // degrees
  double frontRoll = 0;
  double profileYaw = 0;  // added to the right profile's 90 degrees
  double profileRoll = 0;
  double noiseSigma = 0;  // pixels, on every analysed point
  uint64_t noiseSeed = 1000000;
  bool withProfile = true;  // a right profile (and its mirror as the left)
  // The front's eye, mouth, nose and "S8" points written as the front
  // analysis derives them from the contours (copies and midpoints), rather
  // than as the projections of the named points. The synthetic head's
  // contours do not pass through its named points ("S10" lies 0.8 units
  // below the midpoint of "N5" and "N10"), so this measures that mismatch.
  bool deriveFront = false;
  // With deriveFront: the front's ear points written from the face outline
  // as the front analysis finds them ("EAR1" from "JW4" above the ear lobe,
  // "EAR6" from the temple's "FR4", and their left partners) rather than
  // from the ears themselves.
  bool outlineEars = false;
  // The heads' points as the synthetic head builder places them (the jaw
  // points off the line the reconstruction expects).
  bool asBuilt = false;
  // Pinhole cameras at the same distance (60 cm) and focal length instead
  // of scaled orthographic ones: photos with their perspective.
  bool perspective = false;
  // The reconstruction's depth step, its allowance for perspective (off in
  // the sequence's initial flags). Off unless asked for: it is there for
  // the perspective of photos, which the scaled orthographic pictures lack.
  bool depthStep = false;
};

struct TruthJob {
  std::unique_ptr<QVSG_FPCOORDS> templateLeaf;  // 3D "FUND" points and curves
  std::unique_ptr<QVSG_FPCOORDS> outputLeaf;    // a copy of the template leaf
  std::unique_ptr<ZEPPhotoSet> photoSet;
  std::vector<synth::Vec3> truth;  // the person's points, "FUND" order
  synth::Camera frontCamera;
  synth::Camera rightCamera;
};

// The template head's named points (the mean person, its reference points
// placed as the reconstruction expects), built once.
const std::vector<synth::NamedPoint>& TemplatePoints();
// The named points of the person of a shape, in the order of
// TemplatePoints; asBuilt as in TruthCase.
std::vector<synth::Vec3> PersonPoints(PersonShape shape, bool asBuilt);

// The job of a case.
TruthJob BuildTruthJob(const TruthCase& c);

// The photo record of one view: analysed pixel points of the names that
// the view type lists (0 right profile, 1 front), their unit copy and the
// curves of both; deriveFront and outlineEars as in TruthCase.
std::unique_ptr<ZEPPhotoInfo> ViewRecord(const std::vector<synth::Vec3>& points,
                                         const synth::Camera& camera, int viewType,
                                         double noiseSigma, uint64_t noiseSeed, bool deriveFront,
                                         bool outlineEars = false);

}  // namespace recon_eval
