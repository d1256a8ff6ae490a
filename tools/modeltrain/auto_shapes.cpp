#include "modeltrain/auto_shapes.h"

#include <cmath>
#include <utility>

#include "arraylib/polyline_resampling.h"
#include "foundation/qv_matrix.h"
#include "modeltrain/front_models.h"
#include "modeltrain/outline_rays.h"
#include "synthhead/front_outline.h"
#include "shapemodel/contour_normals.h"
#include "shapemodel/shape_model_search.h"

namespace modeltrain {

namespace {

// Indices of the 190-point full face list (the head set, then the feature
// set from 89 on).
constexpr int kFeature = 89;
constexpr int kFT = 0, kFR3 = 3, kFR4 = 4, kFR5 = 5, kFL3 = 7, kFL4 = 8, kFL5 = 9, kFHR = 17, kFHL = 18;
constexpr float kWorkingOffset = 200.0f;  // working = patch + 200

std::vector<int> Run(int first, int last, int offset = 0) {
  std::vector<int> out;
  const int step = first <= last ? 1 : -1;
  for (int k = first; k != last + step; k += step) out.push_back(k + offset);
  return out;
}

std::vector<int> Joined(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

using Points = std::vector<std::pair<double, double>>;

Points FullFacePoints(const std::vector<double>& fx, const std::vector<double>& fy,
                      const std::vector<int>& chain) {
  Points out;
  for (int i : chain) out.push_back({fx[static_cast<size_t>(i)], fy[static_cast<size_t>(i)]});
  return out;
}

// The picture positions of a stretch of an outline chain (ids `first` to
// `last`, either way round); ids the picture lacks are left out.
Points ChainPoints(const TrainingPicture& picture, const std::vector<std::string>& chain,
                   size_t first, size_t last) {
  Points out;
  const int step = first <= last ? 1 : -1;
  for (size_t i = first;; i += static_cast<size_t>(step)) {
    double x = 0, y = 0;
    if (picture.Point(chain[i], &x, &y)) out.push_back({x, y});
    if (i == last) break;
  }
  return out;
}

// The polyline through the points resampled to `count` points evenly
// spaced along it (both ends included).
void Resampled(const Points& chain, int count, std::vector<double>* xs, std::vector<double>* ys) {
  QV_MATRIX polyline(static_cast<int>(chain.size()), 2);
  for (size_t i = 0; i < chain.size(); ++i) {
    polyline(static_cast<int>(i), 0) = static_cast<float>(chain[i].first);
    polyline(static_cast<int>(i), 1) = static_cast<float>(chain[i].second);
  }
  QV_MATRIX samples;
  ResampleByCount(polyline, static_cast<float>(count), samples);
  xs->clear();
  ys->clear();
  for (int i = 0; i < samples.Rows(); ++i) {
    xs->push_back(samples(i, 0));
    ys->push_back(samples(i, 1));
  }
}

// Appends samples first .. last - 1 of a resampled chain.
void AppendSamples(const Points& chain, int count, int first, int last, std::vector<double>* xs,
                   std::vector<double>* ys) {
  std::vector<double> rx, ry;
  Resampled(chain, count, &rx, &ry);
  for (int i = first; i < last && i < static_cast<int>(rx.size()); ++i) {
    xs->push_back(rx[static_cast<size_t>(i)]);
    ys->push_back(ry[static_cast<size_t>(i)]);
  }
}

// Midpoints of consecutive samples of a chain resampled to count + 1.
void AppendMidpoints(const Points& chain, int count, std::vector<double>* xs,
                     std::vector<double>* ys) {
  std::vector<double> rx, ry;
  Resampled(chain, count + 1, &rx, &ry);
  for (size_t i = 0; i + 1 < rx.size(); ++i) {
    xs->push_back(0.5 * (rx[i] + rx[i + 1]));
    ys->push_back(0.5 * (ry[i] + ry[i + 1]));
  }
}

// The two lower outlines of the 74-point shape, 10 points each, where rays
// from the midpoint of "EYR3" and "EYL3" meet the traced outline: on the
// right from kOutlineFirstRayDegrees below the eye line to straight down
// in nine equal turns, on the left the same first ray in ten turns of
// which the last (straight down, the right outline's end) is left out.
// The outline is extended above "FR3 " / "FL3 " to "FR4 " / "FL4 " so that
// the first rays meet it on every head.
bool AppendLowerOutlines(const TrainingPicture& picture, const std::vector<double>& fx,
                         const std::vector<double>& fy, std::vector<double>* xs,
                         std::vector<double>* ys) {
  double rx, ry, lx, ly, bx, by;
  if (!picture.Point("EYR3", &rx, &ry) || !picture.Point("EYL3", &lx, &ly) ||
      !picture.Point("FB", &bx, &by)) {
    return false;
  }
  const std::vector<std::string>& right = synth::FrontOutlineChain(true);
  const std::vector<std::string>& left = synth::FrontOutlineChain(false);
  const size_t chinIndex = right.size() - 1;
  Points outline = FullFacePoints(fx, fy, {kFR4});
  const Points rightChain = ChainPoints(picture, right, 0, chinIndex);
  const Points leftChain = ChainPoints(picture, left, chinIndex - 1, 0);
  outline.insert(outline.end(), rightChain.begin(), rightChain.end());
  outline.insert(outline.end(), leftChain.begin(), leftChain.end());
  const Points upperLeft = FullFacePoints(fx, fy, {kFL4});
  outline.insert(outline.end(), upperLeft.begin(), upperLeft.end());
  const std::pair<double, double> centre{0.5 * (rx + lx), 0.5 * (ry + ly)};
  const double length = std::hypot(lx - rx, ly - ry);
  if (!(length > 0)) return false;
  const double ux = (lx - rx) / length, uy = (ly - ry) / length;
  std::pair<double, double> down{-uy, ux};
  if (down.first * (bx - centre.first) + down.second * (by - centre.second) < 0) {
    down = {uy, -ux};
  }
  Points found;
  if (!OutlineRayPoints(outline, centre, {-ux, -uy}, down,
                        OutlineRayAngles(kOutlineFirstRayDegrees, 10, 9), &found)) {
    return false;
  }
  Points leftFound;
  if (!OutlineRayPoints(outline, centre, {ux, uy}, down,
                        OutlineRayAngles(kOutlineFirstRayDegrees, 10, 10), &leftFound)) {
    return false;
  }
  found.insert(found.end(), leftFound.begin(), leftFound.end());
  for (const auto& p : found) {
    xs->push_back(p.first);
    ys->push_back(p.second);
  }
  return true;
}

// The 188 points in photo pixels: the eyes, mouth and nose of the feature
// set (0-77), the right lower outline down to the chin (78-87) and the
// left one towards it (88-97), placed by rays from the eye centre (see
// AppendLowerOutlines); the top of the head, 12 points
// from "FHR " to "FT  " and 12 on to "FHL " (98-121); the face outline, a
// closed loop from "FR3 " (122) over "JW22" (131), "FB  " (143), "JW23"
// (156) and "FL3 " (165) up over the forehead back towards "FR3 ".
bool FullShape(const TrainingPicture& picture, std::vector<double>* xs, std::vector<double>* ys,
               std::string* error) {
  std::vector<double> fx, fy;
  if (!picture.ListPositions(synth::ModelPointList::kFullFace, &fx, &fy, error)) return false;
  xs->clear();
  ys->clear();
  for (int i = 0; i < 78; ++i) {
    xs->push_back(fx[static_cast<size_t>(kFeature + i)]);
    ys->push_back(fy[static_cast<size_t>(kFeature + i)]);
  }
  // The lower outlines and the face outline's lower half follow the
  // outline chains ("FR3 " over "JW22" to "FB  ", "FL3 " over "JW23").
  const std::vector<std::string>& right = synth::FrontOutlineChain(true);
  const std::vector<std::string>& left = synth::FrontOutlineChain(false);
  const size_t jawIndex = synth::kOutlineArcPoints + 1, chinIndex = right.size() - 1;
  if (!AppendLowerOutlines(picture, fx, fy, xs, ys)) {
    *error = "a ray from the eye centre misses the lower outline";
    return false;
  }
  AppendMidpoints(FullFacePoints(fx, fy, {kFHR, kFT}), 12, xs, ys);
  AppendMidpoints(FullFacePoints(fx, fy, {kFT, kFHL}), 12, xs, ys);
  AppendSamples(ChainPoints(picture, right, 0, jawIndex), 10, 0, 9, xs, ys);
  AppendSamples(ChainPoints(picture, right, jawIndex, chinIndex), 13, 0, 12, xs, ys);
  AppendSamples(ChainPoints(picture, left, chinIndex, jawIndex), 14, 0, 13, xs, ys);
  AppendSamples(ChainPoints(picture, left, jawIndex, 0), 10, 0, 9, xs, ys);
  // The face outline's upper half: from "FL3 " up the left temple, over the
  // forehead and down the right temple to "FR3 ". It turns inward at the
  // temple points on the face, not on the head's edge: the outline's
  // temples are in the searches' shape and appearance statistics, and
  // drawn along the edge they pulled the found "FR3 " of turned heads
  // inward.
  double rx = 0, ry = 0, lx = 0, ly = 0;
  if (!picture.Point(synth::FaceTemplePointId(true), &rx, &ry) ||
      !picture.Point(synth::FaceTemplePointId(false), &lx, &ly)) {
    *error = "the picture lacks a temple point on the face";
    return false;
  }
  Points upper = FullFacePoints(fx, fy, {kFL3});
  upper.push_back({lx, ly});
  const Points top = FullFacePoints(fx, fy, {kFL5, kFHL, kFT, kFHR, kFR5});
  upper.insert(upper.end(), top.begin(), top.end());
  upper.push_back({rx, ry});
  upper.push_back({fx[kFR3], fy[kFR3]});
  AppendSamples(upper, 24, 0, 23, xs, ys);
  if (xs->size() != static_cast<size_t>(kAuto188)) {
    *error = "the automatic shape does not have 188 points";
    return false;
  }
  return true;
}

std::vector<float> Selected(const QVFloatVector& x, const QVFloatVector& y,
                            const std::vector<int>& indices) {
  const size_t n = indices.size();
  std::vector<float> shape(2 * n);
  for (size_t i = 0; i < n; ++i) {
    shape[i] = x.data[indices[i]];
    shape[n + i] = y.data[indices[i]];
  }
  return shape;
}

}  // namespace

const std::vector<ContourRow>& AutoContours(int points) {
  // The eyes (lids and iris rings), the mouth (its line, the inner lower
  // lip, the outer lips), the nose, the two lower outlines.
  static const std::vector<ContourRow> eyes = {
      {Run(0, 11), false}, {Run(12, 17), false}, {Run(18, 29), false}, {Run(30, 35), false}};
  static const std::vector<ContourRow> nose74 = {
      {Run(36, 40), true}, {Run(41, 45), true}, {Joined(Run(50, 53), Run(49, 46)), true}};
  // The 74-point face has one row per sub-part of its part map (the lids,
  // the two halves of each iris ring, the four nose rows, the two lower
  // outlines): the face locator reads its jets by these twelve rows.
  static const std::vector<ContourRow> rows74 = {
      {Run(0, 11), false},  {Run(12, 14), true}, {Run(15, 17), true}, {Run(18, 29), false},
      {Run(30, 32), true},  {Run(33, 35), true}, {Run(36, 40), true}, {Run(41, 45), true},
      {Run(46, 49), true},  {Run(50, 53), true}, {Run(54, 63), true}, {Run(64, 73), true}};
  static const std::vector<ContourRow> rows98 = [] {
    std::vector<ContourRow> rows = eyes;
    rows.push_back({Run(11, 7, 36), true});
    rows.push_back({Run(19, 23, 36), true});
    rows.push_back({Joined(Run(0, 6, 36), Run(18, 12, 36)), false});
    for (const ContourRow& row : nose74) {
      ContourRow moved = row;
      for (int& p : moved.points) p += 24;
      rows.push_back(moved);
    }
    rows.push_back({Run(78, 87), true});
    rows.push_back({Run(88, 97), true});
    return rows;
  }();
  static const std::vector<ContourRow> rows164 = [] {
    std::vector<ContourRow> rows = rows98;
    rows.push_back({Run(98, 163), false});
    return rows;
  }();
  static const std::vector<ContourRow> rows188 = [] {
    std::vector<ContourRow> rows = rows98;
    rows.push_back({Run(98, 121), true});
    rows.push_back({Run(122, 187), false});
    return rows;
  }();
  switch (points) {
    case kAuto74: return rows74;
    case kAuto98: return rows98;
    case kAuto164: return rows164;
    default: break;
  }
  return rows188;
}

bool AutoShapesOfPicture(const TrainingPicture& picture, AutoShapes* shapes, std::string* error) {
  return RolledAutoShapesOfPicture(picture, 0.0, shapes, error);
}

bool RolledAutoShapesOfPicture(const TrainingPicture& picture, double rollDegrees,
                               AutoShapes* shapes, std::string* error) {
  std::vector<double> px, py;
  if (!FullShape(picture, &px, &py, error)) return false;
  double rx, ry, lx, ly, bx, by;
  if (!picture.Point("EYR3", &rx, &ry) || !picture.Point("EYL3", &lx, &ly) ||
      !picture.Point("FB", &bx, &by)) {
    *error = "the picture lacks an eye corner or the chin";
    return false;
  }
  // The turned picture shows the photo's point p at E + R (p - E), E the
  // eye midpoint; its face box is that of the turned points.
  const double ex = 0.5 * (rx + lx), ey = 0.5 * (ry + ly);
  const double angle = rollDegrees * 0.017453292519943295;
  const double c = std::cos(angle), s = std::sin(angle);
  const double chinY = ey + s * (bx - ex) + c * (by - ey);
  const float cx = static_cast<float>(ex);
  shapes->box[0] = cx;
  shapes->box[1] = cx;
  shapes->box[2] = static_cast<float>(ey);
  shapes->box[3] = static_cast<float>(rollDegrees == 0.0 ? by : chinY);
  const float* b = shapes->box;
  float* a = shapes->anchors;
  a[0] = b[0];
  a[1] = b[2];
  a[2] = b[1];
  a[3] = b[3];
  if (rollDegrees != 0.0) {
    // The box's chin anchor turned back into the photo: the frame of these
    // anchors resamples the photo as the box frame resamples the turned
    // picture.
    const double down = chinY - ey;
    a[2] = static_cast<float>(ex + s * down);
    a[3] = static_cast<float>(ey + c * down);
  }
  QVFloatVector x(kAuto188, false), y(kAuto188, false);
  for (int i = 0; i < kAuto188; ++i) {
    x.data[i] = static_cast<float>(px[static_cast<size_t>(i)]);
    y.data[i] = static_cast<float>(py[static_cast<size_t>(i)]);
  }
  ZEPShapeModelSearch frames;
  frames.PhotoToPatch(x, y, a[0], a[1], a[2], a[3]);
  for (int i = 0; i < kAuto188; ++i) {
    x.data[i] += kWorkingOffset;
    y.data[i] += kWorkingOffset;
  }
  shapes->working74 = Selected(x, y, Joined(Run(0, 35), Run(60, 97)));
  shapes->eyeCorners[0] = x.data[24];
  shapes->eyeCorners[1] = y.data[24];
  shapes->eyeCorners[2] = x.data[0];
  shapes->eyeCorners[3] = y.data[0];
  const float* e = shapes->eyeCorners;
  frames.WorkingToDetailPatch(x, y, e[0], e[1], e[2], e[3]);
  shapes->detail98 = Selected(x, y, Run(0, 97));
  shapes->detail164 = Selected(x, y, Joined(Run(0, 97), Run(122, 187)));
  shapes->detail188 = Selected(x, y, Run(0, 187));
  return true;
}

void BuildWorkingPyramid(const TrainingPicture& picture, const AutoShapes& shapes,
                         QV_GaussianPyramid& pyramid) {
  QV_Bitmap image;
  image = picture.Photo();
  const float* a = shapes.anchors;
  ZEPShapeModelSearch().ResampleWorkingImage(image, a[0], a[1], a[2], a[3]);
  BuildPatchPyramid(image, pyramid);
}

void BuildDetailPyramid(const TrainingPicture& picture, const AutoShapes& shapes,
                        QV_GaussianPyramid& pyramid) {
  QV_Bitmap image;
  image = picture.Photo();
  const float* a = shapes.anchors;
  const float* e = shapes.eyeCorners;
  ZEPShapeModelSearch().ResampleDetailImage(image, a[0], a[1], a[2], a[3], e[0], e[1], e[2], e[3]);
  BuildPatchPyramid(image, pyramid);
}

void ShapeAtLevel(const std::vector<float>& shape, int level, const std::vector<ContourRow>& rows,
                  std::vector<float>* xs, std::vector<float>* ys, std::vector<float>* tx,
                  std::vector<float>* ty) {
  const size_t n = shape.size() / 2;
  const float s = std::ldexp(1.0f, level);
  const float offset = -(s - 1.0f) / (2.0f * s);
  xs->assign(n, 0.0f);
  ys->assign(n, 0.0f);
  tx->assign(n, 1.0f);
  ty->assign(n, 0.0f);
  std::vector<bool> done(n, false);
  for (size_t i = 0; i < n; ++i) {
    (*xs)[i] = shape[i] * (1.0f / s) + offset;
    (*ys)[i] = shape[n + i] * (1.0f / s) + offset;
  }
  for (const ContourRow& row : rows) {
    const int32_t m = static_cast<int32_t>(row.points.size());
    QVFloatVector rx(m, false), ry(m, false), ax, ay, bx, by, rtx, rty;
    for (int32_t j = 0; j < m; ++j) {
      rx.data[j] = (*xs)[static_cast<size_t>(row.points[j])];
      ry.data[j] = (*ys)[static_cast<size_t>(row.points[j])];
    }
    ContourNormals(rx, ry, ax, ay, bx, by, rtx, rty, 1.0f, row.open ? 1 : 0);
    for (int32_t j = 0; j < m; ++j) {
      const size_t p = static_cast<size_t>(row.points[j]);
      if (done[p]) continue;
      done[p] = true;
      (*tx)[p] = rtx.data[j];
      (*ty)[p] = rty.data[j];
    }
  }
}

}  // namespace modeltrain
