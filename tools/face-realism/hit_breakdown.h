// The hit rate of a detector broken down by attributes of the pictures:
// each attribute with levels (hair style, kind of background) by level,
// each measured one (skin tone, a shape parameter) by thirds of the
// pictures ranked by its value. Tells which group of persons a detector
// misses most.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace realism {

// One attribute of a picture: a level 0 .. levels.size() - 1 when it has
// named levels, else a measured value.
struct Attribute {
  std::string name;
  double value = 0.0;
  std::vector<std::string> levels;
};

class HitBreakdown {
 public:
  // Every picture must come with the same attributes in the same order.
  void Add(uint64_t seed, std::vector<Attribute> attributes, bool hit);
  // One line per picture: seed, hit (0/1), then the attributes' values;
  // a header line names the columns.
  void WriteRows(std::FILE* out) const;
  // One line per attribute, with the hits and pictures of each level or
  // third (and the thirds' bounds); attributes with the widest spread of
  // rates between their groups first.
  void PrintTable(std::FILE* out) const;

 private:
  struct Row {
    uint64_t seed;
    std::vector<Attribute> attributes;
    bool hit;
  };
  std::vector<Row> rows_;
};

}  // namespace realism
