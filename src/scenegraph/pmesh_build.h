// The working state of one progressive-mesh build (QVSG_PROGMESH::build)
// and the steps it is made of: seam flags and initial costs, the legality
// and fold-over tests, the collapse of one edge with the split that undoes
// it, and the final numbering of the base mesh. Internal to the build.
//
// Names: for the edge being collapsed A survives and B is removed (see
// pmesh_supports.h for C, D, t1, t2, tAC, tBC, tAD, tBD and the wedges).
// Costs are minus the error: a higher cost is a cheaper collapse. A cost
// that is not a finite number counts as the most expensive collapse.
#pragma once

#include <cstdint>

#include "scenegraph/bucket_pqueue.h"
#include "scenegraph/mesh_elements.h"
#include "scenegraph/mesh_topology.h"
#include "scenegraph/pmesh_supports.h"
#include "scenegraph/sg_vector.h"
#include "scenegraph/triangle_mesh.h"

class QVSG_ECOST_STRATEGY;
class QVSG_EVERTEX_STRATEGY;
class QVSG_PROGMESH;
class QVSG_TRIANGLEMESH;
class QVSG_VSPLIT_LIST;

class QVSG_PMESH_BUILD {
 public:
  // Reasons of a refused collapse (internal).
  enum Refusal {
    kAllowed = 0,
    kValenceThree = 1,
    kBoundaryToBoundary = 2,
    kValenceTooHigh = 3,
    kNotManifold = 4,
    kSeam = 5,
  };
  // The unit normals of a collapse's surrounding triangles may turn by at
  // most 45 degrees.
  static constexpr double kFoldOverLimit = 0.70710678;
  static constexpr int32_t kMaxValenceSum = 12;

  explicit QVSG_PMESH_BUILD(QVSG_PROGMESH* owner);
  ~QVSG_PMESH_BUILD();
  QVSG_PMESH_BUILD(const QVSG_PMESH_BUILD&) = delete;
  QVSG_PMESH_BUILD& operator=(const QVSG_PMESH_BUILD&) = delete;

  // The whole build; the number of collapses.
  int run(const QVSG_TRIANGLEMESH* source, int maxCollapses);

  // --- Steps, public for the parts of the build in other files. ---
  bool prepare(const QVSG_TRIANGLEMESH* source);
  bool allocate(bool withCosts);
  void markSharpEdges();
  bool isSeamEdge(int32_t e) const;
  void recountSeams(int32_t v);
  // The number of edges at v that lack a triangle on one side: the working
  // mesh's isInteriorVertex(v) is that number being 0. Kept for every vertex
  // from the start of the collapses; a collapse changes it only at A, B, C
  // and D, whose fans or edges it rewrites.
  void recountBoundary(int32_t v);
  bool interior(int32_t v) const { return boundaryCount[v] == 0; }
  // The link test of canCollapse (rule 7).
  bool linkIsManifold(const QVSG_QUAD_SUPPORT& quad) const;
  bool linkIsManifoldByPairs(const QVSG_QUAD_SUPPORT& quad) const;
  // Whether a triangle other than t1 and t2 around A and B has both edges.
  bool sharedByATriangle(const QVSG_QUAD_SUPPORT& quad, int32_t ea, int32_t eb) const;
  void computeInitialCosts();
  // Cost of one edge (storing its position when the strategy needs one).
  float costEdge(int32_t e);
  // The mean cost of the edges of a boundary edge's triangle that have a
  // neighbour across them.
  float boundaryMean(int32_t e) const;
  // Removes the edge from the queue and inserts it again by its legality:
  // into the heap, or into the side list when its last test failed. When the
  // edge's ends or wings are among the vertices the last collapse touched
  // (or always, with `always`) its legality becomes unknown and the edge is
  // queued; settleLegality tests it when it comes to the top. Otherwise the
  // last result stands, as nothing the test reads has changed.
  void requeue(int32_t e, bool always);
  // For the edge at the top of the queue: tests its legality if unknown;
  // true when it is legal, else it moves to the side list. As the test reads
  // nothing that changed since the edge was queued, the edge that comes out
  // on top is the one a test at queueing time would have given.
  bool settleLegality(int32_t e);
  // True when the edge's ends or the vertices opposite it were touched by
  // the last collapse, or the edge lacks an end, a first triangle or the
  // vertex opposite it there.
  bool nearTouched(int32_t e) const;
  // Marks A, C, D and every vertex of a triangle around A after a collapse:
  // the vertices whose fans, neighbours, boundary or seam counts it changed.
  void markTouched(int32_t a, int32_t c, int32_t d);
  bool touched(int32_t v) const { return v >= 0 && v < numVertices && touchedIn[v] == touchStamp; }
  int canCollapse(const QVSG_QUAD_SUPPORT& quad) const;
  void collapseLoop(int maxCollapses);
  // Triangles around A and B except t1 and t2, with their unit normals.
  void collectFanNormals(const QVSG_QUAD_SUPPORT& quad);
  bool wouldFlip(const QVSG_VERTEX& q, int32_t a, int32_t b) const;
  // Collapses the edge; false (nothing changed) when its split cannot be
  // recorded.
  bool collapse(const QVSG_QUAD_SUPPORT& quad, const QVSG_BUTTERFLY_SUPPORT& butterfly,
                uint16_t code, bool oneSided, int keepRule, const QVSG_VERTEX& q);
  int32_t remapCollapsedWedge(int32_t x, uint16_t code, const QVSG_QUAD_SUPPORT& quad,
                              bool oneSided) const;
  // Records the split that undoes the collapse (before the mesh changes).
  bool addSplit(const QVSG_QUAD_SUPPORT& quad, const QVSG_VERTEX& q, const QVSG_WEDGE& r0,
                const QVSG_WEDGE& r1, int32_t rb, int32_t rc, int32_t rd, int32_t re);
  int32_t findStandIn(int32_t v) const;
  void finalise();

  // The edge records are the working mesh's own; the collapses rewrite them.
  QVSG_EDGE& edgeAt(int32_t e) { return *const_cast<QVSG_EDGE*>(work->edges.at(e)); }
  const QVSG_EDGE& edgeAt(int32_t e) const { return *work->edges.at(e); }

  QVSG_PROGMESH* owner;
  QVSG_TRIANGLEMESH* work = nullptr;  // owned
  QVSG_TRIANGLEMESH* base = nullptr;  // the owner's base mesh
  QVSG_ECOST_STRATEGY* cost = nullptr;
  QVSG_EVERTEX_STRATEGY* vertex = nullptr;
  QVSG_VSPLIT_LIST* splits = nullptr;
  bool withPositions = false;

  int32_t numVertices = 0;
  int32_t numWedges = 0;
  int32_t numTriangles = 0;
  int32_t numEdges = 0;
  int32_t* vertexNewIndex = nullptr;
  int32_t* mergeParent = nullptr;
  int32_t* wedgeNewIndex = nullptr;
  int32_t* triangleFinal = nullptr;
  uint8_t* triangleAlive = nullptr;
  uint8_t* edgeAlive = nullptr;
  QVSG_PQUEUE_HANDLE* handles = nullptr;
  float* costs = nullptr;
  QVSG_VERTEX* positions = nullptr;
  uint8_t* seam = nullptr;
  int32_t* seamCount = nullptr;
  int32_t* boundaryCount = nullptr;
  // Per edge, the result of its last legality test, or unknown (queued, to
  // be tested when it comes to the top).
  static constexpr uint8_t kIllegal = 0;
  static constexpr uint8_t kLegal = 1;
  static constexpr uint8_t kLegalityUnknown = 2;
  uint8_t* legal = nullptr;
  uint32_t* touchedIn = nullptr;   // per vertex, the collapse that last touched it
  uint32_t touchStamp = 0;
  // The link test's marks: per vertex the test that last saw it joined to A
  // and through which edge.
  mutable uint32_t* linkMark = nullptr;
  mutable int32_t* linkEdge = nullptr;
  mutable uint32_t linkTest = 0;
  int32_t liveTriangles = 0;
  int32_t nextFinal = 0;
  int32_t collapses = 0;
  QVSG_BUCKET_PQUEUE queue;

  // The fan of the collapse being tested.
  int32_t fanCount = 0;
  int32_t fanCapacity = 0;
  int32_t* fanTriangles = nullptr;
  float* fanNormals = nullptr;  // three per triangle
  // Per triangle, the fan collection that last took it.
  uint32_t* fanMark = nullptr;
  uint32_t fanStamp = 0;
};
