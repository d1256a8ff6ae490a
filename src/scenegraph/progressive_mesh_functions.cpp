// Transforming a progressive mesh in place: every vertex (or wedge) at every
// level goes through a caller's function, and the splits' deltas are
// rewritten so that an iterator shows the transformed mesh.
#include "scenegraph/mesh_iterator.h"
#include "scenegraph/pmesh_reserved.h"
#include "scenegraph/progressive_mesh.h"
#include "scenegraph/triangle_mesh.h"

namespace {

// Element records from the pool, freed when they go out of scope.
template <typename T>
class Records {
 public:
  explicit Records(int64_t n) {
    if (n > 0 && n <= INT32_MAX) data_ = NewMeshElements<T>(static_cast<int32_t>(n));
  }
  ~Records() { DeleteMeshElements(data_); }
  Records(const Records&) = delete;
  Records& operator=(const Records&) = delete;
  T* get() const { return data_; }

 private:
  T* data_ = nullptr;
};

void TransformVertices(QVSG_PROGMESH& mesh, QVSG_PROGMESH::QVSG_VERTEX_FUNCTION& f) {
  QVSG_TRIANGLEMESH* base = mesh.getBaseMesh();
  if (base == nullptr) return;
  QVSG_PMESHITER* iterator = new QVSG_PMESHITER(&mesh);
  if (iterator == nullptr) return;
  iterator->reset();
  const int32_t count = iterator->getSplitCount();
  // Per split: K before, K after, N after.
  Records<QVSG_VERTEX> kept(3 * int64_t{count});
  if (count > 0 && kept.get() == nullptr) {
    delete iterator;
    return;
  }
  QVSG_VERTEX* records = kept.get();
  int32_t done = 0;
  for (; done < count; ++done) {
    const QVSG_SPLITINFO* info = iterator->getSplitInfo(done);
    if (info == nullptr || info->keptVertex < 0 ||
        info->keptVertex >= iterator->vertices.getNumVertices()) {
      break;
    }
    iterator->vertices.getVertex(&records[3 * done], info->keptVertex);
    if (iterator->refine() < 0) break;
    iterator->vertices.getVertex(&records[3 * done + 1], info->keptVertex);
    iterator->vertices.getVertex(&records[3 * done + 2], info->newVertex);
  }
  delete iterator;

  QVSG_VERTEX* vertices = base->vertices.getData();
  for (int32_t v = 0; v < base->vertices.getNumVertices(); ++v) {
    QVSG_VERTEX out;
    vertices[v] = *f.apply(&out, vertices[v]);
  }
  QVSG_VSPLIT_LIST& splits = mesh.getSplits();
  QVSG_LISTNODE* node = splits.begin(0);
  for (int32_t i = 0; i < done; ++i, node = node->next) {
    QVSG_VSPLIT& split = *QVSG_VSPLIT_LIST::splitAt(node);
    QVSG_VERTEX before;
    QVSG_VERTEX keptAfter;
    QVSG_VERTEX created;
    f.apply(&before, records[3 * i]);
    f.apply(&keptAfter, records[3 * i + 1]);
    f.apply(&created, records[3 * i + 2]);
    split.getVertexDelta(0).setDifference(keptAfter, before);
    split.getVertexDelta(1).setDifference(created, before);
  }
}

void TransformWedges(QVSG_PROGMESH& mesh, QVSG_PROGMESH::QVSG_WEDGE_FUNCTION& g) {
  QVSG_TRIANGLEMESH* base = mesh.getBaseMesh();
  if (base == nullptr) return;
  QVSG_PMESHITER* iterator = new QVSG_PMESHITER(&mesh);
  if (iterator == nullptr) return;
  iterator->reset();
  const int32_t count = iterator->getSplitCount();
  // Per split: K before, L, R, K after, N after; the reference wedge and the
  // six slot wedges.
  constexpr int kVerticesEach = 5;
  constexpr int kWedgesEach = 7;
  Records<QVSG_VERTEX> vertexRecords(kVerticesEach * int64_t{count});
  Records<QVSG_WEDGE> wedgeRecords(kWedgesEach * int64_t{count});
  if (count > 0 && (vertexRecords.get() == nullptr || wedgeRecords.get() == nullptr)) {
    delete iterator;
    return;
  }
  QVSG_VERTEX* vr = vertexRecords.get();
  QVSG_WEDGE* wr = wedgeRecords.get();
  int32_t done = 0;
  for (; done < count; ++done) {
    const QVSG_SPLITINFO* info = iterator->getSplitInfo(done);
    if (info == nullptr || info->keptVertex < 0 || info->referenceWedge < 0) break;
    QVSG_VERTEX* v = &vr[kVerticesEach * done];
    QVSG_WEDGE* w = &wr[kWedgesEach * done];
    const int32_t numVertices = iterator->vertices.getNumVertices();
    if (info->keptVertex >= numVertices || info->leftWing < 0 || info->leftWing >= numVertices ||
        info->rightWing >= numVertices ||
        info->referenceWedge >= iterator->wedges.getNumWedges()) {
      break;
    }
    iterator->wedges.getWedge(&w[0], info->referenceWedge);
    iterator->vertices.getVertex(&v[0], info->keptVertex);
    iterator->vertices.getVertex(&v[1], info->leftWing);
    if (info->rightWing >= 0) iterator->vertices.getVertex(&v[2], info->rightWing);
    if (iterator->refine() < 0) break;
    iterator->vertices.getVertex(&v[3], info->keptVertex);
    iterator->vertices.getVertex(&v[4], info->newVertex);
    for (int j = 0; j < info->numSlotWedges; ++j) {
      iterator->wedges.getWedge(&w[1 + j], info->slotWedges[j]);
    }
  }
  delete iterator;

  const int32_t numBaseVertices = base->vertices.getNumVertices();
  for (int32_t i = 0; i < base->wedges.getNumWedges(); ++i) {
    QVSG_WEDGE* wedge = base->wedges.at(i);
    if (wedge->vertex < 0 || wedge->vertex >= numBaseVertices) continue;
    QVSG_WEDGE out;
    const int32_t vertex = wedge->vertex;
    *wedge = *g.apply(&out, base->vertices.getData()[vertex], *wedge);
    wedge->vertex = vertex;
  }
  QVSG_VSPLIT_LIST& splits = mesh.getSplits();
  QVSG_LISTNODE* node = splits.begin(0);
  for (int32_t i = 0; i < done; ++i, node = node->next) {
    QVSG_VSPLIT& split = *QVSG_VSPLIT_LIST::splitAt(node);
    const QVSG_VERTEX* v = &vr[kVerticesEach * i];
    const QVSG_WEDGE* w = &wr[kWedgesEach * i];
    QVSG_WEDGE reference;
    g.apply(&reference, v[0], w[0]);
    int k = 0;
    for (int slot = 0; slot < QVSG_VSPLIT::kNumSlots; ++slot) {
      if (!split.hasWedgeSlot(slot)) continue;
      // Slot 0 sits at L, 3 at R, 1 and 4 at K, 2 and 5 at N (after).
      const QVSG_VERTEX& at = slot == 0 ? v[1] : slot == 3 ? v[2] : (slot == 1 || slot == 4) ? v[3] : v[4];
      QVSG_WEDGE transformed;
      g.apply(&transformed, at, w[1 + k]);
      split.getWedgeDelta(k).setDifference(transformed, reference);
      ++k;
    }
  }
}

}  // namespace

void QVSG_PROGMESH::applyVertexFunction(QVSG_VERTEX_FUNCTION& f) {
  TransformVertices(*this, f);
  const QVSG_PMESH_RESERVED* reserved = getReservedData();
  if (reserved == nullptr) return;
  for (int32_t i = 0; i < reserved->getNumMeshes(); ++i) {
    QVSG_PROGMESH* held = reserved->getMesh(i);
    if (held != nullptr) TransformVertices(*held, f);
  }
}

void QVSG_PROGMESH::applyWedgeFunction(QVSG_WEDGE_FUNCTION& g) {
  TransformWedges(*this, g);
  const QVSG_PMESH_RESERVED* reserved = getReservedData();
  if (reserved == nullptr) return;
  for (int32_t i = 0; i < reserved->getNumMeshes(); ++i) {
    QVSG_PROGMESH* held = reserved->getMesh(i);
    if (held != nullptr) TransformWedges(*held, g);
  }
}
