// Per-element attribute data of meshes as nodes: points ("PNTA"), normals
// ("NRMA") and texture coordinates ("TXCA"). The mesh code reads `count`
// and the element storage directly; setters and getters take no range
// checks (callers keep indexes below count).
//
// Record (the same in both forms): beginBlock, the node header (32 bytes),
// newLine, the count tag ("PNT ", "NORM", "NTEX"), count n (int32), then n
// elements each after a newLine: x, y, z (a point's w is not stored), x, y,
// z, or u, v (floats), endBlock. Reading replaces the storage; a negative
// count or one beyond the data gives 3, storage that cannot be allocated 8.
#pragma once

#include <cstdint>

#include "scenegraph/node.h"

struct QVSG_POINT4 {
  float x, y, z, w;
};
struct QVSG_NORMAL3 {
  float x, y, z;
};
struct QVSG_TEXCOORD2 {
  float u, v;
};

class QVSG_POINTARRAY : public QVSG_NODE {
 public:
  static constexpr uint32_t kTag = MakeTag("PNTA");

  QVSG_POINTARRAY();
  ~QVSG_POINTARRAY() override;
  uint32_t getType() const override { return kTag; }

  // Frees the old storage and makes n points of undefined contents (count 0
  // and no storage for n <= 0 or when they cannot be allocated).
  void setNumPoints(int32_t n);
  // x, y, z and w = 1.
  void setPoint(int32_t index, float x, float y, float z) { points[index] = {x, y, z, 1.0f}; }

  int write(QVSG_STREAM& stream) override;
  int read(QVSG_STREAM& stream) override;
  // The node part, then the source's points, each with w = 1.
  void copyForeignNode(const QVSG_NODE* source) override;

  int32_t count = 0;
  QVSG_POINT4* points = nullptr;  // owned
};

class QVSG_NORMALARRAY : public QVSG_NODE {
 public:
  static constexpr uint32_t kTag = MakeTag("NRMA");

  QVSG_NORMALARRAY();
  ~QVSG_NORMALARRAY() override;
  uint32_t getType() const override { return kTag; }

  void setNumNormals(int32_t n);
  void setNormal(int32_t index, float x, float y, float z) { normals[index] = {x, y, z}; }

  int write(QVSG_STREAM& stream) override;
  int read(QVSG_STREAM& stream) override;
  void copyForeignNode(const QVSG_NODE* source) override;

  int32_t count = 0;
  QVSG_NORMAL3* normals = nullptr;  // owned
};

class QVSG_TEXTURECOORDARRAY : public QVSG_NODE {
 public:
  static constexpr uint32_t kTag = MakeTag("TXCA");

  QVSG_TEXTURECOORDARRAY();
  ~QVSG_TEXTURECOORDARRAY() override;
  uint32_t getType() const override { return kTag; }

  void setNumTexCoords(int32_t n);
  void setTexCoord(int32_t index, float u, float v) { texCoords[index] = {u, v}; }

  int write(QVSG_STREAM& stream) override;
  int read(QVSG_STREAM& stream) override;
  void copyForeignNode(const QVSG_NODE* source) override;

  int32_t count = 0;
  QVSG_TEXCOORD2* texCoords = nullptr;  // owned
};
