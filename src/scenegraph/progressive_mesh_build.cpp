// The progressive-mesh build: preparation, the collapse loop and the final
// numbering. The tests of a collapse and the collapse itself are in
// pmesh_collapse.cpp, the recording of its split in pmesh_split_record.cpp.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "scenegraph/edge_cost_strategy.h"
#include "scenegraph/identifier_manager.h"
#include "scenegraph/int_hash_set.h"
#include "scenegraph/node_pool.h"
#include "scenegraph/pmesh_build.h"
#include "scenegraph/progressive_mesh.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/triangle_mesh.h"
#include "scenegraph/vertex_strategy.h"
#include "scenegraph/vsplit_list.h"

namespace {

// Final numbering of the base mesh's vertices and wedges.
constexpr int32_t kNumberingBuckets = 2047;

// A cost that is not a number (a zero-length edge, a degenerate quadric)
// must never come first: it counts as the most expensive collapse.
float SaneCost(double cost) {
  // The narrowing to float comes before the test, so a double too large for a float is caught as
  // well as a NaN. Larger values leave the queue first, since the quadric strategy returns negated
  // errors, which is why the substitute is -FLT_MAX and not FLT_MAX.
  const float value = static_cast<float>(cost);
  return std::isfinite(value) ? value : -FLT_MAX;
}

template <typename T>
T* NewArray(int32_t n) {
  // An empty mesh still asks for one element, so allocate can take a null result as lack of
  // memory. Callers fill the array themselves.
  return PoolNewArray<T>(static_cast<size_t>(n > 0 ? n : 1));
}

}  // namespace

// Borrows the owner's split list for the length of the build: the splits recorded there stay with
// the owner, while the scratch hung on the list is taken off again by the destructor.
QVSG_PMESH_BUILD::QVSG_PMESH_BUILD(QVSG_PROGMESH* progressiveMesh)
    : owner(progressiveMesh), splits(&progressiveMesh->getSplits()) {}

QVSG_PMESH_BUILD::~QVSG_PMESH_BUILD() {
  PoolDeleteArray(vertexNewIndex);
  PoolDeleteArray(mergeParent);
  PoolDeleteArray(wedgeNewIndex);
  PoolDeleteArray(triangleFinal);
  PoolDeleteArray(triangleAlive);
  PoolDeleteArray(edgeAlive);
  DeleteMeshElements(handles);
  PoolDeleteArray(costs);
  DeleteMeshElements(positions);
  PoolDeleteArray(seam);
  PoolDeleteArray(seamCount);
  PoolDeleteArray(boundaryCount);
  PoolDeleteArray(legal);
  PoolDeleteArray(touchedIn);
  PoolDeleteArray(linkMark);
  PoolDeleteArray(linkEdge);
  PoolDeleteArray(fanTriangles);
  PoolDeleteArray(fanNormals);
  PoolDeleteArray(fanMark);
  // The face registers belong to the build although the split list points at them. They and the
  // mesh pointer must be cleared here, or the list would outlive the build with pointers to freed
  // memory.
  delete[] splits->faceRegisters;
  splits->faceRegisters = nullptr;
  splits->numFaceRegisters = 0;
  splits->mesh = nullptr;
  if (work != nullptr) {
    // The working copy drew an id; it leaves no trace in the graph.
    QVSG_SCENEGRAPH* graph = owner->getSceneGraph();
    if (graph != nullptr && work->getId() != 0) graph->getIdManager().releaseId(work->getId());
    delete work;
  }
}

// Runs the stages in the order their data needs: prepare makes the working copy with its edges,
// allocate sizes the tables from it, and finalise turns what is left into the base mesh. With
// maxCollapses 0 or a strategy missing the collapse stages are skipped, and the base mesh becomes
// a renumbered copy of the source with no splits.
int QVSG_PMESH_BUILD::run(const QVSG_TRIANGLEMESH* source, int maxCollapses) {
  if (!prepare(source)) return 0;
  const bool collapsing = maxCollapses > 0 && cost != nullptr && vertex != nullptr;
  if (!allocate(collapsing)) return 0;
  if (collapsing) {
    markSharpEdges();
    computeInitialCosts();
  }
  splits->mesh = work;
  splits->setOwner(owner);
  if (collapsing) collapseLoop(maxCollapses);
  finalise();
  return collapses;
}

bool QVSG_PMESH_BUILD::prepare(const QVSG_TRIANGLEMESH* source) {
  QVSG_SCENEGRAPH* graph = owner->getSceneGraph();
  work = new QVSG_TRIANGLEMESH;
  if (work == nullptr || !work->copyMesh(source, false)) return false;
  work->setSceneGraph(graph);
  work->name = source->name;
  owner->numVertices = work->vertices.getNumVertices();
  owner->numWedges = work->wedges.getNumWedges();
  owner->numTriangles = work->triangles.getNumTriangles();

  // Passes a topology error of the working copy on to the owner. It is asked after each of the
  // three connectivity steps because each one reads what the step before it built.
  auto failed = [&]() {
    if (work->errorCode == 0) return false;
    owner->errorCode = work->errorCode;
    owner->errorElement1 = work->errorElement1;
    owner->errorElement2 = work->errorElement2;
    return true;
  };
  if (!queue.init()) return false;
  work->buildEdges();
  if (failed()) return false;
  owner->numSourceEdges = work->edges.getNumEdges();
  work->checkOrientation();
  if (failed()) return false;
  work->buildVertexEdgeLists();
  if (failed()) return false;

  cost = owner->costStrategy;
  vertex = owner->vertexStrategy;
  // The strategies get the mesh only now that its edges exist: the quadric strategy sizes its edge
  // set from the edge count inside setMesh.
  if (cost != nullptr) cost->setMesh(work);
  if (vertex != nullptr) vertex->setMesh(work);
  withPositions = cost != nullptr && cost->needsPosition() != 0;

  base = static_cast<QVSG_TRIANGLEMESH*>(QVSG_NODE::createNode(QVSG_TRIANGLEMESH::kTag));
  if (base == nullptr) return false;
  // Until addNode has taken the node nothing else refers to it, so a refusal deletes it here.
  // Later exits leave it alone, as the owner holds it through setBaseMesh.
  if (graph->getNodePool().addNode(base) < 0) {
    delete base;
    base = nullptr;
    return false;
  }
  base->setSceneGraph(graph);
  base->name = owner->name;
  base->uvLayers = source->uvLayers;
  base->hasRefTexCoords = source->hasRefTexCoords;
  base->hasNormals = source->hasNormals;
  base->hasBones = source->hasBones;
  base->hasMembership = 0;
  owner->setBaseMesh(base);
  return true;
}

// Sizes the per-element tables from the working copy and sets their starting values. It must
// follow prepare, because recountBoundary reads the vertex edge lists built there. After a failure
// part way the destructor frees what was obtained.
bool QVSG_PMESH_BUILD::allocate(bool withCosts) {
  numVertices = work->vertices.getNumVertices();
  numWedges = work->wedges.getNumWedges();
  numTriangles = work->triangles.getNumTriangles();
  numEdges = work->edges.getNumEdges();
  vertexNewIndex = NewArray<int32_t>(numVertices);
  mergeParent = NewArray<int32_t>(numVertices);
  wedgeNewIndex = NewArray<int32_t>(numWedges);
  triangleFinal = NewArray<int32_t>(numTriangles);
  triangleAlive = NewArray<uint8_t>(numTriangles);
  edgeAlive = NewArray<uint8_t>(numEdges);
  handles = NewMeshElements<QVSG_PQUEUE_HANDLE>(numEdges > 0 ? numEdges : 1);
  costs = NewArray<float>(numEdges);
  seam = NewArray<uint8_t>(numEdges);
  seamCount = NewArray<int32_t>(numVertices);
  boundaryCount = NewArray<int32_t>(numVertices);
  linkMark = NewArray<uint32_t>(numVertices);
  linkEdge = NewArray<int32_t>(numVertices);
  legal = NewArray<uint8_t>(numEdges);
  touchedIn = NewArray<uint32_t>(numVertices);
  fanMark = NewArray<uint32_t>(numTriangles);
  if (vertexNewIndex == nullptr || mergeParent == nullptr || wedgeNewIndex == nullptr ||
      triangleFinal == nullptr || triangleAlive == nullptr || edgeAlive == nullptr ||
      handles == nullptr || costs == nullptr || seam == nullptr || seamCount == nullptr ||
      boundaryCount == nullptr || linkMark == nullptr || linkEdge == nullptr || legal == nullptr ||
      touchedIn == nullptr || fanMark == nullptr) {
    return false;
  }
  if (withCosts && withPositions) {
    positions = NewMeshElements<QVSG_VERTEX>(numEdges > 0 ? numEdges : 1);
    if (positions == nullptr) return false;
  }
  for (int32_t v = 0; v < numVertices; ++v) {
    // Each vertex starts as its own merge parent, which is how findStandIn recognises the end of a
    // chain.
    vertexNewIndex[v] = v;
    mergeParent[v] = v;
    seamCount[v] = 0;
    linkMark[v] = 0;
    linkEdge[v] = -1;
    touchedIn[v] = 0;
    recountBoundary(v);
  }
  for (int32_t w = 0; w < numWedges; ++w) wedgeNewIndex[w] = -1;
  for (int32_t t = 0; t < numTriangles; ++t) {
    triangleFinal[t] = t;
    triangleAlive[t] = 1;
    fanMark[t] = 0;
  }
  for (int32_t e = 0; e < numEdges; ++e) {
    edgeAlive[e] = 1;
    // Only a starting value: computeInitialCosts requeues each edge with always set, which turns
    // it into kLegalityUnknown before the loop looks at it.
    legal[e] = kIllegal;
    costs[e] = 0.0f;
    seam[e] = 0;
  }
  liveTriangles = numTriangles;
  nextFinal = numTriangles - 1;
  splits->faceRegisters = new QVSG_VECTOR[static_cast<size_t>(numTriangles > 0 ? numTriangles : 1)];
  if (splits->faceRegisters == nullptr) return false;
  splits->numFaceRegisters = numTriangles;
  for (int32_t t = 0; t < numTriangles; ++t) {
    splits->faceRegisters[t].init(0, sizeof(QVSG_LISTNODE*), nullptr);
  }
  return true;
}

// An edge is a seam when it lies on the boundary or when its two triangles use different wedges at
// either end. Sharing the wedge at A but not at B is enough.
bool QVSG_PMESH_BUILD::isSeamEdge(int32_t e) const {
  const QVSG_EDGE& edge = edgeAt(e);
  if (edge.t1 == -1 || edge.t2 == -1) return true;
  const QVSG_TRIANGLE* t = work->triangles.getData();
  return t[edge.t1].getWedgeAtVertex(edge.a) != t[edge.t2].getWedgeAtVertex(edge.a) ||
         t[edge.t1].getWedgeAtVertex(edge.b) != t[edge.t2].getWedgeAtVertex(edge.b);
}

void QVSG_PMESH_BUILD::markSharpEdges() {
  for (int32_t e = 0; e < numEdges; ++e) {
    seam[e] = isSeamEdge(e) ? 1 : 0;
    if (seam[e] != 0) {
      ++seamCount[edgeAt(e).a];
      ++seamCount[edgeAt(e).b];
    }
  }
}

// Counts afresh from the edge list of v and the stored seam flags, so the flags of the edges
// around v must be up to date first. A negative v is ignored.
void QVSG_PMESH_BUILD::recountSeams(int32_t v) {
  if (v < 0) return;
  int32_t n = 0;
  const int32_t count = work->vertexEdges.getCount(v);
  for (int32_t i = 0; i < count; ++i) n += seam[work->vertexEdges.getEdge(v, i)] != 0 ? 1 : 0;
  seamCount[v] = n;
}

void QVSG_PMESH_BUILD::recountBoundary(int32_t v) {
  if (v < 0 || v >= numVertices) return;
  int32_t n = 0;
  const int32_t count = work->vertexEdges.getCount(v);
  for (int32_t i = 0; i < count; ++i) {
    const QVSG_EDGE& edge = edgeAt(work->vertexEdges.getEdge(v, i));
    n += edge.t1 == -1 || edge.t2 == -1 ? 1 : 0;
  }
  boundaryCount[v] = n;
}

// Stamps a, c, d and the vertices around a as changed by the latest collapse. Raising the stamp
// forgets the previous collapse without clearing the table; when it wraps to 0, the value of
// unstamped entries, the table is cleared and stamping restarts at 1. A missing d (-1) is skipped.
void QVSG_PMESH_BUILD::markTouched(int32_t a, int32_t c, int32_t d) {
  if (++touchStamp == 0) {
    for (int32_t v = 0; v < numVertices; ++v) touchedIn[v] = 0;
    touchStamp = 1;
  }
  auto mark = [&](int32_t v) {
    if (v >= 0 && v < numVertices) touchedIn[v] = touchStamp;
  };
  mark(a);
  mark(c);
  mark(d);
  if (a >= 0 && a < numVertices) work->forEachVertexAround(a, mark);
}

// Prices edge e for the mesh as it stands. When the cost strategy wants a position, the computed
// one is kept in positions[e], and collapseLoop later uses that same record; otherwise the
// strategy gets null and picks its own point.
float QVSG_PMESH_BUILD::costEdge(int32_t e) {
  cost->setEdge(e);
  const QVSG_VERTEX* position = nullptr;
  if (positions != nullptr) {
    vertex->setEdge(e);
    position = vertex->computePosition(&positions[e]);
  }
  return SaneCost(cost->computeCost(position));
}

// Gives a boundary edge the mean cost of its triangle's edges that have a neighbour: with -2 and
// -4 there the result is -3. The boundary edge itself has no neighbour and so drops out of the
// sum.
float QVSG_PMESH_BUILD::boundaryMean(int32_t e) const {
  const QVSG_TRIANGLE& t = work->triangles.getData()[edgeAt(e).t1];
  double sum = 0.0;
  int n = 0;
  for (int corner = 0; corner < 3; ++corner) {
    if (t.neighbours[corner] == -1 || t.edges[corner] < 0) continue;
    sum += costs[t.edges[corner]];
    ++n;
  }
  // No neighbour at all: an isolated triangle, whose edges never collapse.
  return n > 0 ? SaneCost(sum / n) : -FLT_MAX;
}

void QVSG_PMESH_BUILD::computeInitialCosts() {
  for (int32_t e = 0; e < numEdges; ++e) costs[e] = costEdge(e);
  // A second pass, because a mean reads the costs of other edges, which must all be set by then.
  // Only edges with a neighbour enter a mean, so the order within this pass does not matter.
  for (int32_t e = 0; e < numEdges; ++e) {
    if (edgeAt(e).t2 == -1) costs[e] = boundaryMean(e);
  }
  for (int32_t e = 0; e < numEdges; ++e) requeue(e, true);
}

// Puts e back with its current cost. An edge near the last collapse loses its stored verdict and
// is queued for a new test, while one further away keeps it, so an illegal edge goes on waiting
// without the test being repeated.
void QVSG_PMESH_BUILD::requeue(int32_t e, bool always) {
  if (always || nearTouched(e)) legal[e] = kLegalityUnknown;
  const int mode = legal[e] != kIllegal ? QVSG_BUCKET_PQUEUE::kQueued : QVSG_BUCKET_PQUEUE::kWaiting;
  queue.reinsert(&handles[e], mode, e, costs[e]);
}

// Looks at the two ends of the edge and the vertices opposite it in its triangles. An edge with
// indices out of range counts as near, which costs one more legality test but cannot keep an
// outdated verdict.
bool QVSG_PMESH_BUILD::nearTouched(int32_t e) const {
  const QVSG_EDGE& edge = edgeAt(e);
  if (edge.a < 0 || edge.b < 0 || edge.t1 < 0 || edge.t1 >= numTriangles || edge.t2 >= numTriangles) {
    return true;
  }
  const QVSG_TRIANGLE* t = work->triangles.getData();
  const int32_t c = t[edge.t1].getVertexOppositeEdge(e);
  if (c < 0 || touched(edge.a) || touched(edge.b) || touched(c)) return true;
  return edge.t2 >= 0 && touched(t[edge.t2].getVertexOppositeEdge(e));
}

// The legality test is put off until the edge reaches the top of the queue, so edges that do not
// get there cost nothing. An illegal edge is parked as waiting, which lets the loop go on to
// another one.
bool QVSG_PMESH_BUILD::settleLegality(int32_t e) {
  if (legal[e] == kLegalityUnknown) {
    QVSG_QUAD_SUPPORT quad;
    quad.gather(*work, e, true);
    legal[e] = canCollapse(quad) == kAllowed ? kLegal : kIllegal;
  }
  if (legal[e] == kLegal) return true;
  queue.reinsert(&handles[e], QVSG_BUCKET_PQUEUE::kWaiting, e, costs[e]);
  return false;
}

// Follows the merge parents to the vertex that stands for v now: with 7 merged into 3 and 3 into
// 1, it returns 1 for 7. More steps than there are vertices means a cycle and gives -1.
int32_t QVSG_PMESH_BUILD::findStandIn(int32_t v) const {
  for (int32_t steps = 0; v >= 0 && v < numVertices && mergeParent[v] != v; ++steps) {
    if (steps > numVertices) return -1;
    v = mergeParent[v];
  }
  return v;
}

void QVSG_PMESH_BUILD::collapseLoop(int maxCollapses) {
  QVSG_QUAD_SUPPORT quad;
  QVSG_BUTTERFLY_SUPPORT butterfly;
  while (liveTriangles > 1) {
    const int32_t e = queue.top();
    if (e < 0) break;
    if (!settleLegality(e)) continue;
    quad.gather(*work, e, false);
    bool oneSided = false;
    if (quad.t2 != -1) {
      const bool sameA = quad.wA1 == quad.wA2;
      const bool sameB = quad.wB1 == quad.wB2;
      oneSided = sameA != sameB;
      // When the wedges differ only at B, the ends are exchanged so that the seam end is A. The
      // support must be gathered again, since its a, b and wedges still describe the old order.
      if (sameA && !sameB) {
        // A one-sided seam always lies at A.
        QVSG_EDGE& edge = edgeAt(e);
        const int32_t keep = edge.a;
        edge.a = edge.b;
        edge.b = keep;
        quad.gather(*work, e, false);
      }
    }
    const int32_t a = quad.a;
    const int32_t b = quad.b;
    collectFanNormals(quad);
    // An interior edge takes two triangles and a boundary edge one. With 2 left, an interior
    // collapse would leave 0, so the loop stops and the base mesh keeps at least one triangle.
    if (liveTriangles - (quad.t2 != -1 ? 2 : 1) < 1) break;

    vertex->setEdge(e);

    // Which record the surviving vertex takes: 0 a computed position, 1 A's,
    // 2 B's.
    int rule = 0;
    // Along a seam, an end whose count is not 2 is where seams stop or meet, and its record is
    // kept; B is looked at first. With counts a = 2 and b = 3 the rule is 2, with 2 and 2 it stays
    // 0. Across a smooth edge, an end on a seam wins over one without.
    if (seam[e] != 0) {
      rule = seamCount[b] != 2 ? 2 : (seamCount[a] != 2 ? 1 : 0);
    } else if (seamCount[a] >= 1 && seamCount[b] == 0) {
      rule = 1;
    } else if (seamCount[b] >= 1 && seamCount[a] == 0) {
      rule = 2;
    }
    const bool interiorA = interior(a);
    const bool interiorB = interior(b);
    // These tests come last so that they overrule the seam choice: an interior end gives way to
    // one that is not, which keeps the outline in place.
    if (interiorA && !interiorB) rule = 2;
    if (!interiorA && interiorB) rule = 1;

    QVSG_VERTEX q;
    const QVSG_VERTEX* records = work->vertices.getData();
    if (rule == 1) {
      q = records[a];
    } else if (rule == 2) {
      q = records[b];
    } else {
      if (positions != nullptr) {
        q = positions[e];
      } else {
        vertex->computePosition(&q);
      }
      // Bones and weights are not blended: a computed position takes them whole from A.
      q.bones = records[a].bones;
      for (int j = 0; j < 4; ++j) q.weights[j] = records[a].weights[j];
    }

    const bool finite = std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
    bool done = finite && !wouldFlip(q, a, b);
    if (done) {
      // What the collapse changes, gathered only for one that goes ahead.
      butterfly.gather(*work, e, false);
      // The strategy must be pointed at e again, as pricing other edges has moved it on. The
      // affected edges are collected before the collapse because they are read from the
      // connectivity that it changes.
      cost->setEdge(e);
      cost->collectAffectedEdges();
      done = collapse(quad, butterfly, butterfly.computeCode(), oneSided, rule, q);
    }
    if (!done) {
      // A refused edge waits instead of staying queued, or the same edge would come up again at
      // once. A later requeue near a collapse can bring it back.
      queue.reinsert(&handles[e], QVSG_BUCKET_PQUEUE::kWaiting, e, costs[e]);
      continue;
    }
    ++collapses;
    if (collapses >= maxCollapses) break;
  }
}

// Compacts the surviving elements into the base mesh. Vertices are numbered first because wedges
// store vertex numbers, and triangles last because they store both. The numbers follow the order
// in which the sets hand out their members, so another bucket count can give another numbering.
void QVSG_PMESH_BUILD::finalise() {
  base->boneIds.copy(work->boneIds);
  const QVSG_TRIANGLE* t = work->triangles.getData();
  QVSG_INTSET usedVertices(kNumberingBuckets);
  QVSG_INTSET usedWedges(kNumberingBuckets);
  int32_t live = 0;
  for (int32_t i = 0; i < numTriangles; ++i) {
    if (triangleAlive[i] == 0) continue;
    ++live;
    for (int corner = 0; corner < 3; ++corner) {
      usedVertices.insert(t[i].vertices[corner]);
      usedWedges.insert(t[i].wedges[corner]);
    }
  }
  if (!base->vertices.resize(usedVertices.getCount()) || !base->wedges.resize(usedWedges.getCount()) ||
      !base->triangles.resize(live)) {
    return;
  }
  int32_t next = 0;
  usedVertices.forEach([&](int32_t v) {
    base->vertices.setVertex(next, work->vertices.getData()[v]);
    vertexNewIndex[v] = next++;
  });
  next = 0;
  usedWedges.forEach([&](int32_t w) {
    QVSG_WEDGE wedge = *work->wedges.at(w);
    wedge.vertex = wedge.vertex >= 0 && wedge.vertex < numVertices ? vertexNewIndex[wedge.vertex] : -1;
    base->wedges.setWedge(next, wedge);
    wedgeNewIndex[w] = next++;
  });
  next = 0;
  for (int32_t i = 0; i < numTriangles; ++i) {
    if (triangleAlive[i] == 0) continue;
    QVSG_TRIANGLE triangle;
    for (int corner = 0; corner < 3; ++corner) {
      triangle.wedges[corner] = wedgeNewIndex[t[i].wedges[corner]];
      triangle.vertices[corner] = vertexNewIndex[t[i].vertices[corner]];
    }
    base->triangles.setTriangle(next, triangle);
    // Live triangles close up in their old order: if 0, 2 and 5 survive they become 0, 1 and 2.
    triangleFinal[i] = next++;
  }
  for (QVSG_LISTNODE* node = splits->begin(0); node != splits->begin(1); node = node->next) {
    QVSG_VSPLIT* split = QVSG_VSPLIT_LIST::splitAt(node);
    // The splits named faces by working index until now. The narrowing loses nothing, since build
    // admits at most 65535 triangles and the highest index is then 65534.
    split->face = static_cast<uint16_t>(triangleFinal[split->face]);
  }
}

int QVSG_PROGMESH::build(QVSG_TRIANGLEMESH* source, int maxCollapses) {
  if (source == nullptr || sceneGraph == nullptr) return 0;
  const int32_t count = source->triangles.getNumTriangles();
  if (count > kMaxTriangles) {
    // The faces of the splits are 16-bit indices.
    errorCode = kTooManyTriangles;
    errorElement1 = count;
    errorElement2 = 0;
    return 0;
  }
  // Splits of an earlier build must go first, because the new ones are numbered against a new base
  // mesh.
  splits.removeAll();
  QVSG_PMESH_BUILD build(this);
  return build.run(source, maxCollapses);
}
