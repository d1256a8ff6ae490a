#include "synthhead/feature_directions.h"

#include "synthhead/head_surface.h"
#include "synthhead/synth_types.h"

#include <cmath>

namespace synth {

namespace {

using Points = std::vector<FeaturePointDirection>;

std::string Numbered(const char* prefix, int n) { return prefix + std::to_string(n); }

// The middle line from the back of the head over the top to the throat, in
// order. Anchors carry a signed angle (negative: at the back, phi 180);
// the points between two anchors are spread evenly between them. The
// profile contour "DN1" to "DN47" runs from the forehead to the throat, and
// the profile points sit on it: "S8" = "DN5" (between the eyes), "S8.5" =
// "DN10", "S9" = "DN15" (nose tip), "S9.5" = "DN18" (three points down
// under the nose), "S10" = "DN23" (the nose base: the deepest point between
// the nose and the upper lip, where the profile's nose curve "DN15"-"DN23"
// meets its upper-lip curve "DN23"-"DN29"), "S11" = "DN26" (the upper
// lip's middle, where the front takes it from the mouth's "M4"), "S12" =
// "DN29" (the mouth), "S13" = "DN32", "CHPT" = "DN37", "FB" = "DN40" (the
// chin's lowest point in front, nearly below "S8"), "DCHN" = "DN44", "ADAM"
// = "DN47". From the nose tip to the mouth every contour point is an
// anchor: between the named ones the angles spread them evenly along the
// mean head's profile (0.35 units apart under the nose, 0.38 from the nose
// base to the lip and 0.25 on to the mouth; the contour's steps over the
// nose and the chin are 0.39).
// "FT" is the top of the forehead, above the eyes and, seen from the side,
// behind their outer corners;
// "S3" the back of the head, above and behind the ears.
void MiddleLine(Points& out) {
  struct Entry {
    const char* id;
    double angle;  // NAN: between its anchors
  };
  const double x = NAN;
  const Entry line[] = {
      {"S1", -100},  {"S102", x},  {"S104", x},  {"S106", x},  {"S2", -75},   {"S202", x},
      {"S204", x},   {"S206", x},  {"S3", -50},  {"S302", x},  {"S304", x},   {"S306", x},
      {"S4", -20},   {"S401", x},  {"S402", x},  {"S403", x},  {"FT", 35},    {"S404", x},
      {"S406", x},   {"S408", x},  {"S5", 54},   {"S6", 58},   {"S607", x},   {"S6.5", x},
      {"S7", 63},    {"DN1", x},   {"DN2", x},   {"DN3", x},   {"DN4", x},    {"DN5", 71},
      {"DN6", x},    {"DN7", x},   {"DN8", x},   {"DN9", x},   {"DN10", 80},  {"DN11", x},
      {"DN12", x},   {"DN13", x},  {"DN14", x},  {"DN15", 87.5}, {"DN16", 88.8}, {"DN17", 89.8},
      {"DN18", 90.7}, {"DN19", 91.6}, {"DN20", 92.6}, {"DN21", 93.85}, {"DN22", 95.35},
      {"DN23", 97},  {"DN24", 98.8}, {"DN25", 100.35}, {"DN26", 102}, {"DN27", 103.25},
      {"DN28", 104.4}, {"DN29", 105.5},
      {"DN30", x},   {"DN31", x},  {"DN32", 110}, {"DN33", x}, {"DN34", x},   {"DN35", x},
      {"DN36", x},   {"DN37", 121}, {"DN38", x}, {"DN39", x},  {"DN40", kChinBottomTheta}, {"DN41", x},
      {"DN42", x},   {"DN43", x},  {"DN44", 138}, {"DN45", x}, {"DN46", x},   {"DN47", 150},
  };
  const int n = static_cast<int>(sizeof line / sizeof line[0]);
  int previous = 0;
  for (int i = 1; i < n; ++i) {
    if (std::isnan(line[i].angle)) continue;
    for (int j = previous; j <= i; ++j) {
      const double t = static_cast<double>(j - previous) / (i - previous);
      const double angle = line[previous].angle + (line[i].angle - line[previous].angle) * t;
      if (j != previous || previous == 0) {
        out.push_back({line[j].id, std::fabs(angle), angle < 0 ? 180.0 : 0.0});
      }
    }
    previous = i;
  }
  // The profile points at their contour points.
  const char* const onContour[][2] = {
      {"S8", "DN5"},   {"S8.5", "DN10"}, {"S9", "DN15"},  {"S9.5", "DN18"},
      {"S10", "DN23"}, {"S11", "DN26"},  {"S12", "DN29"}, {"S13", "DN32"},
      {"CHPT", "DN37"}, {"FB", "DN40"},  {"DCHN", "DN44"}, {"ADAM", "DN47"},
  };
  for (const auto& pair : onContour) {
    for (size_t i = 0; i < out.size(); ++i) {
      if (out[i].id == pair[1]) {
        out.push_back({pair[0], out[i].theta, out[i].phi});
        break;
      }
    }
  }
  // The upper face column.
  for (int k = 0; k <= 6; ++k) out.push_back({Numbered("UF", k), 25.0 + 5.0 * k, 0.0});
}

// `count` points on an ellipse around (theta, phi), starting at angle
// `start` (degrees, 0 toward the back of the head), numbered from `first`.
// With a positive radiusTheta the ring turns from the back over the top
// toward the front; a negative one turns it the other way, under the
// centre first.
void Ring(Points& out, const char* prefix, int first, int count, double theta, double phi,
          double radiusTheta, double radiusPhi, double start) {
  for (int k = 0; k < count; ++k) {
    const double a = (start + 360.0 * k / count) * kPi / 180.0;
    out.push_back({Numbered(prefix, first + k), theta - radiusTheta * std::sin(a),
                   phi - radiusPhi * std::cos(a)});
  }
}

// Points spread evenly from one direction to another, numbered from `first`
// (or named by `names` when given).
void Line(Points& out, const std::vector<std::string>& names, double theta0, double phi0,
          double theta1, double phi1) {
  const int n = static_cast<int>(names.size());
  for (int k = 0; k < n; ++k) {
    const double t = n > 1 ? static_cast<double>(k) / (n - 1) : 0.0;
    out.push_back({names[k], theta0 + (theta1 - theta0) * t, phi0 + (phi1 - phi0) * t});
  }
}

// The ear points (the guide point "EAR1" at the lobe, the rim round to the
// front top "EAR6") and the ear contour "RE1" to "RE21" through them:
// "EAR1" is "RE1", "EAR2" "RE5", "EAR3" "RE7", "EAR7" "RE9", "EAR4" "RE12",
// "EAR8" "RE14", "EAR5" "RE16", "EAR9" "RE18" and "EAR6" "RE21", the contour
// points between evenly spaced.
void EarRim(Points& out) {
  const struct {
    const char* id;
    int index;
    double theta, phi;
  } rim[] = {{"EAR1", 0, 96, -93},   {"EAR2", 4, 92, -101}, {"EAR3", 6, 84, -104},
             {"EAR7", 8, 79, -103},  {"EAR4", 11, 74, -100}, {"EAR8", 13, 72, -96},
             {"EAR5", 15, 73, -92},  {"EAR9", 17, 76, -89}, {"EAR6", 20, 80, -88}};
  const int count = static_cast<int>(sizeof rim / sizeof rim[0]);
  for (int i = 0; i < count; ++i) {
    out.push_back({rim[i].id, rim[i].theta, rim[i].phi});
  }
  for (int i = 0; i < count; ++i) {
    const int steps = i + 1 < count ? rim[i + 1].index - rim[i].index : 1;
    for (int k = 0; k < steps; ++k) {
      const double t = static_cast<double>(k) / steps;
      const int next = i + 1 < count ? i + 1 : i;
      out.push_back({Numbered("RE", rim[i].index + k + 1),
                     rim[i].theta + (rim[next].theta - rim[i].theta) * t,
                     rim[i].phi + (rim[next].phi - rim[i].phi) * t});
    }
  }
}

std::vector<std::string> Names(const char* prefix, int first, int last) {
  std::vector<std::string> names;
  for (int k = first; k <= last; ++k) names.push_back(Numbered(prefix, k));
  return names;
}

// The texture outline: where the skin texture passes from the front photo
// to the profile. The head's three mask curves read it from the top down,
// one boundary each: every curve half runs downward from its first point,
// and the boundary goes on straight up from there to the top of the head,
// so each curve's first point lies above the points it passes after it,
// and the inner curve's (the front region's) lies inside the other two.
// "TXR1" to "TXR5" climb the transition zone's edge from the cheek to
// between the forehead point "FHR" and the outer brow "BR" (the middle
// curve runs FHR, TXR5, BR); "TXR6" to "TXR9" turn in and up the front
// region's edge, inside FHR, to the top of the forehead (the inner curve
// runs TXR9, TXR8 to the orbit's "ROR5"); "TXRA" to "TXRC" come down
// outside over the temple to the face outline's top "FFRA" (the outer
// curve runs TXRA, TXRB, TXRC, FFRA).
void TextureOutline(Points& out) {
  const Points outline = {
      {"TXR1", 100, -37}, {"TXR2", 89, -35}, {"TXR3", 78, -33}, {"TXR4", 66, -32},
      {"TXR5", 55, -31},  {"TXR6", 53.3, -29}, {"TXR7", 51.7, -27}, {"TXR8", 50, -25},
      {"TXR9", 34, -20},  {"TXRA", 28, -75}, {"TXRB", 32, -68}, {"TXRC", 36, -62},
  };
  out.insert(out.end(), outline.begin(), outline.end());
}

void RightSide(Points& out) {
  const Points fixed = {
      // Face outline, forehead to jaw.
      {"FR1", 118, -32}, {"FR3", 84, -74}, {"FR4", 64, -66}, {"FR5", 48, -44},
      {"FR41", 66, -82}, {"FR42", 56, -62}, {"FR51", 44, -32}, {"FR52", 41, -20},
      {"FR53", 39, -10}, {"FHR", 48, -26}, {"RJMI", 112, -70},
      // Eye: corners (outer "EYR3"), top, bottom.
      {"EYR3", 73, -29}, {"EYR4", 73, -11}, {"EYR1", 69.5, -20}, {"EYR2", 75.5, -20},
      // Brow; cheek from the cheekbone ("RCHB") down toward the jaw
      // ("RCHC", which the outer mask curve passes, stands outside the
      // middle mask curve's stretch from "RCHM" to the crease's "RCR2");
      // crease from the nose wing down; mouth corner.
      {"BR", 62, -31}, {"RBC", 63, -10}, {"RCHB", 88, -46}, {"RCHN", 94, -40},
      {"RCHM", 100, -36}, {"RCHC", 106, -36}, {"RCR0", 92, -13}, {"RCR1", 100, -20},
      {"RCR2", 110, -26}, {"MR", 105, -15},
      // Nose side, wing and nostril. The front's nose contour runs evenly
      // down the side of the nose and the wing ("N1" to "N4"; "N4" at the
      // wing's outer bottom, where "NR4" is, since the front writes "NR4"
      // from it) to the wing's foot on the lip ("N5"), level with the nose
      // base: the front takes "S10" from the midpoint of "N5" and its
      // mirror "N10".
      {"NR1", 95, -4}, {"NR2", 96, -7}, {"NR3", 80, -6}, {"NR4", 92, -10},
      {"N1", 77, -6}, {"N2", 82, -7}, {"N3", 87, -8.5}, {"N4", 92, -10}, {"N5", 97, -9},
      {"N15", 96, -8}, {"N16", 97, -6}, {"N165", 97, -5}, {"N17", 97, -4}, {"N18", 96, -2},
      // Mouth: corner M1, upper lip M2 to M4, mouth line M12 to M10, lower lip
      // M13 to M16, inner lower lip M20 to M22.
      {"M1", 105, -14}, {"M2", 104, -10}, {"M3", 103, -5}, {"M4", 102, 0},
      {"M12", 105.5, -10}, {"M11", 106, -5}, {"M10", 106, 0}, {"M13", 106, -13},
      {"M14", 107, -10}, {"M15", 109, -5}, {"M16", 110, 0}, {"M20", 107.5, -8},
      {"M21", 108, -4}, {"M22", 108, 0},
      // Jaw guide point, neck.
      {"JW22", 116, -50}, {"NER1", 140, -70}, {"NER2", 150, -75},
  };
  out.insert(out.end(), fixed.begin(), fixed.end());

  // Eye contour: ER1 the outer corner, the upper lid ER2 to ER6, ER7 the
  // inner corner, the lower lid ER8 to ER12 back outward, the iris ER13 to
  // ER18.
  for (int k = 1; k <= 7; ++k) {
    const double t = (k - 1) / 6.0;
    out.push_back({Numbered("ER", k), 73.0 - 3.5 * std::sin(kPi * t), -29.0 + 18.0 * t});
  }
  for (int k = 8; k <= 12; ++k) {
    const double t = (k - 7) / 6.0;
    out.push_back({Numbered("ER", k), 73.0 + 2.5 * std::sin(kPi * t), -11.0 - 18.0 * t});
  }
  Ring(out, "ER", 13, 6, 72.5, -20, 1.5, 1.8, 0);
  // Orbit: from below the outer eye corner ("ROR0") under the eye, up the
  // inner side ("ROR3", beside the nose root), over the top ("ROR4") to
  // above the outer corner ("ROR5"), and "ROR6" outside the corner. The
  // orbit curve runs ROR5 round to ROR6; the inner mask curve comes down
  // from the forehead over ROR5 to the eye corner "EYR3", so ROR5 lies
  // above it.
  Ring(out, "ROR", 0, 7, 72, -20, -9, 13, 45);
  // Ear contour (along the ear points) and its inner points (RE26 the
  // ear's centre), the region round the ear.
  EarRim(out);
  Ring(out, "RE", 22, 4, 83, -96, 5, 3, 0);
  out.push_back({"RE26", 83, -96});
  Ring(out, "RE", 27, 9, 83, -96, 8, 4.5, 20);
  Ring(out, "ERR", 1, 8, 83, -96, 18, 11, 0);
  // Jaw: JW1 to JW3 up the side of the head, JW4 to JW10 down to the chin,
  // JW11 the chin.
  Line(out, Names("JW", 1, 3), 50, -80, 67, -84);
  const double jaw[7][2] = {{76, -85}, {88, -84}, {100, -80}, {110, -72},
                            {116, -55}, {120, -40}, {124, -22}};
  for (int k = 0; k < 7; ++k) out.push_back({Numbered("JW", 4 + k), jaw[k][0], jaw[k][1]});
  out.push_back({"JW11", 126, 0});
  // Upper face column.
  Line(out, Names("UR", 0, 6), 25, -25, 55, -25);
  // The face outline from the jaw up to the temple. The outer mask curve
  // passes it downward (FFRA, FFR8, FFR2, then "RCHC" and the jaw's "JW8"),
  // in straight stretches: "FFR8" (level with the outer eye corner) and
  // "FFR2" (level with the cheek's "RCHM", above RCHC) stand out over the
  // widest of the face, near enough to each other that the stretch between
  // them keeps outside the middle mask curve's cheek points ("RCHB",
  // "RCHN"); FFR3 to FFR7 lie evenly between them.
  out.push_back({"FFR1", 124, -46});
  Line(out, Names("FFR", 2, 8), 100, -52, 72, -57);
  Line(out, {"FFR9", "FFRA"}, 56, -57.5, 40, -58);
  TextureOutline(out);
}

}  // namespace

std::vector<FeaturePointDirection> RightAndMiddleFeaturePoints() {
  Points out;
  MiddleLine(out);
  RightSide(out);
  return out;
}

}  // namespace synth
