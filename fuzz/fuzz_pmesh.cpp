// Head files with progressive meshes: arbitrary bytes to readFile; in a file
// that reads, every progressive mesh (and every mesh held by its base mesh's
// reserved data) is shown at full detail and walked again level by level,
// copied into another scene graph, and transformed in place; the graph must
// then still write and read back.
#include <cstdint>
#include <vector>

#include "fuzz_output_buffer.h"
#include "scenegraph/memory_stream.h"
#include "scenegraph/mesh_iterator.h"
#include "scenegraph/pmesh_reserved.h"
#include "scenegraph/progressive_mesh.h"
#include "scenegraph/scene_graph.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

class SameVertex : public QVSG_PROGMESH::QVSG_VERTEX_FUNCTION {
 public:
  QVSG_VERTEX* apply(QVSG_VERTEX* out, const QVSG_VERTEX& in) override {
    *out = in;
    return out;
  }
};

class SameWedge : public QVSG_PROGMESH::QVSG_WEDGE_FUNCTION {
 public:
  QVSG_WEDGE* apply(QVSG_WEDGE* out, const QVSG_VERTEX&, const QVSG_WEDGE& in) override {
    *out = in;
    return out;
  }
};

// Full detail, then back to the base and up again split by split; the
// level reached both ways must agree.
int32_t Walk(QVSG_PROGMESH* mesh) {
  QVSG_PMESHITER* iterator = new QVSG_PMESHITER(mesh);
  Check(iterator != nullptr);
  const int32_t level = iterator->getLevel();
  Check(level >= 0 && level <= iterator->getSplitCount());
  Check(iterator->triangles.getNumTriangles() == iterator->getTriangleCount());
  iterator->reset();
  while (iterator->refine() == 1) {
  }
  Check(iterator->getLevel() == level);
  delete iterator;
  return level;
}

void Exercise(QVSG_PROGMESH* mesh) {
  const int32_t level = Walk(mesh);
  const QVSG_PMESH_RESERVED* reserved = mesh->getReservedData();
  if (reserved != nullptr) {
    for (int32_t i = 0; i < reserved->getNumMeshes(); ++i) {
      if (reserved->getMesh(i) != nullptr) Walk(reserved->getMesh(i));
    }
  }
  {
    QVSG_SCENEGRAPH other;
    other.init();
    QVSG_PROGMESH* copy = new QVSG_PROGMESH;
    copy->setSceneGraph(&other);
    other.getNodePool().addNode(copy);
    copy->copyForeignNode(mesh);
    Check(Walk(copy) == level);
  }
  SameVertex vertex;
  SameWedge wedge;
  mesh->applyVertexFunction(vertex);
  mesh->applyWedgeFunction(wedge);
  Check(Walk(mesh) == level);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  const std::vector<uint8_t> input(data, data + size);
  QVSG_SCENEGRAPH graph;
  graph.init();
  QVSG_MEMORYSTREAM in;
  in.setReadBuffer(input.data(), static_cast<uint32_t>(input.size()));
  if (graph.readFile(in) != 0) return 0;
  const QVSG_NODEPOOL& pool = graph.getNodePool();
  for (int32_t i = 0; i < pool.getCount(); ++i) {
    QVSG_NODE* node = pool.getNode(i);
    if (node != nullptr && node->getType() == QVSG_PROGMESH::kTag) {
      Exercise(static_cast<QVSG_PROGMESH*>(node));
    }
  }
  graph.getNodePool().sortForWriting(graph.getRoot());
  std::vector<uint8_t>& output = FuzzOutputBuffer();
  QVSG_MEMORYSTREAM out;
  out.setWriteBuffer(output.data(), static_cast<uint32_t>(output.size()));
  Check(graph.writeFile(out) == 0);
  const std::vector<uint8_t> file(output.begin(), output.begin() + out.getSize());
  QVSG_SCENEGRAPH again;
  again.init();
  QVSG_MEMORYSTREAM back;
  back.setReadBuffer(file.data(), static_cast<uint32_t>(file.size()));
  Check(again.readFile(back) == 0);
  return 0;
}
