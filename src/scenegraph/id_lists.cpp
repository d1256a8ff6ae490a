/*
 * Builds, copies and frees the name lists that give meaning to the small indexes stored with
 * vertices. The bone list takes its names straight from the bone array, while the group list also
 * rewrites the slots it is given, so slots and names change together. Both lists own a pool array,
 * and lookups are checked against the count.
 */
#include "scenegraph/id_lists.h"

#include <cstring>

#include "scenegraph/bone_weight_array.h"
#include "scenegraph/cluster_weight_array.h"
#include "scenegraph/membership_weight_array.h"

namespace {

// Frees *names and takes a copy of n names (none when n is 0 or the copy
// cannot be allocated; the result is the count kept).
int32_t CopyNames(uint32_t*& names, const uint32_t* source, int32_t n) {
  // The old array goes first, so source must not be the same array; both callers return early when
  // copying from themselves.
  PoolDeleteArray(names);
  names = nullptr;
  if (n <= 0 || source == nullptr) return 0;
  names = PoolNewArray<uint32_t>(static_cast<size_t>(n));
  if (names == nullptr) return 0;
  std::memcpy(names, source, sizeof(uint32_t) * static_cast<size_t>(n));
  return n;
}

}  // namespace

// --- Bone names ---------------------------------------------------------------

void QVSG_BONEIDLIST::build(const QVSG_BONEWEIGHTARRAY* bones) {
  if (bones == nullptr) return;
  // Cleared before the allocation, so that a shortage of memory leaves an empty list; count is set
  // last, once the names are in place.
  clear();
  const int32_t n = bones->getNumBones();
  if (n <= 0) return;
  names = PoolNewArray<uint32_t>(static_cast<size_t>(n));
  if (names == nullptr) return;
  for (int32_t i = 0; i < n; ++i) names[i] = bones->getBone(i)->name;
  count = n;
}

uint32_t QVSG_BONEIDLIST::getId(int32_t index) const {
  return index >= 0 && index < count ? names[index] : 0;
}

void QVSG_BONEIDLIST::clear() {
  PoolDeleteArray(names);
  names = nullptr;
  count = 0;
}

void QVSG_BONEIDLIST::copy(const QVSG_BONEIDLIST& other) {
  if (&other == this) return;
  count = CopyNames(names, other.names, other.count);
}

// --- Group names --------------------------------------------------------------

void QVSG_CLUSTERIDLIST::build(const QVSG_MEMBERSHIPWEIGHTARRAY* membership,
                               QVSG_CLUSTERWEIGHTARRAY* weights) {
  if (membership == nullptr || weights == nullptr) return;
  if (static_cast<uint8_t>(membership->getNumGroups()) == 0) return;
  constexpr int kUnmapped = -1;
  int newIndex[256];
  for (int& entry : newIndex) entry = kUnmapped;
  int used = 0;
  for (int32_t e = 0; e < weights->count; ++e) {
    QVSG_CLUSTERWEIGHTENTRY& entry = weights->getEntry(e);
    for (int32_t k = 0; k < weights->slots; ++k) {
      const uint8_t g = entry.groups[k];
      // Slots naming groups 7, 3, 7 become 0, 1, 0, with newIndex[7] = 0 and newIndex[3] = 1.
      if (newIndex[g] == kUnmapped) newIndex[g] = used++;
      entry.groups[k] = static_cast<uint8_t>(newIndex[g]);
    }
  }
  if (used == 0) return;
  uint32_t* fresh = PoolNewArray<uint32_t>(static_cast<size_t>(used));
  if (fresh == nullptr) return;
  // Walks the old indexes and stores at the new ones: in that example fresh[0] gets the name of
  // group 7 and fresh[1] that of group 3.
  for (int g = 0; g < 256; ++g) {
    if (newIndex[g] == kUnmapped) continue;
    const QVSG_GROUPWEIGHTS* group = membership->getGroup(g);
    fresh[newIndex[g]] = group != nullptr ? group->name : 0;
  }
  PoolDeleteArray(names);
  names = fresh;
  count = static_cast<uint8_t>(used);
}

void QVSG_CLUSTERIDLIST::clear() {
  PoolDeleteArray(names);
  names = nullptr;
  count = 0;
}

void QVSG_CLUSTERIDLIST::copy(const QVSG_CLUSTERIDLIST& other) {
  if (&other == this) return;
  count = static_cast<uint8_t>(CopyNames(names, other.names, other.count));
}
