/*
 * Shows finer levels of a mesh by replaying vertex splits over a copy of the base mesh. The
 * constructor makes room for the last level, then resets to the base and refines until a split is
 * refused or none is left. Each step hands the split at current to applySplit, which collects the
 * faces around K in fan, checks the whole split and only then adds a vertex, its wedges and one or
 * two faces. The walks follow the neighbour entries that earlier splits left behind, so splits
 * must run in list order.
 */
#include "scenegraph/mesh_iterator.h"

#include "scenegraph/progressive_mesh.h"
#include "scenegraph/vertex_split.h"
#include "scenegraph/vsplit_list.h"

namespace {

// The vertex of each slot's corner: 0 L, 1 and 4 K, 2 and 5 N, 3 R.
int32_t SlotVertex(int slot, int32_t k, int32_t n, int32_t l, int32_t r) {
  switch (slot) {
    case 0: return l;
    case 1:
    case 4: return k;
    case 3: return r;
    default: return n;
  }
}

}  // namespace

QVSG_PMESHITER::QVSG_PMESHITER(QVSG_PROGMESH* mesh)
    : progressiveMesh(mesh), splitList(&mesh->getSplits()) {
  // splitList and current point into the progressive mesh's split list, so this reference has to
  // last until the destructor.
  progressiveMesh->addRef();
  type = kTag;
  name = mesh->name;
  splitCount = splitList->getCount();
  // Room for every level, counted from the base mesh and the splits
  // themselves, so that no stored count decides what is allocated.
  const QVSG_TRIANGLEMESH* base = mesh->getBaseMesh();
  int64_t v = base != nullptr ? base->vertices.getNumVertices() : 0;
  int64_t w = base != nullptr ? base->wedges.getNumWedges() : 0;
  int64_t t = base != nullptr ? base->triangles.getNumTriangles() : 0;
  for (QVSG_LISTNODE* node = splitList->begin(0); node != splitList->begin(1); node = node->next) {
    const QVSG_VSPLIT& split = *QVSG_VSPLIT_LIST::splitAt(node);
    v += 1;
    w += QVSG_VSPLIT::CountNewWedges(split.code, split.offset);
    // Offsets 3, 0 and -1 add 2 + 1 + 1 = 4 triangles: only a positive offset brings an F2.
    t += split.offset > 0 ? 2 : 1;
  }
  // Larger totals skip just this reservation; applySplit still resizes for each split and refuses
  // the split when that fails.
  if (v <= INT32_MAX && w <= INT32_MAX && t <= INT32_MAX) {
    vertices.resize(static_cast<int32_t>(v));
    wedges.resize(static_cast<int32_t>(w));
    triangles.resize(static_cast<int32_t>(t));
  }
  // The walks write indices 0 to 4094 at most. If this allocation fails, refine returns -1 and the
  // mesh stays at the base level.
  fan = PoolNewArray<int32_t>(static_cast<size_t>(kMaxFanFaces) + 1);
  if (splitCount > 0) infos = NewMeshElements<QVSG_SPLITINFO>(splitCount);
  reset();
  refineAll();
}

QVSG_PMESHITER::~QVSG_PMESHITER() {
  progressiveMesh->release();
  DeleteMeshElements(infos);
  PoolDeleteArray(fan);
}

void QVSG_PMESHITER::reset() {
  const QVSG_TRIANGLEMESH* base = progressiveMesh->getBaseMesh();
  if (base == nullptr || !copyMesh(base, false)) {
    vertices.resize(0);
    wedges.resize(0);
    triangles.resize(0);
  }
  triangleCount = triangles.getNumTriangles();
  vertexCount = vertices.getNumVertices();
  wedgeCount = wedges.getNumWedges();
  level = 0;
  current = splitList->begin(0);
  clearError();
  // Derives the neighbour entries the fan walks depend on, so it must follow the copy; from here
  // on applySplit maintains them by hand.
  buildEdges();
}

int QVSG_PMESHITER::refine() {
  if (level >= splitCount || current == nullptr || current == splitList->begin(1)) return -1;
  if (fan == nullptr) return -1;
  QVSG_SPLITINFO scratch;
  // Indexed by the level before the split, so record i belongs to split i; without the array the
  // split is still applied and its record dropped.
  QVSG_SPLITINFO* info = infos != nullptr ? &infos[level] : &scratch;
  // level and current move only after success, so a refused split stays the next one and a further
  // call tries it again.
  if (applySplit(*QVSG_VSPLIT_LIST::splitAt(current), info) < 0) return -1;
  ++level;
  current = current->next;
  return 1;
}

void QVSG_PMESHITER::refineAll() {
  while (refine() == 1) {
  }
}

// In face (k, w, x) the edge opposite w is k-x, so neighbours[cw] is the next face around k and x
// becomes its w. The walk succeeds only on reaching a boundary, where the index n gives n + 1
// faces.
int32_t QVSG_PMESHITER::walkFan(int32_t f, int32_t k, int32_t w) {
  const QVSG_TRIANGLE* t = triangles.getData();
  for (int32_t n = 0; n < kMaxFanFaces; ++n) {
    fan[n] = f;
    const int cw = t[f].findVertexCorner(w);
    const int third = t[f].findThirdCorner(w, k);
    if (cw < 0 || third < 0 || t[f].findVertexCorner(k) < 0) return -1;
    const int32_t next = t[f].neighbours[cw];
    if (next == -1) return n + 1;
    if (!isFace(next)) return -1;
    w = t[f].vertices[third];
    f = next;
  }
  // A fan this long closes on itself: the mesh is damaged.
  return -1;
}

// Takes the face count from the split instead of looking for a boundary. With n = 2, faces (k, l,
// x) and (k, x, y) return y, the far wing.
int32_t QVSG_PMESHITER::walkFanSteps(int32_t f, int32_t k, int32_t w, int32_t n) {
  const QVSG_TRIANGLE* t = triangles.getData();
  for (int32_t i = 0; i < n; ++i) {
    fan[i] = f;
    const int cw = t[f].findVertexCorner(w);
    const int third = t[f].findThirdCorner(w, k);
    if (cw < 0 || third < 0 || t[f].findVertexCorner(k) < 0) return -1;
    const int32_t next = t[f].neighbours[cw];
    w = t[f].vertices[third];
    // The last face may lie on a boundary, so its neighbour is tested only when another step
    // follows.
    if (i + 1 < n) {
      if (!isFace(next)) return -1;
      f = next;
    }
  }
  return w;
}

int QVSG_PMESHITER::applySplit(const QVSG_VSPLIT& s, QVSG_SPLITINFO* info) {
  // --- Everything is found and checked before anything changes. ---
  const int32_t f = s.face;
  const int c = s.corner;
  if (!isFace(f) || c > 2 || s.offset < -1 || s.offset > kMaxFanFaces) return -1;
  const QVSG_TRIANGLE* t = triangles.getData();
  const int32_t k = t[f].vertices[c];
  // For c = 1, an offset of 0 or more takes L from corner 2 and -1 takes it from corner 0, so the
  // walk leaves K's face on the other side.
  const int32_t l = s.offset >= 0 ? t[f].vertices[(c + 1) % 3] : t[f].vertices[(c + 2) % 3];
  const int32_t n = vertexCount;
  auto isVertex = [&](int32_t v) { return v >= 0 && v < vertexCount; };
  if (!isVertex(k) || !isVertex(l) || k == l) return -1;

  int32_t r = -1;
  if (s.offset <= 0) {
    fanLength = walkFan(f, k, l);
    if (fanLength < 0) return -1;
  } else {
    r = walkFanSteps(f, k, l, s.offset);
    if (!isVertex(r) || r == k) return -1;
    fanLength = s.offset;
  }
  const bool twoFaces = r != -1;
  const int32_t fl = f;
  // UL and UR lie outside the fan across K-L and K-R, and are read before the re-linking below
  // replaces these entries. With an offset of 1, FL and FR are the same face.
  const int32_t ul = t[fl].getNeighbourAcross(k, l);
  const int32_t fr = twoFaces ? fan[fanLength - 1] : -1;
  const int32_t ur = twoFaces ? t[fr].getNeighbourAcross(k, r) : -1;
  if ((ul != -1 && !isFace(ul)) || (ur != -1 && !isFace(ur))) return -1;

  auto wedgeAt = [&](int32_t face, int32_t v) { return face >= 0 ? t[face].getWedgeAtVertex(v) : -1; };
  // Entries 0 to 3 come from the outer faces UL and UR, 4 to 7 from the fan's end faces; -1 marks
  // a face that does not exist.
  const int32_t w[8] = {wedgeAt(ul, l), wedgeAt(ul, k), wedgeAt(ur, k), wedgeAt(ur, r),
                        wedgeAt(fl, l), wedgeAt(fl, k), wedgeAt(fr, k), wedgeAt(fr, r)};
  for (int32_t x : w) {
    if (x < -1 || x >= wedgeCount) return -1;
  }
  if (w[5] < 0) return -1;

  QVSG_SEAMCORNERS corners;
  QVSG_VSPLIT::DecodeSeamCode(s.code, twoFaces, w, &corners);
  int32_t o[6] = {-1, -1, -1, -1, -1, -1};
  int32_t next = wedgeCount;
  // New wedges are numbered in this order: with 100 wedges and corners 1, 2 and 3 new, corner 3
  // gets 100, corner 1 gets 101 and corner 2 gets 102. A kSameAs corner copies an entry that must
  // already be set; otherwise it stays -1 and the check below refuses the split.
  static constexpr int kAllocationOrder[6] = {0, 3, 1, 4, 2, 5};
  for (int corner : kAllocationOrder) {
    switch (corners.kind[corner]) {
      case QVSG_SEAMCORNERS::kNew: o[corner] = next++; break;
      case QVSG_SEAMCORNERS::kExisting: o[corner] = corners.value[corner]; break;
      case QVSG_SEAMCORNERS::kSameAs: o[corner] = o[corners.value[corner]]; break;
      default: break;
    }
  }
  const int usedCorners = twoFaces ? 6 : 3;
  for (int corner = 0; corner < usedCorners; ++corner) {
    if (o[corner] < 0) return -1;
  }
  int presentSlots = 0;
  for (int slot = 0; slot < QVSG_VSPLIT::kNumSlots; ++slot) presentSlots += s.hasWedgeSlot(slot) ? 1 : 0;
  // Each present slot consumes one delta, so this keeps the delta index below within the allocated
  // ones.
  if (s.getNumAllocatedWedgeDeltas() < presentSlots) return -1;

  // Room for the new elements.
  const int32_t newTriangles = triangleCount + (twoFaces ? 2 : 1);
  if (!vertices.resize(vertexCount + 1)) return -1;
  if (!wedges.resize(next)) {
    // A failed resize puts the earlier counts back, so that refusing the split leaves the mesh at
    // its current level.
    vertices.resize(vertexCount);
    return -1;
  }
  if (!triangles.resize(newTriangles)) {
    vertices.resize(vertexCount);
    wedges.resize(wedgeCount);
    return -1;
  }

  // --- The split. ---
  QVSG_TRIANGLE* tri = triangles.getData();
  QVSG_VERTEX* vert = vertices.getData();
  QVSG_VERTEX kept;
  QVSG_VERTEX created;
  // Both results start from K's old record, which is why vert[k] is overwritten only after both
  // are computed.
  s.getVertexDelta(0).applyTo(&kept, vert[k]);
  kept.normalizeWeights();
  s.getVertexDelta(1).applyTo(&created, vert[k]);
  created.normalizeWeights();

  info->keptVertex = k;
  info->newVertex = n;
  info->leftWing = l;
  info->rightWing = r;
  info->referenceWedge = w[5];

  // With 10 triangles before, a two-face split puts F1 at 10 and F2 at 11; a one-face split puts
  // F1 at 10.
  const int32_t f1 = twoFaces ? newTriangles - 2 : newTriangles - 1;
  const int32_t f2 = twoFaces ? newTriangles - 1 : -1;
  QVSG_TRIANGLE face1;
  face1.vertices[0] = n;
  face1.vertices[1] = k;
  face1.vertices[2] = l;
  face1.wedges[0] = o[2];
  face1.wedges[1] = o[1];
  face1.wedges[2] = o[0];
  // Opposite N lies K-L with UL, opposite K lies N-L with FL, and opposite L lies the new edge N-K
  // with F2, or -1 without one.
  face1.neighbours[0] = ul;
  face1.neighbours[1] = fl;
  face1.neighbours[2] = f2;
  QVSG_TRIANGLE face2;
  if (twoFaces) {
    face2.vertices[0] = n;
    face2.vertices[1] = r;
    face2.vertices[2] = k;
    face2.wedges[0] = o[5];
    face2.wedges[1] = o[3];
    face2.wedges[2] = o[4];
    face2.neighbours[0] = ur;
    face2.neighbours[1] = f1;
    face2.neighbours[2] = fr;
  }

  // Re-link the surrounding faces (in place, so that a face that is both UL
  // and UR, or both FL and FR, takes both updates).
  if (ul != -1) {
    const int corner = tri[ul].findNeighbourCorner(fl);
    if (corner >= 0) tri[ul].neighbours[corner] = f1;
  }
  if (twoFaces && ur != -1) {
    const int corner = tri[ur].findThirdCorner(k, r);
    if (corner >= 0) tri[ur].neighbours[corner] = f2;
  }
  {
    // The fan's faces still name K here; moving them to N first would make this corner search
    // miss.
    const int corner = tri[fl].findThirdCorner(l, k);
    if (corner >= 0) tri[fl].neighbours[corner] = f1;
  }
  if (twoFaces) {
    const int corner = tri[fr].findThirdCorner(k, r);
    if (corner >= 0) tri[fr].neighbours[corner] = f2;
  }

  // The wedges of the present slots, from the reference wedge as it was.
  const QVSG_WEDGE reference = *wedges.at(w[5]);
  info->numSlotWedges = 0;
  int delta = 0;
  for (int slot = 0; slot < QVSG_VSPLIT::kNumSlots; ++slot) {
    if (!s.hasWedgeSlot(slot)) continue;
    QVSG_WEDGE* target = wedges.at(o[slot]);
    // Deltas are stored for present slots only: if just slots 0 and 3 are present, they use deltas
    // 0 and 1.
    s.getWedgeDelta(delta++).applyTo(target, reference);
    target->vertex = SlotVertex(slot, k, n, l, r);
    info->slotWedges[info->numSlotWedges++] = o[slot];
  }

  if (s.offset == -1) {
    auto swap = [](int32_t& a, int32_t& b) {
      const int32_t x = a;
      a = b;
      b = x;
    };
    // L lies on K's other side here, so F1 becomes (K, N, L) to turn its winding; wedges and
    // neighbours move along with their vertices.
    swap(face1.vertices[0], face1.vertices[1]);
    swap(face1.wedges[0], face1.wedges[1]);
    swap(face1.neighbours[0], face1.neighbours[1]);
  }
  tri[f1] = face1;
  if (twoFaces) tri[f2] = face2;
  triangleCount = newTriangles;
  wedgeCount = next;

  vertexCount += 1;
  vert[k] = kept;
  vert[n] = created;

  // The fan's faces move to N.
  // When UL's and UR's wedges at K are one wedge that F1 does not share
  // (0x004) but F2 does (no 0x010), as when UL and UR are one face, a fan
  // face holding it belongs to F2's side: it takes O5, not O2.
  const bool onlyF2SharesW1 = (s.code & 0x014) == 0x004 && w[1] == w[2];
  for (int32_t i = 0; i < fanLength; ++i) {
    QVSG_TRIANGLE& face = tri[fan[i]];
    const int corner = face.findVertexCorner(k);
    if (corner < 0) continue;
    const int32_t x = face.wedges[corner];
    // The first matching test wins. Wedges also found at the wings are replaced by O2 or O5, while
    // an unmatched wedge keeps its index and is itself moved to N.
    if (x == w[5] && (s.code & 0x080) == 0) {
      face.wedges[corner] = o[2];
    } else if (x == w[6] && (s.code & 0x200) == 0) {
      face.wedges[corner] = o[5];
    } else if (x == w[1] && !onlyF2SharesW1) {
      face.wedges[corner] = o[2];
    } else if (x == w[2]) {
      face.wedges[corner] = o[5];
    } else if (x >= 0 && x < wedgeCount) {
      wedges.at(x)->vertex = n;
    }
    face.vertices[corner] = n;
  }
  return 1;
}
