/*
 * Builds a progressive mesh for a test and inspects meshes and split lists. The checks that return
 * a string stop at the first difference, so the text can serve as the failure message and an empty
 * string means agreement. CompareMeshes first maps actual vertices to expected ones, and its
 * triangle pass relies on that map being complete. CheckSurface reads vertices through the wedges
 * and holds the triangles' own vertex entries against them, while CheckNeighbours works from those
 * entries, so running CheckSurface first tells a stale entry from a bad neighbour link.
 * SplitListNumbers and ProgressiveMeshDigest visit the split fields in the same order.
 */
#include "support/pmesh_checks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>

#include "scenegraph/progressive_mesh.h"
#include "scenegraph/quadric_error.h"
#include "scenegraph/quadric_point.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/triangle_mesh.h"

namespace qvzep_test {

QVSG_PROGMESH* BuildProgressiveMesh(QVSG_SCENEGRAPH& graph, QVSG_TRIANGLEMESH& source,
                                    int maxCollapses, int* collapses) {
  QVSG_PROGMESH* mesh = new QVSG_PROGMESH;
  mesh->setSceneGraph(&graph);
  graph.getNodePool().addNode(mesh);
  // Both strategies live in this stack frame and the error strategy points at the point strategy,
  // so they have to stay alive until build returns.
  QVSG_QUADRIC_POINT point;
  QVSG_QUADRIC_ERROR error;
  error.setVertexStrategy(&point);
  mesh->setStrategies(&point, &error);
  const int done = mesh->build(&source, maxCollapses);
  // Detaches the strategies before they go out of scope; the returned mesh would otherwise keep
  // pointers to dead locals.
  mesh->setStrategies(nullptr, nullptr);
  if (collapses != nullptr) *collapses = done;
  return mesh;
}

namespace {

using Key = std::array<int32_t, 3>;

// The triangle's vertices rotated so that the smallest comes first.
Key Canonical(int32_t a, int32_t b, int32_t c) {
  // Rotation keeps the winding: (5, 2, 7) becomes (2, 7, 5), while the flipped triangle (7, 2, 5)
  // becomes (2, 5, 7), so opposite orientations get different keys.
  if (a <= b && a <= c) return {a, b, c};
  if (b <= a && b <= c) return {b, c, a};
  return {c, a, b};
}

// A NaN on either side makes the comparison false, so it counts as a difference.
bool Near(float x, float y, float tolerance) { return std::fabs(x - y) <= tolerance; }

// Leaves out the wedge's vertex index, because numbering may differ between the meshes;
// CompareMeshes has paired the corners by vertex before calling this.
bool SameAttributes(const QVSG_WEDGE& x, const QVSG_WEDGE& y, float tolerance) {
  return Near(x.nx, y.nx, tolerance) && Near(x.ny, y.ny, tolerance) && Near(x.nz, y.nz, tolerance) &&
         Near(x.uv[0].u, y.uv[0].u, tolerance) && Near(x.uv[0].v, y.uv[0].v, tolerance) &&
         Near(x.refU, y.refU, tolerance) && Near(x.refV, y.refV, tolerance);
}

}  // namespace

std::string CompareMeshes(const QVSG_TRIANGLEMESH& expected, const QVSG_TRIANGLEMESH& actual,
                          float positionTolerance, float attributeTolerance) {
  const float tolerance = positionTolerance;
  std::ostringstream out;
  const int32_t nv = expected.vertices.getNumVertices();
  if (actual.vertices.getNumVertices() != nv) {
    out << "vertices " << actual.vertices.getNumVertices() << " instead of " << nv;
    return out.str();
  }
  // With equal counts, giving each actual triangle its own expected one leaves no expected
  // triangle over, so no second pass in the other direction is needed.
  if (actual.triangles.getNumTriangles() != expected.triangles.getNumTriangles()) {
    out << "triangles " << actual.triangles.getNumTriangles() << " instead of "
        << expected.triangles.getNumTriangles();
    return out.str();
  }
  // Match vertices by position: sort both by x and search a window.
  std::vector<int32_t> order(static_cast<size_t>(nv));
  for (int32_t i = 0; i < nv; ++i) order[i] = i;
  const QVSG_VERTEX* ev = expected.vertices.getData();
  const QVSG_VERTEX* av = actual.vertices.getData();
  // Sorts indices rather than vertices, so that ev keeps the numbering the expected wedges refer
  // to.
  std::sort(order.begin(), order.end(), [&](int32_t x, int32_t y) { return ev[x].x < ev[y].x; });
  std::vector<int32_t> toExpected(static_cast<size_t>(nv), -1);
  std::vector<char> taken(static_cast<size_t>(nv), 0);
  for (int32_t i = 0; i < nv; ++i) {
    const QVSG_VERTEX& p = av[i];
    // With p.x = 3 and a tolerance of 0.5 the scan starts at the first expected x not below 2.5
    // and ends after 3.5; y and z are tested inside the loop.
    auto low = std::lower_bound(order.begin(), order.end(), p.x - tolerance,
                                [&](int32_t x, float value) { return ev[x].x < value; });
    int32_t found = -1;
    double nearest = 0.0;
    for (auto it = low; it != order.end() && ev[*it].x <= p.x + tolerance; ++it) {
      // Skipping taken vertices keeps the match one to one, so two actual vertices at one position
      // need two expected vertices there.
      if (taken[*it] || !Near(ev[*it].y, p.y, tolerance) || !Near(ev[*it].z, p.z, tolerance)) continue;
      const double dx = ev[*it].x - p.x, dy = ev[*it].y - p.y, dz = ev[*it].z - p.z;
      const double d = dx * dx + dy * dy + dz * dz;
      if (found < 0 || d < nearest) {
        found = *it;
        nearest = d;
      }
    }
    if (found < 0) {
      out << "vertex " << i << " (" << p.x << ", " << p.y << ", " << p.z << ") has no match";
      return out.str();
    }
    // The choice is greedy in the order of the actual vertices and is not revised later, so the
    // tolerance should be small against the vertex spacing.
    taken[found] = 1;
    toExpected[i] = found;
    if (expected.hasBones != 0) {
      const QVSG_VERTEX& e = ev[found];
      for (int j = 0; j < 4; ++j) {
        // The bone of a slot with zero expected weight has no influence and may differ; the weight
        // itself is still compared below.
        if (e.weights[j] != 0.0f && e.getBone(j) != p.getBone(j)) {
          out << "vertex " << i << " slot " << j << " has bone " << p.getBone(j) << " instead of "
              << e.getBone(j);
          return out.str();
        }
        if (!Near(e.weights[j], p.weights[j], attributeTolerance)) {
          out << "vertex " << i << " slot " << j << " has weight " << p.weights[j] << " instead of "
              << e.weights[j];
          return out.str();
        }
      }
    }
  }
  // Keyed by expected vertex numbers in canonical rotation; the value is the triangle's index,
  // needed later to reach its wedges.
  std::map<Key, int32_t> expectedTriangles;
  const QVSG_TRIANGLE* et = expected.triangles.getData();
  for (int32_t t = 0; t < expected.triangles.getNumTriangles(); ++t) {
    const int32_t* w = et[t].wedges;
    expectedTriangles[Canonical(expected.wedges.at(w[0])->vertex, expected.wedges.at(w[1])->vertex,
                                expected.wedges.at(w[2])->vertex)] = t;
  }
  const QVSG_TRIANGLE* at = actual.triangles.getData();
  for (int32_t t = 0; t < actual.triangles.getNumTriangles(); ++t) {
    int32_t mapped[3];
    for (int c = 0; c < 3; ++c) {
      const int32_t v = actual.wedges.at(at[t].wedges[c])->vertex;
      // Guards the lookup in toExpected, which has exactly nv entries, all filled by now because
      // an unmatched vertex has already returned.
      if (v < 0 || v >= nv) {
        out << "triangle " << t << " has a wedge of vertex " << v;
        return out.str();
      }
      mapped[c] = toExpected[v];
    }
    const Key key = Canonical(mapped[0], mapped[1], mapped[2]);
    auto it = expectedTriangles.find(key);
    if (it == expectedTriangles.end()) {
      out << "triangle " << t << " (" << mapped[0] << ", " << mapped[1] << ", " << mapped[2]
          << ") is not in the expected mesh";
      return out.str();
    }
    const QVSG_TRIANGLE& e = et[it->second];
    for (int c = 0; c < 3; ++c) {
      const int32_t v = mapped[c];
      // Finds the expected corner by vertex, since the two triangles may start at different
      // corners. The key matched, so when neither of the first two wedges has v, the third one
      // does.
      const int32_t ew = e.wedges[0] >= 0 && expected.wedges.at(e.wedges[0])->vertex == v   ? e.wedges[0]
                         : expected.wedges.at(e.wedges[1])->vertex == v ? e.wedges[1]
                                                                        : e.wedges[2];
      if (!SameAttributes(*expected.wedges.at(ew), *actual.wedges.at(at[t].wedges[c]), attributeTolerance)) {
        out << "triangle " << t << " corner " << c << ": wedge attributes differ from expected wedge "
            << ew;
        return out.str();
      }
    }
    // Each expected triangle can be used once; a repeated actual triangle then fails the lookup
    // instead of hiding a missing one.
    expectedTriangles.erase(it);
  }
  return "";
}

std::string CheckSurface(const QVSG_TRIANGLEMESH& mesh, int32_t triangles) {
  std::ostringstream out;
  // Counts each edge per direction. Two consistently oriented neighbours run their shared edge in
  // opposite directions, so a second use of one direction means a flipped triangle or a third one
  // on the edge.
  std::map<std::pair<int32_t, int32_t>, int> directed;
  std::map<int32_t, std::vector<std::pair<int32_t, int32_t>>> fans;  // vertex -> its opposite edges
  const QVSG_TRIANGLE* t = mesh.triangles.getData();
  for (int32_t i = 0; i < triangles; ++i) {
    int32_t v[3];
    for (int c = 0; c < 3; ++c) v[c] = mesh.wedges.at(t[i].wedges[c])->vertex;
    if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2]) {
      out << "triangle " << i << " is degenerate";
      return out.str();
    }
    for (int c = 0; c < 3; ++c) {
      if (t[i].vertices[c] != v[c]) {
        out << "triangle " << i << " corner " << c << " vertex entry " << t[i].vertices[c]
            << " differs from its wedge's vertex " << v[c];
        return out.str();
      }
      if (++directed[{v[c], v[(c + 1) % 3]}] > 1) {
        out << "edge " << v[c] << "-" << v[(c + 1) % 3] << " is used twice in one direction";
        return out.str();
      }
      // Seen from corner c, the opposite edge leads from the next vertex to the one after it, and
      // these links are chained up below.
      fans[v[c]].push_back({v[(c + 1) % 3], v[(c + 2) % 3]});
    }
  }
  // Every vertex's triangles must form one chain (or one cycle).
  for (auto& [vertex, links] : fans) {
    // The directed-edge test has already ruled out two links with the same start at one vertex, so
    // no entry is overwritten here.
    std::map<int32_t, int32_t> next;
    std::map<int32_t, int> incoming;
    for (auto& [from, to] : links) {
      next[from] = to;
      ++incoming[to];
    }
    int32_t start = links.front().first;
    // An open fan must be walked from the link that nothing leads into; in a closed fan there is
    // none, and the first link serves as well as any other.
    for (auto& [from, to] : links) {
      if (incoming.count(from) == 0) start = from;
    }
    size_t walked = 0;
    int32_t at = start;
    // Triangles (0, 1, 2) and (0, 2, 3) give vertex 0 the links 1 to 2 and 2 to 3, so the walk
    // from 1 takes two steps and uses both. Links 1 to 2 and 3 to 4 allow one step only, which
    // reports two fans meeting at a point. The bound on walked makes the loop end whatever the
    // links are.
    while (next.count(at) != 0 && walked <= links.size()) {
      at = next[at];
      ++walked;
      if (at == start) break;
    }
    if (walked != links.size()) {
      out << "the triangles around vertex " << vertex << " are not one fan";
      return out.str();
    }
  }
  return "";
}

std::string CheckNeighbours(const QVSG_TRIANGLEMESH& mesh, int32_t triangles,
                            const std::vector<int32_t>* only) {
  const QVSG_TRIANGLE* t = mesh.triangles.getData();
  const int32_t n = only != nullptr ? static_cast<int32_t>(only->size()) : triangles;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t i = only != nullptr ? (*only)[k] : k;
    for (int c = 0; c < 3; ++c) {
      const int32_t nb = t[i].neighbours[c];
      // An open edge is accepted as it stands; whether some other triangle does border it is not
      // checked.
      if (nb == -1) continue;
      std::ostringstream out;
      // The range is that of the whole prefix even with only, because a listed triangle may have
      // neighbours outside the list.
      if (nb < 0 || nb >= triangles || nb == i) {
        out << "triangle " << i << " corner " << c << " names neighbour " << nb;
        return out.str();
      }
      // The edge opposite corner c runs from corner c + 1 to corner c + 2.
      const int32_t from = t[i].vertices[(c + 1) % 3];
      const int32_t to = t[i].vertices[(c + 2) % 3];
      // For triangle (0, 1, 2) and corner 0 the edge is 1-2; a neighbour (5, 2, 1) must name this
      // triangle at its corner 0, where its edge runs 2-1.
      const int back = t[nb].findNeighbourCorner(i);
      if (back < 0 || t[nb].vertices[(back + 1) % 3] != to || t[nb].vertices[(back + 2) % 3] != from) {
        out << "triangles " << i << " and " << nb << " do not share edge " << from << "-" << to
            << " the other way round";
        return out.str();
      }
    }
  }
  return "";
}

std::vector<int32_t> TrianglesAround(const QVSG_TRIANGLEMESH& mesh, int32_t triangles,
                                     std::initializer_list<int32_t> vertices) {
  std::vector<int32_t> out;
  const QVSG_TRIANGLE* t = mesh.triangles.getData();
  for (int32_t i = 0; i < triangles; ++i) {
    for (int32_t v : vertices) {
      // Negative entries in vertices are ignored, so a caller can pass -1 for an absent vertex.
      // The break lists a triangle once even if it has several of them, and the result is in
      // ascending order.
      if (v >= 0 && t[i].findVertexCorner(v) >= 0) {
        out.push_back(i);
        break;
      }
    }
  }
  return out;
}

int32_t CountFoldOvers(const QVSG_TRIANGLEMESH& mesh, int32_t triangles, const float center[3],
                       const std::vector<int32_t>* only) {
  int32_t n = 0;
  const QVSG_TRIANGLE* t = mesh.triangles.getData();
  const QVSG_VERTEX* v = mesh.vertices.getData();
  const int32_t count = only != nullptr ? static_cast<int32_t>(only->size()) : triangles;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t i = only != nullptr ? (*only)[k] : k;
    double p[3][3];
    for (int c = 0; c < 3; ++c) {
      const QVSG_VERTEX& q = v[mesh.wedges.at(t[i].wedges[c])->vertex];
      p[c][0] = q.x;
      p[c][1] = q.y;
      p[c][2] = q.z;
    }
    const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const double w[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    // The cross product of two edges from corner 0 is left unnormalised, as only the sign of the
    // dot product below matters.
    const double normal[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                              u[0] * w[1] - u[1] * w[0]};
    // With center at the origin, the corners (1, 0, 0), (0, 1, 0), (0, 0, 1) give the normal (1,
    // 1, 1) and outward = 1; swapping two corners gives -1 and the triangle is counted.
    double outward = 0.0;
    for (int k = 0; k < 3; ++k) {
      const double centroid = (p[0][k] + p[1][k] + p[2][k]) / 3.0;
      outward += normal[k] * (centroid - center[k]);
    }
    // Written as a negation so that zero area and NaN coordinates are counted too.
    if (!(outward > 0.0)) ++n;
  }
  return n;
}

std::vector<float> SplitListNumbers(const QVSG_PROGMESH& mesh) {
  std::vector<float> out;
  const QVSG_VSPLIT_LIST& splits = mesh.getSplits();
  for (QVSG_LISTNODE* node = splits.begin(0); node != splits.begin(1); node = node->next) {
    const QVSG_VSPLIT& s = *QVSG_VSPLIT_LIST::splitAt(node);
    // A split contributes 4 numbers here, 11 for each of its two vertex deltas and 7 per wedge
    // delta, so one with 4 wedge deltas takes 54.
    out.insert(out.end(), {static_cast<float>(s.face), static_cast<float>(s.offset),
                           static_cast<float>(s.code), static_cast<float>(s.corner)});
    for (int d = 0; d < 2; ++d) {
      const QVSG_SVERTEX_DELTA& delta = s.getVertexDelta(d);
      out.insert(out.end(), {delta.dx, delta.dy, delta.dz});
      for (int j = 0; j < 4; ++j) out.insert(out.end(), {static_cast<float>(delta.bones[j]), delta.weights[j]});
    }
    for (int k = 0; k < s.getNumAllocatedWedgeDeltas(); ++k) {
      const QVSG_SWEDGE_DELTA& w = s.getWedgeDelta(k);
      out.insert(out.end(), {w.nx, w.ny, w.nz, w.u, w.v, w.refU, w.refV});
    }
  }
  return out;
}

namespace {

// Runs over the bytes of each value as they lie in memory, so the digest depends on byte order and
// on the width of each field's type. Pass only types without padding, whose bytes would be
// indeterminate.
class Fnv1a {
 public:
  template <typename T>
  void add(const T& value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (unsigned char byte : bytes) {
      hash_ ^= byte;
      hash_ *= 0x100000001B3ull;
    }
  }
  uint64_t value() const { return hash_; }

 private:
  uint64_t hash_ = 0xCBF29CE484222325ull;
};

}  // namespace

// The order of the add calls is part of the result: reordering, adding or dropping one changes
// every stored digest. Floats go in by their bits, so 0.0 and -0.0 differ here although they
// compare equal.
uint64_t ProgressiveMeshDigest(const QVSG_PROGMESH& mesh) {
  Fnv1a h;
  h.add(mesh.numVertices);
  h.add(mesh.numWedges);
  h.add(mesh.numTriangles);
  const QVSG_VSPLIT_LIST& splits = mesh.getSplits();
  int32_t count = 0;
  for (QVSG_LISTNODE* node = splits.begin(0); node != splits.begin(1); node = node->next) {
    const QVSG_VSPLIT& s = *QVSG_VSPLIT_LIST::splitAt(node);
    h.add(s.face);
    h.add(s.offset);
    h.add(s.code);
    h.add(s.corner);
    for (int d = 0; d < 2; ++d) {
      const QVSG_SVERTEX_DELTA& delta = s.getVertexDelta(d);
      h.add(delta.dx);
      h.add(delta.dy);
      h.add(delta.dz);
      for (int j = 0; j < 4; ++j) {
        h.add(delta.bones[j]);
        h.add(delta.weights[j]);
      }
    }
    // The count goes in before the deltas, which marks where this split's variable part ends.
    h.add(s.getNumAllocatedWedgeDeltas());
    for (int k = 0; k < s.getNumAllocatedWedgeDeltas(); ++k) {
      const QVSG_SWEDGE_DELTA& w = s.getWedgeDelta(k);
      for (float x : {w.nx, w.ny, w.nz, w.u, w.v, w.refU, w.refV}) h.add(x);
    }
    ++count;
  }
  h.add(count);
  const QVSG_TRIANGLEMESH* base = mesh.getBaseMesh();
  // Without a base mesh the digest covers just the counts and the splits.
  if (base == nullptr) return h.value();
  h.add(base->vertices.getNumVertices());
  for (int32_t i = 0; i < base->vertices.getNumVertices(); ++i) {
    const QVSG_VERTEX& v = base->vertices.getData()[i];
    h.add(v.x);
    h.add(v.y);
    h.add(v.z);
    h.add(v.bones);
    for (float w : v.weights) h.add(w);
  }
  h.add(base->wedges.getNumWedges());
  for (int32_t i = 0; i < base->wedges.getNumWedges(); ++i) {
    const QVSG_WEDGE& w = *base->wedges.at(i);
    h.add(w.vertex);
    h.add(w.nx);
    h.add(w.ny);
    h.add(w.nz);
    for (const QVSG_TEXCOORD& uv : w.uv) {
      h.add(uv.u);
      h.add(uv.v);
    }
    h.add(w.refU);
    h.add(w.refV);
  }
  h.add(base->triangles.getNumTriangles());
  for (int32_t i = 0; i < base->triangles.getNumTriangles(); ++i) {
    const QVSG_TRIANGLE& t = base->triangles.getData()[i];
    // Neighbours and edges are included, so two bases with the same corners but different
    // connectivity get different digests.
    for (int c = 0; c < 3; ++c) {
      h.add(t.vertices[c]);
      h.add(t.wedges[c]);
      h.add(t.neighbours[c]);
      h.add(t.edges[c]);
    }
  }
  return h.value();
}

}  // namespace qvzep_test
