// Conversions between the indexed triangle mesh and the triangle mesh.
#include <cmath>
#include <cstring>

#include "scenegraph/attribute_arrays.h"
#include "scenegraph/bone_weight_array.h"
#include "scenegraph/hash_map.h"
#include "scenegraph/indexed_triangle_mesh.h"
#include "scenegraph/membership_weight_array.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/triangle_mesh.h"

namespace {

constexpr int32_t kPointBuckets = 16384;
constexpr int32_t kVerticesPerWedgeBucket = 10;
constexpr float kSmallestNormalFloat = 1.1754944e-38f;  // 2^-126

// Sums in double and drops the sign, so (1, 2, 3) gives 58034 + 81097 + 205197 = 344328, and so
// does (-1, -2, -3). Positions that EqualPoints calls equal get the same hash, also when one has 0
// and the other -0.
uint32_t HashPoint(const void* key) {
  const QVSG_POINT4& p = *static_cast<const QVSG_POINT4*>(key);
  double t = static_cast<double>(p.y) * 29017.0 + static_cast<double>(p.x) * 81097.0;
  t = t + static_cast<double>(p.z) * 68399.0;
  const float magnitude = std::fabs(static_cast<float>(t));
  // Beyond the 32-bit range (and NaN) gives the most negative integer.
  const int32_t truncated =
      magnitude < 2147483648.0f ? static_cast<int32_t>(magnitude) : INT32_MIN;
  return static_cast<uint32_t>(truncated);
}

// Returns 0 for equal, as memcmp does. The comparison is exact, without a tolerance, and a
// position holding a NaN equals nothing, not even itself.
int EqualPoints(const void* a, const void* b) {
  const QVSG_POINT4& p = *static_cast<const QVSG_POINT4*>(a);
  const QVSG_POINT4& q = *static_cast<const QVSG_POINT4*>(b);
  return p.x == q.x && p.y == q.y && p.z == q.z ? 0 : 1;
}

// Every index of a triple array below limit.
bool IndicesBelow(const int32_t* indices, int32_t triangles, int32_t limit) {
  // Counted in 64 bits because three indexes per triangle pass the int32 range from 715827883
  // triangles on.
  for (int64_t i = 0; i < static_cast<int64_t>(triangles) * 3; ++i) {
    if (indices[i] < 0 || indices[i] >= limit) return false;
  }
  return true;
}

// Creates the node by its class tag, which is what makes the final cast valid, and enters it in
// the graph's pool. A node that the pool does not take has no other owner and is deleted here.
template <typename T>
T* MakeAttributeNode(QVSG_SCENEGRAPH* graph) {
  QVSG_NODE* node = QVSG_NODE::createNode(T::kTag);
  if (node == nullptr) return nullptr;
  node->setSceneGraph(graph);
  if (graph->getNodePool().addNode(node) < 0) {
    delete node;
    return nullptr;
  }
  return static_cast<T*>(node);
}

}  // namespace

// Works in stages: check the indexes, copy points and weights one to one, number equal positions,
// move the vertices together, renumber the groups, then make the wedges corner by corner. The
// order matters because weights are taken by point index, while wedges need the merged vertex
// numbers.
bool QVSG_ITRIMESH::toTriangleMesh(QVSG_TRIANGLEMESH& mesh) const {
  if (points == nullptr || (numTriangles > 0 && pointIndices == nullptr)) return false;
  const int32_t n = points->count;
  // Every present attribute needs its indices, all inside its node.
  const bool withNormals = normals != nullptr && normals->normals != nullptr;
  const bool withTexCoords = texCoords != nullptr && texCoords->texCoords != nullptr;
  const bool withReference = refTexCoords != nullptr && refTexCoords->texCoords != nullptr;
  // Checked before the mesh is touched, because the loops below use these indexes without further
  // tests.
  if (numTriangles > 0 &&
      (!IndicesBelow(pointIndices, numTriangles, n) ||
       (withNormals && (normalIndices == nullptr ||
                        !IndicesBelow(normalIndices, numTriangles, normals->count))) ||
       (withTexCoords && (texCoordIndices == nullptr ||
                          !IndicesBelow(texCoordIndices, numTriangles, texCoords->count))) ||
       (withReference && (refTexCoordIndices == nullptr ||
                          !IndicesBelow(refTexCoordIndices, numTriangles, refTexCoords->count))))) {
    return false;
  }
  if (!mesh.vertices.resize(n) || !mesh.wedges.resize(0)) return false;
  mesh.wedges.setHasVertexIndices(true);
  mesh.hasBones = boneWeights != nullptr && boneWeights->getNumBones() > 0 ? 1 : 0;
  mesh.hasMembership = membership != nullptr && membership->getNumGroups() > 0 ? 1 : 0;
  mesh.hasNormals = withNormals ? 1 : 0;
  mesh.uvLayers = withTexCoords ? 1 : 0;
  mesh.hasRefTexCoords = withReference ? 1 : 0;
  if (mesh.hasBones != 0 && !mesh.takeBoneWeights(*boneWeights)) return false;
  if (mesh.hasMembership != 0 && !mesh.takeMembershipWeights(*membership)) return false;
  QVSG_VERTEX* v = mesh.vertices.getData();
  // Only the position is written, so anything else the vertices already hold stays.
  for (int32_t i = 0; i < n; ++i) {
    v[i].x = points->points[i].x;
    v[i].y = points->points[i].y;
    v[i].z = points->points[i].z;
  }

  // Points of equal position get one number, in order of first occurrence.
  int32_t* number = PoolNewArray<int32_t>(static_cast<size_t>(n > 0 ? n : 1));
  if (number == nullptr) return false;
  QVSG_HASH_MAP map;
  map.init(kPointBuckets, HashPoint, EqualPoints, 0, 1, 1);
  int32_t m = 0;
  for (int32_t i = 0; i < n; ++i) {
    // The value is the number m itself, carried in the pointer. The code relies on insert handing
    // back the existing pair, with its old value, for a position already in the map. Positions A,
    // B, A, C thus get the numbers 0, 1, 0, 2 and leave m = 3.
    QVSG_HASH_PAIR* pair = map.insert(&points->points[i], reinterpret_cast<void*>(static_cast<intptr_t>(m)));
    if (pair == nullptr) {
      PoolDeleteArray(number);
      return false;
    }
    number[i] = static_cast<int32_t>(reinterpret_cast<intptr_t>(pair->value));
    // Numbers given earlier are below m, so equality means that this position is new.
    if (number[i] == m) ++m;
  }
  map.clear();
  // With m equal to n there were no duplicates, each point kept its own index and nothing has to
  // move.
  if (m < n) {
    for (int32_t i = 0; i < n; ++i) {
      const int32_t to = number[i];
      if (to == i) continue;
      // A number never exceeds its point's index, so moving forward in place overwrites only
      // entries already handled. For A, B, A, C, point 2 replaces vertex 0 and point 3 then moves
      // to vertex 2.
      v[to] = v[i];
      if (mesh.hasMembership != 0) {
        const QVSG_CLUSTERWEIGHTENTRY& from = mesh.clusterWeights.getEntry(i);
        QVSG_CLUSTERWEIGHTENTRY& into = mesh.clusterWeights.getEntry(to);
        const size_t slots = static_cast<size_t>(mesh.clusterWeights.slots);
        // The slot count is known only at run time, so the copy takes that many group bytes and
        // that many floats.
        std::memcpy(into.groups, from.groups, slots);
        std::memcpy(into.weights, from.weights, slots * sizeof(float));
      }
    }
    mesh.vertices.resize(m);
    if (mesh.hasMembership != 0) mesh.clusterWeights.resize(m);
  }
  if (mesh.hasMembership != 0) {
    // Renumber the groups by first use among the merged vertices. The slots
    // already index the mesh's own names, not the membership node's groups:
    // the names come from the list the mesh holds.
    QVSG_MEMBERSHIPWEIGHTARRAY named;
    named.setNumGroups(mesh.clusterIds.getCount());
    for (int32_t g = 0; g < named.getNumGroups(); ++g) {
      named.getGroup(g)->name = mesh.clusterIds.getId(static_cast<uint8_t>(g));
    }
    // Groups that only overwritten duplicates used drop out here. If the names are A, B, C and the
    // remaining slots use C first, then A, the list becomes C, A and the slots hold 0 and 1.
    mesh.clusterIds.build(&named, &mesh.clusterWeights);
  }
  if (mesh.hasBones != 0) mesh.boneIds.build(boneWeights);

  // The + 1 keeps at least one bucket for fewer than 10 points; 95 points give 95 / 10 + 1 = 10.
  if (!mesh.triangles.resize(numTriangles) ||
      !mesh.wedges.initBuckets(n / kVerticesPerWedgeBucket + 1, kVerticesPerWedgeBucket)) {
    PoolDeleteArray(number);
    return false;
  }
  bool ok = true;
  QVSG_TRIANGLE* t = mesh.triangles.getData();
  for (int32_t i = 0; i < numTriangles && ok; ++i) {
    for (int c = 0; c < 3; ++c) {
      const int32_t k = 3 * i + c;
      QVSG_WEDGE w;
      // Only the point index goes through number; the other attributes were not merged and are
      // looked up by their own indexes.
      w.vertex = number[pointIndices[k]];
      if (withNormals) {
        const QVSG_NORMAL3& normal = normals->normals[normalIndices[k]];
        w.nx = normal.x;
        w.ny = normal.y;
        w.nz = normal.z;
      }
      if (withTexCoords) {
        w.uv[0].u = texCoords->texCoords[texCoordIndices[k]].u;
        w.uv[0].v = texCoords->texCoords[texCoordIndices[k]].v;
      }
      if (withReference) {
        w.refU = refTexCoords->texCoords[refTexCoordIndices[k]].u;
        w.refV = refTexCoords->texCoords[refTexCoordIndices[k]].v;
      }
      // A vertex whose triangles disagree on a normal or texture coordinate gets several wedges: a
      // cube corner with three face normals is one vertex and three wedges.
      t[i].wedges[c] = mesh.wedges.findOrAdd(w);
      // A negative wedge marks failure. The loop ends through ok instead of returning, so the
      // buckets and the numbers are freed on this path too.
      ok = ok && t[i].wedges[c] >= 0;
    }
  }
  mesh.wedges.freeBuckets();
  PoolDeleteArray(number);
  return ok;
}

// Points get one entry per vertex, the other corner attributes one per wedge, so the wedge number
// itself serves as their index. A triangle with wedges 4, 5, 6 on vertices 1, 0, 3 has normal
// indexes 4, 5, 6 and point indexes 1, 0, 3. Only the first texture layer is carried over. The
// target must already belong to a scene graph, which takes the new nodes.
bool QVSG_TRIANGLEMESH::toIndexedMesh(QVSG_ITRIMESH& mesh) const {
  QVSG_SCENEGRAPH* graph = mesh.getSceneGraph();
  if (graph == nullptr) return false;
  const int32_t numTriangles = triangles.getNumTriangles();
  const int32_t numVertices = vertices.getNumVertices();
  const int32_t numWedges = wedges.getNumWedges();
  // Must come first: the index setters below write into arrays sized by this count.
  if (!mesh.setNumTriangles(numTriangles)) return false;
  const QVSG_TRIANGLE* t = triangles.getData();
  for (int32_t i = 0; i < numTriangles; ++i) {
    const int32_t w0 = t[i].wedges[0], w1 = t[i].wedges[1], w2 = t[i].wedges[2];
    if (uvLayers > 0) mesh.setTexCoordIndices(i, w0, w1, w2);
    if (hasRefTexCoords != 0) mesh.setRefTexCoordIndices(i, w0, w1, w2);
    if (hasNormals != 0) mesh.setNormalIndices(i, w0, w1, w2);
    mesh.setPointIndices(i, wedges.at(w0)->vertex, wedges.at(w1)->vertex, wedges.at(w2)->vertex);
  }

  auto* pointNode = MakeAttributeNode<QVSG_POINTARRAY>(graph);
  if (pointNode == nullptr) return false;
  pointNode->setNumPoints(numVertices);
  const QVSG_VERTEX* v = vertices.getData();
  // Runs to the count the node holds, not the number asked for, and so stays within the node.
  for (int32_t i = 0; i < pointNode->count; ++i) pointNode->setPoint(i, v[i].x, v[i].y, v[i].z);
  mesh.setPoints(pointNode);

  if (uvLayers > 0) {
    auto* node = MakeAttributeNode<QVSG_TEXTURECOORDARRAY>(graph);
    if (node == nullptr) return false;
    node->setNumTexCoords(numWedges);
    for (int32_t i = 0; i < node->count; ++i) {
      node->setTexCoord(i, wedges.at(i)->uv[0].u, wedges.at(i)->uv[0].v);
    }
    mesh.setTexCoords(node);
  }
  if (hasNormals != 0) {
    auto* node = MakeAttributeNode<QVSG_NORMALARRAY>(graph);
    if (node == nullptr) return false;
    node->setNumNormals(numWedges);
    for (int32_t i = 0; i < node->count; ++i) {
      const QVSG_WEDGE& w = *wedges.at(i);
      node->setNormal(i, w.nx, w.ny, w.nz);
    }
    mesh.setNormals(node);
  }
  if (hasRefTexCoords != 0) {
    auto* node = MakeAttributeNode<QVSG_TEXTURECOORDARRAY>(graph);
    if (node == nullptr) return false;
    node->setNumTexCoords(numWedges);
    for (int32_t i = 0; i < node->count; ++i) {
      node->setTexCoord(i, wedges.at(i)->refU, wedges.at(i)->refV);
    }
    mesh.setRefTexCoords(node);
  }
  if (hasBones != 0) {
    QVSG_BONEWEIGHTARRAY* node = makeBoneWeightArray();
    if (node == nullptr) return false;
    // makeBoneWeightArray returns a finished node, so it joins the graph by the same steps as in
    // MakeAttributeNode.
    node->setSceneGraph(graph);
    if (graph->getNodePool().addNode(node) < 0) {
      delete node;
      return false;
    }
    mesh.setBoneWeights(node);
  }
  if (hasMembership != 0) {
    auto* node = MakeAttributeNode<QVSG_MEMBERSHIPWEIGHTARRAY>(graph);
    if (node == nullptr) return false;
    const int32_t groups = clusterIds.getCount();
    node->setNumGroups(groups);
    const int32_t entries = clusterWeights.count;
    const int32_t slots = clusterWeights.slots;
    // Per vertex the slots up to the first one without weight.
    auto forEachTaken = [&](auto visit) {
      for (int32_t i = 0; i < entries; ++i) {
        const QVSG_CLUSTERWEIGHTENTRY& entry = clusterWeights.getEntry(i);
        // Stops at the first slot below the limit, whatever follows: weights 0.7, 0.3, 0, 0.2
        // yield two visits.
        for (int32_t k = 0; k < slots && entry.weights[k] >= kSmallestNormalFloat; ++k) {
          // A slot whose group has no name is passed over, but the scan goes on to the next slot.
          if (entry.groups[k] < groups) visit(i, entry.groups[k], entry.weights[k]);
        }
      }
    };
    // Two passes over the same slots: the first sizes each group, the second fills it. If vertex 0
    // uses groups 1 and 0 and vertex 1 uses group 1, the counts are 1 and 2, and group 1 receives
    // vertices 0 and 1.
    int32_t counts[kMaxGroups] = {};
    forEachTaken([&](int32_t, int g, float) { ++counts[g]; });
    for (int32_t g = 0; g < groups; ++g) {
      QVSG_GROUPWEIGHTS* group = node->getGroup(g);
      group->name = clusterIds.getId(static_cast<uint8_t>(g));
      if (counts[g] > 0 && !group->allocate(counts[g])) return false;
      // Serves as the write position of the second pass, which brings it back to counts[g].
      group->count = 0;
    }
    forEachTaken([&](int32_t i, int g, float weight) {
      QVSG_GROUPWEIGHTS* group = node->getGroup(g);
      group->vertices[group->count] = i;
      group->weights[group->count] = weight;
      ++group->count;
    });
    mesh.setMembershipWeights(node);
  }
  return true;
}
