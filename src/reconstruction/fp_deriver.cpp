// The derivation of the texture points: the lists per kind of view and the
// moves of the few points that the texturing wants placed differently.
#include "reconstruction/fp_deriver.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "foundation/elementary_functions.h"
#include "job/photo_info.h"
#include "scenegraph/tag.h"

namespace {

constexpr uint32_t kFund = MakeTag("FUND");

// The blank-padded id of a name of up to 4 characters.
uint32_t Id(const char* name) {
  // Once the terminator is met the rest is filled with blanks and name is not read further. "FT"
  // gives 0x20205446, with 'F' in the lowest byte.
  uint32_t id = 0;
  bool ended = false;
  for (int i = 0; i < 4; ++i) {
    if (!ended && name[i] == '\0') ended = true;
    const char c = ended ? ' ' : name[i];
    id |= static_cast<uint32_t>(static_cast<unsigned char>(c)) << (8 * i);
  }
  return id;
}

// x, y of a set point of the set; false when unset or unknown.
bool ReadXY(const QVSG_FPCOORDS& set, uint32_t id, double& x, double& y) {
  float px = 0.0f, py = 0.0f, pz = 0.0f, pw = 0.0f;
  // On failure x and y keep their previous values, so callers must test the result.
  if (!set.getPoint(id, &px, &py, &pz, &pw)) return false;
  x = px;
  y = py;
  return true;
}

// A right-side name and its left-side counterpart.
struct SidePair {
  const char* right;
  const char* left;
};

// Points without a side carry the same name in both halves of their pair.
const char* Side(const SidePair& pair, bool right) { return right ? pair.right : pair.left; }

}  // namespace

void ZEPFPDeriver::DeriveFront(ZEPPhotoInfo& front) {
  front.texturePointsPixels.setCollection(kFund);
  front.texturePoints.setCollection(kFund);
  // The axis must be ready before the point lists run, because their pull and scale moves read it.
  // With the switch off, an axis left from an earlier photo is harmless: MoveApplies tests the
  // switch as well.
  if (usePhotoAxis) SetFaceAxis(front);
  DeriveFrontCurvePoints(front);
  DeriveFrontNamedPoints(front);
}

void ZEPFPDeriver::DeriveRight(ZEPPhotoInfo& rightProfile) {
  rightProfile.texturePointsPixels.setCollection(kFund);
  rightProfile.texturePoints.setCollection(kFund);
  // The profile lists use no axis move, so no face axis is computed here.
  DeriveProfileCurvePoints(rightProfile, true);
  DeriveProfileNamedPoints(rightProfile, true);
}

void ZEPFPDeriver::DeriveLeft(ZEPPhotoInfo& leftProfile) {
  leftProfile.texturePointsPixels.setCollection(kFund);
  leftProfile.texturePoints.setCollection(kFund);
  DeriveProfileCurvePoints(leftProfile, false);
  DeriveProfileNamedPoints(leftProfile, false);
}

void ZEPFPDeriver::SetFaceAxis(const ZEPPhotoInfo& photo) {
  // Cleared first, so that a photo lacking either point cannot use the axis of the photo before
  // it.
  axisValid = false;
  double tx = 0.0, ty = 0.0, bx = 0.0, by = 0.0;
  if (!ReadXY(photo.analysisPointsUnit, Id("FT"), tx, ty) ||
      !ReadXY(photo.analysisPointsUnit, Id("FB"), bx, by)) {
    return;
  }
  const float ax = static_cast<float>(tx - bx);
  const float ay = static_cast<float>(ty - by);
  // Squaring in double keeps large float differences from overflowing.
  const double squares = static_cast<double>(ax) * ax + static_cast<double>(ay) * ay;
  // The negated test also catches NaN, which would pass a plain squares <= 0 check.
  if (!(squares > 0.0) || !std::isfinite(squares)) return;
  const float inverse = static_cast<float>(1.0 / std::sqrt(squares));
  // With FT at (0.5, 0.9) and FB at (0.5, 0.1) the axis becomes (0, 1) and its origin (0.5, 0.1).
  faceAxis[0] = ax * inverse;
  faceAxis[1] = ay * inverse;
  faceAxisOrigin[0] = static_cast<float>(bx);
  faceAxisOrigin[1] = static_cast<float>(by);
  axisValid = true;
}

void ZEPFPDeriver::PullTowardsAxis(float& x, float& y, float factor) const {
  const double dx = static_cast<double>(x) - faceAxisOrigin[0];
  const double dy = static_cast<double>(y) - faceAxisOrigin[1];
  // The length of the offset along the axis, which holds only because faceAxis has unit length.
  // The point then moves by factor times its perpendicular distance: with axis (0, 1), origin
  // (0.5, 0.1) and factor 0.25, (0.9, 0.3) goes to (0.8, 0.3).
  const double t = dx * faceAxis[0] + dy * faceAxis[1];
  x = static_cast<float>(x + factor * (faceAxis[0] * t - dx));
  y = static_cast<float>(y + factor * (faceAxis[1] * t - dy));
}

void ZEPFPDeriver::ScaleAlongAxis(float& x, float& y, float factor) const {
  const double dx = static_cast<double>(x) - faceAxisOrigin[0];
  const double dy = static_cast<double>(y) - faceAxisOrigin[1];
  const double t = dx * faceAxis[0] + dy * faceAxis[1];
  // The result is built from the projection alone, so a sideways offset would be lost. FT lies on
  // the axis by construction: at 0.8 from the origin, factor 0.96 puts it at 0.768.
  x = static_cast<float>(faceAxisOrigin[0] + faceAxis[0] * (t * factor));
  y = static_cast<float>(faceAxisOrigin[1] + faceAxis[1] * (t * factor));
}

void ZEPFPDeriver::CopyPoint(ZEPPhotoInfo& photo, uint32_t id) const {
  float xyzw[4];
  // The pixel and unit sets are handled independently; a point set in just one of them is copied
  // in that one, and the other texture set gets nothing.
  if (photo.analysisPoints.getPoint(id, &xyzw[0], &xyzw[1], &xyzw[2], &xyzw[3])) {
    photo.texturePointsPixels.setPointFromArray(id, xyzw);
  }
  if (photo.analysisPointsUnit.getPoint(id, &xyzw[0], &xyzw[1], &xyzw[2], &xyzw[3])) {
    photo.texturePoints.setPointFromArray(id, xyzw);
  }
}

bool ZEPFPDeriver::MoveApplies(Move move) const {
  switch (move) {
    case Move::kPullToAxis:
    case Move::kScaleAlongAxis:
      // Both axis moves divide their work between this test and the geometry: PullTowardsAxis and
      // ScaleAlongAxis do not check the axis themselves.
      return usePhotoAxis && axisValid;
    case Move::kRaisedFB:
      return automatic && !headVariant;
    case Move::kTowardsS9:
    case Move::kTowardsFB:
    case Move::kTurnedToDN45:
      return automatic;
  }
  return false;
}

bool ZEPFPDeriver::MovePosition(const ZEPPhotoInfo& photo, Move move, float factor, float& x,
                                float& y) const {
  // Reference points are read from the analysed set, not from the texture set being filled, so the
  // order of the lists does not affect a move. Each false return happens before x or y is changed.
  const QVSG_FPCOORDS& unit = photo.analysisPointsUnit;
  double rx = 0.0, ry = 0.0;
  switch (move) {
    case Move::kPullToAxis:
      PullTowardsAxis(x, y, factor);
      return true;
    case Move::kScaleAlongAxis:
      ScaleAlongAxis(x, y, factor);
      return true;
    case Move::kRaisedFB: {
      if (!ReadXY(unit, Id("FT"), rx, ry)) return false;
      const double distance = qvmath::Hypot(x - rx, y - ry);
      // Only y changes, by 5% of the distance to FT: with FT 0.8 away, y drops by 0.04.
      y = static_cast<float>(y - 0.05 * distance);
      return true;
    }
    case Move::kTowardsS9:
    case Move::kTowardsFB: {
      const double share = move == Move::kTowardsS9 ? 0.08 : 0.05;
      if (!ReadXY(unit, Id(move == Move::kTowardsS9 ? "S9" : "FB"), rx, ry)) return false;
      // Linear step towards the reference: x = 0.50 with S9 at 0.60 becomes 0.508.
      x = static_cast<float>(x + share * (rx - x));
      y = static_cast<float>(y + share * (ry - y));
      return true;
    }
    case Move::kTurnedToDN45: {
      if (!ReadXY(unit, Id("DN45"), rx, ry)) return false;
      const double distance = qvmath::Hypot(x - rx, y - ry);
      // The point keeps its distance to DN45 but is laid on the horizontal through it, on the side
      // given by the view. With DN45 at (0.4, 0.2), the point (0.7, 0.6) is 0.5 away and lands at
      // (0.9, 0.2) in a left profile, otherwise at (-0.1, 0.2).
      x = static_cast<float>(photo.viewKind == kViewLeftProfile ? rx + distance : rx - distance);
      y = static_cast<float>(ry);
      return true;
    }
  }
  return false;
}

void ZEPFPDeriver::CopyMoved(ZEPPhotoInfo& photo, uint32_t id, Move move, float factor) const {
  // The plain copy comes first, so each early exit below leaves a valid unmoved point. A
  // successful move then overwrites the unit copy, with z and w unchanged.
  CopyPoint(photo, id);
  if (!MoveApplies(move)) return;
  float x, y, z, w;
  if (!photo.analysisPointsUnit.getPoint(id, &x, &y, &z, &w)) return;
  if (MovePosition(photo, move, factor, x, y)) photo.texturePoints.setPoint(id, x, y, z, w);
}

namespace {

// Calls f with each id from prefix + first to prefix + last.
template <typename F>
void ForRange(const char* prefix, int first, int last, F f) {
  for (int i = first; i <= last; ++i) {
    char name[16];
    // Id reads four characters, so a two-letter prefix leaves room for two digits: "ER" with 18
    // gives "ER18".
    std::snprintf(name, sizeof name, "%s%d", prefix, i);
    f(Id(name));
  }
}

}  // namespace

void ZEPFPDeriver::DeriveFrontCurvePoints(ZEPPhotoInfo& photo) const {
  const auto copy = [&](uint32_t id) { CopyPoint(photo, id); };
  ForRange("ER", 1, 18, copy);
  ForRange("EL", 1, 18, copy);
  ForRange("M", 1, 24, copy);
  ForRange("N", 1, 10, copy);
  // The three ranges leave out JW5 to JW7 and JW15 to JW17, which follow singly because JW7 and
  // JW15 are pulled. Together the calls cover JW1 to JW21 once each.
  ForRange("JW", 1, 4, copy);
  ForRange("JW", 8, 14, copy);
  ForRange("JW", 18, 21, copy);
  CopyMoved(photo, Id("JW7"), Move::kPullToAxis, 0.25f);
  CopyPoint(photo, Id("JW6"));
  CopyPoint(photo, Id("JW5"));
  CopyMoved(photo, Id("JW15"), Move::kPullToAxis, 0.25f);
  CopyPoint(photo, Id("JW16"));
  CopyPoint(photo, Id("JW17"));
}

void ZEPFPDeriver::DeriveFrontNamedPoints(ZEPPhotoInfo& photo) const {
  struct Pull {
    const char* name;
    float factor;
  };
  const auto pull = [&](std::initializer_list<Pull> list) {
    // The factor is the share of the distance to the axis that is removed: at 0.15 a point 0.40
    // away ends 0.34 away.
    for (const Pull& p : list) CopyMoved(photo, Id(p.name), Move::kPullToAxis, p.factor);
  };
  const auto copy = [&](std::initializer_list<const char*> list) {
    for (const char* name : list) CopyPoint(photo, Id(name));
  };
  CopyMoved(photo, Id("FT"), Move::kScaleAlongAxis, 0.96f);
  // No factor is passed, since this move has its share built in.
  CopyMoved(photo, Id("FB"), Move::kRaisedFB);
  pull({{"FR3", 0.15f}, {"FR4", 0.10f}, {"FR5", 0.15f},
        {"FL3", 0.15f}, {"FL4", 0.10f}, {"FL5", 0.15f}});
  copy({"S11", "S12", "S13"});
  pull({{"EAR1", 0.15f}, {"EAR2", 0.15f}, {"EAR3", 0.15f},
        {"EAR4", 0.10f}, {"EAR5", 0.10f}, {"EAR6", 0.10f}});
  pull({{"EAL1", 0.15f}, {"EAL2", 0.15f}, {"EAL3", 0.15f},
        {"EAL4", 0.10f}, {"EAL5", 0.10f}, {"EAL6", 0.10f}});
  copy({"EYR1", "EYR2", "EYR3", "EYR4", "EYL1", "EYL2", "EYL3", "EYL4", "MR",   "ML",
        "NR3",  "NR4",  "NL3",  "NL4",  "BR",   "BL",   "ROR0", "ROR1", "ROR3", "ROR4",
        "LOR0", "LOR1", "LOR3", "LOR4", "RCR0", "RCR1", "LCR0", "LCR1", "RCHB", "RCHN"});
  pull({{"RCHM", 0.10f}});
  copy({"LCHB", "LCHN"});
  pull({{"LCHM", 0.10f}, {"RJMI", 0.10f}, {"LJMI", 0.10f}});
  copy({"RBC", "LBC", "RCR2", "LCR2", "ROR5", "ROR6", "LOR5", "LOR6"});
  pull({{"RCHC", 0.10f}, {"LCHC", 0.10f}});
}

void ZEPFPDeriver::DeriveProfileCurvePoints(ZEPPhotoInfo& photo, bool right) const {
  const auto copy = [&](uint32_t id) { CopyPoint(photo, id); };
  ForRange(right ? "RE" : "LE", 1, 35, copy);
  // DN45 is copied unmoved; it is the reference about which DN46 and DN47 are turned, so both end
  // at its height.
  ForRange("DN", 1, 45, copy);
  CopyMoved(photo, Id("DN46"), Move::kTurnedToDN45);
  CopyMoved(photo, Id("DN47"), Move::kTurnedToDN45);
}

void ZEPFPDeriver::DeriveProfileNamedPoints(ZEPPhotoInfo& photo, bool right) const {
  const auto copy = [&](std::initializer_list<SidePair> list) {
    for (const SidePair& pair : list) CopyPoint(photo, Id(Side(pair, right)));
  };
  // Here FT moves straight towards FB and depends on the automatic switch, whereas the front view
  // scales it along the photo axis.
  CopyMoved(photo, Id("FT"), Move::kTowardsFB);
  copy({{"FB", "FB"}, {"FR1", "FL1"}, {"FR3", "FL3"}, {"FR4", "FL4"}, {"FR5", "FL5"},
        {"S1", "S1"}, {"S2", "S2"}});
  CopyMoved(photo, Id("S3"), Move::kTowardsS9);
  copy({{"S4", "S4"}});
  CopyMoved(photo, Id("S5"), Move::kTowardsFB);
  CopyMoved(photo, Id("S6"), Move::kTowardsFB);
  copy({{"S7", "S7"},     {"S8", "S8"},     {"S9", "S9"},     {"S10", "S10"},   {"S11", "S11"},
        {"S12", "S12"},   {"S13", "S13"},   {"FHR", "FHL"},   {"EAR1", "EAL1"}, {"EAR2", "EAL2"},
        {"EAR3", "EAL3"}, {"EAR4", "EAL4"}, {"EAR5", "EAL5"}, {"EAR6", "EAL6"}, {"EYR1", "EYL1"},
        {"EYR2", "EYL2"}, {"MR", "ML"},     {"NR3", "NL3"},   {"NR4", "NL4"},   {"BR", "BL"},
        {"DCHN", "DCHN"}});
  CopyMoved(photo, Id("ADAM"), Move::kTurnedToDN45);
  copy({{"S8.5", "S8.5"}, {"ROR0", "LOR0"}, {"ROR4", "LOR4"}, {"RCR0", "LCR0"},
        {"RCR1", "LCR1"}, {"RCHB", "LCHB"}, {"RCHN", "LCHN"}, {"RCHM", "LCHM"},
        {"S9.5", "S9.5"}, {"S6.5", "S6.5"}, {"CHPT", "CHPT"}, {"RBC", "LBC"},
        {"RCR2", "LCR2"}, {"ROR5", "LOR5"}, {"ROR6", "LOR6"}, {"RCHC", "LCHC"}});
}
