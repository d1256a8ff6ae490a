// The template morph on ground truth: the sample data set's head template
// "HQUG" is morphed onto the exact feature points of synthetic persons
// (evaluation seeds), and the morphed head surface is measured against the
// person's own surface inside the face region "SMSK": the distance of every
// morphed vertex there to the true surface, in percent of the person's
// "FT  "-"FB  " height.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "finishing/modeller.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/mesh_iterator.h"
#include "scenegraph/node_pool.h"
#include "scenegraph/progressive_mesh.h"
#include "scenegraph/scene_graph.h"
#include "support/head_file_bytes.h"
#include "support/job_reset.h"
#include "support/sample_data.h"
#include "synthhead/head_builder.h"
#include "synthhead/person.h"

namespace {

using synth::Vec3;

// Distance from p to the triangle (a, b, c).
double PointTriangleDistance(Vec3 p, Vec3 a, Vec3 b, Vec3 c) {
  const Vec3 ab = b - a, ac = c - a, ap = p - a;
  const double d1 = synth::Dot(ab, ap), d2 = synth::Dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return Length(ap);
  const Vec3 bp = p - b;
  const double d3 = synth::Dot(ab, bp), d4 = synth::Dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return Length(bp);
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return Length(ap - ab * (d1 / (d1 - d3)));
  const Vec3 cp = p - c;
  const double d5 = synth::Dot(ab, cp), d6 = synth::Dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return Length(cp);
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return Length(ap - ac * (d2 / (d2 - d6)));
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
    return Length(bp - (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6))));
  }
  const double denom = 1.0 / (va + vb + vc);
  return Length(ap - ab * (vb * denom) - ac * (vc * denom));
}

// The true surface as a mesh with a grid of its triangles by cell, for the
// distance of a point to it.
class SurfaceDistance {
 public:
  explicit SurfaceDistance(const synth::RenderMesh& mesh) : mesh_(mesh) {
    for (size_t t = 0; t < mesh.triangles.size(); ++t) {
      Vec3 lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
      for (int32_t v : mesh.triangles[t]) {
        const Vec3& p = mesh.positions[static_cast<size_t>(v)];
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
      }
      for (int i = Cell(lo.x); i <= Cell(hi.x); ++i) {
        for (int j = Cell(lo.y); j <= Cell(hi.y); ++j) {
          for (int k = Cell(lo.z); k <= Cell(hi.z); ++k) cells_[Key(i, j, k)].push_back(t);
        }
      }
    }
  }
  // Within `reach` cells around the point (far enough for the distances
  // that matter here); 1e9 when nothing is that near.
  double operator()(Vec3 p) const {
    double best = 1e9;
    const int reach = 2;
    for (int i = Cell(p.x) - reach; i <= Cell(p.x) + reach; ++i) {
      for (int j = Cell(p.y) - reach; j <= Cell(p.y) + reach; ++j) {
        for (int k = Cell(p.z) - reach; k <= Cell(p.z) + reach; ++k) {
          const auto it = cells_.find(Key(i, j, k));
          if (it == cells_.end()) continue;
          for (size_t t : it->second) {
            const auto& tri = mesh_.triangles[t];
            best = std::min(best, PointTriangleDistance(p, mesh_.positions[size_t(tri[0])],
                                                        mesh_.positions[size_t(tri[1])],
                                                        mesh_.positions[size_t(tri[2])]));
          }
        }
      }
    }
    return best;
  }

 private:
  static constexpr double kCell = 1.0;  // centimetres
  static int Cell(double x) { return static_cast<int>(std::floor(x / kCell)); }
  static int64_t Key(int i, int j, int k) {
    return (int64_t(i) + 512) * 1048576 + (int64_t(j) + 512) * 1024 + (int64_t(k) + 512);
  }
  const synth::RenderMesh& mesh_;
  std::unordered_map<int64_t, std::vector<size_t>> cells_;
};

// Even-odd test of (x, y) against the polygon.
bool InsidePolygon(const std::vector<Vec3>& polygon, double x, double y) {
  bool inside = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Vec3& a = polygon[i];
    const Vec3& b = polygon[j];
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

struct Figures {
  double mean = 0;
  double max = 0;
  int vertices = 0;
};

// Morphs the template onto the person of the seed and measures.
Figures MorphAndMeasure(const std::vector<uint8_t>& templateBytes, uint64_t seed) {
  qvzep_test::ResetJobState();
  QVSG_SCENEGRAPH graph;
  EXPECT_EQ(qvzep_test::ReadHeadFile(graph, templateBytes), 0);
  auto* mofp = static_cast<QVSG_FPCOORDS*>(
      graph.getNodePool().findNode(QVSG_FPCOORDS::kTag, MakeTag("MOFP")));
  auto* head = static_cast<QVSG_PROGMESH*>(
      graph.getNodePool().findNode(QVSG_PROGMESH::kTag, MakeTag("henw")));
  if (mofp == nullptr || head == nullptr) {
    ADD_FAILURE() << "the template lacks MOFP or henw";
    return {};
  }

  // The person and the exact reconstruction: every FUND point of the
  // person's skin.
  synth::HeadOptions options;
  options.textureSize = 512;  // the smallest; the texture is not looked at
  options.segments = 160;
  options.rings = 96;
  options.neckRings = 0;
  options.shoulders = false;
  const synth::SynthHead person = synth::BuildHead(synth::DrawPerson(seed), options);
  QVSG_FPCOORDS reconstructed;
  reconstructed.setCollection(MakeTag("FUND"));
  for (const synth::NamedPoint& p : person.points) {
    char id[5] = "    ";
    for (size_t i = 0; i < 4 && i < p.id.size(); ++i) id[i] = p.id[i];
    reconstructed.setPoint(MakeTag(id), float(p.position.x), float(p.position.y),
                           float(p.position.z), 1.0f);
  }

  // The face region: the "SMSK" points of the template as a polygon in the
  // front view; a template vertex in front (z > 0) inside it counts.
  std::vector<Vec3> polygon;
  for (const char* name : {"FHR ", "BR  ", "MR  ", "FR1 ", "ADAM", "FL1 ", "ML  ", "BL  ", "FHL "}) {
    float x, y, z, w;
    if (mofp->getPoint(MakeTag({name[0], name[1], name[2], name[3], '\0'}), &x, &y, &z, &w)) {
      polygon.push_back({x, y, z});
    }
  }
  EXPECT_EQ(polygon.size(), 9u);
  std::vector<char> inside;
  {
    QVSG_PMESHITER full(head);
    for (int32_t i = 0; i < full.vertices.getNumVertices(); ++i) {
      QVSG_VERTEX v;
      full.vertices.getVertex(&v, i);
      inside.push_back(v.z > 0 && InsidePolygon(polygon, v.x, v.y));
    }
  }

  ZEPModeller modeller;
  modeller.MorphHead(graph, reconstructed);

  const synth::RenderMesh* skin = nullptr;
  for (const auto& m : person.meshes) {
    if (m.name == "henw") skin = &m;
  }
  if (skin == nullptr) {
    ADD_FAILURE() << "the person has no skin mesh";
    return {};
  }
  const SurfaceDistance distance(*skin);
  const double height = Length(person.Find("FT")->position - person.Find("FB")->position);
  Figures f;
  double sum = 0;
  QVSG_PMESHITER full(head);
  for (int32_t i = 0; i < full.vertices.getNumVertices() && size_t(i) < inside.size(); ++i) {
    if (!inside[size_t(i)]) continue;
    QVSG_VERTEX v;
    full.vertices.getVertex(&v, i);
    const double d = 100.0 * distance({v.x, v.y, v.z}) / height;
    sum += d;
    f.max = std::max(f.max, d);
    ++f.vertices;
  }
  f.mean = f.vertices > 0 ? sum / f.vertices : 0;
  return f;
}

TEST(TemplateMorphAccuracyTest, MorphedFaceLiesOnTheTrueSurface) {
  if (!qvzep_test::HaveSampleData()) GTEST_SKIP() << "no sample data";
  std::ifstream file(qvzep_test::SampleDataDir() + "hqug.qvh", std::ios::binary);
  ASSERT_TRUE(file.good());
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
  for (const uint64_t seed : {1000000ull}) {
    const Figures f = MorphAndMeasure(bytes, seed);
    std::printf("template morph, person %llu: %d face vertices, mean %.3f %%, max %.3f %% of "
                "the FT-FB height\n",
                static_cast<unsigned long long>(seed), f.vertices, f.mean, f.max);
    EXPECT_GT(f.vertices, 100);
    EXPECT_LT(f.mean, 3.0) << seed;
    EXPECT_LT(f.max, 3.0) << seed;
  }
}

}  // namespace
