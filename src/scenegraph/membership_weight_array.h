// Membership of vertices in named groups as a node ("MEMB"): one
// QVSG_GROUPWEIGHTS per group, each listing (vertex index, weight) entries.
//
// Record, without node header (neither id, type nor name is stored): "MEMA",
// beginBlock, "NUM ", numGroups, then per group newLine, "SET ", name,
// newLine, entry count, newLine, (vertex index int32, weight float) per
// entry with a newLine after every eleventh entry of the group, endBlock.
// Reading replaces the groups: 3 on a wrong tag or a count that is negative
// or beyond the data, 8 when storage cannot be allocated; groups read before
// a failure stay.
#pragma once

#include <cstdint>

#include "scenegraph/node.h"

class QVSG_GROUPWEIGHTS : public PoolObject {
 public:
  QVSG_GROUPWEIGHTS() = default;
  virtual ~QVSG_GROUPWEIGHTS();
  QVSG_GROUPWEIGHTS(const QVSG_GROUPWEIGHTS&) = delete;
  QVSG_GROUPWEIGHTS& operator=(const QVSG_GROUPWEIGHTS&) = delete;

  // Name and entries of other (new arrays).
  void assign(const QVSG_GROUPWEIGHTS& other);
  // Fresh arrays of n entries (contents undefined); false (group empty) when
  // they cannot be allocated.
  bool allocate(int32_t n);
  void clear();

  uint32_t name = 0;
  int32_t count = 0;
  float* weights = nullptr;     // owned
  int32_t* vertices = nullptr;  // owned
};

class QVSG_MEMBERSHIPWEIGHTARRAY : public QVSG_NODE {
 public:
  static constexpr uint32_t kTag = MakeTag("MEMB");

  QVSG_MEMBERSHIPWEIGHTARRAY();
  ~QVSG_MEMBERSHIPWEIGHTARRAY() override;
  uint32_t getType() const override { return kTag; }

  // Destroys the old groups and makes n empty ones (none, numGroups 0, for
  // n <= 0 or when they cannot be allocated).
  void setNumGroups(int32_t n);
  int32_t getNumGroups() const { return numGroups; }
  // Null for an index outside 0 .. numGroups - 1.
  QVSG_GROUPWEIGHTS* getGroup(int32_t index) const;

  int write(QVSG_STREAM& stream) override;
  int read(QVSG_STREAM& stream) override;
  // The node part, then a copy of every group.
  void copyForeignNode(const QVSG_NODE* source) override;

 private:
  int32_t numGroups = 0;
  QVSG_GROUPWEIGHTS* groups = nullptr;  // owned array
};
