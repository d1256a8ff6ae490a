#include "synthhead/front_outline.h"

#include <cmath>

#include "arraylib/polyline_resampling.h"
#include "foundation/qv_matrix.h"
#include "synthhead/model_point_dictionary.h"
#include "synthhead/picture_truth.h"

namespace synth {

namespace {

using Polyline = std::vector<std::pair<double, double>>;

constexpr double kStep = 0.25;           // degrees, along the contour and the jaw line
constexpr double kInnermostPhi = 30.0;   // the contour lies outside this |phi|
constexpr double kOutermostPhi = 120.0;  // and inside this one
// A turn away past which the cheek shows again (faces the camera and is
// drawn) inside this |phi| is a fold on the cheek (the cheekbone's outer
// slope on a head turned away), which hides a strip of the cheek behind it,
// not the face's edge.
constexpr double kCheekFoldEndPhi = 62.0;

bool Seen(const RenderResult& render, const Camera& camera, Vec3 p) {
  return IsVisible(render, camera, p, kVisibilityTolerance);
}

double Facing(const HeadSurface& surface, const Camera& camera, double theta, double phi) {
  return Dot(surface.NormalAt(theta, phi), camera.ViewDirection(surface.At(theta, phi)));
}

// The |phi| at which the surface at theta turns away from the camera on the
// side `side` (-1: the person's right), the first turn outward from the
// front past any fold on the cheek; false when it does not turn within the
// search range.
bool ContourPhi(const HeadSurface& surface, const Camera& camera, const RenderResult& render,
                double side, double theta, double* phi) {
  double previous = 0;
  for (double ap = kInnermostPhi; ap <= kOutermostPhi; ap += kStep) {
    const double facing = Facing(surface, camera, theta, side * ap);
    if (ap > kInnermostPhi && facing <= 0 && previous > 0) {
      double shows = ap + kStep;
      while (shows < kCheekFoldEndPhi &&
             (Facing(surface, camera, theta, side * shows) <= 0 ||
              !Seen(render, camera, surface.At(theta, side * shows)))) {
        shows += kStep;
      }
      if (shows >= kCheekFoldEndPhi) {
        *phi = ap - kStep + kStep * previous / (previous - facing);
        return true;
      }
      ap = shows;
      previous = Facing(surface, camera, theta, side * shows);
      continue;
    }
    previous = facing;
  }
  return false;
}

// The |phi| of the visible edge at theta on the side `side`: the occluding
// contour, or, where hair hangs over it, the hair's edge on the face.
bool VisibleEdgePhi(const HeadSurface& surface, const Camera& camera, const RenderResult& render,
                    double side, double theta, double* phi) {
  double ap = 0;
  if (!ContourPhi(surface, camera, render, side, theta, &ap)) return false;
  while (ap > kInnermostPhi && !Seen(render, camera, surface.At(theta, side * ap))) ap -= kStep;
  *phi = ap;
  return true;
}

bool Append(const Camera& camera, Vec3 p, Polyline* line) {
  double x = 0, y = 0, depth = 0;
  if (!camera.Project(p, &x, &y, &depth)) return false;
  line->push_back({x, y});
  return true;
}

// The side's outline from the top guide point's height to "FB  ": the
// visible edge down to the jaw line, then the jaw line. `jawEnd` is the
// index of the jaw guide point ("JW22" / "JW23") in the line.
bool TraceSide(const HeadSurface& surface, const Camera& camera, const RenderResult& render,
               double side, double topTheta, Polyline* line, size_t* jawEnd) {
  constexpr double kJawPhi = 50.0;  // of "JW22" and "JW23"
  line->clear();
  double meetPhi = -1;
  for (double theta = topTheta; theta < kNeckTheta; theta += kStep) {
    double ap = 0;
    if (!VisibleEdgePhi(surface, camera, render, side, theta, &ap)) return false;
    if (theta >= JawLine(ap)) {
      meetPhi = ap;
      break;
    }
    if (!Append(camera, surface.At(theta, side * ap), line)) return false;
  }
  if (meetPhi < 0) return false;
  // Along the jaw line toward the jaw guide point and on to the chin.
  const auto jawPoint = [&](double ap) { return surface.At(JawLine(ap), side * ap); };
  const double toJaw = meetPhi >= kJawPhi ? -kStep : kStep;
  for (double ap = meetPhi; (ap - kJawPhi) * toJaw < 0; ap += toJaw) {
    if (!Append(camera, jawPoint(ap), line)) return false;
  }
  *jawEnd = line->size();
  for (double ap = kJawPhi; ap > 0; ap -= kStep) {
    if (!Append(camera, jawPoint(ap), line)) return false;
  }
  return Append(camera, jawPoint(0.0), line);
}

// `count` points evenly spaced along the line (both ends included).
Polyline Resampled(const Polyline& line, size_t first, size_t last, int count) {
  QV_MATRIX polyline(static_cast<int>(last - first + 1), 2);
  for (size_t i = first; i <= last; ++i) {
    polyline(static_cast<int>(i - first), 0) = static_cast<float>(line[i].first);
    polyline(static_cast<int>(i - first), 1) = static_cast<float>(line[i].second);
  }
  QV_MATRIX samples;
  ResampleByCount(polyline, static_cast<float>(count), samples);
  Polyline out;
  for (int i = 0; i < samples.Rows(); ++i) out.push_back({samples(i, 0), samples(i, 1)});
  return out;
}

}  // namespace

void TraceFrontOutline(const SynthHead& head, const Camera& camera, const RenderResult& render,
                       PicturePositions* points) {
  const HeadSurface surface(head.person);
  for (const bool right : {true, false}) {
    // The temple point: where the outline, coming up past the ear, turns
    // onto the forehead; the front analysis hands it on as the top of the
    // ear, so it is the head's visible edge at its height.
    const NamedPoint* temple = head.Find(right ? "FR4" : "FL4");
    const double side = right ? -1.0 : 1.0;
    Polyline onFace;
    if (temple != nullptr && Append(camera, temple->position, &onFace)) {
      (*points)[FaceTemplePointId(right)] = onFace.front();
    }
    double templePhi = 0;
    if (temple != nullptr &&
        VisibleEdgePhi(surface, camera, render, side, temple->theta, &templePhi)) {
      Polyline at;
      if (Append(camera, surface.At(temple->theta, side * templePhi), &at)) {
        (*points)[temple->id] = at.front();
      }
    }
  }
  for (const bool right : {true, false}) {
    const std::vector<std::string>& chain = FrontOutlineChain(right);
    const NamedPoint* top = head.Find(chain.front());
    Polyline line;
    size_t jawEnd = 0;
    if (top == nullptr ||
        !TraceSide(surface, camera, render, right ? -1.0 : 1.0, top->theta, &line, &jawEnd) ||
        jawEnd < 1 || line.size() < jawEnd + 2) {
      // No traced outline: the chain's in-between points stay out, and the
      // chain runs straight between its named points.
      continue;
    }
    (*points)[chain.front()] = line.front();
    // The in-between points, evenly spaced from the top guide point to the
    // jaw guide point and from there to the chin.
    const Polyline upper = Resampled(line, 0, jawEnd, kOutlineArcPoints + 2);
    const Polyline lower = Resampled(line, jawEnd, line.size() - 1, kOutlineArcPoints + 2);
    for (int k = 1; k <= kOutlineArcPoints; ++k) {
      (*points)[chain[static_cast<size_t>(k)]] = upper[static_cast<size_t>(k)];
      (*points)[chain[static_cast<size_t>(k + kOutlineArcPoints + 1)]] = lower[static_cast<size_t>(k)];
    }
  }
}

const std::string& FaceTemplePointId(bool rightSide) {
  static const std::string right = "FR4F", left = "FL4F";
  return rightSide ? right : left;
}

}  // namespace synth
