// Transforming a progressive mesh in place: every vertex (or wedge) at every
// level goes through a caller's function, and the splits' deltas are
// rewritten so that an iterator shows the transformed mesh.
#include <cstring>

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

// The vertex function applied at most once to each value a vertex index
// takes: a split's records repeat earlier ones (the kept vertex before a
// split is where the base mesh or an earlier split left it), and the
// function gives the same output for the same input. Without memory for
// the table every record goes through the function.
class AppliedOnce {
 public:
  AppliedOnce(QVSG_PROGMESH::QVSG_VERTEX_FUNCTION& f, int64_t indices)
      : f_(f), memo_(indices), size_(memo_.get() != nullptr ? indices : 0) {}

  void apply(QVSG_VERTEX* out, const QVSG_VERTEX& in, int32_t index) {
    if (index < 0 || index >= size_) {
      f_.apply(out, in);
      return;
    }
    Remembered& r = memo_.get()[index];
    if (r.known && std::memcmp(&r.in, &in, sizeof in) == 0) {
      *out = r.out;
      return;
    }
    f_.apply(out, in);
    r.in = in;
    r.out = *out;
    r.known = true;
  }

 private:
  struct Remembered {
    QVSG_VERTEX in;
    QVSG_VERTEX out;
    bool known = false;
  };
  QVSG_PROGMESH::QVSG_VERTEX_FUNCTION& f_;
  Records<Remembered> memo_;
  int64_t size_;
};

// A split's kept vertex before and after it and the vertex it adds, with
// their indices.
struct SplitRecord {
  QVSG_VERTEX before;
  QVSG_VERTEX keptAfter;
  QVSG_VERTEX created;
  int32_t keptIndex = -1;
  int32_t newIndex = -1;
};

void TransformVertices(QVSG_PROGMESH& mesh, QVSG_PROGMESH::QVSG_VERTEX_FUNCTION& f) {
  QVSG_TRIANGLEMESH* base = mesh.getBaseMesh();
  if (base == nullptr) return;
  QVSG_PMESHITER* iterator = new QVSG_PMESHITER(&mesh);
  if (iterator == nullptr) return;
  iterator->reset();
  const int32_t count = iterator->getSplitCount();
  Records<SplitRecord> kept(count);
  if (count > 0 && kept.get() == nullptr) {
    delete iterator;
    return;
  }
  SplitRecord* records = kept.get();
  int32_t done = 0;
  for (; done < count; ++done) {
    const QVSG_SPLITINFO* info = iterator->getSplitInfo(done);
    if (info == nullptr || info->keptVertex < 0 ||
        info->keptVertex >= iterator->vertices.getNumVertices()) {
      break;
    }
    SplitRecord& record = records[done];
    iterator->vertices.getVertex(&record.before, info->keptVertex);
    if (iterator->refine() < 0) break;
    iterator->vertices.getVertex(&record.keptAfter, info->keptVertex);
    iterator->vertices.getVertex(&record.created, info->newVertex);
    record.keptIndex = info->keptVertex;
    record.newIndex = info->newVertex;
  }
  const int32_t finalVertices = iterator->vertices.getNumVertices();
  delete iterator;

  AppliedOnce once(f, finalVertices);
  QVSG_VERTEX* vertices = base->vertices.getData();
  for (int32_t v = 0; v < base->vertices.getNumVertices(); ++v) {
    QVSG_VERTEX out;
    once.apply(&out, vertices[v], v);
    vertices[v] = out;
  }
  QVSG_VSPLIT_LIST& splits = mesh.getSplits();
  QVSG_LISTNODE* node = splits.begin(0);
  for (int32_t i = 0; i < done; ++i, node = node->next) {
    QVSG_VSPLIT& split = *QVSG_VSPLIT_LIST::splitAt(node);
    const SplitRecord& record = records[i];
    QVSG_VERTEX before;
    QVSG_VERTEX keptAfter;
    QVSG_VERTEX created;
    once.apply(&before, record.before, record.keptIndex);
    once.apply(&keptAfter, record.keptAfter, record.keptIndex);
    once.apply(&created, record.created, record.newIndex);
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
