/*
 * Cuts a triangle mesh along a boundary that a caller-supplied classifier describes, and keeps the
 * part it does not mark as cut. Cut checks the index arrays, classifies the triangle edges in
 * world space, and lets TriangleSplitter rebuild each attribute array from the same per-point
 * flags and edge crossings. The results go into new pooled nodes that replace the mesh's old ones,
 * and the bone weights are then dealt out again to the new point numbers. Points, texture
 * coordinates and normals have separate index arrays, so the code depends on each split producing
 * the same triangles in the same order.
 */
#include "finishing/mono_mask_knife.h"

#include <cmath>
#include <vector>

#include "finishing/pooled_node.h"
#include "finishing/vertex_influences.h"
#include "scenegraph/attribute_arrays.h"
#include "scenegraph/bone_weight_array.h"
#include "scenegraph/indexed_triangle_mesh.h"
#include "scenegraph/matrix4x4.h"

namespace {

constexpr float kSameValue = 1e-5f;

// Where a new point came from: the edge's two points and the parameter.
struct EdgeOrigin {
  // These are point numbers of the old mesh. The new point lies at from + (to - from) x t, and its
  // bone weights are blended with the same t.
  int32_t from;
  int32_t to;
  float t;
};

// One attribute array: `components` floats per value, of which the first
// `compared` decide whether two new values are the same.
struct AttributeValues {
  int components;
  int compared;
  int32_t count;
  const float* values;
  const int32_t* indices;  // three per triangle
};

// The cut of one attribute array: its new values and index triples.
struct AttributeCut {
  std::vector<float> values;
  std::vector<int32_t> triangles;
};

bool IndicesInRange(const int32_t* indices, int32_t numTriangles, int32_t count) {
  if (indices == nullptr) return false;
  // Counted in 64 bits, because three times the triangle count can pass the 32-bit range.
  for (int64_t i = 0; i < 3 * static_cast<int64_t>(numTriangles); ++i) {
    if (indices[i] < 0 || indices[i] >= count) return false;
  }
  return true;
}

// The cut mesh's corners per triangle are the same for every attribute
// array: the kept corners and the crossings in corner order.
class TriangleSplitter {
 public:
  TriangleSplitter(int32_t numTriangles, const int32_t* pointIndices,
                   const std::vector<uint8_t>& pointCut, const std::vector<float>& edgeT)
      : numTriangles(numTriangles), pointIndices(pointIndices), pointCut(pointCut), edgeT(edgeT) {}

  // Splits one attribute array. origins (points only) receives the edge of
  // each new value; keepTriangle, when given, drops the triangles it marks
  // false (the split keeps one flag per output triangle).
  void Split(const AttributeValues& in, AttributeCut& out, std::vector<EdgeOrigin>* origins,
             const std::vector<uint8_t>* keepTriangle) const {
    // Maps an old value index to its new one, or -1 while unused. New numbers are handed out in
    // order of first use, so values that no kept corner refers to disappear from the result.
    std::vector<int32_t> keptIndex(static_cast<size_t>(in.count), -1);
    std::vector<int32_t> keptOrder;
    std::vector<float> fresh;
    std::vector<int32_t> slots;  // >= 0 kept old index, < 0 new value -(k + 1)
    int32_t outTriangle = 0;
    for (int32_t t = 0; t < numTriangles; ++t) {
      // Six is the most a triangle can collect, since each of its three corners adds at most
      // itself and one crossing on the edge that starts there.
      int32_t collected[6];
      int n = 0;
      for (int i = 0; i < 3; ++i) {
        const int64_t corner = 3 * static_cast<int64_t>(t) + i;
        const int64_t next = 3 * static_cast<int64_t>(t) + (i + 1) % 3;
        const int32_t a = in.indices[corner];
        // The flag is looked up through the point index even when another attribute is being
        // split. This makes each array collect the same corners for a triangle.
        if (pointCut[static_cast<size_t>(pointIndices[corner])] == 0) {
          if (keptIndex[static_cast<size_t>(a)] < 0) {
            keptIndex[static_cast<size_t>(a)] = static_cast<int32_t>(keptOrder.size());
            keptOrder.push_back(a);
          }
          collected[n++] = keptIndex[static_cast<size_t>(a)];
        }
        const float t01 = edgeT[static_cast<size_t>(corner)];
        // A negative parameter marks an edge without a crossing.
        if (t01 < 0.0f) continue;
        const int32_t b = in.indices[next];
        float value[4];
        for (int c = 0; c < in.components; ++c) {
          const float va = in.values[static_cast<int64_t>(a) * in.components + c];
          const float vb = in.values[static_cast<int64_t>(b) * in.components + c];
          value[c] = va + (vb - va) * t01;
        }
        // New values get negative slots because the number of kept values, which they will follow,
        // is not known until the last triangle has been read.
        collected[n++] = -(FindOrAdd(fresh, in, value, origins,
                                     {pointIndices[corner], pointIndices[next], t01}) + 1);
      }
      const auto emit = [&](int i0, int i1, int i2) {
        // The flags are numbered by triangles before dropping, so the counter moves on for dropped
        // ones as well. Values gathered for a dropped triangle stay in the array, which keeps the
        // numbering equal between a split with flags and one without.
        const bool keep = keepTriangle == nullptr || (*keepTriangle)[static_cast<size_t>(outTriangle)] != 0;
        ++outTriangle;
        if (!keep) return;
        slots.push_back(collected[i0]);
        slots.push_back(collected[i1]);
        slots.push_back(collected[i2]);
      };
      // A fan around the first collected corner keeps the winding. With corners 0 and 1 kept and 2
      // cut, the list is 0, 1, the crossing on 1-2 and the crossing on 2-0, which gives two
      // triangles. With corner 0 alone kept, it is 0 and two crossings, which gives one. Fewer
      // than three entries give none.
      for (int k = 1; k + 1 < n; ++k) emit(0, k, k + 1);
    }
    const auto kept = static_cast<int32_t>(keptOrder.size());
    out.values.clear();
    for (const int32_t old : keptOrder) {
      for (int c = 0; c < in.components; ++c) {
        out.values.push_back(in.values[static_cast<int64_t>(old) * in.components + c]);
      }
    }
    out.values.insert(out.values.end(), fresh.begin(), fresh.end());
    out.triangles.clear();
    // Turns slot -(k + 1) into kept + k: with 10 kept values, new value 2 has slot -3 and becomes
    // 10 + 3 - 1 = 12.
    for (const int32_t slot : slots) out.triangles.push_back(slot >= 0 ? slot : kept - slot - 1);
  }

  // The number of triangles the split makes, before any is dropped.
  int32_t CountOutputTriangles() const {
    int32_t total = 0;
    for (int32_t t = 0; t < numTriangles; ++t) {
      int n = 0;
      for (int i = 0; i < 3; ++i) {
        const int64_t corner = 3 * static_cast<int64_t>(t) + i;
        if (pointCut[static_cast<size_t>(pointIndices[corner])] == 0) ++n;
        if (edgeT[static_cast<size_t>(corner)] >= 0.0f) ++n;
      }
      // Has to agree with the fan in Split, where a polygon of n corners gives n - 2 triangles,
      // because the result sizes the keep flags.
      if (n >= 3) total += n - 2;
    }
    return total;
  }

 private:
  // The index among the new values of an equal value (within 1e-5 on the
  // compared components), appending it when there is none.
  static int32_t FindOrAdd(std::vector<float>& fresh, const AttributeValues& in,
                           const float* value, std::vector<EdgeOrigin>* origins,
                           EdgeOrigin origin) {
    const auto n = static_cast<int32_t>(fresh.size() / static_cast<size_t>(in.components));
    // Neighbouring triangles compute the crossing on a shared edge separately, and this search
    // joins the two results into one value. The search covers new values alone, so a crossing that
    // lands on a kept value still gets an entry of its own.
    for (int32_t k = 0; k < n; ++k) {
      bool same = true;
      for (int c = 0; c < in.compared && same; ++c) {
        same = std::fabs(fresh[static_cast<size_t>(k) * static_cast<size_t>(in.components) +
                               static_cast<size_t>(c)] - value[c]) <= kSameValue;
      }
      if (same) return k;
    }
    fresh.insert(fresh.end(), value, value + in.components);
    // Added just when a value is appended, so origins[k] describes new value k.
    if (origins != nullptr) origins->push_back(origin);
    return n;
  }

  int32_t numTriangles;
  const int32_t* pointIndices;
  const std::vector<uint8_t>& pointCut;
  const std::vector<float>& edgeT;
};

// The setter is passed in so that one loop serves all four index arrays. The mesh must already
// have room for the cut's triangles.
void FillTriangles(QVSG_ITRIMESH& mesh, const AttributeCut& cut,
                   void (QVSG_ITRIMESH::*set)(int32_t, int32_t, int32_t, int32_t)) {
  const auto n = static_cast<int32_t>(cut.triangles.size() / 3);
  for (int32_t t = 0; t < n; ++t) {
    const size_t base = 3 * static_cast<size_t>(t);
    (mesh.*set)(t, cut.triangles[base], cut.triangles[base + 1], cut.triangles[base + 2]);
  }
}

QVSG_TEXTURECOORDARRAY* NewTexCoords(QVSG_SCENEGRAPH& graph, uint32_t name,
                                     const AttributeCut& cut) {
  auto* node = NewPooledNode<QVSG_TEXTURECOORDARRAY>(graph, name);
  const auto n = static_cast<int32_t>(cut.values.size() / 2);
  node->setNumTexCoords(n);
  for (int32_t i = 0; i < node->count; ++i) {
    node->setTexCoord(i, cut.values[2 * static_cast<size_t>(i)],
                      cut.values[2 * static_cast<size_t>(i) + 1]);
  }
  return node;
}

// Gathers, empties and refills the bone lists for the cut points.
void CutBoneWeights(QVSG_BONEWEIGHTARRAY& bones, int32_t numOldPoints,
                    const std::vector<int32_t>& keptOld, const std::vector<EdgeOrigin>& origins) {
  // Turns the lists per bone into lists per point, because a new point needs the full influences
  // of both ends of its edge. This has to finish before the bone lists are emptied below.
  std::vector<QVVertexInfluences> influences(static_cast<size_t>(numOldPoints));
  for (int32_t b = 0; b < bones.getNumBones(); ++b) {
    const QVSG_BONEWEIGHT* bone = bones.getBone(b);
    for (int32_t j = 0; j < bone->getNumWeights(); ++j) {
      const int32_t v = bone->getVertexIndex(j);
      if (v < 0 || v >= numOldPoints) continue;
      influences[static_cast<size_t>(v)].Add(bone->name, bone->getWeight(j));
    }
  }
  for (QVVertexInfluences& set : influences) set.Normalise();
  for (int32_t b = 0; b < bones.getNumBones(); ++b) bones.getBone(b)->count = 0;
  const auto give = [&](int32_t point, const QVVertexInfluences& set) {
    for (int i = 0; i < set.Count(); ++i) {
      if (QVSG_BONEWEIGHT* bone = bones.findBone(set.Bone(i))) bone->addWeight(point, set.Weight(i));
    }
  };
  // The numbering repeats that of the split points: kept points in order of first use, then the
  // crossings in order of creation.
  int32_t next = 0;
  for (const int32_t old : keptOld) give(next++, influences[static_cast<size_t>(old)]);
  for (const EdgeOrigin& o : origins) {
    give(next++, QVVertexInfluences::Blend(influences[static_cast<size_t>(o.from)],
                                           influences[static_cast<size_t>(o.to)], o.t));
  }
}

}  // namespace

bool QVMonoMaskSlicerKnife::Cut(QVSG_SCENEGRAPH& graph, QVSG_ITRIMESH& mesh,
                                const QVSG_MATRIX4X4& world) {
  const QVSG_POINTARRAY* points = mesh.getPoints();
  const int32_t numTriangles = mesh.getNumTriangles();
  if (classifier == nullptr || points == nullptr || points->count <= 0) return false;
  const int32_t* pointIndices = mesh.getPointIndices();
  // The index checks come before any use, since the loops below index with these values directly.
  // Each attribute array is checked against its own count.
  if (numTriangles > 0 && !IndicesInRange(pointIndices, numTriangles, points->count)) return false;
  const QVSG_TEXTURECOORDARRAY* texCoords = mesh.getTexCoords();
  const QVSG_TEXTURECOORDARRAY* refCoords = mesh.getRefTexCoords();
  const QVSG_NORMALARRAY* normals = mesh.getNormals();
  const bool hasTex = texCoords != nullptr && mesh.getTexCoordIndices() != nullptr;
  const bool hasRef = refCoords != nullptr && mesh.getRefTexCoordIndices() != nullptr;
  const bool hasNormals = normals != nullptr && mesh.getNormalIndices() != nullptr;
  if ((hasTex && !IndicesInRange(mesh.getTexCoordIndices(), numTriangles, texCoords->count)) ||
      (hasRef && !IndicesInRange(mesh.getRefTexCoordIndices(), numTriangles, refCoords->count)) ||
      (hasNormals && !IndicesInRange(mesh.getNormalIndices(), numTriangles, normals->count))) {
    return false;
  }

  // World positions of the points.
  std::vector<float> worldPoints(3 * static_cast<size_t>(points->count));
  for (int32_t p = 0; p < points->count; ++p) {
    // The classifier works in world space, while the splitter interpolates the mesh's local
    // values. An affine matrix preserves ratios along an edge, so the same parameter holds in
    // both.
    const float in[4] = {points->points[p].x, points->points[p].y, points->points[p].z, 1.0f};
    float out[4];
    world.transform(in, out);
    for (int c = 0; c < 3; ++c) worldPoints[3 * static_cast<size_t>(p) + c] = out[c];
  }
  const auto vertexAt = [&](int64_t corner) {
    const auto p = static_cast<size_t>(pointIndices[corner]);
    // A mesh without reference texture coordinates passes -1 for both u and v.
    QVKnifeVertex v{worldPoints[3 * p], worldPoints[3 * p + 1], worldPoints[3 * p + 2], -1.0f, -1.0f};
    if (hasRef) {
      // Read per corner, so one point can reach the classifier with different coordinates in
      // different triangles.
      const QVSG_TEXCOORD2& uv = refCoords->texCoords[mesh.getRefTexCoordIndices()[corner]];
      v.u = uv.u;
      v.v = uv.v;
    }
    return v;
  };

  // Classify every edge; the last edge that ends at a point decides whether
  // the point is cut.
  std::vector<uint8_t> pointCut(static_cast<size_t>(points->count), 1);
  // The parameter of an edge is stored under the corner where the edge starts, and -1 stands for
  // no crossing.
  std::vector<float> edgeT(3 * static_cast<size_t>(numTriangles), -1.0f);
  for (int32_t t = 0; t < numTriangles; ++t) {
    for (int i = 0; i < 3; ++i) {
      const int64_t a = 3 * static_cast<int64_t>(t) + i;
      const int64_t b = 3 * static_cast<int64_t>(t) + (i + 1) % 3;
      // Stays at the middle of the edge if the classifier reports a crossing without setting its
      // position.
      float crossing = 0.5f;
      const int code = classifier(classifierData, vertexAt(a), vertexAt(b), &crossing);
      if (code == 1 || code == 2) {
        // The negated test sends NaN to 0 as well, so a stored parameter lies within 0 to 1 and
        // cannot be mistaken for the -1 mark.
        if (!(crossing >= 0.0f)) crossing = 0.0f;
        if (crossing > 1.0f) crossing = 1.0f;
        edgeT[static_cast<size_t>(a)] = crossing;
      }
      // Bit 1 of the code says whether the edge's end is cut. Codes 0 and 1 keep the end and 2 and
      // 3 cut it, while 1 and 2 also record a crossing.
      pointCut[static_cast<size_t>(pointIndices[b])] = static_cast<uint8_t>((code >> 1) & 1);
    }
  }

  const TriangleSplitter splitter(numTriangles, pointIndices, pointCut, edgeT);
  // Points first: their triangles decide which output triangles are
  // dropped (two equal point indices).
  const AttributeValues pointValues{4, 3, points->count, &points->points[0].x, pointIndices};
  AttributeCut pointCutResult;
  std::vector<EdgeOrigin> origins;
  splitter.Split(pointValues, pointCutResult, &origins, nullptr);
  std::vector<uint8_t> keepTriangle(static_cast<size_t>(splitter.CountOutputTriangles()), 1);
  int32_t kept = 0;
  for (size_t t = 0; t < keepTriangle.size(); ++t) {
    const int32_t* tri = &pointCutResult.triangles[3 * t];
    // Joining equal crossings can give a triangle the same point twice. Such a triangle has no
    // area, and its flag removes it from all the attribute arrays together.
    keepTriangle[t] = tri[0] != tri[1] && tri[1] != tri[2] && tri[0] != tri[2];
    if (keepTriangle[t]) ++kept;
  }
  // The second run drops the marked triangles but yields the same point values in the same order,
  // so the origins from the first run still fit and are not collected again.
  splitter.Split(pointValues, pointCutResult, nullptr, &keepTriangle);
  AttributeCut texCut, refCut, normalCut;
  if (hasTex) {
    splitter.Split({2, 2, texCoords->count, &texCoords->texCoords[0].u, mesh.getTexCoordIndices()},
                   texCut, nullptr, &keepTriangle);
  }
  if (hasRef) {
    splitter.Split({2, 2, refCoords->count, &refCoords->texCoords[0].u,
                    mesh.getRefTexCoordIndices()},
                   refCut, nullptr, &keepTriangle);
  }
  if (hasNormals) {
    splitter.Split({3, 3, normals->count, &normals->normals[0].x, mesh.getNormalIndices()},
                   normalCut, nullptr, &keepTriangle);
  }

  // The kept points in their new order, for the bone weights.
  std::vector<int32_t> keptOld;
  {
    // Must visit corners exactly as Split does, as the position in keptOld is taken as the new
    // point number. It also has to run before setNumTriangles, while the old indices can still be
    // read.
    std::vector<uint8_t> seen(static_cast<size_t>(points->count), 0);
    for (int32_t t = 0; t < numTriangles; ++t) {
      for (int i = 0; i < 3; ++i) {
        const int32_t p = pointIndices[3 * static_cast<int64_t>(t) + i];
        if (pointCut[static_cast<size_t>(p)] == 0 && seen[static_cast<size_t>(p)] == 0) {
          seen[static_cast<size_t>(p)] = 1;
          keptOld.push_back(p);
        }
      }
    }
  }

  // New attribute nodes in the pool, then the new triangles.
  auto* newPoints = NewPooledNode<QVSG_POINTARRAY>(graph, points->name);
  const auto numNewPoints = static_cast<int32_t>(pointCutResult.values.size() / 4);
  newPoints->setNumPoints(numNewPoints);
  // The mesh itself has not been changed up to here, so this early return leaves it as it was.
  if (newPoints->count != numNewPoints && numNewPoints > 0) return false;
  for (int32_t i = 0; i < newPoints->count; ++i) {
    const float* v = &pointCutResult.values[4 * static_cast<size_t>(i)];
    newPoints->points[i] = {v[0], v[1], v[2], v[3]};
  }
  // Saved before setPoints replaces the old array, because the bone weights still refer to the old
  // numbering.
  const int32_t numOldPoints = points->count;
  QVSG_TEXTURECOORDARRAY* newTex = hasTex ? NewTexCoords(graph, texCoords->name, texCut) : nullptr;
  QVSG_TEXTURECOORDARRAY* newRef = hasRef ? NewTexCoords(graph, refCoords->name, refCut) : nullptr;
  QVSG_NORMALARRAY* newNormals = nullptr;
  if (hasNormals) {
    newNormals = NewPooledNode<QVSG_NORMALARRAY>(graph, normals->name);
    const auto n = static_cast<int32_t>(normalCut.values.size() / 3);
    newNormals->setNumNormals(n);
    for (int32_t i = 0; i < newNormals->count; ++i) {
      const float* v = &normalCut.values[3 * static_cast<size_t>(i)];
      newNormals->setNormal(i, v[0], v[1], v[2]);
    }
  }

  // When everything is cut away, kept is 0 and the mesh ends up empty, which still counts as
  // success.
  if (!mesh.setNumTriangles(kept) && kept > 0) return false;
  mesh.setPoints(newPoints);
  FillTriangles(mesh, pointCutResult, &QVSG_ITRIMESH::setPointIndices);
  if (newTex != nullptr) {
    mesh.setTexCoords(newTex);
    FillTriangles(mesh, texCut, &QVSG_ITRIMESH::setTexCoordIndices);
  }
  if (newRef != nullptr) {
    mesh.setRefTexCoords(newRef);
    FillTriangles(mesh, refCut, &QVSG_ITRIMESH::setRefTexCoordIndices);
  }
  if (newNormals != nullptr) {
    mesh.setNormals(newNormals);
    FillTriangles(mesh, normalCut, &QVSG_ITRIMESH::setNormalIndices);
  }
  if (QVSG_BONEWEIGHTARRAY* bones = mesh.getBoneWeights()) {
    CutBoneWeights(*bones, numOldPoints, keptOld, origins);
  }
  return true;
}
