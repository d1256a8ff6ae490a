/*
 * Collects one row of attributes and a hit flag per picture, then writes the rows out or sums them
 * up as hit rates per group. Add fixes the number of columns with the first row, and both outputs
 * take names and levels from that row or rely on its layout. PrintTable turns each column into a
 * line of groups, measures how far their rates lie apart and sorts the lines by that before
 * printing.
 */
#include "hit_breakdown.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace realism {

namespace {

struct Group {
  std::string label;
  int hits = 0;
  int pictures = 0;
  double Rate() const { return pictures > 0 ? static_cast<double>(hits) / pictures : 0.0; }
};

struct Line {
  std::string name;
  std::vector<Group> groups;
  double spread = 0.0;
};

}  // namespace

void HitBreakdown::Add(uint64_t seed, std::vector<Attribute> attributes, bool hit) {
  // Columns are matched by position later, so a row of another length stops the program; names are
  // not compared.
  if (!rows_.empty() && rows_.front().attributes.size() != attributes.size()) std::abort();
  rows_.push_back({seed, std::move(attributes), hit});
}

void HitBreakdown::WriteRows(std::FILE* out) const {
  if (rows_.empty()) return;
  std::fprintf(out, "seed\thit");
  for (const Attribute& a : rows_.front().attributes) std::fprintf(out, "\t%s", a.name.c_str());
  std::fprintf(out, "\n");
  for (const Row& row : rows_) {
    std::fprintf(out, "%llu\t%d", static_cast<unsigned long long>(row.seed), row.hit ? 1 : 0);
    for (const Attribute& a : row.attributes) {
      if (a.levels.empty()) {
        std::fprintf(out, "\t%.4f", a.value);
      } else {
        // For an attribute with levels the value is an index into them and must lie in 0 ..
        // levels.size() - 1.
        std::fprintf(out, "\t%s", a.levels[static_cast<size_t>(a.value)].c_str());
      }
    }
    std::fprintf(out, "\n");
  }
}

void HitBreakdown::PrintTable(std::FILE* out) const {
  if (rows_.empty()) return;
  const size_t count = rows_.size();
  std::vector<Line> lines;
  for (size_t k = 0; k < rows_.front().attributes.size(); ++k) {
    const Attribute& first = rows_.front().attributes[k];
    Line line;
    line.name = first.name;
    if (!first.levels.empty()) {
      for (const std::string& level : first.levels) line.groups.push_back({level});
      for (const Row& row : rows_) {
        Group& g = line.groups[static_cast<size_t>(row.attributes[k].value)];
        g.hits += row.hit ? 1 : 0;
        g.pictures += 1;
      }
    } else {
      // Thirds by rank; equal values keep the pictures' order.
      std::vector<size_t> order(count);
      std::iota(order.begin(), order.end(), size_t{0});
      std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return rows_[a].attributes[k].value < rows_[b].attributes[k].value;
      });
      for (int third = 0; third < 3; ++third) {
        // The integer bounds leave no gap or overlap: 10 pictures split into ranks 0-2, 3-5 and
        // 6-9. With 2 pictures the first third is empty and is left out.
        const size_t begin = count * third / 3;
        const size_t end = count * (third + 1) / 3;
        if (begin == end) continue;
        char label[64];
        std::snprintf(label, sizeof label, "%.2f..%.2f", rows_[order[begin]].attributes[k].value,
                      rows_[order[end - 1]].attributes[k].value);
        Group g{label};
        for (size_t i = begin; i < end; ++i) {
          g.hits += rows_[order[i]].hit ? 1 : 0;
          g.pictures += 1;
        }
        line.groups.push_back(g);
      }
    }
    double low = 1.0;
    double high = 0.0;
    for (const Group& g : line.groups) {
      // A level without pictures has no rate, and its 0 would widen the spread. It is still
      // printed, as 0/0. Rates of 3/4 and 1/4 give a spread of 0.5, printed as 50.0 %.
      if (g.pictures == 0) continue;
      low = std::min(low, g.Rate());
      high = std::max(high, g.Rate());
    }
    line.spread = high - low;
    lines.push_back(line);
  }
  // The stable sort keeps attributes of equal spread in the order they were added.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const Line& a, const Line& b) { return a.spread > b.spread; });
  for (const Line& line : lines) {
    std::fprintf(out, "%-18s spread %4.1f %%:", line.name.c_str(), 100.0 * line.spread);
    for (const Group& g : line.groups) {
      std::fprintf(out, "  %s %d/%d (%.0f %%)", g.label.c_str(), g.hits, g.pictures, 100.0 * g.Rate());
    }
    std::fprintf(out, "\n");
  }
}

}  // namespace realism
