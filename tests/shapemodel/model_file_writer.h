// Small model files for the loader tests and the fuzz seeds: a float stream
// writer and builders for the sections and files the engine reads.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace qvzep_test {

using Floats = std::vector<float>;

// Values 0, 1, 2, ... plus a base, so that every element of a table differs.
inline Floats Distinct(size_t count, float base = 0.0f) {
  Floats out(count);
  for (size_t i = 0; i < count; ++i) out[i] = base + static_cast<float>(i);
  return out;
}

class ModelStream {
 public:
  ModelStream& Put(float v) {
    values_.push_back(v);
    return *this;
  }
  ModelStream& Put(const Floats& vs) {
    values_.insert(values_.end(), vs.begin(), vs.end());
    return *this;
  }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out(values_.size() * 4);
    if (!out.empty()) std::memcpy(out.data(), values_.data(), out.size());
    return out;
  }
  void Save(const std::string& path) const {
    const std::vector<uint8_t> bytes = Bytes();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  size_t Size() const { return values_.size(); }

 private:
  Floats values_;
};

struct ShapeSection {
  Floats mean;          // x's then y's
  Floats eigenvalues;   // M
  Floats eigenvectors;  // 2N x M, column by column
  float coordOverride = NAN;  // written instead of 2N when set
};

struct ContourSection {
  int32_t r = 0;
  int32_t s = 0;
  Floats table;  // element (c, j) at c + r j, 1-based point numbers
  Floats open;
  Floats lengths;
  Floats flags;  // r x s, main-model parts only
};

// A model part of a main model file.
struct PartLayout {
  int32_t kind = 0;
  ContourSection contours;
  ShapeSection shape;
  Floats kindValues;  // kind 1: g, -, -, p; kind 2: g, e, t
  Floats listed;
  Floats flags;
};

// A landmark record with its table set.
struct RecordSpec {
  int32_t kind = 0;
  int32_t h = 0;
  int32_t w = 0;
  Floats kindValues;
  Floats rowTable;
  Floats firstRow;
  Floats rowCounts;
  float f = 0.0f;
  Floats examples;  // kind 1: g x h x w x p x f
  Floats jetsA;     // kind 2: g x e x h x w x t each
  Floats jetsB;
};

struct MatrixSpec {
  int32_t rows = 0;
  int32_t cols = 0;
  Floats values;  // column by column
};

struct MainModelLayout {
  float format = 1000.0f;
  std::vector<PartLayout> parts;
  std::vector<RecordSpec> records;
  std::vector<MatrixSpec> matrices;
  // Written instead of the true counts when not negative.
  float partCount = -1.0f;
  float recordCount = -1.0f;
  float matrixCount = -1.0f;
};

inline void PutShape(ModelStream& out, const ShapeSection& s) {
  out.Put(!std::isnan(s.coordOverride) ? s.coordOverride : static_cast<float>(s.mean.size()));
  out.Put(static_cast<float>(s.eigenvalues.size()));
  out.Put(s.mean).Put(s.eigenvalues).Put(s.eigenvectors);
}

inline void PutContours(ModelStream& out, const ContourSection& c, bool withFlags) {
  out.Put(static_cast<float>(c.r)).Put(static_cast<float>(c.s));
  out.Put(c.table).Put(c.open).Put(c.lengths);
  if (withFlags) out.Put(c.flags);
}

inline ModelStream MainModelBytes(const MainModelLayout& m) {
  ModelStream out;
  out.Put(m.format);
  out.Put(m.partCount >= 0.0f ? m.partCount : static_cast<float>(m.parts.size()));
  out.Put(m.recordCount >= 0.0f ? m.recordCount : static_cast<float>(m.records.size()));
  out.Put(m.matrixCount >= 0.0f ? m.matrixCount : static_cast<float>(m.matrices.size()));
  for (const PartLayout& p : m.parts) {
    out.Put(static_cast<float>(p.kind));
    if (p.kind > 0) PutContours(out, p.contours, true);
    PutShape(out, p.shape);
    out.Put(p.kindValues);
    out.Put(static_cast<float>(p.listed.size())).Put(p.listed).Put(p.flags);
  }
  for (const RecordSpec& r : m.records) {
    out.Put(static_cast<float>(r.kind)).Put(static_cast<float>(r.h)).Put(static_cast<float>(r.w));
    out.Put(r.kindValues);
  }
  for (const RecordSpec& r : m.records) {
    if (r.kind == 0) continue;
    out.Put(r.rowTable).Put(r.firstRow).Put(r.rowCounts);
    if (r.kind == 1) out.Put(r.f).Put(r.examples);
    else out.Put(r.jetsA).Put(r.jetsB);
  }
  for (const MatrixSpec& x : m.matrices) {
    out.Put(static_cast<float>(x.rows)).Put(static_cast<float>(x.cols)).Put(x.values);
  }
  return out;
}

// A square of 4 points with the given eigenvalues; eigenvector k is the
// unit vector e_k of the 8 coordinates.
inline ShapeSection SquareShape(const Floats& eigenvalues) {
  ShapeSection s;
  s.mean = {0, 10, 10, 0, 0, 0, 10, 10};
  s.eigenvalues = eigenvalues;
  s.eigenvectors.assign(8 * eigenvalues.size(), 0.0f);
  for (size_t k = 0; k < eigenvalues.size(); ++k) s.eigenvectors[k * 8 + (k % 8)] = 1.0f;
  return s;
}

// One closed contour through the square's points 1..4.
inline ContourSection SquareContour() {
  ContourSection c;
  c.r = 1;
  c.s = 4;
  c.table = {1, 2, 3, 4};
  c.open = {0};
  c.lengths = {4};
  c.flags = {1, 1, 1, 1};
  return c;
}

// A main model file: part 0 shape only, part 1 with profile tables (its
// landmark record 0: g 2, p 3, f 2), part 2 with jet tables (record 1: g 2,
// e 2, t 8), record 2 unused, and two matrices.
inline MainModelLayout SmallMainModel() {
  MainModelLayout m;
  PartLayout p0;
  p0.shape = SquareShape({5, 3, 1, 1});
  PartLayout p1 = p0;
  p1.kind = 1;
  p1.contours = SquareContour();
  p1.kindValues = {2, 0, 0, 3};
  p1.listed = {0};
  p1.flags = {1};
  PartLayout p2 = p0;
  p2.kind = 2;
  p2.contours = SquareContour();
  p2.kindValues = {2, 2, 8};
  p2.listed = {1};
  p2.flags = {1};
  m.parts = {p0, p1, p2};
  RecordSpec r0;
  r0.kind = 1;
  r0.h = 1;
  r0.w = 4;
  r0.kindValues = {2, 0, 0, 3};
  r0.rowTable = {1, 2, 3, 4};
  r0.firstRow = {0};
  r0.rowCounts = {4};
  r0.f = 2;
  r0.examples = Distinct(2 * 1 * 4 * 3 * 2, 100.0f);
  RecordSpec r1;
  r1.kind = 2;
  r1.h = 1;
  r1.w = 4;
  r1.kindValues = {2, 2, 8};
  r1.rowTable = {1, 2, 3, 4};
  r1.firstRow = {0};
  r1.rowCounts = {4};
  r1.jetsA = Distinct(2 * 2 * 1 * 4 * 8, 1000.0f);
  r1.jetsB = Distinct(2 * 2 * 1 * 4 * 8, 2000.0f);
  RecordSpec r2;
  m.records = {r0, r1, r2};
  m.matrices = {{2, 3, Distinct(6, 1.0f)}, {1, 1, {7.0f}}};
  return m;
}

// A jet model file of one model over the square: r 1, s 4, a levels,
// b profile length, c examples, t 8.
inline ModelStream JetModelBytes(int32_t a, int32_t b, int32_t c, float format = 10.0f,
                                 float t = 8.0f) {
  ModelStream out;
  out.Put(format).Put(0.0f);
  const ContourSection contour = SquareContour();
  out.Put({1, 4, static_cast<float>(a), static_cast<float>(b), static_cast<float>(c)});
  out.Put(contour.table).Put(contour.open).Put(contour.lengths);
  out.Put(Distinct(static_cast<size_t>(a) * 4 * b * c, 10000.0f));
  out.Put(t);
  const size_t jets = static_cast<size_t>(a) * c * 4 * static_cast<size_t>(t);
  out.Put(Distinct(jets, 20000.0f)).Put(Distinct(jets, 30000.0f));
  PutShape(out, SquareShape({5, 3, 1, 1}));
  return out;
}

// An appearance model file of `engines` blocks over the square.
inline ModelStream AppearanceModelBytes(float engines, int32_t blocks) {
  ModelStream out;
  out.Put(0.0f).Put(engines);
  const ContourSection contour = SquareContour();
  for (int32_t i = 0; i < blocks; ++i) {
    out.Put({1, 4, 1, 3, 2});
    out.Put(contour.table).Put(contour.open).Put(contour.lengths);
    out.Put(Distinct(1 * 4 * 3 * 2, 50.0f * static_cast<float>(i)));
  }
  return out;
}

// A side model file: block 0 of kind 1 over the square, then (withPrior)
// block 1 of kind 4.
inline ModelStream SideModelBytes(float format = 1000.0f, bool withPrior = true) {
  ModelStream out;
  out.Put(format);
  out.Put(1.0f);
  const ContourSection contour = SquareContour();
  PutContours(out, contour, false);
  PutShape(out, SquareShape({5, 3, 1, 1}));
  out.Put({2, 0, 0, 3});  // y1, -, -, y4
  out.Put({1, 2, 1});     // z1, z2, z3
  out.Put(Distinct(2 * 4 * 3, 1.0f));
  out.Put(Distinct(2 * 4 * 1 * 2 * 1, 2.0f));
  out.Put(Distinct(2 * 4 * 1 * 2, 3.0f));
  if (!withPrior) return out;
  out.Put(4.0f);
  out.Put(Distinct(9 * 160 * 120, 0.0f));
  out.Put(Distinct(18, 5.0f));
  return out;
}

// An example set of n examples of length d, each with a 2 x 2 and a 1 x 3
// matrix.
inline ModelStream ExampleSetBytes(int32_t n, int32_t d) {
  ModelStream out;
  out.Put(static_cast<float>(n)).Put(static_cast<float>(d));
  out.Put(Distinct(static_cast<size_t>(n) * d, 1.0f));
  for (int32_t i = 0; i < n; ++i) out.Put({2, 2}).Put(Distinct(4, 10.0f * i));
  for (int32_t i = 0; i < n; ++i) out.Put({1, 3}).Put(Distinct(3, 100.0f * i));
  return out;
}

}  // namespace qvzep_test
