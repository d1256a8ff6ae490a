// Profile alignment: the profile lines pulled group by group onto the
// projections of the reconstructed points, and the ears shifted onto the
// places the front gives them.
#include <initializer_list>

#include "foundation/job_state.h"
#include "reconstruction/head_rec.h"
#include "reconstruction/index_rows.h"

namespace {

const std::initializer_list<const char*> kForeheadToNose = {
    "S1",   "S102", "S104", "S106", "S2",   "S202", "S204", "S206", "S3",  "S302",
    "S304", "S306", "S4",   "S401", "S402", "S403", "FT",   "S404", "S406", "S408",
    "S5",   "S6",   "S607", "DN1",  "DN3",  "S6.5", "DN4",  "S7"};
const std::initializer_list<const char*> kNoseToLip = {
    "S5",  "S6",  "S607", "DN1",  "DN3",  "S6.5", "DN4",  "S7",   "DN5",  "DN6",  "S8",  "S8.5",
    "S9",  "DN7", "DN9",  "DN10", "DN11", "DN12", "S9",   "DN21", "S9.5", "DN22", "DN23", "S10"};
const std::initializer_list<const char*> kLowerLip = {"S10", "DN24", "DN25", "S11"};
const std::initializer_list<const char*> kChin = {"S11", "DN29", "S12", "DN31", "S13"};
const std::initializer_list<const char*> kUnderChin = {"S13",  "DN34", "DN35", "DN36",
                                                        "CHPT", "DN37", "FB"};

// Rows of the "FUND" collection.
constexpr int kFT = 1, kFB = 2, kS1 = 11, kS5 = 15, kS6 = 16, kS7 = 17, kS9 = 19, kS10 = 20,
              kS11 = 21, kS13 = 23;

ZEPStringArray NameList(std::initializer_list<const char*> names) {
  ZEPStringArray list;
  for (const char* text : names) {
    ZEPString name;
    name.Set(text, 0);
    list.Append(name);
  }
  return list;
}

// V(R) := W(R) over the three columns, R = W's points other than skip.
void WriteBack(QV3D_HeadFP& v, const QV3D_HeadFP& w, int skip) {
  for (int i = 0; i < IndexCount(w.pointIndices); ++i) {
    const int row = IndexAt(w.pointIndices, i);
    if (row == skip) continue;
    for (int c = 0; c < 3; ++c) v.SetFloatElement(row - 1, c, w.ElementAt(row - 1, c));
  }
}

void CopyPoint(_mwArray& to, int toRow, const _mwArray& from, int fromRow) {
  for (int c = 0; c < 3; ++c) to.SetFloatElement(toRow, c, from.ElementAt(fromRow, c));
}

}  // namespace

void QV3D_HeadRec::AlignProfileGroups(QV3D_HeadImage& view, const QV3D_SoCam& camera) {
  QV3D_HeadFP& v = view.points;
  const _mwArray& reconstructed = outputPoints.pointIndices;

  // A group moved onto the projections of its anchors; anchors that the
  // view lacks or that were not reconstructed take no part, and a group
  // left without anchors is skipped.
  auto morphGroup = [&](std::initializer_list<const char*> names, std::initializer_list<int> anchors,
                        std::initializer_list<int> held, int skip) {
    TickProgress(1);
    QV3D_HeadFP w(v, NameList(names));
    _mwArray group = MakeEmptyArray();
    for (const int row : anchors) {
      if (HoldsRow(w.pointIndices, row) && HoldsRow(reconstructed, row)) {
        AppendToRow(group, static_cast<float>(row));
      }
    }
    if (IndexCount(group) > 0) {
      _mwArray heldRows = MakeEmptyArray();
      for (const int row : held) AppendToRow(heldRows, static_cast<float>(row));
      w.MorphTowardGroup(group, ProjectOutput(camera, group), heldRows);
      WriteBack(v, w, skip);
    }
    TickProgress(1);
  };

  morphGroup(kForeheadToNose, {kFT}, {kS1, kS7}, 0);

  // The nose-to-lip stretch: "S5" and "S6" stay, "S9" and "S10" go to
  // their projections by a bilinear map; afterwards "S9" sits exactly on
  // its projection and "S10" goes back for the next group to move.
  TickProgress(1);
  {
    QV3D_HeadFP w(v, NameList(kNoseToLip));
    _mwArray group = MakeEmptyArray();
    for (const int row : {kS5, kS6, kS9, kS10}) {
      const bool needsProjection = row == kS9 || row == kS10;
      if (HoldsRow(w.pointIndices, row) && (!needsProjection || HoldsRow(reconstructed, row))) {
        AppendToRow(group, static_cast<float>(row));
      }
    }
    const bool anchored = HoldsRow(group, kS9) || HoldsRow(group, kS10);
    if (anchored) {
      const _mwArray before = v;
      const int n = IndexCount(group);
      _mwArray targets(n, 3);
      for (int i = 0; i < n; ++i) {
        const int row = IndexAt(group, i);
        if (row == kS9 || row == kS10) {
          CopyPoint(targets, i, ProjectOutput(camera, IndexRow({row})), 0);
        } else {
          CopyPoint(targets, i, before, row - 1);
        }
      }
      w.UpdateGroup(group, targets);
      WriteBack(v, w, 0);
      for (int i = 0; i < n; ++i) {
        const int row = IndexAt(group, i);
        if (row == kS10) {
          CopyPoint(v, row - 1, before, row - 1);
        } else {
          CopyPoint(v, row - 1, targets, i);
        }
      }
    }
  }
  TickProgress(1);

  morphGroup(kLowerLip, {kS10, kS11}, {}, kS11);
  morphGroup(kChin, {kS11, kS13}, {}, kS13);
  morphGroup(kUnderChin, {kS13}, {kFB}, 0);
}

void QV3D_HeadRec::ShiftEarPoints(QV3D_HeadImage& view, const QV3D_SoCam& camera,
                                  const _mwArray& pairRows, const _mwArray& movedRows) {
  QV3D_HeadFP& v = view.points;
  const int pairs = IndexCount(pairRows);
  if (pairs == 0) return;
  for (int i = 0; i < pairs; ++i) {
    const int row = IndexAt(pairRows, i);
    if (!HoldsRow(outputPoints.pointIndices, row) || !HoldsRow(v.pointIndices, row)) return;
  }
  const _mwArray projected = ProjectOutput(camera, pairRows);
  double mx = 0, my = 0;
  for (int i = 0; i < pairs; ++i) {
    const int row = IndexAt(pairRows, i) - 1;
    mx += static_cast<double>(projected.ElementAt(i, 0)) - v.ElementAt(row, 0);
    my += static_cast<double>(projected.ElementAt(i, 1)) - v.ElementAt(row, 1);
  }
  mx /= pairs;
  my /= pairs;
  for (int i = 0; i < IndexCount(movedRows); ++i) {
    const int row = IndexAt(movedRows, i) - 1;
    if (row < 0 || row >= v.rows) continue;
    v.SetFloatElement(row, 0, static_cast<float>(v.ElementAt(row, 0) + mx));
    v.SetFloatElement(row, 1, static_cast<float>(v.ElementAt(row, 1) + my));
  }
}
