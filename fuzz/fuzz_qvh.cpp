// QVH head files: arbitrary bytes to readFile; a file that reads is sorted
// for writing, written, walked, and must read back with the same nodes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_output_buffer.h"
#include "scenegraph/grouping_transform.h"
#include "scenegraph/memory_stream.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/traverse_callback.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

bool IsReadCode(int code) {
  return code == 0 || code == 3 || code == 4 || code == 6 || code == 7 || code == 8;
}

class CountingWalk : public QVSG_TRAVERSECALLBACK {
 public:
  bool preTraverse(QVSG_GROUPINGTRANSFORM* group) override {
    ++entered;
    leaves += group->getNumLeaves();
    return false;
  }
  void postTraverse(QVSG_GROUPINGTRANSFORM*) override { ++left; }
  int64_t entered = 0;
  int64_t left = 0;
  int64_t leaves = 0;
};

int32_t CountNodes(const QVSG_SCENEGRAPH& graph) {
  int32_t n = 0;
  for (int32_t i = 0; i < graph.getNodePool().getCount(); ++i) {
    n += graph.getNodePool().getNode(i) != nullptr ? 1 : 0;
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  // The bytes get a buffer of their own so that ASan sees reads past the end.
  const std::vector<uint8_t> input(data, data + size);
  std::vector<uint8_t>& output = FuzzOutputBuffer();
  uint32_t written = 0;
  int32_t nodes = 0;
  uint32_t rootId = 0;
  {
    QVSG_SCENEGRAPH graph;
    graph.init();
    QVSG_MEMORYSTREAM in;
    in.setReadBuffer(input.data(), static_cast<uint32_t>(input.size()));
    const int code = graph.readFile(in);
    Check(IsReadCode(code));
    if (code != 0) return 0;
    graph.getNodePool().sortForWriting(graph.getRoot());
    QVSG_MEMORYSTREAM out;
    out.setWriteBuffer(output.data(), static_cast<uint32_t>(output.size()));
    // Whatever reads must write.
    Check(graph.writeFile(out) == 0);
    written = static_cast<uint32_t>(out.getSize());
    if (graph.getRoot() != nullptr) {
      CountingWalk walk;
      graph.getRoot()->traverse(&walk);
      Check(walk.entered == walk.left && walk.entered > 0);
      rootId = graph.getRoot()->getId();
    }
    nodes = CountNodes(graph);
  }
  // What was written reads back, with as many nodes and the same root.
  const std::vector<uint8_t> file(output.begin(), output.begin() + written);
  QVSG_SCENEGRAPH again;
  again.init();
  QVSG_MEMORYSTREAM in;
  in.setReadBuffer(file.data(), static_cast<uint32_t>(file.size()));
  Check(again.readFile(in) == 0);
  Check(CountNodes(again) == nodes);
  Check((again.getRoot() != nullptr ? again.getRoot()->getId() : 0u) == rootId);
  return 0;
}
