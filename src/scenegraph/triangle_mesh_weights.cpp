// Bone and group weights of a triangle mesh: the conversions between the
// per-vertex slots and the per-bone / per-group weight nodes, and their
// records inside the mesh record.
#include <cstring>

#include "scenegraph/bone_weight_array.h"
#include "scenegraph/core.h"
#include "scenegraph/membership_weight_array.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/triangle_mesh.h"

namespace {

// One (bone or group, weight) of a vertex.
struct Candidate {
  int32_t index;
  float weight;
};

// The weighted lists of every vertex, gathered from per-item lists (bones or
// groups) in item order: vertex v's candidates are candidates[offsets[v] ..
// offsets[v + 1]), in ascending item order, one per item (the last entry of
// an item for v counts).
class VertexCandidates {
 public:
  ~VertexCandidates() {
    PoolDeleteArray(offsets);
    PoolDeleteArray(candidates);
  }
  // items: n lists of (vertices[k], weights[k]) of count entries. False when
  // an entry names a vertex outside 0 .. numVertices - 1 or memory is short.
  template <typename ItemAt>
  bool build(int32_t numItems, int32_t numVertices, ItemAt itemAt) {
    offsets = PoolNewArray<int32_t>(static_cast<size_t>(numVertices) + 1);
    if (offsets == nullptr) return false;
    std::memset(offsets, 0, sizeof(int32_t) * (static_cast<size_t>(numVertices) + 1));
    int64_t total = 0;
    for (int32_t i = 0; i < numItems; ++i) {
      int32_t count = 0;
      const int32_t* vertices = nullptr;
      const float* weights = nullptr;
      itemAt(i, &count, &vertices, &weights);
      for (int32_t k = 0; k < count; ++k) {
        if (vertices[k] < 0 || vertices[k] >= numVertices) return false;
        ++offsets[vertices[k] + 1];
      }
      total += count;
    }
    if (total > INT32_MAX) return false;
    for (int32_t v = 0; v < numVertices; ++v) offsets[v + 1] += offsets[v];
    candidates = PoolNewArray<Candidate>(static_cast<size_t>(total > 0 ? total : 1));
    int32_t* fill = PoolNewArray<int32_t>(static_cast<size_t>(numVertices > 0 ? numVertices : 1));
    if (candidates == nullptr || fill == nullptr) {
      PoolDeleteArray(fill);
      return false;
    }
    std::memcpy(fill, offsets, sizeof(int32_t) * static_cast<size_t>(numVertices));
    for (int32_t i = 0; i < numItems; ++i) {
      int32_t count = 0;
      const int32_t* vertices = nullptr;
      const float* weights = nullptr;
      itemAt(i, &count, &vertices, &weights);
      for (int32_t k = 0; k < count; ++k) {
        Candidate& c = candidates[fill[vertices[k]]++];
        c.index = i;
        c.weight = weights[k];
      }
    }
    PoolDeleteArray(fill);
    // One candidate per item: the last entry counts.
    int32_t kept = 0;
    for (int32_t v = 0; v < numVertices; ++v) {
      const int32_t begin = offsets[v];
      const int32_t end = offsets[v + 1];
      offsets[v] = kept;
      for (int32_t k = begin; k < end; ++k) {
        if (kept > offsets[v] && candidates[kept - 1].index == candidates[k].index) {
          candidates[kept - 1] = candidates[k];
        } else {
          candidates[kept++] = candidates[k];
        }
      }
    }
    offsets[numVertices] = kept;
    return true;
  }
  int32_t count(int32_t v) const { return offsets[v + 1] - offsets[v]; }
  Candidate* of(int32_t v) const { return candidates + offsets[v]; }

 private:
  int32_t* offsets = nullptr;
  Candidate* candidates = nullptr;
};

// Up to maxSlots selections among numItems items, where the vertex's listed
// items carry their weights and every other item weighs 0: the first takes
// the heaviest item (the lowest index among equals) even when nothing weighs
// more than 0, every later one the heaviest item weighing more than 0, and
// a selected item weighs 0 afterwards. The listed weights are consumed.
// Returns the number of selections written to out.
int SelectHeaviest(Candidate* listed, int32_t n, int32_t numItems, int maxSlots, Candidate* out) {
  if (maxSlots <= 0 || numItems <= 0) return 0;
  // The first item that the vertex does not list weighs 0; the later ones
  // cannot win a scan that only moves to a strictly greater weight.
  int32_t unlisted = 0;
  for (int32_t k = 0; k < n && listed[k].index == unlisted; ++k) ++unlisted;
  // First selection: scan the items in index order.
  Candidate current{-1, 0.0f};
  int32_t currentAt = -1;  // position in listed, -1 for the unlisted item
  bool started = false;
  for (int32_t k = 0, placedUnlisted = unlisted < numItems ? 0 : 1; k < n || !placedUnlisted;) {
    Candidate next;
    int32_t at = -1;
    if (!placedUnlisted && (k >= n || unlisted < listed[k].index)) {
      next = {unlisted, 0.0f};
      placedUnlisted = 1;
    } else {
      next = listed[k];
      at = k++;
    }
    if (!started || next.weight > current.weight) {
      current = next;
      currentAt = at;
      started = true;
    }
  }
  out[0] = current;
  if (currentAt >= 0) listed[currentAt].weight = 0.0f;
  int filled = 1;
  while (filled < maxSlots) {
    int32_t best = -1;
    float bestWeight = 0.0f;
    for (int32_t k = 0; k < n; ++k) {
      if (listed[k].weight > bestWeight) {
        best = k;
        bestWeight = listed[k].weight;
      }
    }
    if (best < 0) break;
    out[filled++] = listed[best];
    listed[best].weight = 0.0f;
  }
  return filled;
}

// The per-vertex lists of a weight node's n lists (bones or groups).
template <typename ListAt>
bool BuildFromLists(VertexCandidates& lists, int32_t n, int32_t numVertices, ListAt listAt) {
  return lists.build(n, numVertices, [&](int32_t i, int32_t* count, const int32_t** indices,
                                          const float** weights) {
    const auto* list = listAt(i);
    *count = list->count;
    *indices = list->vertices;
    *weights = list->weights;
  });
}

// Names the n lists of a weight node and gives each room for counts[i]
// entries, emptied for AppendEntry. False when any room cannot be allocated
// (the other lists are still sized).
template <typename ListAt>
bool SizeLists(int32_t n, const uint32_t* names, const int32_t* counts, ListAt listAt) {
  bool ok = true;
  for (int32_t i = 0; i < n; ++i) {
    auto* list = listAt(i);
    list->name = names[i];
    ok = list->allocate(counts[i]) && ok;
    list->count = 0;
  }
  return ok;
}

template <typename List>
void AppendEntry(List* list, int32_t vertex, float weight) {
  list->vertices[list->count] = vertex;
  list->weights[list->count] = weight;
  ++list->count;
}

constexpr float kSmallestNormalisedSum = 1.1920929e-7f;  // 2^-23

}  // namespace

QVSG_BONEWEIGHTARRAY* QVSG_TRIANGLEMESH::makeBoneWeightArray() const {
  const int32_t n = boneIds.count;
  if (n <= 0) return nullptr;
  auto* array = new QVSG_BONEWEIGHTARRAY;
  if (array == nullptr) return nullptr;
  array->setNumBones(n);
  int32_t* counts = PoolNewArray<int32_t>(static_cast<size_t>(n));
  if (array->getNumBones() != n || counts == nullptr) {
    PoolDeleteArray(counts);
    delete array;
    return nullptr;
  }
  std::memset(counts, 0, sizeof(int32_t) * static_cast<size_t>(n));
  const QVSG_VERTEX* v = vertices.getData();
  const int32_t numVertices = vertices.getNumVertices();
  for (int32_t i = 0; i < numVertices; ++i) {
    for (int slot = 0; slot < 4; ++slot) {
      const int bone = v[i].getBone(slot);
      if (v[i].weights[slot] != 0.0f && bone < n) ++counts[bone];
    }
  }
  const bool ok = SizeLists(n, boneIds.names, counts, [&](int32_t b) { return array->getBone(b); });
  if (ok) {
    for (int32_t i = 0; i < numVertices; ++i) {
      for (int slot = 0; slot < 4; ++slot) {
        const int b = v[i].getBone(slot);
        if (v[i].weights[slot] == 0.0f || b >= n) continue;
        AppendEntry(array->getBone(b), i, v[i].weights[slot]);
      }
    }
  }
  PoolDeleteArray(counts);
  if (!ok) {
    delete array;
    return nullptr;
  }
  return array;
}

bool QVSG_TRIANGLEMESH::takeBoneWeights(const QVSG_BONEWEIGHTARRAY& array, bool normalise) {
  const int32_t numBones = array.getNumBones();
  if (numBones <= 0) return true;
  if (numBones > kMaxBones) return false;
  const int32_t numVertices = vertices.getNumVertices();
  VertexCandidates lists;
  const auto listAt = [&](int32_t b) { return array.getBone(b); };
  if (!BuildFromLists(lists, numBones, numVertices, listAt)) return false;
  QVSG_VERTEX* v = vertices.getData();
  for (int32_t i = 0; i < numVertices; ++i) {
    Candidate chosen[4] = {{0, 0.0f}, {0, 0.0f}, {0, 0.0f}, {0, 0.0f}};
    SelectHeaviest(lists.of(i), lists.count(i), numBones, 4, chosen);
    const float sum = static_cast<float>(((static_cast<double>(chosen[1].weight) + chosen[0].weight) +
                                          chosen[2].weight) + chosen[3].weight);
    if (normalise && sum >= kSmallestNormalisedSum) {
      const float reciprocal = static_cast<float>(1.0 / static_cast<double>(sum));
      for (Candidate& c : chosen) {
        c.weight = static_cast<float>(static_cast<double>(c.weight) * reciprocal);
      }
    }
    v[i].bones = 0;
    for (int slot = 0; slot < 4; ++slot) {
      v[i].setBone(slot, chosen[slot].index);
      v[i].weights[slot] = chosen[slot].weight;
    }
  }
  boneIds.build(&array);
  return true;
}

QVSG_MEMBERSHIPWEIGHTARRAY* QVSG_TRIANGLEMESH::makeMembershipArray() const {
  const int32_t n = clusterIds.getCount();
  if (n <= 0) return nullptr;
  auto* array = new QVSG_MEMBERSHIPWEIGHTARRAY;
  if (array == nullptr) return nullptr;
  array->setNumGroups(n);
  int32_t counts[kMaxGroups] = {};
  if (array->getNumGroups() != n) {
    delete array;
    return nullptr;
  }
  const int32_t entries = vertices.getNumVertices() < clusterWeights.count
                              ? vertices.getNumVertices()
                              : clusterWeights.count;
  const int32_t slots = clusterWeights.slots;
  for (int32_t i = 0; i < entries; ++i) {
    const QVSG_CLUSTERWEIGHTENTRY& entry = clusterWeights.getEntry(i);
    for (int32_t k = 0; k < slots; ++k) {
      if (entry.weights[k] != 0.0f && entry.groups[k] < n) ++counts[entry.groups[k]];
    }
  }
  const bool ok =
      SizeLists(n, clusterIds.names, counts, [&](int32_t g) { return array->getGroup(g); });
  if (ok) {
    for (int32_t i = 0; i < entries; ++i) {
      const QVSG_CLUSTERWEIGHTENTRY& entry = clusterWeights.getEntry(i);
      for (int32_t k = 0; k < slots; ++k) {
        if (entry.weights[k] == 0.0f || entry.groups[k] >= n) continue;
        AppendEntry(array->getGroup(entry.groups[k]), i, entry.weights[k]);
      }
    }
  }
  if (!ok) {
    delete array;
    return nullptr;
  }
  return array;
}

bool QVSG_TRIANGLEMESH::takeMembershipWeights(const QVSG_MEMBERSHIPWEIGHTARRAY& array,
                                              bool checkAllowance) {
  const int32_t numGroups = array.getNumGroups();
  if (numGroups <= 0) return true;
  if (numGroups > kMaxGroups) return false;
  const int32_t numVertices = vertices.getNumVertices();
  VertexCandidates lists;
  const auto listAt = [&](int32_t g) { return array.getGroup(g); };
  if (!BuildFromLists(lists, numGroups, numVertices, listAt)) return false;
  int32_t slots = 0;
  for (int32_t i = 0; i < numVertices; ++i) {
    if (lists.count(i) > slots) slots = lists.count(i);
  }
  if (checkAllowance && sceneGraph != nullptr &&
      !sceneGraph->takeReadAllowance(static_cast<int64_t>(numVertices) * slots)) {
    return false;
  }
  if (!clusterWeights.allocate(numVertices, slots)) return false;
  Candidate chosen[kMaxGroups];
  for (int32_t i = 0; i < numVertices; ++i) {
    const int filled = SelectHeaviest(lists.of(i), lists.count(i), numGroups, slots, chosen);
    QVSG_CLUSTERWEIGHTENTRY& entry = clusterWeights.getEntry(i);
    for (int k = 0; k < filled; ++k) {
      entry.groups[k] = static_cast<uint8_t>(chosen[k].index);
      entry.weights[k] = chosen[k].weight;
    }
  }
  clusterIds.build(&array, &clusterWeights);
  return true;
}

bool QVSG_TRIANGLEMESH::weightsConsistent() const {
  const int32_t numVertices = vertices.getNumVertices();
  if (hasBones != 0 && boneIds.count > 0) {
    if (boneIds.count > kMaxBones) return false;
    const QVSG_VERTEX* v = vertices.getData();
    for (int32_t i = 0; i < numVertices; ++i) {
      for (int slot = 0; slot < 4; ++slot) {
        if (v[i].weights[slot] != 0.0f && v[i].getBone(slot) >= boneIds.count) return false;
      }
    }
  }
  if (hasMembership != 0 && clusterIds.getCount() > 0) {
    if (clusterWeights.count < numVertices) return false;
    for (int32_t i = 0; i < numVertices; ++i) {
      const QVSG_CLUSTERWEIGHTENTRY& entry = clusterWeights.getEntry(i);
      for (int32_t k = 0; k < clusterWeights.slots; ++k) {
        if (entry.weights[k] != 0.0f && entry.groups[k] >= clusterIds.getCount()) return false;
      }
    }
  }
  return true;
}

bool QVSG_TRIANGLEMESH::copyWeights(const QVSG_TRIANGLEMESH* source) {
  boneIds.copy(source->boneIds);
  clusterIds.copy(source->clusterIds);
  if (source->hasMembership != 0) clusterWeights.copy(source->clusterWeights);
  return true;
}

int QVSG_TRIANGLEMESH::writeWeights(QVSG_STREAM& stream) {
  int code = kReadOk;
  if (hasBones != 0) {
    // Without bone names an empty record stands in: the reader expects one
    // whenever the flag is set.
    QVSG_BONEWEIGHTARRAY* array = makeBoneWeightArray();
    if (array == nullptr && boneIds.count > 0) return kReadNoMemory;
    if (array == nullptr) array = new QVSG_BONEWEIGHTARRAY;
    if (array == nullptr) return kReadNoMemory;
    code = array->write(stream);
    delete array;
    if (code != kReadOk) return code;
  }
  if (hasMembership != 0) {
    QVSG_MEMBERSHIPWEIGHTARRAY* array = makeMembershipArray();
    if (array == nullptr && clusterIds.getCount() > 0) return kReadNoMemory;
    if (array == nullptr) array = new QVSG_MEMBERSHIPWEIGHTARRAY;
    if (array == nullptr) return kReadNoMemory;
    code = array->write(stream);
    delete array;
  }
  return code;
}

int QVSG_TRIANGLEMESH::readWeights(QVSG_STREAM& stream) {
  if (hasBones != 0) {
    QVSG_BONEWEIGHTARRAY array;
    const int code = array.read(stream);
    if (code != kReadOk) return code;
    // The weights as stored: normalising them again would move them a
    // little on every read and write.
    if (!takeBoneWeights(array, false)) return kReadUnexpectedTag;
  }
  if (hasMembership != 0) {
    QVSG_MEMBERSHIPWEIGHTARRAY array;
    const int code = array.read(stream);
    if (code != kReadOk) return code;
    if (!takeMembershipWeights(array, true)) return kReadUnexpectedTag;
  }
  return kReadOk;
}
