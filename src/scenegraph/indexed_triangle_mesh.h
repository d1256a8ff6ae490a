// The exchange form of a mesh for the finishing stage (class tag "ITRM"):
// attributes in separate attribute nodes of the scene graph (points,
// normals, texture coordinates, reference texture coordinates, bone and
// membership weights), and per triangle and attribute three indices into
// that attribute's node. No wedges, no topology.
//
// The attribute nodes are counted references (setting one releases the old
// node and references the new); they belong to the graph's pool.
//
// Record: the leaf record alone (beginBlock, "NODE", the node record,
// endBlock): neither the attribute nodes nor the index triples are stored,
// so an indexed mesh read from a file has no attributes and no triangles.
#pragma once

#include <cstdint>

#include "scenegraph/geometry.h"

class QVSG_BONEWEIGHTARRAY;
class QVSG_MEMBERSHIPWEIGHTARRAY;
class QVSG_NORMALARRAY;
class QVSG_POINTARRAY;
class QVSG_TEXTURECOORDARRAY;
class QVSG_TRIANGLEMESH;

class QVSG_ITRIMESH : public QVSG_GEOMETRY {
 public:
  static constexpr uint32_t kTag = MakeTag("ITRM");

  QVSG_ITRIMESH();
  // Releases the six attribute nodes and frees the index arrays.
  ~QVSG_ITRIMESH() override;

  uint32_t getType() const override { return kTag; }
  int write(QVSG_STREAM& stream) override;
  int read(QVSG_STREAM& stream) override;

  int32_t getNumTriangles() const { return numTriangles; }
  // numTriangles = n; the point indices, and each other index array that
  // exists, are allocated again for n triangles (contents undefined). False
  // when memory is short (then there are no triangles).
  bool setNumTriangles(int32_t n);
  // Triple t of an index array; the normal, texture and reference arrays are
  // allocated for numTriangles on first use. t below numTriangles, not checked.
  void setPointIndices(int32_t t, int32_t a, int32_t b, int32_t c);
  void setNormalIndices(int32_t t, int32_t a, int32_t b, int32_t c);
  void setTexCoordIndices(int32_t t, int32_t a, int32_t b, int32_t c);
  void setRefTexCoordIndices(int32_t t, int32_t a, int32_t b, int32_t c);
  const int32_t* getPointIndices() const { return pointIndices; }
  const int32_t* getNormalIndices() const { return normalIndices; }
  const int32_t* getTexCoordIndices() const { return texCoordIndices; }
  const int32_t* getRefTexCoordIndices() const { return refTexCoordIndices; }

  void setPoints(QVSG_POINTARRAY* node);
  void setNormals(QVSG_NORMALARRAY* node);
  void setTexCoords(QVSG_TEXTURECOORDARRAY* node);
  void setRefTexCoords(QVSG_TEXTURECOORDARRAY* node);
  void setBoneWeights(QVSG_BONEWEIGHTARRAY* node);
  void setMembershipWeights(QVSG_MEMBERSHIPWEIGHTARRAY* node);
  QVSG_POINTARRAY* getPoints() const { return points; }
  QVSG_NORMALARRAY* getNormals() const { return normals; }
  QVSG_TEXTURECOORDARRAY* getTexCoords() const { return texCoords; }
  QVSG_TEXTURECOORDARRAY* getRefTexCoords() const { return refTexCoords; }
  QVSG_BONEWEIGHTARRAY* getBoneWeights() const { return boneWeights; }
  QVSG_MEMBERSHIPWEIGHTARRAY* getMembershipWeights() const { return membership; }

  // Fills the triangle mesh: points of equal position become one vertex
  // (numbered in order of first occurrence; the last one's weights stay),
  // corners of equal attributes one wedge (QVSG_WEDGE_ARRAY::findOrAdd),
  // bone and membership weights through the mesh's weight conversions.
  // Triangle vertices, neighbours and edges are not set. False (the mesh
  // incomplete) without points, with an index outside its attribute node,
  // or when memory is short.
  bool toTriangleMesh(QVSG_TRIANGLEMESH& mesh) const;

 private:
  int32_t* ensureIndices(int32_t*& indices);

  QVSG_POINTARRAY* points = nullptr;                 // referenced
  QVSG_NORMALARRAY* normals = nullptr;               // referenced
  QVSG_TEXTURECOORDARRAY* texCoords = nullptr;       // referenced
  QVSG_TEXTURECOORDARRAY* refTexCoords = nullptr;    // referenced
  QVSG_BONEWEIGHTARRAY* boneWeights = nullptr;       // referenced
  QVSG_MEMBERSHIPWEIGHTARRAY* membership = nullptr;  // referenced
  int32_t numTriangles = 0;
  int32_t* pointIndices = nullptr;        // owned, 3 per triangle
  int32_t* normalIndices = nullptr;       // owned or null
  int32_t* texCoordIndices = nullptr;     // owned or null
  int32_t* refTexCoordIndices = nullptr;  // owned or null
};
