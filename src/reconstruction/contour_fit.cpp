// Contour fits: the template's curve points projected into a working view
// and moved onto the view's measured curves.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "foundation/elementary_functions.h"
#include "foundation/error_model.h"
#include "foundation/job_state.h"
#include "reconstruction/fp_tags.h"
#include "reconstruction/group_morph.h"
#include "reconstruction/head_rec.h"
#include "reconstruction/index_rows.h"
#include "reconstruction/rbf_fp_morph.h"

namespace {

// From the right ear over the chin to the left ear.
const char* const kJawChain[] = {"EAR1", "JW5",  "RJMI", "JW6",  "JW7",  "JW8",  "JW9",
                                 "FR1",  "JW10", "FB",   "JW12", "FL1",  "JW13", "JW14",
                                 "JW15", "JW16", "LJMI", "JW17", "EAL1"};
// The front's ear names. The front analysis writes face-outline points
// under them (the cheek edge at "FR3"'s height and the temple at "FR4"),
// where the outline curves "FCTR" and "FCT1" meet, not the ear lobe and the
// top of the ear that the template's points are. Pinned there as junctions
// they dragged the warp of the whole side of the face up by the distance
// from the lobe to the cheek (about a seventh of the face height), and the
// temple and cheek points after them slid up the outline and so inward.
const char* const kFrontLooseNames[] = {"EAR1", "EAR6", "EAL1", "EAL6"};
// Anchor points of the profile views and the curve each belongs to.
const char* const kProfileAnchors[][2] = {
    {"FT", "SCT0"}, {"S1", "SCT0"}, {"S3", "SCT0"}, {"ADAM", "SCT4"}};

ZEPString NameOf(const char* text) {
  ZEPString name;
  name.Set(text, 0);
  return name;
}

struct NamedCurve {
  ZEPString name;
  _mwArray samples;
};

double SquaredDistance(const _mwArray& a, int i, const _mwArray& b, int j) {
  double sum = 0;
  for (int c = 0; c < a.cols && c < b.cols; ++c) {
    const double d = static_cast<double>(a.ElementAt(i, c)) - b.ElementAt(j, c);
    sum += d * d;
  }
  return sum;
}

// The sample of curve nearest to row i of points (the first wins a tie).
int NearestSample(const _mwArray& curve, const _mwArray& points, int i) {
  int best = 0;
  double bestDistance = SquaredDistance(curve, 0, points, i);
  for (int k = 1; k < curve.rows; ++k) {
    const double d = SquaredDistance(curve, k, points, i);
    if (d < bestDistance) {
      bestDistance = d;
      best = k;
    }
  }
  return best;
}

void CopyRow(_mwArray& to, int i, const _mwArray& from, int k) {
  for (int c = 0; c < to.cols && c < from.cols; ++c) to.SetFloatElement(i, c, from.ElementAt(k, c));
}

class ContourFit {
 public:
  ContourFit(const QV3D_FPCurveSet& set, const _mwArray& projected, const ZEPStringArray& names,
             const ZEPStringArrayList& curves, const ZEPStringArrayList& anchors,
             const ZEPStringArray& loose)
      : set_(set), projected_(projected), names_(names), curves_(curves), loose_(loose) {
    if (anchors.count > 0) anchorNames_.Copy(anchors.At(0));
    if (anchors.count > 1) anchorCurves_.Copy(anchors.At(1));
  }

  _mwArray Run() {
    TickProgress(1);
    const int n = projected_.IsEmpty() ? 0 : projected_.rows;
    if (n != curves_.count || n != names_.count) RaiseError(ZEP_ERR_FP_MISMATCH);
    out_ = projected_;
    if (n == 0) return out_;
    PlaceAnchors(n);
    PlaceFixedEnds();
    PlaceJunctions(n);
    const _mwArray warped = Warp();
    Snap(n, warped);
    SpreadJawChain();
    return out_;
  }

 private:
  // The non-empty curves of point i, in the order of its list.
  std::vector<NamedCurve> CurvesOf(int i) const {
    std::vector<NamedCurve> list;
    const ZEPStringArray& names = curves_.At(i);
    for (int32_t k = 0; k < names.count; ++k) {
      const int32_t p = set_.curveNames.FindTrimmed(names[k]);
      if (p < 0 || p >= set_.curveCount) RaiseError(ZEP_ERR_FP_MISMATCH);
      const _mwArray samples = set_.curves.CellAt(p);
      if (samples.IsEmpty() || samples.rows == 0) continue;
      if (samples.cols != projected_.cols) RaiseError(ZEP_ERR_FP_MISMATCH);
      list.push_back({names[k], samples});
    }
    return list;
  }

  bool IsAnchor(int i) const { return anchorNames_.FindTrimmed(names_[i]) >= 0; }

  void PlaceAnchors(int n) {
    for (int i = 0; i < n; ++i) {
      TickProgress(1);
      const int32_t j = anchorNames_.FindTrimmed(names_[i]);
      if (j < 0) continue;
      fixed_.push_back(i);
      if (j >= anchorCurves_.count) continue;
      for (const NamedCurve& curve : CurvesOf(i)) {
        if (PaddedTag(curve.name) != PaddedTag(anchorCurves_[j])) continue;
        CopyRow(out_, i, curve.samples, NearestSample(curve.samples, projected_, i));
        break;
      }
    }
  }

  // A named curve of the whole set, or an empty array.
  _mwArray SetCurve(const char* name) const {
    const int32_t p = set_.curveNames.FindTrimmed(NameOf(name));
    if (p < 0 || p >= set_.curveCount) return MakeEmptyArray();
    const _mwArray samples = set_.curves.CellAt(p);
    if (samples.IsEmpty() || samples.rows == 0 || samples.cols != projected_.cols) {
      return MakeEmptyArray();
    }
    return samples;
  }

  void PlaceFixedEnds() {
    const int32_t s1 = names_.Find(NameOf("S1"));
    if (s1 >= 0) {
      const _mwArray curve = SetCurve("SCT0");
      if (!curve.IsEmpty()) CopyRow(out_, s1, curve, 0);
    }
    const int32_t adam = names_.Find(NameOf("ADAM"));
    if (adam >= 0) {
      const _mwArray curve = SetCurve("SCT4");
      if (!curve.IsEmpty()) CopyRow(out_, adam, curve, curve.rows - 1);
    }
  }

  void PlaceJunctions(int n) {
    const double reach = 2.0 * static_cast<double>(set_.sampleStep);
    for (int i = 0; i < n; ++i) {
      if (IsAnchor(i)) continue;
      TickProgress(1);
      if (loose_.FindTrimmed(names_[i]) >= 0) continue;
      const std::vector<NamedCurve> list = CurvesOf(i);
      if (list.size() < 2) continue;
      fixed_.push_back(i);
      const _mwArray& a = list[0].samples;
      const _mwArray& b = list[1].samples;
      int best = -1;
      double bestDistance = 0;
      for (int k = 0; k < a.rows; ++k) {
        const double gap = std::sqrt(SquaredDistance(b, NearestSample(b, a, k), a, k));
        if (!(gap < reach)) continue;
        const double d = std::sqrt(SquaredDistance(a, k, projected_, i));
        if (best < 0 || d < bestDistance) {
          best = k;
          bestDistance = d;
        }
      }
      if (best < 0) RaiseError(ZEP_ERR_FP_MISMATCH);
      CopyRow(out_, i, a, best);
    }
  }

  // Moves every point as the fixed points moved.
  _mwArray Warp() {
    if (fixed_.empty()) return out_;
    TickProgress(1);
    const int n = static_cast<int>(fixed_.size()), m = projected_.rows;
    QV_MATRIX source(n, 2), target(n, 2), all(m, 2), offsets;
    for (int i = 0; i < n; ++i) {
      for (int c = 0; c < 2; ++c) {
        source(i, c) = projected_.ElementAt(fixed_[static_cast<size_t>(i)], c);
        target(i, c) = out_.ElementAt(fixed_[static_cast<size_t>(i)], c);
      }
    }
    for (int i = 0; i < m; ++i) {
      for (int c = 0; c < 2; ++c) all(i, c) = projected_.ElementAt(i, c);
    }
    float scale = 1.0f;
    CoordinateRanges(source, target, all, scale, offsets, n, 2, m);
    _mwArray centres(n, 3), goals(n, 3), points(m, 3);
    for (int i = 0; i < n; ++i) {
      for (int c = 0; c < 2; ++c) {
        centres.SetFloatElement(i, c, source(i, c));
        goals.SetFloatElement(i, c, target(i, c));
      }
      centres.SetFloatElement(i, 2, 1.0f);
      goals.SetFloatElement(i, 2, 1.0f);
    }
    for (int i = 0; i < m; ++i) {
      for (int c = 0; c < 2; ++c) points.SetFloatElement(i, c, all(i, c));
      points.SetFloatElement(i, 2, 1.0f);
    }
    QV3D_RBFFPMorph morph;
    morph.SetCentres(centres);
    morph.BuildKernel(centres);
    morph.SolveTargets(goals);
    _mwArray mapped;
    morph.Evaluate(points, mapped);
    _mwArray warped(m, 2);
    for (int i = 0; i < m; ++i) {
      for (int c = 0; c < 2; ++c) {
        warped.SetFloatElement(i, c, mapped.ElementAt(i, c) * scale + offsets(0, c));
      }
    }
    out_ = warped;
    return warped;
  }

  void Snap(int n, const _mwArray& warped) {
    for (int i = 0; i < n; ++i) {
      if (IsAnchor(i)) continue;
      TickProgress(1);
      const std::vector<NamedCurve> list = CurvesOf(i);
      if (list.empty()) continue;
      CopyRow(out_, i, list[0].samples, NearestSample(list[0].samples, warped, i));
    }
  }

  // The chain's points after the first, in the order in which the snap
  // placed them along the curve (a stable sort: points on one sample keep
  // the chain's order). The chain's names follow the jaw of the usual
  // template; a template whose points lie along its jaw in another order
  // (a jaw-middle point below the next jaw point, say) would otherwise
  // give the proportions of a polyline that runs back and forth, and the
  // points after the turn would land too far along the curve.
  void OrderAlongCurve(const _mwArray& f, std::vector<int>& chain) const {
    if (chain.size() < 3) return;
    std::vector<std::pair<int, int>> keyed;
    for (size_t c = 1; c < chain.size(); ++c) {
      keyed.emplace_back(NearestSample(f, out_, chain[c]), chain[c]);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const std::pair<int, int>& a, const std::pair<int, int>& b) {
                       return a.first < b.first;
                     });
    for (size_t c = 1; c < chain.size(); ++c) chain[c] = keyed[c - 1].second;
  }

  void SpreadJawChain() {
    const _mwArray f = SetCurve("FCT1");
    if (f.IsEmpty() || names_.Find(NameOf("EAR1")) < 0 || names_.Find(NameOf("EAL1")) < 0) return;
    std::vector<int> chain;
    for (const char* name : kJawChain) {
      const int32_t p = names_.Find(NameOf(name));
      if (p >= 0) chain.push_back(p);
    }
    const int m = f.rows;
    OrderAlongCurve(f, chain);
    std::vector<double> t(static_cast<size_t>(m), 0.0);
    for (int k = 1; k < m; ++k) {
      t[static_cast<size_t>(k)] =
          t[static_cast<size_t>(k - 1)] + std::sqrt(SquaredDistance(f, k, f, k - 1));
    }
    const double curveLength = t[static_cast<size_t>(m - 1)];
    std::vector<double> h;
    double chainLength = 0;
    for (size_t j = 1; j < chain.size(); ++j) {
      h.push_back(std::sqrt(SquaredDistance(projected_, chain[j], projected_, chain[j - 1])));
      chainLength += h.back();
    }
    // A chain whose projections coincide or a curve without length gives
    // no proportions: the chain stays where the snap put it.
    if (!(curveLength > 0) || !(chainLength > 0)) return;
    for (double& v : t) v /= curveLength;
    double s = 0;
    for (size_t c = 1; c < chain.size(); ++c) {
      s += h[c - 1] / chainLength;
      double target;
      if (s > 0.995) {
        target = 1.0;
      } else if (s > 0.5) {
        target = 1.0 - qvmath::Pow(2.0 * (1.0 - s), 1.3) / 2.0;
      } else {
        target = qvmath::Pow(2.0 * s, 1.3) / 2.0;
      }
      int best = 0;
      for (int k = 1; k < m; ++k) {
        if (std::fabs(t[static_cast<size_t>(k)] - target) <
            std::fabs(t[static_cast<size_t>(best)] - target)) {
          best = k;
        }
      }
      CopyRow(out_, chain[c], f, best);
    }
  }

  const QV3D_FPCurveSet& set_;
  const _mwArray& projected_;
  const ZEPStringArray& names_;
  const ZEPStringArrayList& curves_;
  const ZEPStringArray& loose_;
  ZEPStringArray anchorNames_;
  ZEPStringArray anchorCurves_;
  _mwArray out_;
  std::vector<int> fixed_;
};

}  // namespace

_mwArray QV3D_FPCurveSet::FitViewContour(const _mwArray& projected, const ZEPStringArray& names,
                                         const ZEPStringArrayList& curves,
                                         const ZEPStringArrayList& anchors,
                                         const ZEPStringArray& loose) const {
  ContourFit fit(*this, projected, names, curves, anchors, loose);
  return fit.Run();
}

void QV3D_HeadRec::FitView(QV3D_HeadImage& view, const QV3D_SoCam& camera,
                           const ZEPStringArrayList& anchors, const ZEPStringArray& loose) {
  TickProgress(1);
  _mwArray rowsR = MakeEmptyArray();
  ZEPStringArray names;
  ZEPStringArrayList curves;
  for (int32_t i = 0; i < view.viewPointNames.count; ++i) {
    const ZEPString& name = view.viewPointNames[i];
    const int32_t k = templatePoints.pointNames.FindTrimmed(name);
    if (k < 0) RaiseError(ZEP_ERR_FP_MISMATCH);
    if (k >= templatePoints.pointCurves.count || templatePoints.pointCurves.At(k).count == 0) {
      continue;
    }
    if (outputPoints.pointNames.FindTrimmed(name) >= 0) continue;
    AppendToRow(rowsR, templatePoints.pointIndices.ElementAt(k));
    names.Append(templatePoints.pointNames[k]);
    curves.Append(templatePoints.pointCurves.At(k));
  }
  const int n = IndexCount(rowsR);
  _mwArray projected = n > 0 ? _mwArray(n, 2) : MakeEmptyArray();
  for (int i = 0; i < n; ++i) {
    const int row = IndexAt(rowsR, i) - 1;
    for (int a = 0; a < 2; ++a) {
      double sum = 0;
      for (int b = 0; b < 4 && b < templatePoints.cols; ++b) {
        sum += static_cast<double>(camera.ElementAt(a, b)) * templatePoints.ElementAt(row, b);
      }
      projected.SetFloatElement(i, a, static_cast<float>(sum));
    }
  }
  const _mwArray fitted = view.curveSet.FitViewContour(projected, names, curves, anchors, loose);

  QV3D_HeadFP& points = view.points;
  int needed = points.rows;
  for (int i = 0; i < n; ++i) needed = std::max(needed, IndexAt(rowsR, i));
  if (needed > points.rows || points.cols != 3) {
    _mwArray grown(needed, 3);
    for (int r = 0; r < points.rows; ++r) {
      for (int c = 0; c < 3 && c < points.cols; ++c) grown.SetFloatElement(r, c, points.ElementAt(r, c));
    }
    points.Assign(grown);
  }
  for (int i = 0; i < n; ++i) {
    const int row = IndexAt(rowsR, i) - 1;
    points.SetFloatElement(row, 0, fitted.ElementAt(i, 0));
    points.SetFloatElement(row, 1, fitted.ElementAt(i, 1));
    points.SetFloatElement(row, 2, 1.0f);
  }
  points.pointIndices = rowsR;
  points.pointNames.Copy(names);
  points.pointCurves.Copy(curves);
  TickProgress(1);
}

void QV3D_HeadRec::FitViewContours() {
  TickProgress(1);
  const uint32_t viewSet = flags & head_rec_flags::kViewSet;
  if (viewSet == head_rec_flags::kBothProfiles) {
    ZEPStringArrayList anchors;
    anchors.Resize(2);
    for (const auto& anchor : kProfileAnchors) {
      anchors.At(0).Append(NameOf(anchor[0]));
      anchors.At(1).Append(NameOf(anchor[1]));
    }
    FitView(views[0], cameras[0], anchors, ZEPStringArray());
    FitView(views[2], cameras[2], anchors, ZEPStringArray());
  } else if (viewSet != head_rec_flags::kFrontOnly) {
    return;
  }
  ZEPStringArrayList none;
  none.Resize(2);
  ZEPStringArray loose;
  for (const char* name : kFrontLooseNames) loose.Append(NameOf(name));
  FitView(views[1], cameras[1], none, loose);
}
