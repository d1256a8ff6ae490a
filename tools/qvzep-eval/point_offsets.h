// Where a head's "MOFP" points miss the truth, point by point: the offsets
// in the truth's frame after the similarity alignment, gathered over the
// jobs of one kind, and how much wider, taller and deeper than the truth
// the heads come out.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "synthhead/synth_types.h"

namespace qvzep_eval {

// One point of one head; both vectors in FT-FB heights, the truth position
// taken from the mean of the job's compared truth points.
struct PointOffset {
  std::string id;
  synth::Vec3 truth;
  synth::Vec3 offset;  // head minus truth
};

struct PointOffsetRow {
  std::string id;
  int jobs = 0;
  synth::Vec3 mean;   // signed, FT-FB heights
  synth::Vec3 truth;  // the mean truth position, FT-FB heights
  double rms = 0;     // of the offset's length
};

class PointOffsetTable {
 public:
  void Add(const std::string& kind, const std::vector<PointOffset>& offsets);
  // The points of a kind of job by falling RMS (names in order on a tie).
  std::vector<PointOffsetRow> Worst(const std::string& kind, size_t count) const;
  // Per axis, the share by which the heads are larger than the truth
  // along it (-0.1: 10 % narrower), the least-squares slope of the offsets
  // against the truth positions; zero when the kind has no spread.
  synth::Vec3 Stretch(const std::string& kind) const;
  // Per kind of job, the stretch and the `count` worst points with where
  // they lie.
  std::string Markdown(size_t count) const;

 private:
  struct Sums {
    int jobs = 0;
    synth::Vec3 offset;
    synth::Vec3 truth;
    double squared = 0;
  };
  struct Kind {
    std::map<std::string, Sums> points;
    synth::Vec3 offsetTimesTruth;
    synth::Vec3 truthSquared;
  };
  std::map<std::string, Kind> kinds_;
};

}  // namespace qvzep_eval
