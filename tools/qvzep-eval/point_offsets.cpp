/*
 * Keeps running sums per kind of job and point, and derives means, RMS and stretch from them only
 * when asked, so no single offset is stored. Add feeds the sums, Worst and Stretch read them, and
 * Markdown prints both for each kind. Ordered maps give the kinds and tied points a fixed order by
 * name.
 */
#include "point_offsets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qvzep_eval {
namespace {

synth::Vec3 Times(synth::Vec3 a, synth::Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

// The divisor is a sum of squares, so it is zero only without spread, where the stretch is
// reported as 0.
double Ratio(double a, double b) { return b > 0 ? a / b : 0; }

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%+.4f", v);
  return text;
}

}  // namespace

void PointOffsetTable::Add(const std::string& kind, const std::vector<PointOffset>& offsets) {
  // Creates the kind even for an empty list; Markdown then prints its heading with no rows.
  Kind& k = kinds_[kind];
  for (const PointOffset& p : offsets) {
    Sums& s = k.points[p.id];
    ++s.jobs;
    s.offset = s.offset + p.offset;
    s.truth = s.truth + p.truth;
    s.squared += Dot(p.offset, p.offset);
    // Sums for a slope through the origin, each axis by itself. Truths of -0.5 and 0.5 with
    // offsets of -0.05 and 0.05 give 0.05 / 0.5 = 0.1, a head 10 % too large.
    k.offsetTimesTruth = k.offsetTimesTruth + Times(p.offset, p.truth);
    k.truthSquared = k.truthSquared + Times(p.truth, p.truth);
  }
}

std::vector<PointOffsetRow> PointOffsetTable::Worst(const std::string& kind, size_t count) const {
  std::vector<PointOffsetRow> rows;
  const auto k = kinds_.find(kind);
  if (k == kinds_.end()) return rows;
  for (const auto& [id, s] : k->second.points) {
    PointOffsetRow row;
    row.id = id;
    row.jobs = s.jobs;
    // jobs is at least 1, because Add counts a job whenever it creates a point's sums.
    row.mean = s.offset * (1.0 / s.jobs);
    row.truth = s.truth * (1.0 / s.jobs);
    // Offsets of length 0.05 and 0 over two jobs give sqrt(0.0025 / 2), about 0.035.
    row.rms = std::sqrt(s.squared / s.jobs);
    rows.push_back(row);
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const PointOffsetRow& a, const PointOffsetRow& b) { return a.rms > b.rms; });
  if (rows.size() > count) rows.resize(count);
  return rows;
}

synth::Vec3 PointOffsetTable::Stretch(const std::string& kind) const {
  const auto k = kinds_.find(kind);
  if (k == kinds_.end()) return {};
  const Kind& s = k->second;
  return {Ratio(s.offsetTimesTruth.x, s.truthSquared.x), Ratio(s.offsetTimesTruth.y, s.truthSquared.y),
          Ratio(s.offsetTimesTruth.z, s.truthSquared.z)};
}

std::string PointOffsetTable::Markdown(size_t count) const {
  std::string text;
  for (const auto& entry : kinds_) {
    const std::string& kind = entry.first;
    const synth::Vec3 stretch = Stretch(kind);
    text += "\n" + kind + ": the heads against the truth after the similarity; width (x) " +
            Number(stretch.x) + ", height (y) " + Number(stretch.y) + ", depth (z) " +
            Number(stretch.z) + " (share larger than the truth along the axis)\n\n";
    text += "| point | jobs | RMS, FT-FB height | mean x | mean y | mean z | truth x | truth y | truth z |\n";
    text += "|---|---|---|---|---|---|---|---|---|\n";
    for (const PointOffsetRow& row : Worst(kind, count)) {
      char rms[32];
      std::snprintf(rms, sizeof rms, "%.4f", row.rms);
      text += "| " + row.id + " | " + std::to_string(row.jobs) + " | " + rms + " | " +
              Number(row.mean.x) + " | " + Number(row.mean.y) + " | " + Number(row.mean.z) + " | " +
              Number(row.truth.x) + " | " + Number(row.truth.y) + " | " + Number(row.truth.z) + " |\n";
    }
  }
  return text;
}

}  // namespace qvzep_eval
