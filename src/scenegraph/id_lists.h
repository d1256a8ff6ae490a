// The name lists of a triangle mesh: the bones that the vertices' bone bytes
// index (QVSG_BONEIDLIST) and the membership groups that the cluster slots'
// group indexes index (QVSG_CLUSTERIDLIST, at most 255 names).
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"

class QVSG_BONEWEIGHTARRAY;
class QVSG_CLUSTERWEIGHTARRAY;
class QVSG_MEMBERSHIPWEIGHTARRAY;

class QVSG_BONEIDLIST {
 public:
  QVSG_BONEIDLIST() = default;
  ~QVSG_BONEIDLIST() { clear(); }
  QVSG_BONEIDLIST(const QVSG_BONEIDLIST&) = delete;
  QVSG_BONEIDLIST& operator=(const QVSG_BONEIDLIST&) = delete;

  // The names of the array's bones in bone order; nothing for null.
  void build(const QVSG_BONEWEIGHTARRAY* bones);
  // 0 for an index outside 0 .. count - 1.
  uint32_t getId(int32_t index) const;
  void clear();
  void copy(const QVSG_BONEIDLIST& other);

  int32_t count = 0;
  uint32_t* names = nullptr;  // owned; null when count is 0
};

class QVSG_CLUSTERIDLIST {
 public:
  QVSG_CLUSTERIDLIST() = default;
  ~QVSG_CLUSTERIDLIST() { clear(); }
  QVSG_CLUSTERIDLIST(const QVSG_CLUSTERIDLIST&) = delete;
  QVSG_CLUSTERIDLIST& operator=(const QVSG_CLUSTERIDLIST&) = delete;

  // Renumbers the group indexes of the slots of weights to compact indexes
  // in the order of their first use (every slot counts, also one of weight
  // 0) and names exactly the groups used, from membership. Nothing when
  // either is null or membership has no groups (its count taken as a u8). A
  // slot naming a group the membership array does not have gets the name 0.
  void build(const QVSG_MEMBERSHIPWEIGHTARRAY* membership, QVSG_CLUSTERWEIGHTARRAY* weights);
  // 0 for an index at or beyond the count.
  uint32_t getId(uint8_t index) const { return index < count ? names[index] : 0; }
  uint8_t getCount() const { return count; }
  void clear();
  void copy(const QVSG_CLUSTERIDLIST& other);

  uint8_t count = 0;
  uint32_t* names = nullptr;  // owned
};
