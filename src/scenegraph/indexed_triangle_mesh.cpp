/*
 * Manages the storage of the indexed mesh: six counted references to attribute nodes and four
 * arrays of index triples. The triangle count must be set before any triple, because the arrays
 * are sized from it. The point array is allocated with the count, the others when their first
 * triple arrives. Setting a count again discards the stored triples, while the attribute nodes
 * stay.
 */
#include "scenegraph/indexed_triangle_mesh.h"

#include <initializer_list>

#include "scenegraph/attribute_arrays.h"
#include "scenegraph/bone_weight_array.h"
#include "scenegraph/membership_weight_array.h"
#include "scenegraph/node_reference.h"

namespace {

// Null means either no triangles or no memory; setNumTriangles tells the two apart by the count.
int32_t* NewTriples(int32_t n) {
  return n > 0 ? PoolNewArray<int32_t>(static_cast<size_t>(n) * 3) : nullptr;
}

// Triangle 2 fills elements 6, 7 and 8. Without an array the triple is dropped.
void SetTriple(int32_t* indices, int32_t t, int32_t a, int32_t b, int32_t c) {
  if (indices == nullptr) return;
  indices[3 * t] = a;
  indices[3 * t + 1] = b;
  indices[3 * t + 2] = c;
}

}  // namespace

QVSG_ITRIMESH::QVSG_ITRIMESH() { type = kTag; }

QVSG_ITRIMESH::~QVSG_ITRIMESH() {
  // Setting a reference to null releases the node; the casts give the null its node type.
  SetReferencedNode(points, static_cast<QVSG_POINTARRAY*>(nullptr));
  SetReferencedNode(normals, static_cast<QVSG_NORMALARRAY*>(nullptr));
  SetReferencedNode(texCoords, static_cast<QVSG_TEXTURECOORDARRAY*>(nullptr));
  SetReferencedNode(refTexCoords, static_cast<QVSG_TEXTURECOORDARRAY*>(nullptr));
  SetReferencedNode(boneWeights, static_cast<QVSG_BONEWEIGHTARRAY*>(nullptr));
  SetReferencedNode(membership, static_cast<QVSG_MEMBERSHIPWEIGHTARRAY*>(nullptr));
  for (int32_t* indices : {pointIndices, normalIndices, texCoordIndices, refTexCoordIndices}) {
    PoolDeleteArray(indices);
  }
}

int QVSG_ITRIMESH::write(QVSG_STREAM& stream) {
  stream.beginBlock(0);
  writeNodeHeader(stream);
  stream.endBlock(0);
  return kReadOk;
}

int QVSG_ITRIMESH::read(QVSG_STREAM& stream) {
  stream.beginReadBlock(0);
  const int code = readNodeHeader(stream);
  if (code != kReadOk) return code;
  stream.endReadBlock(0);
  return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
}

bool QVSG_ITRIMESH::setNumTriangles(int32_t n) {
  numTriangles = n > 0 ? n : 0;
  bool ok = true;
  for (int32_t** indices : {&pointIndices, &normalIndices, &texCoordIndices, &refTexCoordIndices}) {
    // An optional array not in use stays absent, so getters keep returning null for it until its
    // first triple.
    if (*indices == nullptr && indices != &pointIndices) continue;
    PoolDeleteArray(*indices);
    *indices = NewTriples(numTriangles);
    ok = ok && (*indices != nullptr || numTriangles == 0);
  }
  // With the count at 0, ensureIndices allocates nothing until a later call succeeds.
  if (!ok) numTriangles = 0;
  return ok;
}

int32_t* QVSG_ITRIMESH::ensureIndices(int32_t*& indices) {
  // New elements are not initialised, so every triangle needs its triple before toTriangleMesh
  // checks the array. A failed allocation is tried again on the next call.
  if (indices == nullptr) indices = NewTriples(numTriangles);
  return indices;
}

void QVSG_ITRIMESH::setPointIndices(int32_t t, int32_t a, int32_t b, int32_t c) {
  // Does not allocate, unlike the three setters below; before setNumTriangles it has no effect.
  SetTriple(pointIndices, t, a, b, c);
}
void QVSG_ITRIMESH::setNormalIndices(int32_t t, int32_t a, int32_t b, int32_t c) {
  SetTriple(ensureIndices(normalIndices), t, a, b, c);
}
void QVSG_ITRIMESH::setTexCoordIndices(int32_t t, int32_t a, int32_t b, int32_t c) {
  SetTriple(ensureIndices(texCoordIndices), t, a, b, c);
}
void QVSG_ITRIMESH::setRefTexCoordIndices(int32_t t, int32_t a, int32_t b, int32_t c) {
  SetTriple(ensureIndices(refTexCoordIndices), t, a, b, c);
}

void QVSG_ITRIMESH::setPoints(QVSG_POINTARRAY* node) { SetReferencedNode(points, node); }
void QVSG_ITRIMESH::setNormals(QVSG_NORMALARRAY* node) { SetReferencedNode(normals, node); }
void QVSG_ITRIMESH::setTexCoords(QVSG_TEXTURECOORDARRAY* node) { SetReferencedNode(texCoords, node); }
void QVSG_ITRIMESH::setRefTexCoords(QVSG_TEXTURECOORDARRAY* node) {
  SetReferencedNode(refTexCoords, node);
}
void QVSG_ITRIMESH::setBoneWeights(QVSG_BONEWEIGHTARRAY* node) { SetReferencedNode(boneWeights, node); }
void QVSG_ITRIMESH::setMembershipWeights(QVSG_MEMBERSHIPWEIGHTARRAY* node) {
  SetReferencedNode(membership, node);
}
