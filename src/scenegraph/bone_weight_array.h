// Per-bone lists of vertex weights ("BOWA"): one QVSG_BONEWEIGHT per bone,
// each a name and (vertex index, weight) entries.
//
// Record, without node header (neither id nor name is stored): "BOWA",
// beginBlock, "NBON", numBones, then
//   compact form: newLine, "FOUR", newLine, each bone's name (u32, then a
//     newLine), and three packed blocks: "NMSZ" the entry counts (ints),
//     "WTSZ" all weights (16-bit floats over the range of all weights),
//     "IDSZ" all vertex indices (ints), weights and indices concatenated in
//     bone order;
//   verbose form: per bone newLine, "BONE", name, newLine, entry count,
//     newLine, then (vertex index int32, weight float) per entry with a
//     newLine after every eleventh entry;
// endBlock.
//
// Reading replaces the bones. 3 on a wrong tag, a malformed block, a negative
// count or one the data cannot hold; 8 when storage cannot be allocated.
#pragma once

#include <cstdint>

#include "scenegraph/node.h"

class QVSG_BONEWEIGHT : public PoolObject {
 public:
  QVSG_BONEWEIGHT() = default;
  virtual ~QVSG_BONEWEIGHT();
  QVSG_BONEWEIGHT(const QVSG_BONEWEIGHT&) = delete;
  QVSG_BONEWEIGHT& operator=(const QVSG_BONEWEIGHT&) = delete;

  // Adds weight to every entry of vertex; a vertex not yet listed is
  // appended (capacity 10, then doubling). Nothing when the arrays cannot
  // grow.
  void addWeight(int32_t vertex, float weight);
  float getWeight(int32_t i) const { return weights[i]; }
  int32_t getVertexIndex(int32_t i) const { return vertices[i]; }
  int32_t getNumWeights() const { return count; }
  int32_t* getVertexIndices() const { return vertices; }
  // Copies name and entries. A source without entries leaves this bone
  // without arrays (count and capacity 0).
  void assign(const QVSG_BONEWEIGHT& other);
  // Frees the arrays; count and capacity 0.
  void clear();
  // Fresh arrays of n entries (contents undefined), count = capacity = n;
  // false (bone empty) when they cannot be allocated.
  bool allocate(int32_t n);

  uint32_t name = 0;
  int32_t capacity = 0;
  float* weights = nullptr;     // owned
  int32_t* vertices = nullptr;  // owned
  int32_t count = 0;
};

class QVSG_BONEWEIGHTARRAY : public QVSG_NODE {
 public:
  static constexpr uint32_t kTag = MakeTag("BOWA");

  QVSG_BONEWEIGHTARRAY();
  ~QVSG_BONEWEIGHTARRAY() override;
  uint32_t getType() const override { return kTag; }

  int32_t getNumBones() const { return numBones; }
  // Destroys the old bones and makes n empty ones (none, numBones 0, for
  // n <= 0 or when they cannot be allocated).
  void setNumBones(int32_t n);
  // Null for an index outside 0 .. numBones - 1.
  QVSG_BONEWEIGHT* getBone(int32_t index) const;
  // The first bone with that name, or null.
  QVSG_BONEWEIGHT* findBone(uint32_t boneName) const;

  // 0, or 8 (stream failed) when a packed block cannot be made.
  int write(QVSG_STREAM& stream) override;
  int read(QVSG_STREAM& stream) override;
  // The node part, then a copy of every bone.
  void copyForeignNode(const QVSG_NODE* source) override;

 private:
  int writeCompact(QVSG_STREAM& stream);
  int readCompact(QVSG_STREAM& stream);
  void writeVerbose(QVSG_STREAM& stream);
  int readVerbose(QVSG_STREAM& stream);

  int32_t numBones = 0;
  QVSG_BONEWEIGHT* bones = nullptr;  // owned array
};
