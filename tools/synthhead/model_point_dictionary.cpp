#include "synthhead/model_point_dictionary.h"

#include <cmath>

#include "arraylib/polyline_resampling.h"
#include "foundation/qv_matrix.h"
#include "synthhead/model_point_refs.h"
#include "synthhead/side_model_points.h"

namespace synth {

namespace {

// Eye contours: the lids from the outer corner over the top to the inner
// corner and back below (ids 1-12), then the iris ring (13-18); the left
// eye's ids run mirrored, so that EL7 is its outer corner. Mouth: the upper
// lip from corner to corner (M1-M7), the mouth line (M8-M12), the lower lip
// (M13-M19) and the inner lower lip (M20-M24). Nose: the right side down the
// wing to its foot at the nose base (N1-N5), the left side (N6-N10), the base
// from the left nostril (N11-N14) and the right one (N15-N18).
Refs RightEye() { return NumberedIds("ER", 18); }
Refs LeftEye() { return NumberedIds("EL", 18); }
Refs Mouth() { return NumberedIds("M", 24); }
Refs Nose() { return NumberedIds("N", 18); }

// The jaw line of the feature set, indices 78 to 100: up the right side of
// the head (JW1-JW3), the face outline from "FR3 " through "JW22" to the
// chin "FB  " and on through "JW23" to "FL3 " (81, 85, 89 are those three
// guide points), up the left side (JW19-JW21), then the inner chin curve:
// "RJMI", "JW22" (94), three places on "JW22"-"CHPT"-"JW23", "JW23" (98),
// "LJMI" and "DCHN".
void AddJawLine(Refs& out) {
  AddRange(out, "JW", 1, 3);
  AddNamed(out, "FR3");
  AddAlong(out, FrontOutlineChain(true), 4, 1, 3);
  AddNamed(out, "FB");
  const std::vector<std::string>& left = FrontOutlineChain(false);
  AddAlong(out, std::vector<std::string>(left.rbegin(), left.rend()), 4, 1, 3);
  AddNamed(out, "FL3");
  AddRange(out, "JW", 19, 21);
  AddNamed(out, "RJMI");
  AddNamed(out, "JW22");
  AddAlong(out, {"JW22", "CHPT", "JW23"}, 4, 1, 3);
  AddNamed(out, "JW23");
  AddNamed(out, "LJMI");
  AddNamed(out, "DCHN");
}

Refs FeatureSet() {
  Refs out = RightEye();
  for (const Refs& part : {LeftEye(), Mouth(), Nose()}) out.insert(out.end(), part.begin(), part.end());
  AddJawLine(out);
  return out;
}

// The 89 points of the head set, in index order.
Refs HeadSet() {
  Refs out;
  for (const char* id : {"FT", "FB", "FR1", "FR3", "FR4", "FR5", "FL1", "FL3", "FL4", "FL5", "S7",
                         "S8", "S9", "S10", "S11", "S12", "S13", "FHR", "FHL"}) {
    AddNamed(out, id);
  }
  AddRange(out, "EAR", 1, 6);
  AddRange(out, "EAL", 1, 6);
  AddRange(out, "EYR", 1, 4);
  AddRange(out, "EYL", 1, 4);
  AddNamed(out, "MR");
  AddNamed(out, "ML");
  AddRange(out, "NR", 1, 4);
  AddRange(out, "NL", 1, 4);
  for (const char* id : {"BR", "BL", "DCHN", "ADAM", "S8.5"}) AddNamed(out, id);
  AddRange(out, "ROR", 0, 4);
  AddRange(out, "LOR", 0, 4);
  for (const char* id : {"RCR0", "RCR1", "LCR0", "LCR1", "RCHB", "RCHN", "RCHM", "LCHB", "LCHN",
                         "LCHM", "RJMI", "LJMI", "S9.5", "S6.5", "CHPT", "RBC", "LBC", "RCR2",
                         "LCR2", "ROR5", "ROR6", "LOR5", "LOR6", "RCHC", "LCHC"}) {
    AddNamed(out, id);
  }
  return out;
}

Refs FullFace() {
  Refs out = HeadSet();
  const Refs features = FeatureSet();
  out.insert(out.end(), features.begin(), features.end());
  return out;
}

Refs OutlineCorners() {
  const Refs full = FullFace();
  Refs out;
  for (int index : FrontOutlineLoop()) out.push_back(full[static_cast<size_t>(index)]);
  return out;
}

bool IsOutlineTracePoint(const std::string& id) {
  return id.size() > 3 && (id.compare(0, 3, "FOR") == 0 || id.compare(0, 3, "FOL") == 0);
}

bool Position(const ModelPointRef& ref, const NamedPointLookup& lookup, double* x, double* y,
              std::string* error) {
  std::vector<double> cx, cy;
  for (const std::string& id : ref.chain) {
    double px = 0, py = 0;
    if (!lookup(id, &px, &py)) {
      if (IsOutlineTracePoint(id)) continue;
      *error = "no point \"" + id + "\"";
      return false;
    }
    cx.push_back(px);
    cy.push_back(py);
  }
  *x = cx[0];
  *y = cy[0];
  if (cx.size() < 2 || ref.fraction <= 0.0) return true;
  double total = 0;
  for (size_t i = 1; i < cx.size(); ++i) total += std::hypot(cx[i] - cx[i - 1], cy[i] - cy[i - 1]);
  double left = ref.fraction * total;
  for (size_t i = 1; i < cx.size(); ++i) {
    const double length = std::hypot(cx[i] - cx[i - 1], cy[i] - cy[i - 1]);
    if (left <= length || i + 1 == cx.size()) {
      const double t = length > 0 ? std::fmin(left / length, 1.0) : 0.0;
      *x = cx[i - 1] + (cx[i] - cx[i - 1]) * t;
      *y = cy[i - 1] + (cy[i] - cy[i - 1]) * t;
      return true;
    }
    left -= length;
  }
  return true;
}

}  // namespace

const std::vector<ModelPointListInfo>& ModelPointLists() {
  static const std::vector<ModelPointListInfo> lists = {
      {ModelPointList::kRightEye, "right-eye", 18},
      {ModelPointList::kLeftEye, "left-eye", 18},
      {ModelPointList::kMouth, "mouth", 24},
      {ModelPointList::kNose, "nose", 18},
      {ModelPointList::kFeatureSet, "feature-set", 101},
      {ModelPointList::kFullFace, "full-face", 190},
      {ModelPointList::kFrontOutline, "front-outline", kFrontOutlineSamples},
      {ModelPointList::kSideUpperProfile, "side-upper-profile", 23},
      {ModelPointList::kSideLowerProfile, "side-lower-profile", 36},
      {ModelPointList::kSideEar, "side-ear", 35},
      {ModelPointList::kSideModel, "side-model", 134},
      {ModelPointList::kSideOutline, "side-outline", 62},
      {ModelPointList::kSidePriorPart, "side-prior-part", 57},
  };
  return lists;
}

bool FindModelPointList(const std::string& name, ModelPointList* list) {
  for (const ModelPointListInfo& info : ModelPointLists()) {
    if (name == info.name) {
      *list = info.list;
      return true;
    }
  }
  return false;
}

const std::vector<std::string>& FrontOutlineChain(bool rightSide) {
  static const auto make = [](const char* top, const char* jaw, const char* prefix) {
    std::vector<std::string> chain = {top};
    for (int k = 1; k <= 2 * kOutlineArcPoints; ++k) {
      chain.push_back(Numbered(prefix, k));
      if (k == kOutlineArcPoints) chain.push_back(jaw);
    }
    chain.push_back("FB");
    return chain;
  };
  static const std::vector<std::string> right = make("FR3", "JW22", "FOR");
  static const std::vector<std::string> left = make("FL3", "JW23", "FOL");
  return rightSide ? right : left;
}

const std::vector<int>& FrontOutlineLoop() {
  static const std::vector<int> loop = {3, 4, 5, 0, 9, 8, 7, 75, 1, 74, 3};
  return loop;
}

const std::vector<ModelPointRef>& ModelPoints(ModelPointList list) {
  static const Refs rightEye = RightEye(), leftEye = LeftEye(), mouth = Mouth(), nose = Nose(),
                    features = FeatureSet(), full = FullFace(), outline = OutlineCorners();
  switch (list) {
    case ModelPointList::kRightEye: return rightEye;
    case ModelPointList::kLeftEye: return leftEye;
    case ModelPointList::kMouth: return mouth;
    case ModelPointList::kNose: return nose;
    case ModelPointList::kFeatureSet: return features;
    case ModelPointList::kFullFace: return full;
    case ModelPointList::kFrontOutline: return outline;
    default: break;
  }
  return SideModelPoints(list);
}

bool ModelPointPositions(ModelPointList list, const NamedPointLookup& lookup,
                         std::vector<double>* xs, std::vector<double>* ys, std::string* error) {
  const Refs& refs = ModelPoints(list == ModelPointList::kFrontOutline ? ModelPointList::kFullFace : list);
  xs->assign(refs.size(), 0.0);
  ys->assign(refs.size(), 0.0);
  for (size_t i = 0; i < refs.size(); ++i) {
    if (!Position(refs[i], lookup, &(*xs)[i], &(*ys)[i], error)) return false;
  }
  if (list == ModelPointList::kFrontOutline) {
    std::vector<double> ox, oy;
    FrontOutlineOfShape(*xs, *ys, &ox, &oy);
    *xs = ox;
    *ys = oy;
  }
  return true;
}

const std::vector<FixedModelIndex>& FixedIndicesOfLaterModels() {
  // The nine guide points the 188-point search writes; the eye corners and
  // the mouth line also hold for the 98- and 164-point shapes (the same
  // indices), and the eye corners for the 74-point shape.
  static const std::vector<FixedModelIndex> fixed = {
      {188, 0, -1, "EYR3"},   {188, 24, -1, "EYL3"},  {188, 143, -1, "FB"},
      {188, 122, -1, "FR3"},  {188, 165, -1, "FL3"},  {188, 131, -1, "JW22"},
      {188, 156, -1, "JW23"}, {188, 110, 109, "FT"},  {188, 57, 45, "S12"},
      {164, 0, -1, "EYR3"},   {164, 24, -1, "EYL3"},  {164, 57, 45, "S12"},
      {164, 98, -1, "FR3"},   {164, 119, -1, "FB"},   {164, 141, -1, "FL3"},
      {164, 107, -1, "JW22"}, {164, 132, -1, "JW23"}, {98, 0, -1, "EYR3"},
      {98, 24, -1, "EYL3"},   {98, 57, 45, "S12"},    {74, 0, -1, "EYR3"},
      {74, 24, -1, "EYL3"},
  };
  return fixed;
}

void FrontOutlineOfShape(const std::vector<double>& xs, const std::vector<double>& ys,
                         std::vector<double>* outX, std::vector<double>* outY) {
  const std::vector<int>& loop = FrontOutlineLoop();
  QV_MATRIX polyline(static_cast<int>(loop.size()), 2);
  for (size_t i = 0; i < loop.size(); ++i) {
    polyline(static_cast<int>(i), 0) = static_cast<float>(xs[static_cast<size_t>(loop[i])]);
    polyline(static_cast<int>(i), 1) = static_cast<float>(ys[static_cast<size_t>(loop[i])]);
  }
  QV_MATRIX samples;
  ResampleByCount(polyline, static_cast<float>(kFrontOutlineSamples), samples);
  outX->resize(static_cast<size_t>(samples.Rows()));
  outY->resize(static_cast<size_t>(samples.Rows()));
  for (int i = 0; i < samples.Rows(); ++i) {
    (*outX)[static_cast<size_t>(i)] = samples(i, 0);
    (*outY)[static_cast<size_t>(i)] = samples(i, 1);
  }
}

}  // namespace synth
